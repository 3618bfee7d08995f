// The process-wide quit flag.
#include "app/quit_request.h"

namespace vantrel {

namespace {
constinit QuitRequest g_quit_request;
}  // namespace

QuitRequest& process_quit_request() noexcept { return g_quit_request; }

}  // namespace vantrel

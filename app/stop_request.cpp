// The process-wide stop flag.
#include "app/stop_request.h"

namespace vantrel {

namespace {
constinit StopRequest g_stop_request;
}  // namespace

StopRequest& process_stop_request() noexcept { return g_stop_request; }

}  // namespace vantrel

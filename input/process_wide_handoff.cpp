// The process-wide hand-off record. Any thread.
#include "input/process_wide_handoff.h"

namespace vantrel {

namespace {

constinit InputHandoff g_input_handoff{};

}  // namespace

InputHandoff& process_wide_input_handoff() noexcept { return g_input_handoff; }

}  // namespace vantrel

// Runs xdotool on the X display under Wine, for tests that inject real keys and pointer motion.
// Test thread only.
#pragma once

#include <string>

namespace vantrel::testing {

// Runs `xdotool <arguments>` and waits until it has finished (at most 10 s). True when it
// exited with status 0; a failure is also reported to the running test.
bool run_xdotool(const std::wstring& arguments);

}  // namespace vantrel::testing

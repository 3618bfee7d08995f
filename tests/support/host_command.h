// Programs of the host (Linux) run from a test inside Wine: xdotool to inject keys and pointer
// motion on the X display, ImageMagick's import to read the screen.
#pragma once

#include <string>
#include <string_view>

namespace vantrel::test_support {

// The folder for files that tests leave behind, as a host path: $VANTREL_ARTIFACTS (set by
// CTest), else /tmp.
std::string artifacts_folder();

// A host path as Wine sees it: through drive Z:.
std::wstring wine_path(std::string_view host_path);

// Runs a command line of the host through its shell and waits until it has finished, at most
// timeout_seconds (then it is ended), running the calling thread's messages meanwhile. True when
// it exited with status 0; one that cannot start or does not end is also reported to the running
// test (a failed exit is the caller's to judge: a screenshot may be tried again).
bool run_host(const std::string& command, int timeout_seconds = 30);

// `xdotool <arguments>`.
bool xdotool(const std::string& arguments);

}  // namespace vantrel::test_support

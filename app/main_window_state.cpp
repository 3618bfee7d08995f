// The main window's per-window record. UI thread only.
#include "app/main_window_state.h"

#include "app/accessible_window.h"

namespace vantrel {

// Both out of line: the accessible object's type is complete only here.
MainWindowState::MainWindowState() noexcept = default;

MainWindowState::~MainWindowState() {
    // The menu first, as teardown always went; the graphics then go in reverse member order.
    menu.reset();
}

}  // namespace vantrel

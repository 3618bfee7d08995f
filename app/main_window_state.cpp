// The main window's per-window record. UI thread only.
#include "app/main_window_state.h"

namespace vantrel {

MainWindowState::~MainWindowState() {
    // The menu first, as teardown always went; the graphics then go in reverse member order.
    menu.reset();
}

}  // namespace vantrel

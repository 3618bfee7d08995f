// The main window's per-window record. UI thread only.
#include "app/main_window_state.h"

namespace vantrel {

MainWindowState::~MainWindowState() {
    // The menu first; the members then go in reverse declaration order.
    if (menu != nullptr) {
        DestroyMenu(menu);
        menu = nullptr;
    }
}

}  // namespace vantrel

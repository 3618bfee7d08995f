// Carries out the commands of the menu bar. UI thread only.
#include "app/menu_commands.h"

#include <windows.h>

#include "app/dialogs.h"
#include "app/main_menu.h"
#include "app/main_window_state.h"
#include "app/settings_change.h"
#include "app/settings_model.h"
#include "config/config_storage.h"

namespace vantrel {

bool handle_menu_command(MainWindowState& state, std::uint16_t command_id) noexcept {
    if (state.settings == nullptr) {
        return false;
    }
    const MenuOutcome outcome = menu_command_outcome(command_id, *state.settings);
    switch (outcome.action) {
    case MenuAction::not_a_command:
        return false;
    case MenuAction::none:
        return true;
    case MenuAction::change_settings:
        apply_settings(state, outcome.settings);
        return true;
    case MenuAction::open_dialog:
        show_or_open_dialog(state, outcome.dialog);
        return true;
    case MenuAction::edit_config:
        open_config_directory(state.hwnd);
        return true;
    case MenuAction::exit:
        // Destroys the window and with it the state: nothing may touch `state` afterwards.
        SendMessageW(state.hwnd, WM_CLOSE, 0, 0);
        return true;
    }
    return false;
}

}  // namespace vantrel

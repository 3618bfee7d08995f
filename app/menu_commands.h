// Carries out the commands of the menu bar. UI thread only.
#pragma once

#include <cstdint>

namespace vantrel {

struct MainWindowState;

// True when the id is one of the menu's commands, whether or not anything changed; false for any
// other id. Exit closes the window, so the state is gone when that command returns.
bool handle_menu_command(MainWindowState& state, std::uint16_t command_id) noexcept;

}  // namespace vantrel

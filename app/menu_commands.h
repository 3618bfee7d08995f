// Carries out the commands of the menu bar. UI thread only.
#pragma once

#include <cstdint>

namespace vantrel {

struct MainWindowState;
struct SettingsModel;

// Makes `next` the settings the window shows, wherever the change comes from (a menu command, a
// custom dialog): the menu checks follow, and when anything changed, the frame and the Results
// list too.
void apply_settings(MainWindowState& state, const SettingsModel& next) noexcept;

// True when the id is one of the menu's commands, whether or not anything changed; false for any
// other id. Exit closes the window, so the state is gone when that command returns.
bool handle_menu_command(MainWindowState& state, std::uint16_t command_id) noexcept;

}  // namespace vantrel

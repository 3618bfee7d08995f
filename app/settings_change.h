// Makes a new set of settings the one the window shows. UI thread only.
#pragma once

namespace vantrel {

struct MainWindowState;
struct SettingsModel;

// Makes `next` the settings the window shows, wherever the change comes from (a menu command, a
// custom dialog): the menu checks follow, and when anything changed, the frame and the Results
// list too.
void apply_settings(MainWindowState& state, const SettingsModel& next) noexcept;

}  // namespace vantrel

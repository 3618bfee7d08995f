// The main window's menu bar and its radio checks. UI thread only.
#pragma once

#include <windows.h>

namespace vantrel {

struct MainWindowState;

// The whole bar with the checks of a fresh bar (Measurement, 800, cm, 10 cm), or null when a
// menu cannot be created (nothing is left behind then).
HMENU build_main_menu() noexcept;

// Moves the four radio checks to the mode, unit and checked items of the state's settings.
// Does nothing while the window has no menu or the state no settings.
void refresh_menu_checks(const MainWindowState& state) noexcept;

}  // namespace vantrel

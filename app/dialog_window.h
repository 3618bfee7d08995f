// What every dialog of the program shares: the Explorer look and a place over its owner. UI
// thread only.
#pragma once

#include <windows.h>

namespace vantrel {

// Centres the dialog over its owner, kept inside the work area of the owner's monitor.
void center_on_owner_monitor(HWND dialog, HWND owner) noexcept;

// EnumChildWindows callback: gives buttons and edits the "Explorer" theme; always continues.
BOOL CALLBACK apply_explorer_theme(HWND child, LPARAM ignored) noexcept;

// SetWindowTheme from uxtheme.dll, bound at run time from the system folder; does nothing when
// the library or the function is missing.
void set_window_theme(HWND window, const wchar_t* app_name) noexcept;

}  // namespace vantrel

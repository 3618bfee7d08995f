// The modeless dialogs of the main window: About, Instructions, the two custom-value dialogs
// and (see results_window.h) Results. UI thread only.
#pragma once

#include <windows.h>

#include "app/settings_model.h"

namespace vantrel {

struct MainWindowState;

// Brings an open dialog of that kind forward (restoring it when minimised), otherwise creates and
// shows it. At most one dialog of each kind exists.
void show_or_open_dialog(MainWindowState& state, DialogKind kind) noexcept;

// Destroys whichever dialogs are open (About, Instructions, Custom Reference DPI, Custom
// Calibration Distance, Results) and clears all five handle fields.
void close_dialogs(MainWindowState& state) noexcept;

INT_PTR CALLBACK AboutDialogProc(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam) noexcept;
INT_PTR CALLBACK InstructionsDialogProc(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam) noexcept;
INT_PTR CALLBACK CustomDpiDialogProc(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam) noexcept;
INT_PTR CALLBACK CustomDistanceDialogProc(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam) noexcept;

}  // namespace vantrel

// The Results window: the passes of this run, their statistics, and Copy, Export, Delete and
// Clear. A modeless dialog owned by the main window. UI thread only.
#pragma once

#include <windows.h>

namespace vantrel {

struct MainWindowState;

inline constexpr wchar_t kCannotOpenSaveDialog[] = L"Vantrel cannot open the save dialog.";

INT_PTR CALLBACK ResultsDialogProc(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam) noexcept;

// After a pass was added, deleted or cleared: the list copy, the summary line and the Results
// window follow.
void passes_changed(MainWindowState& state) noexcept;

// Refills the open Results window when the passes or the settings it shows have changed.
void update_results_window(MainWindowState& state) noexcept;

}  // namespace vantrel

// The Results window: the passes of this run, their statistics, a plot of the selected pass, and
// Copy, Export, Export trace, Save picture, Delete and Clear. A modeless, resizable dialog owned by
// the main window. UI thread only.
#pragma once

#include <windows.h>

namespace vantrel {

struct MainWindowState;

INT_PTR CALLBACK ResultsDialogProc(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam) noexcept;

// Ctrl+Tab and Ctrl+Shift+Tab anywhere in the open Results window turn to the next or the
// previous plot view, as in any tabbed window, and Ctrl+A selects every pass; true when it took
// the message. Before the dialog manager sees it, which would move the focus instead.
bool results_window_key(HWND dialog, const MSG& msg) noexcept;

// After a pass was added, deleted or cleared: the list copy, the summary line and the Results
// window follow.
void passes_changed(MainWindowState& state) noexcept;

// Refills the open Results window when the passes or the settings it shows have changed.
void update_results_window(MainWindowState& state) noexcept;

}  // namespace vantrel

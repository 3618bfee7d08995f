// What the Results window writes to files and reads from them: Export (the passes' table),
// Export table (the calibration table), Export trace (their samples), Save picture (the plot
// shown) and Save and Open session. Each asks for a path, then replaces the file whole or leaves
// it as it was (or, opening, adds a file's passes or none) and says why. UI thread only.
#pragma once

#include <span>

#include <windows.h>

#include "core/pass_session.h"
#include "core/passes.h"
#include "core/settings.h"

namespace vantrel {

inline constexpr wchar_t kCannotOpenSaveDialog[] = L"Vantrel cannot open the save dialog.";
inline constexpr wchar_t kCannotOpenOpenDialog[] = L"Vantrel cannot open the open dialog.";
inline constexpr wchar_t kNoTraceToExport[] =
    L"These passes have no trace any more: it gave its room to newer passes.";

// A modal dialog runs a message loop of its own, in which the main window can be closed: that
// destroys the Results window and the record. True while the Results window still stands.
bool results_window_open(HWND dialog) noexcept;

// A question put to the user over the Results window, No the default answer: true when it was
// answered Yes and the window still stands.
bool answered_yes(HWND dialog, const wchar_t* question, const wchar_t* caption) noexcept;

// `com_ready`: COM is initialised on this thread, so the save dialog can be opened.
void export_passes(HWND dialog, bool com_ready, const PassSession& session, const AppSettings& settings) noexcept;
void export_traces(HWND dialog, bool com_ready, const PassSession& session, std::span<const Pass> passes) noexcept;
void save_plot_picture(HWND dialog, bool com_ready, HWND pane) noexcept;
// The calibration table, as the session and settings give it when the file is chosen, as CSV.
void export_calibration_table(HWND dialog, bool com_ready, const PassSession& session,
                              const AppSettings& settings) noexcept;
// Save session writes these passes with their traces and devices as a session file; Open session
// adds the passes of one after those there are, renumbered, or says why it added none. True when
// it added passes.
void save_session(HWND dialog, bool com_ready, const PassSession& session, std::span<const Pass> passes) noexcept;
bool open_session(HWND dialog, bool com_ready, PassSession& session) noexcept;

}  // namespace vantrel

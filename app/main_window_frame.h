// Hands the main window's record to the frame routine. UI thread only, called by the message loop.
#pragma once

#include <windows.h>

#include "core/recording.h"
#include "render/frame.h"

namespace vantrel {

struct MainWindowState;

// What the views show, read from the record: its settings and the recording key's badge.
PageInputs page_inputs(const MainWindowState& state) noexcept;

// render_frame for the main window with what its record holds. Does nothing when the window is
// gone or carries no record, or the record no settings.
// A frame tick the window procedure has drawn on already draws nothing more here.
void render_main_window_frame(HWND main_window, const MSG& msg, bool dirty, const RecordingState& recording,
                              EndDrawFn finish = end_draw) noexcept;

// The frame of a tick, from the window procedure: modal loops (a menu, a dialog, a message box)
// dispatch the ticks but never return to the message loop's frame call until they end.
void render_tick_frame(HWND main_window, const RecordingState& recording, EndDrawFn finish = end_draw) noexcept;

}  // namespace vantrel

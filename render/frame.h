// Paces and draws the main window's frames. UI thread only, called by the message loop.
#pragma once

#include <windows.h>

#include <d2d1.h>

#include "render/frame_snapshot.h"

namespace vantrel {

struct RecordingState;

// The main window's frame timer (8 ms); frames are drawn only on its ticks.
inline constexpr UINT_PTR FRAME_TIMER_ID = 1;

// Ends the frame's drawing; the program uses the render target's EndDraw, tests stand in for
// it to simulate a lost device.
using EndDrawFn = HRESULT (*)(ID2D1HwndRenderTarget& target) noexcept;

HRESULT end_draw(ID2D1HwndRenderTarget& target) noexcept;

FrameSnapshot make_frame_snapshot(const RecordingState& recording) noexcept;

// Called after every message with the message just dispatched (for any window) and whether the
// recording step found something new. Draws at most one frame, only on the main window's frame
// timer tick, only when something changed, and not while minimised or moving or sizing.
void render_frame(HWND hwnd, const MSG& msg, bool dirty) noexcept;

// render_frame with the recording state and the end of drawing passed in.
void render_frame_with(HWND hwnd, const MSG& msg, bool dirty, const RecordingState& recording,
                       EndDrawFn finish) noexcept;

}  // namespace vantrel

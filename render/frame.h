// Paces and draws the main window's frames. UI thread only, called by the message loop.
#pragma once

#include <cstdint>

#include <windows.h>

#include <d2d1.h>

#include "core/recording.h"
#include "core/settings.h"
#include "render/drawing_primitives.h"
#include "render/frame_snapshot.h"
#include "render/graphics_resources.h"

namespace vantrel {

// The main window's frame timer (8 ms); frames are drawn only on its ticks.
inline constexpr UINT_PTR FRAME_TIMER_ID = 1;

// Ends the frame's drawing; the program uses the render target's EndDraw, tests stand in for
// it to simulate a lost device.
using EndDrawFn = HRESULT (*)(ID2D1HwndRenderTarget& target) noexcept;

HRESULT end_draw(ID2D1HwndRenderTarget& target) noexcept;

// The main window as the frame routine sees it, handed over by the shell for each message.
struct FrameWindow {
    HWND hwnd;     // the main window: its frame-timer ticks are the only ones that draw
    HWND surface;  // the window drawn on; the main window itself, as its record names it
    std::uint32_t dpi;
    bool in_size_move;
    bool minimized;
    bool& needs_redraw;  // set on news, cleared once a frame has been drawn
    GraphicsResources& graphics;
};

FrameSnapshot make_frame_snapshot(const RecordingState& recording, MeasureMode mode) noexcept;

// True when the message is the window's frame tick and a frame is wanted and may be drawn.
bool frame_due(const FrameWindow& window, const MSG& msg) noexcept;

// Called after every message with the message just dispatched (for any window) and whether the
// recording step found something new. Draws at most one frame, only on the window's frame
// timer tick, only when something changed, and not while minimised or moving or sizing. The
// view follows the mode of page.settings.
void render_frame(const FrameWindow& window, const PageInputs& page, const MSG& msg, bool dirty,
                  const RecordingState& recording, EndDrawFn finish = end_draw) noexcept;

}  // namespace vantrel

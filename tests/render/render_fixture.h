// A real top-level window carrying a MainWindowState, as the main window does, for drawing
// tests under Wine; frames go through the shell's hand-over to the frame routine. UI thread only.
#pragma once

#include <cstdint>
#include <memory>

#include <windows.h>

#include <gtest/gtest.h>

#include "app/main_window_state.h"
#include "app/settings_model.h"
#include "core/recording.h"
#include "render/frame.h"
#include "support/wait.h"

namespace vantrel::test {

// The settings every state of make_state shows (mode, reference DPI, unit, distance).
SettingsModel& shown_settings();

// Creates the state with its device-independent resources, showing shown_settings(), which it
// resets to the defaults; null (and a test failure) when that fails.
std::unique_ptr<MainWindowState> make_state();

// A visible, topmost pop-up window at the screen's top-left corner whose client area is exactly
// width x height pixels, with `state` in its user data (state->hwnd is set). The window never
// owns the state.
class TestWindow {
public:
    TestWindow(MainWindowState* state, int width, int height);
    ~TestWindow();
    TestWindow(const TestWindow&) = delete;
    TestWindow& operator=(const TestWindow&) = delete;

    HWND hwnd() const { return hwnd_; }
    void resize(int width, int height);

private:
    HWND hwnd_ = nullptr;
};

// The frame timer's message for `hwnd`.
MSG timer_tick(HWND hwnd, UINT_PTR id = FRAME_TIMER_ID);

using test_support::pump_messages;

// One frame through the frame routine with a counting EndDraw; returns whether it was drawn.
bool draw_one_frame(HWND hwnd, const RecordingState& recording, bool dirty = true);

// Whether the nine device objects (the render target and the brushes) are all released; the
// failure names those still held.
::testing::AssertionResult device_objects_released(const MainWindowState& state);

// Number of EndDraw calls made through counting_end_draw.
extern int g_end_draw_calls;
HRESULT counting_end_draw(ID2D1HwndRenderTarget& target) noexcept;

}  // namespace vantrel::test

// The frame routine on a real window: when it draws, what stays set, and device loss.
#include <windows.h>

#include <gtest/gtest.h>

#include <memory>

#include "app/main_window_frame.h"
#include "render/frame.h"
#include "render/graphics_resources.h"
#include "render_fixture.h"

namespace vantrel {
namespace {

using test::counting_end_draw;
using test::g_end_draw_calls;
using test::make_state;
using test::TestWindow;
using test::timer_tick;

// One default recording shared by the frames that need nothing particular from it. Nothing here
// writes to it; the test that sets values keeps a recording of its own.
RecordingState& idle_recording() {
    static RecordingState recording;
    return recording;
}

int g_lost_device_frames = 0;

// Takes the place of the end-draw step. Drawing is really ended first, because Direct2D requires
// EndDraw after BeginDraw; then the result is replaced by the code for a lost target, so the
// caller's recovery runs without a real device loss.
HRESULT end_draw_then_lose_device(ID2D1HwndRenderTarget& target) noexcept {
    ++g_lost_device_frames;
    end_draw(target);
    return static_cast<HRESULT>(D2DERR_RECREATE_TARGET);
}

// Same scheme with a failure that is not a lost device; it counts in the shared counter that the
// tests compare before and after.
HRESULT end_draw_then_fail(ID2D1HwndRenderTarget& target) noexcept {
    ++g_end_draw_calls;
    end_draw(target);
    return E_FAIL;
}

// A frame needs the main window's timer 1, a pending redraw or news, and a window neither being
// sized nor minimised. News that comes with a message that draws nothing is kept in needs_redraw:
// the dialog's timer row starts with the flag clear and ends with it set.
TEST(RenderFrame, draws_only_on_the_main_windows_frame_tick_with_news_and_the_window_idle) {
    auto state = make_state();
    ASSERT_TRUE(state);
    TestWindow window(state.get(), 640, 360);
    // A session of 1,000 passes is too large for the stack.
    const auto other_state_owner = std::make_unique<MainWindowState>();
    MainWindowState& other_state = *other_state_owner;
    TestWindow other(&other_state, 200, 100);  // e.g. a dialog with a timer of its own
    const HWND main = window.hwnd();

    // thread stands for a message without a window, as Windows posts it for a timer set with no
    // window handle.
    enum class Target { main, other, thread };
    struct Case {
        const char* what;
        Target target;
        UINT message;
        UINT_PTR id;
        bool needs_redraw;
        bool dirty;
        bool in_size_move;
        bool minimized;
        bool draws;
        bool needs_redraw_after;
    };
    const Case cases[] = {
        {"tick with pending redraw", Target::main, WM_TIMER, 1, true, false, false, false, true, false},
        {"tick with news from the step", Target::main, WM_TIMER, 1, false, true, false, false, true, false},
        {"tick without news", Target::main, WM_TIMER, 1, false, false, false, false, false, false},
        {"dialog's timer 1", Target::other, WM_TIMER, 1, false, true, false, false, false, true},
        {"thread timer message", Target::thread, WM_TIMER, 1, true, false, false, false, false, true},
        {"another timer of the main window", Target::main, WM_TIMER, 2, true, true, false, false, false, true},
        {"paint message", Target::main, WM_PAINT, 1, true, true, false, false, false, true},
        {"mouse move", Target::main, WM_MOUSEMOVE, 0, false, true, false, false, false, true},
        {"moving or sizing", Target::main, WM_TIMER, 1, true, true, true, false, false, true},
        {"minimised", Target::main, WM_TIMER, 1, true, true, false, true, false, true},
    };
    for (const Case& c : cases) {
        state->needs_redraw = c.needs_redraw;
        state->in_size_move = c.in_size_move;
        state->minimized = c.minimized;
        MSG msg = timer_tick(main, c.id);
        msg.message = c.message;
        msg.hwnd = c.target == Target::main ? main : c.target == Target::other ? other.hwnd() : nullptr;

        const int before = g_end_draw_calls;
        // The main window is passed even when the message belongs to another window; the routine
        // has to tell them apart by msg.hwnd.
        render_main_window_frame(main, msg, c.dirty, idle_recording(), counting_end_draw);
        EXPECT_EQ(g_end_draw_calls - before, c.draws ? 1 : 0) << c.what;
        EXPECT_EQ(state->needs_redraw, c.needs_redraw_after) << c.what;
    }

    // What was held back is drawn by the next frame tick of the main window.
    state->in_size_move = false;
    state->minimized = false;
    EXPECT_TRUE(state->needs_redraw);
    EXPECT_TRUE(test::draw_one_frame(main, idle_recording(), false));
    EXPECT_FALSE(state->needs_redraw);
    EXPECT_FALSE(other_state.graphics.device.render_target);
}

TEST(RenderFrame, ignores_windows_that_are_gone_or_carry_no_state) {
    auto state = make_state();
    ASSERT_TRUE(state);
    HWND dead = nullptr;
    {
        TestWindow window(state.get(), 200, 100);
        dead = window.hwnd();
    }
    const int before = g_end_draw_calls;
    render_main_window_frame(nullptr, timer_tick(nullptr), true, idle_recording(), counting_end_draw);
    render_main_window_frame(dead, timer_tick(dead), true, idle_recording(), counting_end_draw);
    // A window whose user data holds no state.
    TestWindow bare(state.get(), 200, 100);
    // The state is reached through the window's user data, so clearing it leaves a live window
    // with nothing to draw from.
    SetWindowLongPtrW(bare.hwnd(), GWLP_USERDATA, 0);
    // Cleared first, so that news passed with a tick that finds no state can be seen not to reach
    // this one.
    state->needs_redraw = false;
    render_main_window_frame(bare.hwnd(), timer_tick(bare.hwnd()), true, idle_recording(), counting_end_draw);
    EXPECT_EQ(g_end_draw_calls, before);
    EXPECT_FALSE(state->needs_redraw);
    EXPECT_FALSE(state->graphics.device.render_target);
}

TEST(RenderFrame, empty_client_area_draws_nothing_and_keeps_the_redraw_pending) {
    auto state = make_state();
    ASSERT_TRUE(state);
    TestWindow window(state.get(), 0, 360);
    // Without a width there is nothing to draw on, so no render target is made, and the redraw
    // waits for a size.
    EXPECT_FALSE(test::draw_one_frame(window.hwnd(), idle_recording()));
    EXPECT_TRUE(state->needs_redraw);
    EXPECT_FALSE(state->graphics.device.render_target);

    window.resize(640, 360);
    ASSERT_TRUE(test::draw_one_frame(window.hwnd(), idle_recording()));
    ID2D1HwndRenderTarget* const target = state->graphics.device.render_target.Get();
    // Now the height goes while a target exists. The target has to stay as it is, 360 pixels high,
    // and not be resized to nothing or dropped.
    window.resize(640, 0);
    EXPECT_FALSE(test::draw_one_frame(window.hwnd(), idle_recording()));
    EXPECT_TRUE(state->needs_redraw);
    EXPECT_EQ(state->graphics.device.render_target.Get(), target);
    EXPECT_EQ(state->graphics.device.render_target->GetPixelSize().height, 360u);
}

TEST(RenderFrame, failed_device_set_up_discards_everything_and_retries_next_tick) {
    auto state = make_state();
    ASSERT_TRUE(state);
    TestWindow window(state.get(), 640, 360);
    ASSERT_TRUE(test::draw_one_frame(window.hwnd(), idle_recording()));
    ASSERT_TRUE(state->graphics.device.render_target);

    // The client rectangle cannot be read: the state points at a window that is gone.
    HWND dead = nullptr;
    {
        // A session of 1,000 passes is too large for the stack.
        const auto scratch_owner = std::make_unique<MainWindowState>();
        MainWindowState& scratch = *scratch_owner;
        TestWindow gone(&scratch, 10, 10);
        dead = gone.hwnd();
    }
    // The tick still goes to the live window, whose user data leads to this state; set-up then
    // reads the client area of state->hwnd and fails.
    state->hwnd = dead;
    EXPECT_FALSE(test::draw_one_frame(window.hwnd(), idle_recording()));
    EXPECT_TRUE(state->needs_redraw);
    EXPECT_FALSE(state->graphics.device.render_target);
    EXPECT_FALSE(state->graphics.device.card_fill_brush);
    EXPECT_FALSE(state->graphics.device.badge_text_brush);

    state->hwnd = window.hwnd();
    EXPECT_TRUE(test::draw_one_frame(window.hwnd(), idle_recording(), false));
    EXPECT_TRUE(state->graphics.device.render_target);
    EXPECT_FALSE(state->needs_redraw);
}

TEST(RenderFrame, other_end_draw_failure_keeps_resources_and_redraws_next_tick) {
    auto state = make_state();
    ASSERT_TRUE(state);
    TestWindow window(state.get(), 640, 360);
    const int before = g_end_draw_calls;
    render_main_window_frame(window.hwnd(), timer_tick(window.hwnd()), true, idle_recording(), end_draw_then_fail);
    EXPECT_EQ(g_end_draw_calls - before, 1);
    EXPECT_TRUE(state->needs_redraw);
    // This failure is not a lost target, so the target is kept; the pointer is compared after the
    // next frame to show that it was not rebuilt.
    ID2D1HwndRenderTarget* const target = state->graphics.device.render_target.Get();
    ASSERT_NE(target, nullptr);
    EXPECT_TRUE(state->graphics.device.card_fill_brush);

    EXPECT_TRUE(test::draw_one_frame(window.hwnd(), idle_recording(), false));
    EXPECT_EQ(state->graphics.device.render_target.Get(), target);
    EXPECT_FALSE(state->needs_redraw);
}

TEST(RenderFrame, lost_device_is_rebuilt_by_the_next_tick_and_layouts_survive) {
    auto state = make_state();
    ASSERT_TRUE(state);
    TestWindow window(state.get(), 640, 360);
    ASSERT_TRUE(test::draw_one_frame(window.hwnd(), idle_recording()));
    // Text layouts are DirectWrite objects and do not depend on the render target, so their
    // pointers have to be the same after the loss; new ones would mean needless work.
    IDWriteTextLayout* const x = state->graphics.measurement_values[0].layout.Get();
    IDWriteTextLayout* const y = state->graphics.measurement_values[1].layout.Get();
    ASSERT_NE(x, nullptr);

    // Counted apart from g_end_draw_calls, and cleared because the counter outlives a test.
    g_lost_device_frames = 0;
    render_main_window_frame(window.hwnd(), timer_tick(window.hwnd()), true, idle_recording(), end_draw_then_lose_device);
    EXPECT_EQ(g_lost_device_frames, 1);
    EXPECT_TRUE(state->needs_redraw);
    EXPECT_TRUE(test::device_objects_released(*state));
    EXPECT_EQ(state->graphics.measurement_values[0].layout.Get(), x);
    EXPECT_EQ(state->graphics.measurement_values[1].layout.Get(), y);
    EXPECT_TRUE(state->graphics.value_format);

    // No news in between: the pending redraw alone brings the next frame.
    EXPECT_TRUE(test::draw_one_frame(window.hwnd(), idle_recording(), false));
    EXPECT_TRUE(state->graphics.device.render_target);
    EXPECT_TRUE(state->graphics.device.badge_text_brush);
    EXPECT_FALSE(state->needs_redraw);
    EXPECT_EQ(state->graphics.measurement_values[0].layout.Get(), x);
}

TEST(RenderFrame, snapshot_copies_the_recording_state_and_the_mode) {
    // The totals differ in size and sign, so a swap or a lost sign would show. Both are exact in
    // binary, which lets them be compared without a tolerance.
    static RecordingState recording;
    recording.recording = true;
    recording.total_x = -12.5;
    recording.total_y = 7.25;
    const FrameSnapshot s = make_frame_snapshot(recording, MeasureMode::calibration);
    EXPECT_EQ(s.mode, 1);
    EXPECT_TRUE(s.recording);
    EXPECT_EQ(s.total_x, -12.5);
    EXPECT_EQ(s.total_y, 7.25);
}

TEST(RenderFrame, view_follows_the_mode_and_unknown_modes_draw_the_measurement_view) {
    struct Case {
        std::uint8_t mode;
        bool calibration;
    };
    // 0 and 1 are the two known modes; 2 is the first value past them and 255 the largest of the
    // type. Both fall back to the measurement view.
    const Case cases[] = {{0, false}, {1, true}, {2, false}, {255, false}};
    for (const Case& c : cases) {
        // A fresh state for each row starts without the layouts of the row before, so a layout
        // that is present was made by this row's mode.
        auto state = make_state();
        ASSERT_TRUE(state);
        TestWindow window(state.get(), 640, 360);
        test::shown_settings().values.mode = static_cast<MeasureMode>(c.mode);
        ASSERT_TRUE(test::draw_one_frame(window.hwnd(), idle_recording())) << int{c.mode};
        // A layout exists after the frame if its view was drawn, so its presence tells which view
        // that was.
        EXPECT_EQ(state->graphics.measurement_values[0].layout != nullptr, !c.calibration) << int{c.mode};
        EXPECT_EQ(state->graphics.dpi_layout.layout != nullptr, c.calibration) << int{c.mode};
        EXPECT_EQ(state->graphics.calibration_values[1].layout != nullptr, c.calibration) << int{c.mode};
    }
}

}  // namespace
}  // namespace vantrel

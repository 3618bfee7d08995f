// A drawn frame whose values did not change allocates nothing in the program's own code and
// reuses every cached layout; a changed value replaces only its own layout. Direct2D and
// DirectWrite allocate from their own heaps, out of this count: what a changed value costs
// them is the one new layout, visible as the only cache whose layout object changed.
#include "support/counting_allocator.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "app/main_window_frame.h"
#include "render/frame.h"
#include "render_fixture.h"

namespace vantrel {
namespace {

using test_support::thread_allocations_during;
using test::draw_one_frame;
using test::make_state;
using test::TestWindow;

// The layout objects of all five caches, to see which ones a frame replaced.
struct Layouts {
    IDWriteTextLayout* measurement[2];
    IDWriteTextLayout* calibration[2];
    IDWriteTextLayout* dpi;
};

Layouts layouts_of(const MainWindowState& state) {
    return Layouts{{state.graphics.measurement_values[0].layout.Get(), state.graphics.measurement_values[1].layout.Get()},
                   {state.graphics.calibration_values[0].layout.Get(), state.graphics.calibration_values[1].layout.Get()},
                   state.graphics.dpi_layout.layout.Get()};
}

// Draws one frame and returns the allocations it made on this thread; the frame must be drawn.
std::uint64_t allocations_of_one_frame(HWND hwnd, const RecordingState& recording) {
    bool drawn = false;
    const std::uint64_t count = thread_allocations_during([&] { drawn = draw_one_frame(hwnd, recording); });
    EXPECT_TRUE(drawn);
    return count;
}

// One window for the whole suite: the first frame of a window (device creation on a software
// renderer) is by far the slowest part.
class FrameAllocations : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        state_ = make_state().release();
        if (state_ != nullptr) window_ = new TestWindow(state_, 640, 360);
    }
    static void TearDownTestSuite() {
        delete window_;
        delete state_;
        window_ = nullptr;
        state_ = nullptr;
    }
    void SetUp() override {
        ASSERT_NE(state_, nullptr);
        recording_ = std::make_unique<RecordingState>();
        recording_->recording = true;
        recording_->total_x = 4000.0;
        recording_->total_y = -1234.0;
    }

    static MainWindowState* state_;
    static TestWindow* window_;
    std::unique_ptr<RecordingState> recording_;
};

MainWindowState* FrameAllocations::state_ = nullptr;
TestWindow* FrameAllocations::window_ = nullptr;

TEST_F(FrameAllocations, measurement_frame_with_unchanged_values_allocates_nothing_and_reuses_layouts) {
    const HWND hwnd = window_->hwnd();
    ASSERT_TRUE(draw_one_frame(hwnd, *recording_));  // creates the device resources and layouts
    const Layouts first = layouts_of(*state_);
    ASSERT_NE(first.measurement[0], nullptr);
    ASSERT_NE(first.measurement[1], nullptr);

    for (int frame = 0; frame < 5; ++frame) {
        EXPECT_EQ(allocations_of_one_frame(hwnd, *recording_), 0u) << "frame " << frame;
    }
    const Layouts later = layouts_of(*state_);
    EXPECT_EQ(later.measurement[0], first.measurement[0]);
    EXPECT_EQ(later.measurement[1], first.measurement[1]);
}

TEST_F(FrameAllocations, measurement_frame_with_a_changed_value_replaces_only_that_layout) {
    const HWND hwnd = window_->hwnd();
    ASSERT_TRUE(draw_one_frame(hwnd, *recording_));
    const Layouts before = layouts_of(*state_);

    recording_->total_x += 800.0;  // X changes, Y stays
    EXPECT_EQ(allocations_of_one_frame(hwnd, *recording_), 0u);
    const Layouts after = layouts_of(*state_);
    EXPECT_NE(after.measurement[0], before.measurement[0]) << "X has a new layout";
    EXPECT_NE(after.measurement[0], nullptr);
    EXPECT_EQ(after.measurement[1], before.measurement[1]) << "Y keeps its layout";
}

TEST_F(FrameAllocations, calibration_frames_allocate_nothing_and_replace_only_the_changed_layouts) {
    const HWND hwnd = window_->hwnd();
    test::shown_settings().values.mode = MeasureMode::calibration;
    ASSERT_TRUE(draw_one_frame(hwnd, *recording_));
    const Layouts first = layouts_of(*state_);
    ASSERT_NE(first.calibration[0], nullptr);
    ASSERT_NE(first.calibration[1], nullptr);
    ASSERT_NE(first.dpi, nullptr);

    for (int frame = 0; frame < 5; ++frame) {
        EXPECT_EQ(allocations_of_one_frame(hwnd, *recording_), 0u) << "frame " << frame;
    }
    EXPECT_EQ(layouts_of(*state_).calibration[0], first.calibration[0]);
    EXPECT_EQ(layouts_of(*state_).calibration[1], first.calibration[1]);
    EXPECT_EQ(layouts_of(*state_).dpi, first.dpi);

    // More movement changes the measured distance and the DPI, not the calibration distance.
    recording_->total_y -= 3000.0;
    EXPECT_EQ(allocations_of_one_frame(hwnd, *recording_), 0u);
    const Layouts after = layouts_of(*state_);
    EXPECT_EQ(after.calibration[0], first.calibration[0]) << "calibration distance keeps its layout";
    EXPECT_NE(after.calibration[1], first.calibration[1]) << "measured distance has a new layout";
    EXPECT_NE(after.dpi, first.dpi) << "calibrated DPI has a new layout";
}

// With passes in the current mode the hint card measures its texts once and the summary when it
// changes: frames during a recording reuse its layout, a new pass replaces it once.
TEST_F(FrameAllocations, summary_of_the_passes_is_measured_once_per_text) {
    const HWND hwnd = window_->hwnd();
    test::shown_settings().values.mode = MeasureMode::measurement;
    Pass pass;
    pass.mode = MeasureMode::measurement;
    pass.total_x = 4000.0;
    pass.length = 4000.0;
    state_->session.store().add(pass);
    ASSERT_TRUE(draw_one_frame(hwnd, *recording_));
    const IDWriteTextLayout* const first = state_->graphics.hint_text.summary.layout.Get();
    ASSERT_NE(first, nullptr);
    ASSERT_TRUE(state_->graphics.hint_text.hint_measured);

    for (int frame = 0; frame < 5; ++frame) {
        recording_->total_x += 1.0;  // values change, the summary does not
        EXPECT_EQ(allocations_of_one_frame(hwnd, *recording_), 0u) << "frame " << frame;
        EXPECT_EQ(state_->graphics.hint_text.summary.layout.Get(), first) << "frame " << frame;
    }

    state_->session.store().add(pass);
    EXPECT_EQ(allocations_of_one_frame(hwnd, *recording_), 0u);
    EXPECT_NE(state_->graphics.hint_text.summary.layout.Get(), first) << "two passes, a new summary";
    EXPECT_EQ(std::wstring(state_->graphics.hint_text.summary.text, state_->graphics.hint_text.summary.length)
                  .rfind(L"2 passes", 0),
              0u);
}

// Most messages draw nothing: the frame routine then only notes that a redraw is due.
TEST_F(FrameAllocations, messages_that_draw_nothing_allocate_nothing) {
    const HWND hwnd = window_->hwnd();
    ASSERT_TRUE(draw_one_frame(hwnd, *recording_));
    MSG mouse_move{};
    mouse_move.hwnd = hwnd;
    mouse_move.message = WM_MOUSEMOVE;
    const std::uint64_t count = thread_allocations_during([&] {
        for (int i = 0; i < 100; ++i) render_main_window_frame(hwnd, mouse_move, true, *recording_, test::counting_end_draw);
    });
    EXPECT_EQ(count, 0u);
}

}  // namespace
}  // namespace vantrel

// The cached large-value layouts: when they are rebuilt, their two sizes, the one-time shrink.
#include <algorithm>
#include <cmath>
#include <limits>
#include <string_view>

#include <windows.h>

#include <gtest/gtest.h>

#include "render/drawing_primitives.h"
#include "render/page_layout.h"
#include "render/value_text.h"
#include "render/view_texts.h"
#include "render_fixture.h"

namespace vantrel {
namespace {

using test::make_state;
using test::TestWindow;

// Reads the font size in force at one character of the layout. The result starts at 0, so a failed
// call cannot pass for one of the expected sizes.
float size_at(IDWriteTextLayout* layout, UINT32 position) {
    float size = 0.0f;
    EXPECT_EQ(layout->GetFontSize(position, &size, nullptr), S_OK);
    return size;
}

// Works as size_at does, for the weight. The start value is NORMAL, so a failed read cannot look
// like the semi-bold the tests expect.
DWRITE_FONT_WEIGHT weight_at(IDWriteTextLayout* layout, UINT32 position) {
    DWRITE_FONT_WEIGHT weight = DWRITE_FONT_WEIGHT_NORMAL;
    EXPECT_EQ(layout->GetFontWeight(position, &weight, nullptr), S_OK);
    return weight;
}

// The view points into the cache's own text buffer and copies nothing, so it follows the cache:
// take it again after an update instead of keeping an old one.
template <std::size_t N>
std::wstring_view cached_text(const TextLayoutCache<N>& cache) {
    return std::wstring_view(cache.text, cache.length);
}

// The layouts as the frame updates them: from the view's texts of these counts.
HRESULT update_value_layout(GraphicsResources& graphics, const AppSettings& settings, ValueLayoutCache& cache,
                            double counts, float box_width, float box_height) {
    // Only the X total is set, and only the X text is taken from the view's texts, so the Y total
    // plays no part in the result.
    FrameSnapshot snapshot;
    snapshot.total_x = counts;
    // The qualified name reaches the function under test. This helper carries the same name in the
    // inner namespace.
    return vantrel::update_value_layout(graphics, cache, main_view_texts(snapshot, settings).x, box_width,
                                        box_height);
}

HRESULT update_dpi_layout(GraphicsResources& graphics, const AppSettings& settings, FrameSnapshot snapshot,
                          float box_width, float box_height) {
    // The snapshot came in by value, so forcing the calibration mode here leaves the caller's copy
    // as it was.
    snapshot.mode = kCalibrationModeCode;
    return vantrel::update_dpi_layout(graphics, main_view_texts(snapshot, settings).calibrated_dpi, box_width,
                                      box_height);
}

// Frames through the frame routine: a layout is made only when its text or box changes.
TEST(ValueLayout, rebuilt_only_when_text_or_box_changes) {
    auto state = make_state();
    ASSERT_TRUE(state);
    TestWindow window(state.get(), 1280, 720);
    static RecordingState recording;
    // The recording is static and still holds 4000 counts when the test is repeated in one
    // process. Setting both totals gives each run the same start.
    recording.total_x = 0.0;
    recording.total_y = 0.0;

    ASSERT_TRUE(test::draw_one_frame(window.hwnd(), recording));
    // Raw pointers with no reference of their own: the cache owns the layouts. After a rebuild the
    // old pointers serve only for comparison and must not be dereferenced.
    IDWriteTextLayout* x = state->graphics.measurement_values[0].layout.Get();
    IDWriteTextLayout* y = state->graphics.measurement_values[1].layout.Get();
    ASSERT_NE(x, nullptr);
    ASSERT_NE(y, nullptr);
    EXPECT_EQ(cached_text(state->graphics.measurement_values[0]), L"0.000 cm");
    EXPECT_EQ(state->graphics.measurement_values[0].max_width, 430.0f);

    struct Step {
        const char* what;
        double total_x;
        int width;
        int height;
        bool x_rebuilt;
        bool y_rebuilt;
    };
    // The steps build on each other: each is judged against the layouts the step before left
    // behind, so their order matters. At 1280, 1500 and 1100 the column stays at its 960 cap and
    // the boxes keep their width. At 1000 it falls below the cap although the window is wider than
    // 960, so the column gets less than the full window width.
    const Step steps[] = {
        {"equal values", 0.0, 1280, 720, false, false},
        {"equal values again", 0.0, 1280, 720, false, false},
        {"X changes", 4000.0, 1280, 720, true, false},
        {"shorter window changes both boxes", 4000.0, 1280, 600, true, true},
        {"wider window past the 960 cap changes no box", 4000.0, 1500, 600, false, false},
        {"back below the cap's reach: 1100 still gives 960", 4000.0, 1100, 600, false, false},
        {"narrower column changes both boxes", 4000.0, 1000, 600, true, true},
        {"same value, same box", 4000.0, 1000, 600, false, false},
    };
    for (const Step& step : steps) {
        recording.total_x = step.total_x;
        window.resize(step.width, step.height);
        ASSERT_TRUE(test::draw_one_frame(window.hwnd(), recording)) << step.what;
        IDWriteTextLayout* const new_x = state->graphics.measurement_values[0].layout.Get();
        IDWriteTextLayout* const new_y = state->graphics.measurement_values[1].layout.Get();
        // Pointer identity is the test for a rebuild: a reused layout is the same object. X and Y
        // are checked apart, since a new X value must leave Y's layout alone.
        EXPECT_EQ(new_x != x, step.x_rebuilt) << step.what;
        EXPECT_EQ(new_y != y, step.y_rebuilt) << step.what;
        // The layouts of this frame become the baseline for the next step, whether or not they
        // changed.
        x = new_x;
        y = new_y;
    }
    // 4000 counts at 800 per inch are 5 inches, and 5 times 2.54 is 12.7 cm.
    EXPECT_EQ(cached_text(state->graphics.measurement_values[0]), L"12.700 cm");
}

TEST(ValueLayout, number_at_48_and_unit_at_18_semi_bold_when_it_fits) {
    auto state = make_state();
    ASSERT_TRUE(state);
    state->settings->values.unit = OutputUnit::mm;
    ValueLayoutCache& cache = state->graphics.measurement_values[0];
    ASSERT_EQ(update_value_layout(state->graphics, state->settings->values, cache, 4000.0, 430.0f, 202.2f), S_OK);
    ASSERT_TRUE(cache.layout);
    // "127.000" takes positions 0 to 6, the space is at 7 and the unit at 8 and 9. The position
    // checks below rest on this.
    EXPECT_EQ(cached_text(cache), L"127.000 mm");
    // The stored length leaves out the terminator, which must still follow the text in the buffer.
    EXPECT_EQ(cache.text[cache.length], L'\0');
    EXPECT_EQ(cache.max_width, 430.0f);
    EXPECT_EQ(cache.max_height, 202.2f);
    EXPECT_EQ(size_at(cache.layout.Get(), 0), 48.0f);
    EXPECT_EQ(size_at(cache.layout.Get(), 6), 48.0f);
    EXPECT_EQ(size_at(cache.layout.Get(), 7), 48.0f);  // the space keeps the format's size
    EXPECT_EQ(size_at(cache.layout.Get(), 8), 18.0f);
    EXPECT_EQ(size_at(cache.layout.Get(), 9), 18.0f);
    EXPECT_EQ(weight_at(cache.layout.Get(), 0), DWRITE_FONT_WEIGHT_SEMI_BOLD);
    EXPECT_EQ(weight_at(cache.layout.Get(), 8), DWRITE_FONT_WEIGHT_SEMI_BOLD);
    EXPECT_EQ(cache.layout->GetMaxWidth(), 430.0f);
    EXPECT_EQ(cache.layout->GetMaxHeight(), 202.2f);
}

// The unshrunk width of `text` at 48/18 in value_format, measured as the update measures it.
float full_size_width(MainWindowState& state, std::wstring_view text, float box_width, float box_height) {
    Microsoft::WRL::ComPtr<IDWriteTextLayout> layout;
    EXPECT_EQ(state.graphics.dwrite_factory->CreateTextLayout(text.data(), static_cast<UINT32>(text.size()),
                                                     state.graphics.value_format.Get(), box_width, box_height,
                                                     layout.GetAddressOf()),
              S_OK);
    const ValueTextParts parts = split_value_text(text.data(), static_cast<std::uint32_t>(text.size()));
    // The sizes and the weight must be set before GetMetrics, which measures the layout as it
    // stands. Without them the unit would be measured at the format's size and the width would
    // come out too large.
    layout->SetFontSize(48.0f, DWRITE_TEXT_RANGE{parts.number.start, parts.number.length});
    layout->SetFontSize(18.0f, DWRITE_TEXT_RANGE{parts.unit.start, parts.unit.length});
    // Only the unit's weight is set; the number takes the one value_format carries.
    layout->SetFontWeight(DWRITE_FONT_WEIGHT_SEMI_BOLD, DWRITE_TEXT_RANGE{parts.unit.start, parts.unit.length});
    DWRITE_TEXT_METRICS metrics{};
    EXPECT_EQ(layout->GetMetrics(&metrics), S_OK);
    return metrics.widthIncludingTrailingWhitespace;
}

TEST(ValueLayout, too_wide_value_is_shrunk_once_by_its_overflow) {
    auto state = make_state();
    ASSERT_TRUE(state);
    state->settings->values.unit = OutputUnit::raw;
    ValueLayoutCache& cache = state->graphics.measurement_values[0];
    ASSERT_EQ(update_value_layout(state->graphics, state->settings->values, cache, 12345678901234.0, 430.0f, 202.2f), S_OK);
    // The number is 18 characters long: 14 digits, the point and 3 decimals. So the space is at 18
    // and the unit starts at 19.
    EXPECT_EQ(cached_text(cache), L"12345678901234.000 raw");

    const float width = full_size_width(*state, cached_text(cache), 430.0f, 202.2f);
    // 426 is the box width of 430 less 4. The check stops the test if the text fits after all,
    // because the sizes below hold only for a shrunk text.
    ASSERT_GT(width, 426.0f);
    const float scale = 426.0f / width;
    const float number = size_at(cache.layout.Get(), 0);
    const float unit = size_at(cache.layout.Get(), 19);
    EXPECT_LT(number, 43.2f);
    // Shrinking starts from nine tenths of the full sizes, 43.2 and 16.2, and not from 48 and 18.
    // A full width of 639 would give a scale of 2/3, so 28.8 for the number and 10.8 for the unit.
    EXPECT_FLOAT_EQ(number, std::max(43.2f * scale, 20.0f));
    EXPECT_FLOAT_EQ(unit, std::max(16.2f * scale, 9.0f));
    // The space belongs to neither part and keeps the format's size.
    EXPECT_EQ(size_at(cache.layout.Get(), 18), 48.0f);
}

// The number reaches its floor when the scale drops below 20 / 43.2, about 0.46, and the unit
// below 9 / 16.2, about 0.56. The cases get there by a very long number, by a small box and by a
// box of almost nothing.
TEST(ValueLayout, shrink_stops_at_20_and_9) {
    auto state = make_state();
    ASSERT_TRUE(state);
    state->settings->values.unit = OutputUnit::raw;
    state->settings->values.reference_dpi = 1;
    struct Case {
        double counts;
        float box_width;
        float box_height;
    };
    const Case cases[] = {{1e30, 430.0f, 202.2f}, {123456789.0, 120.0f, 68.0f}, {-1e20, 1.0f, 1.0f}};
    for (const Case& c : cases) {
        // A new cache for each case, so no layout of an earlier case can be reused.
        ValueLayoutCache cache;
        ASSERT_EQ(update_value_layout(state->graphics, state->settings->values, cache, c.counts, c.box_width, c.box_height), S_OK) << c.counts;
        const std::wstring_view text = cached_text(cache);
        const std::size_t space = text.find(L' ');
        // The unit is looked up one past the space. Without this check a missing space would wrap
        // npos + 1 round to 0 and read the number's size instead.
        ASSERT_NE(space, std::wstring_view::npos);
        EXPECT_EQ(size_at(cache.layout.Get(), 0), 20.0f) << c.counts;
        EXPECT_EQ(size_at(cache.layout.Get(), static_cast<UINT32>(space + 1)), 9.0f) << c.counts;
    }
}

TEST(ValueLayout, empty_box_lays_out_in_one_dip_but_remembers_the_box_as_given) {
    auto state = make_state();
    ASSERT_TRUE(state);
    ValueLayoutCache cache;
    ASSERT_EQ(update_value_layout(state->graphics, state->settings->values, cache, 10.0, 0.0f, -3.0f), S_OK);
    EXPECT_EQ(cache.layout->GetMaxWidth(), 1.0f);
    EXPECT_EQ(cache.layout->GetMaxHeight(), 1.0f);
    // The remembered box is what the next update compares its own box with. If the raised 1 by 1
    // were stored, the same empty box would never match and the layout would be rebuilt on each
    // update.
    EXPECT_EQ(cache.max_width, 0.0f);
    EXPECT_EQ(cache.max_height, -3.0f);
}

TEST(ValueLayout, unformattable_value_fails_and_keeps_the_cache) {
    auto state = make_state();
    ASSERT_TRUE(state);
    ValueLayoutCache cache;
    // Fills the cache first, so that the failing call has something to lose. 1270 / 800 * 2.54 is
    // 4.03225, shown as 4.032 cm.
    ASSERT_EQ(update_value_layout(state->graphics, state->settings->values, cache, 1270.0, 430.0f, 202.2f), S_OK);
    IDWriteTextLayout* const before = cache.layout.Get();
    // NaN has no text to lay out. The update must fail before it touches the cache, so both the
    // layout and its text stay those of the last good value.
    EXPECT_EQ(update_value_layout(state->graphics, state->settings->values, cache, std::numeric_limits<double>::quiet_NaN(), 430.0f, 202.2f), E_FAIL);
    EXPECT_EQ(cache.layout.Get(), before);
    EXPECT_EQ(cached_text(cache), L"4.032 cm");
}

TEST(DpiLayout, number_or_dash_at_48_and_dpi_at_18_never_shrunk) {
    auto state = make_state();
    ASSERT_TRUE(state);
    struct Case {
        double x;
        double y;
        std::wstring_view text;
        float box_width;
    };
    // Without movement there is no DPI to show, only a dash. 3000 and 4000 make a path of 5000
    // counts, and 5000 / 1270 is 3.937 inches, or 10 cm. The signs drop out in the length. The
    // last case repeats the text, so its narrow box alone calls for a new layout.
    const Case cases[] = {
        {0.0, 0.0, L"\u2014 DPI", 888.0f},
        {3000.0, 4000.0, L"1270.00 DPI", 888.0f},
        {-3000.0, -4000.0, L"1270.00 DPI", 40.0f},  // far too narrow, still 48
    };
    for (const Case& c : cases) {
        FrameSnapshot snapshot;
        snapshot.total_x = c.x;
        snapshot.total_y = c.y;
        ASSERT_EQ(update_dpi_layout(state->graphics, state->settings->values, snapshot, c.box_width, 182.2f), S_OK);
        IDWriteTextLayout* layout = state->graphics.dpi_layout.layout.Get();
        EXPECT_EQ(cached_text(state->graphics.dpi_layout), c.text);
        EXPECT_EQ(size_at(layout, 0), 48.0f);
        // The unit starts one past the space, at 2 for the dash and at 8 for the number, so unit -
        // 1 below is the space itself.
        const UINT32 unit = static_cast<UINT32>(c.text.find(L' ') + 1);
        EXPECT_EQ(size_at(layout, unit - 1), 48.0f);
        EXPECT_EQ(size_at(layout, unit), 18.0f);
        EXPECT_EQ(weight_at(layout, unit), DWRITE_FONT_WEIGHT_SEMI_BOLD);
    }

    // Same text and box: the cached layout stays.
    FrameSnapshot snapshot;
    // These totals and the 40 wide box repeat the last case above, which is what the cache holds
    // at this point. Reordering the cases would break the comparison.
    snapshot.total_x = -3000.0;
    snapshot.total_y = -4000.0;
    IDWriteTextLayout* const before = state->graphics.dpi_layout.layout.Get();
    ASSERT_EQ(update_dpi_layout(state->graphics, state->settings->values, snapshot, 40.0f, 182.2f), S_OK);
    EXPECT_EQ(state->graphics.dpi_layout.layout.Get(), before);
    // The reference DPI and unit play no part in it.
    state->settings->values.reference_dpi = 400;
    state->settings->values.unit = OutputUnit::inch;
    ASSERT_EQ(update_dpi_layout(state->graphics, state->settings->values, snapshot, 40.0f, 182.2f), S_OK);
    EXPECT_EQ(state->graphics.dpi_layout.layout.Get(), before);
}

}  // namespace
}  // namespace vantrel

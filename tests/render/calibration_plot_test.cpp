// The Calibration plot: a log axis at the groups' reference DPIs, deviations around a zero line
// with their intervals, one series per device with a legend, and the words that name it.
#include "render/calibration_plot.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/pass_cases.h"

namespace vantrel {
namespace {

using test::grouped_pass;
using test::text_of;

// A plot whose data area is 400 DIPs wide, below one or more legend rows.
constexpr LayoutRect kArea{30.0f, 20.0f, 30.0f + kPlotLabelWidth + 400.0f + kPlotPadding, 400.0f};

// Six device labels whose index is the device number a GroupSpec names, so device 0 is the Wine
// HID mouse. The interface texts are single letters, a to f, which keeps the six devices distinct.
DeviceLabels labels() {
    DeviceLabels l;
    const wchar_t* names[] = {L"Wine HID mouse", L"Office mouse", L"Mouse C", L"Mouse D", L"Mouse E", L"Mouse F"};
    for (std::size_t i = 0; i < std::size(names); ++i) {
        l.names[i] = device_label(1, names[i], L"");
        l.interfaces[i].text[0] = static_cast<wchar_t>(L'a' + i);
        l.interfaces[i].length = 1;
    }
    return l;
}

// Groups of device and reference DPI, each of `count` passes around `mean` (+-`half_spread`).
struct GroupSpec {
    std::uint8_t device;
    std::int32_t reference_dpi;
    double mean;
    std::uint32_t count = 2;
    double half_spread = 2.0;
};

// Turns the specs into passes in the order given and builds the groups from them. Passes alternate
// below and above the mean, so an even count keeps it exactly: 808 gives 806 and 810. An odd count
// above one shifts it: three passes around 812 with a spread of 4 are 808, 816 and 808, with a
// mean of about 810.7.
std::unique_ptr<CalibrationGroups> groups_of(const std::vector<GroupSpec>& specs) {
    std::vector<Pass> passes;
    std::uint32_t number = 1000;
    for (const GroupSpec& s : specs) {
        for (std::uint32_t i = 0; i < s.count; ++i) {
            const double offset = s.count == 1 ? 0.0 : (i % 2 == 0 ? -s.half_spread : s.half_spread);
            passes.push_back(grouped_pass(number--, s.mean + offset, s.device, s.reference_dpi));
        }
    }
    auto groups = std::make_unique<CalibrationGroups>();
    groups->build(passes, labels(), 800, false);
    return groups;
}

// Finds the tick of a DPI, or null when the axis has none there. The pointer leads into the plot
// and is good while that plot lives.
const TickMark* tick_at(const CalibrationPlot& plot, double dpi) {
    for (const TickMark& t : plot.dpi_axis.ticks) {
        if (t.value == dpi) return &t;
    }
    return nullptr;
}

// The specs come out of order, yet the points of a series are expected by rising DPI. Device 1's
// group at 3200 has one pass, so it leaves neither a point in its series nor a tick.
TEST(CalibrationPlot, a_log_axis_at_the_reference_dpis_and_a_series_per_device) {
    const auto groups = groups_of({{0, 800, 808}, {1, 1600, 1580}, {0, 400, 400}, {1, 800, 796}, {0, 1600, 1616},
                                   {1, 3200, 3200, 1}});
    const std::optional<CalibrationPlot> plot = calibration_plot(*groups, labels(), kArea);
    ASSERT_TRUE(plot);
    // Equal ratios, equal distances; the group of one pass is not drawn and gets no tick.
    ASSERT_EQ(plot->dpi_axis.ticks.size(), 3u);
    const TickMark* t400 = tick_at(*plot, 400);
    const TickMark* t800 = tick_at(*plot, 800);
    const TickMark* t1600 = tick_at(*plot, 1600);
    ASSERT_TRUE(t400 && t800 && t1600);
    EXPECT_NEAR(t800->at - t400->at, t1600->at - t800->at, 1e-3);
    EXPECT_GT(t400->at, plot->area.left);
    EXPECT_LT(t1600->at, plot->area.right);

    ASSERT_EQ(plot->series.size(), 2u);
    struct Expected {
        std::uint8_t device;
        std::vector<std::int32_t> dpis;
        std::vector<double> deviations;
        std::vector<float> dodge;  // from the tick
        std::wstring label;
    };
    // Deviations are (mean - reference) / reference: 808 at 800 is +1 %, 1580 at 1600 is -1.25 %.
    // Two devices share 800 and 1600, so their points stand half a dodge to the left and right of
    // the tick; 400 belongs to device 0 alone and its point stays on the tick.
    const Expected expected[] = {
        {0, {400, 800, 1600}, {0.0, 1.0, 1.0}, {0.0f, -kCalibrationDodge / 2, -kCalibrationDodge / 2}, L"Wine HID mouse"},
        {1, {800, 1600}, {-0.5, -1.25}, {kCalibrationDodge / 2, kCalibrationDodge / 2}, L"Office mouse"},
    };
    for (std::size_t s = 0; s < plot->series.size(); ++s) {
        SCOPED_TRACE(s);
        const CalibrationSeries& series = plot->series[s];
        EXPECT_EQ(series.device, expected[s].device);
        EXPECT_EQ(series.marker, s);
        EXPECT_EQ(series.colour, s);
        EXPECT_EQ(text_of(series.label), expected[s].label);
        ASSERT_EQ(series.points.size(), expected[s].dpis.size());
        for (std::size_t i = 0; i < series.points.size(); ++i) {
            const CalibrationPoint& p = series.points[i];
            EXPECT_EQ(p.reference_dpi, expected[s].dpis[i]);
            EXPECT_NEAR(p.deviation_percent, expected[s].deviations[i], 1e-9);
            // A point's group is an index into the groups' own list, not a place in the series,
            // and has to lead back to the group it was drawn from.
            EXPECT_EQ(groups->groups()[p.group].key.reference_dpi, p.reference_dpi);
            EXPECT_NEAR(p.at.x, tick_at(*plot, p.reference_dpi)->at + expected[s].dodge[i], 1e-3);
        }
    }
    EXPECT_EQ(plot->legend.size(), 2u);
}

// The vertical axis holds 0 and every bar; a bar spans the 95 % interval as a share of the
// group's reference DPI, evenly about its point.
TEST(CalibrationPlot, deviations_with_error_bars_about_a_zero_line) {
    const auto groups = groups_of({{0, 800, 812, 2, 2.0}, {0, 1600, 1600, 4, 8.0}});
    const std::optional<CalibrationPlot> plot = calibration_plot(*groups, labels(), kArea);
    ASSERT_TRUE(plot);
    EXPECT_LE(plot->deviation.low, 0.0);
    EXPECT_GE(plot->deviation.high, 0.0);
    const std::vector<CalibrationPoint>& points = plot->series.at(0).points;
    ASSERT_EQ(points.size(), 2u);
    for (const CalibrationPoint& p : points) {
        SCOPED_TRACE(p.reference_dpi);
        // The interval is a half width in DPI. Dividing by the reference makes it a percentage
        // like the deviation: a half width of 8 at 800 DPI is 1 %.
        const std::optional<double> half = groups->groups()[p.group].statistics.all.interval_95();
        ASSERT_TRUE(half);
        EXPECT_NEAR(p.interval_percent, *half / p.reference_dpi * 100.0, 1e-9);
        EXPECT_NEAR(p.bar_bottom - p.at.y, p.at.y - p.bar_top, 1e-3);
        // The axis has to be ranged by the bar ends and not by the points alone, or a wide
        // interval would stick out of the data area.
        EXPECT_GE(p.bar_top, plot->area.top);
        EXPECT_LE(p.bar_bottom, plot->area.bottom);
    }
    // 0 % at 1600: the point lies on the zero line, the one at +1.5 % above it.
    EXPECT_NEAR(points[1].at.y, plot->zero_at, 1e-3);
    EXPECT_LT(points[0].at.y, plot->zero_at);
    // The vertical scale is linear, so one factor converts percent to DIPs: 300 DIPs for a range
    // of 10 % would be 30 for one percent, and +1.5 % would lie 45 above the zero line.
    const float per_percent = (plot->area.bottom - plot->area.top) /
                              static_cast<float>(plot->deviation.high - plot->deviation.low);
    EXPECT_NEAR(plot->zero_at - points[0].at.y, 1.5f * per_percent, 1e-2);
}

TEST(CalibrationPlot, legend_rows_above_the_data_and_close_ticks_thinned) {
    std::vector<GroupSpec> specs;
    for (std::uint8_t d = 0; d < 6; ++d) specs.push_back({d, 800, 800.0 + d});
    // On the log axis 800 to 3200 is two doublings and 800 to 850 about 0.087 of one. Even if
    // those two doublings took the full 400 DIPs, 800 and 850 would be less than 18 apart.
    specs.push_back({0, 850, 850});
    specs.push_back({0, 3200, 3200});
    const auto groups = groups_of(specs);
    const std::optional<CalibrationPlot> plot = calibration_plot(*groups, labels(), kArea);
    ASSERT_TRUE(plot);
    // 400 DIPs take two columns of 180: six devices in three rows.
    ASSERT_EQ(plot->legend.size(), 6u);
    EXPECT_FLOAT_EQ(plot->area.top, kArea.top + kPlotPadding + 3 * kLegendRowHeight);
    for (std::size_t i = 0; i < plot->legend.size(); ++i) {
        const CalibrationLegendEntry& e = plot->legend[i];
        EXPECT_EQ(e.series, i);
        // i / 2 is an integer division done before the cast, so two entries share a row: 0 and 1
        // in the first, 2 and 3 in the second, 4 and 5 in the third.
        EXPECT_FLOAT_EQ(e.text.top, kArea.top + kPlotPadding + static_cast<float>(i / 2) * kLegendRowHeight);
        EXPECT_LT(e.marker.x, e.text.left);
        EXPECT_LE(e.text.bottom, plot->area.top);
        EXPECT_LE(e.text.right, plot->area.right);
    }
    // There are five shapes, so the sixth series starts over with shape 0; its colour number does
    // not wrap here and tells it from the first.
    EXPECT_EQ(plot->series[5].marker, 0);
    EXPECT_EQ(plot->series[5].colour, 5);
    // 800 and 850 lie closer than a label's room: 850 goes without one.
    ASSERT_EQ(plot->dpi_axis.ticks.size(), 2u);
    EXPECT_EQ(plot->dpi_axis.ticks[0].value, 800.0);
    EXPECT_EQ(plot->dpi_axis.ticks[1].value, 3200.0);
}

TEST(CalibrationPlot, nothing_to_draw_without_a_group_of_two_counted_passes_or_room) {
    EXPECT_FALSE(calibration_plot(*groups_of({}), labels(), kArea));
    EXPECT_FALSE(calibration_plot(*groups_of({{0, 800, 808, 1}, {1, 800, 790, 1}}), labels(), kArea));
    const auto drawable = groups_of({{0, 800, 808}});
    // The same groups can be drawn in kArea, so the two refusals that follow come from the size
    // alone: first too narrow, with 30 DIPs beside the label width, then too low.
    EXPECT_TRUE(calibration_plot(*drawable, labels(), kArea));
    EXPECT_FALSE(calibration_plot(*drawable, labels(), LayoutRect{0, 0, kPlotLabelWidth + 30.0f, 400.0f}));
    EXPECT_FALSE(calibration_plot(*drawable, labels(), LayoutRect{0, 0, 400.0f, 80.0f}));
}

// The tab shows the plot when a group can be drawn; before that the frame of an empty one where
// its data would go (below one legend row), so the caption's words stand above a plot; with no
// room, neither.
TEST(CalibrationPlot, the_chart_is_the_plot_or_an_empty_frame_or_nothing_without_room) {
    struct Case {
        const char* name;
        std::vector<GroupSpec> groups;
        LayoutRect area;
        bool plot;
        std::optional<LayoutRect> empty;
    };
    // The label width and the padding in kArea cancel out here, so the frame is 400 DIPs wide,
    // starting at kArea.left + kPlotLabelWidth.
    const LayoutRect frame{kArea.left + kPlotLabelWidth, kArea.top + kPlotPadding + kLegendRowHeight,
                           kArea.right - kPlotPadding, kArea.bottom - kPlotLabelHeight};
    const LayoutRect narrow{0, 0, kPlotLabelWidth + 30.0f, 400.0f};
    const Case cases[] = {
        {"no group", {}, kArea, false, frame},
        {"groups of one pass", {{0, 800, 808, 1}, {1, 1600, 1590, 1}}, kArea, false, frame},
        {"a group of two", {{0, 800, 808}, {1, 1600, 1590, 1}}, kArea, true, std::nullopt},
        {"no group, no room", {}, narrow, false, std::nullopt},
        {"a group of two, no room", {{0, 800, 808}}, narrow, false, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto groups = groups_of(c.groups);
        const CalibrationChart chart = calibration_chart(*groups, labels(), c.area);
        EXPECT_EQ(chart.plot.has_value(), c.plot);
        ASSERT_EQ(chart.empty.has_value(), c.empty.has_value());
        if (c.empty) {
            EXPECT_FLOAT_EQ(chart.empty->left, c.empty->left);
            EXPECT_FLOAT_EQ(chart.empty->top, c.empty->top);
            EXPECT_FLOAT_EQ(chart.empty->right, c.empty->right);
            EXPECT_FLOAT_EQ(chart.empty->bottom, c.empty->bottom);
        }
        if (chart.plot) {
            // One device, one legend row: the empty frame took the place its data area takes.
            EXPECT_FLOAT_EQ(chart.plot->area.top, frame.top);
        }
    }
}

// Five shapes in turn, each about the circle's size and centred on its point, so a marker sits on
// its error bar and a legend's marker looks like the plot's.
TEST(CalibrationPlot, markers_take_five_shapes_in_turn_centred_on_their_points) {
    const LayoutPoint at{200.0f, 150.0f};
    struct Case {
        CalibrationMarkerShape shape;
        std::size_t count;
    };
    const Case cases[kCalibrationMarkers] = {
        {CalibrationMarkerShape::circle, 0},   {CalibrationMarkerShape::square, 4}, {CalibrationMarkerShape::triangle, 3},
        {CalibrationMarkerShape::diamond, 4}, {CalibrationMarkerShape::cross, 4},
    };
    // Two rounds, 0 to 9, to cover the wrap: marker 7 has to look like marker 2, a triangle.
    for (std::uint8_t marker = 0; marker < 2 * kCalibrationMarkers; ++marker) {
        SCOPED_TRACE(static_cast<int>(marker));
        const Case& c = cases[marker % kCalibrationMarkers];
        const CalibrationMarker m = calibration_marker(marker, at);
        EXPECT_EQ(m.shape, c.shape);
        ASSERT_EQ(m.count, c.count);
        EXPECT_FLOAT_EQ(m.centre.x, at.x);
        EXPECT_FLOAT_EQ(m.centre.y, at.y);
        if (m.count == 0) {
            EXPECT_FLOAT_EQ(m.radius, kCalibrationMarkerRadius);
            continue;
        }
        // The box starts at the centre and grows outwards, so points lying wholly on one side
        // leave a reach of 0 on the other and fail.
        float left = at.x, right = at.x, top = at.y, bottom = at.y;
        for (std::size_t i = 0; i < m.count; ++i) {
            left = std::min(left, m.points[i].x);
            right = std::max(right, m.points[i].x);
            top = std::min(top, m.points[i].y);
            bottom = std::max(bottom, m.points[i].y);
        }
        EXPECT_NEAR(at.x - left, right - at.x, 1e-3) << "centred across";
        // The right side is left out because it equals the left by the check above. The limits
        // give the shapes some play around the circle's radius: a square with its corners on that
        // circle reaches about 0.71 of it.
        for (const float reach : {at.x - left, at.y - top, bottom - at.y}) {
            EXPECT_GE(reach, 0.6f * kCalibrationMarkerRadius);
            EXPECT_LE(reach, 1.5f * kCalibrationMarkerRadius);
        }
    }
}

TEST(CalibrationPlot, an_error_bar_spans_the_interval_with_caps_about_its_point) {
    // Three passes at 808, 816 and 808 give an interval above zero; with equal passes the bar
    // would shrink to its point and the strict comparisons below would fail.
    const auto groups = groups_of({{0, 800, 812, 3, 4.0}});
    const std::optional<CalibrationPlot> plot = calibration_plot(*groups, labels(), kArea);
    ASSERT_TRUE(plot);
    const CalibrationPoint& p = plot->series.at(0).points.at(0);
    const LayoutRect bar = calibration_error_bar(p);
    EXPECT_FLOAT_EQ(bar.top, p.bar_top);
    EXPECT_FLOAT_EQ(bar.bottom, p.bar_bottom);
    EXPECT_LT(bar.top, p.at.y);
    EXPECT_GT(bar.bottom, p.at.y);
    EXPECT_FLOAT_EQ(bar.left, p.at.x - kCalibrationCapHalfWidth);
    EXPECT_FLOAT_EQ(bar.right, p.at.x + kCalibrationCapHalfWidth);
}

TEST(CalibrationPlot, the_name_says_how_many_mice_and_groups_and_the_largest_deviation) {
    struct Case {
        const char* name;
        std::vector<GroupSpec> groups;
        std::wstring text;
    };
    // The largest deviation is 1660.8 at 1600, +3.8 %. The group at 3200 has one pass, so it is
    // not counted among the five groups.
    const Case cases[] = {
        {"two mice, five groups",
         {{1, 800, 797}, {0, 1600, 1660.8}, {0, 800, 808}, {1, 1600, 1592}, {0, 400, 401}, {1, 3200, 3300, 1}},
         L"Calibration: 2 mice, 5 groups; largest deviation +3.8 % (Wine HID mouse at 1600 DPI)"},
        {"one mouse, one group", {{1, 800, 796.8}}, L"Calibration: 1 mouse, 1 group; largest deviation -0.4 % (Office "
                                                    L"mouse at 800 DPI)"},
        {"groups of one pass", {{0, 800, 808, 1}}, L"Calibration: no group has two counted passes yet"},
        {"no group", {}, L"Calibration: no calibration pass in a group yet"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(text_of(calibration_plot_name(*groups_of(c.groups), labels())), c.text) << c.name;
    }

    DeviceLabels long_names = labels();
    long_names.names[0] = DeviceText{};
    for (int i = 0; i < 127; ++i) long_names.names[0].text[long_names.names[0].length++] = L'm';
    // The groups are built by hand since groups_of uses the short names. The mean is 1612, which
    // is +0.75 % from 1600 and is shown as +0.8 %.
    std::vector<Pass> passes{grouped_pass(2, 1610, 0, 1600), grouped_pass(1, 1614, 0, 1600)};
    const auto groups = std::make_unique<CalibrationGroups>();
    groups->build(passes, long_names, 800, false);
    const std::wstring name = text_of(calibration_plot_name(*groups, long_names));
    // The device name is cut, not the sentence: it gives way to an ellipsis so that the DPI at the
    // end still fits within the capacity.
    EXPECT_EQ(name.size(), PlotText::kCapacity - 1);
    EXPECT_TRUE(name.starts_with(L"Calibration: 1 mouse, 1 group; largest deviation +0.8 % (mmm")) << name;
    EXPECT_TRUE(name.ends_with(L"m\u2026 at 1600 DPI)")) << name;
}

}  // namespace
}  // namespace vantrel

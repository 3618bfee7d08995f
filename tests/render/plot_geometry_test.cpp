// Plot geometry: axes, ticks, the histogram's bins, and what decimation keeps of a trace.
#include "render/plot_geometry.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <iterator>
#include <limits>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "core/trace_figures.h"
#include "handoff/input_stream.h"

namespace vantrel {
namespace {

constexpr std::int64_t kTicksPerSecond = 1'000'000;  // a tick is a microsecond
// Not zero, so a plot that read the ticks without taking the start away would put reads five
// seconds late: at 1,000,000 ticks a second, 5,000,000 ticks are 5,000 ms.
constexpr std::int64_t kStart = 5'000'000;
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// A whole plot whose data area is 400 x 300 DIPs, away from the origin so insets show.
constexpr LayoutRect kArea{30.0f, 20.0f, 30.0f + kPlotLabelWidth + 400.0f + kPlotPadding,
                          20.0f + kPlotPadding + 300.0f + kPlotLabelHeight};

// Builds one read at a time counted from the start press. The largest single movement on each axis
// is set to the whole of dx and dy, also when the read stands for several records. The counts are
// narrowed to 32 bits, so callers must keep them small.
TraceSample sample(double ms, std::int64_t dx, std::int64_t dy, std::uint32_t records = 1) {
    TraceSample s;
    // Rounds to the nearest tick instead of cutting off: a product such as 0.004 * 3 * 1000 may
    // come out a hair under 12, and cutting would then lose a tick and shift the read.
    s.ticks = kStart + static_cast<std::int64_t>(std::llround(ms * 1000.0));
    s.dx = static_cast<std::int32_t>(dx);
    s.dy = static_cast<std::int32_t>(dy);
    s.records = records;
    s.largest_dx = static_cast<std::uint32_t>(std::llabs(dx));
    s.largest_dy = static_cast<std::uint32_t>(std::llabs(dy));
    return s;
}

// The judgement and the median interval keep their defaults, so tests of marks or of the median
// line have to set those themselves. A duration of 0 makes the time axis end at the last read.
PlotInputs inputs_of(const std::vector<TraceSample>& trace, double duration_ms = 0.0) {
    PlotInputs in;
    in.trace = trace;
    in.start_ticks = kStart;
    in.ticks_per_second = kTicksPerSecond;
    in.duration_ms = duration_ms;
    return in;
}

// The inverse of what sample() does: 5,099,900 ticks give 99.9 ms. The tests compare mapped
// positions with EXPECT_EQ, so this has to arrive at the same double as the plot's own conversion
// does.
double ms_of(const TraceSample& s) { return static_cast<double>(s.ticks - kStart) / 1000.0; }

// The pixel column or row a position falls in: 30.5 DIPs at 1.5 pixels a DIP are 45.75, so pixel
// 45. Floor and not a cast, because a cast would put -0.5 and 0.5 into the same pixel 0.
std::int64_t pixel(float dip, float pixels_per_dip) {
    return static_cast<std::int64_t>(std::floor(static_cast<double>(dip) * static_cast<double>(pixels_per_dip)));
}

// 10,000 reads 1 ms apart, wiggling on two frequencies on each axis.
std::vector<TraceSample> wiggle_trace() {
    std::vector<TraceSample> trace;
    // The angle starts at 0 but the first read comes at 1 ms, so the start at time 0 stays a point
    // of its own, and the last read lies at 10,000 ms.
    for (int i = 0; i < 10000; ++i) {
        const double t = i;
        trace.push_back(sample(t + 1.0, std::llround(40.0 * std::sin(0.05 * t) + 15.0 * std::sin(1.3 * t)),
                               std::llround(25.0 * std::cos(0.07 * t) - 10.0 * std::sin(2.1 * t))));
    }
    return trace;
}

// The running sums with the start in front, as the plots see the trace.
struct Series {
    // Entry 0 is the start with nothing counted, and entry i + 1 holds the state after read i. The
    // three vectors thus have one entry more than the trace, and an index into the trace must be
    // raised by one to be used here.
    std::vector<double> ms{0.0};
    std::vector<double> x{0.0};
    std::vector<double> y{0.0};
};

// Reads moving 10, 10 and 5 give x = {0, 10, 20, 25}. Whole counts of this size add up exactly in
// a double, so the sums can be compared for equality after mapping.
Series series_of(const std::vector<TraceSample>& trace) {
    Series s;
    for (const TraceSample& t : trace) {
        s.ms.push_back(ms_of(t));
        s.x.push_back(s.x.back() + static_cast<double>(t.dx));
        s.y.push_back(s.y.back() + static_cast<double>(t.dy));
    }
    return s;
}

// Projects p onto the line through a and b and holds the foot between the two ends. From (0, 0) to
// (10, 0), the point (3, 4) has its foot at t = 0.3 and is 4 away; (13, 4) would have t = 1.3, is
// held at b, and is 5 away.
double distance_to_segment(LayoutPoint p, LayoutPoint a, LayoutPoint b) {
    const double vx = b.x - a.x, vy = b.y - a.y, wx = p.x - a.x, wy = p.y - a.y;
    const double length2 = vx * vx + vy * vy;
    // Two equal ends have length 0; t = 0 then avoids dividing by zero and leaves the plain
    // distance to a.
    const double t = length2 > 0.0 ? std::clamp((wx * vx + wy * vy) / length2, 0.0, 1.0) : 0.0;
    return std::hypot(wx - t * vx, wy - t * vy);
}

TEST(AxisRange, widens_by_the_margin_of_the_span_and_gives_an_empty_span_one_either_side) {
    struct Case {
        double min, max, margin, low, high;
    };
    // The margin is a share of the span added at both ends: -4 to 6 spans 10, so a margin of 0.1
    // adds 1 and gives -5 to 7. An empty span has no share to take, so it gets 1 either side even
    // with a margin of 0.
    const Case cases[] = {
        {0.0, 10.0, 0.05, -0.5, 10.5},
        {-4.0, 6.0, 0.1, -5.0, 7.0},
        {2.0, 8.0, 0.0, 2.0, 8.0},
        {3.0, 3.0, 0.05, 2.0, 4.0},
        {0.0, 0.0, 0.05, -1.0, 1.0},
        {-250.0, -250.0, 0.0, -251.0, -249.0},
    };
    for (const Case& c : cases) {
        const AxisRange r = axis_range(c.min, c.max, c.margin);
        EXPECT_DOUBLE_EQ(r.low, c.low) << c.min << " .. " << c.max;
        EXPECT_DOUBLE_EQ(r.high, c.high) << c.min << " .. " << c.max;
    }
}

TEST(AxisRange, gives_a_finite_ordered_range_whatever_it_is_handed) {
    struct Case {
        double min, max, margin;
    };
    // The large values each break a simple sum. The span from -1e308 to 1e308 overflows a double;
    // 1e300 + 1 is still 1e300, so widening by one would leave the range empty; and above DBL_MAX
    // there is no finite number, so that range can widen at its low end alone.
    const Case cases[] = {
        {kNaN, kNaN, 0.05},   {kNaN, 5.0, 0.05},    {-kInf, kInf, 0.05},    {3.0, kInf, 0.05},
        {8.0, 2.0, 0.05},     {0.0, 1.0, kNaN},     {0.0, 1.0, -3.0},       {0.0, 1.0, kInf},
        {-1e308, 1e308, 0.05}, {1e300, 1e300, 0.05}, {DBL_MAX, DBL_MAX, 0.05}, {-DBL_MAX, -DBL_MAX, 0.05},
    };
    for (const Case& c : cases) {
        const AxisRange r = axis_range(c.min, c.max, c.margin);
        EXPECT_TRUE(std::isfinite(r.low) && std::isfinite(r.high)) << c.min << " .. " << c.max << " by " << c.margin;
        EXPECT_LT(r.low, r.high) << c.min << " .. " << c.max << " by " << c.margin;
        // A finite range cannot contain an infinite end, and NaN has no order, so containment is
        // asked for just where both ends are finite. Taking the min and max lets the reversed pair
        // 8 and 2 count as 2 to 8.
        if (std::isfinite(c.min) && std::isfinite(c.max)) {
            EXPECT_LE(r.low, std::min(c.min, c.max)) << c.min << " .. " << c.max;
            EXPECT_GE(r.high, std::max(c.min, c.max)) << c.min << " .. " << c.max;
        }
    }
    // The end that is a number stands in for the NaN one: that makes the empty span 5 to 5, which
    // becomes 4 to 6.
    EXPECT_DOUBLE_EQ(axis_range(kNaN, 5.0).low, 4.0);
    EXPECT_DOUBLE_EQ(axis_range(kNaN, 5.0).high, 6.0);
}

TEST(LinearTicks, takes_the_smallest_one_two_five_step_that_fits_and_every_multiple_inside) {
    struct Case {
        double low, high;
        std::size_t max_ticks;
        double step;
    };
    // From 0 to 10, a step of 1 needs 11 ticks. Allowed 11 it is taken; allowed 10 the next step,
    // 2, gives 6 ticks; allowed 3 both are too fine and 5 gives 0, 5 and 10. From -7.5 to -2.5
    // with 4 allowed, a step of 1 would need five, so 2 leaves just -6 and -4.
    const Case cases[] = {
        {0.0, 10.0, 11, 1.0},      {0.0, 10.0, 10, 2.0},       {0.0, 10.0, 3, 5.0},
        {-0.5, 10.5, 6, 2.0},      {-3.0, 7.0, 5, 2.0},        {1234.0, 1240.0, 4, 2.0},
        {0.0, 1.0, 11, 0.1},       {0.0, 1.0, 10, 0.2},        {0.95, 1.05, 16, 0.01},
        {-0.003, 0.012, 8, 0.002}, {-1e6, 4e6, 6, 1e6},        {-7.5, -2.5, 4, 2.0},
        {0.0, 100.0, 100, 10.0},   // no more than AxisTicks::kMax, whatever is asked
        {0.4, 0.6, 1, 0.5},
    };
    for (const Case& c : cases) {
        const AxisTicks t = linear_ticks(AxisRange{c.low, c.high}, c.max_ticks);
        const std::string what = std::to_string(c.low) + " .. " + std::to_string(c.high);
        EXPECT_DOUBLE_EQ(t.step, c.step) << what;
        // Stops the test here when there are no ticks: the checks below read the first value and
        // the one at count - 1, which would wrap around for a count of 0.
        ASSERT_GT(t.count, 0u) << what;
        EXPECT_LE(t.count, std::min(c.max_ticks, AxisTicks::kMax)) << what;
        for (std::size_t i = 0; i < t.count; ++i) {
            // A step such as 0.1 is not exact in binary, so the quotient may miss the whole number
            // slightly. The tolerances scale with the step to mean the same for 0.002 as for
            // 1,000,000.
            const double multiple = t.values[i] / t.step;
            EXPECT_NEAR(multiple, std::round(multiple), 1e-9) << what << " #" << i;
            EXPECT_GE(t.values[i], c.low - 1e-9 * t.step) << what << " #" << i;
            EXPECT_LE(t.values[i], c.high + 1e-9 * t.step) << what << " #" << i;
            if (i > 0) {
                EXPECT_NEAR(t.values[i] - t.values[i - 1], t.step, 1e-9 * t.step) << what << " #" << i;
            }
        }
        // Every multiple: none fits before the first or after the last.
        EXPECT_LT(t.values[0] - t.step, c.low) << what;
        EXPECT_GT(t.values[t.count - 1] + t.step, c.high) << what;
        // Zero is looked for exactly, not within a tolerance, as a sum that drifted could leave a
        // tiny number in its place. Negative zero would pass here, since it compares equal to
        // zero.
        if (c.low <= 0.0 && c.high >= 0.0) {
            EXPECT_NE(std::find(t.values.begin(), t.values.begin() + static_cast<std::ptrdiff_t>(t.count), 0.0),
                      t.values.begin() + static_cast<std::ptrdiff_t>(t.count))
                << what << ": 0 is a tick";
        }
    }
}

TEST(LinearTicks, values_are_the_doubles_nearest_their_decimals) {
    // Summing 0.1 ten times drifts to 0.9999999999999999; 3 x 0.1 is 0.30000000000000004.
    const AxisTicks tenths = linear_ticks(AxisRange{0.0, 1.0}, 11);
    ASSERT_EQ(tenths.count, 11u);
    // Dividing two whole numbers rounds once, so i / 10.0 is the double nearest the decimal. That
    // makes it the yardstick for exact comparison, where i * 0.1 would carry the error already in
    // 0.1.
    for (std::size_t i = 0; i < tenths.count; ++i) EXPECT_EQ(tenths.values[i], static_cast<double>(i) / 10.0) << i;
    EXPECT_EQ(tenths.values[3], 0.3);

    // The step is 0.002, so the ticks run from -0.002 to 0.012, eight in all. The formula below
    // gives -2 / 1000 for the first, 0 for the second and 12 / 1000 for the last.
    const AxisTicks small = linear_ticks(AxisRange{-0.003, 0.012}, 8);
    ASSERT_EQ(small.count, 8u);
    for (std::size_t i = 0; i < small.count; ++i) {
        EXPECT_EQ(small.values[i], (2.0 * static_cast<double>(i) - 2.0) / 1000.0) << i;
    }
    // Equality cannot tell -0 from 0, so the sign bit is looked at directly; a formatted -0 would
    // show a minus sign on the label.
    EXPECT_FALSE(std::signbit(small.values[1])) << "0, not -0";
}

TEST(LinearTicks, no_ticks_for_an_empty_or_broken_range) {
    // Besides the empty and reversed ranges there are ends that are not finite, for which no step
    // can be worked out. A count of 0 is the result in all these cases, and so it is when no ticks
    // are allowed.
    const AxisRange ranges[] = {{1.0, 1.0}, {2.0, 1.0}, {kNaN, 1.0}, {0.0, kNaN}, {-kInf, kInf}, {0.0, kInf}};
    for (const AxisRange& r : ranges) EXPECT_EQ(linear_ticks(r, 8).count, 0u) << r.low << " .. " << r.high;
    EXPECT_EQ(linear_ticks(AxisRange{0.0, 10.0}, 0).count, 0u);
}

TEST(AxisMap, maps_linearly_either_way_and_keeps_broken_input_at_the_start) {
    // The first position is larger than the second, as on a vertical axis, where DIPs grow
    // downwards and values upwards. The value 5 is 10 of 20 along, so it lands half way, at 200.
    const AxisMap up{AxisRange{-5.0, 15.0}, 300.0f, 100.0f};
    EXPECT_FLOAT_EQ(up.at(-5.0), 300.0f);
    EXPECT_FLOAT_EQ(up.at(15.0), 100.0f);
    EXPECT_FLOAT_EQ(up.at(5.0), 200.0f);
    // Values outside the range are carried on along the line, not held at the ends: 25 is 30 of 20
    // along, one and a half times the way from 300 to 100, which is 0.
    EXPECT_FLOAT_EQ(up.at(25.0), 0.0f);
    EXPECT_EQ(up.at(kNaN), 300.0f);
    // An empty range would divide 0 by 0 here; the map answers with its start position instead.
    EXPECT_EQ((AxisMap{AxisRange{2.0, 2.0}, 10.0f, 50.0f}.at(2.0)), 10.0f);
    // For huge values just a finite result is required, not a particular one. The plain formula
    // would give about -1e301 for 1e300, which no float can hold.
    EXPECT_TRUE(std::isfinite(up.at(kInf)));
    EXPECT_TRUE(std::isfinite(up.at(1e300)));
}

TEST(Histogram, bins_are_tenths_of_a_decade_from_a_tenth_of_a_millisecond) {
    struct Case {
        double ms;
        std::size_t bin;
    };
    // The bin is the whole part of ten times (log10(ms) + 1). For 4 ms the logarithm is 0.602,
    // giving 16.02 and bin 16; for 0.13 ms it is -0.886, giving 1.14 and bin 1. Three decades in
    // tenths make 30 bins, and the end bins take in what lies beyond the axis.
    const Case cases[] = {
        {0.1, 0},    {0.12, 0},  {0.13, 1},   {0.999, 9}, {1.0, 10},  {1.1, 10},   {4.0, 16},  {8.0, 19},
        {9.99, 19},  {10.0, 20}, {99.99, 29}, {100.0, 29}, {1e9, 29}, {kInf, 29},  // above the axis: the last
        {0.05, 0},   {0.0, 0},   {-3.0, 0},   {-kInf, 0}, {kNaN, 0},                // below it, or no number
    };
    for (const Case& c : cases) EXPECT_EQ(histogram_bin(c.ms), c.bin) << c.ms;

    // The computed edge or its logarithm may be off by the last bit, so cutting off a bare log10
    // could put an edge into the bin below. The neighbours a trillionth away limit the slack: at
    // 10 ms the edge belongs to bin 20, and 10 * (1 - 1e-12) still to bin 19.
    for (std::size_t i = 1; i < kHistogramBins; ++i) {
        const double edge = std::pow(10.0, -1.0 + static_cast<double>(i) / 10.0);
        EXPECT_EQ(histogram_bin(edge), i) << "an edge starts its bin, " << i;
        EXPECT_EQ(histogram_bin(edge * (1.0 + 1e-12)), i) << "just above the edge of " << i;
        EXPECT_EQ(histogram_bin(edge * (1.0 - 1e-12)), i - 1) << "just below the edge of " << i;
    }
}

TEST(Histogram, log_axis_puts_a_tenth_and_a_hundred_milliseconds_at_its_ends) {
    struct Case {
        double ms;
        float share;
    };
    // The share is (log10(ms) + 1) / 3, one third of the axis a decade: 1 ms lies at 1/3, so at
    // 150 between 50 and 350, and at 250 when the ends are swapped. Unlike AxisMap, this axis
    // holds values beyond its range at the ends; zero, negative values and NaN go to the start.
    const Case cases[] = {
        {0.1, 0.0f}, {0.01, 0.0f},   {0.0, 0.0f}, {-1.0, 0.0f}, {kNaN, 0.0f},          {1.0, 1.0f / 3.0f},
        {10.0, 2.0f / 3.0f}, {100.0, 1.0f}, {1e6, 1.0f}, {kInf, 1.0f}, {std::sqrt(10.0) * 0.1, 1.0f / 6.0f},
    };
    for (const Case& c : cases) {
        EXPECT_NEAR(log_axis_at(c.ms, 50.0f, 350.0f), 50.0f + 300.0f * c.share, 1e-3f) << c.ms;
        EXPECT_NEAR(log_axis_at(c.ms, 350.0f, 50.0f), 350.0f - 300.0f * c.share, 1e-3f) << c.ms << " reversed";
    }
}

TEST(Plots, leave_out_a_too_small_area_an_empty_trace_and_a_trace_without_frequency) {
    const std::vector<TraceSample> trace{sample(1.0, 5, 0), sample(2.0, 5, 0)};
    const std::vector<TraceSample> empty;
    // Adds back the room for labels and padding, so the cases can name the size of the data area
    // itself. The least size drawn is 40 by 30 DIPs; one DIP less either way gives no plot.
    const auto area_with_data = [](float width, float height) {
        return LayoutRect{0.0f, 0.0f, kPlotLabelWidth + width + kPlotPadding, kPlotPadding + height + kPlotLabelHeight};
    };
    struct Case {
        const std::vector<TraceSample>* trace;
        std::int64_t ticks_per_second;
        LayoutRect area;
        float pixels_per_dip;
        bool drawn;
        const char* what;
    };
    const Case cases[] = {
        {&trace, kTicksPerSecond, area_with_data(40.0f, 30.0f), 1.0f, true, "just room for the data"},
        {&trace, kTicksPerSecond, area_with_data(39.0f, 30.0f), 1.0f, false, "too narrow"},
        {&trace, kTicksPerSecond, area_with_data(40.0f, 29.0f), 1.0f, false, "too low"},
        {&trace, kTicksPerSecond, LayoutRect{}, 1.0f, false, "no area"},
        {&trace, kTicksPerSecond, LayoutRect{0.0f, 0.0f, static_cast<float>(kNaN), 400.0f}, 1.0f, false, "NaN"},
        {&trace, kTicksPerSecond, LayoutRect{0.0f, 0.0f, static_cast<float>(kInf), 400.0f}, 1.0f, false, "infinite"},
        {&trace, kTicksPerSecond, kArea, 0.0f, false, "no pixels"},
        {&empty, kTicksPerSecond, kArea, 1.0f, false, "empty trace"},
        {&trace, 0, kArea, 1.0f, false, "no frequency"},
        {&trace, -1000, kArea, 1.0f, false, "negative frequency"},
    };
    // The three plots share the same conditions. The path is refused without a tick frequency too,
    // although its points carry no time.
    for (const Case& c : cases) {
        PlotInputs in = inputs_of(*c.trace);
        in.ticks_per_second = c.ticks_per_second;
        EXPECT_EQ(time_plot(in, c.area, c.pixels_per_dip).has_value(), c.drawn) << c.what;
        EXPECT_EQ(path_plot(in, c.area, c.pixels_per_dip).has_value(), c.drawn) << c.what;
        EXPECT_EQ(interval_plot(in, c.area, c.pixels_per_dip).has_value(), c.drawn) << c.what;
    }
}

TEST(TimePlot, data_area_is_inset_and_time_runs_from_the_start_press_to_the_later_of_stop_and_last_read) {
    const std::vector<TraceSample> trace{sample(3.0, 10, -4), sample(8.0, 10, -4), sample(20.0, 5, 2)};
    struct Case {
        double duration_ms;
        double end_ms;
    };
    // The axis ends at the later of the two times: a stop at 12 ms comes before the last read at
    // 20 ms, so 20 wins and no read falls outside. A duration that is NaN counts as none.
    const Case cases[] = {{35.0, 35.0}, {12.0, 20.0}, {0.0, 20.0}, {kNaN, 20.0}};
    for (const Case& c : cases) {
        const std::optional<TimePlot> plot = time_plot(inputs_of(trace, c.duration_ms), kArea, 1.0f);
        ASSERT_TRUE(plot) << c.duration_ms;
        EXPECT_EQ(plot->area.left, kArea.left + kPlotLabelWidth);
        EXPECT_EQ(plot->area.top, kArea.top + kPlotPadding);
        EXPECT_EQ(plot->area.right, kArea.right - kPlotPadding);
        EXPECT_EQ(plot->area.bottom, kArea.bottom - kPlotLabelHeight);
        // The axis begins at the start press, not at the first read, which comes 3 ms later; the
        // wait before the first report stays visible.
        EXPECT_EQ(plot->time_ms.low, 0.0) << c.duration_ms;
        EXPECT_DOUBLE_EQ(plot->time_ms.high, c.end_ms) << c.duration_ms;
    }
}

TEST(TimePlot, lines_start_at_nothing_counted_and_raw_y_is_drawn_like_x) {
    // X goes to 25, raw Y to -6: the Y line ends lower than it starts, X higher.
    const std::vector<TraceSample> trace{sample(3.0, 10, -4), sample(8.0, 10, -4), sample(20.0, 5, 2)};
    const std::optional<TimePlot> plot = time_plot(inputs_of(trace, 30.0), kArea, 1.0f);
    ASSERT_TRUE(plot);
    EXPECT_LE(plot->counts.low, -8.0);
    EXPECT_GE(plot->counts.high, 25.0);
    // Built from the plot's own range with bottom and top in the same order as the plot uses, so
    // the positions agree to the last bit and EXPECT_EQ can be used on floats.
    const AxisMap count{plot->counts, plot->area.bottom, plot->area.top};
    for (const std::vector<LayoutPoint>* line : {&plot->x_line, &plot->y_line}) {
        // X runs (0, 0), (3, 0), (3, 10), (8, 10), (8, 20), (20, 20), (20, 25) in ms and counts:
        // each read adds a point at the old value and one at the new. So indexes 4 and 5 are the
        // value after the second read, reached and then held.
        ASSERT_EQ(line->size(), 7u) << "the start, and a step to each of three reads";
        EXPECT_EQ(line->front().x, plot->area.left);
        EXPECT_EQ(line->front().y, count.at(0.0));
    }
    EXPECT_EQ(plot->x_line.back().y, count.at(25.0));
    EXPECT_EQ(plot->y_line.back().y, count.at(-6.0));
    EXPECT_EQ(plot->y_line[4].y, count.at(-8.0));
    EXPECT_EQ(plot->y_line[5].y, count.at(-8.0));
    // A smaller DIP is higher on the screen. Raw Y falls from 0 to -6 and its line falls with it,
    // so its sign is kept here, where the path plot turns it round.
    EXPECT_LT(plot->x_line.back().y, plot->x_line.front().y);
    EXPECT_GT(plot->y_line.back().y, plot->y_line.front().y);

    for (const PlotAxis* axis : {&plot->time_axis, &plot->count_axis}) {
        ASSERT_GE(axis->ticks.size(), 2u);
        for (const TickMark& t : axis->ticks) {
            EXPECT_TRUE(axis == &plot->time_axis ? t.at >= plot->area.left && t.at <= plot->area.right
                                                 : t.at >= plot->area.top && t.at <= plot->area.bottom)
                << t.value;
        }
    }
}

// A line over time draws only what happened: between pixel columns it runs flat at the value the
// last read of the column it leaves gave, to the first read of the next column with reads; within
// a column it stays between the least and the greatest value the count held there (the value
// held into the column counts). At most four points a column: the step in and three reads.
void expect_true_steps(const std::vector<LayoutPoint>& line, const Series& s, const std::vector<double>& values,
                       const AxisMap& time, const AxisMap& count, float ppd, const std::string& what) {
    // What the whole, undecimated line does within one pixel column. The drawn line is compared
    // with this, so a point that decimation invented or moved shows up.
    struct Column {
        float least = 0.0f, greatest = 0.0f;  // DIPs, the value held into the column included
        float last = 0.0f;                    // DIPs of the column's last value
        float first_at = 0.0f;                // DIPs of the column's first read
    };
    std::map<std::int64_t, Column> columns;
    for (std::size_t i = 0; i < s.ms.size(); ++i) {
        const float x = time.at(s.ms[i]), y = count.at(values[i]);
        // The value the count held until this read. The start has nothing before it, so it stands
        // in for itself.
        const float before = count.at(values[i == 0 ? 0 : i - 1]);
        // try_emplace leaves a column that is already there untouched, so first_at stays that of
        // the column's first read. The update after it widens the extremes and overwrites the last
        // value, which relies on the reads coming in time order.
        auto [it, fresh] = columns.try_emplace(pixel(x, ppd), Column{std::min(y, before), std::max(y, before), y, x});
        it->second = {std::min({it->second.least, y, before}), std::max({it->second.greatest, y, before}), y,
                      it->second.first_at};
    }
    std::map<std::int64_t, std::size_t> points;
    for (std::size_t i = 0; i < line.size(); ++i) {
        const std::int64_t c = pixel(line[i].x, ppd);
        ++points[c];
        const auto it = columns.find(c);
        ASSERT_NE(it, columns.end()) << what << ": a point in column " << c << ", where no read lies";
        EXPECT_GE(line[i].y, it->second.least) << what << " #" << i;
        EXPECT_LE(line[i].y, it->second.greatest) << what << " #" << i;
        // Within a column the points have to stay inside the extremes, which was checked above;
        // what follows concerns just the steps from one column to another.
        if (i == 0 || pixel(line[i - 1].x, ppd) == c) continue;
        const auto left = columns.find(pixel(line[i - 1].x, ppd));
        ASSERT_NE(left, columns.end());
        // The map is sorted by column, so the next entry is the next column that has reads. A line
        // that jumped over one would have dropped reads without a trace.
        EXPECT_EQ(std::next(left), it) << what << ": no read between columns " << left->first << " and " << c;
        EXPECT_EQ(line[i - 1].y, left->second.last) << what << " #" << i << ": leaves at the value held";
        EXPECT_EQ(line[i].y, line[i - 1].y) << what << " #" << i << ": flat between reads";
        EXPECT_EQ(line[i].x, it->second.first_at) << what << " #" << i << ": steps at the read";
    }
    for (const auto& [column, count_there] : points) {
        // The column the line starts in may have one point more, as the start's own point comes
        // before the step in and the three reads.
        EXPECT_LE(count_there, column == pixel(line.front().x, ppd) ? 5u : 4u) << what << " column " << column;
    }
}

TEST(TimePlot, keeps_each_columns_lowest_highest_and_last_read_and_the_step_into_it) {
    const std::vector<TraceSample> trace = wiggle_trace();
    const Series s = series_of(trace);
    // At 1.5 pixels a DIP the column edges fall between whole DIPs, so decimation by DIPs instead
    // of pixels would fail here while passing at 1.
    for (const float ppd : {1.0f, 1.5f, 2.0f}) {
        const std::optional<TimePlot> plot = time_plot(inputs_of(trace, 10000.0), kArea, ppd);
        ASSERT_TRUE(plot) << ppd;
        const AxisMap time{plot->time_ms, plot->area.left, plot->area.right};
        const AxisMap count{plot->counts, plot->area.bottom, plot->area.top};
        for (const auto& [line, values] : {std::pair{&plot->x_line, &s.x}, std::pair{&plot->y_line, &s.y}}) {
            const std::string what = std::string(line == &plot->x_line ? "X" : "Y") + " at " + std::to_string(ppd);
            // Each column's extremes of the whole line, in DIPs.
            std::map<std::int64_t, std::pair<float, float>> extremes;
            for (std::size_t i = 0; i < s.ms.size(); ++i) {
                const float y = count.at((*values)[i]);
                // The first value of a column sets both its extremes, and later ones widen them.
                // They are kept as mapped floats, the same form as the drawn points, so they can
                // be searched for exactly.
                auto [it, fresh] = extremes.try_emplace(pixel(time.at(s.ms[i]), ppd), y, y);
                it->second = {std::min(it->second.first, y), std::max(it->second.second, y)};
            }
            ASSERT_GE(line->size(), 2u) << what;
            EXPECT_EQ(line->front().x, time.at(0.0)) << what;
            EXPECT_EQ(line->front().y, count.at(0.0)) << what;
            EXPECT_EQ(line->back().x, time.at(s.ms.back())) << what;
            EXPECT_EQ(line->back().y, count.at(values->back())) << what;

            std::map<std::int64_t, std::vector<float>> kept;
            for (std::size_t i = 0; i < line->size(); ++i) {
                if (i > 0) {
                    EXPECT_GE((*line)[i].x, (*line)[i - 1].x) << what << ": in trace order";
                }
                kept[pixel((*line)[i].x, ppd)].push_back((*line)[i].y);
            }
            for (const auto& [column, low_high] : extremes) {
                // Indexing a column that the line left out creates an empty list, so the two
                // searches fail and name the column instead of reading something that is not
                // there.
                const std::vector<float>& ys = kept[column];
                EXPECT_NE(std::find(ys.begin(), ys.end(), low_high.first), ys.end()) << what << " column " << column;
                EXPECT_NE(std::find(ys.begin(), ys.end(), low_high.second), ys.end()) << what << " column " << column;
            }
            expect_true_steps(*line, s, *values, time, count, ppd, what);
            // 10,000 reads over 400 DIPs: decimation, not a point a read.
            EXPECT_LE(line->size(), static_cast<std::size_t>(4.0f * 400.0f * ppd) + 8u) << what;
        }
    }
}

TEST(TimePlot, counts_hold_until_the_next_read_and_change_at_it) {
    struct Point {
        double ms, count;
    };
    struct Case {
        std::vector<TraceSample> trace;  // dy = -dx: the Y line mirrors X
        double duration_ms;
        std::vector<Point> x_line;
        const char* what;
    };
    // Y moves against X by the same counts, so one list of expected points serves both lines, with
    // the sign turned for Y.
    const auto mirrored = [](double ms, std::int64_t dx) { return sample(ms, dx, -dx); };
    // In the case of one column's reads, 1,000 ms span 400 DIPs, so 600, 600.5 and 601 ms lie 240,
    // 240.2 and 240.4 DIPs along, in one column. X goes 20, -10, 40, 30 there: a step in at 20,
    // then least, greatest and last in the order they came. A read without movement gives one
    // point, not two on the same spot.
    const Case cases[] = {
        {{mirrored(440.0, 127)}, 500.0, {{0.0, 0.0}, {440.0, 0.0}, {440.0, 127.0}}, "a first report long after the press"},
        {{mirrored(1000.0, 50), mirrored(2000.0, 50), mirrored(118000.0, 30)},
         120000.0,
         {{0.0, 0.0}, {1000.0, 0.0}, {1000.0, 50.0}, {2000.0, 50.0}, {2000.0, 100.0}, {118000.0, 100.0},
          {118000.0, 130.0}},
         "a pause of 116 s"},
        {{mirrored(100.0, 5), mirrored(300.0, -8)},
         400.0,
         {{0.0, 0.0}, {100.0, 0.0}, {100.0, 5.0}, {300.0, 5.0}, {300.0, -3.0}},
         "back against the first move"},
        // Four reads within one column: it steps in, then its least, greatest and last in order.
        {{mirrored(100.0, 20), mirrored(600.0, -30), mirrored(600.5, 50), mirrored(601.0, -10)},
         1000.0,
         {{0.0, 0.0}, {100.0, 0.0}, {100.0, 20.0}, {600.0, 20.0}, {600.0, -10.0}, {600.5, 40.0}, {601.0, 30.0}},
         "a column's reads"},
        {{mirrored(50.0, 0), mirrored(90.0, 12)},
         100.0,
         {{0.0, 0.0}, {50.0, 0.0}, {90.0, 0.0}, {90.0, 12.0}},
         "a read without movement stays on the flat"},
    };
    for (const Case& c : cases) {
        const std::optional<TimePlot> plot = time_plot(inputs_of(c.trace, c.duration_ms), kArea, 1.0f);
        ASSERT_TRUE(plot) << c.what;
        const AxisMap time{plot->time_ms, plot->area.left, plot->area.right};
        const AxisMap count{plot->counts, plot->area.bottom, plot->area.top};
        // The sizes must agree before the loop, since it indexes both lines by the expected list.
        ASSERT_EQ(plot->x_line.size(), c.x_line.size()) << c.what;
        ASSERT_EQ(plot->y_line.size(), c.x_line.size()) << c.what;
        for (std::size_t i = 0; i < c.x_line.size(); ++i) {
            EXPECT_EQ(plot->x_line[i].x, time.at(c.x_line[i].ms)) << c.what << " #" << i;
            EXPECT_EQ(plot->x_line[i].y, count.at(c.x_line[i].count)) << c.what << " #" << i;
            EXPECT_EQ(plot->y_line[i].x, time.at(c.x_line[i].ms)) << c.what << " #" << i;
            EXPECT_EQ(plot->y_line[i].y, count.at(-c.x_line[i].count)) << c.what << " #" << i;
        }
    }
}

TEST(TimePlot, keeps_the_start_and_the_last_read_even_where_neither_is_its_columns_extreme) {
    // Within the first column X swings between 5 and -5 about the start's 0; within the last it
    // swings between 15 and -5 and ends at 5.
    std::vector<TraceSample> trace;
    // The sums are 5, -5, 5 and so on, ending at -5 after 30 reads. The last of them comes at 0.12
    // ms, which is 0.44 DIPs along an axis of 110 ms on 400 DIPs, so they share the first column
    // with the start.
    for (int i = 0; i < 30; ++i) trace.push_back(sample(0.004 * (i + 1), i == 0 ? 5 : (i % 2 == 0 ? 10 : -10), 0));
    // Starting from -5, X swings between 15 and -5 and is at -5 after 24 reads; the final read of
    // 10 brings it to 5. From 99.9 to 99.996 ms is about a third of a DIP.
    for (int i = 0; i < 24; ++i) trace.push_back(sample(99.9 + 0.004 * i, i % 2 == 0 ? 20 : -20, 0));
    trace.push_back(sample(99.996, 10, 0));
    const std::optional<TimePlot> plot = time_plot(inputs_of(trace, 110.0), kArea, 1.0f);
    ASSERT_TRUE(plot);
    const AxisMap time{plot->time_ms, plot->area.left, plot->area.right};
    const AxisMap count{plot->counts, plot->area.bottom, plot->area.top};
    // These two check the trace itself: had the reads spread over several columns, the start and
    // the last read would be kept anyway and the test would show nothing.
    ASSERT_EQ(pixel(time.at(ms_of(trace[29])), 1.0f), pixel(plot->area.left, 1.0f));
    ASSERT_EQ(pixel(time.at(ms_of(trace[30])), 1.0f), pixel(time.at(ms_of(trace.back())), 1.0f));
    EXPECT_EQ(plot->x_line.front().x, plot->area.left);
    EXPECT_EQ(plot->x_line.front().y, count.at(0.0));
    EXPECT_EQ(plot->x_line.back().x, time.at(ms_of(trace.back())));
    EXPECT_EQ(plot->x_line.back().y, count.at(5.0));
    // The start; the step into the first column, its greatest, least and last reads; the step
    // into the last column, its greatest and least reads and the last read of all.
    EXPECT_EQ(plot->x_line.size(), 9u);
}

// Reads 1 ms apart moving 10 across and 3 down, but: an absolute read (no counted movement) in
// the middle of a 60 ms gap before read 21, a spike at read 27 and a saturated run 31 to 33.
std::vector<TraceSample> trace_with_findings() {
    std::vector<TraceSample> trace;
    double ms = 0.0;
    for (int i = 0; i < 40; ++i) {
        ms += i == 21 ? 60.0 : 1.0;
        TraceSample s = sample(ms, 10, 3);
        if (i == 20) {
            // Read 19 is at 20 ms and read 21 at 81 ms, with the absolute read at 51 ms between
            // them. The running time is not moved by the extra 30 ms, so the gap between the two
            // moving reads is 61 ms.
            s = sample(ms + 30.0, 0, 0, 0);
            s.flags = kSampleAbsolute;
        }
        if (i == 27) s = sample(ms, 200, 3);
        if (i >= 31 && i <= 33) s = sample(ms, 127, 3);
        trace.push_back(s);
    }
    return trace;
}

// The judgement is filled in by hand, so the tests that use it depend on where marks are placed
// and not on how a verdict is reached. The indexes count reads from 0, and the saturated run
// includes both its ends.
PlotInputs inputs_with_findings(const std::vector<TraceSample>& trace) {
    PlotInputs in = inputs_of(trace, 120.0);
    in.judgement.judged = true;
    in.judgement.flags = kFlagPaused | kFlagSpike | kFlagSaturated;
    in.judgement.pause_at = 21;
    in.judgement.spike_at = 27;
    in.judgement.saturated_from = 31;
    in.judgement.saturated_to = 33;
    return in;
}

// Gives the first mark of a kind, or null when there is none. The pointer leads into the caller's
// vector and holds just as long as that vector is there and unchanged.
const PlotMark* mark_of(const std::vector<PlotMark>& marks, PlotMarkKind kind) {
    const auto it = std::find_if(marks.begin(), marks.end(), [kind](const PlotMark& m) { return m.kind == kind; });
    return it == marks.end() ? nullptr : &*it;
}

TEST(PlotMarks, land_on_the_samples_the_verdict_names) {
    const std::vector<TraceSample> trace = trace_with_findings();
    const PlotInputs in = inputs_with_findings(trace);
    const Series s = series_of(trace);
    struct Expected {
        PlotMarkKind kind;
        std::size_t first_read, last_read;  // in time: the band's reads
        std::size_t from_point, to_point;   // on the path: point i lies after read i - 1
    };
    // The gap the verdict judged opens at read 19, the last that moved: the absolute read 20
    // sits in the middle of it.
    const Expected expected[] = {
        {PlotMarkKind::pause, 19, 21, 20, 22},
        {PlotMarkKind::spike, 27, 27, 27, 28},
        {PlotMarkKind::saturated, 31, 33, 31, 34},
    };

    const std::optional<TimePlot> time = time_plot(in, kArea, 1.25f);
    const std::optional<PathPlot> path = path_plot(in, kArea, 1.25f);
    ASSERT_TRUE(time && path);
    const AxisMap ms{time->time_ms, time->area.left, time->area.right};
    const AxisMap across{path->x_counts, path->area.left, path->area.right};
    const AxisMap up{path->y_counts, path->area.bottom, path->area.top};
    EXPECT_EQ(time->marks.size(), 3u);
    EXPECT_EQ(path->marks.size(), 3u);
    for (const Expected& e : expected) {
        const PlotMark* band = mark_of(time->marks, e.kind);
        ASSERT_NE(band, nullptr);
        EXPECT_EQ(band->where.left, ms.at(ms_of(trace[e.first_read])));
        EXPECT_EQ(band->where.right, ms.at(ms_of(trace[e.last_read])));
        EXPECT_EQ(band->where.top, time->area.top);
        EXPECT_EQ(band->where.bottom, time->area.bottom);

        const PlotMark* segment = mark_of(path->marks, e.kind);
        ASSERT_NE(segment, nullptr);
        // For the path, where is not a box: left and top hold the segment's first point, right and
        // bottom its last. Raw Y is negated because it grows downwards, while the plot's Y axis
        // grows upwards.
        EXPECT_EQ(segment->where.left, across.at(s.x[e.from_point]));
        EXPECT_EQ(segment->where.top, up.at(-s.y[e.from_point]));
        EXPECT_EQ(segment->where.right, across.at(s.x[e.to_point]));
        EXPECT_EQ(segment->where.bottom, up.at(-s.y[e.to_point]));
    }

    // The pause's report came 61 ms after read 19's, not 30 ms after the absolute read's.
    const std::optional<IntervalPlot> intervals = interval_plot(in, kArea, 1.25f);
    ASSERT_TRUE(intervals);
    // The intervals get a mark for the pause alone; the spike and the saturated run are about
    // movement and have no bar to mark.
    ASSERT_EQ(intervals->marks.size(), 1u);
    // The two possible answers fall in different bins: 61 ms in bin 27, 30 ms in bin 24. Measuring
    // from the absolute read would therefore mark the wrong bar.
    const LayoutRect& bar = intervals->bars[histogram_bin(61.0)];
    EXPECT_EQ(intervals->marks[0].kind, PlotMarkKind::pause);
    EXPECT_EQ(intervals->marks[0].where.left, bar.left);
    EXPECT_EQ(intervals->marks[0].where.right, bar.right);
    EXPECT_EQ(intervals->marks[0].where.top, intervals->area.top);
    EXPECT_EQ(intervals->marks[0].where.bottom, intervals->area.bottom);
    EXPECT_EQ(intervals->reports[histogram_bin(61.0)], 1u);
}

TEST(PlotMarks, need_their_flag_and_a_sample_that_is_there) {
    const std::vector<TraceSample> trace = trace_with_findings();
    struct Case {
        std::uint8_t flags;
        std::int32_t pause_at, spike_at, saturated_from, saturated_to;
        const char* what;
    };
    // The trace has 40 reads, so 40 is the first index past its end. A pause at read 0 has no read
    // before it to open the gap. In the last case the spike's index is good but its flag is not
    // set, and the run ends before it begins.
    const Case cases[] = {
        {0, 21, 27, 31, 33, "no flags"},
        {kFlagPaused | kFlagSpike | kFlagSaturated, -1, -1, -1, -1, "no indexes"},
        {kFlagPaused | kFlagSpike | kFlagSaturated, 40, 40, 31, 40, "indexes past the trace"},
        {kFlagPaused | kFlagSaturated, 0, 27, 33, 31, "no gap before the first read, a run backwards"},
    };
    for (const Case& c : cases) {
        PlotInputs in = inputs_of(trace, 120.0);
        in.judgement.flags = c.flags;
        in.judgement.pause_at = c.pause_at;
        in.judgement.spike_at = c.spike_at;
        in.judgement.saturated_from = c.saturated_from;
        in.judgement.saturated_to = c.saturated_to;
        EXPECT_TRUE(time_plot(in, kArea, 1.0f)->marks.empty()) << c.what;
        EXPECT_TRUE(path_plot(in, kArea, 1.0f)->marks.empty()) << c.what;
        EXPECT_TRUE(interval_plot(in, kArea, 1.0f)->marks.empty()) << c.what;
    }
}

// Every point of the true path, and the middle of every step, lies within this of a drawn line.
constexpr double kMostPixelsOff = 1.5;

void expect_path_drawn_within_a_pixel(const PathPlot& plot, const std::vector<TraceSample>& trace, float ppd,
                                      const char* what) {
    const Series s = series_of(trace);
    const AxisMap across{plot.x_counts, plot.area.left, plot.area.right};
    const AxisMap up{plot.y_counts, plot.area.bottom, plot.area.top};
    std::vector<LayoutPoint> truth;
    for (std::size_t i = 0; i < s.x.size(); ++i) truth.push_back(LayoutPoint{across.at(s.x[i]), up.at(-s.y[i])});
    // The points alone would not show a missing line between two distant ones, so the middle of
    // each step is tested too.
    std::vector<LayoutPoint> probes = truth;
    for (std::size_t i = 1; i < truth.size(); ++i) {
        probes.push_back(LayoutPoint{(truth[i - 1].x + truth[i].x) / 2.0f, (truth[i - 1].y + truth[i].y) / 2.0f});
    }
    for (const LayoutPoint& p : probes) {
        // Begins with the distance to the first point, so a plot that has no figures still gives a
        // real distance to judge.
        double nearest = std::hypot(p.x - plot.points[0].x, p.y - plot.points[0].y);
        for (const PlotFigure& f : plot.figures) {
            for (std::size_t i = 1; i < f.points.size(); ++i) {
                const double d = distance_to_segment(p, plot.points[f.points[i - 1]], plot.points[f.points[i]]);
                nearest = std::min(nearest, d);
            }
        }
        // The distance is in DIPs and the limit in pixels, hence the factor. Two points in the
        // same pixel can be as far apart as its diagonal, about 1.41 pixels, which the limit of
        // 1.5 lets through.
        EXPECT_LE(nearest * ppd, kMostPixelsOff) << what << " at " << p.x << ", " << p.y;
    }
}

void expect_one_point_a_pixel(const PathPlot& plot, float ppd, const char* what) {
    std::set<std::pair<std::int64_t, std::int64_t>> pixels;
    for (const LayoutPoint& p : plot.points) {
        // The insertion reports false when the pixel is already in the set, so a second point in
        // one pixel fails at the place where it lies.
        EXPECT_TRUE(pixels.emplace(pixel(p.x, ppd), pixel(p.y, ppd)).second) << what << " at " << p.x << ", " << p.y;
    }
}

TEST(PathPlot, one_point_a_pixel_and_counts_as_long_across_as_up) {
    std::vector<TraceSample> wide, tall, still;
    // The wide trace runs 6,000 counts across on 400 DIPs, 15 counts a DIP, so 300 DIPs of height
    // have to show at least 4,500 counts though it hardly moves up or down. The tall one asks the
    // same of the width. The still one has no span on either axis.
    for (int i = 0; i < 300; ++i) {
        wide.push_back(sample(i + 1.0, 20, i % 7 - 3));
        tall.push_back(sample(i + 1.0, i % 5 - 2, -15));
        still.push_back(sample(i + 1.0, 0, 0));
    }
    const std::vector<TraceSample> wiggle = wiggle_trace();
    struct Case {
        const std::vector<TraceSample>* trace;
        float ppd;
        const char* what;
    };
    const Case cases[] = {
        {&wide, 1.0f, "wide"}, {&tall, 1.5f, "tall"}, {&still, 1.0f, "still"},
        {&wiggle, 1.0f, "wiggle"}, {&wiggle, 2.25f, "wiggle at 2.25"},
    };
    for (const Case& c : cases) {
        const std::optional<PathPlot> plot = path_plot(inputs_of(*c.trace), kArea, c.ppd);
        ASSERT_TRUE(plot) << c.what;
        const double across = (plot->x_counts.high - plot->x_counts.low) / plot->area.width();
        const double up = (plot->y_counts.high - plot->y_counts.low) / plot->area.height();
        // Compares counts per DIP on the two axes. With unequal scales a straight diagonal stroke
        // would be drawn at the wrong angle.
        EXPECT_NEAR(across / up, 1.0, 1e-9) << c.what;
        expect_one_point_a_pixel(*plot, c.ppd, c.what);

        const Series s = series_of(*c.trace);
        for (std::size_t i = 0; i < s.x.size(); ++i) {
            EXPECT_TRUE(s.x[i] >= plot->x_counts.low && s.x[i] <= plot->x_counts.high) << c.what << " #" << i;
            EXPECT_TRUE(-s.y[i] >= plot->y_counts.low && -s.y[i] <= plot->y_counts.high) << c.what << " #" << i;
        }
        for (const PlotFigure& f : plot->figures) {
            EXPECT_GE(f.points.size(), 2u) << c.what;
            // Figures hold indexes into the plot's points, not positions, so an index past the end
            // would make whoever draws them read outside the vector.
            for (const std::uint32_t p : f.points) EXPECT_LT(p, plot->points.size()) << c.what;
        }
    }
}

TEST(PathPlot, starts_at_nothing_counted_and_draws_up_as_up) {
    struct Case {
        std::int64_t dx, dy;
        int across, up;  // the sign of the end's move from the start on screen, up positive
    };
    // Raw Y is negative for a movement up, so a dy of -50 must end above the start. The last case
    // moves on both axes, where a swap of the two or a wrong sign on one would show.
    const Case cases[] = {{0, -50, 0, 1}, {0, 50, 0, -1}, {40, 0, 1, 0}, {-40, -40, -1, 1}};
    for (const Case& c : cases) {
        const std::vector<TraceSample> trace{sample(1.0, c.dx, c.dy)};
        const std::optional<PathPlot> plot = path_plot(inputs_of(trace), kArea, 1.0f);
        ASSERT_TRUE(plot) << c.dx << ", " << c.dy;
        const AxisMap across{plot->x_counts, plot->area.left, plot->area.right};
        const AxisMap up{plot->y_counts, plot->area.bottom, plot->area.top};
        EXPECT_EQ(plot->start.x, across.at(0.0));
        EXPECT_EQ(plot->start.y, up.at(0.0));
        // Less than half a DIP counts as no movement, so rounding in the mapping cannot turn a 0
        // into a direction.
        const auto sign = [](float v) { return v > 0.5f ? 1 : (v < -0.5f ? -1 : 0); };
        EXPECT_EQ(sign(plot->end.x - plot->start.x), c.across) << c.dx << ", " << c.dy;
        EXPECT_EQ(sign(plot->start.y - plot->end.y), c.up) << c.dx << ", " << c.dy;  // DIPs grow downwards
    }
}

TEST(PathPlot, running_back_over_itself_continues_from_the_point_already_there) {
    // Out 100 steps, back over the same line for 50, up a little and back beside it for 25,
    // then down onto it and back over it to the start.
    std::vector<TraceSample> trace;
    double ms = 0.0;
    // Adds a run of equal reads, moving the shared time on by 1 ms for each, so the calls below
    // follow one another without a gap.
    const auto add = [&](int count, std::int64_t dx, std::int64_t dy) {
        for (int i = 0; i < count; ++i) trace.push_back(sample(ms += 1.0, dx, dy));
    };
    // X goes out to 400 and back to 200, the path rises 12 counts, goes back to 100, drops onto
    // the first line again and returns to 0. That makes 202 reads, many of them on pixels already
    // used.
    add(100, 4, 0);
    add(50, -4, 0);
    add(1, 0, -12);
    add(25, -4, 0);
    add(1, 0, 12);
    add(25, -4, 0);

    for (const float ppd : {1.0f, 1.75f}) {
        const std::optional<PathPlot> plot = path_plot(inputs_of(trace), kArea, ppd);
        ASSERT_TRUE(plot);
        expect_one_point_a_pixel(*plot, ppd, "out and back");
        expect_path_drawn_within_a_pixel(*plot, trace, ppd, "out and back");
        EXPECT_LT(plot->points.size(), trace.size()) << ppd;

        // Where the path runs over pixels it has drawn, the line breaks off, and a new figure
        // starts when it leaves them; the detour beside the first line therefore needs a second
        // figure.
        ASSERT_GE(plot->figures.size(), 2u) << ppd;
        // Point 0 counts as drawn from the outset, as the first figure has nothing before it to
        // start from.
        std::set<std::uint32_t> drawn{0};
        std::set<std::pair<std::uint32_t, std::uint32_t>> steps;
        for (const PlotFigure& f : plot->figures) {
            ASSERT_GE(f.points.size(), 2u);
            EXPECT_TRUE(drawn.count(f.points.front())) << "a figure starts at a point already drawn, " << ppd;
            for (std::size_t i = 1; i < f.points.size(); ++i) {
                // Puts the smaller index first, so a step from 5 to 6 and one from 6 to 5 are the
                // same entry and going back over a step is noticed as well as repeating it.
                const auto step = std::minmax(f.points[i - 1], f.points[i]);
                EXPECT_TRUE(steps.insert(step).second) << "the line back is not drawn twice, " << ppd;
            }
            drawn.insert(f.points.begin(), f.points.end());
        }
        // As the figures' indexes lie within the points, equal sizes mean that no point was kept
        // without a line leading to it.
        EXPECT_EQ(drawn.size(), plot->points.size()) << ppd;
    }
}

TEST(PathPlot, a_wandering_path_stays_within_a_pixel_of_its_drawing) {
    // A random walk crosses itself again and again; steps are a few pixels long.
    std::vector<TraceSample> trace;
    std::uint32_t state = 12345;
    const auto next = [&state](int spread) {
        // The product wraps at 32 bits, which unsigned arithmetic allows, and the fixed seed
        // repeats the same walk in each run. The low bits of such a generator repeat quickly, so
        // the upper 16 are used: for a spread of 6 the remainder by 13 is 0 to 12, which gives -6
        // to 6.
        state = state * 1664525u + 1013904223u;
        return static_cast<std::int64_t>((state >> 16) % static_cast<std::uint32_t>(2 * spread + 1)) - spread;
    };
    // The order in which the two draws are made is left to the compiler, so which becomes dx can
    // differ between builds. The checks below do not rely on particular points.
    for (int i = 0; i < 3000; ++i) trace.push_back(sample(i + 1.0, next(6), next(6)));
    for (const float ppd : {1.0f, 1.5f}) {
        const std::optional<PathPlot> plot = path_plot(inputs_of(trace), kArea, ppd);
        ASSERT_TRUE(plot);
        expect_one_point_a_pixel(*plot, ppd, "random walk");
        expect_path_drawn_within_a_pixel(*plot, trace, ppd, "random walk");
    }
}

TEST(IntervalPlot, counts_a_read_once_a_record_and_its_interval_from_the_last_read_with_records) {
    // 1 ms, then 8 ms over four records (2 ms each), an absolute read, then 3 ms after the
    // last read with records (2.5 ms would fall one bin lower).
    TraceSample absolute = sample(9.5, 0, 0, 0);
    absolute.flags = kSampleAbsolute;
    const std::vector<TraceSample> trace{sample(0.0, 1, 0), sample(1.0, 1, 0), sample(9.0, 8, 0, 4), absolute,
                                         sample(12.0, 1, 0)};
    const std::optional<IntervalPlot> plot = interval_plot(inputs_of(trace), kArea, 1.0f);
    ASSERT_TRUE(plot);
    // The first read has nothing before it and adds no report. The next adds one of 1 ms, the one
    // with four records adds four of 8 / 4 = 2 ms, and the last adds one of 12 - 9 = 3 ms.
    std::array<std::uint64_t, kHistogramBins> expected{};
    expected[histogram_bin(1.0)] += 1;
    expected[histogram_bin(2.0)] += 4;
    expected[histogram_bin(3.0)] += 1;
    // Makes sure the test can tell the two readings apart: measured from the absolute read at 9.5
    // ms, the last interval would be 2.5 ms, in bin 13 with the 2 ms reports, and not in bin 14.
    ASSERT_NE(histogram_bin(2.5), histogram_bin(3.0));
    EXPECT_EQ(plot->reports, expected);

    // Working room for interval_figures, one entry a read.
    std::vector<WeightedInterval> scratch(trace.size());
    const std::optional<IntervalFigures> figures = interval_figures(trace, kTicksPerSecond, scratch);
    ASSERT_TRUE(figures);
    std::uint64_t total = 0;
    for (const std::uint64_t r : plot->reports) total += r;
    // The histogram and the interval figures count the reports separately; both must come to six
    // here, or the plot would disagree with the numbers shown for the same trace.
    EXPECT_EQ(total, figures->reports);

    EXPECT_EQ(plot->report_range.low, 0.0);
    EXPECT_GT(plot->report_range.high, 4.0);
    for (const TickMark& t : plot->report_axis.ticks) EXPECT_EQ(t.value, std::floor(t.value)) << "whole reports";
}

TEST(IntervalPlot, bars_rise_with_their_reports_and_the_median_mark_sits_in_its_bar) {
    // 250 Hz with a few late reports: the median is 4 ms.
    std::vector<TraceSample> trace;
    double ms = 0.0;
    // Each 25th read comes 11 ms after the one before it. The 200 reads make 199 intervals, 8 of
    // 11 ms and 191 of 4 ms.
    for (int i = 0; i < 200; ++i) trace.push_back(sample(ms += (i % 25 == 24 ? 11.0 : 4.0), 3, 0));
    std::vector<WeightedInterval> scratch(trace.size());
    const std::optional<IntervalFigures> figures = interval_figures(trace, kTicksPerSecond, scratch);
    ASSERT_TRUE(figures);
    PlotInputs in = inputs_of(trace);
    // The plot takes its median from the inputs and does not work it out from the bars, as the
    // last check of this test shows with the same trace and no median given.
    in.median_interval_ms = figures->median_ms;

    const std::optional<IntervalPlot> plot = interval_plot(in, kArea, 1.0f);
    ASSERT_TRUE(plot);
    const std::size_t median_bin = histogram_bin(figures->median_ms);
    const auto tallest = std::max_element(plot->reports.begin(), plot->reports.end());
    EXPECT_EQ(static_cast<std::size_t>(tallest - plot->reports.begin()), median_bin);
    ASSERT_TRUE(plot->median_at);
    // Bin 16 begins at 3.98 ms, so a median of 4 ms lies barely inside the left edge, about a
    // quarter of a DIP on an axis of 400. A mark placed with another scale than the bars would
    // soon miss its bar.
    EXPECT_GT(*plot->median_at, plot->bars[median_bin].left);
    EXPECT_LT(*plot->median_at, plot->bars[median_bin].right);

    for (std::size_t i = 0; i < kHistogramBins; ++i) {
        const LayoutRect& bar = plot->bars[i];
        EXPECT_EQ(bar.bottom, plot->area.bottom) << i;
        EXPECT_LT(bar.left, bar.right) << i;
        if (i > 0) {
            // Compared exactly: neighbouring bars share one edge, with neither a gap nor an
            // overlap between them.
            EXPECT_EQ(bar.left, plot->bars[i - 1].right) << i;
        }
        if (plot->reports[i] == 0) {
            EXPECT_EQ(bar.height(), 0.0f) << i;
        } else {
            EXPECT_GT(bar.height(), 0.0f) << i;
        }
    }
    EXPECT_EQ(plot->bars.front().left, plot->area.left);
    EXPECT_EQ(plot->bars.back().right, plot->area.right);
    // The tallest bar stops short of the top by the margin; a lower one is lower in proportion.
    const LayoutRect& top_bar = plot->bars[median_bin];
    // The axis runs from 0 to the largest count plus the margin's share of it, so the tallest bar
    // fills 1 / (1 + margin) of the height.
    EXPECT_NEAR(top_bar.height(), plot->area.height() / (1.0f + static_cast<float>(kAxisMargin)), 1e-3f);
    const std::size_t late_bin = histogram_bin(11.0);
    // With 8 late reports against 191, the late bar is about 4 hundredths as high as the tallest
    // one.
    EXPECT_NEAR(plot->bars[late_bin].height() / top_bar.height(),
                static_cast<float>(plot->reports[late_bin]) / static_cast<float>(*tallest), 1e-4f);

    const std::optional<IntervalPlot> unmarked = interval_plot(inputs_of(trace), kArea, 1.0f);
    ASSERT_TRUE(unmarked);
    EXPECT_FALSE(unmarked->median_at);
}

TEST(IntervalPlot, interval_ticks_are_one_two_five_from_a_tenth_to_a_hundred_milliseconds) {
    const std::vector<TraceSample> trace{sample(1.0, 1, 0), sample(2.0, 1, 0)};
    const std::optional<IntervalPlot> plot = interval_plot(inputs_of(trace), kArea, 1.0f);
    ASSERT_TRUE(plot);
    // The ticks follow the 1, 2, 5 pattern in each decade and do not depend on the trace, whose
    // single interval here is 1 ms.
    const double values[] = {0.1, 0.2, 0.5, 1.0, 2.0, 5.0, 10.0, 20.0, 50.0, 100.0};
    ASSERT_EQ(plot->interval_axis.ticks.size(), std::size(values));
    for (std::size_t i = 0; i < std::size(values); ++i) {
        const TickMark& t = plot->interval_axis.ticks[i];
        EXPECT_EQ(t.value, values[i]);
        EXPECT_FLOAT_EQ(t.at, log_axis_at(values[i], plot->area.left, plot->area.right));
    }
    EXPECT_EQ(plot->interval_axis.ticks.front().at, plot->area.left);
    EXPECT_EQ(plot->interval_axis.ticks.back().at, plot->area.right);
    // A tenth of a decade per bin: the tick at 1 ms is where bin 10 starts.
    EXPECT_NEAR(plot->interval_axis.ticks[3].at, plot->bars[10].left, 1e-3f);
}

}  // namespace
}  // namespace vantrel

// Where the plots of a pass's trace go: axis ranges and ticks, the mapping of data to DIPs, and
// the points left after decimation to the plot's size. Pure; UI thread.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "core/pass_judgement.h"
#include "core/trace_store.h"
#include "render/page_layout.h"
#include "render/plot_views.h"

namespace vantrel {

// A range of data values; low < high once widened.
struct AxisRange {
    double low = 0.0;
    double high = 1.0;
};

// The share of the data's span added at either end, so no line runs along the plot's edge.
inline constexpr double kAxisMargin = 0.05;

// [min, max] widened by `margin` of its span at either end. An empty span (min == max) becomes
// min +- 1, so a pass that never moved on one axis still gets an axis.
AxisRange axis_range(double min, double max, double margin = kAxisMargin) noexcept;

// Tick values at one step of 1, 2 or 5 x 10^k: the smallest such step that gives at most
// `max_ticks` ticks inside the range; every multiple of the step inside it, low to high.
struct AxisTicks {
    static constexpr std::size_t kMax = 16;
    std::array<double, kMax> values{};
    std::size_t count = 0;
    double step = 0.0;
};
AxisTicks linear_ticks(AxisRange range, std::size_t max_ticks) noexcept;

// Linear mapping of data values onto a span of DIPs (from may be greater than to, as for a Y
// axis that grows upwards).
struct AxisMap {
    AxisRange range;
    float from = 0.0f;
    float to = 1.0f;
    float at(double value) const noexcept;
};

// The intervals histogram: ten bins a decade from 0.1 to 100 ms.
inline constexpr double kHistogramLowMs = 0.1;
inline constexpr double kHistogramHighMs = 100.0;
inline constexpr std::size_t kHistogramBinsPerDecade = 10;
inline constexpr std::size_t kHistogramBins = 30;

// The bin of an interval; outside the axis clamped into the first or last bin.
std::size_t histogram_bin(double ms) noexcept;
// The DIP of an interval on a log axis from 0.1 ms at `from` to 100 ms at `to` (clamped).
float log_axis_at(double ms, float from, float to) noexcept;

// Something the verdict found, placed on a view.
enum class PlotMarkKind : std::uint8_t { pause, spike, saturated };
struct PlotMark {
    PlotMarkKind kind = PlotMarkKind::pause;
    // Counts over time: the span of time (a band; a spike has left == right). Path: the segment
    // of the path from (left, top) to (right, bottom). Intervals: the bin's bar (left, right).
    // Where a band, its top and bottom span the data area. A pause runs from the last sample that
    // moved before the gap (as the verdict measures it) to the sample after it.
    LayoutRect where;
};

struct TickMark {
    float at = 0.0f;  // DIPs along the axis
    double value = 0.0;
};

// One axis as drawn: its ticks (value and place) and the DIP span it covers.
struct PlotAxis {
    std::vector<TickMark> ticks;
};

// A polyline as indexes into a point list: a figure may start at (or pass through) a point of an
// earlier figure.
struct PlotFigure {
    std::vector<std::uint32_t> points;
};

// "Counts over time": cumulative X and Y counts against ms from the start press; both lines start
// at (0 ms, 0) and end at the last read. The Y line is the raw running sum of dy (down positive),
// so its numbers match the pass's Y column; like X, larger values are drawn higher. The lines are
// steps: flat from one read to the next, upright at a read. Per pixel column a line holds the step
// into the column (the value before its first read, at that read's time) and the column's least,
// greatest and last reads in trace order: at most four points, besides the start.
struct TimePlot {
    LayoutRect area;  // the data area inside the axes
    AxisRange time_ms;
    AxisRange counts;
    PlotAxis time_axis;
    PlotAxis count_axis;
    std::vector<LayoutPoint> x_line;
    std::vector<LayoutPoint> y_line;
    std::vector<PlotMark> marks;
};

// "Path": the running sum of the samples with up on screen up (raw Y negated), equal scales on
// both axes. No point falls in a pixel where an earlier point lies; where points were left out
// the path continues as a new figure from the kept point in that pixel.
struct PathPlot {
    LayoutRect area;
    AxisRange x_counts;
    AxisRange y_counts;  // upwards positive
    PlotAxis x_axis;
    PlotAxis y_axis;
    std::vector<LayoutPoint> points;
    std::vector<PlotFigure> figures;
    LayoutPoint start;
    LayoutPoint end;
    std::vector<PlotMark> marks;
};

// "Intervals": reports per bin, weighted as the interval figures are (a sample's interval shared
// out over its records, counted once per record).
struct IntervalPlot {
    LayoutRect area;
    std::array<std::uint64_t, kHistogramBins> reports{};
    AxisRange report_range;  // from 0
    PlotAxis interval_axis;  // ticks at 1, 2, 5 x 10^k ms
    PlotAxis report_axis;
    std::array<LayoutRect, kHistogramBins> bars{};  // empty rectangles for empty bins
    std::optional<float> median_at;                 // DIPs along the interval axis
    std::vector<PlotMark> marks;
};

// What a view needs of a pass besides its trace.
struct PlotInputs {
    std::span<const TraceSample> trace;
    std::int64_t start_ticks = 0;       // the start press's read
    std::int64_t ticks_per_second = 0;
    double duration_ms = 0.0;           // to the stop press's read
    std::optional<double> median_interval_ms;
    PassJudgement judgement;
};

// `area` is the whole plot in DIPs, axis labels included; `pixels_per_dip` the monitor's scale
// (decimation works in physical pixels: a DIP coordinate v lies in pixel floor(v * pixels_per_dip)).
// Nothing when the data area would be under 40 x 30 DIPs, the trace is empty or has no positive
// frequency, or there is no memory for the plot.
std::optional<TimePlot> time_plot(const PlotInputs& inputs, const LayoutRect& area, float pixels_per_dip) noexcept;
std::optional<PathPlot> path_plot(const PlotInputs& inputs, const LayoutRect& area, float pixels_per_dip) noexcept;
std::optional<IntervalPlot> interval_plot(const PlotInputs& inputs, const LayoutRect& area,
                                          float pixels_per_dip) noexcept;

// Room the axes' labels take at the plot's left and bottom edges, in DIPs.
inline constexpr float kPlotLabelWidth = 56.0f;
inline constexpr float kPlotLabelHeight = 22.0f;
inline constexpr float kPlotPadding = 12.0f;

}  // namespace vantrel

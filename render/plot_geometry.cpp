// Where the plots of a pass's trace go. Pure; UI thread.
#include "render/plot_geometry.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <initializer_list>
#include <limits>
#include <new>
#include <utility>

#include "core/trace_figures.h"

namespace vantrel {

namespace {

// The data area below this holds no readable line; the plot is left out instead.
constexpr float kMinDataWidth = 40.0f;
constexpr float kMinDataHeight = 30.0f;
constexpr float kDipsPerHorizontalTick = 80.0f;
constexpr float kDipsPerVerticalTick = 40.0f;
// Pixel indexes must fit the 32-bit halves of the path's keys, with room to spare.
constexpr double kLargestPixel = 1 << 30;
// Far beyond any screen, yet small enough for a float and for a pixel index.
constexpr double kLargestDip = 1.0e8;
// Above this a double no longer holds every integer, so k x step is no longer one rounding.
constexpr double kLargestExactInteger = 4503599627370496.0;  // 2^52

double power_of_ten(int exponent) noexcept {
    const int magnitude = exponent < 0 ? -exponent : exponent;
    // Up to 10^22 every power is a double exactly; beyond, no tick value is exact anyway.
    if (magnitude > 22) return std::pow(10.0, magnitude);
    double p = 1.0;
    for (int i = 0; i < magnitude; ++i) p *= 10.0;
    return p;
}

// multiple x 10^exponent with a single rounding, so 3 x 0.1 comes out as the double nearest 0.3.
double scaled(double multiple, int exponent) noexcept {
    // + 0.0 turns -0 into 0: a tick labelled "-0" would look like a fault.
    return (exponent < 0 ? multiple / power_of_ten(-exponent) : multiple * power_of_ten(exponent)) + 0.0;
}

double bin_low_ms(std::size_t bin) noexcept {
    return std::pow(10.0, std::log10(kHistogramLowMs) +
                              static_cast<double>(bin) / static_cast<double>(kHistogramBinsPerDecade));
}

// The sample that opened the gap before `after`: the verdict measures gaps between moving
// samples, so samples without movement in between are passed over.
std::size_t gap_start(std::span<const TraceSample> trace, std::size_t after) noexcept {
    for (std::size_t i = after; i-- > 0;) {
        if (moves(trace[i])) return i;
    }
    return after - 1;
}


// A verdict's finding as sample indexes into the trace, first <= last.
struct Finding {
    PlotMarkKind kind;
    std::size_t first;
    std::size_t last;
};

struct Findings {
    std::array<Finding, 3> items{};
    std::size_t count = 0;
};

Findings findings_of(const PassJudgement& j, std::span<const TraceSample> trace) noexcept {
    Findings f;
    const auto valid = [&trace](std::int32_t i) noexcept {
        return i >= 0 && static_cast<std::size_t>(i) < trace.size();
    };
    if ((j.flags & kFlagPaused) != 0 && valid(j.pause_at) && j.pause_at > 0) {
        const auto after = static_cast<std::size_t>(j.pause_at);
        f.items[f.count++] = Finding{PlotMarkKind::pause, gap_start(trace, after), after};
    }
    if ((j.flags & kFlagSpike) != 0 && valid(j.spike_at)) {
        const auto at = static_cast<std::size_t>(j.spike_at);
        f.items[f.count++] = Finding{PlotMarkKind::spike, at, at};
    }
    if ((j.flags & kFlagSaturated) != 0 && valid(j.saturated_from) && valid(j.saturated_to) &&
        j.saturated_from <= j.saturated_to) {
        f.items[f.count++] = Finding{PlotMarkKind::saturated, static_cast<std::size_t>(j.saturated_from),
                                     static_cast<std::size_t>(j.saturated_to)};
    }
    return f;
}

std::optional<LayoutRect> data_area(const LayoutRect& area, float pixels_per_dip) noexcept {
    if (!(pixels_per_dip > 0.0f) || !std::isfinite(pixels_per_dip)) return std::nullopt;
    const LayoutRect d{area.left + kPlotLabelWidth, area.top + kPlotPadding, area.right - kPlotPadding,
                       area.bottom - kPlotLabelHeight};
    if (!(d.width() >= kMinDataWidth) || !(d.height() >= kMinDataHeight)) return std::nullopt;
    for (const float edge : {d.left, d.top, d.right, d.bottom}) {
        const double dip = std::fabs(static_cast<double>(edge));
        if (!(dip <= kLargestDip) || !(dip * pixels_per_dip <= kLargestPixel)) return std::nullopt;
    }
    return d;
}

bool has_trace(const PlotInputs& inputs) noexcept {
    return !inputs.trace.empty() && inputs.ticks_per_second > 0 &&
           inputs.trace.size() < std::numeric_limits<std::uint32_t>::max();
}

std::size_t ticks_along(float dips, float dips_per_tick) noexcept {
    const auto fit = static_cast<std::size_t>(dips / dips_per_tick) + 1;
    return std::clamp<std::size_t>(fit, 2, AxisTicks::kMax);
}

PlotAxis axis_of(const AxisTicks& ticks, const AxisMap& map) {
    PlotAxis axis;
    axis.ticks.reserve(ticks.count);
    for (std::size_t i = 0; i < ticks.count; ++i) {
        axis.ticks.push_back(TickMark{map.at(ticks.values[i]), ticks.values[i]});
    }
    return axis;
}

std::int64_t pixel_of(float dip, float pixels_per_dip) noexcept {
    return static_cast<std::int64_t>(std::floor(static_cast<double>(dip) * static_cast<double>(pixels_per_dip)));
}

// One line of the time plot as steps: the count holds from one read to the next and changes at
// a read. Index 0 is the start press; reads follow, their times never going back (reads of one
// performance counter). Per pixel column the line steps in at the column's first read from the
// value held before it, then runs through the column's least, greatest and last reads in trace
// order: a spike narrower than a pixel still reaches its height, and the line leaves the column
// at the value it holds until the next read, however far away that is.
void steps_by_column(std::span<const double> ms, std::span<const double> counts, const AxisMap& time,
                     const AxisMap& count, float pixels_per_dip, std::vector<LayoutPoint>& line) {
    const auto put = [&](double at, double value) {
        const LayoutPoint p{time.at(at), count.at(value)};
        if (!line.empty() && line.back().x == p.x && line.back().y == p.y) return;
        line.push_back(p);
    };
    put(ms[0], counts[0]);
    for (std::size_t first = 1; first < ms.size();) {
        const std::int64_t column = pixel_of(time.at(ms[first]), pixels_per_dip);
        std::size_t low = first, high = first, end = first + 1;
        for (; end < ms.size() && pixel_of(time.at(ms[end]), pixels_per_dip) == column; ++end) {
            if (counts[end] < counts[low]) low = end;
            if (counts[end] > counts[high]) high = end;
        }
        put(ms[first], counts[first - 1]);
        std::array<std::size_t, 3> kept{low, high, end - 1};
        std::sort(kept.begin(), kept.end());
        for (std::size_t i = 0; i < kept.size(); ++i) {
            if (i == 0 || kept[i] != kept[i - 1]) put(ms[kept[i]], counts[kept[i]]);
        }
        first = end;
    }
}

// Open addressing over 64-bit keys, sized once for the most keys a walk can store, so it never
// fills past half and never grows.
class KeyTable {
public:
    explicit KeyTable(std::size_t most) {
        std::size_t size = 16;
        shift_ = 60;
        while (size < 2 * most + 2) {
            size *= 2;
            --shift_;
        }
        slots_.resize(size);
    }

    // The value kept under `key`, or `value` stored there when the key is new (then true).
    std::pair<std::uint32_t, bool> find_or_insert(std::uint64_t key, std::uint32_t value) noexcept {
        const std::size_t mask = slots_.size() - 1;
        for (std::size_t i = static_cast<std::size_t>((key * 0x9E3779B97F4A7C15ull) >> shift_) & mask;;
             i = (i + 1) & mask) {
            Slot& s = slots_[i];
            if (!s.used) {
                s = Slot{key, value, true};
                return {value, true};
            }
            if (s.key == key) return {s.value, false};
        }
    }

private:
    struct Slot {
        std::uint64_t key = 0;
        std::uint32_t value = 0;
        bool used = false;
    };
    std::vector<Slot> slots_;
    int shift_ = 60;
};

std::uint64_t pair_key(std::int64_t a, std::int64_t b) noexcept {
    return (static_cast<std::uint64_t>(static_cast<std::uint32_t>(a)) << 32) | static_cast<std::uint32_t>(b);
}

}  // namespace

AxisRange axis_range(double min, double max, double margin) noexcept {
    const bool min_known = std::isfinite(min), max_known = std::isfinite(max);
    if (!min_known && !max_known) return AxisRange{};
    if (!min_known) min = max;
    if (!max_known) max = min;
    if (min > max) std::swap(min, max);
    if (!(margin >= 0.0) || !std::isfinite(margin)) margin = 0.0;
    AxisRange r;
    if (min == max) {
        r = AxisRange{min - 1.0, max + 1.0};
    } else {
        const double pad = (max - min) * margin;
        r = AxisRange{min - pad, max + pad};
    }
    if (std::isfinite(r.low) && std::isfinite(r.high) && r.low < r.high) return r;
    // At the ends of double's range the widening overflows or, at huge magnitudes, vanishes.
    if (min < max) return AxisRange{min, max};
    return AxisRange{std::nextafter(min, -DBL_MAX), std::nextafter(max, DBL_MAX)};
}

AxisTicks linear_ticks(AxisRange range, std::size_t max_ticks) noexcept {
    AxisTicks ticks;
    const std::size_t most = std::min(max_ticks, AxisTicks::kMax);
    const double span = range.high - range.low;
    if (most == 0 || !std::isfinite(span) || !(span > 0.0)) return ticks;
    const double rough = span / static_cast<double>(most + 1);
    if (!(rough > DBL_MIN)) return ticks;
    // A tenth of the span per tick gives more than `most` ticks: the search starts below the answer.
    int exponent = static_cast<int>(std::floor(std::log10(rough))) - 1;
    constexpr int kMantissas[] = {1, 2, 5};
    for (int decade = 0; decade < 8; ++decade, ++exponent) {
        for (const int mantissa : kMantissas) {
            const double step = scaled(mantissa, exponent);
            if (!std::isfinite(step) || !(step > 0.0)) return ticks;
            const double low = range.low / step, high = range.high / step;
            // Division leaves 0.3 / 0.1 at 2.9999999999999996: an end that is a multiple stays in.
            const double first = std::ceil(low - 1e-9 * (1.0 + std::fabs(low)));
            const double last = std::floor(high + 1e-9 * (1.0 + std::fabs(high)));
            if (!(last - first + 1.0 <= static_cast<double>(most))) continue;
            if (!(std::fabs(first) * mantissa <= kLargestExactInteger) ||
                !(std::fabs(last) * mantissa <= kLargestExactInteger)) {
                return ticks;
            }
            ticks.step = step;
            for (double k = first; k <= last; ++k) ticks.values[ticks.count++] = scaled(k * mantissa, exponent);
            return ticks;
        }
    }
    return ticks;
}

float AxisMap::at(double value) const noexcept {
    const double span = range.high - range.low;
    if (!(span > 0.0) || !std::isfinite(span)) return from;
    const double dip = from + (value - range.low) / span * (static_cast<double>(to) - from);
    if (std::isnan(dip)) return from;
    return static_cast<float>(std::clamp(dip, -kLargestDip, kLargestDip));
}

std::size_t histogram_bin(double ms) noexcept {
    if (!(ms >= bin_low_ms(1))) return 0;
    if (ms >= kHistogramHighMs) return kHistogramBins - 1;
    const double guess = std::floor((std::log10(ms) - std::log10(kHistogramLowMs)) *
                                    static_cast<double>(kHistogramBinsPerDecade));
    std::size_t bin = static_cast<std::size_t>(std::clamp(guess, 0.0, static_cast<double>(kHistogramBins - 1)));
    // The logarithm can land a hair either side of an edge; the edges themselves decide.
    if (bin > 0 && ms < bin_low_ms(bin)) {
        --bin;
    } else if (bin + 1 < kHistogramBins && ms >= bin_low_ms(bin + 1)) {
        ++bin;
    }
    return bin;
}

float log_axis_at(double ms, float from, float to) noexcept {
    double share = 0.0;
    if (ms > kHistogramLowMs) {
        const double decades = std::log10(kHistogramHighMs) - std::log10(kHistogramLowMs);
        share = std::min(1.0, (std::log10(ms) - std::log10(kHistogramLowMs)) / decades);
    }
    return static_cast<float>(from + share * (static_cast<double>(to) - from));
}

std::optional<TimePlot> time_plot(const PlotInputs& inputs, const LayoutRect& area, float pixels_per_dip) noexcept {
    const std::optional<LayoutRect> data = data_area(area, pixels_per_dip);
    if (!data || !has_trace(inputs)) return std::nullopt;
    try {
        const std::span<const TraceSample> trace = inputs.trace;
        const auto frequency = static_cast<double>(inputs.ticks_per_second);
        // Both lines start at the start press with nothing counted: index 0 is that point.
        std::vector<double> ms(trace.size() + 1), x(trace.size() + 1), y(trace.size() + 1);
        double first_ms = 0.0, last_ms = std::isfinite(inputs.duration_ms) ? inputs.duration_ms : 0.0;
        double least = 0.0, most = 0.0;
        for (std::size_t i = 0; i < trace.size(); ++i) {
            ms[i + 1] = ticks_between(inputs.start_ticks, trace[i].ticks) * 1000.0 / frequency;
            x[i + 1] = x[i] + static_cast<double>(trace[i].dx);
            y[i + 1] = y[i] + static_cast<double>(trace[i].dy);
            first_ms = std::min(first_ms, ms[i + 1]);
            last_ms = std::max(last_ms, ms[i + 1]);
            least = std::min({least, x[i + 1], y[i + 1]});
            most = std::max({most, x[i + 1], y[i + 1]});
        }
        if (!(last_ms > first_ms)) last_ms = first_ms + 1.0;

        TimePlot plot;
        plot.area = *data;
        plot.time_ms = axis_range(first_ms, last_ms, 0.0);
        plot.counts = axis_range(least, most);
        const AxisMap time{plot.time_ms, data->left, data->right};
        const AxisMap count{plot.counts, data->bottom, data->top};
        plot.time_axis = axis_of(linear_ticks(plot.time_ms, ticks_along(data->width(), kDipsPerHorizontalTick)), time);
        plot.count_axis = axis_of(linear_ticks(plot.counts, ticks_along(data->height(), kDipsPerVerticalTick)), count);
        steps_by_column(ms, x, time, count, pixels_per_dip, plot.x_line);
        steps_by_column(ms, y, time, count, pixels_per_dip, plot.y_line);

        const Findings found = findings_of(inputs.judgement, trace);
        for (std::size_t i = 0; i < found.count; ++i) {
            const Finding& f = found.items[i];
            plot.marks.push_back(PlotMark{f.kind, LayoutRect{time.at(ms[f.first + 1]), data->top,
                                                             time.at(ms[f.last + 1]), data->bottom}});
        }
        return plot;
    } catch (const std::bad_alloc&) {
        return std::nullopt;
    }
}

std::optional<PathPlot> path_plot(const PlotInputs& inputs, const LayoutRect& area, float pixels_per_dip) noexcept {
    const std::optional<LayoutRect> data = data_area(area, pixels_per_dip);
    if (!data || !has_trace(inputs)) return std::nullopt;
    try {
        const std::span<const TraceSample> trace = inputs.trace;
        // Point 0 is the start; point i + 1 lies after sample i.
        std::vector<double> x(trace.size() + 1), y(trace.size() + 1);
        double x_least = 0.0, x_most = 0.0, y_least = 0.0, y_most = 0.0;
        for (std::size_t i = 0; i < trace.size(); ++i) {
            x[i + 1] = x[i] + static_cast<double>(trace[i].dx);
            y[i + 1] = y[i] - static_cast<double>(trace[i].dy);
            x_least = std::min(x_least, x[i + 1]);
            x_most = std::max(x_most, x[i + 1]);
            y_least = std::min(y_least, y[i + 1]);
            y_most = std::max(y_most, y[i + 1]);
        }

        PathPlot plot;
        plot.area = *data;
        plot.x_counts = axis_range(x_least, x_most);
        plot.y_counts = axis_range(y_least, y_most);
        // One count is as long across as up: the direction with fewer counts per DIP widens to match.
        const double per_dip = std::max((plot.x_counts.high - plot.x_counts.low) / data->width(),
                                        (plot.y_counts.high - plot.y_counts.low) / data->height());
        const auto widen = [per_dip](AxisRange& r, float dips) noexcept {
            const double centre = 0.5 * (r.low + r.high), half = 0.5 * per_dip * dips;
            r = AxisRange{centre - half, centre + half};
        };
        widen(plot.x_counts, data->width());
        widen(plot.y_counts, data->height());
        const AxisMap across{plot.x_counts, data->left, data->right};
        const AxisMap up{plot.y_counts, data->bottom, data->top};
        plot.x_axis = axis_of(linear_ticks(plot.x_counts, ticks_along(data->width(), kDipsPerHorizontalTick)), across);
        plot.y_axis = axis_of(linear_ticks(plot.y_counts, ticks_along(data->height(), kDipsPerVerticalTick)), up);
        const auto point = [&](std::size_t i) noexcept { return LayoutPoint{across.at(x[i]), up.at(y[i])}; };

        // A point in a pixel already drawn is left out and the kept point there stands in for it,
        // so each step of the path is drawn from within a pixel of where it began to within a
        // pixel of where it ended. A step drawn once (as when the path runs back over itself)
        // is not drawn again.
        KeyTable pixels(x.size());
        KeyTable steps(x.size());
        const auto pixel_key = [pixels_per_dip](LayoutPoint p) noexcept {
            return pair_key(pixel_of(p.x, pixels_per_dip), pixel_of(p.y, pixels_per_dip));
        };
        const auto draw = [&plot, &steps](std::uint32_t from, std::uint32_t to) {
            if (from == to || !steps.find_or_insert(pair_key(std::min(from, to), std::max(from, to)), 0).second) return;
            if (plot.figures.empty() || plot.figures.back().points.back() != from) {
                plot.figures.push_back(PlotFigure{{from}});
            }
            plot.figures.back().points.push_back(to);
        };
        plot.points.push_back(point(0));
        pixels.find_or_insert(pixel_key(plot.points[0]), 0);
        std::uint32_t here = 0;
        for (std::size_t i = 1; i < x.size(); ++i) {
            const LayoutPoint p = point(i);
            const auto next = static_cast<std::uint32_t>(plot.points.size());
            const auto [kept, fresh] = pixels.find_or_insert(pixel_key(p), next);
            if (fresh) plot.points.push_back(p);
            draw(here, kept);
            here = kept;
        }
        plot.start = point(0);
        plot.end = point(x.size() - 1);

        const Findings found = findings_of(inputs.judgement, trace);
        for (std::size_t i = 0; i < found.count; ++i) {
            const Finding& f = found.items[i];
            // A pause lies between two samples, from where the first left the path; the others
            // are samples' own steps, from the point before the first.
            const LayoutPoint from = point(f.kind == PlotMarkKind::pause ? f.first + 1 : f.first);
            const LayoutPoint to = point(f.last + 1);
            plot.marks.push_back(PlotMark{f.kind, LayoutRect{from.x, from.y, to.x, to.y}});
        }
        return plot;
    } catch (const std::bad_alloc&) {
        return std::nullopt;
    }
}

std::optional<IntervalPlot> interval_plot(const PlotInputs& inputs, const LayoutRect& area,
                                          float pixels_per_dip) noexcept {
    const std::optional<LayoutRect> data = data_area(area, pixels_per_dip);
    if (!data || !has_trace(inputs)) return std::nullopt;
    try {
        const std::span<const TraceSample> trace = inputs.trace;
        const double ms_per_tick = 1000.0 / static_cast<double>(inputs.ticks_per_second);
        IntervalPlot plot;
        plot.area = *data;
        const TraceSample* previous = nullptr;
        for (const TraceSample& sample : trace) {
            if (sample.records == 0) continue;
            if (previous != nullptr) {
                plot.reports[histogram_bin(report_interval_ms(sample, *previous, ms_per_tick))] += sample.records;
            }
            previous = &sample;
        }

        const std::uint64_t tallest = *std::max_element(plot.reports.begin(), plot.reports.end());
        plot.report_range = tallest == 0 ? AxisRange{}
                                         : AxisRange{0.0, static_cast<double>(tallest) * (1.0 + kAxisMargin)};
        const AxisMap reports{plot.report_range, data->bottom, data->top};
        const AxisTicks report_ticks =
            linear_ticks(plot.report_range, ticks_along(data->height(), kDipsPerVerticalTick));
        for (std::size_t i = 0; i < report_ticks.count; ++i) {
            const double value = report_ticks.values[i];
            // Reports come whole: a tick at half a report would only mislead.
            if (value == std::floor(value)) plot.report_axis.ticks.push_back(TickMark{reports.at(value), value});
        }
        const auto low_ms = static_cast<int>(std::lround(std::log10(kHistogramLowMs)));
        const auto high_ms = static_cast<int>(std::lround(std::log10(kHistogramHighMs)));
        for (int exponent = low_ms; exponent < high_ms; ++exponent) {
            for (const int mantissa : {1, 2, 5}) {
                const double ms = scaled(mantissa, exponent);
                plot.interval_axis.ticks.push_back(TickMark{log_axis_at(ms, data->left, data->right), ms});
            }
        }
        plot.interval_axis.ticks.push_back(TickMark{data->right, kHistogramHighMs});

        const auto bar_edge = [&data](std::size_t bin) noexcept {
            return data->left + data->width() * (static_cast<float>(bin) / static_cast<float>(kHistogramBins));
        };
        for (std::size_t bin = 0; bin < kHistogramBins; ++bin) {
            const auto count = static_cast<double>(plot.reports[bin]);
            const float top = count == 0.0 ? data->bottom : reports.at(count);
            plot.bars[bin] = LayoutRect{bar_edge(bin), top, bar_edge(bin + 1), data->bottom};
        }
        if (inputs.median_interval_ms && !std::isnan(*inputs.median_interval_ms)) {
            plot.median_at = log_axis_at(*inputs.median_interval_ms, data->left, data->right);
        }

        const Findings found = findings_of(inputs.judgement, trace);
        for (std::size_t i = 0; i < found.count; ++i) {
            const Finding& f = found.items[i];
            if (f.kind != PlotMarkKind::pause || trace[f.last].records == 0) continue;
            // The pause's own report, binned as the histogram bins it.
            for (std::size_t before = f.last; before-- > 0;) {
                if (trace[before].records == 0) continue;
                const std::size_t bin = histogram_bin(report_interval_ms(trace[f.last], trace[before], ms_per_tick));
                plot.marks.push_back(
                    PlotMark{f.kind, LayoutRect{plot.bars[bin].left, data->top, plot.bars[bin].right, data->bottom}});
                break;
            }
        }
        return plot;
    } catch (const std::bad_alloc&) {
        return std::nullopt;
    }
}

}  // namespace vantrel

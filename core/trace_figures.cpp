// What a pass's trace says about its reports. Pure; UI thread.
#include "core/trace_figures.h"

#include <algorithm>
#include <cmath>

namespace vantrel {

namespace {

// The smallest interval that at least `share` of the reports do not exceed.
float weighted_quantile(std::span<const WeightedInterval> sorted, std::uint64_t total, double share) noexcept {
    const double needed = share * static_cast<double>(total);
    std::uint64_t seen = 0;
    for (const WeightedInterval& i : sorted) {
        seen += i.reports;
        if (static_cast<double>(seen) >= needed) return i.ms;
    }
    return sorted.back().ms;
}

}  // namespace

std::optional<IntervalFigures> interval_figures(std::span<const TraceSample> trace, std::int64_t ticks_per_second,
                                                std::span<WeightedInterval> scratch) noexcept {
    if (ticks_per_second <= 0 || scratch.size() < trace.size()) return std::nullopt;
    const double ms_per_tick = 1000.0 / static_cast<double>(ticks_per_second);
    std::size_t count = 0;
    std::uint64_t total = 0;
    const TraceSample* previous = nullptr;
    for (const TraceSample& sample : trace) {
        if (sample.records == 0) continue;
        if (previous != nullptr) {
            scratch[count++] = WeightedInterval{report_interval_ms(sample, *previous, ms_per_tick), sample.records};
            total += sample.records;
        }
        previous = &sample;
    }
    if (count == 0) return std::nullopt;
    const std::span<WeightedInterval> intervals = scratch.first(count);
    std::sort(intervals.begin(), intervals.end(),
              [](const WeightedInterval& a, const WeightedInterval& b) { return a.ms < b.ms; });
    IntervalFigures figures;
    figures.reports = total;
    figures.median_ms = weighted_quantile(intervals, total, 0.5);
    figures.p99_ms = weighted_quantile(intervals, total, 0.99);
    std::uint64_t within = 0;
    for (const WeightedInterval& i : intervals) {
        if (std::fabs(static_cast<double>(i.ms) - figures.median_ms) <= 0.25 * figures.median_ms) within += i.reports;
    }
    figures.within_25_percent = 100.0 * static_cast<double>(within) / static_cast<double>(total);
    return figures;
}

}  // namespace vantrel

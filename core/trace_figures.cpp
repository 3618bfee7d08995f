// What a pass's trace says about its reports. Pure; UI thread.
#include "core/trace_figures.h"

#include <algorithm>
#include <cmath>

namespace vantrel {

namespace {

// Per-report interval in ticks. Products of ticks and records stay exact in double below 2^53,
// which every real pass is far from.
double per_report(const WeightedInterval& i) noexcept { return i.ticks / i.reports; }

bool shorter(const WeightedInterval& a, const WeightedInterval& b) noexcept {
    return a.ticks * b.reports < b.ticks * a.reports;
}

// The interval of the report at `rank` (1-based) in the sorted, weighted order.
const WeightedInterval& at_rank(std::span<const WeightedInterval> sorted, std::uint64_t rank) noexcept {
    std::uint64_t seen = 0;
    for (const WeightedInterval& i : sorted) {
        seen += i.reports;
        if (seen >= rank) return i;
    }
    return sorted.back();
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
            scratch[count++] = WeightedInterval{ticks_between(previous->ticks, sample.ticks), sample.records};
            total += sample.records;
        }
        previous = &sample;
    }
    if (count == 0) return std::nullopt;
    const std::span<WeightedInterval> intervals = scratch.first(count);
    std::sort(intervals.begin(), intervals.end(), shorter);

    // The median as the mean of two intervals a/b and c/d (the same one for an odd count).
    const WeightedInterval& low = at_rank(intervals, (total + 1) / 2);
    const WeightedInterval& high = at_rank(intervals, total / 2 + 1);
    const double median_ticks = (per_report(low) + per_report(high)) * 0.5;
    IntervalFigures figures;
    figures.reports = total;
    figures.median_ms = median_ticks * ms_per_tick;
    // Nearest rank: the smallest interval that at least 99 % of the reports do not exceed.
    figures.p99_ms = per_report(at_rank(intervals, (99 * total + 99) / 100)) * ms_per_tick;

    // |x - m| <= m / 4 with x = t / r and m = (a/b + c/d) / 2, multiplied out:
    // 3 (a d + c b) r <= 8 b d t <= 5 (a d + c b) r.
    const double sum = low.ticks * high.reports + high.ticks * low.reports;
    const double bd8 = 8.0 * static_cast<double>(low.reports) * static_cast<double>(high.reports);
    std::uint64_t within = 0;
    for (const WeightedInterval& i : intervals) {
        const double scaled = bd8 * i.ticks;
        const double r = static_cast<double>(i.reports);
        if (3.0 * sum * r <= scaled && scaled <= 5.0 * sum * r) within += i.reports;
    }
    figures.within_25_percent = 100.0 * static_cast<double>(within) / static_cast<double>(total);
    return figures;
}

}  // namespace vantrel

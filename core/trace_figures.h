// What a pass's trace says about how steadily the mouse reported. Pure; UI thread.
#pragma once

#include <cstdint>
#include <optional>
#include <span>

#include "core/trace_store.h"

namespace vantrel {

// Per-report intervals: a sample's time since the previous sample with records, shared out
// over its records. Weighted by records, so a read of eight reports counts eight times.
struct IntervalFigures {
    double median_ms = 0.0;            // of an even count of reports, the mean of the two middle ones
    double p99_ms = 0.0;               // 99 % of the reports came at most this long after the one before
    double within_25_percent = 0.0;    // per cent of reports within +-25 % of the median
    std::uint64_t reports = 0;         // reports that have an interval
};

// Scratch room for one interval per sample; the store keeps one as large as its trace budget.
// The interval stays a whole number of ticks and its records: the share within 25 % of the
// median is decided exactly, not after a rounding that can push an interval across the limit.
struct WeightedInterval {
    double ticks;
    std::uint32_t reports;
};

// A sample's per-report interval in ms: its time since the previous sample with records, shared
// out over its own records (at least one). The one rule of the figures and the plots.
inline double report_interval_ms(const TraceSample& sample, const TraceSample& previous, double ms_per_tick) noexcept {
    return ticks_between(previous.ticks, sample.ticks) * ms_per_tick / sample.records;
}

// The figures of a trace, or nothing without two samples with records, a positive frequency,
// or room in `scratch` for one interval per sample. Allocates nothing.
std::optional<IntervalFigures> interval_figures(std::span<const TraceSample> trace, std::int64_t ticks_per_second,
                                                std::span<WeightedInterval> scratch) noexcept;

}  // namespace vantrel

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
    double median_ms = 0.0;
    double p99_ms = 0.0;               // 99 % of the reports came at most this long after the one before
    double within_25_percent = 0.0;    // per cent of reports within +-25 % of the median
    std::uint64_t reports = 0;         // reports that have an interval
};

// Scratch room for one interval per sample; the store keeps one as large as its trace budget.
struct WeightedInterval {
    float ms;
    std::uint32_t reports;
};

// A sample's per-report interval in ms: its time since the previous sample with records, shared
// out over its own records (at least one). The one rule of the figures and the plots.
inline float report_interval_ms(const TraceSample& sample, const TraceSample& previous, double ms_per_tick) noexcept {
    return static_cast<float>(static_cast<double>(sample.ticks - previous.ticks) * ms_per_tick / sample.records);
}

// The figures of a trace, or nothing without two samples with movement, a positive frequency,
// or room in `scratch` for one interval per sample. Allocates nothing.
std::optional<IntervalFigures> interval_figures(std::span<const TraceSample> trace, std::int64_t ticks_per_second,
                                                std::span<WeightedInterval> scratch) noexcept;

}  // namespace vantrel

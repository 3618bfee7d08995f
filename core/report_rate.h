// Report-rate estimate of a pass from the stamped batches of mouse records. Pure; any thread.
#pragma once

#include <cstdint>
#include <optional>

namespace vantrel {

// What is known about a run of batches, each batch being the mouse records with movement that
// one read returned, stamped with the performance counter. Plain integers only, so a window of
// batches can be kept by the mouse listener and handed over as a copy; two consecutive windows
// merge into one without losing the gap between them. Zero means "no batch yet".
// A pass's window is cleared at the step that starts it, merges what each later step takes and
// drops what the stopping step takes: batches at those two steps straddle the key press.
struct BatchStamps {
    std::uint64_t batches = 0;
    std::uint64_t reports = 0;        // records with movement, all batches
    std::uint64_t first_reports = 0;  // records in the first batch
    std::int64_t first_stamp = 0;     // ticks
    std::int64_t last_stamp = 0;
    std::int64_t largest_gap = 0;     // ticks between two consecutive batches

    void add_batch(std::int64_t stamp, std::uint32_t batch_reports) noexcept;
    // Appends a window whose batches all came after this one's.
    void merge(const BatchStamps& later) noexcept;
    void clear() noexcept { *this = BatchStamps{}; }
};

inline constexpr std::uint64_t kMinRateReports = 20;
inline constexpr std::uint32_t kCommonReportRates[] = {125, 250, 500, 1000, 2000, 4000, 8000};

struct ReportRate {
    double hertz = 0.0;
    double uncertainty_percent = 0.0;  // largest gap / span
    std::uint32_t nearest_common_hertz = 0;
};

// The common rate r with the smallest max(hertz / r, r / hertz); the lower one on a tie.
std::uint32_t nearest_common_rate(double hertz) noexcept;

// The common rate worth naming beside a measured one: the nearest, when the measured rate lies
// within 15 % of it (|hertz / nearest - 1| <= 0.15); nothing otherwise, since a rate far from
// every common one says the pass was slow or paused, not what the mouse sends.
std::optional<std::uint32_t> named_common_rate(const ReportRate& rate) noexcept;

// Why a pass has no rate, from the number of its reports: too few of them, or else too short
// a time between its first and last batch.
enum class MissingRate : std::uint8_t { too_few_reports, too_short };
MissingRate missing_rate_reason(std::uint64_t report_count) noexcept;

// Reports after the first batch over the time from the first batch to the last. Nothing under
// kMinRateReports reports, under a quarter of a second, or without a positive frequency.
std::optional<ReportRate> estimate_report_rate(const BatchStamps& stamps,
                                               std::int64_t ticks_per_second) noexcept;

}  // namespace vantrel

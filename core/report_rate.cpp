// Report-rate estimate of a pass from the stamped batches of mouse records. Pure; any thread.
#include "core/report_rate.h"

#include <algorithm>
#include <cmath>

namespace vantrel {

void BatchStamps::add_batch(std::int64_t stamp, std::uint32_t batch_reports) noexcept {
    if (batches == 0) {
        first_stamp = stamp;
        first_reports = batch_reports;
    } else {
        largest_gap = std::max(largest_gap, stamp - last_stamp);
    }
    last_stamp = stamp;
    reports += batch_reports;
    ++batches;
}

void BatchStamps::merge(const BatchStamps& later) noexcept {
    if (later.batches == 0) return;
    if (batches == 0) {
        *this = later;
        return;
    }
    largest_gap = std::max({largest_gap, later.largest_gap, later.first_stamp - last_stamp});
    last_stamp = later.last_stamp;
    reports += later.reports;
    batches += later.batches;
}

std::uint32_t nearest_common_rate(double hertz) noexcept {
    std::uint32_t best = kCommonReportRates[0];
    double best_ratio = 0.0;
    for (const std::uint32_t r : kCommonReportRates) {
        const double common = static_cast<double>(r);
        const double ratio = std::max(hertz / common, common / hertz);
        if (best_ratio == 0.0 || ratio < best_ratio) {
            best = r;
            best_ratio = ratio;
        }
    }
    return best;
}

std::optional<std::uint32_t> named_common_rate(const ReportRate& rate) noexcept {
    if (!(rate.hertz > 0.0)) return std::nullopt;
    const double common = static_cast<double>(rate.nearest_common_hertz);
    // Multiplied out: 0.85 and 0.15 have no exact binary value, so a ratio of exactly 0.85
    // would fall outside by rounding.
    if (std::fabs(rate.hertz - common) * 100.0 > 15.0 * common) return std::nullopt;
    return rate.nearest_common_hertz;
}

MissingRate missing_rate_reason(std::uint64_t report_count) noexcept {
    return report_count < kMinRateReports ? MissingRate::too_few_reports : MissingRate::too_short;
}

std::optional<ReportRate> estimate_report_rate(const BatchStamps& stamps,
                                               std::int64_t ticks_per_second) noexcept {
    if (ticks_per_second <= 0 || stamps.reports < kMinRateReports) return std::nullopt;
    const std::int64_t span = stamps.last_stamp - stamps.first_stamp;
    // span < frequency / 4 in integers, so exactly a quarter second still counts.
    const std::int64_t quarter = ticks_per_second / 4;
    const bool too_short = span < quarter || (span == quarter && ticks_per_second % 4 != 0);
    if (span <= 0 || too_short) return std::nullopt;
    // The first batch's records arrived before the span began, so they are not in the rate.
    const std::uint64_t counted = stamps.reports - stamps.first_reports;
    if (counted == 0) return std::nullopt;
    const double seconds = static_cast<double>(span) / static_cast<double>(ticks_per_second);
    ReportRate rate;
    rate.hertz = static_cast<double>(counted) / seconds;
    rate.uncertainty_percent =
        static_cast<double>(stamps.largest_gap) / static_cast<double>(span) * 100.0;
    rate.nearest_common_hertz = nearest_common_rate(rate.hertz);
    return rate;
}

}  // namespace vantrel

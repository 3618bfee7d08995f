/*
 * Checks how a report rate is worked out from batches of reports and their tick stamps. The
 * helpers turn milliseconds into ticks and feed them in time order to BatchStamps, which keeps
 * counts, the first and last stamp and the largest gap between neighbours. From these
 * estimate_report_rate divides the reports after the first batch by the time between first and
 * last stamp, or gives nothing when there is too little to go by. The last test takes
 * nearest_common_rate by itself.
 */
#include "core/report_rate.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <optional>

namespace vantrel {
namespace {

constexpr std::int64_t kTicksPerSecond = 10'000'000;  // the usual performance-counter rate
constexpr std::int64_t kTicksPerMs = kTicksPerSecond / 1000;

struct Batch {
    double ms;
    std::uint32_t reports;
};

BatchStamps stamps_of(std::initializer_list<Batch> batches) {
    BatchStamps s;
    for (const Batch& b : batches) s.add_batch(static_cast<std::int64_t>(b.ms * kTicksPerMs), b.reports);
    return s;
}

// One report a millisecond for `ms` milliseconds, starting at 0.
BatchStamps steady(int ms, std::uint32_t reports_per_batch = 1) {
    BatchStamps s;
    // Both ends are included: steady(500) holds 501 batches with 500 gaps between them.
    for (int i = 0; i <= ms; ++i) s.add_batch(i * kTicksPerMs, reports_per_batch);
    return s;
}

TEST(ReportRate, steady_batches_give_their_rate_and_one_gap_of_uncertainty) {
    const std::optional<ReportRate> r = estimate_report_rate(steady(500), kTicksPerSecond);
    ASSERT_TRUE(r);
    // 500 reports came after the first batch, in 0.5 s.
    EXPECT_DOUBLE_EQ(r->hertz, 1000.0);
    EXPECT_DOUBLE_EQ(r->uncertainty_percent, 0.2);  // 1 ms of 500 ms
    EXPECT_EQ(r->nearest_common_hertz, 1000u);
}

TEST(ReportRate, uneven_gaps_leave_out_the_first_batch_and_take_the_largest_gap) {
    // 400 reports, 8 of them in the first batch, over 400 ms; the largest gap is 284 ms.
    const BatchStamps s = stamps_of({{0, 8}, {100, 100}, {116, 16}, {400, 276}});
    EXPECT_EQ(s.reports, 400u);
    EXPECT_EQ(s.batches, 4u);
    const std::optional<ReportRate> r = estimate_report_rate(s, kTicksPerSecond);
    ASSERT_TRUE(r);
    // (400 - 8) / 0.4 s = 980. The 8 reports of the first batch arrived before the measured time
    // began, so counting them would give 1000.
    EXPECT_DOUBLE_EQ(r->hertz, 980.0);
    EXPECT_DOUBLE_EQ(r->uncertainty_percent, 71.0);
    EXPECT_EQ(r->nearest_common_hertz, 1000u);
}

TEST(ReportRate, merged_windows_keep_the_gap_between_them) {
    const BatchStamps whole = stamps_of({{0, 8}, {10, 100}, {300, 16}, {400, 276}});
    BatchStamps merged = stamps_of({{0, 8}, {10, 100}});
    // An empty window has no stamps and must leave counts and stamps as they were.
    merged.merge(BatchStamps{});
    merged.merge(stamps_of({{300, 16}, {400, 276}}));
    EXPECT_EQ(merged.batches, whole.batches);
    EXPECT_EQ(merged.reports, whole.reports);
    EXPECT_EQ(merged.first_reports, 8u);
    EXPECT_EQ(merged.first_stamp, whole.first_stamp);
    EXPECT_EQ(merged.last_stamp, whole.last_stamp);
    // 300 - 10 = 290 ms, longer than the gaps inside either window (10 and 100 ms).
    EXPECT_EQ(merged.largest_gap, 290 * kTicksPerMs);
    EXPECT_EQ(whole.largest_gap, 290 * kTicksPerMs);

    BatchStamps from_empty;
    from_empty.merge(whole);
    EXPECT_EQ(from_empty.largest_gap, whole.largest_gap);
    EXPECT_EQ(from_empty.first_reports, whole.first_reports);
}

TEST(ReportRate, no_rate_below_twenty_reports_or_a_quarter_second) {
    struct Case {
        const char* name;
        BatchStamps stamps;
        std::int64_t ticks_per_second;
        bool has_rate;
    };
    // 18 reports, at 0 to 17 ms; the late one added next makes the time long enough, so that the
    // count alone decides.
    BatchStamps nineteen = steady(17);
    nineteen.add_batch(1000 * kTicksPerMs, 1);  // 19 reports over a whole second
    BatchStamps twenty = nineteen;
    twenty.add_batch(1001 * kTicksPerMs, 1);
    BatchStamps quarter;
    quarter.add_batch(0, 10);
    quarter.add_batch(kTicksPerSecond / 4, 10);
    BatchStamps under_quarter;
    under_quarter.add_batch(0, 10);
    under_quarter.add_batch(kTicksPerSecond / 4 - 1, 10);
    // 3579545 Hz is not divisible by four: a quarter second lies between two ticks.
    BatchStamps odd_short;
    // 3579545 / 4 = 894886.25, so 894886 ticks are too short and 894887 are enough. Integer
    // division of the frequency would let the first one through.
    odd_short.add_batch(0, 10);
    odd_short.add_batch(894886, 10);
    BatchStamps odd_long;
    odd_long.add_batch(0, 10);
    odd_long.add_batch(894887, 10);
    BatchStamps all_in_first;
    // Enough reports, but one stamp spans no time to divide by.
    all_in_first.add_batch(0, 40);
    const Case cases[] = {
        {"19 reports", nineteen, kTicksPerSecond, false},
        {"20 reports", twenty, kTicksPerSecond, true},
        {"exactly 0.25 s", quarter, kTicksPerSecond, true},
        {"a tick under 0.25 s", under_quarter, kTicksPerSecond, false},
        {"odd frequency, under", odd_short, 3579545, false},
        {"odd frequency, over", odd_long, 3579545, true},
        {"one batch", all_in_first, kTicksPerSecond, false},
        {"no frequency", steady(500), 0, false},
        {"nothing", BatchStamps{}, kTicksPerSecond, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(estimate_report_rate(c.stamps, c.ticks_per_second).has_value(), c.has_rate) << c.name;
    }
    const std::optional<ReportRate> r = estimate_report_rate(twenty, kTicksPerSecond);
    ASSERT_TRUE(r);
    EXPECT_NEAR(r->hertz, 19.0 / 1.001, 1e-9);
}

TEST(ReportRate, nearest_common_rate_is_chosen_by_ratio) {
    struct Case {
        double hertz;
        std::uint32_t nearest;
    };
    // By plain difference 720 would go to 500 (220 away, against 280 to 1000). Rates outside the
    // list take its nearest end: 60 gives 125 and 20000 gives 8000.
    const Case cases[] = {
        {720, 1000},  // 1000 / 720 = 1.39 beats 720 / 500 = 1.44
        {700, 500},   // 700 / 500 = 1.40 beats 1000 / 700 = 1.43
        {176, 125},   {178, 250}, {60, 125},     {125, 125},
        {380, 500},   {1990, 2000}, {5000, 4000}, {6000, 8000}, {20000, 8000},
    };
    for (const Case& c : cases) EXPECT_EQ(nearest_common_rate(c.hertz), c.nearest) << c.hertz;
}

}  // namespace
}  // namespace vantrel

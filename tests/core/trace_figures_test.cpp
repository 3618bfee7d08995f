// Interval figures of a trace: per-report intervals weighted by the reports of each read.
#include "core/trace_figures.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace vantrel {
namespace {

constexpr std::int64_t kTicksPerSecond = 10'000'000;
constexpr std::int64_t kMicrosecond = kTicksPerSecond / 1'000'000;

// `count` reads, the i-th `gap(i)` microseconds after the one before, each with `records` reports.
template <class Gap>
std::vector<TraceSample> reads(int count, std::uint32_t records, Gap gap) {
    std::vector<TraceSample> trace;
    std::int64_t t = 0;
    for (int i = 0; i < count; ++i) {
        t += gap(i) * kMicrosecond;
        TraceSample s;
        s.ticks = t;
        s.dx = 1;
        s.records = records;
        trace.push_back(s);
    }
    return trace;
}

TEST(IntervalFigures, describe_steady_uneven_bunched_and_paused_reporting) {
    struct Case {
        const char* what;
        std::vector<TraceSample> trace;
        double median_ms, p99_ms, within;
        std::uint64_t reports;
    };
    std::vector<TraceSample> paused = reads(500, 1, [](int i) { return i == 250 ? 50'000 : 1000; });
    const Case cases[] = {
        {"steady 1 kHz", reads(1000, 1, [](int) { return 1000; }), 1.0, 1.0, 100.0, 999},
        {"125 Hz", reads(200, 1, [](int) { return 8000; }), 8.0, 8.0, 100.0, 199},
        // Half the reports 0.9 ms apart, half 1.1 ms: 1.1 lies within 25 % of 0.9.
        {"0.9 / 1.1 ms alternation", reads(1001, 1, [](int i) { return i % 2 == 0 ? 1100 : 900; }), 0.9, 1.1,
         100.0, 1000},
        {"8 kHz read as 8 reports a millisecond", reads(1000, 8, [](int) { return 1000; }), 0.125, 0.125, 100.0,
         999 * 8},
        // One gap of 50 ms in 499: the median and the 99th percentile stay at 1 ms.
        {"a 50 ms pause", paused, 1.0, 1.0, 100.0 * 498.0 / 499.0, 499},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<WeightedInterval> scratch(c.trace.size());
        const std::optional<IntervalFigures> f = interval_figures(c.trace, kTicksPerSecond, scratch);
        ASSERT_TRUE(f.has_value());
        EXPECT_NEAR(f->median_ms, c.median_ms, 1e-6);
        EXPECT_NEAR(f->p99_ms, c.p99_ms, 1e-6);
        EXPECT_NEAR(f->within_25_percent, c.within, 1e-9);
        EXPECT_EQ(f->reports, c.reports);
    }
}

TEST(IntervalFigures, the_99th_percentile_sees_a_few_late_reports) {
    // 2 % of the reports come 4 ms late.
    const std::vector<TraceSample> trace = reads(1001, 1, [](int i) { return i % 50 == 0 ? 4000 : 1000; });
    std::vector<WeightedInterval> scratch(trace.size());
    const std::optional<IntervalFigures> f = interval_figures(trace, kTicksPerSecond, scratch);
    ASSERT_TRUE(f.has_value());
    EXPECT_NEAR(f->median_ms, 1.0, 1e-6);
    EXPECT_NEAR(f->p99_ms, 4.0, 1e-6);
    EXPECT_NEAR(f->within_25_percent, 98.0, 0.01);
}

TEST(IntervalFigures, reads_without_movement_have_no_interval_and_too_little_gives_nothing) {
    std::vector<TraceSample> trace = reads(3, 1, [](int) { return 2000; });
    TraceSample absolute_only;
    absolute_only.ticks = trace[1].ticks + 500 * kMicrosecond;
    trace.insert(trace.begin() + 2, absolute_only);  // records 0: not a report
    std::vector<WeightedInterval> scratch(trace.size());
    const std::optional<IntervalFigures> f = interval_figures(trace, kTicksPerSecond, scratch);
    ASSERT_TRUE(f.has_value());
    EXPECT_NEAR(f->median_ms, 2.0, 1e-6) << "measured to the previous read with movement";
    EXPECT_EQ(f->reports, 2u);

    const std::vector<TraceSample> one = reads(1, 5, [](int) { return 1000; });
    EXPECT_FALSE(interval_figures(one, kTicksPerSecond, scratch).has_value());
    EXPECT_FALSE(interval_figures(trace, 0, scratch).has_value());
    std::vector<WeightedInterval> too_small(1);
    EXPECT_FALSE(interval_figures(trace, kTicksPerSecond, too_small).has_value());
}

}  // namespace
}  // namespace vantrel

// Interval figures of a trace: per-report intervals weighted by the reports of each read.
#include "core/trace_figures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <utility>
#include <random>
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
        // Half the reports 0.9 ms apart, half 1.1 ms: the median is the mean of the middle two.
        {"0.9 / 1.1 ms alternation", reads(1001, 1, [](int i) { return i % 2 == 0 ? 1100 : 900; }), 1.0, 1.1,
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

// Exactly on the 25 % limit counts as within, one tick beyond it does not; with a median of
// 1.2 ms, 0.9 ms is on it (a float of each puts 0.9 outside).
TEST(IntervalFigures, the_25_percent_share_is_exact_at_its_limits) {
    struct Case {
        const char* what;
        int median_us, other_us;
        double within;
    };
    const Case cases[] = {
        {"1.25 x 1 ms", 1000, 1250, 100.0},
        {"0.75 x 1 ms", 1000, 750, 100.0},
        {"0.75 x 1.2 ms", 1200, 900, 100.0},
        {"1.25 x 1.2 ms", 1200, 1500, 100.0},
    };
    for (const Case& c : cases) {
        for (const int beyond : {0, 1}) {
            SCOPED_TRACE(std::string(c.what) + (beyond != 0 ? " and a tick further" : ""));
            // 60 intervals at the median, 40 at the other value.
            std::vector<TraceSample> trace = reads(101, 1, [&c](int i) { return i % 5 < 2 ? c.other_us : c.median_us; });
            const std::int64_t further = c.other_us > c.median_us ? 1 : -1;
            if (beyond != 0) {
                for (std::size_t i = 1; i < trace.size(); ++i) {
                    if (i % 5 < 2) {
                        for (std::size_t k = i; k < trace.size(); ++k) trace[k].ticks += further;
                    }
                }
            }
            std::vector<WeightedInterval> scratch(trace.size());
            const std::optional<IntervalFigures> f = interval_figures(trace, kTicksPerSecond, scratch);
            ASSERT_TRUE(f.has_value());
            EXPECT_NEAR(f->median_ms, c.median_us / 1000.0, 1e-12);
            EXPECT_NEAR(f->within_25_percent, beyond != 0 ? 60.0 : c.within, 1e-9);
        }
    }
}

// The weighted median: of an even count of reports, the mean of those at ranks n/2 and n/2 + 1.
TEST(IntervalFigures, the_median_of_an_even_count_of_reports_is_the_mean_of_the_middle_two) {
    // Reads 2 ms apart with one report each, and as many reports in reads of two 6 ms apart
    // (3 ms each): 1 ms short of and beyond the median of 2.5 ms.
    std::vector<TraceSample> trace = reads(21, 1, [](int) { return 2000; });
    std::vector<TraceSample> pairs = reads(10, 2, [](int) { return 6000; });
    const std::int64_t end = trace.back().ticks;
    for (TraceSample& s : pairs) {
        s.ticks += end;
        trace.push_back(s);
    }
    std::vector<WeightedInterval> scratch(trace.size());
    const std::optional<IntervalFigures> f = interval_figures(trace, kTicksPerSecond, scratch);
    ASSERT_TRUE(f.has_value());
    EXPECT_EQ(f->reports, 40u);
    EXPECT_NEAR(f->median_ms, 2.5, 1e-12);
    EXPECT_NEAR(f->p99_ms, 3.0, 1e-12);
    EXPECT_NEAR(f->within_25_percent, 100.0, 1e-12);
}

// Against the definition worked out in whole numbers, one report at a time, on random traces
// whose intervals often fall on or near the limits.
TEST(IntervalFigures, agree_with_exact_arithmetic_on_random_traces) {
    std::mt19937 random(7);
    std::uniform_int_distribution<std::int64_t> ticks(6000, 16000);
    std::uniform_int_distribution<std::uint32_t> records(1, 4);
    for (int pass = 0; pass < 300; ++pass) {
        SCOPED_TRACE(pass);
        std::vector<TraceSample> trace;
        std::int64_t t = 0;
        for (int i = 0; i < 40; ++i) {
            t += (ticks(random) / 500) * 500;  // on a 50 us grid, so that ties and limits are common
            TraceSample s;
            s.ticks = t;
            s.dx = 1;
            s.records = records(random);
            trace.push_back(s);
        }
        // Each report's interval as a fraction (ticks, records), sorted exactly.
        std::vector<std::pair<std::int64_t, std::int64_t>> each;
        for (std::size_t i = 1; i < trace.size(); ++i) {
            for (std::uint32_t r = 0; r < trace[i].records; ++r) each.emplace_back(trace[i].ticks - trace[i - 1].ticks, trace[i].records);
        }
        std::sort(each.begin(), each.end(), [](const auto& a, const auto& b) { return a.first * b.second < b.first * a.second; });
        const std::size_t n = each.size();
        const auto low = each[(n - 1) / 2], high = each[n / 2];
        // m = (a/b + c/d) / 2; x = t/r is within when 3m <= 4x <= 5m.
        const std::int64_t m_num = low.first * high.second + high.first * low.second, m_den = 2 * low.second * high.second;
        std::size_t within = 0;
        for (const auto& [x_num, x_den] : each) {
            if (3 * m_num * x_den <= 4 * x_num * m_den && 4 * x_num * m_den <= 5 * m_num * x_den) ++within;
        }
        std::vector<WeightedInterval> scratch(trace.size());
        const std::optional<IntervalFigures> f = interval_figures(trace, kTicksPerSecond, scratch);
        ASSERT_TRUE(f.has_value());
        EXPECT_EQ(f->within_25_percent, 100.0 * static_cast<double>(within) / static_cast<double>(n));
        EXPECT_NEAR(f->median_ms, static_cast<double>(m_num) / static_cast<double>(m_den) / 10'000.0, 1e-12);
    }
}

}  // namespace
}  // namespace vantrel

// Judging a pass from its trace: each reason alone and together, no false flag on steady passes
// at any common rate, and the figures of shape and speed.
#include "core/pass_judgement.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "handoff/input_stream.h"

namespace vantrel {
namespace {

constexpr std::int64_t kTicksPerSecond = 10'000'000;
constexpr std::int64_t kTicksPerMicrosecond = kTicksPerSecond / 1'000'000;

// Builds a trace read by read, the clock in microseconds.
class Trace {
public:
    // `count` reads `every_us` apart, each of `records` reports of (dx, dy).
    Trace& steady(int count, std::int64_t every_us, std::int64_t dx, std::int64_t dy, std::uint32_t records = 1) {
        for (int i = 0; i < count; ++i) read(every_us, dx, dy, records);
        return *this;
    }
    Trace& read(std::int64_t after_us, std::int64_t dx, std::int64_t dy, std::uint32_t records = 1,
                std::uint8_t flags = 0) {
        now_ticks_ += after_us * kTicksPerMicrosecond;
        TraceSample s;
        s.ticks = now_ticks_;
        s.dx = static_cast<std::int32_t>(dx * records);
        s.dy = static_cast<std::int32_t>(dy * records);
        s.records = records;
        s.largest_dx = static_cast<std::uint32_t>(std::llabs(dx));
        s.largest_dy = static_cast<std::uint32_t>(std::llabs(dy));
        s.flags = flags;
        samples_.push_back(s);
        return *this;
    }
    Trace& wait(std::int64_t us, std::int64_t and_ticks = 0) {
        now_ticks_ += us * kTicksPerMicrosecond + and_ticks;
        return *this;
    }
    const std::vector<TraceSample>& samples() const { return samples_; }

private:
    std::vector<TraceSample> samples_;
    std::int64_t now_ticks_ = 0;
};

PassJudgement judge(const std::vector<TraceSample>& samples) {
    std::vector<JudgeScratch> scratch(samples.size());
    return judge_trace(samples, kTicksPerSecond, scratch);
}

PassJudgement judge(const Trace& trace) { return judge(trace.samples()); }

std::string flag_names(std::uint8_t flags) {
    std::string out;
    for (std::uint8_t bit = 1; bit < 0x40; bit <<= 1) {
        if ((flags & bit) == 0) continue;
        if (!out.empty()) out += ", ";
        for (const wchar_t c : pass_flag_name(static_cast<PassFlag>(bit))) out += static_cast<char>(c);
    }
    return out.empty() ? "Clean" : out;
}

// Steady passes at every common rate, evenly or unevenly spaced or bunched in reads, are clean.
TEST(PassJudgement, a_steady_pass_is_clean_at_every_common_rate) {
    struct Case {
        const char* what;
        Trace trace;
    };
    Trace alternating;
    for (int i = 0; i < 300; ++i) alternating.read(i % 2 == 0 ? 900 : 1100, 4, 0);
    Trace bunched;  // 8 kHz read as 8 reports every millisecond
    bunched.steady(300, 1000, 1, 0, 8);
    Case cases[] = {
        {"125 Hz", Trace{}.steady(150, 8000, 30, 1)},
        {"250 Hz", Trace{}.steady(200, 4000, 20, 0)},
        {"500 Hz", Trace{}.steady(300, 2000, 10, -1)},
        {"1000 Hz", Trace{}.steady(400, 1000, 5, 0)},
        {"2000 Hz", Trace{}.steady(600, 500, 3, 0)},
        {"4000 Hz", Trace{}.steady(800, 250, 2, 0)},
        {"8000 Hz", Trace{}.steady(1600, 125, 1, 0)},
        {"0.9 / 1.1 ms alternation", alternating},
        {"8 reports a millisecond", bunched},
        {"diagonal up and left", Trace{}.steady(400, 1000, -3, -4)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const PassJudgement j = judge(c.trace);
        ASSERT_TRUE(j.judged);
        EXPECT_EQ(flag_names(j.flags), "Clean");
        EXPECT_NEAR(j.path_ratio, 1.0, 1e-9);
        EXPECT_LT(j.largest_distance, 1e-6);
        EXPECT_GT(j.peak_speed, 0.0);
        EXPECT_NEAR(j.peak_speed / j.mean_speed, 1.0, 0.15) << "steady: the fastest window is the mean";
    }
}

TEST(PassJudgement, names_each_fault_alone_and_together) {
    struct Case {
        const char* what;
        Trace trace;
        std::string verdict;
    };
    Trace l_shape;
    l_shape.steady(200, 1000, 5, 0).steady(200, 1000, 0, 5);
    Trace reversed;  // 400 counts out, 100 back
    reversed.steady(80, 1000, 5, 0).steady(20, 1000, -5, 0);
    Trace paused;  // a 200 ms hold inside a steady stream
    paused.steady(200, 1000, 5, 0).wait(200'000).steady(200, 1000, 5, 0);
    Trace saturated;  // five reports at the 8-bit limit among steady ones near it
    saturated.steady(100, 1000, 100, 0).steady(5, 1000, 127, 0).steady(100, 1000, 100, 0);
    Trace two_at_the_limit;
    two_at_the_limit.steady(100, 1000, 100, 0).steady(2, 1000, -128, 0).steady(100, 1000, 100, 0);
    Trace spike;
    spike.steady(100, 1000, 5, 0).read(1000, 60, 0).steady(100, 1000, 5, 0);
    Trace l_and_paused;
    l_and_paused.steady(200, 1000, 5, 0).wait(300'000).steady(200, 1000, 0, 5);
    Case cases[] = {
        {"L-shaped", l_shape, "Not straight"},
        {"out and back", reversed, "Reversed"},
        {"held", paused, "Paused"},
        {"at the report limit", saturated, "Saturated"},
        {"only two at the limit", two_at_the_limit, "Reversed"},
        {"one report far too long", spike, "Spike"},
        {"L-shaped and held", l_and_paused, "Not straight, Paused"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(flag_names(judge(c.trace).flags), c.verdict);
    }
}

TEST(PassJudgement, points_at_the_samples_behind_each_finding) {
    Trace t;
    t.steady(100, 1000, 100, 0).steady(4, 1000, 127, 0).steady(100, 1000, 100, 0).wait(100'000).steady(100, 1000, 100, 0);
    const PassJudgement j = judge(t);
    EXPECT_EQ(flag_names(j.flags), "Paused, Saturated");
    EXPECT_EQ(j.saturated_from, 100);
    EXPECT_EQ(j.saturated_to, 103);
    EXPECT_EQ(j.pause_at, 204) << "the first sample after the gap";
    EXPECT_EQ(j.spike_at, -1);
}

TEST(PassJudgement, jitter_and_rests_before_and_after_the_swipe_are_not_judged) {
    Trace t;
    for (int i = 0; i < 6; ++i) t.read(i == 3 ? 400'000 : 3000, i % 2 == 0 ? 1 : -1, 0);  // hand settling
    t.steady(400, 1000, 5, 0);
    t.wait(250'000).read(1000, 1, 0).read(1000, 30, 0);  // a rest and a twitch at the end
    const PassJudgement j = judge(t);
    EXPECT_EQ(flag_names(j.flags), "Clean");
}

TEST(PassJudgement, a_gap_next_to_a_folded_sample_is_not_a_pause) {
    Trace t;
    t.steady(200, 1000, 5, 0).wait(200'000).read(1000, 5, 0, 1, kSampleFolded).steady(200, 1000, 5, 0);
    EXPECT_EQ(flag_names(judge(t).flags), "Clean");
}

TEST(PassJudgement, shape_and_speed_figures_come_from_the_judged_part) {
    // 3-4-5: reads of (3, 4) a millisecond apart with a hump of 5 counts sideways and back. Of
    // 510 counts travelled the first and last 10.2 are not judged: the judged part runs from the
    // third read, at (9, 12) after 3 ms, to the fourth last, at (291, 388) after 99 ms.
    Trace t;
    t.steady(50, 1000, 3, 4).read(1000, -4, 3).read(1000, 4, -3).steady(50, 1000, 3, 4);
    const PassJudgement j = judge(t);
    ASSERT_TRUE(j.has_line && j.has_mean_speed && j.has_peak_speed);
    EXPECT_NEAR(j.largest_distance, 5.0, 1e-9);
    EXPECT_NEAR(j.path_ratio, 480.0 / 470.0, 1e-12);
    EXPECT_NEAR(j.mean_speed, 470.0 / 0.096, 1e-6);

    Trace faster_middle;
    faster_middle.steady(100, 1000, 5, 0).steady(30, 1000, 20, 0).steady(100, 1000, 5, 0);
    const PassJudgement f = judge(faster_middle);
    EXPECT_NEAR(f.peak_speed, 20'000.0, 1e-6) << "20 counts a millisecond over the fastest 10 ms";
    EXPECT_LT(f.mean_speed, f.peak_speed);

    // A figure beside "Clean" is one the check judged: a wobble 10 counts sideways and 5 back in
    // the last 2 % of 1000 travelled neither flags the pass nor shows as its distance from the
    // line (to (985, 5)): at most that of (980, 0), 980 * 5 / |(985, 5)|.
    Trace wobble_at_the_end;
    wobble_at_the_end.steady(985, 1000, 1, 0).steady(10, 1000, 0, 1).steady(5, 1000, 0, -1);
    const PassJudgement w = judge(wobble_at_the_end);
    EXPECT_EQ(flag_names(w.flags), "Clean");
    EXPECT_NEAR(w.largest_distance, 980.0 * 5.0 / std::hypot(985.0, 5.0), 1e-9);
}

TEST(PassJudgement, nothing_is_judged_without_movement_a_clock_or_room) {
    TraceSample reports_without_counts;
    reports_without_counts.ticks = 10'000;
    reports_without_counts.records = 3;
    TraceSample counts_without_reports;
    counts_without_reports.ticks = 20'000;
    counts_without_reports.dx = 40;
    counts_without_reports.dy = -7;
    // Neither has both records and counts, though the counts add up to a length.
    const std::vector<TraceSample> unmoved{reports_without_counts, counts_without_reports, reports_without_counts};
    EXPECT_FALSE(judge(unmoved).judged);
    EXPECT_FALSE(judge(std::vector<TraceSample>{}).judged);

    Trace some;
    some.steady(10, 1000, 5, 0);
    std::vector<JudgeScratch> scratch(some.samples().size());
    EXPECT_FALSE(judge_trace(some.samples(), 0, scratch).judged);
    std::vector<JudgeScratch> small(1);
    EXPECT_FALSE(judge_trace(some.samples(), kTicksPerSecond, small).judged);
}

// Out and back: no line, so nothing that needs one, but every check that does not.
TEST(PassJudgement, a_pass_that_ends_where_it_began_is_judged_without_a_line) {
    // 1000 counts out, a hold, and back: 500, a spike of 60, three at the report limit, 59.
    Trace home;
    home.steady(200, 1000, 5, 0).wait(200'000).steady(100, 1000, -5, 0).read(1000, -60, 0)
        .steady(3, 1000, -127, 0).steady(11, 1000, -5, 0).read(1000, -4, 0);
    const PassJudgement j = judge(home);
    ASSERT_TRUE(j.judged);
    EXPECT_FALSE(j.has_line);
    EXPECT_FALSE(j.has_mean_speed);
    EXPECT_EQ(j.largest_distance, 0.0);
    EXPECT_TRUE(j.has_peak_speed);
    EXPECT_EQ(flag_names(j.flags), "Paused, Saturated, Spike");
    EXPECT_EQ(j.pause_at, 200);
}

TEST(PassJudgement, a_trace_with_summed_counts_but_no_moving_read_reads_nothing_out_of_bounds) {
    // Counts on reads without records and records on reads without counts.
    std::vector<TraceSample> trace(4);
    for (std::size_t i = 0; i < trace.size(); ++i) {
        trace[i].ticks = static_cast<std::int64_t>(i) * 10'000;
        if (i % 2 == 0) {
            trace[i].dx = 9;
        } else {
            trace[i].records = 2;
        }
    }
    const PassJudgement j = judge(trace);
    EXPECT_FALSE(j.judged);
    EXPECT_EQ(j.flags, 0);
}

// One count (or one clock tick) either side of each limit, and exactly on it.
TEST(PassJudgement, each_threshold_cuts_exactly_where_it_says) {
    struct Case {
        const char* what;
        Trace trace;
        std::string verdict;
    };
    // 500 counts, `d` counts sideways one at a time, 500 counts, and back: d from a 1000 line.
    const auto sideways = [](std::int64_t d) {
        return Trace{}.steady(500, 1000, 1, 0).steady(static_cast<int>(d), 1000, 0, 1).steady(500, 1000, 1, 0)
            .steady(static_cast<int>(d), 1000, 0, -1);
    };
    // 1000 counts net with `k` of them run back in the middle.
    const auto back = [](int k) {
        return Trace{}.steady(500, 1000, 1, 0).steady(k, 1000, -1, 0).steady(500 + k, 1000, 1, 0);
    };
    // Reads 1 ms apart with one gap of `us` and `ticks` in the middle.
    const auto gap = [](std::int64_t us, std::int64_t ticks) {
        return Trace{}.steady(500, 1000, 1, 0).wait(us, ticks).read(0, 1, 0).steady(499, 1000, 1, 0);
    };
    // Reads alternately 10 and 30 ms apart and one gap of `us` and `ticks`: 100 gaps of 10 ms,
    // 99 of 30 and the long one, so the median is the mean of 10 and 30 ms.
    const auto uneven_gap = [](std::int64_t us, std::int64_t ticks) {
        Trace t;
        for (int i = 0; i < 100; ++i) t.read(i % 2 == 0 ? 30'000 : 10'000, 1, 0);
        t.wait(us, ticks).read(0, 1, 0);
        for (int i = 0; i < 100; ++i) t.read(i % 2 == 0 ? 10'000 : 30'000, 1, 0);
        return t;
    };
    const auto limit_run = [](int n) {
        return Trace{}.steady(100, 1000, 100, 0).steady(n, 1000, 127, 0).steady(100, 1000, 100, 0);
    };
    // One read of `size` among reads of one count: a median of 1.
    const auto one_long = [](std::int64_t size) {
        return Trace{}.steady(100, 1000, 1, 0).read(1000, size, 0).steady(100, 1000, 1, 0);
    };
    // Among reads of 1 and 3 counts in turn, twenty neighbours with a median of 2.
    const auto among_ones_and_threes = [](std::int64_t size) {
        Trace t;
        for (int i = 0; i < 100; ++i) t.read(1000, i % 2 == 0 ? 1 : 3, 0);
        t.read(1000, size, 0);
        for (int i = 0; i < 100; ++i) t.read(1000, i % 2 == 0 ? 1 : 3, 0);
        return t;
    };
    const auto neighbours = [](int before, int after) {
        return Trace{}.steady(before, 1000, 1, 0).read(1000, 9, 0).steady(after, 1000, 1, 0);
    };
    Case cases[] = {
        {"9 from the line of 1000", sideways(9), "Clean"},
        {"10 from the line of 1000", sideways(10), "Clean"},
        {"11 from the line of 1000", sideways(11), "Not straight"},
        {"9 of 1000 back", back(9), "Clean"},
        {"10 of 1000 back", back(10), "Clean"},
        {"11 of 1000 back", back(11), "Reversed"},
        {"a gap of 50 ms less a tick", gap(50'000, -1), "Clean"},
        {"a gap of 50 ms", gap(50'000, 0), "Clean"},
        {"a gap of 50 ms and a tick", gap(50'000, 1), "Paused"},
        {"3 x the 20 ms median less a tick", uneven_gap(60'000, -1), "Clean"},
        {"3 x the 20 ms median", uneven_gap(60'000, 0), "Clean"},
        {"3 x the 20 ms median and a tick", uneven_gap(60'000, 1), "Paused"},
        {"two at the report limit", limit_run(2), "Clean"},
        {"three at the report limit", limit_run(3), "Saturated"},
        {"7 x the neighbours' median", one_long(7), "Clean"},
        {"8 x the neighbours' median", one_long(8), "Clean"},
        {"9 x the neighbours' median", one_long(9), "Spike"},
        {"8 x the mean of the middle two, less one", among_ones_and_threes(15), "Clean"},
        {"8 x the mean of the middle two", among_ones_and_threes(16), "Clean"},
        {"8 x the mean of the middle two, and one", among_ones_and_threes(17), "Spike"},
        {"four neighbours", neighbours(2, 2), "Clean"},
        {"five neighbours", neighbours(2, 3), "Spike"},
    };
    for (const Case& c : cases) EXPECT_EQ(flag_names(judge(c.trace).flags), c.verdict) << c.what;
}

// The first and last 2 % of the distance travelled are not judged for a pause or a spike; a
// saturated run and the distance travelled count everywhere.
TEST(PassJudgement, the_edges_are_two_per_cent_of_the_distance_travelled) {
    struct Case {
        const char* what;
        Trace trace;
        std::string verdict;
    };
    // 1000 reads of one count; a 100 ms hold after the read that ends `at` counts along.
    const auto hold_after = [](int at) {
        return Trace{}.steady(at, 1000, 1, 0).wait(100'000).steady(1000 - at, 1000, 1, 0);
    };
    // 991 reads of one count and one of 9 that ends `at` counts along: 1000 in all.
    const auto spike_ending = [](int at) {
        return Trace{}.steady(at - 9, 1000, 1, 0).read(1000, 9, 0).steady(1000 - at, 1000, 1, 0);
    };
    // Out and back along the same line: the edges lie at both ends of the path walked, not
    // of the (zero) length, so the hold 20 counts in is judged and the one at 19 is not.
    const auto out_and_back_hold_after = [](int at) {
        return Trace{}.steady(at, 1000, 1, 0).wait(100'000).steady(500 - at, 1000, 1, 0).steady(500, 1000, -1, 0);
    };
    Case cases[] = {
        {"hold at 19 of 1000", hold_after(19), "Clean"},
        {"hold at 20 of 1000", hold_after(20), "Paused"},
        {"hold at 980 of 1000", hold_after(980), "Paused"},
        {"hold at 981 of 1000", hold_after(981), "Clean"},
        {"spike ending at 19", spike_ending(19), "Clean"},
        {"spike ending at 20", spike_ending(20), "Spike"},
        {"spike ending at 980", spike_ending(980), "Spike"},
        {"spike ending at 981", spike_ending(981), "Clean"},
        {"out and back, hold at 19", out_and_back_hold_after(19), "Clean"},
        {"out and back, hold at 20", out_and_back_hold_after(20), "Paused"},
        {"three at the limit at the very start",
         Trace{}.steady(3, 1000, 127, 0).steady(2000, 1000, 100, 0), "Saturated"},
        {"three at the limit at the very end",
         Trace{}.steady(2000, 1000, 100, 0).steady(3, 1000, 127, 0), "Saturated"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(flag_names(judge(c.trace).flags), c.verdict);
    }
}

// The fastest window by brute force: every pair of moving reads in the judged part at least
// 10 ms and two intervals apart.
std::optional<double> brute_force_peak(const std::vector<TraceSample>& trace) {
    struct Point {
        double ticks, walked;
    };
    std::vector<Point> moving;
    double travelled = 0.0;
    for (const TraceSample& s : trace) {
        if (s.records == 0 || (s.dx == 0 && s.dy == 0)) continue;
        travelled += std::hypot(static_cast<double>(s.dx), static_cast<double>(s.dy));
        moving.push_back({static_cast<double>(s.ticks - trace.front().ticks), travelled});
    }
    const double edge = 0.02 * travelled;
    const double window = 0.010 * static_cast<double>(kTicksPerSecond);
    std::optional<double> best;
    for (std::size_t a = 0; a < moving.size(); ++a) {
        if (moving[a].walked < edge || moving[a].walked > travelled - edge) continue;
        for (std::size_t b = a + 2; b < moving.size(); ++b) {
            if (moving[b].walked > travelled - edge) break;
            const double span = moving[b].ticks - moving[a].ticks;
            if (span < window) continue;
            const double speed = (moving[b].walked - moving[a].walked) / span * static_cast<double>(kTicksPerSecond);
            if (!best || speed > *best) best = speed;
        }
    }
    return best;
}

TEST(PassJudgement, the_peak_speed_is_the_fastest_window_of_any_length) {
    // A burst of 100 counts half a millisecond after a read that follows a 30 ms gap: the
    // fastest window runs from that read 10.5 ms to the second read after 10 ms without
    // movement, though a start at the burst is allowed too (10 ms, two intervals) and closer.
    Trace burst;
    burst.steady(20, 1000, 1, 0).read(30'000, 1, 0).read(500, 100, 0).read(9000, 1, 0).read(1000, 1, 0)
        .steady(20, 1000, 1, 0);
    const PassJudgement b = judge(burst);
    ASSERT_TRUE(b.has_peak_speed);
    EXPECT_NEAR(b.peak_speed, 102.0 / 0.0105, 1e-6);

    // Random passes with uneven intervals (now and then a long one, or several reads at once).
    std::mt19937 random(20240611);
    std::uniform_int_distribution<int> kind(0, 9);
    std::uniform_int_distribution<std::int64_t> short_gap(0, 3000), long_gap(3000, 40'000), step(-3, 12);
    for (int pass = 0; pass < 200; ++pass) {
        SCOPED_TRACE(pass);
        Trace t;
        const int reads = 20 + pass;
        for (int i = 0; i < reads; ++i) {
            const int k = kind(random);
            t.read(k == 0 ? long_gap(random) : short_gap(random), step(random), k == 1 ? 0 : step(random),
                   k == 2 ? 3 : 1);
        }
        const PassJudgement j = judge(t);
        const std::optional<double> expected = brute_force_peak(t.samples());
        ASSERT_EQ(j.has_peak_speed, expected.has_value());
        if (expected) {
            EXPECT_NEAR(j.peak_speed, *expected, 1e-9 * *expected);
        }
    }
}

TEST(PassJudgement, report_limits_are_those_of_8_12_and_16_bit_reports) {
    for (const std::uint32_t m : {127u, 128u, 2047u, 2048u, 32767u, 32768u}) EXPECT_TRUE(at_report_limit(m)) << m;
    for (const std::uint32_t m : {0u, 126u, 129u, 255u, 2046u, 4095u, 32766u, 65535u}) EXPECT_FALSE(at_report_limit(m)) << m;
}

}  // namespace
}  // namespace vantrel

// Judging a pass from its trace: each reason alone and together, no false flag on steady passes
// at any common rate, and the figures of shape and speed.
#include "core/pass_judgement.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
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
        now_us_ += after_us;
        TraceSample s;
        s.ticks = now_us_ * kTicksPerMicrosecond;
        s.dx = dx * records;
        s.dy = dy * records;
        s.records = records;
        s.largest_dx = static_cast<std::uint32_t>(std::llabs(dx));
        s.largest_dy = static_cast<std::uint32_t>(std::llabs(dy));
        s.flags = flags;
        samples_.push_back(s);
        return *this;
    }
    Trace& wait(std::int64_t us) {
        now_us_ += us;
        return *this;
    }
    const std::vector<TraceSample>& samples() const { return samples_; }

private:
    std::vector<TraceSample> samples_;
    std::int64_t now_us_ = 0;
};

PassJudgement judge(const Trace& trace) {
    std::vector<float> scratch(trace.samples().size());
    return judge_trace(trace.samples(), kTicksPerSecond, scratch);
}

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

TEST(PassJudgement, shape_and_speed_figures) {
    // 3-4-5: 100 reads of (3, 4) a millisecond apart, then a hump of 40 counts sideways and back.
    Trace t;
    t.steady(50, 1000, 3, 4).read(1000, -4, 3).read(1000, 4, -3).steady(50, 1000, 3, 4);
    const PassJudgement j = judge(t);
    EXPECT_NEAR(j.largest_distance, 5.0, 1e-9);
    EXPECT_NEAR(j.path_ratio, (500.0 + 10.0) / 500.0, 1e-9);
    // 500 counts over the 101 ms from the first read to the last.
    EXPECT_NEAR(j.mean_speed, 500.0 / 0.101, 1e-6);

    Trace faster_middle;
    faster_middle.steady(100, 1000, 5, 0).steady(30, 1000, 20, 0).steady(100, 1000, 5, 0);
    const PassJudgement f = judge(faster_middle);
    EXPECT_NEAR(f.peak_speed, 20'000.0, 1e-6) << "20 counts a millisecond over the fastest 10 ms";
    EXPECT_LT(f.mean_speed, f.peak_speed);
}

TEST(PassJudgement, nothing_is_judged_without_movement_a_clock_or_room) {
    Trace none;
    none.steady(10, 1000, 5, 0).steady(10, 1000, -5, 0);  // back where it started: no line
    EXPECT_FALSE(judge(none).judged);
    Trace some;
    some.steady(10, 1000, 5, 0);
    std::vector<float> scratch(some.samples().size());
    EXPECT_FALSE(judge_trace(some.samples(), 0, scratch).judged);
    std::vector<float> small(1);
    EXPECT_FALSE(judge_trace(some.samples(), kTicksPerSecond, small).judged);
}

TEST(PassJudgement, report_limits_are_those_of_8_12_and_16_bit_reports) {
    for (const std::uint32_t m : {127u, 128u, 2047u, 2048u, 32767u, 32768u}) EXPECT_TRUE(at_report_limit(m)) << m;
    for (const std::uint32_t m : {0u, 126u, 129u, 255u, 2046u, 4095u, 32766u, 65535u}) EXPECT_FALSE(at_report_limit(m)) << m;
}

}  // namespace
}  // namespace vantrel

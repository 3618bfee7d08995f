/*
 * Pins the rules for passes: how one is made from totals and times, what is worked out from it,
 * how a PassStore numbers and drops them, and which of them the statistics count. Passes made by
 * make_pass or calibration_pass are adjusted field by field where a case needs a pause, a second
 * device or a speed, then handed to the function under test. Expected figures are written out or
 * worked out here by a separate formula, so a wrong formula cannot confirm itself. The tests share
 * constants and helpers but no mutable state, so their order does not matter.
 */
#include "core/passes.h"

#include "core/measurement_math.h"

#include <gtest/gtest.h>

#include "core/pass_cases.h"

#include <cmath>
#include <cstdint>
#include <optional>
#include <vector>

namespace vantrel {
namespace {

// Passes from measurement_pass run from tick 0 to this tick, so they last exactly one second.
constexpr std::int64_t kTicksPerSecond = 10'000'000;

using test::calibration_pass;

// Dereferences the result without a check, which holds because the second argument says the
// recording moved; with false there, make_pass returns nothing. The batches are empty, so use it
// where totals, number and mode matter, not reports or rate.
Pass measurement_pass(double x, double y) {
    return *make_pass(MeasureMode::measurement, true, x, y, 0, kTicksPerSecond, BatchStamps{},
                      kTicksPerSecond, 10, 800);
}

// Screen y grows downwards, so (0, -5) is a move up and gives 90. A move to the left is tried with
// both signs of zero, because negating 0.0 gives -0.0, and atan2(-0.0, -5) is -180 degrees where
// 180 is wanted.
TEST(Passes, direction_is_counter_clockwise_on_screen_with_up_positive) {
    struct Case {
        double x, y, degrees;
    };
    const Case cases[] = {
        {5, 0, 0},     {0, -5, 90},    {-5, 0, 180},  {-5, -0.0, 180}, {0, 5, -90},
        {3, -3, 45},   {-3, 3, -135},  {-3, -3, 135}, {3, 3, -45},     {1000, -1, 0.0572957},
    };
    for (const Case& c : cases) {
        EXPECT_NEAR(direction_degrees(c.x, c.y), c.degrees, 1e-6) << c.x << ", " << c.y;
    }
}

// The statistics cases stand for recordings only if their totals point where their direction says.
TEST(Passes, calibration_cases_point_where_their_direction_says) {
    // 180 is the delicate direction: if rounding left total_y a hair above zero, the angle would
    // come out near -180 and miss by 360 degrees, far beyond the tolerance.
    for (const double direction : {0.0, 20.0, 45.0, 90.0, 110.0, 177.0, 180.0, -3.0, -70.0, -90.0, -160.0}) {
        const Pass p = calibration_pass(1600, direction);
        EXPECT_NEAR(direction_degrees(p.total_x, p.total_y), direction, 1e-9) << direction;
        EXPECT_NEAR(measured_distance_counts(p.total_x, p.total_y), p.length, 1e-6) << direction;
    }
}

// Whether a pass exists depends on the moved argument, not on the totals. Judging by the totals
// would lose a recording that went out and came back, since its sums cancel to zero.
TEST(Passes, a_recording_that_moved_is_a_pass_whatever_its_net_distance) {
    EXPECT_FALSE(make_pass(MeasureMode::calibration, false, 0.0, 0.0, 0, kTicksPerSecond, BatchStamps{},
                           kTicksPerSecond, 10, 800));
    EXPECT_TRUE(make_pass(MeasureMode::calibration, true, 0.0, -1.0, 0, kTicksPerSecond, BatchStamps{},
                          kTicksPerSecond, 10, 800));
    const std::optional<Pass> back = make_pass(MeasureMode::calibration, true, 0.0, 0.0, 0, kTicksPerSecond,
                                               BatchStamps{}, kTicksPerSecond, 10, 800);
    ASSERT_TRUE(back) << "out and back to the same spot";
    EXPECT_TRUE(no_net_distance(*back));
    // The pass exists and can be shown, but zero counts over a known distance would read as 0 DPI
    // and drag the mean down, so the calibration statistics refuse it.
    EXPECT_TRUE(never_in_calibration_statistics(*back));
}

// The way out is taken as half the distance travelled, and the return error is the net distance as
// a share of it. Ending 12 counts away after 2012 travelled gives 12 / 1006, about 1.19 %. The
// limit is strict: 100 after 2000 is exactly a tenth and gives no return. With no path known there
// is no way out to divide by, so the result is empty too.
TEST(Passes, a_pass_that_comes_back_within_a_tenth_of_its_way_out_gives_its_return) {
    struct Case {
        const char* what;
        double x, y, travelled;
        bool has_return;
        double percent;
    };
    const Case cases[] = {
        {"exactly back", 0, 0, 2000, true, 0.0},
        {"short of the start", 12, 0, 2012, true, 12.0 / 1006.0 * 100.0},
        {"past the start, on both axes", -3, 4, 2005, true, 5.0 / 1002.5 * 100.0},
        {"just under a tenth", 99.9, 0, 2099.9, true, 99.9 / 1049.95 * 100.0},
        {"a tenth exactly", 100, 0, 2000, false, 0},
        {"a swipe", 1000, 0, 1000, false, 0},
        {"no path known", 0, 0, 0, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Pass p = measurement_pass(c.x, c.y);
        // Set by hand, because these passes are made from totals alone and have no samples from
        // which a path could be worked out.
        p.judgement.judged = true;
        p.judgement.travelled = c.travelled;
        const std::optional<ReturnError> back = return_error(p);
        ASSERT_EQ(back.has_value(), c.has_return);
        if (!back) continue;
        EXPECT_DOUBLE_EQ(back->net_counts, std::hypot(c.x, c.y));
        EXPECT_DOUBLE_EQ(back->way_out_counts, c.travelled / 2);
        EXPECT_NEAR(back->percent, c.percent, 1e-9);
    }
}

TEST(Passes, pass_holds_totals_length_direction_duration_reports_and_rate) {
    BatchStamps batches;
    // 501 batches of one report, 1 ms apart. The first one only starts the clock for the rate: 500
    // later reports over 0.5 s give 1000 Hz, while counting all 501 would give 1002.
    for (int ms = 0; ms <= 500; ++ms) batches.add_batch(ms * (kTicksPerSecond / 1000), 1);
    // Start and stop are 15,000,000 ticks apart, hence 1.5 s. The batches span only 0.5 s and lie
    // outside these ticks, which shows that the duration comes from the start and stop and the
    // rate from the batches alone.
    const std::optional<Pass> p = make_pass(MeasureMode::calibration, true, 3000, -4000, 20'000'000,
                                            35'000'000, batches, kTicksPerSecond, 10, 1600);
    ASSERT_TRUE(p);
    // A pass has number 0 until a store adds it; stores count from 1.
    EXPECT_EQ(p->number, 0u);
    EXPECT_EQ(p->mode, MeasureMode::calibration);
    EXPECT_EQ(p->total_x, 3000.0);
    EXPECT_EQ(p->total_y, -4000.0);
    EXPECT_EQ(p->length, 5000.0);
    EXPECT_NEAR(p->direction_degrees, 53.130102, 1e-6);
    EXPECT_DOUBLE_EQ(p->duration_seconds, 1.5);
    EXPECT_EQ(p->report_count, 501u);
    ASSERT_TRUE(p->rate);
    EXPECT_DOUBLE_EQ(p->rate->hertz, 1000.0);
    EXPECT_EQ(p->calibration_distance_cm, 10);
    EXPECT_EQ(p->reference_dpi, 1600);
    // 5000 counts over 10 cm, as the calibration view computes it.
    EXPECT_DOUBLE_EQ(calibrated_dpi(*p), 1270.0);
    // 5000 / 10 * 2.54 is 1270 DPI, which is 27 % above 1000. The reference is the one passed in,
    // not the pass's own 1600, against which the same pass is 20.625 % low.
    EXPECT_NEAR(dpi_deviation_percent(*p, 1000), 27.0, 1e-9);
    EXPECT_NEAR(dpi_deviation_percent(*p, 1600), -20.625, 1e-9);
}

// Horizontal covers 20 degrees either side of 0 and of 180, vertical the same around 90 and -90.
// The cases sit on each limit and a millionth beyond it. Diagonals such as 45 belong to neither
// axis.
TEST(Passes, axes_take_directions_within_twenty_degrees_inclusive) {
    struct Case {
        double degrees;
        bool horizontal, vertical;
    };
    const Case cases[] = {
        {0, true, false},       {20, true, false},        {-20, true, false},
        {20.000001, false, false}, {-20.000001, false, false}, {45, false, false},
        {160, true, false},     {-160, true, false},      {159.999999, false, false},
        {180, true, false},     {70, false, true},        {110, false, true},
        {-70, false, true},     {-110, false, true},      {90, false, true},
        {-90, false, true},     {69.999999, false, false}, {110.000001, false, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(is_horizontal(c.degrees), c.horizontal) << c.degrees;
        EXPECT_EQ(is_vertical(c.degrees), c.vertical) << c.degrees;
    }
}

TEST(PassStore, numbers_from_one_and_keeps_the_newest_thousand) {
    static_assert(PassStore::kCapacity == 1000);
    PassStore store;
    // 2500 passes go round the store twice and stop half way through a third round, so an index
    // that is right only at a full round would show. Numbers 1501 to 2500 remain.
    const int added = 2 * static_cast<int>(PassStore::kCapacity) + 500;
    for (int i = 1; i <= added; ++i) {
        EXPECT_EQ(store.add(measurement_pass(i, 0)), static_cast<std::uint32_t>(i));
    }
    ASSERT_EQ(store.size(), PassStore::kCapacity);
    for (std::size_t i = 0; i < store.size(); ++i) {
        EXPECT_EQ(store.newest(i).number, static_cast<std::uint32_t>(added) - i);
        EXPECT_EQ(store.newest(i).total_x, static_cast<double>(added) - static_cast<double>(i));
    }
    // The room in the destination limits the copy: three slots receive 2500, 2499 and 2498, and
    // the return value says how many were filled.
    Pass out[3];
    EXPECT_EQ(store.copy_newest_first(out), 3u);
    EXPECT_EQ(out[0].number, static_cast<std::uint32_t>(added));
    EXPECT_EQ(out[2].number, static_cast<std::uint32_t>(added) - 2);
}

TEST(PassStore, deletes_selected_passes_and_numbering_goes_on) {
    PassStore store;
    constexpr auto kLast = static_cast<std::uint32_t>(PassStore::kCapacity) + 30;
    for (std::uint32_t i = 1; i <= kLast; ++i) store.add(measurement_pass(static_cast<int>(i), 0));  // wrapped: oldest is 31
    // The oldest kept, one in the middle, the newest, and a number that was never given out. The
    // last one is ignored rather than counted, so remove reports 3.
    const std::uint32_t selected[] = {31, 77, kLast, kLast + 400};
    EXPECT_EQ(store.remove(selected), 3u);
    ASSERT_EQ(store.size(), PassStore::kCapacity - 3);
    std::vector<std::uint32_t> numbers;
    for (std::size_t i = 0; i < store.size(); ++i) numbers.push_back(store.newest(i).number);
    std::vector<std::uint32_t> expected;
    // Counts down from 1029 to 32, leaving out 77, which makes 997 numbers. The order has to
    // survive the removal, not just the set. The unsigned counter stops well above zero, so it
    // cannot wrap.
    for (std::uint32_t n = kLast - 1; n >= 32; --n) {
        if (n != 77) expected.push_back(n);
    }
    EXPECT_EQ(numbers, expected);
    // The newest pass, 1030, has just been deleted, yet the next one is 1031. Taking the next
    // number from the newest pass still held would give 1030 to a second pass.
    EXPECT_EQ(store.add(measurement_pass(1, 1)), kLast + 1);
    EXPECT_EQ(store.newest(0).number, kLast + 1);
    EXPECT_EQ(store.newest(1).number, kLast - 1);
}

TEST(PassStore, clear_empties_and_numbering_goes_on) {
    PassStore store;
    for (int i = 1; i <= 5; ++i) store.add(measurement_pass(i, 0));
    store.clear();
    EXPECT_TRUE(store.empty());
    // Numbers 1 to 5 went before the clear, so 6 follows; an emptied store does not start again at
    // 1.
    EXPECT_EQ(store.add(measurement_pass(7, 0)), 6u);
    EXPECT_EQ(store.size(), 1u);
    EXPECT_EQ(store.newest(0).total_x, 7.0);
}

// With no samples only the count is compared, since a mean of nothing has no value to expect. An
// empty sd demands that the summary has none either. A failed ASSERT leaves this helper, not the
// test that called it.
void expect_summary(const SampleSummary& s, std::uint32_t n, double mean,
                    std::optional<double> sd, const char* what) {
    EXPECT_EQ(s.n, n) << what;
    if (n == 0) return;
    EXPECT_NEAR(s.mean, mean, 1e-9) << what;
    ASSERT_EQ(s.standard_deviation.has_value(), sd.has_value()) << what;
    if (sd) {
        EXPECT_NEAR(*s.standard_deviation, *sd, 1e-9) << what;
    }
}

// The textbook formula, apart from the running one the program uses.
double two_pass_sd(std::vector<double> values) {
    double mean = 0.0;
    for (const double v : values) mean += v;
    mean /= static_cast<double>(values.size());
    double squares = 0.0;
    for (const double v : values) squares += (v - mean) * (v - mean);
    // Divides by n - 1, so it needs at least two values; one value would give 0 / 0.
    return std::sqrt(squares / static_cast<double>(values.size() - 1));
}

TEST(PassStatistics, calibration_overall_and_by_axis) {
    struct Case {
        const char* name;
        std::vector<Pass> passes;
        // Each summary is count, mean and standard deviation; an empty one stands for an axis
        // without passes.
        SampleSummary all, x, y;
        std::optional<double> ratio;
    };
    // The deviations are -3, -1, 1 and 3, their squares add up to 20, and 20 is divided by n - 1 =
    // 3.
    const double sd_4 = std::sqrt(20.0 / 3.0);  // 1596, 1598, 1600, 1602 around 1599
    // In the case with both axes, 1600, 1610 and 1605 count for x (mean 1605, SD 5), 1500 and 1510
    // for y, and the 2000 at 45 degrees only for the overall figure. The ratio, 1605 / 1505, needs
    // passes on both axes; elsewhere it is empty.
    const Case cases[] = {
        {"one pass: no spread", {calibration_pass(1598.2, 0)}, {1, 1598.2, std::nullopt},
         {1, 1598.2, std::nullopt}, {}, std::nullopt},
        {"all on the x axis",
         {calibration_pass(1596, 0), calibration_pass(1598, 180), calibration_pass(1600, -3),
          calibration_pass(1602, 177)},
         {4, 1599, sd_4}, {4, 1599, sd_4}, {}, std::nullopt},
        {"all on the y axis", {calibration_pass(1500, 90), calibration_pass(1510, -90)},
         {2, 1505, std::sqrt(50.0)}, {}, {2, 1505, std::sqrt(50.0)}, std::nullopt},
        {"exactly 20 degrees off each axis, and one in between",
         {calibration_pass(1600, 20), calibration_pass(1610, -160), calibration_pass(1605, 0),
          calibration_pass(1500, 110), calibration_pass(1510, -70), calibration_pass(2000, 45)},
         {6, 9825.0 / 6.0, two_pass_sd({1600, 1610, 1605, 1500, 1510, 2000})}, {3, 1605, 5.0}, {2, 1505, std::sqrt(50.0)},
         1605.0 / 1505.0},
        {"measurement passes do not count",
         {measurement_pass(5000, 0), calibration_pass(1600, 90)}, {1, 1600, std::nullopt}, {},
         {1, 1600, std::nullopt}, std::nullopt},
    };
    for (const Case& c : cases) {
        const CalibrationStatistics s = calibration_statistics(c.passes);
        expect_summary(s.all, c.all.n, c.all.mean, c.all.standard_deviation, c.name);
        expect_summary(s.x_axis, c.x.n, c.x.mean, c.x.standard_deviation, c.name);
        expect_summary(s.y_axis, c.y.n, c.y.mean, c.y.standard_deviation, c.name);
        ASSERT_EQ(s.x_to_y_ratio.has_value(), c.ratio.has_value()) << c.name;
        if (c.ratio) {
            EXPECT_NEAR(*s.x_to_y_ratio, *c.ratio, 1e-12) << c.name;
        }
    }
}

TEST(PassStatistics, spread_is_deviation_over_mean_and_absent_for_one_pass) {
    const Pass four[] = {calibration_pass(1596, 0), calibration_pass(1598, 0),
                         calibration_pass(1600, 0), calibration_pass(1602, 0)};
    const std::optional<double> spread = calibration_statistics(four).all.spread_percent();
    ASSERT_TRUE(spread);
    EXPECT_NEAR(*spread, std::sqrt(20.0 / 3.0) / 1599.0 * 100.0, 1e-12);
    EXPECT_FALSE(calibration_statistics(std::span(four, 1)).all.spread_percent());

    // Two equal passes have a spread, and it is zero; one pass has none at all. Callers can tell
    // "no scatter" from "not known".
    const Pass same[] = {calibration_pass(800, 0), calibration_pass(800, 0)};
    ASSERT_TRUE(calibration_statistics(same).all.spread_percent());
    EXPECT_EQ(*calibration_statistics(same).all.spread_percent(), 0.0);
}

// Counts become lengths through the DPI: 4000 / 800 * 2.54 is 12.7 cm. Each axis keeps its sign,
// so y averages -2.54 and not its size. The calibration pass at the end must not count, whichever
// unit is asked for.
TEST(PassStatistics, measurement_in_the_current_unit) {
    const Pass passes[] = {measurement_pass(4000, -800), measurement_pass(4100, -800),
                           measurement_pass(3900, -800), calibration_pass(1600, 0)};
    // At 800 DPI: 12.7, 13.0175 and 12.3825 cm; -2.54 cm three times.
    const MeasurementStatistics cm = measurement_statistics(passes, 800, OutputUnit::cm);
    expect_summary(cm.x, 3, 12.7, 0.3175, "x in cm");
    expect_summary(cm.y, 3, -2.54, 0.0, "y in cm");
    const MeasurementStatistics raw = measurement_statistics(passes, 800, OutputUnit::raw);
    expect_summary(raw.x, 3, 4000, 100, "x raw");
    const MeasurementStatistics one = measurement_statistics(std::span(passes, 1), 800, OutputUnit::mm);
    expect_summary(one.x, 1, 127, std::nullopt, "one pass in mm");
    // Only the calibration pass is handed over here, which leaves nothing to measure.
    EXPECT_EQ(measurement_statistics(std::span(passes + 3, 1), 800, OutputUnit::cm).x.n, 0u);
}

// The devices field holds one bit for each device. Two set bits, adjacent or not (0b11, 0b101),
// make a pass mixed; a single bit other than the lowest (0b10) does not. Each mode has its own
// statistics function, so each gets a mixed pass to leave out.
TEST(PassStatistics, leave_out_passes_that_more_than_one_device_moved) {
    Pass mixed_calibration = calibration_pass(1000, 0);
    mixed_calibration.devices = 0b11;
    Pass mixed_measurement = measurement_pass(9000, 0);
    mixed_measurement.devices = 0b101;
    Pass single = calibration_pass(1600, 0);
    single.devices = 0b10;
    const Pass passes[] = {calibration_pass(1600, 90), single, mixed_calibration, measurement_pass(4000, 0),
                           mixed_measurement};
    const CalibrationStatistics c = calibration_statistics(passes);
    expect_summary(c.all, 2, 1600, 0.0, "the mixed pass left out");
    EXPECT_EQ(c.x_axis.n, 1u);
    const MeasurementStatistics m = measurement_statistics(passes, 800, OutputUnit::raw);
    expect_summary(m.x, 1, 4000, std::nullopt, "the mixed pass left out");
}

TEST(PassStatistics, student_t_follows_the_table_and_takes_the_wider_interval_between_entries) {
    struct Case {
        std::uint32_t dof;
        double t;
    };
    // Between two entries the lower one applies, and its t is larger: 39 degrees of freedom use
    // the value for 30, 2.042, so the interval is never too narrow. Beyond 120 it is 1.960.
    const Case cases[] = {{1, 12.706}, {2, 4.303}, {9, 2.262}, {29, 2.045}, {30, 2.042}, {31, 2.042},
                          {39, 2.042}, {40, 2.021}, {59, 2.021}, {60, 2.000}, {119, 2.000}, {120, 1.980},
                          {121, 1.960}, {100000, 1.960}};
    for (const Case& c : cases) EXPECT_EQ(student_t_95(c.dof), c.t) << c.dof;
}

TEST(PassStatistics, the_interval_and_the_passes_needed_for_half_a_per_cent) {
    // Four passes, SD 4.08 around 1598.62: t(3) 3.182 gives +-6.50, wider than +-7.99 is not.
    const Pass four[] = {calibration_pass(1593.62), calibration_pass(1598.62), calibration_pass(1598.62),
                         calibration_pass(1603.62)};
    const SampleSummary s = calibration_statistics(four).all;
    ASSERT_TRUE(s.interval_95().has_value());
    EXPECT_NEAR(*s.interval_95(), 3.182 * std::sqrt(50.0 / 3.0) / 2.0, 1e-9);
    EXPECT_FALSE(s.passes_needed().has_value()) << "already within 0.5 % of the mean";

    // SD 15.81 around 1600: 18 passes bring the interval within +-8 DPI (t(17) = 2.110).
    const Pass scattered[] = {calibration_pass(1590), calibration_pass(1610), calibration_pass(1580),
                              calibration_pass(1600), calibration_pass(1620)};
    // The variance is 1000 / 4 = 250. With 17 passes the interval is 2.120 * 15.81 / sqrt(17),
    // about 8.13 and still over 8; with 18 it is 2.110 * 15.81 / sqrt(18), about 7.86.
    EXPECT_EQ(calibration_statistics(scattered).all.passes_needed(), std::optional<std::uint32_t>(18));
    EXPECT_FALSE(calibration_statistics(std::span(scattered, 1)).all.interval_95().has_value());
}

// The smallest k whose interval is narrow enough, found one k at a time; beyond 999,999 none.
std::optional<std::uint32_t> passes_needed_by_counting(double sd, double mean) {
    // Starts at 2 because one pass leaves no degrees of freedom.
    for (std::uint32_t k = 2; k <= kMostPassesNeeded; ++k) {
        if (student_t_95(k - 1) * sd / std::sqrt(static_cast<double>(k)) <= 0.005 * mean) return k;
    }
    return std::nullopt;
}

TEST(PassStatistics, passes_needed_at_any_scatter_and_more_than_999999_beyond) {
    // Two passes around 1000 DPI at distance d from the mean: SD d * sqrt(2).
    for (const double d : {5.0, 20.0, 27.0, 28.0, 40.0, 150.0, 400.0, 900.0, 999.0}) {
        SCOPED_TRACE(d);
        const Pass two[] = {calibration_pass(1000 - d), calibration_pass(1000 + d)};
        const SampleSummary s = calibration_statistics(two).all;
        const std::optional<std::uint32_t> counted = passes_needed_by_counting(*s.standard_deviation, s.mean);
        ASSERT_TRUE(s.passes_needed().has_value());
        if (counted) {
            EXPECT_EQ(*s.passes_needed(), *counted);
        } else {
            // An empty result already means that no more passes are needed, so "too many" needs a
            // value of its own: one past the limit.
            EXPECT_EQ(*s.passes_needed(), kMostPassesNeeded + 1) << "more than 999,999";
        }
    }
    // Eight passes at 1 DPI and one at 10,000: spread about 300 %, some 1.38 million passes.
    std::vector<Pass> wild(8, calibration_pass(1));
    wild.push_back(calibration_pass(10'000));
    const SampleSummary s = calibration_statistics(wild).all;
    ASSERT_FALSE(passes_needed_by_counting(*s.standard_deviation, s.mean).has_value());
    EXPECT_EQ(s.passes_needed(), std::optional<std::uint32_t>(kMostPassesNeeded + 1));
}

Pass judged_pass(double dpi, double speed_mps) {
    Pass p = calibration_pass(dpi);
    p.judgement.judged = true;
    p.judgement.has_mean_speed = true;
    p.reference_dpi = 1600;
    // 0.5 m/s is about 19.7 inches per second, or 31,496 counts at 1600 DPI. Using dpi here would
    // let the DPI under test change the speeds as well.
    p.judgement.mean_speed = speed_mps / 0.0254 * 1600;  // counts per second, at its reference DPI
    return p;
}

TEST(PassStatistics, speed_dependence_needs_three_passes_over_a_two_to_one_range) {
    // DPI falls 8 per m/s around 1600: -0.5 % per m/s.
    const Pass spread[] = {judged_pass(1596, 0.5), judged_pass(1592, 1.0), judged_pass(1588, 1.5)};
    const std::optional<double> slope = calibration_statistics(spread).speed_slope_percent;
    ASSERT_TRUE(slope.has_value());
    // The slope is divided by the mean DPI of the passes, 1592, which gives about -0.503 % per
    // m/s.
    EXPECT_NEAR(*slope, -8.0 / 1592.0 * 100.0, 1e-9);

    // 1.5 / 0.8 is 1.875. The two passes below span exactly 2:1, so there it is their number alone
    // that rules them out.
    const Pass narrow[] = {judged_pass(1596, 0.8), judged_pass(1592, 1.0), judged_pass(1588, 1.5)};
    EXPECT_FALSE(calibration_statistics(narrow).speed_slope_percent.has_value()) << "under 2:1";
    EXPECT_FALSE(calibration_statistics(std::span(spread, 2)).speed_slope_percent.has_value()) << "two passes";
}

TEST(PassStatistics, flagged_calibration_passes_count_only_when_asked) {
    Pass paused = calibration_pass(1500);
    paused.judgement.flags = kFlagPaused;
    Pass mixed = calibration_pass(1400);
    mixed.devices = 0b11;
    // Never, asked or not: a nudge of too few reports, a pass that came back to its start, and
    // one that two devices moved.
    Pass nudge = calibration_pass(38);
    nudge.report_count = kMinRateReports - 1;
    Pass back = calibration_pass(1600);
    back.total_x = back.total_y = back.length = 0.0;
    const Pass passes[] = {calibration_pass(1600), calibration_pass(1602), paused, mixed, nudge, back};
    EXPECT_TRUE(flagged(nudge));
    const CalibrationStatistics left_out = calibration_statistics(passes);
    // Counts the calibration passes handed in, whether or not they enter the summary.
    EXPECT_EQ(left_out.passes, 6u);
    expect_summary(left_out.all, 2, 1601, std::sqrt(2.0), "flagged left out");
    // Asked, the paused pass counts; the mixed one never does: it is no one mouse's DPI.
    const CalibrationStatistics all = calibration_statistics(passes, true);
    EXPECT_EQ(all.all.n, 3u);
    // 1600, 1602 and the paused 1500 add up to 4702.
    EXPECT_NEAR(all.all.mean, 4702.0 / 3.0, 1e-9);
    EXPECT_TRUE(flagged(paused));
    // No flag was set on this pass; having two devices is enough to make it flagged.
    EXPECT_TRUE(flagged(mixed));
    EXPECT_FALSE(flagged(passes[0]));
}

}  // namespace
}  // namespace vantrel

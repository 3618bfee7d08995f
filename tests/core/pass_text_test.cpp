/*
 * Compares the texts made from passes with exact strings: the summary line, the statistics, the
 * verdict, the list row, the tab-separated copy and the CSV. Passes come by two routes: helpers
 * that fill in a few fields by hand, and captured, which goes through make_pass so that length,
 * direction and rate follow from counts and batch stamps. four_passes sends four of the latter
 * through a PassStore and returns them newest first, so index 0 is pass 4. kHeader and kRows hold
 * the expected table for both copy and CSV, so a change of column or number format has to be made
 * there and in the literals that repeat parts of it.
 */
#include "core/pass_text.h"

#include <gtest/gtest.h>

#include "core/pass_cases.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace vantrel {
namespace {

// Batch stamps and stop times are both counted in these ticks, and captured hands the same figure
// to make_pass, so the rates and durations come out in real seconds.
constexpr std::int64_t kTicksPerSecond = 10'000'000;
constexpr std::int64_t kTicksPerMs = kTicksPerSecond / 1000;

using test::calibration_pass;
using test::text_of;

// Sets the counts and the length but no direction, report count or reference DPI. The summary
// tests convert such a pass at the DPI they pass in: at 254 DPI one count is 0.01 cm, so 3012
// counts read 30.120 cm.
Pass measurement_pass(double x, double y) {
    Pass p;
    p.total_x = x;
    p.total_y = y;
    p.length = measured_distance_counts(x, y);
    return p;
}

// 21 batches of 18 reports, 25 ms apart: 360 reports after the first over 0.5 s.
BatchStamps batches_at_720_hz() {
    // The reports of the first batch open the span and are not counted in the rate: 360 / 0.5 s =
    // 720 Hz. The uncertainty expected in the rows is one batch in that count, 18 / 360 = 5.0 %.
    BatchStamps s;
    for (int i = 0; i <= 20; ++i) s.add_batch(i * 25 * kTicksPerMs, 18);
    return s;
}

// One batch of one report a millisecond for half a second: 1000 Hz.
BatchStamps batches_at_1000_hz() {
    // The loop runs to 500 inclusive, which makes 501 reports and 500 gaps. The rows show 501
    // reports, 1000 Hz and an uncertainty of 1 / 500 = 0.2 %.
    BatchStamps s;
    for (int i = 0; i <= 500; ++i) s.add_batch(i * kTicksPerMs, 1);
    return s;
}

// Runs a pass from tick 0 to the given number of seconds. The 254 comes back as the calibration
// distance in cm, which is 100 inches, so the calibrated DPI is the length in counts divided by
// 100: 159821 counts give 1598.21 DPI. The result of make_pass is dereferenced without a check, so
// the arguments must be ones it makes a pass of.
Pass captured(MeasureMode mode, double x, double y, double seconds, const BatchStamps& batches,
              std::int32_t reference_dpi = 800) {
    return *make_pass(mode, true, x, y, 0, static_cast<std::int64_t>(seconds * kTicksPerSecond),
                      batches, kTicksPerSecond, 254, reference_dpi);
}

// devices is a bit mask: bit 0 stands for the first entry of DeviceLabels::names, bit 1 for the
// second. More than one bit set makes the verdict say "Mixed devices".
Pass with_device(Pass p, std::uint16_t devices, std::optional<IntervalFigures> intervals = std::nullopt,
                 bool background = false, bool absolute_ignored = false) {
    p.devices = devices;
    p.intervals = intervals;
    p.background = background;
    p.absolute_ignored = absolute_ignored;
    return p;
}

// Device 1's name needs quoting in a CSV and has a letter outside ASCII.
DeviceLabels four_devices() {
    // Slot n holds the name for bit n of a pass's mask. The third slot is made from device number
    // 0 and two empty strings, and its name comes out as "Injected input"; pass 1 uses it with
    // mask 0b100.
    DeviceLabels labels;
    labels.names[0] = device_label(1, L"Wine HID mouse", L"");
    labels.names[1] = device_label(2, L"Maus, \u00E9dition \"Pro\"", L"");
    labels.names[2] = device_label(0, L"", L"");
    return labels;
}

// Four passes as the store hands them out, newest first: two calibration, two measurement.
// Pass 3 was recorded at 1600 DPI, the others at 800.
std::vector<Pass> four_passes() {
    // The store numbers passes in the order they are added, so the first one here is pass 1.
    // Changing the order changes the numbers in kRows and the indexes used by the tests.
    PassStore store(0);
    store.add(with_device(captured(MeasureMode::measurement, -1, 0, 0.25, {}), 0b100));
    // Read one report at a time as each came; pass 4 below read in batches of 18.
    Pass single = with_device(captured(MeasureMode::measurement, 4000, -800, 0.5, batches_at_1000_hz()), 0b1,
                              IntervalFigures{1.0, 1.0, 100.0, 500});
    // All 501 reports count as timed singly, so this pass shows its interval figures in the table
    // and a share of 100.0 %.
    single.reports_timed_singly = single.report_count;
    store.add(single);
    store.add(with_device(captured(MeasureMode::calibration, 160003, 0, 2.0, {}, 1600), 0b10, std::nullopt, true,
                          true));
    // reports_timed_singly is left at 0 of 378, so the interval figures given here do not reach
    // the table: the three cells read "batched". A y of -159821 gives a direction of +90.0,
    // because the angle grows towards negative y.
    Pass judged = with_device(captured(MeasureMode::calibration, 0, -159821, 1.5, batches_at_720_hz()), 0b1,
                              IntervalFigures{1.389, 2.5, 96.3, 360});
    // The time is in Unix milliseconds and the offset in minutes: 60 becomes "+01:00" in the
    // Stopped cell and turns 14:40 UTC into 15:40 there.
    judged.stopped = WallTime{1'797'000'000'000, 60};
    judged.judgement.judged = true;
    judged.judgement.has_line = true;
    judged.judgement.has_mean_speed = true;
    judged.judgement.has_peak_speed = true;
    // In counts, like the two speeds below. The table converts them at the reference DPI of 800:
    // 12.5 / 800 x 2.54 = 0.040 cm, and for the peak speed 150000 / 800 x 0.0254 = 4.7625, shown
    // as 4.763 m/s.
    judged.judgement.largest_distance = 12.5;
    judged.judgement.path_ratio = 1.0021;
    judged.judgement.mean_speed = 108'000.0;  // counts per second: 1.716 m/s at its 1598.21 DPI
    judged.judgement.peak_speed = 150'000.0;
    store.add(judged);
    // The vector gets its size before the copy, since the passes are written into elements that
    // are already there.
    std::vector<Pass> passes(store.size());
    store.copy_newest_first(passes);
    return passes;
}

// Marks the pass as judged as well as flagged, so it stands for one that was looked at and found
// wanting.
Pass flagged_pass(double dpi, std::uint8_t flags) {
    Pass p = calibration_pass(dpi);
    p.judgement.judged = true;
    p.judgement.flags = flags;
    return p;
}

TEST(PassText, summary_lines) {
    struct Case {
        const char* name;
        std::vector<Pass> passes;
        MeasureMode mode;
        std::int32_t reference_dpi;
        OutputUnit unit;
        const wchar_t* text;
    };
    // The figure after ± differs by mode. Calibration gives the 95 % interval of the mean: four
    // passes with a standard deviation of 4.082 give 3.182 x 4.082 / 2 = 6.50. Measurement gives
    // the plain standard deviation: 12.1 counts at 254 DPI are 0.121 cm. A single pass has
    // neither. Passes of the other mode are skipped, and a measurement line shows the axis with
    // the larger movement, with its sign.
    const Case cases[] = {
        {"one calibration pass", {calibration_pass(1598.2)}, MeasureMode::calibration, 800,
         OutputUnit::cm, L"800 DPI \u00B7 1 pass \u00B7 1598.20 DPI"},
        {"calibration spread",
         {calibration_pass(1593.62), calibration_pass(1598.62), calibration_pass(1598.62),
          calibration_pass(1603.62, 90)},
         MeasureMode::calibration, 800, OutputUnit::cm, L"800 DPI \u00B7 4 passes \u00B7 1598.62 \u00B1 6.50 DPI (95 %)"},
        {"one measurement pass", {measurement_pass(3012, 10)}, MeasureMode::measurement, 254,
         OutputUnit::cm, L"1 pass \u00B7 X 30.120 cm"},
        {"measurement spread",
         {measurement_pass(2999.9, 10), measurement_pass(3012, -10), measurement_pass(3024.1, 0),
          calibration_pass(100)},
         MeasureMode::measurement, 254, OutputUnit::cm, L"3 passes \u00B7 X 30.120 \u00B1 0.121 cm"},
        {"y larger in magnitude", {measurement_pass(100, -5000), measurement_pass(120, -5020)},
         MeasureMode::measurement, 254, OutputUnit::cm, L"2 passes \u00B7 Y -50.100 \u00B1 0.141 cm"},
        {"raw counts", {measurement_pass(3012, 0)}, MeasureMode::measurement, 254, OutputUnit::raw,
         L"1 pass \u00B7 X 3012.000 raw"},
        {"flagged passes left out", {calibration_pass(1600), flagged_pass(1500, kFlagPaused), calibration_pass(1602)},
         MeasureMode::calibration, 800, OutputUnit::cm, L"800 DPI \u00B7 2 of 3 passes \u00B7 1601.00 \u00B1 12.71 DPI (95 %)"},
        {"one of two", {calibration_pass(1600), flagged_pass(1500, kFlagSpike)}, MeasureMode::calibration, 800,
         OutputUnit::cm, L"800 DPI \u00B7 1 of 2 passes \u00B7 1600.00 DPI"},
        {"every pass flagged", {flagged_pass(1600, kFlagReversed), flagged_pass(1500, kFlagNotStraight)},
         MeasureMode::calibration, 800, OutputUnit::cm, L"800 DPI \u00B7 2 passes, all flagged"},
        {"the only pass flagged", {flagged_pass(1600, kFlagSaturated)}, MeasureMode::calibration, 800,
         OutputUnit::cm, L"800 DPI \u00B7 1 pass, flagged"},
        {"no pass of the mode", {measurement_pass(3012, 0)}, MeasureMode::calibration, 800,
         OutputUnit::cm, L""},
        {"no pass at all", {}, MeasureMode::measurement, 800, OutputUnit::cm, L""},
    };
    for (const Case& c : cases) {
        const SummaryText t = format_summary(c.passes, c.mode, c.reference_dpi, c.unit);
        EXPECT_EQ(text_of(t), c.text) << c.name;
    }
}

TEST(PassText, the_summary_and_the_statistics_count_flagged_passes_when_asked) {
    const std::vector<Pass> passes{calibration_pass(1600), flagged_pass(1500, kFlagPaused), calibration_pass(1602)};
    EXPECT_EQ(text_of(format_summary(passes, MeasureMode::calibration, 800, OutputUnit::cm, true)),
              L"800 DPI \u00B7 3 passes \u00B7 1567.33 \u00B1 144.89 DPI (95 %)");
    // Without the last argument flagged passes stay out of the mean but are still reported, on a
    // "Left out" line. With it they join the mean and that line goes away, as there is nothing
    // left to report.
    const std::wstring left_out = text_of(format_statistics_text(passes, 1600, OutputUnit::cm));
    EXPECT_NE(left_out.find(L"Calibration, Unknown device at 1600 DPI: 2 passes, mean 1601.00 DPI"), std::wstring::npos);
    EXPECT_NE(left_out.find(L"\r\nLeft out: 1 flagged calibration pass"), std::wstring::npos);
    const std::wstring counted = text_of(format_statistics_text(passes, 1600, OutputUnit::cm, true));
    EXPECT_NE(counted.find(L"Calibration, Unknown device at 1600 DPI: 3 passes, mean 1567.33 DPI"), std::wstring::npos);
    EXPECT_EQ(counted.find(L"Left out"), std::wstring::npos);
    // Copy leaves flagged passes out by default too, and says so in a row of its own with the
    // count in the Passes column.
    const std::optional<std::wstring> copy = format_copy_text(passes, 1600, OutputUnit::cm);
    ASSERT_TRUE(copy);
    EXPECT_NE(copy->find(L"Flagged passes left out\t1\t"), std::wstring::npos);
}

TEST(PassText, the_verdict_is_clean_or_every_reason_in_order) {
    struct Case {
        bool judged;
        std::uint8_t flags;
        std::uint16_t devices;
        bool keys_lost;
        std::wstring verdict;
    };
    // The verdict joins the flags kept in judgement with what devices and keys_lost say, so an
    // unjudged pass can still read "Mixed devices". Reasons come in a fixed order, not the order
    // in which the flags are written. The last case sets the seven low bits, which brings out
    // "Mixed devices" and "Keys lost" although the two fields give no cause for either.
    const Case cases[] = {
        {true, 0, 0b1, false, L"Clean"},
        {false, 0, 0b1, false, L""},
        {false, 0, 0b11, false, L"Mixed devices"},
        {true, 0, 0b1, true, L"Keys lost"},
        {true, kFlagSpike | kFlagNotStraight, 0b1, false, L"Not straight, Spike"},
        {true, kFlagPaused | kFlagReversed | kFlagSaturated, 0b101, true,
         L"Paused, Reversed, Saturated, Mixed devices, Keys lost"},
        {true, 0x7F, 0b1, false, L"Not straight, Paused, Reversed, Saturated, Spike, Mixed devices, Keys lost"},
    };
    for (const Case& c : cases) {
        Pass p;
        p.judgement.judged = c.judged;
        p.judgement.flags = c.flags;
        p.devices = c.devices;
        p.keys_lost = c.keys_lost;
        // The lowest count that is still judged. With the default count every case here would read
        // "Too few reports" instead.
        p.report_count = kMinRateReports;
        EXPECT_EQ(text_of(format_verdict(p)), c.verdict);
    }
    // One report fewer, and nothing else is said of it.
    Pass few;
    few.judgement.judged = true;
    few.judgement.flags = kFlagNotStraight | kFlagSpike;
    few.devices = 0b11;
    few.keys_lost = true;
    // Too few reports replaces the other reasons rather than joining them: the pass still has two
    // flags, two devices and lost keys, yet both the verdict and pass_flags give this one alone.
    few.report_count = kMinRateReports - 1;
    EXPECT_EQ(text_of(format_verdict(few)), L"Too few reports");
    EXPECT_EQ(pass_flags(few), kFlagTooFewReports);
}

TEST(PassText, statistics_lines_show_what_the_passes_have) {
    // The second argument of calibration_pass is the angle in degrees, so 0 goes to the X axis and
    // 90 to the Y axis. With one pass on each axis, the axis lines have a mean but no spread.
    const std::vector<Pass> mixed{calibration_pass(1598, 0), calibration_pass(1602, 90), measurement_pass(254, 0),
                                  measurement_pass(508, -254)};
    // The passes needed are the smallest number whose 95 % interval fits in 0.5 % of the mean,
    // here 8 DPI. With the standard deviation at 2.83, two passes give ± 25.41 and three give
    // 4.303 x 2.83 / 1.732 = 7.03, hence "3 (1 more)".
    EXPECT_EQ(text_of(format_statistics_text(mixed, 254, OutputUnit::cm)),
              L"Calibration, Unknown device at 254 DPI: 2 passes, mean 1600.00 DPI, SD 2.83 DPI, spread 0.2 %\r\n"
              L"95 % interval of the mean: 1600.00 \u00B1 25.41 DPI\r\n"
              L"Deviation of the mean: 529.9 % (reference DPI 254)\r\n"
              L"Passes needed for \u00B10.5 %: 3 (1 more)\r\n"
              L"X axis (horizontal passes): 1 pass, mean 1598.00 DPI\r\n"
              L"Y axis (vertical passes): 1 pass, mean 1602.00 DPI\r\n"
              L"X / Y DPI ratio: 0.9975\r\n"
              L"Measurement X: 2 passes, mean 3.810 cm, SD 1.796 cm\r\n"
              L"Measurement Y: 2 passes, mean -1.270 cm, SD 1.796 cm");
    // A pass at 45 degrees belongs to neither axis, so both axis lines and their ratio are
    // missing. One pass also has no spread, so the lines for the interval and the passes needed
    // are left out too.
    const std::vector<Pass> diagonal{calibration_pass(1600, 45)};
    EXPECT_EQ(text_of(format_statistics_text(diagonal, 800, OutputUnit::cm)),
              L"Calibration, Unknown device at 800 DPI: 1 pass, mean 1600.00 DPI\r\n"
              L"Deviation of the mean: 100.0 % (reference DPI 800)");
    EXPECT_EQ(text_of(format_statistics_text({}, 800, OutputUnit::cm)), L"No passes.");

    // Eight passes at 1 DPI and one at 10,000 give a mean of 1112 and a standard deviation of
    // 3333. Getting within 0.5 %, or 5.56 DPI, would take about 1.38 million passes, which is past
    // the largest number shown.
    std::vector<Pass> wild(8, calibration_pass(1));
    wild.push_back(calibration_pass(10'000));
    const std::wstring wild_text = text_of(format_statistics_text(wild, 800, OutputUnit::cm));
    EXPECT_NE(wild_text.find(L"\r\nPasses needed for \u00B10.5 %: more than 999,999\r\n"), std::wstring::npos) << wild_text;
}

// Two or more passes on each axis: every statistics line has its spread, in the window and in
// Copy, and the deviation of the mean is taken at the reference DPI given.
TEST(PassText, statistics_of_several_passes_per_axis_carry_every_spread) {
    // Both senses of an axis count for it: 180 goes with X and -90 with Y. The pass at 2 degrees
    // is near enough to horizontal to count as X, which makes three passes there.
    const std::vector<Pass> passes{calibration_pass(1590, 0),   calibration_pass(1610, 180),
                                   calibration_pass(1580, 90),  calibration_pass(1600, -90),
                                   calibration_pass(1620, 2)};
    // Half a per cent of 1600 is 8 DPI. With a standard deviation of 15.81, 17 passes still give ±
    // 8.13, while 18 give ± 7.86, so 18 are needed and 13 are still to come.
    EXPECT_EQ(text_of(format_statistics_text(passes, 1600, OutputUnit::cm)),
              L"Calibration, Unknown device at 1600 DPI: 5 passes, mean 1600.00 DPI, SD 15.81 DPI, spread 1.0 %\r\n"
              L"95 % interval of the mean: 1600.00 \u00B1 19.63 DPI\r\n"
              L"Deviation of the mean: 0.0 % (reference DPI 1600)\r\n"
              L"Passes needed for \u00B10.5 %: 18 (13 more)\r\n"
              L"X axis (horizontal passes): 3 passes, mean 1606.67 DPI, SD 15.28 DPI, spread 1.0 %, 95 % interval "
              L"\u00B1 37.95 DPI\r\n"
              L"Y axis (vertical passes): 2 passes, mean 1590.00 DPI, SD 14.14 DPI, spread 0.9 %, 95 % interval "
              L"\u00B1 127.06 DPI\r\n"
              L"X / Y DPI ratio: 1.0105");
    // The reference DPI is 1580 here and 1600 above. The means stay as they were and only the
    // deviation moves: 20 / 1580 = 1.3 %.
    const std::optional<std::wstring> copy = format_copy_text(passes, 1580, OutputUnit::cm);
    ASSERT_TRUE(copy);
    // The first empty line ends the table of passes. The 4 added below skips its two line ends, so
    // the comparison starts at the statistics header.
    const std::size_t statistics = copy->find(L"\r\n\r\n");
    ASSERT_NE(statistics, std::wstring::npos);
    EXPECT_EQ(copy->substr(statistics + 4),
              L"Statistic\tPasses\tMean\tStandard deviation\tSpread (%)\r\n"
              L"Device\t\tUnknown device\t\t\r\n"
              L"Reference DPI\t\t1580\t\t\r\n"
              L"Calibrated DPI\t5\t1600.00\t15.81\t1.0\r\n"
              L"Calibrated DPI 95 % interval (+/-)\t\t19.63\t\t\r\n"
              L"Deviation of the mean (%)\t\t1.3\t\t\r\n"
              L"Passes needed for +/-0.5 %\t18\t\t\t\r\n"
              L"X-axis DPI\t3\t1606.67\t15.28\t1.0\r\n"
              L"X-axis DPI 95 % interval (+/-)\t\t37.95\t\t\r\n"
              L"Y-axis DPI\t2\t1590.00\t14.14\t0.9\r\n"
              L"Y-axis DPI 95 % interval (+/-)\t\t127.06\t\t\r\n"
              L"X/Y DPI ratio\t\t1.0105\t\t\r\n"
              L"\r\n"
              L"Device\tReference DPI\tPasses\tMean DPI\t95 % interval (+/- DPI)\tDeviation (%)\tX DPI\tY DPI\tX / Y\t"
              L"Passes needed\r\n"
              L"Unknown device\t1580\t5 / 5\t1600.00\t19.63\t+1.3\t1606.67\t1590.00\t1.0105\t18\r\n");
}

TEST(PassText, rate_cell_names_a_common_rate_only_within_fifteen_per_cent) {
    struct Case {
        const char* name;
        double hertz;
        const wchar_t* text;
        std::optional<std::uint32_t> named;
    };
    // Both edges of the fifteen per cent belong to the range: 850 and 1150 still name 1000 Hz, 840
    // and 1160 do not. The range is taken from the common rate, so for 125 Hz it starts at 106.25,
    // which is named before it is rounded to 106 for display.
    const Case cases[] = {
        {"0.84 x 1000", 840, L"840 Hz \u00B1 0.5 %", std::nullopt},
        {"0.85 x 1000", 850, L"850 Hz \u00B1 0.5 % (1000 Hz)", 1000},
        {"1.15 x 1000", 1150, L"1150 Hz \u00B1 0.5 % (1000 Hz)", 1000},
        {"1.16 x 1000", 1160, L"1160 Hz \u00B1 0.5 %", std::nullopt},
        {"0.85 x 125", 106.25, L"106 Hz \u00B1 0.5 % (125 Hz)", 125},
        {"1.15 x 8000", 9200, L"9200 Hz \u00B1 0.5 % (8000 Hz)", 8000},
        {"1.16 x 8000", 9280, L"9280 Hz \u00B1 0.5 %", std::nullopt},
        {"a slow pass", 5, L"5 Hz \u00B1 5.1 %", std::nullopt},
    };
    for (const Case& c : cases) {
        Pass p = measurement_pass(100, 0);
        p.report_count = 500;
        // The rate stores the nearest common rate whatever the distance. Whether it is near enough
        // to be named is decided later by named_common_rate, so the two functions can differ for
        // one rate.
        p.rate = ReportRate{c.hertz, c.hertz == 5 ? 5.1 : 0.5, nearest_common_rate(c.hertz)};
        EXPECT_EQ(named_common_rate(*p.rate), c.named) << c.name;
        EXPECT_EQ(text_of(format_rate_cell(p)), c.text) << c.name;
        EXPECT_EQ(text_of(format_pass_row(p, 800, OutputUnit::cm).rate), c.text) << c.name;
    }
}

TEST(PassText, an_empty_rate_cell_says_why) {
    struct Case {
        const char* name;
        BatchStamps batches;
        const wchar_t* text;
    };
    BatchStamps nineteen;  // over a whole second
    for (int i = 0; i < 19; ++i) nineteen.add_batch(i * 50 * kTicksPerMs, 1);
    BatchStamps twenty_in_a_fifth_second;  // enough reports, 0.19 s from the first to the last
    for (int i = 0; i < 20; ++i) twenty_in_a_fifth_second.add_batch(i * 10 * kTicksPerMs, 1);
    BatchStamps one_batch;
    one_batch.add_batch(0, 40);
    // The number of reports is looked at first, then the time between the first and the last
    // batch. Forty reports in one batch are enough in number but span no time, so no rate can
    // follow from them.
    const Case cases[] = {
        {"no reports", {}, L"too few reports"},
        {"19 reports", nineteen, L"too few reports"},
        {"20 reports in 0.19 s", twenty_in_a_fifth_second, L"too short"},
        {"40 reports in one batch", one_batch, L"too short"},
    };
    for (const Case& c : cases) {
        // The pass itself lasts 2 seconds in every case, so "too short" is about the span of the
        // batches and not about the duration of the pass.
        const Pass p = captured(MeasureMode::measurement, 100, 0, 2.0, c.batches);
        EXPECT_FALSE(p.rate.has_value()) << c.name;
        EXPECT_EQ(text_of(format_pass_row(p, 800, OutputUnit::cm).rate), c.text) << c.name;
    }
}

TEST(PassText, list_row_of_a_calibration_pass) {
    const Pass p = four_passes()[0];
    const PassRowTexts row = format_pass_row(p, 800, OutputUnit::cm);
    EXPECT_EQ(text_of(row.number), L"4");
    EXPECT_EQ(text_of(row.mode), L"Calibration");
    EXPECT_EQ(text_of(row.x), L"0.000 cm");
    EXPECT_EQ(text_of(row.y), L"-507.432 cm");
    EXPECT_EQ(text_of(row.length), L"507.432 cm");
    EXPECT_EQ(text_of(row.direction), L"90.0\u00B0");
    EXPECT_EQ(text_of(row.calibrated_dpi), L"1598.21 DPI");
    EXPECT_EQ(text_of(row.deviation), L"99.8 %");
    EXPECT_EQ(text_of(row.rate), L"720 Hz \u00B1 5.0 %");
    // The unit chosen now converts; the reference DPI stays the pass's own.
    const PassRowTexts inch = format_pass_row(p, 1600, OutputUnit::inch);
    EXPECT_EQ(text_of(inch.y), L"-199.776 inch");
    EXPECT_EQ(text_of(inch.deviation), L"99.8 %");
}

TEST(PassText, a_pass_that_came_back_to_its_start_shows_dashes_where_a_line_is_needed_and_its_return) {
    Pass p = captured(MeasureMode::calibration, 0, 0, 2.0, batches_at_1000_hz());
    p.number = 9;
    p.judgement.judged = true;
    // The way back is taken as half of the distance travelled, so the error is given as a share of
    // 2000 counts. Counts of 0 and 0 leave no line to take a direction or a DPI from.
    p.judgement.travelled = 4000;
    const PassRowTexts row = format_pass_row(p, 800, OutputUnit::cm);
    EXPECT_EQ(text_of(row.direction), L"\u2014");
    EXPECT_EQ(text_of(row.calibrated_dpi), L"\u2014");
    EXPECT_EQ(text_of(row.deviation), L"\u2014");
    EXPECT_EQ(text_of(row.return_error), L"Back within 0 counts (0.0 % of 2000)");
    EXPECT_EQ(text_of(row.verdict), L"Clean");
    const std::optional<std::string> csv = format_csv(std::vector<Pass>{p}, 800, OutputUnit::cm);
    ASSERT_TRUE(csv);
    // Direction, calibrated DPI and deviation empty; the return before the share timed singly.
    EXPECT_NE(csv->find("9,Calibration,0.000,0.000,0.000,,2.000,501,254,,,"), std::string::npos) << *csv;
    EXPECT_NE(csv->find(",Clean,0,0,0.0,0.0,\r\n"), std::string::npos) << *csv;
    EXPECT_EQ(text_of(format_pass_row(four_passes()[0], 800, OutputUnit::cm).return_error), L"");
}

TEST(PassText, list_row_of_a_measurement_pass_leaves_dpi_empty) {
    const PassRowTexts row = format_pass_row(four_passes()[3], 800, OutputUnit::mm);
    EXPECT_EQ(text_of(row.number), L"1");
    EXPECT_EQ(text_of(row.mode), L"Measurement");
    EXPECT_EQ(text_of(row.x), L"-0.032 mm");
    EXPECT_EQ(text_of(row.y), L"0.000 mm");
    EXPECT_EQ(text_of(row.direction), L"180.0\u00B0");
    // A measurement pass has no DPI cell at all, while a calibration pass without a line has one
    // that holds a dash. Code that shows a row has to tell these two apart.
    EXPECT_FALSE(row.calibrated_dpi.has_value());
    EXPECT_FALSE(row.deviation.has_value());
    EXPECT_EQ(text_of(row.rate), L"too few reports");
    EXPECT_EQ(text_of(format_pass_row(four_passes()[2], 800, OutputUnit::mm).rate),
              L"1000 Hz \u00B1 0.2 % (1000 Hz)");
}

TEST(PassText, directions_round_inside_their_range_without_negative_zero) {
    struct Case {
        double degrees;
        const wchar_t* text;
    };
    // The range is above -180 up to and including 180. Rounding comes first and can land on the
    // open end: -179.97 becomes -180.0 and is shown as 180.0, while -179.94 stops at -179.9. In
    // the same way -0.04 must lose its sign once it rounds to zero.
    const Case cases[] = {
        {-179.97, L"180.0\u00B0"}, {180, L"180.0\u00B0"}, {-0.04, L"0.0\u00B0"},
        {-90, L"-90.0\u00B0"},     {20, L"20.0\u00B0"},   {-179.94, L"-179.9\u00B0"},
    };
    for (const Case& c : cases) {
        Pass p = measurement_pass(1, 0);
        p.direction_degrees = c.degrees;
        EXPECT_EQ(text_of(format_pass_row(p, 800, OutputUnit::cm).direction), c.text) << c.degrees;
    }
}

// The unit in brackets is the chosen output unit for X, Y, Length and the second distance from the
// line. The calibration distance stays in cm and the columns in counts stay in counts, whatever
// the unit.
const char* const kHeader =
    "Number\tMode\tX (cm)\tY (cm)\tLength (cm)\tDirection (deg)\tDuration (s)\tReports\t"
    "Calibration distance (cm)\tCalibrated DPI\tDeviation (%)\tRate (Hz)\tRate uncertainty (%)\t"
    "Nearest common rate (Hz)\tReference DPI\tX (counts)\tY (counts)\tDevice\tMedian interval (ms)\t"
    "99th percentile interval (ms)\tIntervals within 25 % (%)\tBackground\tLargest distance from line (counts)\t"
    "Largest distance from line (cm)\tPath ratio\tMean speed (m/s)\tPeak speed (m/s)\tVerdict\t"
    "Return X (counts)\tReturn Y (counts)\tReturn (%)\tReports timed singly (%)\tStopped\r\n";
// Every pass converts at the reference DPI it was recorded with (pass 3 at 1600, its deviation
// from 1600 too), speeds included. Passes 1 and 3 hold too few reports to be judged. '#' stands
// for the one letter outside ASCII.
const char* const kRows =
    "4\tCalibration\t0.000\t-507.432\t507.432\t90.0\t1.500\t378\t254\t1598.21\t99.8\t720\t5.0\t\t800\t0\t-159821"
    "\tWine HID mouse\tbatched\tbatched\tbatched\tno\t12.5\t0.040\t1.0021\t3.429\t4.763\tClean\t\t\t\t0.0\t2026-12-11T15:40:00+01:00\r\n"
    "3\tCalibration\t254.005\t0.000\t254.005\t0.0\t2.000\t0\t254\t1600.03\t0.0\t\t\t\t1600\t160003\t0"
    "\tMaus, #dition \"Pro\", absolute input ignored\t\t\t\tyes\t\t\t\t\t\tToo few reports\t\t\t\t\t\r\n"
    "2\tMeasurement\t12.700\t-2.540\t12.952\t11.3\t0.500\t501\t\t\t\t1000\t0.2\t1000\t800\t4000\t-800"
    "\tWine HID mouse\t1.000\t1.000\t100.0\tno\t\t\t\t\t\t\t\t\t\t100.0\t\r\n"
    "1\tMeasurement\t-0.003\t0.000\t0.003\t180.0\t0.250\t0\t\t\t\t\t\t\t800\t-1\t0\tInjected input\t\t\t\tno\t\t\t\t\t\t"
    "Too few reports\t\t\t\t\t\r\n";

// The text as the clipboard gets it: the letter outside ASCII as it is.
std::wstring wide_with_letter(const std::string& ascii) {
    // Widens one char at a time, which is right for ASCII only; hence the placeholder '#'. No
    // expected text may use '#' for itself, as each one is turned into the letter.
    std::wstring out(ascii.begin(), ascii.end());
    for (wchar_t& c : out) c = c == L'#' ? L'\u00E9' : c;
    return out;
}

// Swaps separators without quoting, so cells that need quotes in a CSV have to be dealt with by
// the caller.
std::string tabs_to_commas(std::string s) {
    for (char& c : s) c = c == '\t' ? ',' : c;
    return s;
}

TEST(PassText, copy_text_is_the_table_then_the_statistics_of_the_copied_passes) {
    // Each mode has its own statistics. Calibration is left with pass 4 alone, which went along Y,
    // so there is no X-axis row and no ratio. Both measurement passes count, pass 1 too although
    // its verdict is "Too few reports": X has 12.700 and -0.003 cm, which gives a mean of 6.348
    // and a standard deviation of 8.983.
    const std::string expected = std::string(kHeader) + kRows +
                                 "\r\n"
                                 "Statistic\tPasses\tMean\tStandard deviation\tSpread (%)\r\n"
                                 "Device\t\tWine HID mouse\t\t\r\n"
                                 "Reference DPI\t\t800\t\t\r\n"
                                 "Calibrated DPI\t1\t1598.21\t\t\r\n"
                                 "Deviation of the mean (%)\t\t99.8\t\t\r\n"
                                 "Y-axis DPI\t1\t1598.21\t\t\r\n"
                                 // Pass 3 says nothing of the DPI (too few reports): in no group.
                                 "Calibration passes in no group\t1\t\t\t\r\n"
                                 "X (cm)\t2\t6.348\t8.983\t\r\n"
                                 "Y (cm)\t2\t-1.270\t1.796\t\r\n"
                                 "\r\n"
                                 "Device\tReference DPI\tPasses\tMean DPI\t95 % interval (+/- DPI)\tDeviation (%)\t"
                                 "X DPI\tY DPI\tX / Y\tPasses needed\r\n"
                                 "Wine HID mouse\t800\t1 / 1\t1598.21\t\t+99.8\t\t1598.21\t\t\r\n";
    const std::optional<std::wstring> copy = format_copy_text(four_passes(), 800, OutputUnit::cm, four_devices());
    ASSERT_TRUE(copy);
    EXPECT_EQ(*copy, wide_with_letter(expected));

    // Only the selected passes, and only their statistics.
    const std::vector<Pass> all = four_passes();
    // Index 2 is pass 2, as the list starts with pass 4. The span points into the vector above and
    // owns nothing. With no calibration pass selected, the rows for device and reference DPI and
    // the closing table by device are all left out.
    const std::optional<std::wstring> one =
        format_copy_text(std::span(all.data() + 2, 1), 800, OutputUnit::cm, four_devices());
    ASSERT_TRUE(one);
    const std::string one_expected =
        std::string(kHeader) +
        "2\tMeasurement\t12.700\t-2.540\t12.952\t11.3\t0.500\t501\t\t\t\t1000\t0.2\t1000\t800\t4000\t-800"
        "\tWine HID mouse\t1.000\t1.000\t100.0\tno\t\t\t\t\t\t\t\t\t\t100.0\t\r\n"
        "\r\n"
        "Statistic\tPasses\tMean\tStandard deviation\tSpread (%)\r\n"
        "X (cm)\t1\t12.700\t\t\r\n"
        "Y (cm)\t1\t-2.540\t\t\r\n";
    EXPECT_EQ(*one, std::wstring(one_expected.begin(), one_expected.end()));
}

// The interval figures are the mouse's only when at least 90 % of the pass's reports were timed
// singly; below that their three cells read "batched". The last column says the share.
TEST(PassText, interval_cells_give_figures_or_batched_at_the_ninety_per_cent_edge) {
    struct Case {
        std::uint64_t reports;
        std::uint64_t timed_singly;
        const char* intervals;  // the three interval cells
        const char* share;
    };
    const Case cases[] = {
        {1000, 1000, "1.000\t1.250\t97.5", "100.0"},
        {1000, 900, "1.000\t1.250\t97.5", "90.0"},
        {1000, 899, "batched\tbatched\tbatched", "89.9"},
        {30, 27, "1.000\t1.250\t97.5", "90.0"},
        {31, 27, "batched\tbatched\tbatched", "87.1"},
        {1000, 0, "batched\tbatched\tbatched", "0.0"},
        // Read in batches, and no figures to hide either.
        {10, 0, "batched\tbatched\tbatched", "0.0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reports);
        SCOPED_TRACE(c.timed_singly);
        Pass p = measurement_pass(100, 0);
        p.number = 7;
        p.report_count = c.reports;
        p.reports_timed_singly = c.timed_singly;
        // Passes with fewer than 20 reports get no figures. The case with 10 shows that "batched"
        // depends on the share of reports timed singly and not on whether figures are present.
        if (c.reports >= 20) p.intervals = IntervalFigures{1.0, 1.25, 97.5, c.reports - 1};
        // The two helpers must agree with the text: read_in_batches decides on the share alone,
        // and mouse_intervals gives figures only if the pass was not batched and has some.
        EXPECT_EQ(read_in_batches(p), std::string(c.intervals).starts_with("batched"));
        EXPECT_EQ(mouse_intervals(p).has_value(), !read_in_batches(p) && p.intervals.has_value());
        const std::optional<std::wstring> copy = format_copy_text(std::span(&p, 1), 800, OutputUnit::raw);
        ASSERT_TRUE(copy);
        const std::string text(copy->begin(), copy->end());
        // Skips the header, which ends at the first line end. What is left also holds the
        // statistics, so the patterns below take in neighbouring cells to match in the right
        // place: "no" is the Background cell that follows the three intervals.
        const std::string row = text.substr(text.find("\r\n") + 2);
        EXPECT_NE(row.find(std::string("\t") + c.intervals + "\tno\t"), std::string::npos) << row;
        // Then the Stopped cell, empty for a pass made without a clock.
        EXPECT_NE(row.find(std::string("\t") + c.share + "\t\r\n"), std::string::npos) << row;
    }
}

TEST(PassText, csv_has_the_same_columns_as_copy_quotes_what_needs_it_and_stays_ascii) {
    const std::optional<std::string> csv = format_csv(four_passes(), 800, OutputUnit::cm, four_devices());
    ASSERT_TRUE(csv);
    // The CSV is the table alone, without the statistics that the copied text adds after it.
    std::string expected = tabs_to_commas(std::string(kHeader) + kRows);
    const std::string unquoted = "Maus, #dition \"Pro\", absolute input ignored";
    // A cell with commas or quotes is put in quotes and the quotes inside it are doubled, while
    // the letter outside ASCII becomes '?'. The text searched for must match the device cell in
    // kRows exactly; if it is not found, replace throws.
    expected.replace(expected.find(unquoted), unquoted.size(), "\"Maus, ?dition \"\"Pro\"\", absolute input ignored\"");
    EXPECT_EQ(*csv, expected);

    // No passes still give the full header line, so the file can be read by its columns. The
    // titles follow the unit asked for, here raw.
    const std::optional<std::string> empty_raw = format_csv({}, 800, OutputUnit::raw);
    ASSERT_TRUE(empty_raw);
    EXPECT_EQ(*empty_raw,
              "Number,Mode,X (raw),Y (raw),Length (raw),Direction (deg),Duration (s),Reports,"
              "Calibration distance (cm),Calibrated DPI,Deviation (%),Rate (Hz),"
              "Rate uncertainty (%),Nearest common rate (Hz),Reference DPI,X (counts),Y (counts),Device,"
              "Median interval (ms),99th percentile interval (ms),Intervals within 25 % (%),Background,"
              "Largest distance from line (counts),Largest distance from line (raw),Path ratio,Mean speed (m/s),"
              "Peak speed (m/s),Verdict,Return X (counts),Return Y (counts),Return (%),Reports timed singly (%),Stopped\r\n");
}

}  // namespace
}  // namespace vantrel

/*
 * Checks the wording that accompanies plots of recorded passes: plot names, view titles, picture
 * file names, tick labels and captions prepared for wrapping, each compared with an exact expected
 * string. The helpers build the input: measured() returns a complete judged pass, and small
 * modifiers take a Pass by value and return the changed copy, so table rows can nest them without
 * affecting one another. One test also compares the plot names with the list row, the copied text,
 * the CSV and the statistics, because a pass has to show the same distance in each of them.
 */
#include "render/plot_text.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "core/pass_cases.h"
#include "core/pass_text.h"

namespace vantrel {
namespace {

using test::text_of;

// Recorded at 254 DPI, where 100 counts are 1 cm; the views are asked at 800 DPI, which a pass
// recorded with its own reference DPI does not use. 3012 right and 4 up (screen y grows
// downwards).
Pass measured() {
    Pass p;
    p.number = 4;
    p.total_x = 3012;
    p.total_y = -4;
    p.length = measured_distance_counts(3012, -4);  // 3012.0027
    p.direction_degrees = direction_degrees(3012, -4);
    p.duration_seconds = 1.5;
    // 1500 reports, all of them timed singly, keep this pass clear of the read-in-batches wording;
    // read_in_batches_of() later lowers only the second figure.
    p.report_count = 1500;
    p.reports_timed_singly = 1500;
    p.reference_dpi = 254;
    p.trace = TraceKeep::kept;
    p.devices = 0b1;
    // The first two figures are what the intervals view prints: "median 1.00 ms, 99 % within 1.25
    // ms". The other two do not appear in the expected names.
    p.intervals = IntervalFigures{1.0, 1.25, 99.0, 1500};
    p.judgement.judged = true;
    p.judgement.has_line = true;
    // In counts, like the totals. At 254 DPI it is 21.37 / 254 * 2.54 = 0.2137 cm, which reads
    // 0.214 cm, 2.137 mm, or 21.4 counts when raw.
    p.judgement.largest_distance = 21.37;
    // Close to the net length of 3012, so the path view gives a direction and a distance from the
    // line instead of "Back within".
    p.judgement.travelled = 3100;
    return p;
}

// Changes only what was kept of the trace; the figures stay, so a row shows whether the name still
// uses them.
Pass with(Pass p, TraceKeep trace) {
    p.trace = trace;
    return p;
}

// Resets the whole judgement, flags included, so flagged() has to be applied outside this call or
// its flags are lost. The devices bits matter because two of them still give "Mixed devices"
// without a judgement, while one bit gives no verdict at all.
Pass not_judged(Pass p, std::uint16_t devices) {
    p.judgement = PassJudgement{};
    p.devices = devices;
    return p;
}

// Leaves report_count at 1500: the "too few reports" in the intervals name follows from the absent
// figures, not from the count.
Pass without_intervals(Pass p) {
    p.intervals.reset();
    return p;
}

// Replaces the flag set instead of adding to it, so several flags are passed in one call, joined
// with |.
Pass flagged(Pass p, std::uint8_t flags) {
    p.judgement.flags = flags;
    return p;
}

// Under 90 % of its reports timed singly: its figures are of the reads.
Pass read_in_batches_of(Pass p, std::uint64_t timed_singly) {
    // The total stays at 1500, which puts the 90 % limit at 1350: 1349 is 89.93 % and falls below
    // it.
    p.reports_timed_singly = timed_singly;
    return p;
}

// One report below the minimum. The judgement is left without flags, yet the expected verdict is
// "Too few reports" in place of "Clean".
Pass few_reports(Pass p) {
    p.report_count = kMinRateReports - 1;
    return p;
}

// Over 254 cm, recorded at a reference DPI of 1600: 160000 counts, 254 cm whatever the setting.
Pass calibrated(double direction) {
    Pass p = test::calibration_pass(1600, direction);
    // The distance depends on this value: 160000 counts are 254 cm at 1600 DPI, but would read 508
    // cm at the 800 the tests ask for.
    p.reference_dpi = 1600;
    p.number = 7;
    p.duration_seconds = 2.0;
    p.trace = TraceKeep::kept;
    p.devices = 0b1;
    p.judgement.judged = true;
    p.judgement.has_line = true;
    p.judgement.largest_distance = 800;  // 1.27 cm
    p.judgement.flags = kFlagNotStraight;
    return p;
}

// Out 2000 counts and back to 12 from the start.
Pass out_and_back(double net_x) {
    Pass p = measured();
    p.total_x = net_x;
    p.total_y = 0;
    // The length has no sign, while total_x keeps it: with -12 the counts view shows X -12.
    p.length = std::abs(net_x);
    p.direction_degrees = direction_degrees(net_x, 0);
    // With a net movement of 0 the start and the end coincide, so no line runs between them.
    p.judgement.has_line = net_x != 0;
    // The path name compares the net distance with half of this: for 12 counts, 4012 / 2 = 2006
    // and 12 / 2006 = 0.6 %. For 0 it is 2000 and 0.0 %.
    p.judgement.travelled = 4000 + std::abs(net_x);
    return p;
}

TEST(PlotText, each_view_names_its_pass_in_the_unit_and_at_its_recorded_reference_dpi) {
    struct Case {
        const char* what;
        PlotView view;
        Pass pass;
        OutputUnit unit;
        std::wstring name;
    };
    const PlotView counts = PlotView::counts_over_time;
    const PlotView path = PlotView::path;
    const PlotView intervals = PlotView::intervals;
    // The rows fix the order of the parts: the figures, then "trace cut", then the verdict or the
    // flags. A dropped or absent trace replaces the whole name with one sentence, whichever view
    // or unit is asked for and without a verdict. Batched reads replace only the figures of the
    // intervals view.
    const Case cases[] = {
        {"counts in cm", counts, measured(), OutputUnit::cm,
         L"Counts over time of pass 4: X 30.120 cm, Y -0.040 cm in 1.500 s, Clean"},
        {"counts in inch", counts, measured(), OutputUnit::inch,
         L"Counts over time of pass 4: X 11.858 inch, Y -0.016 inch in 1.500 s, Clean"},
        {"counts raw", counts, measured(), OutputUnit::raw, L"Counts over time of pass 4: X 3012, Y -4 counts in 1.500 s, Clean"},
        {"path in cm", path, measured(), OutputUnit::cm,
         L"Path of pass 4: 30.120 cm right, 0.214 cm from the line at most, Clean"},
        {"path in mm", path, measured(), OutputUnit::mm,
         L"Path of pass 4: 301.200 mm right, 2.137 mm from the line at most, Clean"},
        {"path raw", path, measured(), OutputUnit::raw,
         L"Path of pass 4: 3012 counts right, 21.4 counts from the line at most, Clean"},
        {"intervals", intervals, measured(), OutputUnit::cm, L"Intervals of pass 4: median 1.00 ms, 99 % within 1.25 ms, Clean"},
        {"calibration counts", counts, calibrated(90), OutputUnit::cm,
         L"Counts over time of pass 7: X 0.000 cm, Y -254.000 cm in 2.000 s, Not straight"},
        {"calibration path", path, calibrated(90), OutputUnit::cm,
         L"Path of pass 7: 254.000 cm up, 1.270 cm from the line at most, Not straight"},
        {"calibration path raw", path, calibrated(90), OutputUnit::raw,
         L"Path of pass 7: 160000 counts up, 800.0 counts from the line at most, Not straight"},
        {"diagonal", path, calibrated(36.87), OutputUnit::cm,
         L"Path of pass 7: 254.000 cm at 36.9\u00B0, 1.270 cm from the line at most, Not straight"},
        {"not judged", path, not_judged(measured(), 0b1), OutputUnit::cm, L"Path of pass 4: 30.120 cm right"},
        {"not judged, counts", counts, not_judged(measured(), 0b1), OutputUnit::cm,
         L"Counts over time of pass 4: X 30.120 cm, Y -0.040 cm in 1.500 s"},
        {"not judged, two devices", path, not_judged(measured(), 0b11), OutputUnit::cm,
         L"Path of pass 4: 30.120 cm right, Mixed devices"},
        {"several flags", intervals, flagged(measured(), kFlagPaused | kFlagSpike), OutputUnit::cm,
         L"Intervals of pass 4: median 1.00 ms, 99 % within 1.25 ms, Paused, Spike"},
        {"out and back", path, out_and_back(12), OutputUnit::cm,
         L"Path of pass 4: Back within 12 counts (0.6 % of 2006), Clean"},
        {"out and back exactly", path, out_and_back(0), OutputUnit::cm,
         L"Path of pass 4: Back within 0 counts (0.0 % of 2000), Clean"},
        {"out and back, counts", counts, out_and_back(-12), OutputUnit::raw,
         L"Counts over time of pass 4: X -12, Y 0 counts in 1.500 s, Clean"},
        {"too few reports", path, few_reports(measured()), OutputUnit::cm,
         L"Path of pass 4: 30.120 cm right, 0.214 cm from the line at most, Too few reports"},
        {"no interval figures", intervals, without_intervals(measured()), OutputUnit::cm,
         L"Intervals of pass 4: too few reports, Clean"},
        {"cut trace", path, with(measured(), TraceKeep::cut), OutputUnit::cm,
         L"Path of pass 4: 30.120 cm right, 0.214 cm from the line at most, trace cut, Clean"},
        {"cut trace, not judged", intervals, with(without_intervals(not_judged(measured(), 0b1)), TraceKeep::cut),
         OutputUnit::cm, L"Intervals of pass 4: too few reports, trace cut"},
        {"dropped trace", counts, with(measured(), TraceKeep::dropped), OutputUnit::cm,
         L"Pass 4: its trace was dropped to make room for newer passes."},
        {"dropped trace", path, with(measured(), TraceKeep::dropped), OutputUnit::raw,
         L"Pass 4: its trace was dropped to make room for newer passes."},
        {"dropped trace", intervals, with(measured(), TraceKeep::dropped), OutputUnit::cm,
         L"Pass 4: its trace was dropped to make room for newer passes."},
        {"no trace", path, with(measured(), TraceKeep::none), OutputUnit::cm, L"Pass 4: no trace was kept."},
        {"no trace", intervals, with(measured(), TraceKeep::none), OutputUnit::cm, L"Pass 4: no trace was kept."},
        {"read in batches", intervals, read_in_batches_of(measured(), 1349), OutputUnit::cm,
         L"Intervals of pass 4: reports read in batches: intervals are of the reads, not the mouse, Clean"},
        {"90 % timed singly", intervals, read_in_batches_of(measured(), 1350), OutputUnit::cm,
         L"Intervals of pass 4: median 1.00 ms, 99 % within 1.25 ms, Clean"},
        {"read in batches, cut and flagged", intervals,
         with(flagged(read_in_batches_of(measured(), 0), kFlagPaused), TraceKeep::cut), OutputUnit::cm,
         L"Intervals of pass 4: reports read in batches: intervals are of the reads, not the mouse, trace cut, Paused"},
        {"read in batches: the other views keep their figures", PlotView::path, read_in_batches_of(measured(), 0),
         OutputUnit::raw, L"Path of pass 4: 3012 counts right, 21.4 counts from the line at most, Clean"},
    };
    for (const Case& c : cases) {
        // 800 differs from both recorded settings, 254 and 1600, so a name worked out from the
        // argument fails in the cm, mm and inch rows. Raw rows show plain counts and cannot reveal
        // that mistake.
        EXPECT_EQ(text_of(plot_name(c.view, c.pass, 800, c.unit)), c.name) << c.what;
    }
}

// The path of a 10-count pass, raw and not judged, in each direction.
// Recorded at 500 DPI, shown after the setting moved to 800: the list, the plot's name, Copy
// and the statistics all give the distances at 500.
TEST(PlotText, a_pass_reads_one_distance_everywhere_after_the_reference_dpi_changed) {
    Pass p = measured();
    p.reference_dpi = 500;
    p.judgement.largest_distance = 50;  // 0.254 cm at 500 DPI
    const std::vector<Pass> passes{p};
    // 3012 / 500 * 2.54 = 15.301; at 800 DPI it would be 9.563. The length of 3012.0027 counts
    // rounds to the same text, so one string serves for both X and length.
    const std::wstring x = L"15.301";  // 3012 counts at 500 DPI
    const std::wstring line = L"0.254";

    EXPECT_EQ(text_of(format_pass_row(p, 800, OutputUnit::cm).x), x + L" cm");
    EXPECT_EQ(text_of(format_pass_row(p, 800, OutputUnit::cm).length), x + L" cm");
    EXPECT_EQ(text_of(plot_name(PlotView::counts_over_time, p, 800, OutputUnit::cm)),
              L"Counts over time of pass 4: X " + x + L" cm, Y -0.020 cm in 1.500 s, Clean");
    EXPECT_EQ(text_of(plot_name(PlotView::path, p, 800, OutputUnit::cm)),
              L"Path of pass 4: " + x + L" cm right, " + line + L" cm from the line at most, Clean");
    const std::optional<std::wstring> copy = format_copy_text(passes, 800, OutputUnit::cm);
    // Stops the test here if there is no text, since the lines below dereference the optional.
    ASSERT_TRUE(copy);
    EXPECT_NE(copy->find(L"\tMeasurement\t" + x + L"\t-0.020\t" + x + L"\t"), std::wstring::npos) << *copy;
    EXPECT_NE(copy->find(L"\t" + line + L"\t"), std::wstring::npos) << "the distance from the line";
    // With a single pass in the list the mean is that pass's own X, so the statistics must repeat
    // the same digits.
    EXPECT_NE(copy->find(L"X (cm)\t1\t" + x + L"\t"), std::wstring::npos) << "the statistics under the row";
    const std::optional<std::string> csv = format_csv(passes, 800, OutputUnit::cm);
    ASSERT_TRUE(csv);
    EXPECT_NE(csv->find(",Measurement,15.301,-0.020,15.301,"), std::string::npos) << *csv;
    EXPECT_NE(text_of(format_statistics_text(passes, 800, OutputUnit::cm)).find(L"mean " + x + L" cm"),
              std::wstring::npos);
}

TEST(PlotText, a_direction_within_twenty_degrees_of_an_axis_reads_as_a_word) {
    struct Case {
        double degrees;
        const wchar_t* direction;
    };
    // The limit of 20 degrees is inclusive on both sides of an axis: 20 and 70 read as words,
    // 20.05 and 69.9 as angles. Left lies where the angle wraps, so 160, -160 and -179.97 all have
    // to reach it.
    const Case cases[] = {
        {0, L"right"},          {20, L"right"},         {-20, L"right"},        {20.05, L"at 20.1\u00B0"},
        {90, L"up"},            {70, L"up"},            {110, L"up"},           {69.9, L"at 69.9\u00B0"},
        {180, L"left"},         {160, L"left"},         {-160, L"left"},        {-159.9, L"at -159.9\u00B0"},
        {-90, L"down"},         {-70, L"down"},         {-110, L"down"},        {-135, L"at -135.0\u00B0"},
        {45, L"at 45.0\u00B0"}, {-179.97, L"left"},
    };
    for (const Case& c : cases) {
        Pass p = not_judged(measured(), 0b1);
        // The totals still say 3012 and -4, so the expected "10 counts" shows that the path name
        // takes its distance from length and its direction from direction_degrees.
        p.length = 10;
        p.direction_degrees = c.degrees;
        EXPECT_EQ(text_of(plot_name(PlotView::path, p, 800, OutputUnit::raw)),
                  std::wstring(L"Path of pass 4: 10 counts ") + c.direction)
            << c.degrees;
    }
}

TEST(PlotText, a_name_that_cannot_be_written_whole_has_no_value) {
    Pass p = measured();
    p.total_x = 1e150;  // 151 digits: more than the text holds
    EXPECT_FALSE(plot_name(PlotView::counts_over_time, p, 800, OutputUnit::raw).has_value());
    // Asked in cm, where the value would be converted first: an infinite total has no written form
    // in that unit either.
    p.total_x = std::numeric_limits<double>::infinity();
    EXPECT_FALSE(plot_name(PlotView::counts_over_time, p, 800, OutputUnit::cm).has_value());
    // The calibration view names no pass; a view beyond the last names nothing.
    EXPECT_FALSE(plot_name(PlotView::calibration, measured(), 800, OutputUnit::cm).has_value());
    EXPECT_FALSE(plot_name(static_cast<PlotView>(kPlotViews), measured(), 800, OutputUnit::cm).has_value());
}

TEST(PlotText, titles_and_the_empty_pane) {
    EXPECT_EQ(plot_view_title(PlotView::counts_over_time), L"Counts over time");
    EXPECT_EQ(plot_view_title(PlotView::path), L"Path");
    EXPECT_EQ(plot_view_title(PlotView::intervals), L"Intervals");
    EXPECT_EQ(plot_view_title(PlotView::calibration), L"Calibration");
    // kPlotViews cast to a view is one past the last valid one; the title is then empty.
    EXPECT_EQ(plot_view_title(static_cast<PlotView>(kPlotViews)), L"");
    EXPECT_EQ(text_of(no_pass_text()), L"No passes.");
}

TEST(PlotText, a_picture_is_named_after_its_pass_and_view_or_the_calibration) {
    struct Case {
        PlotView view;
        std::uint32_t number;
        const wchar_t* name;
    };
    // The largest 32-bit number has to fit in the name whole. The calibration picture ignores the
    // number, so 4 and 0 give the same file name.
    const Case cases[] = {
        {PlotView::counts_over_time, 4, L"vantrel-pass-4-counts-over-time.png"},
        {PlotView::path, 4, L"vantrel-pass-4-path.png"},
        {PlotView::intervals, 4294967295u, L"vantrel-pass-4294967295-intervals.png"},
        {PlotView::calibration, 4, L"vantrel-calibration.png"},
        {PlotView::calibration, 0, L"vantrel-calibration.png"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(text_of(plot_picture_name(c.view, c.number)), c.name) << static_cast<int>(c.view);
    }
    EXPECT_TRUE(is_pass_view(PlotView::intervals));
    EXPECT_FALSE(is_pass_view(PlotView::calibration));
}

TEST(PlotText, a_tick_has_the_decimals_its_step_needs) {
    struct Case {
        double value;
        double step;
        const wchar_t* label;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    // The step alone sets the decimals: 500 needs none, 0.5 one, 0.02 two and 5e-6 six, so 1 at
    // step 0.5 reads "1.0" and lines up with "1.5". Rounding to those decimals also hides
    // floating-point residue. A value that is not a number, or a step that is zero, negative or
    // infinite, gives an empty label.
    const Case cases[] = {
        {1500, 500, L"1500"},
        {-250, 50, L"-250"},
        {2e6, 1e6, L"2000000"},
        {1.5, 0.5, L"1.5"},
        {1, 0.5, L"1.0"},
        {-1.5, 0.5, L"-1.5"},
        {0.04, 0.02, L"0.04"},
        {0.1 + 0.2, 0.1, L"0.3"},       // 0.30000000000000004
        {3 * 0.2, 0.2, L"0.6"},         // 0.6000000000000001
        {0.3 - 0.1 - 0.2, 0.1, L"0.0"},  // -2.8e-17: no "-0.0"
        {-0.0, 500, L"0"},
        {1e-5, 5e-6, L"0.000010"},
        {nan, 1, L""},
        {1, inf, L""},
        {1, 0, L""},
        {1, -0.5, L""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(text_of(format_tick(c.value, c.step)), c.label) << c.value << " at step " << c.step;
    }
}

// A caption wrapped by the pane breaks between words, never between a number and its unit.
TEST(PlotText, a_number_keeps_its_unit_on_its_line) {
    struct Case {
        const wchar_t* caption;
        const wchar_t* drawn;
    };
    const Case cases[] = {
        {L"Counts over time of pass 4: X 30.120 cm, Y -0.040 cm in 2.612 s, Clean",
         L"Counts over time of pass 4: X 30.120\u00A0cm, Y -0.040\u00A0cm in 2.612\u00A0s, Clean"},
        {L"Intervals of pass 4: median 1.00 ms, 99 % within 1.25 ms, Paused",
         L"Intervals of pass 4: median 1.00\u00A0ms, 99\u00A0% within 1.25\u00A0ms, Paused"},
        {L"Back within 12 counts (0.6 % of 2000)", L"Back within 12\u00A0counts (0.6\u00A0% of 2000)"},
        {L"Path of pass 4: 9449 counts at 36.9\u00B0, 3.2 counts from the line at most",
         L"Path of pass 4: 9449\u00A0counts at 36.9\u00B0, 3.2\u00A0counts from the line at most"},
        {L"rows 4 5 and 6 (a number and a bracket stay apart)", L"rows 4 5\u00A0and 6 (a number and a bracket stay apart)"},
        {L"", L""},
        {L"7 ", L"7 "},
    };
    for (const Case& c : cases) {
        // The function edits the string in place, so it needs a copy of the literal that it can
        // change.
        std::wstring caption = c.caption;
        keep_numbers_with_units(caption);
        EXPECT_EQ(caption, c.drawn);
    }
}

}  // namespace
}  // namespace vantrel

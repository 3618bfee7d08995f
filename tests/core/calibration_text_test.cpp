// The calibration table's rows, Copy and CSV forms, the summary line of calibration mode, the
// statistics of one group and the question before a group goes.
#include "core/calibration_text.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/pass_cases.h"

namespace vantrel {
namespace {

using test::calibration_pass;
using test::flagged_with;
using test::set_device;
using test::grouped_pass;
using test::text_of;

// Two mice of one model (0 and 2), one of another (1) whose name needs quoting in a CSV and has
// a letter outside ASCII.
DeviceLabels labels() {
    DeviceLabels l;
    // The short interface names only have to differ: they keep devices 0 and 2 apart although
    // their labels are equal, so the label of one of them needs a number.
    set_device(l, 0, L"Wine HID mouse", L"a");
    set_device(l, 1, L"Souris, \u00E9dition \"Pro\"", L"b");
    set_device(l, 2, L"Wine HID mouse", L"c");
    return l;
}

// Builds a table with the labels above and hands it to the caller. The 800 is the DPI chosen now;
// passes that carry their own reference DPI are grouped by that one.
std::unique_ptr<CalibrationGroups> groups_of(const std::vector<Pass>& passes, bool include_flagged = false) {
    auto groups = std::make_unique<CalibrationGroups>();
    groups->build(passes, labels(), 800, include_flagged);
    return groups;
}

// Newest first: mouse (2) at 1600 (four passes, one of them vertical, one flagged), the other
// brand at 800 (one pass), the first mouse at 800 (two passes, one a diagonal).
std::vector<Pass> table_passes() {
    // The figures are picked to be checked by hand. At 1600 the counted passes lie at -5, 0, 0 and
    // +5 around 1598.62, so the standard deviation is the root of 50 / 3, or 4.08. At 800 the pass
    // at 45 degrees counts in the mean of its group but in neither axis.
    return {
        grouped_pass(8, 1593.62, 2, 1600), grouped_pass(7, 1598.62, 2, 1600),   flagged_with(grouped_pass(6, 1700, 2, 1600)),
        grouped_pass(5, 803, 1, 800),      grouped_pass(4, 1598.62, 2, 1600),   grouped_pass(3, 1603.62, 2, 1600, 90),
        grouped_pass(2, 808.4, 0, 800, 45), grouped_pass(1, 812.4, 0, 800),
    };
}

// Joins the cells of a row with bars, in column order. The mark's column has no file header, and
// it gets a bar in front even at the start of the line; without that, a row with an empty mark
// would lose a separator and its cells would no longer line up with the expected text.
std::wstring row_line(const CalibrationRowTexts& row) {
    std::wstring line;
    for (const CalibrationColumn& column : calibration_columns()) {
        if (!line.empty() || column.file_header.empty()) line.append(L"|");
        line.append(column.cell(row));
    }
    return line;
}

TEST(CalibrationText, table_rows_newest_group_first_marked_at_the_reference_dpi_chosen_now) {
    const std::vector<Pass> passes = table_passes();
    const auto groups = groups_of(passes);
    struct Case {
        std::int32_t current_reference_dpi;
        std::vector<std::wstring> rows;
    };
    // Both cases hold the same figures and differ only in the mark, which two rows carry at 800.
    // The 95 % interval of the first group is 3.182 x 4.08 / 2 = 6.50; that is about 0.41 % of the
    // mean, within the 0.5 % aimed for, so its last cell is empty. A group of one pass has no
    // interval and no such cell either.
    const Case cases[] = {
        {1600,
         {L"|\u2022|Wine HID mouse (2)|1600|4 / 5|1598.62|6.50|-0.1|1596.95|1603.62|0.9958|",
          L"||Souris, \u00E9dition \"Pro\"|800|1 / 1|803.00||+0.4|803.00|||",
          L"||Wine HID mouse|800|2 / 2|810.40|25.41|+1.3|812.40|||5"}},
        {800,
         {L"||Wine HID mouse (2)|1600|4 / 5|1598.62|6.50|-0.1|1596.95|1603.62|0.9958|",
          L"|\u2022|Souris, \u00E9dition \"Pro\"|800|1 / 1|803.00||+0.4|803.00|||",
          L"|\u2022|Wine HID mouse|800|2 / 2|810.40|25.41|+1.3|812.40|||5"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.current_reference_dpi);
        ASSERT_EQ(groups->size(), c.rows.size());
        for (std::size_t g = 0; g < c.rows.size(); ++g) {
            EXPECT_EQ(row_line(format_calibration_row(groups->groups()[g], labels(), c.current_reference_dpi)),
                      c.rows[g]);
        }
    }
    // The titles on screen may use the plus-minus sign and leave the mark's column unnamed; the
    // file headers, checked with the CSV below, write +/- in its place.
    std::vector<std::wstring> titles;
    for (const CalibrationColumn& column : calibration_columns()) titles.emplace_back(column.title);
    EXPECT_EQ(titles, (std::vector<std::wstring>{L"", L"Device", L"Reference DPI", L"Passes", L"Mean DPI",
                                                 L"95 % interval (\u00B1 DPI)", L"Deviation (%)", L"X DPI", L"Y DPI",
                                                 L"X / Y", L"Passes needed"}));
}

TEST(CalibrationText, the_table_as_csv_quotes_stays_ascii_and_leaves_the_mark_to_the_screen) {
    const auto groups = groups_of(table_passes());
    const std::optional<std::string> csv = format_calibration_table_csv(*groups, labels());
    ASSERT_TRUE(csv);
    // A field with a comma or a quote is wrapped in quotes and its inner quotes are doubled; the
    // accented letter becomes a question mark. Absent figures stay as empty fields, so each row
    // keeps ten columns, and the mark's column is left out.
    EXPECT_EQ(*csv,
              "Device,Reference DPI,Passes,Mean DPI,95 % interval (+/- DPI),Deviation (%),X DPI,Y DPI,X / Y,"
              "Passes needed\r\n"
              "Wine HID mouse (2),1600,4 / 5,1598.62,6.50,-0.1,1596.95,1603.62,0.9958,\r\n"
              "\"Souris, ?dition \"\"Pro\"\"\",800,1 / 1,803.00,,+0.4,803.00,,,\r\n"
              "Wine HID mouse,800,2 / 2,810.40,25.41,+1.3,812.40,,,5\r\n");
    // An empty table still gives its header line, so the result is a value and not nullopt.
    const auto none = groups_of({});
    EXPECT_EQ(format_calibration_table_csv(*none, labels()),
              std::optional<std::string>("Device,Reference DPI,Passes,Mean DPI,95 % interval (+/- DPI),Deviation (%),"
                                         "X DPI,Y DPI,X / Y,Passes needed\r\n"));
}

// The statistics text shows one group, the chosen or the newest, its deviation against its own
// reference DPI whatever is chosen now; Copy gives those statistics, then the table.
TEST(CalibrationText, statistics_and_copy_speak_of_one_group_then_the_table) {
    std::vector<Pass> passes = table_passes();
    // This becomes the newest pass of the list, number 9, but joins no group. The statistics must
    // therefore skip it when they look for the newest group, and still report it as left out.
    Pass nudge = grouped_pass(9, 40, 0, 800);
    nudge.report_count = kMinRateReports - 1;
    passes.insert(passes.begin(), nudge);
    // No pass was made at 400, yet the text speaks of the 1600 group, because the DPI chosen now
    // does not pick the group here. The X axis takes three of the four counted passes, and its
    // interval is wider, 4.303 x 2.89 / 1.732 = 7.17, since fewer passes mean a larger factor.
    EXPECT_EQ(text_of(format_statistics_text(passes, 400, OutputUnit::cm, false, labels())),
              L"Calibration, Wine HID mouse (2) at 1600 DPI: 4 passes, mean 1598.62 DPI, SD 4.08 DPI, spread 0.3 %\r\n"
              L"95 % interval of the mean: 1598.62 \u00B1 6.50 DPI\r\n"
              L"Deviation of the mean: -0.1 % (reference DPI 1600)\r\n"
              L"Left out: 1 flagged calibration pass, 1 in no group (too few reports, no net distance or mixed "
              L"devices)\r\n"
              L"X axis (horizontal passes): 3 passes, mean 1596.95 DPI, SD 2.89 DPI, spread 0.2 %, 95 % interval "
              L"\u00B1 7.17 DPI\r\n"
              L"Y axis (vertical passes): 1 pass, mean 1603.62 DPI\r\n"
              L"X / Y DPI ratio: 0.9958");
    // With a group chosen, the flagged pass of the other mouse is no longer mentioned, only the
    // pass that belongs nowhere. Five passes are needed because 2.776 x 2.83 / 2.236 = 3.51 DPI
    // lies within 0.5 % of 810.40, which is 4.05, while four would give 4.50; two are there, so
    // three more. Without a vertical pass the Y line and the ratio are absent.
    EXPECT_EQ(text_of(format_statistics_text(passes, 1600, OutputUnit::cm, false, labels(),
                                             CalibrationGroupKey{0, 800})),
              L"Calibration, Wine HID mouse at 800 DPI: 2 passes, mean 810.40 DPI, SD 2.83 DPI, spread 0.3 %\r\n"
              L"95 % interval of the mean: 810.40 \u00B1 25.41 DPI\r\n"
              L"Deviation of the mean: 1.3 % (reference DPI 800)\r\n"
              L"Passes needed for \u00B10.5 %: 5 (3 more)\r\n"
              L"Left out: 1 calibration pass in no group (too few reports, no net distance or mixed devices)\r\n"
              L"X axis (horizontal passes): 1 pass, mean 812.40 DPI");

    // The last two entries are passes 2 and 1, the whole 800 group of device 0, as if just these
    // had been selected for copying.
    const std::vector<Pass> chosen(passes.end() - 2, passes.end());
    const std::optional<std::wstring> copy =
        format_copy_text(chosen, 1600, OutputUnit::cm, labels(), false, CalibrationGroupKey{0, 800});
    ASSERT_TRUE(copy);
    // The first blank line ends the part before the statistics, which this test does not compare;
    // adding 4 steps over its two line breaks.
    const std::size_t statistics = copy->find(L"\r\n\r\n");
    ASSERT_NE(statistics, std::wstring::npos);
    // Tabs keep the five columns of the statistics aligned even where a cell is empty, and a
    // second blank line sets off the table. The copied passes hold one mouse of that name, so its
    // label needs no number.
    EXPECT_EQ(copy->substr(statistics + 4),
              L"Statistic\tPasses\tMean\tStandard deviation\tSpread (%)\r\n"
              L"Device\t\tWine HID mouse\t\t\r\n"
              L"Reference DPI\t\t800\t\t\r\n"
              L"Calibrated DPI\t2\t810.40\t2.83\t0.3\r\n"
              L"Calibrated DPI 95 % interval (+/-)\t\t25.41\t\t\r\n"
              L"Deviation of the mean (%)\t\t1.3\t\t\r\n"
              L"Passes needed for +/-0.5 %\t5\t\t\t\r\n"
              L"X-axis DPI\t1\t812.40\t\t\r\n"
              L"\r\n"
              L"Device\tReference DPI\tPasses\tMean DPI\t95 % interval (+/- DPI)\tDeviation (%)\tX DPI\tY DPI\tX / Y\t"
              L"Passes needed\r\n"
              L"Wine HID mouse\t800\t2 / 2\t810.40\t25.41\t+1.3\t812.40\t\t\t5\r\n");
}

// A group with nothing counted says so; passes in no group are told apart from flagged ones.
TEST(CalibrationText, statistics_of_a_group_with_nothing_counted_and_of_passes_in_no_group) {
    Pass nudge = grouped_pass(3, 40, 0, 800);
    nudge.report_count = kMinRateReports - 1;
    Pass mixed = grouped_pass(2, 700, 0, 800);
    // Bits 0 and 2: two mice of the same model are still two devices, so this pass is mixed
    // although both labels read alike.
    mixed.devices = 0b101;
    struct Case {
        const char* name;
        std::vector<Pass> passes;
        bool include_flagged;
        const wchar_t* text;
    };
    // 900 and 810 differ by 90, so the standard deviation is 90 / 1.414 = 63.64 and the interval,
    // with only two passes, is 12.706 x 45 = 571.77. The mean lies 55 above 800, or 6.9 %. In the
    // last case there is no group to speak of, so the "Left out" line stands alone, and asking for
    // flagged passes changes nothing.
    const Case cases[] = {
        {"every pass flagged", {flagged_with(grouped_pass(2, 900, 0, 800)), flagged_with(grouped_pass(1, 810, 0, 800))}, false,
         L"Calibration, Wine HID mouse at 800 DPI: no pass counted\r\nLeft out: 2 flagged calibration passes"},
        {"every pass flagged, counted when asked",
         {flagged_with(grouped_pass(2, 900, 0, 800)), flagged_with(grouped_pass(1, 810, 0, 800))}, true,
         L"Calibration, Wine HID mouse at 800 DPI: 2 passes, mean 855.00 DPI, SD 63.64 DPI, spread 7.4 %\r\n"
         L"95 % interval of the mean: 855.00 \u00B1 571.77 DPI\r\n"
         L"Deviation of the mean: 6.9 % (reference DPI 800)\r\n"
         L"Passes needed for \u00B10.5 %: 852 (850 more)\r\n"
         L"X axis (horizontal passes): 2 passes, mean 855.00 DPI, SD 63.64 DPI, spread 7.4 %, 95 % interval \u00B1 "
         L"571.77 DPI"},
        {"only passes in no group, asked or not", {nudge, mixed}, true,
         L"Left out: 2 calibration passes in no group (too few reports, no net distance or mixed devices)"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(text_of(format_statistics_text(c.passes, 800, OutputUnit::cm, c.include_flagged, labels())), c.text)
            << c.name;
    }
}

// The summary line speaks of the newest group at the reference DPI chosen now, naming the
// device when more than one has a group there.
TEST(CalibrationText, summary_line_in_each_form) {
    Pass nudge = grouped_pass(1, 40, 0, 800);
    nudge.report_count = kMinRateReports - 1;
    struct Case {
        const char* name;
        std::vector<Pass> passes;
        std::int32_t reference_dpi;
        bool include_flagged;
        const wchar_t* text;
    };
    // The form depends on what the group at this DPI holds: "2 of 3" appears only when something
    // is left out, and the interval needs two counted passes. 809 and 811 give 12.706 x 1.414 /
    // 1.414 = 12.71. A calibration pass elsewhere, or one that joins no group, gives the "yet"
    // line; with no pass whatever the text is empty.
    const Case cases[] = {
        {"the newest pass's group",
         {grouped_pass(4, 811, 0, 800), grouped_pass(3, 813, 0, 800), grouped_pass(2, 809, 0, 800), grouped_pass(1, 811, 0, 800)}, 800,
         false, L"800 DPI \u00B7 4 passes \u00B7 811.00 \u00B1 2.60 DPI (95 %)"},
        {"some left out",
         {flagged_with(grouped_pass(3, 900, 0, 800)), grouped_pass(2, 809, 0, 800), grouped_pass(1, 811, 0, 800)}, 800, false,
         L"800 DPI \u00B7 2 of 3 passes \u00B7 810.00 \u00B1 12.71 DPI (95 %)"},
        {"left out no more when asked",
         {flagged_with(grouped_pass(3, 900, 0, 800)), grouped_pass(2, 810, 0, 800), grouped_pass(1, 810, 0, 800)}, 800, true,
         L"800 DPI \u00B7 3 passes \u00B7 840.00 \u00B1 129.09 DPI (95 %)"},
        {"one pass", {grouped_pass(1, 812.4, 0, 800)}, 800, false, L"800 DPI \u00B7 1 pass \u00B7 812.40 DPI"},
        {"every pass flagged", {flagged_with(grouped_pass(2, 900, 0, 800)), flagged_with(grouped_pass(1, 800, 0, 800))}, 800, false,
         L"800 DPI \u00B7 2 passes, all flagged"},
        {"the only pass flagged", {flagged_with(grouped_pass(1, 900, 0, 800))}, 800, false,
         L"800 DPI \u00B7 1 pass, flagged"},
        {"the newest pass at another reference DPI: the newest group at this one",
         {grouped_pass(3, 1600, 0, 1600), grouped_pass(2, 805, 0, 800), grouped_pass(1, 2400, 0, 2400)}, 800, false,
         L"800 DPI \u00B7 1 pass \u00B7 805.00 DPI"},
        {"two devices at this reference DPI: the newest one's named",
         {grouped_pass(3, 805, 2, 800), grouped_pass(2, 810, 0, 800), grouped_pass(1, 1600, 1, 1600)}, 800, false,
         L"800 DPI \u00B7 Wine HID mouse (2) \u00B7 1 pass \u00B7 805.00 DPI"},
        {"a second device at another reference DPI only", {grouped_pass(2, 805, 0, 800), grouped_pass(1, 1600, 1, 1600)},
         800, false, L"800 DPI \u00B7 1 pass \u00B7 805.00 DPI"},
        {"no group at this reference DPI", {grouped_pass(1, 1600, 0, 1600)}, 400, false,
         L"No calibration pass at 400 DPI yet"},
        {"only a pass that joins no group", {nudge}, 800, false, L"No calibration pass at 800 DPI yet"},
        {"no calibration pass at all", {}, 800, false, L""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(text_of(format_calibration_summary(c.passes, labels(), c.reference_dpi, c.include_flagged)), c.text)
            << c.name;
        // In calibration mode the general summary must give the same text as the function made for
        // it, so each case goes through both.
        EXPECT_EQ(text_of(format_summary(c.passes, MeasureMode::calibration, c.reference_dpi, OutputUnit::cm,
                                         c.include_flagged, labels())),
                  c.text)
            << c.name;
    }
}

// A label too long for the line gives up its end; the figures stay whole.
TEST(CalibrationText, a_long_label_is_cut_to_keep_the_summary_within_its_line) {
    DeviceLabels long_names = labels();
    long_names.names[0] = DeviceText{};
    // Fills the label with 127 characters, every tenth a space, so that the cut is tried on text
    // with words in it. Writing at length++ relies on the fresh DeviceText above starting at
    // length zero.
    for (int i = 0; i < 127; ++i) long_names.names[0].text[long_names.names[0].length++] = i % 10 == 9 ? L' ' : L'm';
    // Device 1 has a pass at 800 only so that two devices share this DPI; with one device the
    // summary would leave the label out and there would be nothing to cut.
    const std::vector<Pass> passes{grouped_pass(3, 811, 0, 800), grouped_pass(2, 809, 0, 800), grouped_pass(1, 810, 1, 800)};
    const std::wstring summary = text_of(format_calibration_summary(passes, long_names, 800));
    const std::wstring tail = L"\u2026 \u00B7 2 passes \u00B7 810.00 \u00B1 12.71 DPI (95 %)";
    // One less than the capacity leaves room for the terminating zero: the cut label uses up the
    // line to its last character, and the ellipsis and the figures after it are intact.
    EXPECT_EQ(summary.size(), SummaryText::kCapacity - 1);
    EXPECT_TRUE(summary.starts_with(L"800 DPI \u00B7 mmmmmmmmm mmm")) << summary;
    EXPECT_TRUE(summary.ends_with(tail)) << summary;
    // A label that fits is whole.
    EXPECT_EQ(text_of(format_calibration_summary(passes, labels(), 800)),
              L"800 DPI \u00B7 Wine HID mouse \u00B7 2 passes \u00B7 810.00 \u00B1 12.71 DPI (95 %)");
}

TEST(CalibrationText, the_question_before_a_group_is_removed) {
    // One pass is asked about in the singular and without its number; from the second case on the
    // count is spelled out.
    EXPECT_EQ(text_of(group_removal_question(1)), L"Remove the pass of this group?");
    EXPECT_EQ(text_of(group_removal_question(4)), L"Remove the 4 passes of this group?");
}

}  // namespace
}  // namespace vantrel

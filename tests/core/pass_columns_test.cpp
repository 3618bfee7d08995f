// The column tables: every header once, the files written in the table's order, a cell under
// each header, and the Results list showing the same texts as the files where both have them.
#include "core/pass_columns.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "core/pass_cases.h"
#include "core/pass_text.h"

namespace vantrel {
namespace {

using test::calibration_pass;

// The loops over units try what is listed here, so a unit added to OutputUnit is not covered until
// it is added by hand.
constexpr OutputUnit kUnits[] = {OutputUnit::raw, OutputUnit::inch, OutputUnit::mm,
                                 OutputUnit::cm,  OutputUnit::dm,   OutputUnit::m};

// A calibration pass with a line, one that came back to its start, and a measurement pass with
// the figures of a trace: between them every column has a value somewhere.
std::vector<Pass> passes() {
    // 1600 DPI gives a length of 160,000 counts; at 90 degrees total_x is about 0 and total_y
    // -160,000, which is up the screen.
    Pass line = calibration_pass(1600.0, 90.0);
    line.number = 7;
    line.reference_dpi = 1600;
    // Bit i stands for device i, so this pass came from devices 0 and 1.
    line.devices = 0b11;
    line.judgement.judged = true;
    // No trace is judged here: the judgement is filled in by hand, so the has_ flags have to be
    // set along with the figures.
    line.judgement.has_line = true;
    line.judgement.has_mean_speed = true;
    line.judgement.has_peak_speed = true;
    line.judgement.largest_distance = 3.5;
    line.judgement.path_ratio = 1.01;
    line.judgement.mean_speed = 50'000.0;
    line.judgement.peak_speed = 80'000.0;

    Pass back = calibration_pass(1600.0);
    back.number = 8;
    // The length stays at 160,000 counts while the totals are cleared: movement without a net
    // displacement. has_line stays unset, as judge_trace leaves it for a pass that ends where it
    // began.
    back.total_x = 0.0;
    back.total_y = 0.0;
    back.judgement.judged = true;
    back.devices = 0b1;

    Pass measured;
    measured.number = 9;
    // A 3-4-5 triangle: 400 and 300 counts make exactly the 500 of the length, so the path is
    // straight.
    measured.total_x = -400.0;
    measured.total_y = 300.0;
    measured.length = 500.0;
    measured.report_count = 120;
    measured.rate = ReportRate{1000.0, 0.4};
    measured.intervals = IntervalFigures{1.0, 1.5, 99.0, 119};
    measured.background = true;
    measured.judgement.judged = true;
    measured.devices = 0b100;
    // The order matters: the list test takes the first pass for its row.
    return {line, back, measured};
}

// Slots 0 and 2 match device bits used in passes(). Slot 2 gets empty texts, so a device without a
// name is compared too; slot 1 keeps its default label.
DeviceLabels two_devices() {
    DeviceLabels labels;
    labels.names[0] = device_label(1, L"Test mouse", L"");
    labels.names[2] = device_label(0, L"", L"");
    return labels;
}

// Gives one part more than there are separators and keeps empty ones: "a,b," becomes "a", "b" and
// "". The parts are copies, so the text may be a temporary. The separator must not be empty, or
// the loop would never advance.
std::vector<std::string> split(std::string_view text, std::string_view separator) {
    std::vector<std::string> parts;
    for (;;) {
        const std::size_t at = text.find(separator);
        parts.emplace_back(text.substr(0, at));
        // Has to return before the prefix is removed, as adding to npos would wrap around.
        if (at == std::string_view::npos) return parts;
        text.remove_prefix(at + separator.size());
    }
}

// Converts character by character without an encoding, so text outside ASCII does not survive.
std::string narrow(std::wstring_view wide) { return std::string(wide.begin(), wide.end()); }

TEST(PassColumns, every_file_header_is_named_once_in_every_unit) {
    for (const OutputUnit unit : kUnits) {
        // A fresh set for each unit: the same header may return under another unit, but not twice
        // under one.
        std::set<std::string> seen;
        for (const FileColumn& column : file_columns()) {
            const std::string header = file_column_header(column, unit);
            EXPECT_FALSE(column.name.empty());
            EXPECT_NE(column.field, nullptr) << header;
            EXPECT_TRUE(seen.insert(header).second) << header << " twice";
        }
    }
}

TEST(PassColumns, every_list_title_is_named_once_and_shows_its_own_text_of_the_row) {
    std::set<std::wstring> seen;
    for (const ListColumn& column : list_columns()) {
        ASSERT_NE(column.title, nullptr);
        EXPECT_NE(*column.title, L'\0');
        EXPECT_NE(column.cell, nullptr) << narrow(column.title);
        EXPECT_GT(column.width, 0) << narrow(column.title);
        EXPECT_TRUE(seen.insert(column.title).second) << narrow(column.title) << " twice";
    }
    // Two columns reading one text of the row would leave another text unshown.
    const PassRowTexts row = format_pass_row(passes()[0], 800, OutputUnit::cm);
    // Holds addresses, not contents: two columns may show equal texts, even empty ones, as long as
    // they read different places in the row.
    std::set<const wchar_t*> texts;
    for (const ListColumn& column : list_columns()) {
        EXPECT_TRUE(texts.insert(column.cell(row).data()).second) << narrow(column.title);
    }
}

TEST(PassColumns, the_files_have_the_table_headers_in_order_and_a_cell_under_each) {
    const std::vector<Pass> all = passes();
    for (const OutputUnit unit : kUnits) {
        std::string header_line;
        for (const FileColumn& column : file_columns()) {
            if (!header_line.empty()) header_line.push_back(',');
            header_line.append(file_column_header(column, unit));
        }
        const std::optional<std::string> csv = format_csv(all, 800, unit);
        ASSERT_TRUE(csv);
        // A line break inside a cell would add a part and fail the count; three passes give 1 + 3
        // + 1 = 5.
        const std::vector<std::string> csv_lines = split(*csv, "\r\n");
        ASSERT_EQ(csv_lines.size(), all.size() + 2);  // the header, the passes, and nothing after the last break
        EXPECT_EQ(csv_lines[0], header_line);

        // Tabs never occur inside a cell of the Copy text, so each line splits into its cells.
        const std::optional<std::wstring> copy = format_copy_text(all, 800, unit);
        ASSERT_TRUE(copy);
        const std::vector<std::string> copy_lines = split(narrow(*copy), "\r\n");
        // Only a lower bound, enough for the header and a line per pass, so that copy_lines[p + 1]
        // below stays in range.
        ASSERT_GT(copy_lines.size(), all.size());
        const std::vector<std::string> headers = split(copy_lines[0], "\t");
        ASSERT_EQ(headers.size(), file_columns().size());
        for (std::size_t i = 0; i < headers.size(); ++i) {
            EXPECT_EQ(headers[i], file_column_header(file_columns()[i], unit));
        }
        // Has to repeat what format_copy_text was given: the same 800 and unit, and unnamed
        // devices because no labels were passed.
        const ColumnSettings settings{800, unit, unnamed_devices()};
        for (std::size_t p = 0; p < all.size(); ++p) {
            const std::vector<std::string> cells = split(copy_lines[p + 1], "\t");
            ASSERT_EQ(cells.size(), headers.size()) << "pass " << all[p].number;
            for (std::size_t i = 0; i < cells.size(); ++i) {
                EXPECT_EQ(cells[i], narrow(file_columns()[i].field(all[p], settings).view()))
                    << headers[i] << " of pass " << all[p].number;
            }
        }
    }
}

// Where the list and the files show one fact, the two tables give it the same text.
TEST(PassColumns, the_list_and_the_files_agree_where_they_show_the_same_fact) {
    struct Case {
        std::wstring_view title;
        std::string_view header;
    };
    const Case cases[] = {
        {L"#", "Number"}, {L"Mode", "Mode"}, {L"Device", "Device"}, {L"Verdict", "Verdict"},
    };
    // The row and the settings get the same labels; otherwise the Device texts could differ for
    // that reason alone.
    const DeviceLabels devices = two_devices();
    for (const Pass& pass : passes()) {
        const PassRowTexts row = format_pass_row(pass, 800, OutputUnit::cm, devices);
        const ColumnSettings settings{800, OutputUnit::cm, devices};
        for (const Case& c : cases) {
            const ListColumn* list = nullptr;
            for (const ListColumn& column : list_columns()) {
                // The wstring_view on the right makes this compare characters, not pointers. The
                // address is used after the loop, so the table must outlive it.
                if (column.title == c.title) list = &column;
            }
            const FileColumn* file = nullptr;
            for (const FileColumn& column : file_columns()) {
                if (column.name == c.header) file = &column;
            }
            // A renamed column stops the test here instead of being dereferenced as null below.
            ASSERT_NE(list, nullptr) << c.header;
            ASSERT_NE(file, nullptr) << c.header;
            EXPECT_EQ(list->cell(row), file->field(pass, settings).view()) << c.header << " of pass " << pass.number;
            // Two empty texts would also be equal, so agreement alone would not show that the fact
            // is there.
            EXPECT_FALSE(list->cell(row).empty()) << c.header << " of pass " << pass.number;
        }
    }
}

}  // namespace
}  // namespace vantrel

// Texts of the calibration groups: the table's rows and columns, its Copy and CSV forms, the
// summary line of calibration mode and the question before a group is removed. Pure; UI thread.
// Numbers never depend on the locale: '.' as decimal separator, no grouping.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "core/calibration_groups.h"
#include "core/device_names.h"
#include "core/fixed_text.h"
#include "core/pass_text.h"
#include "core/passes.h"
#include "core/text_fields.h"

namespace vantrel {

using CalibrationCell = FixedText<32>;

// One row of the calibration table; a figure the group does not have yet is an empty cell.
struct CalibrationRowTexts {
    CalibrationCell mark;           // "•" when the group's reference DPI is the one chosen now
    DeviceText device;              // "Wine HID mouse (2)"
    CalibrationCell reference_dpi;  // "800"
    CalibrationCell passes;         // counted / all: "4 / 5"
    CalibrationCell mean;           // "812.40"
    CalibrationCell interval;       // half the 95 % interval: "2.31"
    CalibrationCell deviation;      // of the mean from the group's own reference DPI: "+1.6"
    CalibrationCell x_dpi;          // "812.10"
    CalibrationCell y_dpi;
    CalibrationCell x_to_y;         // "1.0012"
    CalibrationCell passes_needed;  // for +-0.5 %, while the interval is wider: "12", "more than 999,999"
};

inline constexpr std::wstring_view kCurrentReferenceMark = L"\u2022";

CalibrationRowTexts format_calibration_row(const CalibrationGroup& group, const DeviceLabels& labels,
                                           std::int32_t current_reference_dpi) noexcept;

// A column of the calibration table: its title on screen, its header in Copy and the CSV file
// (ASCII; empty for the mark, which is the screen's alone), its width before the list fits it to
// its cells, and which text of the row it shows. The first is the mark.
struct CalibrationColumn {
    const wchar_t* title;  // zero-terminated, as the list control takes it
    std::string_view file_header;
    int width;  // DIPs
    bool right_aligned;
    std::wstring_view (*cell)(const CalibrationRowTexts& row) noexcept;
};
std::span<const CalibrationColumn> calibration_columns() noexcept;

// The calibration table as text: a header row and one row per group, CR LF. Tab-separated for a
// spreadsheet's paste (tabs and line breaks in a field become spaces), or CSV as Export writes
// it. Throws std::bad_alloc.
using text_fields::TableForm;
void append_calibration_table(std::wstring& out, const CalibrationGroups& groups, const DeviceLabels& labels,
                              TableForm form);

// The calibration table as one CSV file: quoting, ASCII ('?' for anything outside it) and line
// ends of Export. Nothing when memory runs out.
std::optional<std::string> format_calibration_table_csv(const CalibrationGroups& groups,
                                                        const DeviceLabels& labels) noexcept;

// The summary line of calibration mode; it speaks of the newest group at the reference DPI chosen
// now: "800 DPI · 4 passes · 812.40 ± 2.31 DPI (95 %)", "800 DPI · 4 of 6 passes · ..." when
// flagged ones are left out, "800 DPI · 1 pass · 812.40 DPI", "800 DPI · 6 passes, all flagged",
// with the group's label after the DPI when more than one device has a group there ("800 DPI ·
// Wine HID mouse (2) · 4 passes · ..."; a label too long for the line ends in "…").
// "No calibration pass at 800 DPI yet" when none has a group there; no value without any
// calibration pass.
SummaryText format_calibration_summary(std::span<const Pass> passes, const DeviceLabels& labels,
                                       std::int32_t reference_dpi, bool include_flagged = false) noexcept;

// "Remove the 4 passes of this group?", "Remove the pass of this group?".
FixedText<64> group_removal_question(std::size_t passes) noexcept;

}  // namespace vantrel

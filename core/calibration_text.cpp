// Texts of the calibration groups. Pure; UI thread.
#include "core/calibration_text.h"

#include "core/text_fields.h"

namespace vantrel {

namespace {

using text_fields::ascii_or_question_mark;
using text_fields::append_table_field;
using text_fields::ascii_text;
using text_fields::Field;
using text_fields::integer_field;
using text_fields::number_field;
using text_fields::signed_number_field;
using text_fields::WideBuilder;

using CellBuilder = WideBuilder<CalibrationCell::kCapacity>;

// Turns calibration groups into table cells, a delimited table, a one-line summary and the
// question asked before a group is removed. format_calibration_row writes all texts of a group
// into one row, and each entry of kColumns picks its cell from that row, so screen and file show
// the same figures. A figure that does not exist leaves its cell empty. Cells and summary are
// built in fixed buffers; the table grows a std::wstring and can throw, which
// format_calibration_table_csv turns into an empty result.
CalibrationCell cell(const Field& field) noexcept { return CellBuilder{}.add(field).result(); }

CalibrationCell passes_needed_cell(const SampleSummary& s) noexcept {
    const std::optional<std::uint32_t> needed = s.passes_needed();
    if (!needed) return {};
    // The wording spells out the limit, so it has to change together with kMostPassesNeeded.
    if (*needed > kMostPassesNeeded) return CellBuilder{}.add("more than 999,999").result();
    return cell(integer_field(*needed));
}

using Row = const CalibrationRowTexts&;

// The order here is the order of the columns in files too, and an empty file header keeps a column
// out of them. The functions return views into the row they are given, so that row has to outlive
// the view.
constexpr CalibrationColumn kColumns[] = {
    {L"", "", 16, false, [](Row r) noexcept { return r.mark.view(); }},
    {L"Device", "Device", 160, false, [](Row r) noexcept { return r.device.view(); }},
    {L"Reference DPI", "Reference DPI", 90, true, [](Row r) noexcept { return r.reference_dpi.view(); }},
    {L"Passes", "Passes", 60, true, [](Row r) noexcept { return r.passes.view(); }},
    {L"Mean DPI", "Mean DPI", 80, true, [](Row r) noexcept { return r.mean.view(); }},
    // The files stay ASCII, as the statistics' "+/-" does.
    {L"95 % interval (\u00B1 DPI)", "95 % interval (+/- DPI)", 120, true,
     [](Row r) noexcept { return r.interval.view(); }},
    {L"Deviation (%)", "Deviation (%)", 90, true, [](Row r) noexcept { return r.deviation.view(); }},
    {L"X DPI", "X DPI", 80, true, [](Row r) noexcept { return r.x_dpi.view(); }},
    {L"Y DPI", "Y DPI", 80, true, [](Row r) noexcept { return r.y_dpi.view(); }},
    {L"X / Y", "X / Y", 60, true, [](Row r) noexcept { return r.x_to_y.view(); }},
    {L"Passes needed", "Passes needed", 100, true, [](Row r) noexcept { return r.passes_needed.view(); }},
};

}  // namespace

CalibrationRowTexts format_calibration_row(const CalibrationGroup& group, const DeviceLabels& labels,
                                           std::int32_t current_reference_dpi) noexcept {
    CalibrationRowTexts row;
    const CalibrationStatistics& s = group.statistics;
    if (group.key.reference_dpi == current_reference_dpi) row.mark = CellBuilder{}.add(kCurrentReferenceMark).result();
    row.device = calibration_group_label(group, labels);
    row.reference_dpi = cell(integer_field(group.key.reference_dpi));
    // Counted passes before all passes: a group of five with two left out reads "3 / 5".
    row.passes =
        CellBuilder{}.add(integer_field(group.counted())).add(" / ").add(integer_field(group.passes())).result();
    // Without a counted pass there is no mean, and a zero would read as a measured value.
    if (s.all.n > 0) row.mean = cell(number_field(s.all.mean, 2));
    if (const std::optional<double> half = s.all.interval_95()) row.interval = cell(number_field(*half, 2));
    if (group.deviation_percent) row.deviation = cell(signed_number_field(*group.deviation_percent, 1));
    // Each axis has its own count, so one cell can be empty while the other shows a figure.
    if (s.x_axis.n > 0) row.x_dpi = cell(number_field(s.x_axis.mean, 2));
    if (s.y_axis.n > 0) row.y_dpi = cell(number_field(s.y_axis.mean, 2));
    if (s.x_to_y_ratio) row.x_to_y = cell(number_field(*s.x_to_y_ratio, 4));
    row.passes_needed = passes_needed_cell(s.all);
    return row;
}

// The span refers to a constant array of static lifetime, so callers may keep it.
std::span<const CalibrationColumn> calibration_columns() noexcept { return kColumns; }

void append_calibration_table(std::wstring& out, const CalibrationGroups& groups, const DeviceLabels& labels,
                              TableForm form) {
    const wchar_t separator = form == TableForm::csv ? L',' : L'\t';
    bool first = true;
    // The mark's column is the screen's alone: a file does not know which reference DPI will be chosen.
    for (const CalibrationColumn& column : kColumns) {
        // The same test guards the rows below; if the two differed, values would slide under the
        // wrong headers.
        if (column.file_header.empty()) continue;
        if (!first) out.push_back(separator);
        first = false;
        out.append(column.file_header.begin(), column.file_header.end());
    }
    out.append(L"\r\n");
    for (const CalibrationGroup& group : groups.groups()) {
        // The reference passed here affects only the mark, which is not written, so 0 changes
        // nothing in the output.
        const CalibrationRowTexts row = format_calibration_row(group, labels, 0);
        // Reset for each row, so separators stand only between fields and no line starts or ends
        // with one.
        first = true;
        for (const CalibrationColumn& column : kColumns) {
            if (column.file_header.empty()) continue;
            if (!first) out.push_back(separator);
            first = false;
            append_table_field(out, column.cell(row), form);
        }
        out.append(L"\r\n");
    }
}

std::optional<std::string> format_calibration_table_csv(const CalibrationGroups& groups,
                                                        const DeviceLabels& labels) noexcept {
    // Both the growing table and its conversion to ASCII may allocate, so both stay inside the
    // try.
    try {
        std::wstring wide;
        append_calibration_table(wide, groups, labels, TableForm::csv);
        return ascii_text(wide);
    } catch (...) {
        return std::nullopt;
    }
}

SummaryText format_calibration_summary(std::span<const Pass> passes, const DeviceLabels& labels,
                                       std::int32_t reference_dpi, bool include_flagged) noexcept {
    using SummaryBuilder = WideBuilder<SummaryText::kCapacity>;
    bool any = false;
    // No calibration pass at all gives an empty text. Passes at other references, or passes that
    // join no group, go on to the "No calibration pass at" line instead.
    for (const Pass& pass : passes) any = any || pass.mode == MeasureMode::calibration;
    if (!any) return {};
    const GroupsAtReference at = calibration_groups_at(passes, labels, reference_dpi, include_flagged);
    if (!at.newest) {
        return SummaryBuilder{}.add("No calibration pass at ").add(integer_field(reference_dpi)).add(" DPI yet").result();
    }
    const CalibrationGroup& group = *at.newest;
    const SampleSummary& s = group.statistics.all;
    SummaryBuilder figures;
    // With nothing counted there is no mean to show, so the text gives only the number of passes.
    if (s.n == 0) {
        figures.add(integer_field(group.passes())).add(group.passes() == 1 ? " pass, flagged" : " passes, all flagged");
    } else {
        figures.add(integer_field(s.n));
        // Both counts appear only when they differ: 3 counted out of 5 read "3 of 5 passes", while
        // 5 out of 5 read "5 passes".
        if (s.n != group.passes()) {
            figures.add(" of ").add(integer_field(group.passes())).add(L" passes \u00B7 ");
        } else {
            figures.add(s.n == 1 ? L" pass \u00B7 " : L" passes \u00B7 ");
        }
        figures.add(number_field(s.mean, 2));
        // A mean can exist without an interval; the unit then follows the mean directly.
        if (const std::optional<double> half = s.interval_95()) {
            figures.add(L" \u00B1 ").add(number_field(*half, 2)).add(" DPI (95 %)");
        } else {
            figures.add(" DPI");
        }
    }
    // Finished before the line is put together, because its length decides how much room is left
    // for the device name.
    const SummaryText rest = figures.result();
    SummaryBuilder out;
    out.add(integer_field(reference_dpi)).add(L" DPI \u00B7 ");
    // The device is named only when several have a group at this reference and the name could be
    // mistaken.
    if (at.devices > 1) {
        constexpr std::wstring_view kBetween = L" \u00B7 ";
        // The reserve covers the separator and the figures, so a long name cannot push them out.
        // The separator is added only if the label was.
        if (out.add_fitted(calibration_group_label(group, labels), kBetween.size() + rest.length)) out.add(kBetween);
    }
    return out.add(rest).result();
}

FixedText<64> group_removal_question(std::size_t passes) noexcept {
    // Only a single pass gets the wording without a number; every other count, zero included, is
    // printed.
    if (passes == 1) return WideBuilder<64>{}.add("Remove the pass of this group?").result();
    return WideBuilder<64>{}.add("Remove the ").add(integer_field(passes)).add(" passes of this group?").result();
}

}  // namespace vantrel

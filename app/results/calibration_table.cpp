// The calibration table. UI thread only.
#include "app/results/calibration_table.h"

#include <algorithm>

#include "app/results/list_view.h"
#include "app/results/results_files.h"
#include "core/calibration_text.h"

namespace vantrel {

// Fills the calibration table from the groups and turns its selected row back into a group. Rows
// are inserted in the order of groups.groups() and carry no number of their own, so a row's index
// is the group's index. Reading the selection therefore needs the same groups the table was last
// filled from. A removal goes from selected row to key, to the group's pass numbers, to the
// question.
void add_calibration_columns(HWND table, UINT dpi) noexcept { add_columns(table, dpi, calibration_columns()); }

void fill_calibration_table(HWND table, const CalibrationGroups& groups, const DeviceLabels& labels,
                            std::int32_t current_reference_dpi, std::optional<CalibrationGroupKey> chosen) noexcept {
    const std::span<const CalibrationColumn> columns = calibration_columns();
    SendMessageW(table, WM_SETREDRAW, FALSE, 0);
    SendMessageW(table, LVM_DELETEALLITEMS, 0, 0);
    int item = 0;
    for (const CalibrationGroup& group : groups.groups()) {
        const CalibrationRowTexts row = format_calibration_row(group, labels, current_reference_dpi);
        item = insert_row(table, item, columns[0].cell(row), 0);
        // A failed insert gives a negative index; leaving only the loop still reaches the lines
        // that turn drawing back on.
        if (item < 0) break;
        for (std::size_t column = 1; column < columns.size(); ++column) {
            set_cell(table, item, static_cast<int>(column), columns[column].cell(row));
        }
        // With no chosen group this is false for every row, so nothing is selected after the
        // refill.
        if (chosen == group.key) set_row_state(table, item, LVIS_SELECTED | LVIS_FOCUSED);
        ++item;
    }
    fit_columns(table, columns);
    SendMessageW(table, WM_SETREDRAW, TRUE, 0);
    InvalidateRect(table, nullptr, TRUE);
}

std::optional<CalibrationGroupKey> selected_group(HWND table, const CalibrationGroups& groups) noexcept {
    const auto item = static_cast<int>(
        SendMessageW(table, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), MAKELPARAM(LVNI_SELECTED, 0)));
    if (item < 0 || static_cast<std::size_t>(item) >= groups.size()) return std::nullopt;
    return groups.groups()[static_cast<std::size_t>(item)].key;
}

std::size_t confirmed_group_removal(HWND dialog, HWND table, const CalibrationGroups& groups,
                                    std::span<std::uint32_t> out) noexcept {
    const std::optional<CalibrationGroupKey> key = selected_group(table, groups);
    const std::optional<std::size_t> at = key ? groups.find(*key) : std::nullopt;
    if (!at) return 0;
    // Copied before the question: a pass recorded while it is open fills the table again.
    const std::span<const std::uint32_t> of_group = groups.numbers(groups.groups()[*at]);
    // A group larger than the room is cut: 12 passes with room for 10 copy 10, and the question
    // names 10.
    const std::size_t count = std::min(of_group.size(), out.size());
    std::copy_n(of_group.begin(), count, out.begin());
    // After a No the numbers are still in out, so only the returned count tells what to remove.
    return answered_yes(dialog, group_removal_question(count).c_str(), L"Delete") ? count : 0;
}

}  // namespace vantrel

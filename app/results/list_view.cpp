// The Results window's lists. UI thread only.
#include "app/results/list_view.h"

#include <array>
#include <cstring>

#include "app/window_dpi.h"

namespace vantrel {

namespace {

// Wraps the list view messages for the Results window's lists: column widths, rows, cells and
// selection. Text goes in through a terminated copy of bounded length, and a row can carry a value
// of the caller's. selected_numbers turns the selection into pass numbers and select_passes_only
// turns numbers back into a selection, so a selection need not depend on row positions.
int column_count(HWND list) noexcept {
    const HWND header = reinterpret_cast<HWND>(SendMessageW(list, LVM_GETHEADER, 0, 0));
    return header != nullptr ? static_cast<int>(SendMessageW(header, HDM_GETITEMCOUNT, 0, 0)) : 0;
}

using CellBuffer = std::array<wchar_t, 160>;

// Text beyond 159 characters is cut; the zeroed buffer always keeps its last element as the
// terminator.
CellBuffer terminated(std::wstring_view text) noexcept {
    CellBuffer buffer{};
    const std::size_t length = text.size() < buffer.size() - 1 ? text.size() : buffer.size() - 1;
    std::memcpy(buffer.data(), text.data(), length * sizeof(wchar_t));
    return buffer;
}

}  // namespace

int fitted_column_width(HWND list, std::size_t column, const wchar_t* title) noexcept {
    const UINT dpi = window_dpi(list);
    // The header draws its text with more space around it than the cells.
    const int header_padding = MulDiv(18, static_cast<int>(dpi), 96);
    // At 144 DPI the paddings are 27 and 6: a title of 60 and cells of 100 give max(87, 106) =
    // 106.
    const int cell_padding = MulDiv(4, static_cast<int>(dpi), 96);
    const auto header = static_cast<int>(SendMessageW(list, LVM_GETSTRINGWIDTHW, 0, reinterpret_cast<LPARAM>(title)));
    // The control measures the cells only by resizing the column, so it is left at that width
    // until the caller sets the result.
    SendMessageW(list, LVM_SETCOLUMNWIDTH, column, MAKELPARAM(LVSCW_AUTOSIZE, 0));
    const auto cells = static_cast<int>(SendMessageW(list, LVM_GETCOLUMNWIDTH, column, 0));
    return std::max(header + header_padding, cells + cell_padding);
}

void rescale_columns(HWND list, UINT from_dpi, UINT to_dpi) noexcept {
    // MulDiv cannot divide by a zero DPI. From 96 to 144, a column of 100 becomes 150.
    if (from_dpi == 0 || from_dpi == to_dpi) return;
    for (int i = 0; i < column_count(list); ++i) {
        const auto width = static_cast<int>(SendMessageW(list, LVM_GETCOLUMNWIDTH, static_cast<WPARAM>(i), 0));
        SendMessageW(list, LVM_SETCOLUMNWIDTH, static_cast<WPARAM>(i),
                     MAKELPARAM(MulDiv(width, static_cast<int>(to_dpi), static_cast<int>(from_dpi)), 0));
    }
}

int insert_row(HWND list, int item, std::wstring_view first, LPARAM param) noexcept {
    CellBuffer text = terminated(first);
    LVITEMW entry{};
    entry.mask = LVIF_TEXT | LVIF_PARAM;
    entry.iItem = item;
    entry.pszText = text.data();
    entry.lParam = param;
    // The index the row received, or -1 when the insert failed.
    return static_cast<int>(SendMessageW(list, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&entry)));
}

void set_cell(HWND list, int item, int column, std::wstring_view text) noexcept {
    CellBuffer buffer = terminated(text);
    LVITEMW cell{};
    cell.iSubItem = column;
    cell.pszText = buffer.data();
    SendMessageW(list, LVM_SETITEMTEXTW, static_cast<WPARAM>(item), reinterpret_cast<LPARAM>(&cell));
}

LPARAM row_param(HWND list, int item) noexcept {
    LVITEMW row{};
    row.mask = LVIF_PARAM;
    row.iItem = item;
    // A failed read gives 0, the same as a row stored with 0.
    return SendMessageW(list, LVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&row)) ? row.lParam : 0;
}

void set_row_state(HWND list, int item, UINT states) noexcept {
    LVITEMW row{};
    // Mask and state are the same bits, so this can only switch states on; the others stay as they
    // are.
    row.stateMask = states;
    row.state = states;
    SendMessageW(list, LVM_SETITEMSTATE, static_cast<WPARAM>(item), reinterpret_cast<LPARAM>(&row));
}

std::size_t selected_numbers(HWND list, std::span<std::uint32_t> out) noexcept {
    std::size_t count = 0;
    // Starting at -1 includes row 0 in the search; after that each hit is where the next search
    // begins, so numbers come out from top to bottom.
    int item = -1;
    while (count < out.size() &&
           (item = static_cast<int>(SendMessageW(list, LVM_GETNEXTITEM, static_cast<WPARAM>(item),
                                                 MAKELPARAM(LVNI_SELECTED, 0)))) != -1) {
        // A row whose number is 0 is passed over without using up room in out.
        if (const std::uint32_t number = pass_at(list, item); number != 0) out[count++] = number;
    }
    return count;
}

void select_passes_only(HWND list, std::span<const std::uint32_t> numbers) noexcept {
    LVITEMW none{};
    none.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
    // Item -1 addresses every row, and the mask with a zero state clears selection and focus
    // before the matches are set.
    SendMessageW(list, LVM_SETITEMSTATE, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(&none));
    const auto rows = static_cast<int>(SendMessageW(list, LVM_GETITEMCOUNT, 0, 0));
    bool first = true;
    for (int row = 0; row < rows; ++row) {
        if (!contains(numbers, pass_at(list, row))) continue;
        // Only the topmost match takes the focus and is scrolled to; numbers without a row are
        // ignored.
        set_row_state(list, row, first ? LVIS_SELECTED | LVIS_FOCUSED : LVIS_SELECTED);
        if (first) SendMessageW(list, LVM_ENSUREVISIBLE, static_cast<WPARAM>(row), FALSE);
        first = false;
    }
}

}  // namespace vantrel

// What the Results window's two lists (the passes, the calibration table) share: their columns,
// their cells and the rows chosen in them. UI thread only.
#pragma once

#include <windows.h>

#include <commctrl.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

namespace vantrel {

// Columns of either list: each with a zero-terminated title, a width in DIPs and its alignment.
template <class Column>
void add_columns(HWND list, UINT dpi, std::span<const Column> columns) noexcept {
    for (std::size_t i = 0; i < columns.size(); ++i) {
        const Column& c = columns[i];
        LVCOLUMNW column{};
        column.mask = LVCF_TEXT | LVCF_WIDTH | LVCF_FMT | LVCF_SUBITEM;
        column.fmt = c.right_aligned ? LVCFMT_RIGHT : LVCFMT_LEFT;
        column.cx = MulDiv(c.width, static_cast<int>(dpi), 96);
        column.pszText = const_cast<wchar_t*>(c.title);
        column.iSubItem = static_cast<int>(i);
        SendMessageW(list, LVM_INSERTCOLUMNW, i, reinterpret_cast<LPARAM>(&column));
    }
}

// The width of a column that fits its longest cell and its title, whichever is wider.
int fitted_column_width(HWND list, std::size_t column, const wchar_t* title) noexcept;

// Each column as wide as its longest cell or its header, whichever is wider, so no text is cut.
template <class Column>
void fit_columns(HWND list, std::span<const Column> columns) noexcept {
    for (std::size_t i = 0; i < columns.size(); ++i) {
        SendMessageW(list, LVM_SETCOLUMNWIDTH, i, MAKELPARAM(fitted_column_width(list, i, columns[i].title), 0));
    }
}

// Scales every column, also one the user has resized, from one monitor DPI to another.
void rescale_columns(HWND list, UINT from_dpi, UINT to_dpi) noexcept;

// A new row at `item` whose first cell is `first`, carrying `param`; where it went, or -1.
int insert_row(HWND list, int item, std::wstring_view first, LPARAM param) noexcept;
void set_cell(HWND list, int item, int column, std::wstring_view text) noexcept;

// What a row carries (the passes list: the pass's number); 0 for none.
LPARAM row_param(HWND list, int item) noexcept;
inline std::uint32_t pass_at(HWND list, int item) noexcept { return static_cast<std::uint32_t>(row_param(list, item)); }

// Sets `states` (LVIS_SELECTED, LVIS_FOCUSED) on a row, or on every row for -1.
void set_row_state(HWND list, int item, UINT states) noexcept;

// The numbers of the selected passes, in list order; how many.
std::size_t selected_numbers(HWND list, std::span<std::uint32_t> out) noexcept;

inline bool contains(std::span<const std::uint32_t> numbers, std::uint32_t number) noexcept {
    return std::find(numbers.begin(), numbers.end(), number) != numbers.end();
}

// Selects the rows of these passes and no other, the first of them focused and scrolled to.
void select_passes_only(HWND list, std::span<const std::uint32_t> numbers) noexcept;

}  // namespace vantrel

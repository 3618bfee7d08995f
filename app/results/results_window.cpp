// The Results window. UI thread only.
#include "app/results/results_window.h"

#include <commctrl.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <new>
#include <vector>

#include "app/dialog_logic.h"
#include "app/dialog_window.h"
#include "app/results/calibration_table.h"
#include "app/results/list_view.h"
#include "app/results/plot_pane.h"
#include "app/results/results_files.h"
#include "app/results/results_layout.h"
#include "app/window_dpi.h"
#include "core/pass_columns.h"
#include "core/pass_text.h"
#include "render/page_layout.h"
#include "render/plot_text.h"
#include "resources/resource.h"

namespace vantrel {

namespace {

ResultsWindowRecord* stored_record(HWND dialog) noexcept {
    return reinterpret_cast<ResultsWindowRecord*>(GetWindowLongPtrW(dialog, DWLP_USER));
}

// Linked to everything it works on, so that every handler may use it.
bool linked(const ResultsWindowRecord* record) noexcept {
    return record != nullptr && record->session != nullptr && record->settings != nullptr && record->graphics != nullptr;
}

HWND list_of(HWND dialog) noexcept { return GetDlgItem(dialog, IDC_RESULTS_LIST); }

HWND groups_of(HWND dialog) noexcept { return GetDlgItem(dialog, IDC_RESULTS_GROUPS); }

ScreenRect screen_rect(const RECT& r) noexcept { return ScreenRect{r.left, r.top, r.right, r.bottom}; }

// The main window's two cards (its values and the summary line) on the screen; nothing while it
// has no client area to lay out.
std::optional<ScreenRect> values_on_screen(const ResultsWindowRecord& record) noexcept {
    RECT client{};
    POINT origin{0, 0};
    if (!GetClientRect(record.owner, &client) || !ClientToScreen(record.owner, &origin)) return std::nullopt;
    const float scale = static_cast<float>(window_dpi(record.owner)) / 96.0f;
    const std::optional<PageLayout> page = compute_page_layout(static_cast<float>(client.right) / scale,
                                                               static_cast<float>(client.bottom) / scale,
                                                               record.owner_key_badge_width);
    if (!page) return std::nullopt;
    const LayoutRect& values = page->header.main_card;
    const LayoutRect& hint = page->header.hint_card;
    const auto pixels = [scale](float dip, LONG offset) noexcept {
        return offset + static_cast<int>(dip * scale + 0.5f);
    };
    return ScreenRect{pixels(std::min(values.left, hint.left), origin.x), pixels(values.top, origin.y),
                      pixels(std::max(values.right, hint.right), origin.x), pixels(hint.bottom, origin.y)};
}

// Where the window last was in this run, else beside the main window, clear of its values.
void place_results_window(HWND dialog, const ResultsWindowRecord& record) noexcept {
    if (record.placed) {
        WINDOWPLACEMENT placement = record.placement;
        placement.length = sizeof placement;
        placement.flags = 0;
        placement.showCmd = SW_HIDE;  // the opener shows it
        SetWindowPlacement(dialog, &placement);
        return;
    }
    RECT own{};
    RECT owner{};
    MONITORINFO monitor{};
    monitor.cbSize = sizeof monitor;
    const HMONITOR on = MonitorFromWindow(record.owner, MONITOR_DEFAULTTONEAREST);
    if (!GetWindowRect(dialog, &own) || !GetWindowRect(record.owner, &owner) || on == nullptr ||
        !GetMonitorInfoW(on, &monitor)) {
        center_on_owner_monitor(dialog, record.owner);
        return;
    }
    const ScreenRect owner_rect = screen_rect(owner);
    const ScreenPoint at = place_beside_owner(own.right - own.left, own.bottom - own.top, owner_rect,
                                              values_on_screen(record).value_or(owner_rect),
                                              screen_rect(monitor.rcWork));
    SetWindowPos(dialog, nullptr, at.x, at.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

HWND pane_of(HWND dialog) noexcept { return GetDlgItem(dialog, IDC_RESULTS_PLOT); }

// Dialog units to pixels at the dialog's font and DPI now.
RECT to_pixels(HWND dialog, const DluRect& r) noexcept {
    RECT pixels{r.left, r.top, r.right, r.bottom};
    MapDialogRect(dialog, &pixels);
    return pixels;
}

// The client size in dialog units.
SIZE client_in_dlu(HWND dialog) noexcept {
    RECT client{};
    GetClientRect(dialog, &client);
    RECT base{0, 0, 1000, 1000};
    MapDialogRect(dialog, &base);
    if (base.right <= 0 || base.bottom <= 0) return SIZE{kResultsDefaultWidth, kResultsDefaultHeight};
    return SIZE{MulDiv(client.right, 1000, base.right), MulDiv(client.bottom, 1000, base.bottom)};
}

constexpr int kButtonIds[kResultsButtons] = {
    IDC_RESULTS_COPY,         IDC_RESULTS_EXPORT,       IDC_RESULTS_EXPORT_TABLE, IDC_RESULTS_EXPORT_TRACE,
    IDC_RESULTS_DELETE,       IDC_RESULTS_CLEAR,        IDC_RESULTS_SAVE_SESSION, IDC_RESULTS_OPEN_SESSION,
    IDC_RESULTS_SAVE_PICTURE, IDCANCEL};

bool groups_shown(HWND dialog) noexcept {
    const ResultsWindowRecord* record = stored_record(dialog);
    return record != nullptr && record->groups_shown;
}

void layout_controls(HWND dialog) noexcept {
    const SIZE size = client_in_dlu(dialog);
    const ResultsLayout layout = results_layout(size.cx, size.cy, groups_shown(dialog));
    struct Placed {
        int id;
        DluRect rect;
    };
    const Placed placed[] = {
        {IDC_RESULTS_LIST_LABEL, layout.list_label},
        {IDC_RESULTS_LIST, layout.list},
        {IDC_RESULTS_GROUPS_LABEL, layout.groups_label},  // empty while the table is hidden
        {IDC_RESULTS_GROUPS, layout.groups},
        {IDC_RESULTS_STATISTICS_LABEL, layout.statistics_label},
        {IDC_RESULTS_INCLUDE_FLAGGED, layout.include_flagged},
        {IDC_RESULTS_STATISTICS, layout.statistics},
        {IDC_RESULTS_PLOT_TABS, layout.plot_tabs},
    };
    // Copied bits would keep a control's old picture where another control now is (a scroll bar
    // across the statistics, a label twice): every control is drawn afresh in its new place.
    constexpr UINT kMoveFlags = SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOCOPYBITS;
    HDWP moves = BeginDeferWindowPos(static_cast<int>(std::size(placed) + kResultsButtons + 1));
    const auto move = [&](HWND control, const RECT& r) {
        if (control == nullptr) return;
        if (moves != nullptr) {
            moves = DeferWindowPos(moves, control, nullptr, r.left, r.top, r.right - r.left, r.bottom - r.top,
                                   kMoveFlags);
        } else {
            SetWindowPos(control, nullptr, r.left, r.top, r.right - r.left, r.bottom - r.top, kMoveFlags);
        }
    };
    for (const Placed& p : placed) move(GetDlgItem(dialog, p.id), to_pixels(dialog, p.rect));
    for (std::size_t i = 0; i < kResultsButtons; ++i) {
        move(GetDlgItem(dialog, kButtonIds[i]), to_pixels(dialog, layout.buttons[i]));
    }
    // The plot fills the tabs' display area.
    RECT display = to_pixels(dialog, layout.plot_tabs);
    SendMessageW(GetDlgItem(dialog, IDC_RESULTS_PLOT_TABS), TCM_ADJUSTRECT, FALSE, reinterpret_cast<LPARAM>(&display));
    move(pane_of(dialog), display);
    if (moves != nullptr) EndDeferWindowPos(moves);
    // Controls that did not move or change size are not told to draw; the places the others left
    // must be cleared too.
    RedrawWindow(dialog, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
}

// The least the window may be made, from the least client area in dialog units.
POINT minimum_track_size(HWND dialog) noexcept {
    RECT frame = to_pixels(dialog, DluRect{0, 0, kResultsMinWidth, results_min_height(groups_shown(dialog))});
    const auto style = static_cast<DWORD>(GetWindowLongPtrW(dialog, GWL_STYLE));
    const auto ex_style = static_cast<DWORD>(GetWindowLongPtrW(dialog, GWL_EXSTYLE));
    AdjustWindowRectExForDpi(&frame, style, FALSE, ex_style, window_dpi(dialog));
    return POINT{frame.right - frame.left, frame.bottom - frame.top};
}

// No wider or taller than the monitor's work area (down to the least size), before it is placed.
void fit_to_work_area(HWND dialog) noexcept {
    RECT own{};
    MONITORINFO monitor{};
    monitor.cbSize = sizeof monitor;
    if (!GetWindowRect(dialog, &own) ||
        !GetMonitorInfoW(MonitorFromWindow(dialog, MONITOR_DEFAULTTONEAREST), &monitor)) {
        return;
    }
    const POINT least = minimum_track_size(dialog);
    const int width = std::max<int>(least.x, std::min<int>(own.right - own.left, monitor.rcWork.right - monitor.rcWork.left));
    const int height =
        std::max<int>(least.y, std::min<int>(own.bottom - own.top, monitor.rcWork.bottom - monitor.rcWork.top));
    if (width != own.right - own.left || height != own.bottom - own.top) {
        SetWindowPos(dialog, nullptr, 0, 0, width, height, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
}

void add_plot_tabs(HWND tabs, PlotView shown) noexcept {
    for (std::size_t i = 0; i < kPlotViews; ++i) {
        const std::wstring_view title = plot_view_title(static_cast<PlotView>(i));
        wchar_t text[32] = {};
        title.copy(text, std::size(text) - 1);
        TCITEMW item{};
        item.mask = TCIF_TEXT;
        item.pszText = text;
        SendMessageW(tabs, TCM_INSERTITEMW, i, reinterpret_cast<LPARAM>(&item));
    }
    SendMessageW(tabs, TCM_SETCURSEL, static_cast<WPARAM>(shown), 0);
}

// The pass the plot shows: the focused one when it is selected, else the first selected, else
// the newest; 0 for none.
std::uint32_t shown_pass(HWND dialog, const ResultsWindowRecord& record) noexcept {
    const HWND list = list_of(dialog);
    int item = static_cast<int>(SendMessageW(list, LVM_GETNEXTITEM, static_cast<WPARAM>(-1),
                                             MAKELPARAM(LVNI_FOCUSED | LVNI_SELECTED, 0)));
    if (item < 0) {
        item = static_cast<int>(
            SendMessageW(list, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), MAKELPARAM(LVNI_SELECTED, 0)));
    }
    if (item >= 0) {
        if (const std::uint32_t number = pass_at(list, item); number != 0) return number;
    }
    const std::span<const Pass> passes = record.session->list();
    return passes.empty() ? 0 : passes.front().number;
}

void update_plot(HWND dialog, ResultsWindowRecord& record) noexcept {
    if (record.filling) return;
    const auto tab = static_cast<int>(SendMessageW(GetDlgItem(dialog, IDC_RESULTS_PLOT_TABS), TCM_GETCURSEL, 0, 0));
    if (tab >= 0 && tab < static_cast<int>(kPlotViews)) record.view = static_cast<PlotView>(tab);
    const std::uint32_t number = shown_pass(dialog, record);
    show_in_plot_pane(pane_of(dialog), number, record.view);
    const bool any = !record.session->list().empty();
    const bool selected = SendMessageW(list_of(dialog), LVM_GETSELECTEDCOUNT, 0, 0) > 0;
    const struct {
        int id;
        bool enabled;
    } buttons[] = {
        {IDC_RESULTS_COPY, any},           {IDC_RESULTS_EXPORT, any},     {IDC_RESULTS_EXPORT_TRACE, number != 0},
        {IDC_RESULTS_DELETE, selected},    {IDC_RESULTS_CLEAR, any},      {IDC_RESULTS_SAVE_PICTURE, number != 0},
        {IDC_RESULTS_SAVE_SESSION, any},  {IDC_RESULTS_EXPORT_TABLE, record.groups_shown},
    };
    const HWND focus = GetFocus();
    bool focus_lost = false;
    for (const auto& button : buttons) {
        const HWND control = GetDlgItem(dialog, button.id);
        if (!button.enabled && control == focus) focus_lost = true;
        EnableWindow(control, button.enabled);
    }
    // A greyed button cannot keep the focus: the keyboard goes on in the list.
    if (focus_lost) SendMessageW(dialog, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(list_of(dialog)), TRUE);
}

// The statistics of the passes; of calibration passes, those of the group chosen in the table
// (the newest group when none is).
void show_statistics(HWND dialog, const ResultsWindowRecord& record) noexcept {
    const PassSession& session = *record.session;
    const AppSettings& settings = *record.settings;
    const StatisticsText statistics =
        format_statistics_text(session.list(), settings.reference_dpi, settings.unit, session.include_flagged(),
                               session.device_labels(), record.chosen_group);
    SetDlgItemTextW(dialog, IDC_RESULTS_STATISTICS, statistics.c_str());
}

// Shows the table while some calibration pass belongs to a group; at least tall enough for it.
void show_groups(HWND dialog, ResultsWindowRecord& record, bool shown) noexcept {
    if (shown == record.groups_shown) return;
    record.groups_shown = shown;
    ShowWindow(GetDlgItem(dialog, IDC_RESULTS_GROUPS_LABEL), shown ? SW_SHOWNA : SW_HIDE);
    ShowWindow(groups_of(dialog), shown ? SW_SHOWNA : SW_HIDE);
    if (!shown && GetFocus() == groups_of(dialog)) {
        SendMessageW(dialog, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(list_of(dialog)), TRUE);
    }
    RECT window{};
    const POINT least = minimum_track_size(dialog);
    if (shown && !IsZoomed(dialog) && GetWindowRect(dialog, &window) && window.bottom - window.top < least.y) {
        // Grows downwards; WM_SIZE lays the controls out.
        SetWindowPos(dialog, nullptr, 0, 0, window.right - window.left, least.y,
                     SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
    layout_controls(dialog);
}

// The calibration table of the passes now, the chosen group's row selected (forgotten once its
// passes are gone); shown while it has a row.
void fill_groups(HWND dialog, ResultsWindowRecord& record) noexcept {
    const PassSession& session = *record.session;
    if (!record.groups) {
        record.groups.reset(new (std::nothrow) CalibrationGroups);
        if (!record.groups) return;
    }
    CalibrationGroups& groups = *record.groups;
    groups.build(session.list(), session.device_labels(), record.settings->reference_dpi, session.include_flagged());
    if (record.chosen_group && !groups.find(*record.chosen_group)) record.chosen_group.reset();
    // Hidden means emptied at the fill that hid it: measurement passes alone cost no refill.
    if (groups.empty() && !record.groups_shown) return;
    record.filling = true;
    fill_calibration_table(groups_of(dialog), groups, session.device_labels(), record.settings->reference_dpi,
                           record.chosen_group);
    record.filling = false;
    show_groups(dialog, record, !groups.empty());
}

// A row chosen in the table: its passes selected in the list (and nothing else), its statistics
// shown; no row chosen: the newest group's statistics.
void choose_group(HWND dialog, ResultsWindowRecord& record, std::optional<CalibrationGroupKey> chosen) noexcept {
    record.chosen_group = chosen;
    if (record.chosen_group) {
        if (const std::optional<std::size_t> at = record.groups->find(*record.chosen_group)) {
            record.filling = true;
            select_passes_only(list_of(dialog), record.groups->numbers(record.groups->groups()[*at]));
            record.filling = false;
        }
    }
    show_statistics(dialog, record);
    update_plot(dialog, record);
}

void fill(HWND dialog, ResultsWindowRecord& record) noexcept {
    const PassSession& session = *record.session;
    const AppSettings& settings = *record.settings;
    const HWND list = list_of(dialog);
    std::array<std::uint32_t, PassStore::kCapacity> kept{};
    const std::size_t kept_count = selected_numbers(list, kept);
    const std::span<const std::uint32_t> selected(kept.data(), kept_count);

    SendMessageW(list, WM_SETREDRAW, FALSE, 0);
    // Rows come and go one by one here: the plot follows once, at the end.
    record.filling = true;
    SendMessageW(list, LVM_DELETEALLITEMS, 0, 0);
    int item = 0;
    for (const Pass& pass : session.list()) {
        const PassRowTexts row = format_pass_row(pass, settings.reference_dpi, settings.unit, session.device_labels());
        // The first column is the item itself.
        item = insert_row(list, item, list_columns()[0].cell(row), static_cast<LPARAM>(pass.number));
        if (item < 0) break;
        for (std::size_t column = 1; column < list_columns().size(); ++column) {
            set_cell(list, item, static_cast<int>(column), list_columns()[column].cell(row));
        }
        if (contains(selected, pass.number)) set_row_state(list, item, LVIS_SELECTED);
        ++item;
    }
    record.filling = false;
    fit_columns(list, list_columns());
    SendMessageW(list, WM_SETREDRAW, TRUE, 0);
    InvalidateRect(list, nullptr, TRUE);

    fill_groups(dialog, record);
    show_statistics(dialog, record);
    record.shown_revision = session.revision();
    record.shown_settings = settings;
    update_plot(dialog, record);
}

// The selected passes in list order, or all when none is selected; how many.
std::size_t chosen_passes(HWND dialog, const PassSession& session, std::span<Pass> out) noexcept {
    std::array<std::uint32_t, PassStore::kCapacity> numbers{};
    const std::size_t selected = selected_numbers(list_of(dialog), numbers);
    std::size_t count = 0;
    for (const Pass& pass : session.list()) {
        if (count == out.size()) break;
        if (selected == 0 || contains(std::span<const std::uint32_t>(numbers.data(), selected), pass.number)) {
            out[count++] = pass;
        }
    }
    return count;
}

struct GlobalOwner {
    HGLOBAL memory = nullptr;
    ~GlobalOwner() {
        if (memory != nullptr) GlobalFree(memory);
    }
};

bool put_on_clipboard(HWND owner, const std::wstring& text) noexcept {
    GlobalOwner block{GlobalAlloc(GMEM_MOVEABLE, (text.size() + 1) * sizeof(wchar_t))};
    if (block.memory == nullptr) return false;
    void* bytes = GlobalLock(block.memory);
    if (bytes == nullptr) return false;
    std::memcpy(bytes, text.c_str(), (text.size() + 1) * sizeof(wchar_t));
    GlobalUnlock(block.memory);
    if (!OpenClipboard(owner)) return false;
    bool placed = false;
    if (EmptyClipboard() && SetClipboardData(CF_UNICODETEXT, block.memory) != nullptr) {
        block.memory = nullptr;  // the clipboard owns it now
        placed = true;
    }
    CloseClipboard();
    return placed;
}

void copy_passes(HWND dialog, const PassSession& session, const AppSettings& settings,
                 std::optional<CalibrationGroupKey> chosen_group) noexcept {
    std::vector<Pass> chosen(PassStore::kCapacity);  // too large for the stack
    const std::size_t count = chosen_passes(dialog, session, chosen);
    const std::optional<std::wstring> text =
        format_copy_text(std::span<const Pass>(chosen.data(), count), settings.reference_dpi, settings.unit,
                         session.device_labels(), session.include_flagged(), chosen_group);
    if (text) put_on_clipboard(dialog, *text);
}

// Yes when there is nothing to ask; No is the default answer.
bool confirmed(HWND dialog, Removal removal, std::size_t count, const wchar_t* caption) noexcept {
    try {
        const std::optional<std::wstring> question = removal_question(removal, count);
        if (!question) return true;
        return answered_yes(dialog, question->c_str(), caption);
    } catch (...) {
        return false;
    }
}

// The pass that takes the place of the selected ones once they are gone: the first unselected row
// below the last selected one, else the last unselected row above it; 0 for none.
std::uint32_t pass_after_selection(HWND list) noexcept {
    const auto rows = static_cast<int>(SendMessageW(list, LVM_GETITEMCOUNT, 0, 0));
    const auto selected = [list](int item) {
        return (SendMessageW(list, LVM_GETITEMSTATE, static_cast<WPARAM>(item), LVIS_SELECTED) & LVIS_SELECTED) != 0;
    };
    int last = -1;
    for (int item = 0; item < rows; ++item) {
        if (selected(item)) last = item;
    }
    if (last < 0) return 0;
    for (int item = last + 1; item < rows; ++item) {
        if (!selected(item)) return pass_at(list, item);
    }
    for (int item = last - 1; item >= 0; --item) {
        if (!selected(item)) return pass_at(list, item);
    }
    return 0;
}

void select_pass(HWND list, std::uint32_t number) noexcept {
    const auto rows = static_cast<int>(SendMessageW(list, LVM_GETITEMCOUNT, 0, 0));
    for (int item = 0; item < rows; ++item) {
        if (pass_at(list, item) != number) continue;
        set_row_state(list, item, LVIS_SELECTED | LVIS_FOCUSED);
        SendMessageW(list, LVM_ENSUREVISIBLE, static_cast<WPARAM>(item), FALSE);
        return;
    }
}

// After a change of the passes made here: the list follows, and the owner draws its summary line
// again.
void passes_changed(HWND dialog, ResultsWindowRecord& record) noexcept {
    InvalidateRect(record.owner, nullptr, FALSE);
    if (results_window_open(dialog)) update_results_window(record);
}

void delete_selected(HWND dialog, ResultsWindowRecord& record) noexcept {
    const HWND list = list_of(dialog);
    std::array<std::uint32_t, PassStore::kCapacity> numbers{};
    const std::size_t count = selected_numbers(list, numbers);
    if (count == 0 || !confirmed(dialog, Removal::delete_selected, count, L"Delete")) return;
    // Asked after the question: a pass recorded meanwhile is at the top of the list by now.
    const std::uint32_t next = pass_after_selection(list);
    if (record.session->store().remove(std::span<const std::uint32_t>(numbers.data(), count)) == 0) return;
    passes_changed(dialog, record);
    // Delete pressed again goes on down the list, as in a file list.
    if (next != 0 && results_window_open(dialog)) select_pass(list, next);
}

// Delete on a row of the calibration table: the group's passes go, after a question.
void delete_group(HWND dialog, ResultsWindowRecord& record) noexcept {
    if (!record.groups) return;
    std::array<std::uint32_t, PassStore::kCapacity> numbers{};
    const std::size_t count = confirmed_group_removal(dialog, groups_of(dialog), *record.groups, numbers);
    if (count == 0 || record.session->store().remove(std::span<const std::uint32_t>(numbers.data(), count)) == 0) {
        return;
    }
    record.chosen_group.reset();
    passes_changed(dialog, record);
}

void clear_passes(HWND dialog, ResultsWindowRecord& record) noexcept {
    PassStore& store = record.session->store();
    // The numbers asked about: a pass recorded while the question is open is not among them.
    std::array<std::uint32_t, PassStore::kCapacity> numbers{};
    const std::size_t count = store.size();
    for (std::size_t i = 0; i < count; ++i) numbers[i] = store.newest(i).number;
    if (!confirmed(dialog, Removal::clear_all, count, L"Clear")) return;
    if (store.size() == count) {
        store.clear();
    } else {
        store.remove(std::span<const std::uint32_t>(numbers.data(), count));
    }
    passes_changed(dialog, record);
}

void on_command(HWND dialog, ResultsWindowRecord& record, WORD id) noexcept {
    PassSession& session = *record.session;
    switch (id) {
    case IDC_RESULTS_COPY: copy_passes(dialog, session, *record.settings, record.chosen_group); break;
    case IDC_RESULTS_EXPORT_TABLE: export_calibration_table(dialog, record.com_ready, session, *record.settings); break;
    case IDC_RESULTS_EXPORT: export_passes(dialog, record.com_ready, session, *record.settings); break;
    case IDC_RESULTS_EXPORT_TRACE:
    case IDC_RESULTS_SAVE_SESSION: {
        std::vector<Pass> chosen(PassStore::kCapacity);  // too large for the stack
        const std::span<const Pass> passes(chosen.data(), chosen_passes(dialog, session, chosen));
        if (id == IDC_RESULTS_EXPORT_TRACE) {
            export_traces(dialog, record.com_ready, session, passes);
        } else {
            save_session(dialog, record.com_ready, session, passes);
        }
        break;
    }
    case IDC_RESULTS_OPEN_SESSION:
        if (open_session(dialog, record.com_ready, session)) passes_changed(dialog, record);
        break;
    case IDC_RESULTS_SAVE_PICTURE: save_plot_picture(dialog, record.com_ready, pane_of(dialog)); break;
    case IDC_RESULTS_DELETE: delete_selected(dialog, record); break;
    case IDC_RESULTS_CLEAR: clear_passes(dialog, record); break;
    case IDC_RESULTS_INCLUDE_FLAGGED:
        // Every figure and the summary line count the flagged passes or not, until the program ends.
        session.set_include_flagged(IsDlgButtonChecked(dialog, IDC_RESULTS_INCLUDE_FLAGGED) == BST_CHECKED);
        passes_changed(dialog, record);
        break;
    default: break;
    }
}

}  // namespace

bool results_window_key(HWND dialog, const MSG& msg) noexcept {
    if (msg.message != WM_KEYDOWN || (msg.wParam != VK_TAB && msg.wParam != 'A') || GetKeyState(VK_CONTROL) >= 0 ||
        (msg.hwnd != dialog && !IsChild(dialog, msg.hwnd))) {
        return false;
    }
    ResultsWindowRecord* record = stored_record(dialog);
    if (!linked(record)) return false;
    if (msg.wParam == 'A') {
        // Ctrl+A selects every pass from any control, as in any list of files.
        if (GetKeyState(VK_SHIFT) < 0 || GetKeyState(VK_MENU) < 0) return false;
        set_row_state(list_of(dialog), -1, LVIS_SELECTED);
        return true;
    }
    const HWND tabs = GetDlgItem(dialog, IDC_RESULTS_PLOT_TABS);
    const auto shown = static_cast<std::size_t>(record->view);
    const std::size_t step = GetKeyState(VK_SHIFT) < 0 ? kPlotViews - 1 : 1;
    // Setting the selection sends no TCN_SELCHANGE: the plot is told here.
    SendMessageW(tabs, TCM_SETCURSEL, (shown + step) % kPlotViews, 0);
    update_plot(dialog, *record);
    return true;
}

void update_results_window(ResultsWindowRecord& record) noexcept {
    const HWND dialog = record.window;
    if (dialog == nullptr || !linked(&record)) return;
    if (record.shown_revision == record.session->revision() && record.shown_settings == *record.settings) return;
    fill(dialog, record);
}

INT_PTR CALLBACK ResultsDialogProc(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam) noexcept {
    switch (message) {
    case WM_INITDIALOG: {
        auto* record = reinterpret_cast<ResultsWindowRecord*>(lparam);
        if (!linked(record)) {
            DestroyWindow(dialog);
            return TRUE;
        }
        SetWindowLongPtrW(dialog, DWLP_USER, lparam);
        const auto instance = reinterpret_cast<HINSTANCE>(GetWindowLongPtrW(dialog, GWLP_HINSTANCE));
        SendMessageW(dialog, WM_SETICON, ICON_BIG,
                     reinterpret_cast<LPARAM>(LoadIconW(instance, MAKEINTRESOURCEW(IDI_VANTREL_LARGE))));
        SendMessageW(dialog, WM_SETICON, ICON_SMALL,
                     reinterpret_cast<LPARAM>(LoadIconW(instance, MAKEINTRESOURCEW(IDI_VANTREL_SMALL))));
        set_window_theme(dialog, L"Explorer");
        EnumChildWindows(dialog, apply_explorer_theme, 0);
        const HWND list = list_of(dialog);
        set_window_theme(list, L"Explorer");
        SendMessageW(list, LVM_SETEXTENDEDLISTVIEWSTYLE, LVS_EX_FULLROWSELECT | LVS_EX_DOUBLEBUFFER,
                     LVS_EX_FULLROWSELECT | LVS_EX_DOUBLEBUFFER);
        record->dpi = window_dpi(list);
        add_columns(list, record->dpi, list_columns());
        const HWND groups = groups_of(dialog);
        set_window_theme(groups, L"Explorer");
        SendMessageW(groups, LVM_SETEXTENDEDLISTVIEWSTYLE, LVS_EX_FULLROWSELECT | LVS_EX_DOUBLEBUFFER,
                     LVS_EX_FULLROWSELECT | LVS_EX_DOUBLEBUFFER);
        add_calibration_columns(groups, record->dpi);
        // Hidden until fill finds a group (the template's controls come visible).
        record->groups_shown = false;
        ShowWindow(groups, SW_HIDE);
        ShowWindow(GetDlgItem(dialog, IDC_RESULTS_GROUPS_LABEL), SW_HIDE);
        CheckDlgButton(dialog, IDC_RESULTS_INCLUDE_FLAGGED,
                       record->session->include_flagged() ? BST_CHECKED : BST_UNCHECKED);
        const HWND tabs = GetDlgItem(dialog, IDC_RESULTS_PLOT_TABS);
        add_plot_tabs(tabs, record->view);
        // Above the tabs, which clip it out of what they draw.
        const HWND pane =
            create_plot_pane(dialog, IDC_RESULTS_PLOT, PlotPaneInputs{record->session, record->settings, record->graphics});
        if (pane != nullptr) SetWindowPos(pane, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
        if (!record->placed) fit_to_work_area(dialog);
        layout_controls(dialog);
        // The handle is needed by fill's callers already while the dialog is being created.
        record->window = dialog;
        fill(dialog, *record);
        place_results_window(dialog, *record);
        return TRUE;
    }
    case WM_DPICHANGED: {
        ResultsWindowRecord* record = stored_record(dialog);
        if (record != nullptr) {
            rescale_columns(list_of(dialog), record->dpi, LOWORD(wparam));
            rescale_columns(groups_of(dialog), record->dpi, LOWORD(wparam));
            record->dpi = LOWORD(wparam);
        }
        return FALSE;  // the dialog manager moves and scales the window itself
    }
    case WM_SIZE:
        if (wparam != SIZE_MINIMIZED) layout_controls(dialog);
        return TRUE;
    case WM_GETMINMAXINFO: {
        auto* limits = reinterpret_cast<MINMAXINFO*>(lparam);
        limits->ptMinTrackSize = minimum_track_size(dialog);
        return TRUE;
    }
    case WM_NOTIFY: {
        const auto* header = reinterpret_cast<const NMHDR*>(lparam);
        ResultsWindowRecord* record = stored_record(dialog);
        if (!linked(record)) return FALSE;
        if ((header->idFrom == IDC_RESULTS_LIST && header->code == LVN_ITEMCHANGED &&
             (reinterpret_cast<const NMLISTVIEW*>(lparam)->uChanged & LVIF_STATE) != 0) ||
            (header->idFrom == IDC_RESULTS_PLOT_TABS && header->code == TCN_SELCHANGE)) {
            update_plot(dialog, *record);
            return TRUE;
        }
        if (header->idFrom == IDC_RESULTS_LIST && header->code == LVN_KEYDOWN &&
            reinterpret_cast<const NMLVKEYDOWN*>(lparam)->wVKey == VK_DELETE) {
            delete_selected(dialog, *record);
            return TRUE;
        }
        if (header->idFrom == IDC_RESULTS_GROUPS && header->code == LVN_ITEMCHANGED && !record->filling &&
            (reinterpret_cast<const NMLISTVIEW*>(lparam)->uChanged & LVIF_STATE) != 0) {
            const std::optional<CalibrationGroupKey> selected =
                record->groups ? selected_group(groups_of(dialog), *record->groups) : std::nullopt;
            if (selected != record->chosen_group) choose_group(dialog, *record, selected);
            return TRUE;
        }
        if (header->idFrom == IDC_RESULTS_GROUPS && header->code == LVN_KEYDOWN &&
            reinterpret_cast<const NMLVKEYDOWN*>(lparam)->wVKey == VK_DELETE) {
            delete_group(dialog, *record);
            return TRUE;
        }
        return FALSE;
    }
    case WM_COMMAND: {
        ResultsWindowRecord* record = stored_record(dialog);
        if (LOWORD(wparam) == IDCANCEL) {
            DestroyWindow(dialog);
            return TRUE;
        }
        // Enter where no button has the focus: the window has no default button, so a stray
        // Enter in the list closes nothing.
        if (LOWORD(wparam) == IDOK) return TRUE;
        if (linked(record) && HIWORD(wparam) == BN_CLICKED) {
            on_command(dialog, *record, LOWORD(wparam));
            return TRUE;
        }
        return FALSE;
    }
    case WM_CLOSE:
        DestroyWindow(dialog);
        return TRUE;
    case WM_DESTROY: {
        ResultsWindowRecord* record = stored_record(dialog);
        if (record != nullptr) {
            record->placement.length = sizeof record->placement;
            record->placed = GetWindowPlacement(dialog, &record->placement) != FALSE;
        }
        return FALSE;
    }
    case WM_NCDESTROY: {
        ResultsWindowRecord* record = stored_record(dialog);
        SetWindowLongPtrW(dialog, DWLP_USER, 0);
        if (record != nullptr && record->window == dialog) {
            record->window = nullptr;
            record->shown_revision = ~std::uint64_t{0};
        }
        return FALSE;
    }
    default:
        return FALSE;
    }
}

}  // namespace vantrel

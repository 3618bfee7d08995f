// The four dialogs against a real owner window with the real menu bar, in this process.
#include "app/dialogs.h"

#include <gtest/gtest.h>

#include <commctrl.h>
#include <oleacc.h>
#include <wincodec.h>
#include <wrl/client.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <initializer_list>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "app/app_test_support.h"
#include "app/dialog_logic.h"
#include "app/main_menu.h"
#include "app/main_window_state.h"
#include "app/menu_commands.h"
#include "app/results/plot_pane.h"
#include "app/results/results_layout.h"
#include "app/results/results_window.h"
#include "render/graphics_resources.h"
#include "render/palette.h"
#include "render/plot_view.h"
#include "app/settings_model.h"
#include "resources/resource.h"

namespace vantrel {
namespace {

using testing::checked_commands;
using testing::narrow;
using testing::PlainWindow;
using testing::pump_pending;
using testing::window_text;

// The pointers to members let one test body serve both dialogs: field finds the window handle in
// the state, setting the value in the settings, and command the menu command that carries the
// check. first_item and custom_item bound the menu group, both included.
struct CustomKind {
    const char* name;
    DialogKind kind;
    int edit_id;
    HWND MainWindowState::*field;
    std::int32_t AppSettings::*setting;
    std::uint32_t SettingsModel::*command;
    UINT first_item;
    UINT custom_item;
    LRESULT limit;
};

const CustomKind kCustomDpi{"reference DPI",
                            DialogKind::custom_reference_dpi,
                            IDC_CUSTOM_DPI_EDIT,
                            &MainWindowState::custom_dpi_dialog,
                            &AppSettings::reference_dpi,
                            &SettingsModel::reference_dpi_command,
                            1000,
                            1007,
                            7};
const CustomKind kCustomDistance{"calibration distance",
                                 DialogKind::custom_calibration_distance,
                                 IDC_CUSTOM_DISTANCE_EDIT,
                                 &MainWindowState::custom_distance_dialog,
                                 &AppSettings::calibration_distance_cm,
                                 &SettingsModel::distance_command,
                                 1120,
                                 1123,
                                 4};

std::wstring edit_text(HWND dialog, int id) {
    wchar_t text[64] = {};
    GetDlgItemTextW(dialog, id, text, 64);
    return text;
}

// Each test gets its own owner window, menu, settings and state, and drives the dialogs through
// show_or_open_dialog as the application does. state_ holds pointers to the other members, so it
// must not be used beyond them.
class Dialogs : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_NE(owner_.get(), nullptr);
        HMENU bar = build_main_menu();
        ASSERT_NE(bar, nullptr);
        // Once set, the menu belongs to the window and is destroyed with it, so the fixture never
        // destroys the bar itself.
        ASSERT_TRUE(SetMenu(owner_.get(), bar));
        use_settings(default_settings());
        // The tests ask for the active window and the focus, which a dialog can take only when
        // this process is in front.
        SetForegroundWindow(owner_.get());
    }
    // The dialogs go while the owner, the settings and the state they point to still exist; the
    // members are destroyed only after this.
    void TearDown() override { close_dialogs(state_); }

    // state_ keeps a pointer to settings_, so new settings are written into the same object and
    // open windows see them. The menu checks are then brought into line with the new values.
    void use_settings(const AppSettings& settings) {
        settings_ = make_settings_model(settings);
        state_.hwnd = owner_.get();
        state_.settings = &settings_;
        refresh_menu_checks(state_);
        // Cleared last, so that a test which later finds the flag set knows that its own action
        // set it.
        state_.needs_redraw = false;
    }

    // The handle is read from the state after the pending messages have run, so a dialog that
    // closed itself while opening comes back as null.
    HWND open(const CustomKind& kind) {
        show_or_open_dialog(state_, kind.kind);
        pump_pending();
        return state_.*kind.field;
    }

    // The Results window on the passes the store holds now.
    HWND open_results() {
        show_or_open_dialog(state_, DialogKind::results);
        pump_pending();
        return state_.results.window;
    }

    // Returns the list of checked commands instead of a single one, so a group with two checks, or
    // with none, fails the comparison as well.
    std::vector<UINT> group_check(const CustomKind& kind) const {
        return checked_commands(GetMenu(owner_.get()), kind.first_item, kind.custom_item);
    }

    // Members are destroyed in reverse order, so the owner window outlives both the settings and
    // the state that names it.
    PlainWindow owner_;
    SettingsModel settings_{};
    MainWindowState state_;
};

// The command goes straight to the dialog procedure and is handled before this returns. A greyed
// button does not stop it, and a check box does not change its own mark, as it would with a real
// click.
void press(HWND dialog, int id) {
    SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(dialog, id)));
}

TEST_F(Dialogs, custom_dialogs_open_with_the_current_value_selected_and_limited) {
    // The values are written behind the menu's back, so the dialogs can show them only if they
    // read the settings when they open.
    settings_.values.reference_dpi = 1234;
    settings_.values.calibration_distance_cm = 25;
    for (const CustomKind* kind : {&kCustomDpi, &kCustomDistance}) {
        SCOPED_TRACE(kind->name);
        const HWND dialog = open(*kind);
        ASSERT_NE(dialog, nullptr);
        const HWND edit = GetDlgItem(dialog, kind->edit_id);
        ASSERT_NE(edit, nullptr);
        const std::wstring text = edit_text(dialog, kind->edit_id);
        EXPECT_EQ(text, std::to_wstring(settings_.values.*kind->setting));
        EXPECT_EQ(SendMessageW(edit, EM_GETLIMITTEXT, 0, 0), kind->limit);
        // Activation can arrive a little after ShowWindow; the focus follows it.
        EXPECT_TRUE(testing::pump_until([&] { return GetActiveWindow() == dialog; }));
        // The start values are the wrong way round on purpose: a query that wrote nothing would
        // fail both expectations. For 1234 the selection must run from 0 to 4.
        DWORD start = 1;
        DWORD end = 0;
        SendMessageW(edit, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
        EXPECT_EQ(start, 0u);
        EXPECT_EQ(end, text.size());
        EXPECT_EQ(GetFocus(), edit);
        // A window answers zero here when it has no icon, so both sizes must have been set on the
        // dialog.
        EXPECT_NE(SendMessageW(dialog, WM_GETICON, ICON_BIG, 0), 0);
        EXPECT_NE(SendMessageW(dialog, WM_GETICON, ICON_SMALL, 0), 0);
    }
}

TEST_F(Dialogs, invalid_entries_are_refused_silently_with_the_entry_selected_again) {
    struct Case {
        const CustomKind* kind;
        const wchar_t* text;
    };
    const Case cases[] = {
        {&kCustomDpi, L"0"},         {&kCustomDpi, L"000000"},         {&kCustomDpi, L"1000000"},
        {&kCustomDpi, L""},          {&kCustomDpi, L"\xFF18\xFF10\xFF10"}, {&kCustomDpi, L"8 00"},
        {&kCustomDistance, L"9"},    {&kCustomDistance, L"1001"},      {&kCustomDistance, L"0009"},
        {&kCustomDistance, L""},     {&kCustomDistance, L"-10"},
        // Longer than typing allows, set by another program: cut to the limit they would read
        // as 1000, 100, 80 and 123456.
        {&kCustomDistance, L"10005"}, {&kCustomDistance, L"01000"},    {&kCustomDpi, L"0000800"},
        {&kCustomDpi, L"123456789012345678901234567890"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind->name + std::string(" ") + narrow(c.text));
        const HWND dialog = open(*c.kind);
        ASSERT_NE(dialog, nullptr);
        const HWND edit = GetDlgItem(dialog, c.kind->edit_id);
        // The focus is put on OK first; finding it in the edit field afterwards shows that the
        // refusal moved it back.
        SetFocus(GetDlgItem(dialog, IDOK));
        SetDlgItemTextW(dialog, c.kind->edit_id, c.text);
        // The whole model is copied, menu commands included, so a refused entry that moved only
        // the check would be noticed as well.
        const SettingsModel settings_before = settings_;

        press(dialog, IDOK);
        pump_pending();

        // The dialog must remain the same window and stay registered in the state, so the user can
        // correct the entry.
        EXPECT_TRUE(IsWindow(dialog));
        EXPECT_EQ(state_.*c.kind->field, dialog);
        EXPECT_EQ(settings_, settings_before);
        EXPECT_FALSE(state_.needs_redraw);
        EXPECT_EQ(GetFocus(), edit);
        DWORD start = 1;
        DWORD end = 0;
        SendMessageW(edit, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
        EXPECT_EQ(start, 0u);
        // The length is asked from the control because the entry may be empty: then the selection
        // runs from 0 to 0 and still counts as all of it.
        EXPECT_EQ(end, static_cast<DWORD>(GetWindowTextLengthW(edit)));
    }
}

TEST_F(Dialogs, valid_entries_move_the_check_to_custom_and_close_the_dialog) {
    struct Case {
        const CustomKind* kind;
        const wchar_t* text;
        std::int32_t value;
    };
    const Case cases[] = {
        {&kCustomDpi, L"1", 1},           {&kCustomDpi, L"999999", 999999}, {&kCustomDpi, L"0800", 800},
        {&kCustomDpi, L"1234", 1234},     {&kCustomDistance, L"10", 10},    {&kCustomDistance, L"1000", 1000},
        {&kCustomDistance, L"0010", 10},  {&kCustomDistance, L"50", 50},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind->name + std::string(" ") + narrow(c.text));
        use_settings(default_settings());  // 800 and 10 cm, on their preset items
        const HWND dialog = open(*c.kind);
        ASSERT_NE(dialog, nullptr);
        SetDlgItemTextW(dialog, c.kind->edit_id, c.text);

        press(dialog, IDOK);
        pump_pending();

        EXPECT_FALSE(IsWindow(dialog));
        EXPECT_EQ(state_.*c.kind->field, nullptr);
        // The number is stored, not the text: 0800 becomes 800 and 0010 becomes 10.
        EXPECT_EQ(settings_.values.*c.kind->setting, c.value);
        // Also a value equal to a preset: the check sits on "Custom...".
        EXPECT_EQ(settings_.*c.kind->command, c.kind->custom_item);
        EXPECT_EQ(group_check(*c.kind), std::vector<UINT>{c.kind->custom_item});
        // This holds even when the number stays the same, as with 0800 over the default 800:
        // moving the check from the preset to the custom item is a change of the model too.
        EXPECT_TRUE(state_.needs_redraw);
    }
}

TEST_F(Dialogs, confirming_the_current_custom_value_refreshes_the_checks_without_redraw) {
    AppSettings custom = default_settings();
    custom.reference_dpi = 1234;
    custom.calibration_distance_cm = 25;
    use_settings(custom);
    for (const CustomKind* kind : {&kCustomDpi, &kCustomDistance}) {
        SCOPED_TRACE(kind->name);
        // 1234 and 25 are on no preset, so the check already sits on the custom item when the
        // dialog opens, and confirming changes nothing in the model.
        ASSERT_EQ(group_check(*kind), std::vector<UINT>{kind->custom_item});
        const HWND dialog = open(*kind);
        ASSERT_NE(dialog, nullptr);
        // Put the mark elsewhere behind the dialog's back; confirming puts it back.
        CheckMenuRadioItem(GetMenu(owner_.get()), kind->first_item, kind->custom_item, kind->first_item,
                           MF_BYCOMMAND);
        press(dialog, IDOK);
        pump_pending();
        EXPECT_FALSE(IsWindow(dialog));
        EXPECT_EQ(group_check(*kind), std::vector<UINT>{kind->custom_item});
        // The redraw is tied to a change of the settings, not to the confirmation. Here only the
        // menu's mark was wrong, and putting it right needs no new picture.
        EXPECT_FALSE(state_.needs_redraw);
        EXPECT_EQ(settings_.values, custom);
    }
}

// The row travels in the message's first parameter and the column in the structure. A text of 160
// characters or more comes back cut, so expected texts must stay shorter.
std::wstring list_cell(HWND list, int item, int column) {
    wchar_t text[160] = {};
    LVITEMW cell{};
    cell.iSubItem = column;
    cell.pszText = text;
    cell.cchTextMax = static_cast<int>(std::size(text));
    SendMessageW(list, LVM_GETITEMTEXTW, static_cast<WPARAM>(item), reinterpret_cast<LPARAM>(&cell));
    return text;
}

// The open Results window shows its passes in the unit of the moment, changed through the menu;
// a pass keeps the reference DPI it was recorded with when a custom dialog changes the setting.
TEST_F(Dialogs, results_list_follows_settings_changed_while_it_is_open) {
    Pass pass;
    pass.total_x = 800.0;  // an inch at 800 DPI
    pass.length = 800.0;
    pass.reference_dpi = 800;
    // The pass is in the store before the window opens, so it shows without an update call.
    state_.session.store().add(pass);
    const HWND results = open_results();
    ASSERT_NE(results, nullptr);
    const HWND list = GetDlgItem(results, IDC_RESULTS_LIST);
    EXPECT_EQ(list_cell(list, 0, 2), L"2.540 cm");

    ASSERT_TRUE(handle_menu_command(state_, static_cast<std::uint16_t>(CMD_UNIT_FIRST + 1)));  // inch
    // The same 800 counts are 2.540 cm or 1.000 inch; the list is rewritten by the menu command
    // itself, with no message pumped in between.
    EXPECT_EQ(list_cell(list, 0, 2), L"1.000 inch");

    const HWND dialog = open(kCustomDpi);
    ASSERT_NE(dialog, nullptr);
    SetDlgItemTextW(dialog, IDC_CUSTOM_DPI_EDIT, L"1600");
    press(dialog, IDOK);
    pump_pending();
    EXPECT_EQ(settings_.values.reference_dpi, 1600);
    // Worked out with the new setting, the cell would read 800 / 1600 = 0.500 inch; the pass's own
    // 800 keeps it at 1.000.
    EXPECT_EQ(list_cell(list, 0, 2), L"1.000 inch");
}

// On a monitor of another DPI the columns keep their share of the window, also one the user
// has widened.
TEST_F(Dialogs, results_columns_follow_a_change_of_monitor_dpi) {
    const HWND results = open_results();
    ASSERT_NE(results, nullptr);
    const HWND list = GetDlgItem(results, IDC_RESULTS_LIST);
    // Column 1 stands for one the user has dragged; columns 0 and 8 keep the width the window gave
    // them.
    ASSERT_TRUE(SendMessageW(list, LVM_SETCOLUMNWIDTH, 1, MAKELPARAM(150, 0)));
    const auto width = [list](int column) {
        return static_cast<int>(SendMessageW(list, LVM_GETCOLUMNWIDTH, static_cast<WPARAM>(column), 0));
    };
    const int before[] = {width(0), width(1), width(8)};
    const UINT dpi = state_.results.dpi;
    // The window's present rectangle is handed back as the suggested one, so a change in the
    // columns can come only from the DPI and not from a new window size.
    RECT suggested{};
    GetWindowRect(state_.results.window, &suggested);
    SendMessageW(state_.results.window, WM_DPICHANGED, MAKEWPARAM(dpi * 2, dpi * 2),
                 reinterpret_cast<LPARAM>(&suggested));
    EXPECT_EQ(width(0), before[0] * 2);
    EXPECT_EQ(width(1), 300);
    EXPECT_EQ(width(8), before[2] * 2);
    // Going back must give the exact width again: 150 doubled is 300, and halved is 150, so
    // nothing is lost on the way.
    SendMessageW(state_.results.window, WM_DPICHANGED, MAKEWPARAM(dpi, dpi), reinterpret_cast<LPARAM>(&suggested));
    EXPECT_EQ(width(1), 150);
}

// A distance of 254 cm is exactly 100 inches, so the length divided by 100 is the DPI measured,
// here about 12345.7. The large, uneven figures make long texts, which the tests of widths and
// boxes need.
Pass testing_calibration_pass() {
    Pass p;
    p.mode = MeasureMode::calibration;
    p.calibration_distance_cm = 254;
    p.total_x = 1234567.0;
    p.total_y = -7654.0;
    p.length = std::hypot(p.total_x, p.total_y);
    p.direction_degrees = -0.35;
    p.duration_seconds = 12.345;
    return p;
}

// A pass of `samples` steps of (dx, 0) a millisecond apart, its trace kept as a recording keeps it.
void add_traced_pass(PassStore& store, std::int64_t dx, std::uint32_t samples) {
    constexpr std::int64_t kTicksPerSecond = 1000000;
    // The trace is opened before the first sample and handed over by the add at the end; both must
    // frame the samples of one pass.
    store.open_trace();
    // Counting from 1 puts the samples at 1000, 2000 and so on; at a million ticks a second, that
    // is one every millisecond.
    for (std::uint32_t i = 1; i <= samples; ++i) {
        TraceSample sample;
        sample.ticks = 1000 * static_cast<std::int64_t>(i);
        sample.dx = dx;
        sample.records = 1;
        // The largest step is a magnitude without sign, so a step of -5 is stored as 5.
        sample.largest_dx = static_cast<std::uint32_t>(dx < 0 ? -dx : dx);
        store.append_trace(sample);
    }
    Pass pass;
    pass.total_x = static_cast<double>(dx) * samples;
    pass.length = std::abs(pass.total_x);
    pass.direction_degrees = dx < 0 ? 180.0 : 0.0;
    // The duration is one millisecond longer than the number of samples: 40 samples give 0.041 s,
    // the figure the plot's caption is checked against.
    pass.duration_seconds = static_cast<double>(samples + 1) / 1000.0;
    pass.report_count = samples;
    store.add(pass, kTicksPerSecond);
}

bool waiting_to_be_drawn(HWND window) {
    RECT update{};
    // Asking without erasing leaves the update region as it is, so the question does not itself
    // count as drawing and may be repeated.
    return GetUpdateRect(window, &update, FALSE) != FALSE;
}

void choose_tab(HWND results, int index) {
    const HWND tabs = GetDlgItem(results, IDC_RESULTS_PLOT_TABS);
    // Setting the tab by message moves the mark but sends no notification, so the one a click
    // would cause is sent by hand below. Without it the pane would keep the old view.
    SendMessageW(tabs, TCM_SETCURSEL, static_cast<WPARAM>(index), 0);
    NMHDR changed{tabs, static_cast<UINT_PTR>(IDC_RESULTS_PLOT_TABS), static_cast<UINT>(TCN_SELCHANGE)};
    SendMessageW(results, WM_NOTIFY, IDC_RESULTS_PLOT_TABS, reinterpret_cast<LPARAM>(&changed));
}

// The plot shows the chosen pass (the newest when none is) in the chosen view, and is drawn
// again only when one of them, or what the pass shows, changes: not for a pass recorded meanwhile.
TEST_F(Dialogs, results_plot_follows_the_choice_and_is_drawn_only_when_it_changes) {
    // Pass 1 moves 40 x 10 = 400 counts, at 800 DPI 1.270 cm; pass 2 moves 32 x -5 = -160 counts,
    // or -0.508 cm. The opposite directions and different lengths tell the captions apart.
    add_traced_pass(state_.session.store(), 10, 40);
    add_traced_pass(state_.session.store(), -5, 32);
    const HWND results = open_results();
    ASSERT_NE(results, nullptr);
    const HWND pane = GetDlgItem(results, IDC_RESULTS_PLOT);
    ASSERT_NE(pane, nullptr);
    // Searching backwards from position 0 can match only at the start, so this asks whether the
    // caption begins with the text and leaves the rest open.
    EXPECT_EQ(window_text(pane).rfind(L"Counts over time of pass 2: X -0.508 cm, Y 0.000 cm in 0.033 s", 0), 0u)
        << narrow(window_text(pane));
    EXPECT_FALSE(waiting_to_be_drawn(pane));

    LVITEMW select{};
    select.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
    select.state = LVIS_SELECTED | LVIS_FOCUSED;
    // Rows run newest first, so row 1 is pass 1 while there are two passes.
    SendMessageW(GetDlgItem(results, IDC_RESULTS_LIST), LVM_SETITEMSTATE, 1, reinterpret_cast<LPARAM>(&select));
    EXPECT_EQ(window_text(pane).rfind(L"Counts over time of pass 1: X 1.270 cm, Y 0.000 cm in 0.041 s", 0), 0u)
        << narrow(window_text(pane));
    EXPECT_TRUE(waiting_to_be_drawn(pane));
    pump_pending();
    EXPECT_FALSE(waiting_to_be_drawn(pane));

    add_traced_pass(state_.session.store(), 7, 20);
    // The new pass takes the top row and pushes the chosen one down; the choice must follow the
    // pass and not the row number.
    update_results_window(state_.results);  // as the recording step does
    EXPECT_FALSE(waiting_to_be_drawn(pane)) << "pass 1 is still the one chosen";
    EXPECT_EQ(window_text(pane).rfind(L"Counts over time of pass 1: ", 0), 0u);

    choose_tab(results, 1);
    EXPECT_EQ(window_text(pane).rfind(L"Path of pass 1: 1.270 cm right, ", 0), 0u) << narrow(window_text(pane));
    EXPECT_TRUE(waiting_to_be_drawn(pane));
    pump_pending();
    // 400 counts at 800 DPI are 0.500 inch. The caption changes at once, while the drawing waits
    // for the next paint message.
    ASSERT_TRUE(handle_menu_command(state_, static_cast<std::uint16_t>(CMD_UNIT_FIRST + 1)));  // inch
    EXPECT_EQ(window_text(pane).rfind(L"Path of pass 1: 0.500 inch right, ", 0), 0u) << narrow(window_text(pane));
    EXPECT_TRUE(waiting_to_be_drawn(pane));

    // The view stays chosen for the next time the window opens.
    close_dialogs(state_);
    const HWND reopened = open_results();
    ASSERT_NE(reopened, nullptr);
    EXPECT_EQ(SendMessageW(GetDlgItem(reopened, IDC_RESULTS_PLOT_TABS), TCM_GETCURSEL, 0, 0), 1);
}

// The rectangle is brought into the parent's client coordinates, so the children can be compared
// with each other and with the client area. Both corners are mapped in one call.
RECT child_rect(HWND parent, int id) {
    RECT r{};
    GetWindowRect(GetDlgItem(parent, id), &r);
    MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&r), 2);
    return r;
}

// However the user sizes the window, down to its least size, the list, the statistics, the
// plot and the buttons keep apart and inside it, and the plot fills its tabs' page.
TEST_F(Dialogs, results_window_keeps_its_parts_apart_at_any_size) {
    const HWND results = open_results();
    ASSERT_NE(results, nullptr);
    RECT least{};
    // The window is asked for a size far below its minimum and must correct it itself; the size it
    // ends with is then measured.
    ASSERT_TRUE(SetWindowPos(results, nullptr, 0, 0, 50, 50, SWP_NOMOVE | SWP_NOZORDER));
    GetWindowRect(results, &least);
    EXPECT_GT(least.right - least.left, 500);
    EXPECT_GT(least.bottom - least.top, 300);
    for (const SIZE size : {SIZE{50, 50}, SIZE{1200, 700}, SIZE{1500, 950}}) {
        SetWindowPos(results, nullptr, 0, 0, size.cx, size.cy, SWP_NOMOVE | SWP_NOZORDER);
        pump_pending();
        RECT client{};
        GetClientRect(results, &client);
        const RECT list = child_rect(results, IDC_RESULTS_LIST);
        const RECT statistics = child_rect(results, IDC_RESULTS_STATISTICS);
        const RECT tabs = child_rect(results, IDC_RESULTS_PLOT_TABS);
        const RECT plot = child_rect(results, IDC_RESULTS_PLOT);
        const RECT close = child_rect(results, IDCANCEL);
        // Edges may touch where one part lies above the other, but the left column and the tabs
        // must have a gap between them.
        EXPECT_LE(list.bottom, statistics.top);
        EXPECT_LT(list.right, tabs.left);
        EXPECT_LT(statistics.right, tabs.left);
        EXPECT_LE(tabs.bottom, close.top);
        EXPECT_LE(close.right, client.right);
        EXPECT_LE(close.bottom, client.bottom);
        EXPECT_GT(plot.right - plot.left, 200) << size.cx;
        EXPECT_GT(plot.bottom - plot.top, 200) << size.cy;
        EXPECT_GE(plot.left, tabs.left);
        EXPECT_LE(plot.right, tabs.right);
        EXPECT_GT(plot.top, tabs.top) << "below the tabs' headers";
        EXPECT_LE(plot.bottom, tabs.bottom);
    }
}

// What a user sees of one part of the window: its pixels on the screen.
std::vector<COLORREF> pixels_of(HWND window, const RECT& client_rect) {
    RECT r = client_rect;
    // The screen is copied, not the window's own drawing, so whatever really covers that place
    // ends up in the picture.
    MapWindowPoints(window, nullptr, reinterpret_cast<POINT*>(&r), 2);
    const int width = r.right - r.left;
    const int height = r.bottom - r.top;
    std::vector<COLORREF> pixels;
    // Returned before any device context is taken, so there is nothing to release. The caller can
    // tell this from a real picture because the list is empty.
    if (width <= 0 || height <= 0) return pixels;
    const HDC screen = GetDC(nullptr);
    const HDC memory = CreateCompatibleDC(screen);
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = width;
    // A negative height makes the first row in memory the top one.
    info.bmiHeader.biHeight = -height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    void* bits = nullptr;
    const HBITMAP bitmap = CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (bitmap != nullptr && bits != nullptr) {
        const HGDIOBJ old = SelectObject(memory, bitmap);
        BitBlt(memory, 0, 0, width, height, screen, r.left, r.top, SRCCOPY);
        // GDI may hold drawing calls back; the bits are read directly from memory, so the copy has
        // to be completed first.
        GdiFlush();
        const auto* p = static_cast<const COLORREF*>(bits);
        // At 32 bits a pixel the rows have no padding, so width times height values lie in one
        // run. Red and blue are swapped compared with a COLORREF, which does not matter because
        // the pictures are compared only with each other.
        pixels.assign(p, p + static_cast<std::size_t>(width) * height);
        // The bitmap has to leave the context before it is deleted.
        SelectObject(memory, old);
        DeleteObject(bitmap);
    }
    DeleteDC(memory);
    ReleaseDC(nullptr, screen);
    return pixels;
}

std::size_t differing(const std::vector<COLORREF>& a, const std::vector<COLORREF>& b) {
    // Pictures of different size cannot be compared pixel by pixel; counting all of the larger one
    // makes such a pair fail every tolerance.
    if (a.size() != b.size()) return std::max(a.size(), b.size());
    std::size_t count = 0;
    for (std::size_t i = 0; i < a.size(); ++i) {
        const auto channel = [](COLORREF c, int shift) { return static_cast<int>((c >> shift) & 0xFF); };
        for (const int shift : {0, 8, 16}) {
            // A channel may differ by up to 8; at 9 the pixel counts. Leaving the inner loop then
            // keeps a pixel that differs in several channels from being counted more than once.
            if (std::abs(channel(a[i], shift) - channel(b[i], shift)) > 8) {
                ++count;
                break;
            }
        }
    }
    return count;
}

RECT span_of(HWND parent, std::initializer_list<int> ids) {
    RECT all{};
    for (const int id : ids) {
        // The union starts from an empty rectangle, which UnionRect ignores, so the result is not
        // stretched to the parent's corner at 0,0.
        const RECT r = child_rect(parent, id);
        UnionRect(&all, &all, &r);
    }
    return all;
}

// Sized by its frame, the window shows at once what a minimise and restore would draw: no
// control left where it was, none missing where it is now. Read from the screen, part by part.
TEST_F(Dialogs, results_window_is_drawn_whole_right_after_a_resize) {
    // The fixture creates no graphics resources; the test makes them before the window opens so
    // that the plot is really drawn and compared.
    ASSERT_TRUE(SUCCEEDED(create_device_independent_resources(state_.graphics)));
    for (int i = 0; i < 6; ++i) add_traced_pass(state_.session.store(), 3 + i, 40);
    const HWND results = open_results();
    ASSERT_NE(results, nullptr);
    // In front of any other test's window, so the screen shows this one.
    SetWindowPos(results, HWND_TOPMOST, 20, 20, 0, 0, SWP_NOSIZE);
    struct Part {
        const char* name;
        std::initializer_list<int> ids;
    };
    const Part parts[] = {
        {"list", {IDC_RESULTS_LIST_LABEL, IDC_RESULTS_LIST}},
        {"statistics", {IDC_RESULTS_STATISTICS_LABEL, IDC_RESULTS_INCLUDE_FLAGGED, IDC_RESULTS_STATISTICS}},
        {"plot", {IDC_RESULTS_PLOT_TABS}},
        {"buttons", {IDC_RESULTS_COPY, IDC_RESULTS_CLEAR, IDC_RESULTS_SAVE_PICTURE, IDCANCEL}},
    };
    // The second round of messages handles what arrived during the wait, such as a late activation
    // or paint after a restore.
    const auto settle = [] {
        pump_pending();
        Sleep(300);
        pump_pending();
    };
    // The order mixes shrinking and growing, and 50 x 50 ends at the least size. The size after it
    // repeats an earlier one, reached this time by growing instead of shrinking.
    for (const SIZE size : {SIZE{1500, 900}, SIZE{1100, 560}, SIZE{1250, 600}, SIZE{50, 50}, SIZE{1100, 560}}) {
        SCOPED_TRACE(::testing::Message() << size.cx << " x " << size.cy);
        SetWindowPos(results, nullptr, 0, 0, size.cx, size.cy, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
        settle();
        std::vector<std::vector<COLORREF>> resized;
        // The pictures have to be taken before the window is minimised, because restoring it draws
        // it anew and would hide what the resize left behind.
        for (const Part& part : parts) resized.push_back(pixels_of(results, span_of(results, part.ids)));
        ShowWindow(results, SW_MINIMIZE);
        settle();
        ShowWindow(results, SW_RESTORE);
        settle();
        for (std::size_t i = 0; i < std::size(parts); ++i) {
            const std::vector<COLORREF> restored = pixels_of(results, span_of(results, parts[i].ids));
            ASSERT_FALSE(restored.empty()) << parts[i].name;
            // A focus rectangle or a hot button may differ; a stale control is thousands of pixels.
            EXPECT_LE(differing(resized[i], restored), restored.size() / 200) << parts[i].name;
        }
    }
}

bool enabled(HWND dialog, int id) { return IsWindowEnabled(GetDlgItem(dialog, id)) != FALSE; }

// Returns the pass number kept with the row, not the row itself, since rows shift when passes come
// and go. The row must be both selected and focused; 0 stands for none, as the passes are numbered
// from 1.
std::uint32_t selected_pass(HWND list) {
    const auto item = static_cast<int>(SendMessageW(list, LVM_GETNEXTITEM, static_cast<WPARAM>(-1),
                                                    MAKELPARAM(LVNI_SELECTED | LVNI_FOCUSED, 0)));
    if (item < 0) return 0;
    LVITEMW row{};
    row.mask = LVIF_PARAM;
    row.iItem = item;
    SendMessageW(list, LVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&row));
    return static_cast<std::uint32_t>(row.lParam);
}

void select_only(HWND list, int item) {
    LVITEMW none{};
    none.stateMask = LVIS_SELECTED;
    // Item -1 addresses every row, and the empty state under the mask clears the selection.
    // Without this step the next one would only add a row to it.
    SendMessageW(list, LVM_SETITEMSTATE, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(&none));
    LVITEMW select{};
    select.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
    select.state = LVIS_SELECTED | LVIS_FOCUSED;
    SendMessageW(list, LVM_SETITEMSTATE, static_cast<WPARAM>(item), reinterpret_cast<LPARAM>(&select));
}

// Ctrl held for one key press, as the message loop sees it.
bool press_with_control(HWND dialog, HWND target, WPARAM key) {
    BYTE keys[256] = {};
    GetKeyboardState(keys);
    BYTE held[256];
    std::copy(std::begin(keys), std::end(keys), held);
    held[VK_CONTROL] = 0x80;
    // This sets the key table of the calling thread, where the handler looks up Ctrl; the high bit
    // marks a key as held down. The message itself is passed directly and never queued.
    SetKeyboardState(held);
    const MSG msg{target, WM_KEYDOWN, key, 0, 0, {}};
    const bool taken = results_window_key(dialog, msg);
    // The earlier table is put back before returning, so that later keys in the same test do not
    // appear to come with Ctrl.
    SetKeyboardState(keys);
    return taken;
}

// With no passes every button that needs one is greyed; Ctrl+A selects every pass from any
// control; Delete leaves the next pass (or, at the end, the one above) selected; Clear leaves
// the keyboard in the list when it greys the button that had it.
TEST_F(Dialogs, results_buttons_selection_and_delete_as_a_user_expects) {
    const HWND results = open_results();
    ASSERT_NE(results, nullptr);
    const HWND list = GetDlgItem(results, IDC_RESULTS_LIST);
    const int needs_a_pass[] = {IDC_RESULTS_COPY,   IDC_RESULTS_EXPORT, IDC_RESULTS_EXPORT_TRACE,
                                IDC_RESULTS_DELETE, IDC_RESULTS_CLEAR,  IDC_RESULTS_SAVE_PICTURE};
    for (const int id : needs_a_pass) EXPECT_FALSE(enabled(results, id)) << id;
    EXPECT_TRUE(enabled(results, IDCANCEL));

    // The passes go straight into the store, which leaves the open window as it was until the
    // update call.
    for (int i = 0; i < 5; ++i) add_traced_pass(state_.session.store(), 2 + i, 30);
    update_results_window(state_.results);  // as the recording step does
    for (const int id : {IDC_RESULTS_COPY, IDC_RESULTS_EXPORT, IDC_RESULTS_EXPORT_TRACE, IDC_RESULTS_CLEAR,
                         IDC_RESULTS_SAVE_PICTURE}) {
        EXPECT_TRUE(enabled(results, id)) << id;
    }
    EXPECT_FALSE(enabled(results, IDC_RESULTS_DELETE)) << "nothing selected";

    // The focus target is a button here, to show that the shortcut does not depend on the list
    // having the keyboard. Ctrl+B below must be left to others.
    EXPECT_TRUE(press_with_control(results, GetDlgItem(results, IDC_RESULTS_COPY), 'A'));
    EXPECT_EQ(SendMessageW(list, LVM_GETSELECTEDCOUNT, 0, 0), 5);
    EXPECT_TRUE(enabled(results, IDC_RESULTS_DELETE));
    EXPECT_FALSE(press_with_control(results, list, 'B'));

    // Rows are newest first: 5 4 3 2 1.
    select_only(list, 1);
    // Row 1 is pass 4. Deleting a single pass raises no question, so no message box holds up the
    // test. The rows become 5 3 2 1, and row 1 is now pass 3.
    press(results, IDC_RESULTS_DELETE);
    pump_pending();
    EXPECT_EQ(SendMessageW(list, LVM_GETITEMCOUNT, 0, 0), 4);
    EXPECT_EQ(selected_pass(list), 3u) << "the pass below the deleted one";
    select_only(list, 3);
    // Row 3 is pass 1, the last row. No row follows it, so the selection goes to pass 2 above.
    press(results, IDC_RESULTS_DELETE);
    pump_pending();
    EXPECT_EQ(selected_pass(list), 2u) << "the last row went: the one above it";

    SetFocus(GetDlgItem(results, IDC_RESULTS_CLEAR));
    // The store is cleared directly, because the button would ask first and wait in a message box.
    // The focus was put on that button so that greying it has to move the keyboard.
    state_.session.store().clear();
    update_results_window(state_.results);  // as the recording step does
    for (const int id : needs_a_pass) EXPECT_FALSE(enabled(results, id)) << id;
    EXPECT_EQ(GetFocus(), list);
}

// Characters are appended from the label's present length, so a label should be empty when it is
// filled this way. The two texts hold the device's shown name and its interface name.
void name_device(KnownDevices& devices, std::uint8_t index, std::wstring_view name, std::wstring_view interface_name) {
    for (const wchar_t c : name) devices.labels.names[index].text[devices.labels.names[index].length++] = c;
    for (const wchar_t c : interface_name) {
        devices.labels.interfaces[index].text[devices.labels.interfaces[index].length++] = c;
    }
    // The count is only raised, to one past the highest index named, so naming devices in any
    // order keeps the earlier ones included.
    devices.named = std::max<std::uint8_t>(devices.named, static_cast<std::uint8_t>(index + 1));
}

// Calibration passes of two mice at two reference DPIs: the table shows one row per group, newest
// first, the reference DPI chosen now marked; choosing a row selects its passes and shows its
// statistics; the table is hidden while no pass belongs to a group.
TEST_F(Dialogs, the_calibration_table_has_a_row_per_group_and_a_chosen_row_selects_its_passes) {
    const HWND results = open_results();
    ASSERT_NE(results, nullptr);
    const HWND table = GetDlgItem(results, IDC_RESULTS_GROUPS);
    EXPECT_FALSE(IsWindowVisible(table)) << "no calibration pass yet";
    EXPECT_FALSE(enabled(results, IDC_RESULTS_EXPORT_TABLE));

    name_device(state_.session.devices(), 0, L"Mouse A", L"\\\\?\\HID#VID_0001&PID_0001#1");
    name_device(state_.session.devices(), 1, L"Mouse B", L"\\\\?\\HID#VID_0002&PID_0002#1");
    struct Made {
        // Bit n of this mask stands for the device with index n: 0b01 is Mouse A and 0b10 is Mouse
        // B.
        std::uint64_t device;
        std::int32_t reference_dpi;
        double x;
    };
    // Oldest first: A at 800 twice, B at 1600 twice, A at 1600 once.
    for (const Made made : {Made{0b01, 800, 31496.0}, Made{0b01, 800, 31500.0}, Made{0b10, 1600, 63000.0},
                            Made{0b10, 1600, 63010.0}, Made{0b01, 1600, 62990.0}}) {
        Pass pass = testing_calibration_pass();
        pass.calibration_distance_cm = 100;
        // 100 cm are about 39.37 inches, so 31496 counts come to about 800 DPI and 63000 to about
        // 1600, close to the reference DPI each pass carries.
        pass.total_x = made.x;
        pass.total_y = 0.0;
        pass.length = made.x;
        pass.direction_degrees = 0.0;
        pass.report_count = 400;
        pass.devices = made.device;
        pass.reference_dpi = made.reference_dpi;
        state_.session.store().add(pass);
    }
    update_results_window(state_.results);
    pump_pending();
    ASSERT_TRUE(IsWindowVisible(table));
    EXPECT_TRUE(IsWindowVisible(GetDlgItem(results, IDC_RESULTS_GROUPS_LABEL)));
    EXPECT_TRUE(enabled(results, IDC_RESULTS_EXPORT_TABLE));
    // The five passes fall into three groups, since both the device and the reference DPI must
    // agree: Mouse A at 800, Mouse B at 1600 and Mouse A at 1600.
    ASSERT_EQ(SendMessageW(table, LVM_GETITEMCOUNT, 0, 0), 3);
    // Mark, Device, Reference DPI, Passes: the newest group first; the default reference DPI is 800.
    const std::wstring expected[3][4] = {
        {L"", L"Mouse A", L"1600", L"1 / 1"}, {L"", L"Mouse B", L"1600", L"2 / 2"}, {L"\u2022", L"Mouse A", L"800", L"2 / 2"}};
    for (int row = 0; row < 3; ++row) {
        for (int column = 0; column < 4; ++column) {
            EXPECT_EQ(list_cell(table, row, column), expected[row][column]) << row << ", " << column;
        }
    }
    RECT client{};
    GetClientRect(results, &client);
    // The minimum is given in dialog units; mapping it turns it into pixels for this dialog's
    // font, so it can be compared with the client area.
    RECT least{0, 0, 0, kResultsMinHeightWithGroups};
    MapDialogRect(results, &least);
    EXPECT_GE(client.bottom, least.bottom) << "grown to make room for the table";

    // Choosing Mouse B at 1600 selects its two passes (numbers 3 and 4) and shows its figures.
    select_only(table, 1);
    pump_pending();
    const HWND list = GetDlgItem(results, IDC_RESULTS_LIST);
    EXPECT_EQ(SendMessageW(list, LVM_GETSELECTEDCOUNT, 0, 0), 2);
    std::vector<std::uint32_t> chosen;
    // Each search begins after the row found last, so the loop visits the selected rows from top
    // to bottom and ends at -1. The pass numbers therefore come out newest first.
    for (int item = -1; (item = static_cast<int>(SendMessageW(list, LVM_GETNEXTITEM, static_cast<WPARAM>(item),
                                                               MAKELPARAM(LVNI_SELECTED, 0)))) != -1;) {
        LVITEMW row{};
        row.mask = LVIF_PARAM;
        row.iItem = item;
        SendMessageW(list, LVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&row));
        chosen.push_back(static_cast<std::uint32_t>(row.lParam));
    }
    EXPECT_EQ(chosen, (std::vector<std::uint32_t>{4, 3}));
    const std::wstring statistics = window_text(GetDlgItem(results, IDC_RESULTS_STATISTICS));
    EXPECT_NE(statistics.find(L"Mouse B at 1600 DPI"), std::wstring::npos) << narrow(statistics);

    // Delete on the row asks about its two passes, No the default; Yes removes them.
    std::wstring asked;
    LONG_PTR default_button = 0;
    // The question is a modal box that keeps this thread inside the SendMessageW below until it is
    // answered, so a second thread has to find the box and reply.
    std::thread answer([&] {
        HWND box = nullptr;
        // Up to 200 looks 50 ms apart, about ten seconds. When no box turns up, the text stays
        // empty and the expectation on it fails.
        for (int i = 0; i < 200 && box == nullptr; ++i) {
            Sleep(50);
            box = FindWindowW(L"#32770", L"Delete");
        }
        if (box == nullptr) return;
        asked = window_text(GetDlgItem(box, 0xFFFF));
        default_button = GetWindowLongPtrW(GetDlgItem(box, IDNO), GWL_STYLE) & BS_TYPEMASK;
        // Posted, not sent, so the helper thread does not wait for the box to finish before it
        // ends.
        PostMessageW(box, WM_COMMAND, IDYES, 0);
    });
    NMLVKEYDOWN key{};
    key.hdr = NMHDR{table, static_cast<UINT_PTR>(IDC_RESULTS_GROUPS), static_cast<UINT>(LVN_KEYDOWN)};
    key.wVKey = VK_DELETE;
    SendMessageW(results, WM_NOTIFY, IDC_RESULTS_GROUPS, reinterpret_cast<LPARAM>(&key));
    // The join comes before the two captured variables are read, so the threads never touch them
    // at the same time.
    answer.join();
    pump_pending();
    EXPECT_EQ(asked, L"Remove the 2 passes of this group?");
    EXPECT_EQ(default_button, BS_DEFPUSHBUTTON) << "No is the default";
    // Two of the five passes went and their group with them, leaving Mouse A's groups at 1600 and
    // 800.
    EXPECT_EQ(SendMessageW(list, LVM_GETITEMCOUNT, 0, 0), 3);
    EXPECT_EQ(SendMessageW(table, LVM_GETITEMCOUNT, 0, 0), 2);
    EXPECT_EQ(list_cell(table, 0, 1), L"Mouse A");

    // Every calibration pass gone: the table goes with them.
    state_.session.store().clear();
    update_results_window(state_.results);
    pump_pending();
    EXPECT_FALSE(IsWindowVisible(table));
    EXPECT_FALSE(enabled(results, IDC_RESULTS_EXPORT_TABLE));
}

int text_width(HWND list, const std::wstring& text) {
    return static_cast<int>(SendMessageW(list, LVM_GETSTRINGWIDTHW, 0, reinterpret_cast<LPARAM>(text.c_str())));
}

// No cell and no header is cut, however long: a verdict of every reason, a calibration pass.
TEST_F(Dialogs, results_columns_hold_their_longest_text_and_header) {
    Pass flagged = testing_calibration_pass();
    flagged.report_count = 500;
    flagged.judgement.judged = true;
    // One flag is left out of the full set, in keeping with the 500 reports the pass is given. The
    // two devices and the lost keys add their own words to the verdict.
    flagged.judgement.flags = kAllPassFlags & ~kFlagTooFewReports;
    flagged.devices = 0b11;
    flagged.keys_lost = true;
    state_.session.store().add(flagged);
    Pass back;
    back.total_x = -9999.0;
    back.length = 9999.0;
    back.report_count = 500;
    back.judgement.judged = true;
    // The verdict relates the remaining distance to one way of the trip, half the distance
    // travelled: 9999 of 99999 is 10.0 %.
    back.judgement.travelled = 2 * 99999.0;
    state_.session.store().add(back);
    Pass plain;
    plain.total_x = 123456.0;
    plain.length = 123456.0;
    // The time is counted in milliseconds since 1970 and is the last second of the year 9999 in
    // UTC. The offset of -825 minutes turns 23:59:59 into the 10:14:59 expected below.
    plain.stopped = WallTime{253'402'300'799'000, -(13 * 60 + 45)};
    state_.session.store().add(plain);
    const HWND results = open_results();
    ASSERT_NE(results, nullptr);
    const HWND list = GetDlgItem(results, IDC_RESULTS_LIST);
    const HWND header = reinterpret_cast<HWND>(SendMessageW(list, LVM_GETHEADER, 0, 0));
    ASSERT_NE(header, nullptr);
    const int columns = static_cast<int>(SendMessageW(header, HDM_GETITEMCOUNT, 0, 0));
    ASSERT_EQ(columns, 14);
    // The pass added first is in the last row, because the list shows the newest on top.
    EXPECT_EQ(list_cell(list, 2, 11), L"Not straight, Paused, Reversed, Saturated, Spike, Mixed devices, Keys lost");
    EXPECT_EQ(list_cell(list, 1, 12), L"Back within 9999 counts (10.0 % of 99999)");
    EXPECT_EQ(list_cell(list, 0, 13), L"9999-12-31 10:14:59");
    for (int column = 0; column < columns; ++column) {
        const int width = static_cast<int>(SendMessageW(list, LVM_GETCOLUMNWIDTH, static_cast<WPARAM>(column), 0));
        wchar_t title[64] = {};
        HDITEMW item{};
        item.mask = HDI_TEXT;
        item.pszText = title;
        item.cchTextMax = 64;
        SendMessageW(header, HDM_GETITEMW, static_cast<WPARAM>(column), reinterpret_cast<LPARAM>(&item));
        EXPECT_GE(width, text_width(list, title) + 12) << narrow(title);
        for (int row = 0; row < 2; ++row) {
            const std::wstring cell = list_cell(list, row, column);
            EXPECT_GE(width, text_width(list, cell) + 4) << narrow(title) << ": " << narrow(cell);
        }
    }
}

// At the least window, the plot's caption with every reason in its verdict gets the room it
// takes wrapped at the pane's width, above the unit of the upright axis.
TEST_F(Dialogs, results_plot_caption_gets_the_room_it_wraps_to) {
    ASSERT_TRUE(SUCCEEDED(create_device_independent_resources(state_.graphics)));
    add_traced_pass(state_.session.store(), 2047, 40);
    // No trace says every reason at once: the verdict is set by hand on the stored pass.
    Pass& pass = const_cast<Pass&>(state_.session.store().newest(0));
    pass.judgement.judged = true;
    pass.judgement.flags = kAllPassFlags & ~kFlagTooFewReports;
    pass.devices = 0b11;
    pass.keys_lost = true;
    const HWND results = open_results();
    ASSERT_NE(results, nullptr);
    choose_tab(results, 1);
    // The least window gives the narrowest pane, and so the most wrapped lines of caption.
    SetWindowPos(results, nullptr, 0, 0, 50, 50, SWP_NOMOVE | SWP_NOZORDER);
    pump_pending();
    const HWND pane = GetDlgItem(results, IDC_RESULTS_PLOT);
    const std::wstring caption = window_text(pane);
    ASSERT_NE(caption.find(L"Mixed devices, Keys lost"), std::wstring::npos) << narrow(caption);

    PlotFormats formats;
    ASSERT_TRUE(SUCCEEDED(create_plot_formats(*state_.graphics.dwrite_factory.Get(), formats)));
    RECT client{};
    GetClientRect(pane, &client);
    // The pane is measured in pixels but text is laid out in DIPs of 1/96 inch: at 144 DPI, 600
    // pixels are 400 DIPs, which leaves 384 for the text after the margins.
    const float dips = 96.0f / static_cast<float>(GetDpiForWindow(pane));
    Microsoft::WRL::ComPtr<IDWriteTextLayout> layout;
    // The height limit is far above what any caption needs, so the measured height depends on the
    // wrapping alone.
    ASSERT_TRUE(SUCCEEDED(state_.graphics.dwrite_factory->CreateTextLayout(
        caption.c_str(), static_cast<UINT32>(caption.size()), formats.caption.Get(),
        static_cast<float>(client.right) * dips - 16.0f, 10000.0f, &layout)));
    DWRITE_TEXT_METRICS metrics{};
    ASSERT_TRUE(SUCCEEDED(layout->GetMetrics(&metrics)));
    // Checked first because a caption that fits on two lines would prove nothing about the room
    // being adapted.
    EXPECT_GE(metrics.lineCount, 3u) << "a caption that two lines cannot hold";
    // Its text from 4 DIPs down, then the axis unit's 14 DIPs.
    EXPECT_GE(plot_pane_caption_room(pane), 4.0f + metrics.height + 14.0f - 1.0f);
    EXPECT_TRUE(plot_pane_draws_plot(pane)) << "the plot keeps its room below";
}

// A calibration pass of `dpi` (length over 100 inches) moved by one device at a reference DPI.
Pass calibration_pass_of(double dpi, std::uint8_t device, std::int32_t reference_dpi) {
    Pass p;
    p.mode = MeasureMode::calibration;
    p.calibration_distance_cm = 254;
    // The factor is the 100 inches of the 254 cm distance, so a dpi of 808 makes a length of 80800
    // counts.
    p.length = dpi * 100.0;
    p.total_x = p.length;
    p.report_count = 500;
    p.duration_seconds = 1.0;
    // The device index becomes one bit of the mask, index 1 giving 0b10. It has to stay below 64.
    p.devices = std::uint64_t{1} << device;
    p.reference_dpi = reference_dpi;
    return p;
}

// An object of this type must be declared ahead of the COM pointers in a test, so that it is
// destroyed after them. Each successful initialisation, including one on a thread already
// initialised, is matched by one uninitialise.
struct ComApartment {
    HRESULT hr = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    ~ComApartment() {
        if (SUCCEEDED(hr)) CoUninitialize();
    }
};

// A PNG's pixels, top-down in BGRA; empty when it does not decode.
std::vector<BYTE> decode_png(const std::string& png, UINT& width, UINT& height) {
    Microsoft::WRL::ComPtr<IWICImagingFactory> wic;
    Microsoft::WRL::ComPtr<IWICStream> stream;
    Microsoft::WRL::ComPtr<IWICBitmapDecoder> decoder;
    Microsoft::WRL::ComPtr<IWICBitmapFrameDecode> frame;
    Microsoft::WRL::ComPtr<IWICFormatConverter> converter;
    HRESULT hr = CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER, IID_PPV_ARGS(&wic));
    if (SUCCEEDED(hr)) hr = wic->CreateStream(&stream);
    if (SUCCEEDED(hr)) {
        // The stream reads the caller's bytes in place and makes no copy. That works because the
        // stream ends with this function, before the string does.
        hr = stream->InitializeFromMemory(reinterpret_cast<BYTE*>(const_cast<char*>(png.data())),
                                          static_cast<DWORD>(png.size()));
    }
    if (SUCCEEDED(hr)) hr = wic->CreateDecoderFromStream(stream.Get(), nullptr, WICDecodeMetadataCacheOnDemand, &decoder);
    if (SUCCEEDED(hr)) hr = decoder->GetFrame(0, &frame);
    if (SUCCEEDED(hr)) hr = wic->CreateFormatConverter(&converter);
    if (SUCCEEDED(hr)) {
        // Whatever format the picture was stored in is converted here, so the callers can rely on
        // four bytes a pixel in the order blue, green, red, alpha.
        hr = converter->Initialize(frame.Get(), GUID_WICPixelFormat32bppBGRA, WICBitmapDitherTypeNone, nullptr, 0.0,
                                   WICBitmapPaletteTypeCustom);
    }
    if (SUCCEEDED(hr)) hr = converter->GetSize(&width, &height);
    std::vector<BYTE> pixels;
    if (SUCCEEDED(hr)) {
        pixels.resize(static_cast<std::size_t>(width) * height * 4);
        hr = converter->CopyPixels(nullptr, width * 4, static_cast<UINT>(pixels.size()), pixels.data());
    }
    // A copy that fails halfway leaves a buffer of the right size; it is emptied so that the
    // caller cannot take it for a picture.
    if (FAILED(hr)) pixels.clear();
    return pixels;
}

std::size_t pixels_of(const std::vector<BYTE>& bgra, Srgb colour) {
    std::size_t count = 0;
    for (std::size_t i = 0; i + 3 < bgra.size(); i += 4) {
        // Each channel may be off by 8, which takes in slight differences in rendering but not the
        // blended pixels of an edge far from the colour. The alpha byte is not looked at.
        if (std::abs(bgra[i] - colour.b) <= 8 && std::abs(bgra[i + 1] - colour.g) <= 8 &&
            std::abs(bgra[i + 2] - colour.r) <= 8) {
            ++count;
        }
    }
    return count;
}

// A failure comes back as a text in angle brackets, so the comparison in the test shows which step
// went wrong.
std::wstring accessible_name(HWND window) {
    Microsoft::WRL::ComPtr<IAccessible> object;
    if (FAILED(AccessibleObjectFromWindow(window, static_cast<DWORD>(OBJID_CLIENT), __uuidof(IAccessible),
                                          reinterpret_cast<void**>(object.GetAddressOf())))) {
        return L"<no object>";
    }
    VARIANT self{};
    self.vt = VT_I4;
    self.lVal = CHILDID_SELF;
    BSTR name = nullptr;
    if (FAILED(object->get_accName(self, &name)) || name == nullptr) return L"<no name>";
    // A BSTR carries its own length, which is used here; the text is copied before the string is
    // freed.
    std::wstring text(name, SysStringLen(name));
    SysFreeString(name);
    return text;
}

// The fourth tab draws the calibration groups of the whole session, whichever pass is chosen:
// its name says it in words, its picture holds both devices' markers, and it follows the
// session and the include-flagged choice.
TEST_F(Dialogs, results_calibration_tab_draws_the_groups_of_two_devices) {
    // Declared first, so that COM is still initialised while every other local of the test is
    // destroyed.
    const ComApartment com;
    ASSERT_TRUE(SUCCEEDED(com.hr));
    ASSERT_TRUE(SUCCEEDED(create_device_independent_resources(state_.graphics)));
    DeviceLabels& labels = state_.session.devices().labels;
    const wchar_t* names[] = {L"Wine HID mouse", L"Office mouse"};
    for (std::size_t i = 0; i < std::size(names); ++i) {
        labels.names[i] = device_label(1, names[i], L"");
        // The interfaces become a and b, so that the two devices differ in more than their shown
        // names.
        labels.interfaces[i].text[0] = static_cast<wchar_t>(L'a' + i);
        labels.interfaces[i].length = 1;
    }
    struct Group {
        std::uint8_t device;
        std::int32_t reference_dpi;
        double dpis[2];
    };
    // +1.0 %, +3.9 %, -0.5 %, -0.5 %.
    const Group groups[] = {
        {0, 800, {806, 810}}, {0, 1600, {1660, 1664}}, {1, 800, {794, 798}}, {1, 1600, {1590, 1594}}};
    for (const Group& g : groups) {
        // Two passes go into each group, and their mean is what is compared with the reference:
        // 806 and 810 give 808, or +1.0 % of 800, while 1660 and 1664 give 1662, or +3.9 % of
        // 1600.
        for (const double dpi : g.dpis) state_.session.store().add(calibration_pass_of(dpi, g.device, g.reference_dpi));
    }
    const HWND results = open_results();
    ASSERT_NE(results, nullptr);
    const HWND tabs = GetDlgItem(results, IDC_RESULTS_PLOT_TABS);
    ASSERT_EQ(SendMessageW(tabs, TCM_GETITEMCOUNT, 0, 0), 4);
    wchar_t title[32] = {};
    TCITEMW item{};
    item.mask = TCIF_TEXT;
    item.pszText = title;
    item.cchTextMax = static_cast<int>(std::size(title));
    ASSERT_TRUE(SendMessageW(tabs, TCM_GETITEMW, 3, reinterpret_cast<LPARAM>(&item)));
    EXPECT_EQ(std::wstring(title), L"Calibration");

    choose_tab(results, 3);
    const HWND pane = GetDlgItem(results, IDC_RESULTS_PLOT);
    const std::wstring expected = L"Calibration: 2 mice, 4 groups; largest deviation +3.9 % (Wine HID mouse at 1600 DPI)";
    EXPECT_EQ(window_text(pane), expected);
    EXPECT_EQ(accessible_name(pane), expected);
    EXPECT_TRUE(plot_pane_draws_plot(pane));
    pump_pending();

    // Another pass chosen: the same groups, not drawn again.
    LVITEMW select{};
    select.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
    select.state = LVIS_SELECTED | LVIS_FOCUSED;
    // With eight passes and the newest on top, row 5 is pass 3. In the other views this would
    // change the caption; here it must change nothing.
    SendMessageW(GetDlgItem(results, IDC_RESULTS_LIST), LVM_SETITEMSTATE, 5, reinterpret_cast<LPARAM>(&select));
    EXPECT_EQ(window_text(pane), expected);
    EXPECT_FALSE(waiting_to_be_drawn(pane));

    std::string png;
    ASSERT_TRUE(SUCCEEDED(plot_pane_picture(pane, png)));
    ASSERT_GT(png.size(), 8u);
    // The length is passed explicitly so that the comparison covers exactly the eight bytes every
    // PNG file begins with.
    EXPECT_EQ(png.substr(0, 8), std::string("\x89PNG\r\n\x1a\n", 8));
    UINT width = 0, height = 0;
    const std::vector<BYTE> pixels = decode_png(png, width, height);
    ASSERT_FALSE(pixels.empty());
    RECT client{};
    GetClientRect(pane, &client);
    // The picture must have the pane's size in pixels, so it is neither scaled nor cut.
    EXPECT_EQ(width, static_cast<UINT>(client.right));
    EXPECT_EQ(height, static_cast<UINT>(client.bottom));
    // The buffer has four bytes a pixel, so its size divided by 4 is the number of pixels in the
    // picture. The line asks for at least one pixel that is not the background.
    EXPECT_LT(pixels_of(pixels, kCardFill), pixels.size() / 4) << "something drawn on the background";
    // Each device's colour: four markers of at least 7 x 7 pixels between them, bars and legend.
    EXPECT_GT(pixels_of(pixels, kCalibrationSeries[0]), 100u);
    EXPECT_GT(pixels_of(pixels, kCalibrationSeries[1]), 100u);

    // A pass of a third group at 400 DPI, then one of the groups' passes flagged and left out.
    state_.session.store().add(calibration_pass_of(400, 1, 400));
    // Two passes are needed because a group with only one counted pass is not drawn. Their mean of
    // 402 is +0.5 %, so the largest deviation stays where it was.
    state_.session.store().add(calibration_pass_of(404, 1, 400));
    update_results_window(state_.results);  // as the recording step does
    EXPECT_EQ(window_text(pane),
              L"Calibration: 2 mice, 5 groups; largest deviation +3.9 % (Wine HID mouse at 1600 DPI)");
    EXPECT_TRUE(waiting_to_be_drawn(pane));
    // Flagged by hand, so counted until the choice is made again.
    Pass& flagged = const_cast<Pass&>(*state_.session.find(3));  // of the +3.9 % group
    // Pass 3 was the third one added, so it is one of the two at 1600 DPI on the first mouse.
    flagged.judgement.judged = true;
    flagged.judgement.flags = kFlagSpike;
    struct Choice {
        UINT check;
        const wchar_t* name;
    };
    const Choice choices[] = {
        {BST_CHECKED, L"Calibration: 2 mice, 5 groups; largest deviation +3.9 % (Wine HID mouse at 1600 DPI)"},
        {BST_UNCHECKED, L"Calibration: 2 mice, 4 groups; largest deviation +1.0 % (Wine HID mouse at 800 DPI)"},
    };
    // Without the flagged pass, its group is down to one counted pass and drops out: five groups
    // become four, and the largest deviation left is the +1.0 % at 800 DPI.
    for (const Choice& choice : choices) {
        // The box is set first and the click is then reported separately, since the sent command
        // alone would not change the mark.
        CheckDlgButton(results, IDC_RESULTS_INCLUDE_FLAGGED, choice.check);
        press(results, IDC_RESULTS_INCLUDE_FLAGGED);
        EXPECT_EQ(window_text(pane), choice.name);
    }

    // Names come without a revision: a device named anew shows the next time the pane is asked.
    labels.names[0] = device_label(1, L"Desk mouse", L"");
    ++state_.session.devices().named;
    // Choosing another row makes the window ask for the pane's name again, and that is when the
    // new device name is picked up.
    SendMessageW(GetDlgItem(results, IDC_RESULTS_LIST), LVM_SETITEMSTATE, 4, reinterpret_cast<LPARAM>(&select));
    EXPECT_EQ(window_text(pane), L"Calibration: 2 mice, 4 groups; largest deviation +1.0 % (Desk mouse at 800 DPI)");
}

// With no calibration group to draw, the tab says so above an empty plot, also with no pass
// at all.
TEST_F(Dialogs, results_calibration_tab_without_groups_says_so) {
    const HWND results = open_results();
    ASSERT_NE(results, nullptr);
    choose_tab(results, 3);
    const HWND pane = GetDlgItem(results, IDC_RESULTS_PLOT);
    // The steps build on each other: the store is not emptied between them, and a step without a
    // pass only refreshes the window.
    struct Step {
        const char* what;
        std::optional<Pass> pass;
        const wchar_t* name;
    };
    Pass measured;
    // The mode is left at its default, so this pass counts as a measurement and belongs to no
    // calibration group.
    measured.total_x = measured.length = 1000.0;
    measured.report_count = 500;
    const Step steps[] = {
        {"no pass", std::nullopt, L"Calibration: no calibration pass in a group yet"},
        {"a measurement pass", measured, L"Calibration: no calibration pass in a group yet"},
        {"one calibration pass", calibration_pass_of(808, 0, 800), L"Calibration: no group has two counted passes yet"},
    };
    for (const Step& step : steps) {
        if (step.pass) state_.session.store().add(*step.pass);
        update_results_window(state_.results);
        EXPECT_EQ(window_text(pane), step.name) << step.what;
        // A single calibration pass makes a group but not one that can be drawn, so the caption
        // changes at the third step while the plot stays empty.
        EXPECT_FALSE(plot_pane_draws_plot(pane)) << step.what;
    }
}

// The most the statistics can say, wrapped by the control itself at the least window, fits it:
// no line is cut off below.
TEST_F(Dialogs, results_statistics_fit_their_box_at_the_least_size) {
    for (int i = 0; i < 96; ++i) {
        Pass p = testing_calibration_pass();
        // The measured DPI runs from 12000 to 12000 + 6 x 997 = 17982, so the figures are all long
        // and spread widely.
        p.length = (12000.0 + 997.0 * (i % 7)) * 100.0;
        // Passes alternate between the two axes so that the statistics have to report on both.
        const bool across = i % 2 == 0;
        p.total_x = across ? p.length : 0.0;
        p.total_y = across ? 0.0 : -p.length;
        p.direction_degrees = across ? 0.0 : 90.0;
        p.report_count = 500;
        p.reference_dpi = 12345;
        p.judgement.judged = true;
        p.judgement.has_mean_speed = true;
        // Five different speeds, from 10000 to 50000, give the statistics something to compare for
        // the line on speed dependence.
        p.judgement.mean_speed = 10000.0 * (1 + i % 5);
        // Every ninth pass is flagged, 11 of the 96, which brings out the line about passes left
        // out.
        if (i % 9 == 0) p.judgement.flags = kFlagSpike;
        state_.session.store().add(p);
    }
    for (int i = 0; i < 4; ++i) {
        Pass p;
        p.total_x = -123456.0 * (i + 1);
        p.total_y = 98765.0 * (i + 2);
        p.length = std::hypot(p.total_x, p.total_y);
        state_.session.store().add(p);
    }
    // Set before the window opens, so that the current reference DPI is the one the calibration
    // passes carry.
    settings_.values.reference_dpi = 12345;
    const HWND results = open_results();
    ASSERT_NE(results, nullptr);
    SetWindowPos(results, nullptr, 0, 0, 50, 50, SWP_NOMOVE | SWP_NOZORDER);
    pump_pending();
    const HWND statistics = GetDlgItem(results, IDC_RESULTS_STATISTICS);
    // One more character than the text has is reserved for the terminating null; the resize after
    // reading drops it again.
    std::wstring text(static_cast<std::size_t>(GetWindowTextLengthW(statistics)) + 1, L'\0');
    text.resize(static_cast<std::size_t>(GetWindowTextW(statistics, text.data(), static_cast<int>(text.size()))));
    // The three parts are asked for first, because a shorter text would fit the box without
    // showing anything.
    ASSERT_NE(text.find(L"Speed dependence"), std::wstring::npos) << narrow(text);
    ASSERT_NE(text.find(L"Left out"), std::wstring::npos) << narrow(text);
    ASSERT_NE(text.find(L"Measurement Y"), std::wstring::npos) << narrow(text);
    RECT box{};
    GetClientRect(statistics, &box);
    // The calculation keeps the width it is given and moves only the bottom edge, so it starts
    // from the box itself.
    RECT needed = box;
    const HDC dc = GetDC(statistics);
    // The text is measured in the control's own font; the context's earlier font is put back
    // before the context is released.
    const HGDIOBJ old = SelectObject(dc, reinterpret_cast<HFONT>(SendMessageW(statistics, WM_GETFONT, 0, 0)));
    DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &needed, DT_CALCRECT | DT_WORDBREAK | DT_NOPREFIX);
    SelectObject(dc, old);
    ReleaseDC(statistics, dc);
    EXPECT_LE(needed.bottom, box.bottom) << narrow(text);
}

TEST_F(Dialogs, cancel_escape_and_the_close_box_write_nothing) {
    enum class Way { cancel_button, escape_key, close_box };
    for (const CustomKind* kind : {&kCustomDpi, &kCustomDistance}) {
        for (const Way way : {Way::cancel_button, Way::escape_key, Way::close_box}) {
            SCOPED_TRACE(kind->name + std::to_string(static_cast<int>(way)));
            const HWND dialog = open(*kind);
            ASSERT_NE(dialog, nullptr);
            // 123 is a valid entry for both dialogs, so only the way of closing can keep it out of
            // the settings.
            SetDlgItemTextW(dialog, kind->edit_id, L"123");
            const SettingsModel before = settings_;
            const std::vector<UINT> checks_before = group_check(*kind);
            switch (way) {
            case Way::cancel_button:
                press(dialog, IDCANCEL);
                break;
            case Way::escape_key: {
                MSG msg{GetDlgItem(dialog, kind->edit_id), WM_KEYDOWN, VK_ESCAPE, 0x00010001, 0, {}};
                // The dialog manager turns the Escape key into the Cancel command, so the key has
                // to pass through it and not go straight to the edit field.
                EXPECT_TRUE(IsDialogMessageW(dialog, &msg));
                break;
            }
            case Way::close_box:
                SendMessageW(dialog, WM_SYSCOMMAND, SC_CLOSE, 0);
                break;
            }
            pump_pending();
            EXPECT_FALSE(IsWindow(dialog));
            EXPECT_EQ(state_.*kind->field, nullptr);
            EXPECT_EQ(settings_, before);
            EXPECT_FALSE(state_.needs_redraw);
            // The menu is compared as well as the settings, since a cancelled dialog could also
            // have moved only the check.
            EXPECT_EQ(group_check(*kind), checks_before);
        }
    }
}

TEST_F(Dialogs, custom_dialog_without_a_state_destroys_itself) {
    const HINSTANCE instance = GetModuleHandleW(nullptr);
    // The last argument normally carries the state; with 0 the procedure has nothing to write to
    // and must not stay open.
    const HWND dialog =
        CreateDialogParamW(instance, MAKEINTRESOURCEW(IDD_CUSTOM_DPI), owner_.get(), CustomDpiDialogProc, 0);
    pump_pending();
    // Either result is accepted: the creation may fail outright or return a handle whose window is
    // already gone.
    EXPECT_TRUE(dialog == nullptr || !IsWindow(dialog));
    EXPECT_EQ(FindWindowW(nullptr, L"Custom Reference DPI"), nullptr);
}

TEST_F(Dialogs, info_dialogs_close_with_close_escape_and_the_close_box) {
    for (const DialogKind kind : {DialogKind::about, DialogKind::instructions}) {
        // Both dialogs run through the same steps, each with its own field of the state.
        HWND MainWindowState::*field =
            kind == DialogKind::about ? &MainWindowState::about_dialog : &MainWindowState::instructions_dialog;
        for (const int way : {0, 1, 2}) {
            show_or_open_dialog(state_, kind);
            const HWND dialog = state_.*field;
            ASSERT_NE(dialog, nullptr);
            EXPECT_NE(SendMessageW(dialog, WM_GETICON, ICON_BIG, 0), 0);
            if (way == 0) {
                press(dialog, IDOK);
            } else if (way == 1) {
                // Cancel is the command the dialog manager sends for Escape, and it has to work
                // although the button pressed in the first round is OK.
                press(dialog, IDCANCEL);
            } else {
                SendMessageW(dialog, WM_SYSCOMMAND, SC_CLOSE, 0);
            }
            pump_pending();
            EXPECT_FALSE(IsWindow(dialog));
            EXPECT_EQ(state_.*field, nullptr);
        }
    }
}

TEST_F(Dialogs, command_for_a_minimised_dialog_restores_it_instead_of_opening_another) {
    show_or_open_dialog(state_, DialogKind::about);
    const HWND about = state_.about_dialog;
    ASSERT_NE(about, nullptr);
    ShowWindow(about, SW_MINIMIZE);
    pump_pending();
    // Checked on its own, because a dialog that was never minimised would pass the rest without
    // being restored.
    ASSERT_TRUE(IsIconic(about));
    show_or_open_dialog(state_, DialogKind::about);
    pump_pending();
    EXPECT_EQ(state_.about_dialog, about);
    EXPECT_FALSE(IsIconic(about));
    EXPECT_TRUE(IsWindowVisible(about));
    // The search begins behind the known dialog in the window order and looks for a second one
    // with the same title.
    EXPECT_EQ(FindWindowExW(nullptr, about, nullptr, L"About Vantrel"), nullptr);
}

TEST_F(Dialogs, dialog_leaves_a_field_that_names_another_window_alone) {
    show_or_open_dialog(state_, DialogKind::about);
    show_or_open_dialog(state_, DialogKind::instructions);
    const HWND about = state_.about_dialog;
    const HWND instructions = state_.instructions_dialog;
    ASSERT_NE(about, nullptr);
    ASSERT_NE(instructions, nullptr);
    // The field is made to name the other dialog; when the first is destroyed it may clear the
    // field only if its own handle is still there.
    state_.about_dialog = instructions;
    DestroyWindow(about);
    EXPECT_EQ(state_.about_dialog, instructions);
    // The field is reset so that two fields do not name the same window when the fixture closes
    // the dialogs.
    state_.about_dialog = nullptr;
}

TEST_F(Dialogs, close_dialogs_destroys_every_open_dialog_and_clears_the_fields) {
    for (const DialogKind kind : {DialogKind::about, DialogKind::instructions, DialogKind::custom_reference_dpi,
                                  DialogKind::custom_calibration_distance}) {
        show_or_open_dialog(state_, kind);
    }
    // The handles are copied beforehand, because closing clears the fields and the test still has
    // to ask about the windows.
    const HWND dialogs[] = {state_.about_dialog, state_.instructions_dialog, state_.custom_dpi_dialog,
                            state_.custom_distance_dialog};
    for (const HWND dialog : dialogs) {
        ASSERT_NE(dialog, nullptr);
    }
    close_dialogs(state_);
    for (const HWND dialog : dialogs) {
        EXPECT_FALSE(IsWindow(dialog));
    }
    EXPECT_EQ(state_.about_dialog, nullptr);
    EXPECT_EQ(state_.instructions_dialog, nullptr);
    EXPECT_EQ(state_.custom_dpi_dialog, nullptr);
    EXPECT_EQ(state_.custom_distance_dialog, nullptr);
    // A stale handle is only cleared.
    state_.about_dialog = dialogs[0];
    // The field holds the handle of a window already destroyed; it must end empty without anything
    // else happening.
    close_dialogs(state_);
    EXPECT_EQ(state_.about_dialog, nullptr);
}

RECT window_rect(HWND window) {
    RECT rect{};
    GetWindowRect(window, &rect);
    return rect;
}

RECT work_area_of(HWND window) {
    MONITORINFO info{};
    info.cbSize = sizeof(info);
    // The nearest monitor is taken, so an owner partly or wholly outside every screen still gets a
    // work area.
    GetMonitorInfoW(MonitorFromWindow(window, MONITOR_DEFAULTTONEAREST), &info);
    return info.rcWork;
}

TEST_F(Dialogs, dialogs_centre_over_the_owner_inside_the_work_area) {
    const RECT work = work_area_of(owner_.get());
    struct Case {
        const char* name;
        int x;
        int y;
    };
    // The owner is 800 x 600, so its middle lies 100 pixels beyond the right edge in the second
    // case, and 200 above the top in the third. The dialog centred there must overstep whatever
    // its own size.
    const Case cases[] = {
        {"inside", 200, 150},
        {"beyond_the_right_edge", static_cast<int>(work.right) - 300, 150},
        {"partly_above", 200, static_cast<int>(work.top) - 500},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(SetWindowPos(owner_.get(), nullptr, c.x, c.y, 800, 600, SWP_NOZORDER | SWP_NOACTIVATE));
        show_or_open_dialog(state_, DialogKind::about);
        const HWND about = state_.about_dialog;
        ASSERT_NE(about, nullptr);
        const RECT owner = window_rect(owner_.get());
        const RECT dialog = window_rect(about);
        const int width = dialog.right - dialog.left;
        const int height = dialog.bottom - dialog.top;
        // The size comes from the dialog on screen, so the expected corner is right for any font
        // or DPI.
        const ScreenPoint centred = centre_over_owner({0, 0, width, height},
                                                      {owner.left, owner.top, owner.right, owner.bottom});
        if (std::string(c.name) == "inside") {
            EXPECT_EQ(dialog.left, centred.x);
            EXPECT_EQ(dialog.top, centred.y);
        } else if (std::string(c.name) == "beyond_the_right_edge") {
            // First it is shown that plain centring would leave the work area; otherwise the check
            // of the corrected edge would prove nothing. The other axis keeps its centred
            // position.
            EXPECT_GT(centred.x + width, work.right);
            EXPECT_EQ(dialog.right, work.right);
            EXPECT_EQ(dialog.top, centred.y);
        } else {
            EXPECT_LT(centred.y, work.top);
            EXPECT_EQ(dialog.top, work.top);
            EXPECT_EQ(dialog.left, centred.x);
        }
        // Closed in each round, because the position is wanted from a fresh opening at the owner's
        // new place and not from a dialog already shown.
        close_dialogs(state_);
    }
}

}  // namespace
}  // namespace vantrel

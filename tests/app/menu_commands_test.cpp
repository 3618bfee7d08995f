// handle_menu_command against a real window with the real menu bar and the real dialogs.
#include "app/menu_commands.h"

#include <gtest/gtest.h>

#include <vector>

#include "app/app_test_support.h"
#include "app/dialogs.h"
#include "app/main_menu.h"
#include "app/main_window_state.h"
#include "app/settings_model.h"
#include "core/recording.h"
#include "support/handles.h"

namespace vantrel {
namespace {

using testing::checked_commands;
using testing::narrow;
using testing::PlainWindow;
using testing::window_text;

// Sends menu command ids straight to handle_menu_command and checks what they leave behind:
// settings, menu checks, the redraw flag, open dialogs, recording totals and the window itself.
// The fixture gives state_ a live window, a freshly built bar and a settings model, and reads the
// checks back from the bar the window currently has. Where a command may change nothing, a
// snapshot taken before it is compared with one taken after. The recording state is shared by the
// whole process, so the fixture clears its flag before and after each test.
int count_owned_windows(HWND owner, const std::wstring& caption) {
    // The callback captures nothing, so it converts to a plain function pointer, and its inputs
    // and running count travel through the LPARAM. EnumThreadWindows returns only after the last
    // callback, so this local outlives every use.
    struct Search {
        HWND owner;
        const std::wstring* caption;
        int count;
    } search{owner, &caption, 0};
    EnumThreadWindows(
        GetCurrentThreadId(),
        [](HWND window, LPARAM parameter) -> BOOL {
            auto* s = reinterpret_cast<Search*>(parameter);
            if (GetWindow(window, GW_OWNER) == s->owner && window_text(window) == *s->caption) {
                ++s->count;
            }
            // Going on after a match is what lets a second copy of a dialog raise the count to 2.
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&search));
    return search.count;
}

struct Snapshot {
    SettingsModel settings;
    std::vector<UINT> checks;

    friend bool operator==(const Snapshot&, const Snapshot&) = default;
};

class MenuCommands : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_NE(window_.get(), nullptr);
        settings_ = make_settings_model(default_settings());
        HMENU bar = build_main_menu();
        ASSERT_NE(bar, nullptr);
        // The old bar has to be fetched before SetMenu replaces it. SetMenu detaches the old bar
        // without destroying it, so each repeated SetUp would otherwise leak one.
        const HMENU previous = GetMenu(window_.get());
        ASSERT_TRUE(SetMenu(window_.get(), bar));
        test_support::UniqueMenu{previous};  // no window owns it any more
        process_recording_state().recording = false;
        state_.hwnd = window_.get();
        state_.settings = &settings_;
        refresh_menu_checks(state_);
        // Tests expect the flag to be false until a command sets it, so nothing done during the
        // setup may leave it raised.
        state_.needs_redraw = false;
    }
    void TearDown() override {
        // Runs while window_, the owner of the dialogs, is still a member of the live fixture.
        close_dialogs(state_);
        process_recording_state().recording = false;
    }

    std::vector<UINT> checks() const {
        const HMENU bar = GetMenu(window_.get());
        std::vector<UINT> all;
        // The groups are read in a fixed order: mode, reference DPI, unit, distance. With one
        // check in each, a fresh bar gives {900, 1002, 1103, 1120}, so index 1 is the DPI command
        // and index 3 the distance command.
        for (const auto& [first, last] : {std::pair{900u, 901u}, {1000u, 1007u}, {1100u, 1105u}, {1120u, 1123u}}) {
            const std::vector<UINT> group = checked_commands(bar, first, last);
            all.insert(all.end(), group.begin(), group.end());
        }
        return all;
    }

    Snapshot snapshot() const {
        return Snapshot{settings_, checks()};
    }

    PlainWindow window_;
    // state_ keeps a pointer to this model. Members are destroyed in reverse order, so the model
    // and the window both outlive state_.
    SettingsModel settings_ = make_settings_model(default_settings());
    MainWindowState state_;
};

TEST_F(MenuCommands, setting_commands_write_the_settings_and_move_the_check) {
    struct Case {
        std::uint16_t id;
        MeasureMode mode;
        std::int32_t reference_dpi;
        OutputUnit unit;
        std::int32_t distance;
        std::vector<UINT> checks;
    };
    // Each case starts from the defaults: measurement, 800, cm, 10 cm.
    const Case cases[] = {
        {901, MeasureMode::calibration, 800, OutputUnit::cm, 10, {901, 1002, 1103, 1120}},
        {1000, MeasureMode::measurement, 100, OutputUnit::cm, 10, {900, 1000, 1103, 1120}},
        {1006, MeasureMode::measurement, 10000, OutputUnit::cm, 10, {900, 1006, 1103, 1120}},
        {1100, MeasureMode::measurement, 800, OutputUnit::raw, 10, {900, 1002, 1100, 1120}},
        {1105, MeasureMode::measurement, 800, OutputUnit::m, 10, {900, 1002, 1105, 1120}},
        {1121, MeasureMode::measurement, 800, OutputUnit::cm, 20, {900, 1002, 1103, 1121}},
        {1122, MeasureMode::measurement, 800, OutputUnit::cm, 50, {900, 1002, 1103, 1122}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        // Restarting the fixture by hand puts each case back on the defaults, with a new bar and a
        // lowered redraw flag. Without it, the calibration mode set by the first case would carry
        // over into the second.
        TearDown();
        SetUp();
        EXPECT_TRUE(handle_menu_command(state_, c.id));
        EXPECT_TRUE(state_.needs_redraw);
        EXPECT_EQ(settings_.values.mode, c.mode);
        EXPECT_EQ(settings_.values.reference_dpi, c.reference_dpi);
        EXPECT_EQ(settings_.reference_dpi_command, c.checks[1]);
        EXPECT_EQ(settings_.values.unit, c.unit);
        EXPECT_EQ(settings_.values.calibration_distance_cm, c.distance);
        EXPECT_EQ(settings_.distance_command, c.checks[3]);
        EXPECT_EQ(checks(), c.checks);
    }
}

TEST_F(MenuCommands, choosing_the_checked_item_changes_nothing_and_asks_for_no_redraw) {
    for (const std::uint16_t id : {900, 1002, 1103, 1120}) {
        SCOPED_TRACE(id);
        const Snapshot before = snapshot();
        EXPECT_TRUE(handle_menu_command(state_, id));
        EXPECT_FALSE(state_.needs_redraw);
        EXPECT_EQ(snapshot(), before);
    }
    // The same rule is tried away from the defaults: the first 901 changes the mode, and the
    // second finds it already chosen.
    ASSERT_TRUE(handle_menu_command(state_, 901));
    state_.needs_redraw = false;
    const Snapshot calibration = snapshot();
    EXPECT_TRUE(handle_menu_command(state_, 901));
    EXPECT_FALSE(state_.needs_redraw);
    EXPECT_EQ(snapshot(), calibration);
}

TEST_F(MenuCommands, preset_equal_to_a_custom_value_moves_the_check_and_redraws) {
    // 800 and 50 cm as a custom dialog leaves them: the custom items carry the checks.
    settings_.reference_dpi_command = CMD_DPI_CUSTOM;
    settings_.values.calibration_distance_cm = 50;
    settings_.distance_command = CMD_DISTANCE_CUSTOM;
    // The settings were written directly, past the command handler, so the bar has to be brought
    // in line before the test starts.
    refresh_menu_checks(state_);
    ASSERT_EQ(checks(), (std::vector<UINT>{900, 1007, 1103, 1123}));

    // The value is 800 before and after, and only the remembered command goes from 1007 to 1002.
    // Comparing values alone would miss this change. The distance check stays on 1123 until its
    // own command below.
    EXPECT_TRUE(handle_menu_command(state_, 1002));
    EXPECT_TRUE(state_.needs_redraw);
    EXPECT_EQ(settings_.values.reference_dpi, 800);
    EXPECT_EQ(settings_.reference_dpi_command, 1002u);
    EXPECT_EQ(checks(), (std::vector<UINT>{900, 1002, 1103, 1123}));

    state_.needs_redraw = false;
    EXPECT_TRUE(handle_menu_command(state_, 1122));
    EXPECT_TRUE(state_.needs_redraw);
    EXPECT_EQ(settings_.values.calibration_distance_cm, 50);
    EXPECT_EQ(settings_.distance_command, 1122u);
    EXPECT_EQ(checks(), (std::vector<UINT>{900, 1002, 1103, 1122}));
}

TEST_F(MenuCommands, ids_of_no_command_return_false_and_change_nothing) {
    // Apart from the lowest ids and 65535, the largest 16-bit value, these sit just outside ranges
    // in use: 1008 follows the DPI group 1000 to 1007, and 1149 and 1151 surround 1150.
    for (const std::uint16_t id : {0, 1, 2, 899, 902, 999, 1008, 1099, 1106, 1119, 1124, 1149, 1151, 1199, 1203,
                                   65535}) {
        SCOPED_TRACE(id);
        const Snapshot before = snapshot();
        EXPECT_FALSE(handle_menu_command(state_, id));
        EXPECT_FALSE(state_.needs_redraw);
        EXPECT_EQ(snapshot(), before);
        EXPECT_TRUE(IsWindow(window_.get()));
    }
}

TEST_F(MenuCommands, dialog_commands_open_each_dialog_once) {
    struct Case {
        std::uint16_t id;
        // A pointer to member lets one loop read a different dialog handle of the state for each
        // command.
        HWND MainWindowState::*field;
        const wchar_t* caption;
    };
    const Case cases[] = {
        {1007, &MainWindowState::custom_dpi_dialog, L"Custom Reference DPI"},
        {1123, &MainWindowState::custom_distance_dialog, L"Custom Calibration Distance"},
        {1200, &MainWindowState::about_dialog, L"About Vantrel"},
        {1201, &MainWindowState::instructions_dialog, L"Vantrel Instructions"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        const Snapshot before = snapshot();
        EXPECT_TRUE(handle_menu_command(state_, c.id));
        const HWND first = state_.*c.field;
        ASSERT_NE(first, nullptr);
        EXPECT_TRUE(IsWindowVisible(first));
        EXPECT_EQ(window_text(first), c.caption) << narrow(window_text(first));
        EXPECT_EQ(GetWindow(first, GW_OWNER), window_.get());

        // The second call must leave the stored handle alone and create no further window. Dialogs
        // of earlier cases are still open here, so the count goes by caption as well as owner.
        EXPECT_TRUE(handle_menu_command(state_, c.id));
        EXPECT_EQ(state_.*c.field, first);
        EXPECT_EQ(count_owned_windows(window_.get(), c.caption), 1);
        // Opening a dialog changes no setting and no check.
        EXPECT_EQ(snapshot(), before);
        EXPECT_FALSE(state_.needs_redraw);
    }
}

TEST_F(MenuCommands, switching_mode_during_a_recording_keeps_it_and_its_totals) {
    RecordingState& recording = process_recording_state();
    recording.recording = true;
    recording.total_x = 123.0;
    recording.total_y = -45.0;
    EXPECT_TRUE(handle_menu_command(state_, 901));
    EXPECT_TRUE(handle_menu_command(state_, 1101));
    EXPECT_TRUE(handle_menu_command(state_, 1005));
    EXPECT_TRUE(recording.recording);
    EXPECT_EQ(recording.total_x, 123.0);
    EXPECT_EQ(recording.total_y, -45.0);
    // TearDown clears only the recording flag, so the totals are put back here for later tests in
    // the process.
    recording.total_x = 0.0;
    recording.total_y = 0.0;
}

TEST_F(MenuCommands, exit_closes_the_window) {
    EXPECT_TRUE(handle_menu_command(state_, 1202));
    // No messages are pumped in between, so the window must already be destroyed when the handler
    // returns.
    EXPECT_FALSE(IsWindow(window_.get()));
}

}  // namespace
}  // namespace vantrel

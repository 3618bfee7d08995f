// The menu bar: its tree, the checks of a fresh bar and refresh_menu_checks, read back with
// GetMenuItemInfoW in this process (another process cannot read a menu under Wine).
#include "app/main_menu.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "app/app_test_support.h"
#include "app/main_window_state.h"
#include "app/settings_model.h"
#include "support/handles.h"

namespace vantrel {
namespace {

using testing::checked_commands;
using testing::menu_items;
using testing::MenuItem;
using testing::narrow;
using testing::PlainWindow;
using testing::radio_checked;

// Reads menus back item by item to check the tree that build_main_menu makes, the checks it starts
// with and how refresh_menu_checks moves them. Each test gets its own bar, held by owned_bar_
// until a window or a window state takes it over, while bar_ stays as a plain handle for reading.
// Checks are queried by id range, so a second check left in a group shows up as an extra entry.
// The refresh tests build a settings model, attach it to a window state and compare the bars after
// the call.
constexpr UINT kSeparator = 0xFFFFFFFF;  // stands for a separator in the expected trees
constexpr UINT kSubmenu = 0xFFFFFFFE;    // stands for a submenu item

struct Expected {
    UINT id;
    const wchar_t* text;
};

// Compares one level of a menu only. A submenu entry is checked for having a popup, and its
// contents need a call of their own on that popup.
void expect_items(HMENU menu, const std::vector<Expected>& expected) {
    const std::vector<MenuItem> items = menu_items(menu);
    // Must stop here on a mismatch, since the loop indexes both lists with the same position. It
    // leaves only this helper, so the calling test goes on to its next menu.
    ASSERT_EQ(items.size(), expected.size());
    for (std::size_t i = 0; i < items.size(); ++i) {
        SCOPED_TRACE(i);
        const MenuItem& item = items[i];
        if (expected[i].id == kSeparator) {
            EXPECT_NE(item.type & MFT_SEPARATOR, 0u);
            // Expected separators have a null text, so the text comparison below must not be
            // reached for them.
            continue;
        }
        EXPECT_EQ(item.type & MFT_SEPARATOR, 0u);
        EXPECT_EQ(item.text, expected[i].text) << narrow(item.text);
        if (expected[i].id == kSubmenu) {
            EXPECT_NE(item.submenu, nullptr);
        } else {
            EXPECT_EQ(item.submenu, nullptr);
            EXPECT_EQ(item.id, expected[i].id);
        }
    }
}

HMENU submenu_at(HMENU menu, int position) { return GetSubMenu(menu, position); }

class MenuBar : public ::testing::Test {
protected:
    void SetUp() override {
        owned_bar_.reset(build_main_menu());
        bar_ = owned_bar_.get();
        ASSERT_NE(bar_, nullptr);
    }
    void TearDown() override {
    }

    test_support::UniqueMenu owned_bar_;  // until a window owns it
    // Does not own the bar. It keeps the handle readable after owned_bar_ has released it, for as
    // long as the new owner lives.
    HMENU bar_ = nullptr;
};

TEST_F(MenuBar, has_the_tree_in_order_with_exit_on_the_bar) {
    expect_items(bar_, {{kSubmenu, L"&Mode"}, {kSubmenu, L"&Options"}, {kSubmenu, L"&Help"}, {1202, L"E&xit"}});
    expect_items(submenu_at(bar_, 0), {{900, L"Measurement"}, {901, L"Calibration"}});

    // Positions count from 0 and include separators. The three popups of this menu come before its
    // separator, so they are at 0, 1 and 2.
    const HMENU options = submenu_at(bar_, 1);
    expect_items(options, {{kSubmenu, L"ReferenceDPI"},
                           {kSubmenu, L"Unit"},
                           {kSubmenu, L"Calibration Distance"},
                           {kSeparator, nullptr},
                           {1150, L"Edit Configuration File..."},
                           {1300, L"Results..."}});
    expect_items(submenu_at(options, 0), {{1000, L"100"},
                                          {1001, L"400"},
                                          {1002, L"800"},
                                          {1003, L"1200"},
                                          {1004, L"1600"},
                                          {1005, L"3200"},
                                          {1006, L"10000"},
                                          {kSeparator, nullptr},
                                          {1007, L"Custom..."}});
    expect_items(submenu_at(options, 1),
                 {{1100, L"raw"}, {1101, L"inch"}, {1102, L"mm"}, {1103, L"cm"}, {1104, L"dm"}, {1105, L"m"}});
    expect_items(submenu_at(options, 2),
                 {{1120, L"10 cm"}, {1121, L"20 cm"}, {1122, L"50 cm"}, {kSeparator, nullptr}, {1123, L"Custom..."}});
    expect_items(submenu_at(bar_, 2), {{1200, L"About"}, {1201, L"Instruction"}});
}

TEST_F(MenuBar, fresh_bar_checks_measurement_800_cm_and_10_cm) {
    // Comparing the whole list proves both that 900 is checked and that 901 is not.
    EXPECT_EQ(checked_commands(bar_, 900, 901), std::vector<UINT>{900});
    EXPECT_EQ(checked_commands(bar_, 1000, 1007), std::vector<UINT>{1002});
    EXPECT_EQ(checked_commands(bar_, 1100, 1105), std::vector<UINT>{1103});
    EXPECT_EQ(checked_commands(bar_, 1120, 1123), std::vector<UINT>{1120});
    // The lists above only tell which items are checked, so the radio form of the check is asked
    // for separately.
    for (const UINT id : {900u, 1002u, 1103u, 1120u}) {
        EXPECT_TRUE(radio_checked(bar_, id)) << id;
    }
    // Nothing outside the groups carries a check.
    for (const UINT id : {1150u, 1200u, 1201u, 1202u, 1300u}) {
        EXPECT_TRUE(checked_commands(bar_, id, id).empty()) << id;
    }
}

TEST_F(MenuBar, refresh_moves_each_group_check_to_the_state) {
    PlainWindow window;
    ASSERT_NE(window.get(), nullptr);
    ASSERT_TRUE(SetMenu(window.get(), bar_));
    // A window destroys its menu along with itself, so ownership is given up once SetMenu has
    // succeeded. Keeping it would destroy the bar twice, and releasing it earlier would leak the
    // bar if SetMenu failed.
    owned_bar_.release();

    struct Case {
        MeasureMode mode;
        std::int32_t reference_dpi;
        OutputUnit unit;
        std::int32_t distance;
        UINT mode_item;
        UINT dpi_item;
        UINT unit_item;
        UINT distance_item;
    };
    // Values without a preset belong to the custom items: 1234 and 999999 give 1007, and 25 and
    // 1000 give 1123. A preset value gives its own item, such as 10000 with 1006 and 50 with 1122.
    const Case cases[] = {
        {MeasureMode::calibration, 1234, OutputUnit::mm, 25, 901, 1007, 1102, 1123},
        {MeasureMode::measurement, 10000, OutputUnit::raw, 50, 900, 1006, 1100, 1122},
        {MeasureMode::calibration, 999999, OutputUnit::m, 1000, 901, 1007, 1105, 1123},
        {MeasureMode::measurement, 100, OutputUnit::inch, 20, 900, 1000, 1101, 1121},
    };
    // All cases share one bar, and each differs from the one before in all four groups. The first
    // moves 900 to 901, 1002 to 1007, 1103 to 1102 and 1120 to 1123, so a check that is set
    // without clearing the old one fails.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reference_dpi);
        AppSettings values = default_settings();
        values.mode = c.mode;
        values.reference_dpi = c.reference_dpi;
        values.unit = c.unit;
        values.calibration_distance_cm = c.distance;
        // The model is built from the values alone, so the DPI and distance commands are derived
        // here and not given by the test.
        SettingsModel settings = make_settings_model(values);
        // A session of 1,000 passes is too large for the stack.
        const auto state_owner = std::make_unique<MainWindowState>();
        MainWindowState& state = *state_owner;
        state.hwnd = window.get();
        state.settings = &settings;
        refresh_menu_checks(state);

        const HMENU bar = GetMenu(window.get());
        EXPECT_EQ(checked_commands(bar, 900, 901), std::vector<UINT>{c.mode_item});
        EXPECT_EQ(checked_commands(bar, 1000, 1007), std::vector<UINT>{c.dpi_item});
        EXPECT_EQ(checked_commands(bar, 1100, 1105), std::vector<UINT>{c.unit_item});
        EXPECT_EQ(checked_commands(bar, 1120, 1123), std::vector<UINT>{c.distance_item});
        EXPECT_TRUE(radio_checked(bar, c.dpi_item));
        EXPECT_TRUE(radio_checked(bar, c.distance_item));
    }
}

TEST_F(MenuBar, refresh_without_a_window_menu_leaves_every_menu_alone) {
    PlainWindow window;
    ASSERT_NE(window.get(), nullptr);
    // Another window's bar, and the record's own bar before any window has it.
    PlainWindow other;
    ASSERT_NE(other.get(), nullptr);
    const HMENU other_bar = build_main_menu();
    ASSERT_NE(other_bar, nullptr);
    ASSERT_TRUE(SetMenu(other.get(), other_bar));

    AppSettings values = default_settings();
    values.unit = OutputUnit::raw;
    values.mode = MeasureMode::calibration;
    // All four groups differ from what a fresh bar shows, so a refresh that wrote to the wrong bar
    // would be visible in any group.
    SettingsModel settings{values, CMD_DPI_CUSTOM, CMD_DISTANCE_CUSTOM};
    // A session of 1,000 passes is too large for the stack.
    const auto state_owner = std::make_unique<MainWindowState>();
    MainWindowState& state = *state_owner;
    state.hwnd = window.get();
    state.settings = &settings;
    // The state now owns the bar, but no window has it. The state lives to the end of the test, so
    // bar_ can still be read below.
    state.menu.reset(owned_bar_.release());
    refresh_menu_checks(state);

    EXPECT_EQ(GetMenu(window.get()), nullptr);
    // Both bars must still show the starting checks, although the settings ask for calibration,
    // raw and the two custom items.
    for (const HMENU bar : {bar_, other_bar}) {
        SCOPED_TRACE(bar == bar_ ? "record's bar" : "other window's bar");
        EXPECT_EQ(checked_commands(bar, 900, 901), std::vector<UINT>{900});
        EXPECT_EQ(checked_commands(bar, 1000, 1007), std::vector<UINT>{1002});
        EXPECT_EQ(checked_commands(bar, 1100, 1105), std::vector<UINT>{1103});
        EXPECT_EQ(checked_commands(bar, 1120, 1123), std::vector<UINT>{1120});
    }
}

}  // namespace
}  // namespace vantrel

// The settings model: preset lookups, and what each menu command and custom entry does.
#include "app/settings_model.h"

#include <gtest/gtest.h>

namespace vantrel {
namespace {

// A preset is chosen on an exact match only: 800 gives 1002, while 1234, between two presets,
// gives Custom (1007) and not its nearest neighbour. The -800 case shows that the sign counts, so
// a negative value can't match by its size.
TEST(PresetLookup, reference_dpi_falls_back_to_custom) {
    struct Case {
        std::int32_t dpi;
        std::uint32_t command;
    };
    const Case cases[] = {{100, 1000}, {800, 1002}, {10000, 1006}, {1234, 1007},
                          {999999, 1007}, {1, 1007},     {-800, 1007}};
    for (const Case& c : cases) {
        EXPECT_EQ(command_for_reference_dpi(c.dpi), c.command) << c.dpi;
    }
}

// Same rule as for the DPI lookup: 25 lies between the presets 20 and 50 and gives Custom, 1123.
// 1000 is the largest distance the config writer accepts, and -10 must not pass for 10.
TEST(PresetLookup, distance_falls_back_to_custom) {
    struct Case {
        std::int32_t cm;
        std::uint32_t command;
    };
    const Case cases[] = {{10, 1120}, {20, 1121}, {50, 1122}, {25, 1123}, {1000, 1123}, {-10, 1123}};
    for (const Case& c : cases) {
        EXPECT_EQ(command_for_distance(c.cm), c.command) << c.cm;
    }
}

// Unit codes 0 to 5 map to 1100 plus the code, so the order of OutputUnit and the order of the
// menu ids have to stay in step. Inserting a unit in the middle would shift each one after it.
TEST(PresetLookup, unit_and_mode) {
    for (std::uint8_t u = 0; u <= 5; ++u) {
        EXPECT_EQ(command_for_unit(static_cast<OutputUnit>(u)), 1100u + u);
    }
    // A code outside the enum still gets a valid item: unit 9 gives 1103, which is cm (1100 + 3),
    // and mode 7 below gives 900, measurement. These are also the default unit and mode.
    EXPECT_EQ(command_for_unit(static_cast<OutputUnit>(9)), 1103u);
    EXPECT_EQ(command_for_mode(MeasureMode::measurement), 900u);
    EXPECT_EQ(command_for_mode(MeasureMode::calibration), 901u);
    EXPECT_EQ(command_for_mode(static_cast<MeasureMode>(7)), 900u);
}

// The search returns a pointer to the matching row, or null when there is none. Custom (1007) has
// no row in the DPI table, since it stands for no fixed value, so a caller must handle null for
// it.
TEST(PresetLookup, find_preset_searches_by_command_in_row_order) {
    const PresetEntry* row = find_preset(ReferenceDpiPresets, 1003);
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->value, 1200u);
    EXPECT_EQ(find_preset(ReferenceDpiPresets, 1007), nullptr);
    // The assertion ends the test on null, before the next line reads the label through the same
    // pointer.
    ASSERT_NE(find_preset(OutputUnitItems, 1105), nullptr);
    EXPECT_STREQ(find_preset(OutputUnitItems, 1105)->label, L"m");
    EXPECT_EQ(find_preset(CalibrationDistancePresets, 1122)->value, 50u);
}

// The ids are pinned as plain numbers because they are also used outside the code that defines
// them: send_commands takes them as decimal arguments, so a renumbered command would make the same
// arguments do something else.
TEST(PresetLookup, command_ids_keep_their_values) {
    const std::uint32_t ids[] = {CMD_MODE_MEASUREMENT, CMD_MODE_CALIBRATION, CMD_DPI_FIRST, CMD_DPI_CUSTOM,
                                 CMD_UNIT_FIRST,       CMD_UNIT_LAST,        CMD_DISTANCE_FIRST,
                                 CMD_DISTANCE_CUSTOM,  CMD_EDIT_CONFIG,      CMD_ABOUT,
                                 CMD_INSTRUCTION,      CMD_EXIT,             CMD_RESULTS};
    const std::uint32_t expected[] = {900, 901, 1000, 1007, 1100, 1105, 1120, 1123, 1150, 1200, 1201, 1202, 1300};
    // The two arrays are paired by position, so a new id needs its number at the same index in
    // `expected`.
    for (std::size_t i = 0; i < std::size(ids); ++i) {
        EXPECT_EQ(ids[i], expected[i]) << i;
    }
    // Row i must carry the id 1000 + i. A row added or moved without renumbering breaks this, as
    // would one in the distance table checked below with 1120 + i.
    for (std::size_t i = 0; i < std::size(ReferenceDpiPresets); ++i) {
        EXPECT_EQ(ReferenceDpiPresets[i].command_id, 1000u + i);
    }
    for (std::size_t i = 0; i < std::size(CalibrationDistancePresets); ++i) {
        EXPECT_EQ(CalibrationDistancePresets[i].command_id, 1120u + i);
    }
}

// make_settings_model derives both checks from the values: 1234 DPI with 25 cm gives 1007 and
// 1123, and 10000 with 50 gives 1006 and 1122.
TEST(SettingsModel, checks_follow_the_loaded_values) {
    struct Case {
        std::int32_t dpi;
        std::int32_t cm;
        std::uint32_t dpi_command;
        std::uint32_t distance_command;
    };
    const Case cases[] = {{800, 10, 1002, 1120}, {1234, 25, 1007, 1123}, {10000, 50, 1006, 1122}};
    for (const Case& c : cases) {
        AppSettings loaded = default_settings();
        loaded.reference_dpi = c.dpi;
        loaded.calibration_distance_cm = c.cm;
        // Mode and key are set away from their defaults so that the comparison of `values` would
        // fail if the model took either from the defaults and not from `loaded`.
        loaded.mode = MeasureMode::calibration;
        loaded.recording_key = 0xA0;
        const SettingsModel model = make_settings_model(loaded);
        EXPECT_EQ(model.values, loaded) << c.dpi;
        EXPECT_EQ(model.reference_dpi_command, c.dpi_command) << c.dpi;
        EXPECT_EQ(model.distance_command, c.distance_command) << c.cm;
    }
}

// Defaults with a custom 800 DPI and a custom 50 cm: the checks sit on the Custom items.
SettingsModel custom_800_and_50() {
    AppSettings values = default_settings();
    values.calibration_distance_cm = 50;
    // Built member by member, since make_settings_model would match 800 and 50 to presets and
    // check 1002 and 1122.
    return SettingsModel{values, CMD_DPI_CUSTOM, CMD_DISTANCE_CUSTOM};
}

// Each row gives the whole expected model, not just the changed part, so a command that touches a
// second field fails too. Command 1121, for example, moves the distance from 10 to 20 and its
// check from 1120 to 1121, and leaves DPI, unit and mode as they were.
TEST(MenuCommand, setting_commands_change_exactly_their_field_and_check) {
    struct Case {
        std::uint16_t id;
        MeasureMode mode;
        std::int32_t dpi;
        OutputUnit unit;
        std::int32_t cm;
        std::uint32_t dpi_command;
        std::uint32_t distance_command;
    };
    // From the defaults: measurement, 800 (1002), cm, 10 cm (1120).
    const Case cases[] = {
        {901, MeasureMode::calibration, 800, OutputUnit::cm, 10, 1002, 1120},
        {1000, MeasureMode::measurement, 100, OutputUnit::cm, 10, 1000, 1120},
        {1001, MeasureMode::measurement, 400, OutputUnit::cm, 10, 1001, 1120},
        {1006, MeasureMode::measurement, 10000, OutputUnit::cm, 10, 1006, 1120},
        {1100, MeasureMode::measurement, 800, OutputUnit::raw, 10, 1002, 1120},
        {1101, MeasureMode::measurement, 800, OutputUnit::inch, 10, 1002, 1120},
        {1105, MeasureMode::measurement, 800, OutputUnit::m, 10, 1002, 1120},
        {1121, MeasureMode::measurement, 800, OutputUnit::cm, 20, 1002, 1121},
        {1122, MeasureMode::measurement, 800, OutputUnit::cm, 50, 1002, 1122},
    };
    const SettingsModel current = make_settings_model(default_settings());
    for (const Case& c : cases) {
        const MenuOutcome outcome = menu_command_outcome(c.id, current);
        EXPECT_EQ(outcome.action, MenuAction::change_settings) << c.id;
        // Aggregate initialisation follows the member order: DPI, unit, distance, mode, key. The
        // key stays at its default, 0x70, in each row because none of these commands sets it.
        const AppSettings expected{c.dpi, c.unit, c.cm, c.mode, 0x70};
        EXPECT_EQ(outcome.settings, (SettingsModel{expected, c.dpi_command, c.distance_command})) << c.id;
    }
}

// Choosing what is already in force must give `none` and not `change_settings`, with the model
// handed back as it was.
TEST(MenuCommand, the_checked_item_changes_nothing) {
    const SettingsModel defaults = make_settings_model(default_settings());
    SettingsModel calibration = defaults;
    // The model stores a check only for DPI and distance, the settings with a Custom item. For
    // mode and unit the value alone decides, so changing it is enough to make 901, or 1101 below,
    // the checked item.
    calibration.values.mode = MeasureMode::calibration;
    SettingsModel inch = defaults;
    inch.values.unit = OutputUnit::inch;
    struct Case {
        std::uint16_t id;
        const SettingsModel* current;
    };
    const Case cases[] = {{900, &defaults}, {1002, &defaults}, {1103, &defaults}, {1120, &defaults},
                          {901, &calibration}, {1101, &inch}};
    for (const Case& c : cases) {
        const MenuOutcome outcome = menu_command_outcome(c.id, *c.current);
        EXPECT_EQ(outcome.action, MenuAction::none) << c.id;
        EXPECT_EQ(outcome.settings, *c.current) << c.id;
    }
}

// Whether something changed can't be judged from the values alone. With 800 entered as Custom,
// command 1002 leaves the DPI at 800 but moves its check from 1007 to 1002, and that still counts
// as a change. The distance check stays at 1123.
TEST(MenuCommand, preset_equal_to_a_custom_value_moves_the_check_only) {
    const SettingsModel current = custom_800_and_50();
    struct Case {
        std::uint16_t id;
        std::uint32_t dpi_command;
        std::uint32_t distance_command;
    };
    const Case cases[] = {{1002, 1002, 1123}, {1122, 1007, 1122}};
    for (const Case& c : cases) {
        const MenuOutcome outcome = menu_command_outcome(c.id, current);
        EXPECT_EQ(outcome.action, MenuAction::change_settings) << c.id;
        EXPECT_EQ(outcome.settings.values, current.values) << c.id;
        EXPECT_EQ(outcome.settings.reference_dpi_command, c.dpi_command) << c.id;
        EXPECT_EQ(outcome.settings.distance_command, c.distance_command) << c.id;
    }
}

TEST(MenuCommand, other_commands_leave_the_settings_and_name_their_action) {
    struct Case {
        std::uint16_t id;
        MenuAction action;
        DialogKind dialog;
    };
    // `dialog` has a meaning only for `open_dialog`. The `about` in the rows for 1150 and 1202
    // just fills the member and is not compared.
    const Case cases[] = {
        {1007, MenuAction::open_dialog, DialogKind::custom_reference_dpi},
        {1123, MenuAction::open_dialog, DialogKind::custom_calibration_distance},
        {1200, MenuAction::open_dialog, DialogKind::about},
        {1201, MenuAction::open_dialog, DialogKind::instructions},
        {1150, MenuAction::edit_config, DialogKind::about},
        {1202, MenuAction::exit, DialogKind::about},
        {1300, MenuAction::open_dialog, DialogKind::results},
    };
    // Both Custom items are already checked in this model, yet 1007 and 1123 must still open their
    // dialogs, so that another value can be entered. The rule that a checked item does nothing
    // holds for presets, units and modes.
    const SettingsModel current = custom_800_and_50();
    for (const Case& c : cases) {
        const MenuOutcome outcome = menu_command_outcome(c.id, current);
        EXPECT_EQ(outcome.action, c.action) << c.id;
        if (c.action == MenuAction::open_dialog) {
            EXPECT_EQ(outcome.dialog, c.dialog) << c.id;
        }
        EXPECT_EQ(outcome.settings, current) << c.id;
    }
}

// `not_a_command` is kept apart from `none`, which is the answer for a known item that is already
// checked. Both leave the settings unchanged.
TEST(MenuCommand, ids_of_no_command_are_not_commands) {
    const SettingsModel current = make_settings_model(default_settings());
    // Each command's neighbours too: a range or an off-by-one would take them.
    for (const std::uint16_t id : {0, 1, 2, 899, 902, 999, 1008, 1099, 1106, 1119, 1124, 1149, 1151, 1199, 1203,
                                   1299, 1301, 65535}) {
        const MenuOutcome outcome = menu_command_outcome(id, current);
        EXPECT_EQ(outcome.action, MenuAction::not_a_command) << id;
        EXPECT_EQ(outcome.settings, current) << id;
    }
}

// An entered value puts the check on Custom even when a preset has the same value, unlike
// make_settings_model, which would give 1002 for 800. In the last row the distance stays at 10 and
// only its check moves, from 1120 to 1123.
TEST(CustomEntry, sets_the_value_and_checks_custom) {
    const SettingsModel defaults = make_settings_model(default_settings());
    struct Case {
        CustomValue which;
        std::int32_t value;
        std::int32_t dpi;
        std::int32_t cm;
        std::uint32_t dpi_command;
        std::uint32_t distance_command;
    };
    const Case cases[] = {
        {CustomValue::reference_dpi, 1234, 1234, 10, 1007, 1120},
        {CustomValue::reference_dpi, 800, 800, 10, 1007, 1120},  // equal to a preset: still Custom
        {CustomValue::calibration_distance, 25, 800, 25, 1002, 1123},
        {CustomValue::calibration_distance, 10, 800, 10, 1002, 1123},
    };
    for (const Case& c : cases) {
        // The result is a new model and `defaults` is const, so each case starts from the same
        // state.
        const SettingsModel next = with_custom_value(defaults, c.which, c.value);
        AppSettings expected = default_settings();
        expected.reference_dpi = c.dpi;
        expected.calibration_distance_cm = c.cm;
        EXPECT_EQ(next, (SettingsModel{expected, c.dpi_command, c.distance_command})) << c.value;
    }
}

}  // namespace
}  // namespace vantrel

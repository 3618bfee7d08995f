#include "core/settings.h"

#include <gtest/gtest.h>

namespace vantrel {
namespace {

TEST(Settings, defaults_are_800_cm_10_measurement_f1) {
    const AppSettings s = default_settings();
    EXPECT_EQ(s.reference_dpi, 800);
    EXPECT_EQ(s.unit, OutputUnit::cm);
    EXPECT_EQ(s.calibration_distance_cm, 10);
    EXPECT_EQ(s.mode, MeasureMode::measurement);
    EXPECT_EQ(s.recording_key, 0x70);
}

TEST(Settings, reference_dpi_lookup_falls_back_to_custom) {
    struct Case {
        std::int32_t dpi;
        std::uint32_t command;
    };
    const Case cases[] = {{100, 1000}, {800, 1002}, {10000, 1006}, {1234, CMD_DPI_CUSTOM},
                          {999999, CMD_DPI_CUSTOM}, {1, CMD_DPI_CUSTOM}, {-800, CMD_DPI_CUSTOM}};
    for (const Case& c : cases) {
        EXPECT_EQ(command_for_reference_dpi(c.dpi), c.command) << c.dpi;
    }
}

TEST(Settings, distance_lookup_falls_back_to_custom) {
    struct Case {
        std::int32_t cm;
        std::uint32_t command;
    };
    const Case cases[] = {{10, 1120}, {20, 1121}, {50, 1122}, {25, CMD_DISTANCE_CUSTOM}, {1000, CMD_DISTANCE_CUSTOM}};
    for (const Case& c : cases) {
        EXPECT_EQ(command_for_distance(c.cm), c.command) << c.cm;
    }
}

TEST(Settings, unit_and_mode_lookups) {
    for (std::uint8_t u = 0; u <= 5; ++u) {
        EXPECT_EQ(command_for_unit(static_cast<OutputUnit>(u)), 1100u + u);
    }
    EXPECT_EQ(command_for_unit(static_cast<OutputUnit>(9)), 1103u);
    EXPECT_EQ(command_for_mode(MeasureMode::measurement), CMD_MODE_MEASUREMENT);
    EXPECT_EQ(command_for_mode(MeasureMode::calibration), CMD_MODE_CALIBRATION);
    EXPECT_EQ(command_for_mode(static_cast<MeasureMode>(7)), CMD_MODE_MEASUREMENT);
}

TEST(Settings, find_preset_searches_by_command_in_row_order) {
    const PresetEntry* row = find_preset(ReferenceDpiPresets, 1003);
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->value, 1200u);
    EXPECT_EQ(find_preset(ReferenceDpiPresets, CMD_DPI_CUSTOM), nullptr);
    ASSERT_NE(find_preset(OutputUnitItems, 1105), nullptr);
    EXPECT_STREQ(find_preset(OutputUnitItems, 1105)->label, L"m");
    EXPECT_EQ(find_preset(CalibrationDistancePresets, 1122)->value, 50u);
}

}  // namespace
}  // namespace vantrel

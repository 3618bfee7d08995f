/*
 * Pins the values default_settings() returns: 800 dpi, centimetres, 10 cm, measurement mode and
 * key 0x70, so changing one fails here.
 */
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

}  // namespace
}  // namespace vantrel

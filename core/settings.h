// Settings record, its enumerations, ranges and defaults. Pure data; any thread.
#pragma once

#include <cstdint>

namespace vantrel {

// Holds the settings as a plain aggregate that default_settings fills, with the bounds kept as
// separate constants that the struct itself does not enforce.
enum class OutputUnit : std::uint8_t { raw = 0, inch = 1, mm = 2, cm = 3, dm = 4, m = 5 };
enum class MeasureMode : std::uint8_t { measurement = 0, calibration = 1 };

// Filled by position in default_settings: swapping the two int32 fields would still compile,
// giving 10 dpi and 800 cm.
struct AppSettings {
    std::int32_t reference_dpi;
    OutputUnit unit;
    std::int32_t calibration_distance_cm;
    MeasureMode mode;
    std::uint16_t recording_key;

    friend bool operator==(const AppSettings&, const AppSettings&) = default;
};

inline constexpr std::int32_t kMinReferenceDpi = 1;
inline constexpr std::int32_t kMaxReferenceDpi = 999999;
// The default distance, 10, sits exactly on this minimum.
inline constexpr std::int32_t kMinCalibrationDistanceCm = 10;
inline constexpr std::int32_t kMaxCalibrationDistanceCm = 1000;
inline constexpr std::uint16_t kMinRecordingKey = 1;
inline constexpr std::uint16_t kMaxRecordingKey = 254;

AppSettings default_settings() noexcept;

}  // namespace vantrel

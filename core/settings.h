// Settings record, its enumerations, preset tables and lookups. Pure data; any thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace vantrel {

enum class OutputUnit : std::uint8_t { raw = 0, inch = 1, mm = 2, cm = 3, dm = 4, m = 5 };
enum class MeasureMode : std::uint8_t { measurement = 0, calibration = 1 };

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
inline constexpr std::int32_t kMinCalibrationDistanceCm = 10;
inline constexpr std::int32_t kMaxCalibrationDistanceCm = 1000;
inline constexpr std::uint16_t kMinRecordingKey = 1;
inline constexpr std::uint16_t kMaxRecordingKey = 254;

struct PresetEntry {
    std::uint32_t command_id;
    std::uint32_t value;
    const wchar_t* label;
};

inline constexpr std::uint32_t CMD_MODE_MEASUREMENT = 900;
inline constexpr std::uint32_t CMD_MODE_CALIBRATION = 901;
inline constexpr std::uint32_t CMD_DPI_FIRST = 1000;
inline constexpr std::uint32_t CMD_DPI_CUSTOM = 1007;
inline constexpr std::uint32_t CMD_UNIT_FIRST = 1100;
inline constexpr std::uint32_t CMD_UNIT_LAST = 1105;
inline constexpr std::uint32_t CMD_DISTANCE_FIRST = 1120;
inline constexpr std::uint32_t CMD_DISTANCE_CUSTOM = 1123;
inline constexpr std::uint32_t CMD_EDIT_CONFIG = 1150;
inline constexpr std::uint32_t CMD_ABOUT = 1200;
inline constexpr std::uint32_t CMD_INSTRUCTION = 1201;
inline constexpr std::uint32_t CMD_EXIT = 1202;

inline constexpr PresetEntry ReferenceDpiPresets[] = {
    {1000, 100, L"100"},   {1001, 400, L"400"},   {1002, 800, L"800"},     {1003, 1200, L"1200"},
    {1004, 1600, L"1600"}, {1005, 3200, L"3200"}, {1006, 10000, L"10000"},
};

inline constexpr PresetEntry CalibrationDistancePresets[] = {
    {1120, 10, L"10 cm"},
    {1121, 20, L"20 cm"},
    {1122, 50, L"50 cm"},
};

inline constexpr PresetEntry OutputUnitItems[] = {
    {1100, 0, L"raw"}, {1101, 1, L"inch"}, {1102, 2, L"mm"},
    {1103, 3, L"cm"},  {1104, 4, L"dm"},   {1105, 5, L"m"},
};

AppSettings default_settings() noexcept;

std::uint32_t command_for_reference_dpi(std::int32_t reference_dpi) noexcept;
std::uint32_t command_for_distance(std::int32_t calibration_distance_cm) noexcept;
std::uint32_t command_for_unit(OutputUnit unit) noexcept;
std::uint32_t command_for_mode(MeasureMode mode) noexcept;

// Linear search in row order; null when no row carries the id.
const PresetEntry* find_preset(std::span<const PresetEntry> table, std::uint32_t command_id) noexcept;

}  // namespace vantrel

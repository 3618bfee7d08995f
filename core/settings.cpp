// Settings defaults and preset lookups. Pure; any thread.
#include "core/settings.h"

namespace vantrel {

namespace {

std::uint32_t first_command_with_value(std::span<const PresetEntry> table, std::uint32_t value,
                                       std::uint32_t fallback) noexcept {
    for (const PresetEntry& row : table) {
        if (row.value == value) return row.command_id;
    }
    return fallback;
}

}  // namespace

AppSettings default_settings() noexcept {
    return AppSettings{800, OutputUnit::cm, 10, MeasureMode::measurement, 0x70};
}

std::uint32_t command_for_reference_dpi(std::int32_t reference_dpi) noexcept {
    if (reference_dpi < 0) return CMD_DPI_CUSTOM;
    return first_command_with_value(ReferenceDpiPresets, static_cast<std::uint32_t>(reference_dpi),
                                    CMD_DPI_CUSTOM);
}

std::uint32_t command_for_distance(std::int32_t calibration_distance_cm) noexcept {
    if (calibration_distance_cm < 0) return CMD_DISTANCE_CUSTOM;
    return first_command_with_value(CalibrationDistancePresets,
                                    static_cast<std::uint32_t>(calibration_distance_cm),
                                    CMD_DISTANCE_CUSTOM);
}

std::uint32_t command_for_unit(OutputUnit unit) noexcept {
    for (const PresetEntry& row : OutputUnitItems) {
        if ((row.value & 0xFFu) == static_cast<std::uint8_t>(unit)) return row.command_id;
    }
    return 1103;
}

std::uint32_t command_for_mode(MeasureMode mode) noexcept {
    return mode == MeasureMode::calibration ? CMD_MODE_CALIBRATION : CMD_MODE_MEASUREMENT;
}

const PresetEntry* find_preset(std::span<const PresetEntry> table, std::uint32_t command_id) noexcept {
    for (const PresetEntry& row : table) {
        if (row.command_id == command_id) return &row;
    }
    return nullptr;
}

}  // namespace vantrel

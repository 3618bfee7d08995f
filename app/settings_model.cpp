// Preset lookups and what menu commands and custom entries do to the settings. Pure; UI thread.
#include "app/settings_model.h"

namespace vantrel {

namespace {

// Works out new settings from menu ids and custom values without changing any state: the current
// settings come in and a result goes out. find_preset leads from an id to its table row, and this
// function leads from a value back to an id, with a fallback when no row fits. Reference DPI and
// distance each keep a value and a checked item, which are set together. Negative values leave
// before the cast to unsigned, which would turn them into huge numbers.
std::uint32_t first_command_with_value(std::span<const PresetEntry> table, std::int32_t value,
                                       std::uint32_t fallback) noexcept {
    if (value < 0) return fallback;
    for (const PresetEntry& row : table) {
        if (row.value == static_cast<std::uint32_t>(value)) return row.command_id;
    }
    return fallback;
}

// The dialog field must hold something, so it is filled with about; it has meaning only when the
// action is open_dialog.
MenuOutcome unchanged(const SettingsModel& current, MenuAction action = MenuAction::none) noexcept {
    return MenuOutcome{action, current, DialogKind::about};
}

MenuOutcome changed_to(const SettingsModel& next) noexcept {
    return MenuOutcome{MenuAction::change_settings, next, DialogKind::about};
}

MenuOutcome open(const SettingsModel& current, DialogKind dialog) noexcept {
    return MenuOutcome{MenuAction::open_dialog, current, dialog};
}

}  // namespace

// 800 matches the third row and gives 1002; 850 matches none and gives the Custom item, 1007.
std::uint32_t command_for_reference_dpi(std::int32_t reference_dpi) noexcept {
    return first_command_with_value(ReferenceDpiPresets, reference_dpi, CMD_DPI_CUSTOM);
}

std::uint32_t command_for_distance(std::int32_t calibration_distance_cm) noexcept {
    return first_command_with_value(CalibrationDistancePresets, calibration_distance_cm, CMD_DISTANCE_CUSTOM);
}

std::uint32_t command_for_unit(OutputUnit unit) noexcept {
    for (const PresetEntry& row : OutputUnitItems) {
        if ((row.value & 0xFFu) == static_cast<std::uint8_t>(unit)) return row.command_id;
    }
    // Units have no Custom item, so an unmatched unit checks cm. The sum relies on a unit's number
    // being its offset from CMD_UNIT_FIRST, as in the table, where value 3 sits at 1103.
    return CMD_UNIT_FIRST + static_cast<std::uint8_t>(OutputUnit::cm);
}

std::uint32_t command_for_mode(MeasureMode mode) noexcept {
    return mode == MeasureMode::calibration ? CMD_MODE_CALIBRATION : CMD_MODE_MEASUREMENT;
}

// The pointer leads into the caller's table and is good for as long as that table is.
const PresetEntry* find_preset(std::span<const PresetEntry> table, std::uint32_t command_id) noexcept {
    for (const PresetEntry& row : table) {
        if (row.command_id == command_id) return &row;
    }
    return nullptr;
}

SettingsModel make_settings_model(const AppSettings& settings) noexcept {
    return SettingsModel{settings, command_for_reference_dpi(settings.reference_dpi),
                         command_for_distance(settings.calibration_distance_cm)};
}

MenuOutcome menu_command_outcome(std::uint16_t command_id, const SettingsModel& current) noexcept {
    const std::uint32_t id = command_id;
    SettingsModel next = current;
    if (id == CMD_MODE_MEASUREMENT || id == CMD_MODE_CALIBRATION) {
        next.values.mode = id == CMD_MODE_CALIBRATION ? MeasureMode::calibration : MeasureMode::measurement;
    } else if (const PresetEntry* row = find_preset(ReferenceDpiPresets, id)) {
        // Both value and check count: a preset equal to a custom value still moves the check.
        next.values.reference_dpi = static_cast<std::int32_t>(row->value);
        next.reference_dpi_command = row->command_id;
    } else if (const PresetEntry* row = find_preset(OutputUnitItems, id)) {
        // No checked item is stored for the unit: command_for_unit derives it from the value.
        next.values.unit = static_cast<OutputUnit>(row->value & 0xFFu);
    } else if (const PresetEntry* row = find_preset(CalibrationDistancePresets, id)) {
        next.values.calibration_distance_cm = static_cast<std::int32_t>(row->value);
        next.distance_command = row->command_id;
    } else {
        switch (id) {
        case CMD_DPI_CUSTOM: return open(current, DialogKind::custom_reference_dpi);
        case CMD_DISTANCE_CUSTOM: return open(current, DialogKind::custom_calibration_distance);
        case CMD_ABOUT: return open(current, DialogKind::about);
        case CMD_INSTRUCTION: return open(current, DialogKind::instructions);
        case CMD_EDIT_CONFIG: return unchanged(current, MenuAction::edit_config);
        case CMD_RESULTS: return open(current, DialogKind::results);
        case CMD_EXIT: return unchanged(current, MenuAction::exit);
        // Kept apart from none, so the caller can tell a foreign id from a menu item that was
        // already checked.
        default: return unchanged(current, MenuAction::not_a_command);
        }
    }
    // Compares values and checked items together. With a custom 800 in force, choosing the 800
    // preset moves the item from 1007 to 1002 and counts as a change; choosing it again gives
    // none.
    return next == current ? unchanged(current) : changed_to(next);
}

std::int32_t custom_value(const SettingsModel& settings, CustomValue which) noexcept {
    return which == CustomValue::reference_dpi ? settings.values.reference_dpi
                                               : settings.values.calibration_distance_cm;
}

// Stores the value as given, without a range check, and checks Custom even when a preset has the
// same value. The other group is left as it was.
SettingsModel with_custom_value(const SettingsModel& current, CustomValue which, std::int32_t value) noexcept {
    SettingsModel next = current;
    if (which == CustomValue::reference_dpi) {
        next.values.reference_dpi = value;
        next.reference_dpi_command = CMD_DPI_CUSTOM;
    } else {
        next.values.calibration_distance_cm = value;
        next.distance_command = CMD_DISTANCE_CUSTOM;
    }
    return next;
}

}  // namespace vantrel

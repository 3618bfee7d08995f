// Carries out the commands of the menu bar. UI thread only.
#include "app/menu_commands.h"

#include <windows.h>

#include "app/dialogs.h"
#include "app/main_menu.h"
#include "app/main_window_state.h"
#include "config/config_storage.h"
#include "core/recording.h"
#include "core/settings.h"

namespace vantrel {

namespace {

void show_change(MainWindowState& state) noexcept {
    refresh_menu_checks(state);
    state.needs_redraw = true;
}

bool set_mode(MainWindowState& state, MeasureMode mode) noexcept {
    RecordingState& recording = process_recording_state();
    if (recording.active_mode == mode) {
        return true;
    }
    recording.active_mode = mode;
    if (state.settings != nullptr) {
        state.settings->mode = mode;
    }
    show_change(state);
    return true;
}

// Choosing a preset equal to a custom value still moves the check from "Custom...", so both the
// value and the checked command decide whether anything changes.
bool set_reference_dpi(MainWindowState& state, const PresetEntry& row) noexcept {
    const auto value = static_cast<std::int32_t>(row.value);
    const auto command = static_cast<std::int32_t>(row.command_id);
    if (state.reference_dpi == value && state.reference_dpi_command == command) {
        return true;
    }
    state.reference_dpi = value;
    state.reference_dpi_command = command;
    if (state.settings != nullptr) {
        state.settings->reference_dpi = value;
    }
    show_change(state);
    return true;
}

bool set_unit(MainWindowState& state, const PresetEntry& row) noexcept {
    const auto unit = static_cast<OutputUnit>(row.value & 0xFFu);
    if (state.unit == unit) {
        return true;
    }
    state.unit = unit;
    if (state.settings != nullptr) {
        state.settings->unit = unit;
    }
    show_change(state);
    return true;
}

bool set_distance(MainWindowState& state, const PresetEntry& row) noexcept {
    const auto value = static_cast<std::int32_t>(row.value);
    const auto command = static_cast<std::int32_t>(row.command_id);
    if (state.calibration_distance_cm == value && state.distance_command == command) {
        return true;
    }
    state.calibration_distance_cm = value;
    state.distance_command = command;
    if (state.settings != nullptr) {
        state.settings->calibration_distance_cm = value;
    }
    show_change(state);
    return true;
}

}  // namespace

bool handle_menu_command(MainWindowState& state, std::uint16_t command_id) noexcept {
    const std::uint32_t id = command_id;
    if (id == CMD_MODE_MEASUREMENT || id == CMD_MODE_CALIBRATION) {
        return set_mode(state, id == CMD_MODE_CALIBRATION ? MeasureMode::calibration : MeasureMode::measurement);
    }
    if (const PresetEntry* row = find_preset(ReferenceDpiPresets, id)) {
        return set_reference_dpi(state, *row);
    }
    if (const PresetEntry* row = find_preset(OutputUnitItems, id)) {
        return set_unit(state, *row);
    }
    if (const PresetEntry* row = find_preset(CalibrationDistancePresets, id)) {
        return set_distance(state, *row);
    }
    switch (id) {
    case CMD_DPI_CUSTOM:
        show_or_open_dialog(state, DialogKind::custom_reference_dpi);
        return true;
    case CMD_DISTANCE_CUSTOM:
        show_or_open_dialog(state, DialogKind::custom_calibration_distance);
        return true;
    case CMD_ABOUT:
        show_or_open_dialog(state, DialogKind::about);
        return true;
    case CMD_INSTRUCTION:
        show_or_open_dialog(state, DialogKind::instructions);
        return true;
    case CMD_EDIT_CONFIG:
        open_config_directory(state.hwnd);
        return true;
    case CMD_EXIT:
        // Destroys the window and with it the state: nothing may touch `state` afterwards.
        SendMessageW(state.hwnd, WM_CLOSE, 0, 0);
        return true;
    default:
        return false;
    }
}

}  // namespace vantrel

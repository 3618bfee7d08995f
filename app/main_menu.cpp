// The main window's menu bar and its radio checks. UI thread only.
#include "app/main_menu.h"

#include <span>

#include "app/main_window_state.h"
#include "core/recording.h"
#include "core/settings.h"

namespace vantrel {

namespace {

void append_presets(HMENU menu, std::span<const PresetEntry> table) noexcept {
    for (const PresetEntry& row : table) {
        AppendMenuW(menu, MF_STRING, row.command_id, row.label);
    }
}

void append_submenu(HMENU parent, HMENU child, const wchar_t* label) noexcept {
    AppendMenuW(parent, MF_POPUP, reinterpret_cast<UINT_PTR>(child), label);
}

void check_group(HMENU menu, UINT first, UINT last, UINT checked) noexcept {
    CheckMenuRadioItem(menu, first, last, checked, MF_BYCOMMAND);
}

}  // namespace

HMENU build_main_menu() noexcept {
    // Bar, Mode, Options, ReferenceDPI, Unit, Calibration Distance, Help.
    HMENU menus[7] = {CreateMenu()};
    for (int i = 1; i < 7; ++i) {
        menus[i] = CreatePopupMenu();
    }
    for (const HMENU menu : menus) {
        if (menu == nullptr) {
            for (const HMENU created : menus) {
                if (created != nullptr) {
                    DestroyMenu(created);
                }
            }
            return nullptr;
        }
    }
    const auto [bar, mode, options, reference_dpi, unit, distance, help] = menus;

    AppendMenuW(mode, MF_STRING, CMD_MODE_MEASUREMENT, L"Measurement");
    AppendMenuW(mode, MF_STRING, CMD_MODE_CALIBRATION, L"Calibration");

    append_presets(reference_dpi, ReferenceDpiPresets);
    AppendMenuW(reference_dpi, MF_SEPARATOR, 0, nullptr);
    AppendMenuW(reference_dpi, MF_STRING, CMD_DPI_CUSTOM, L"Custom...");

    append_presets(unit, OutputUnitItems);

    append_presets(distance, CalibrationDistancePresets);
    AppendMenuW(distance, MF_SEPARATOR, 0, nullptr);
    AppendMenuW(distance, MF_STRING, CMD_DISTANCE_CUSTOM, L"Custom...");

    append_submenu(options, reference_dpi, L"ReferenceDPI");
    append_submenu(options, unit, L"Unit");
    append_submenu(options, distance, L"Calibration Distance");
    AppendMenuW(options, MF_SEPARATOR, 0, nullptr);
    AppendMenuW(options, MF_STRING, CMD_EDIT_CONFIG, L"Edit Configuration File...");

    AppendMenuW(help, MF_STRING, CMD_ABOUT, L"About");
    AppendMenuW(help, MF_STRING, CMD_INSTRUCTION, L"Instruction");

    append_submenu(bar, mode, L"&Mode");
    append_submenu(bar, options, L"&Options");
    append_submenu(bar, help, L"&Help");
    // A command on the bar itself: choosing it needs no submenu.
    AppendMenuW(bar, MF_STRING, CMD_EXIT, L"E&xit");

    // A fresh bar shows the defaults; window creation then moves the checks to the settings.
    const AppSettings defaults = default_settings();
    check_group(bar, CMD_MODE_MEASUREMENT, CMD_MODE_CALIBRATION, command_for_mode(defaults.mode));
    check_group(bar, CMD_DPI_FIRST, CMD_DPI_CUSTOM, command_for_reference_dpi(defaults.reference_dpi));
    check_group(bar, CMD_UNIT_FIRST, CMD_UNIT_LAST, command_for_unit(defaults.unit));
    check_group(bar, CMD_DISTANCE_FIRST, CMD_DISTANCE_CUSTOM,
                command_for_distance(defaults.calibration_distance_cm));
    return bar;
}

void refresh_menu_checks(const MainWindowState& state) noexcept {
    const HMENU bar = GetMenu(state.hwnd);
    if (bar == nullptr) {
        return;
    }
    check_group(bar, CMD_MODE_MEASUREMENT, CMD_MODE_CALIBRATION,
                command_for_mode(process_recording_state().active_mode));
    check_group(bar, CMD_DPI_FIRST, CMD_DPI_CUSTOM, static_cast<UINT>(state.reference_dpi_command));
    check_group(bar, CMD_UNIT_FIRST, CMD_UNIT_LAST, command_for_unit(state.unit));
    check_group(bar, CMD_DISTANCE_FIRST, CMD_DISTANCE_CUSTOM, static_cast<UINT>(state.distance_command));
}

}  // namespace vantrel

// The main window's menu bar and its radio checks. UI thread only.
#include "app/main_menu.h"

#include <span>

#include "app/main_window_state.h"
#include "app/settings_model.h"

namespace vantrel {

namespace {

// Rows appear in table order, and each carries the command identifier by which check_group later
// finds it.
void append_presets(HMENU menu, std::span<const PresetEntry> table) noexcept {
    for (const PresetEntry& row : table) {
        AppendMenuW(menu, MF_STRING, row.command_id, row.label);
    }
}

// The parent owns the child from here on.
void append_submenu(HMENU parent, UniqueMenu& child, const wchar_t* label) noexcept {
    // After release() the owner is empty, so its destructor in build_main_menu cannot destroy a
    // menu that now belongs to the parent.
    AppendMenuW(parent, MF_POPUP, reinterpret_cast<UINT_PTR>(child.release()), label);
}

// Checks one item and clears the others between first and last. Lookup by command also searches
// submenus, so passing the bar is enough.
void check_group(HMENU menu, UINT first, UINT last, UINT checked) noexcept {
    CheckMenuRadioItem(menu, first, last, checked, MF_BYCOMMAND);
}

}  // namespace

// Returns null when any of the menus cannot be created; otherwise the caller receives the bar with
// its submenus attached.
HMENU build_main_menu() noexcept {
    // Bar, Mode, Options, ReferenceDPI, Unit, Calibration Distance, Help. Until a menu is
    // attached to its parent, its owner here destroys it on the way out.
    UniqueMenu menus[7];
    menus[0].reset(CreateMenu());
    for (int i = 1; i < 7; ++i) {
        menus[i].reset(CreatePopupMenu());
    }
    // All seven are tested before anything is attached, so an early return destroys those that
    // were created.
    for (const UniqueMenu& menu : menus) {
        if (!menu) {
            return nullptr;
        }
    }
    // Names bind by position and must follow the order in which the array is filled. They are
    // references, so releasing through a name empties the array element itself.
    auto& [bar_owner, mode_owner, options_owner, dpi_owner, unit_owner, distance_owner, help_owner] = menus;
    // These plain handles stay valid after their owners release them, because attaching a menu
    // does not change its handle.
    const HMENU bar = bar_owner.get();
    const HMENU mode = mode_owner.get();
    const HMENU options = options_owner.get();
    const HMENU reference_dpi = dpi_owner.get();
    const HMENU unit = unit_owner.get();
    const HMENU distance = distance_owner.get();
    const HMENU help = help_owner.get();

    AppendMenuW(mode, MF_STRING, CMD_MODE_MEASUREMENT, L"Measurement");
    AppendMenuW(mode, MF_STRING, CMD_MODE_CALIBRATION, L"Calibration");

    append_presets(reference_dpi, ReferenceDpiPresets);
    AppendMenuW(reference_dpi, MF_SEPARATOR, 0, nullptr);
    // Custom is the end of the radio range checked below, so it can carry the check just like a
    // preset.
    AppendMenuW(reference_dpi, MF_STRING, CMD_DPI_CUSTOM, L"Custom...");

    append_presets(unit, OutputUnitItems);

    append_presets(distance, CalibrationDistancePresets);
    AppendMenuW(distance, MF_SEPARATOR, 0, nullptr);
    AppendMenuW(distance, MF_STRING, CMD_DISTANCE_CUSTOM, L"Custom...");

    // From here dpi_owner, unit_owner and distance_owner are empty; only the plain handles may
    // still be used.
    append_submenu(options, dpi_owner, L"ReferenceDPI");
    append_submenu(options, unit_owner, L"Unit");
    append_submenu(options, distance_owner, L"Calibration Distance");
    AppendMenuW(options, MF_SEPARATOR, 0, nullptr);
    AppendMenuW(options, MF_STRING, CMD_EDIT_CONFIG, L"Edit Configuration File...");
    AppendMenuW(options, MF_STRING, CMD_RESULTS, L"Results...");

    AppendMenuW(help, MF_STRING, CMD_ABOUT, L"About");
    AppendMenuW(help, MF_STRING, CMD_INSTRUCTION, L"Instruction");

    append_submenu(bar, mode_owner, L"&Mode");
    append_submenu(bar, options_owner, L"&Options");
    append_submenu(bar, help_owner, L"&Help");
    // A command on the bar itself: choosing it needs no submenu.
    AppendMenuW(bar, MF_STRING, CMD_EXIT, L"E&xit");

    // A fresh bar shows the defaults; window creation then moves the checks to the settings.
    const AppSettings defaults = default_settings();
    check_group(bar, CMD_MODE_MEASUREMENT, CMD_MODE_CALIBRATION, command_for_mode(defaults.mode));
    check_group(bar, CMD_DPI_FIRST, CMD_DPI_CUSTOM, command_for_reference_dpi(defaults.reference_dpi));
    check_group(bar, CMD_UNIT_FIRST, CMD_UNIT_LAST, command_for_unit(defaults.unit));
    check_group(bar, CMD_DISTANCE_FIRST, CMD_DISTANCE_CUSTOM,
                command_for_distance(defaults.calibration_distance_cm));
    // The six popups already belong to their parents, so only the bar is left to hand over.
    // Destroying it also destroys its submenus.
    return bar_owner.release();
}

// Reads the menu from the window, so it does nothing until a bar is attached and settings exist.
void refresh_menu_checks(const MainWindowState& state) noexcept {
    const HMENU bar = GetMenu(state.hwnd);
    if (bar == nullptr || state.settings == nullptr) {
        return;
    }
    const SettingsModel& settings = *state.settings;
    check_group(bar, CMD_MODE_MEASUREMENT, CMD_MODE_CALIBRATION, command_for_mode(settings.values.mode));
    // For reference DPI and distance the model supplies the command itself, whereas mode and unit
    // are translated from their values.
    check_group(bar, CMD_DPI_FIRST, CMD_DPI_CUSTOM, settings.reference_dpi_command);
    check_group(bar, CMD_UNIT_FIRST, CMD_UNIT_LAST, command_for_unit(settings.values.unit));
    check_group(bar, CMD_DISTANCE_FIRST, CMD_DISTANCE_CUSTOM, settings.distance_command);
}

}  // namespace vantrel

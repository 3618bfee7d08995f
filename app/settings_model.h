// The settings the main window shows, the menu's command ids and preset tables, and what each
// menu command or custom entry does to the settings. Pure; UI thread.
#pragma once

#include <cstdint>
#include <iterator>
#include <span>

#include "core/settings.h"

namespace vantrel {

struct PresetEntry {
    std::uint32_t command_id;
    std::uint32_t value;
    const wchar_t* label;
};

inline constexpr std::uint32_t CMD_MODE_MEASUREMENT = 900;
inline constexpr std::uint32_t CMD_MODE_CALIBRATION = CMD_MODE_MEASUREMENT + 1;
inline constexpr std::uint32_t CMD_DPI_FIRST = 1000;
inline constexpr std::uint32_t CMD_DPI_CUSTOM = CMD_DPI_FIRST + 7;
inline constexpr std::uint32_t CMD_UNIT_FIRST = 1100;
inline constexpr std::uint32_t CMD_UNIT_LAST = CMD_UNIT_FIRST + 5;
inline constexpr std::uint32_t CMD_DISTANCE_FIRST = 1120;
inline constexpr std::uint32_t CMD_DISTANCE_CUSTOM = CMD_DISTANCE_FIRST + 3;
inline constexpr std::uint32_t CMD_EDIT_CONFIG = 1150;
inline constexpr std::uint32_t CMD_ABOUT = 1200;
inline constexpr std::uint32_t CMD_INSTRUCTION = CMD_ABOUT + 1;
inline constexpr std::uint32_t CMD_EXIT = CMD_ABOUT + 2;
inline constexpr std::uint32_t CMD_RESULTS = 1300;

// Row order is menu order and lookup order.
inline constexpr PresetEntry ReferenceDpiPresets[] = {
    {CMD_DPI_FIRST + 0, 100, L"100"},   {CMD_DPI_FIRST + 1, 400, L"400"},   {CMD_DPI_FIRST + 2, 800, L"800"},
    {CMD_DPI_FIRST + 3, 1200, L"1200"}, {CMD_DPI_FIRST + 4, 1600, L"1600"}, {CMD_DPI_FIRST + 5, 3200, L"3200"},
    {CMD_DPI_FIRST + 6, 10000, L"10000"},
};

inline constexpr PresetEntry CalibrationDistancePresets[] = {
    {CMD_DISTANCE_FIRST + 0, 10, L"10 cm"},
    {CMD_DISTANCE_FIRST + 1, 20, L"20 cm"},
    {CMD_DISTANCE_FIRST + 2, 50, L"50 cm"},
};

inline constexpr PresetEntry OutputUnitItems[] = {
    {CMD_UNIT_FIRST + 0, 0, L"raw"}, {CMD_UNIT_FIRST + 1, 1, L"inch"}, {CMD_UNIT_FIRST + 2, 2, L"mm"},
    {CMD_UNIT_FIRST + 3, 3, L"cm"},  {CMD_UNIT_FIRST + 4, 4, L"dm"},   {CMD_UNIT_FIRST + 5, 5, L"m"},
};

// Each group's Custom item (or last item) follows its presets without a gap.
static_assert(CMD_DPI_CUSTOM == CMD_DPI_FIRST + std::size(ReferenceDpiPresets));
static_assert(CMD_DISTANCE_CUSTOM == CMD_DISTANCE_FIRST + std::size(CalibrationDistancePresets));
static_assert(CMD_UNIT_LAST + 1 == CMD_UNIT_FIRST + std::size(OutputUnitItems));

std::uint32_t command_for_reference_dpi(std::int32_t reference_dpi) noexcept;
std::uint32_t command_for_distance(std::int32_t calibration_distance_cm) noexcept;
std::uint32_t command_for_unit(OutputUnit unit) noexcept;
std::uint32_t command_for_mode(MeasureMode mode) noexcept;

// Linear search in row order; null when no row carries the id.
const PresetEntry* find_preset(std::span<const PresetEntry> table, std::uint32_t command_id) noexcept;

// The one record of what the window shows: the settings of the run and, for the two groups with
// a Custom item, which item is checked. A custom entry equal to a preset keeps Custom checked
// until a preset is chosen, so the check cannot be derived from the value.
struct SettingsModel {
    AppSettings values;
    std::uint32_t reference_dpi_command;  // a ReferenceDpiPresets row or CMD_DPI_CUSTOM
    std::uint32_t distance_command;       // a CalibrationDistancePresets row or CMD_DISTANCE_CUSTOM

    friend bool operator==(const SettingsModel&, const SettingsModel&) = default;
};

// Settings as loaded, with the checks on the preset of equal value, else on Custom.
SettingsModel make_settings_model(const AppSettings& settings) noexcept;

enum class DialogKind { about, instructions, custom_reference_dpi, custom_calibration_distance, results };

enum class MenuAction : std::uint8_t {
    not_a_command,    // the id is none of the menu's
    none,             // the chosen item was already checked
    change_settings,  // `settings` holds the new settings
    open_dialog,      // `dialog` says which
    edit_config,
    exit,
};

struct MenuOutcome {
    MenuAction action;
    SettingsModel settings;  // equal to the current settings unless action is change_settings
    DialogKind dialog;
};

// What choosing the command does, given the current settings.
MenuOutcome menu_command_outcome(std::uint16_t command_id, const SettingsModel& current) noexcept;

enum class CustomValue { reference_dpi, calibration_distance };

// The value a custom dialog shows when it opens.
std::int32_t custom_value(const SettingsModel& settings, CustomValue which) noexcept;

// The settings once a custom dialog has accepted `value`: the value set and Custom checked.
SettingsModel with_custom_value(const SettingsModel& current, CustomValue which, std::int32_t value) noexcept;

}  // namespace vantrel

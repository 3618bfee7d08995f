// The Results window's calibration table: a row per group of calibration passes, newest first,
// the groups at the reference DPI chosen now marked. UI thread only.
#pragma once

#include <windows.h>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

#include "core/calibration_groups.h"
#include "core/device_names.h"

namespace vantrel {

// Its columns, once, when the window is made.
void add_calibration_columns(HWND table, UINT dpi) noexcept;

// The groups' rows in place of the ones there were, the chosen group's row selected.
void fill_calibration_table(HWND table, const CalibrationGroups& groups, const DeviceLabels& labels,
                            std::int32_t current_reference_dpi, std::optional<CalibrationGroupKey> chosen) noexcept;

// The group of the selected row; nothing when no row is selected.
std::optional<CalibrationGroupKey> selected_group(HWND table, const CalibrationGroups& groups) noexcept;

// Delete on a row: the numbers of its group's passes, once the owner's question (No the default)
// was answered Yes and the window still stands; how many (0: nothing to remove).
std::size_t confirmed_group_removal(HWND dialog, HWND table, const CalibrationGroups& groups,
                                    std::span<std::uint32_t> out) noexcept;

}  // namespace vantrel

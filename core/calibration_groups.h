// Calibration passes grouped by the device that moved them and the reference DPI at their stop,
// each group with its own statistics. Pure; UI thread.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

#include "core/device_names.h"
#include "core/passes.h"

namespace vantrel {

// The device of a pass that names none (made without the facts of its recording).
inline constexpr std::uint8_t kNoDevice = kDeviceSlots;

// A device is told apart by its interface name, so two mice of one model are two devices and
// the indexes of one device (live, and read back from a file) are one; without an interface name
// (injected input, other devices) by its index. `device` is the lowest index of that device.
struct CalibrationGroupKey {
    std::uint8_t device = kNoDevice;
    std::int32_t reference_dpi = 0;  // in force at the stop (the current one for a pass without)

    friend bool operator==(const CalibrationGroupKey&, const CalibrationGroupKey&) = default;
};

struct CalibrationGroup {
    CalibrationGroupKey key;
    // 1 for the first device of its name (by index) among the devices with a group, 2 for the
    // next, and so on: its label carries " (2)" from 2 on.
    std::uint8_t repeat = 1;
    // Its pass numbers, newest first, at CalibrationGroups::numbers; unused by a group found alone.
    std::uint32_t first = 0;
    std::uint32_t newest_number = 0;
    // statistics.passes: every pass of the group; statistics.all.n: those counted.
    CalibrationStatistics statistics;
    // (mean / the group's own reference DPI - 1) in per cent, once a pass is counted.
    std::optional<double> deviation_percent;

    std::uint32_t passes() const noexcept { return statistics.passes; }
    std::uint32_t counted() const noexcept { return statistics.all.n; }
};

// The group of a pass; nothing for a measurement pass and for one that never enters the
// calibration statistics (never_in_calibration_statistics).
std::optional<CalibrationGroupKey> calibration_group_key(const Pass& pass, const DeviceLabels& labels,
                                                         std::int32_t current_reference_dpi) noexcept;

// The calibration passes that belong to no group.
std::uint32_t calibration_passes_in_no_group(std::span<const Pass> passes) noexcept;

// "Wine HID mouse", "Wine HID mouse (2)"; "Unknown device" for a device of no name.
DeviceText calibration_group_label(const CalibrationGroup& group, const DeviceLabels& labels) noexcept;

// One group of the passes (list order, newest first) without the table's storage: the chosen one
// while some pass belongs to it, else the newest group. Nothing when no pass joins a group.
std::optional<CalibrationGroup> shown_calibration_group(std::span<const Pass> passes, const DeviceLabels& labels,
                                                        std::int32_t current_reference_dpi, bool include_flagged,
                                                        std::optional<CalibrationGroupKey> chosen = std::nullopt) noexcept;

// The newest group at one reference DPI and how many devices have a group there.
struct GroupsAtReference {
    std::optional<CalibrationGroup> newest;
    std::uint32_t devices = 0;
};
GroupsAtReference calibration_groups_at(std::span<const Pass> passes, const DeviceLabels& labels,
                                        std::int32_t reference_dpi, bool include_flagged) noexcept;

// Every group of the passes in fixed storage, newest first (by each group's newest pass, as the
// list orders passes). About 200 KB: keep it off the stack.
class CalibrationGroups {
public:
    static constexpr std::size_t kCapacity = PassStore::kCapacity;

    // Passes beyond kCapacity are passed over.
    void build(std::span<const Pass> passes, const DeviceLabels& labels, std::int32_t current_reference_dpi,
               bool include_flagged) noexcept;

    std::span<const CalibrationGroup> groups() const noexcept { return {groups_.data(), count_}; }
    std::size_t size() const noexcept { return count_; }
    bool empty() const noexcept { return count_ == 0; }
    // The group's pass numbers, newest first.
    std::span<const std::uint32_t> numbers(const CalibrationGroup& group) const noexcept;
    std::optional<std::size_t> find(const CalibrationGroupKey& key) const noexcept;
    // The group of the pass of that number; nothing when it has none.
    std::optional<std::size_t> group_of(std::uint32_t number) const noexcept;
    // Calibration passes that belong to no group.
    std::uint32_t in_no_group() const noexcept { return in_no_group_; }
    // Devices with a group, counted once each.
    std::uint32_t devices() const noexcept { return devices_; }

private:
    std::array<CalibrationGroup, kCapacity> groups_{};
    std::array<std::uint32_t, kCapacity> numbers_{};
    std::size_t count_ = 0;
    std::uint32_t in_no_group_ = 0;
    std::uint32_t devices_ = 0;
};

}  // namespace vantrel

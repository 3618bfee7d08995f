// What the program calls each input device, and the Device cell of a pass. Pure; UI thread.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

#include "core/fixed_text.h"
#include "core/passes.h"
#include "handoff/device_table.h"

namespace vantrel {

using DeviceText = FixedText<128>;
using InterfaceText = FixedText<256>;

inline constexpr std::wstring_view kInjectedInput = L"Injected input";
inline constexpr std::wstring_view kOtherDevicesName = L"Other devices";
inline constexpr std::wstring_view kUnknownDevice = L"Unknown device";
inline constexpr std::wstring_view kMixedDevices = L"Mixed devices";
inline constexpr std::wstring_view kAbsoluteInputIgnored = L"absolute input ignored";

// Device indexes of a session: those of the listener's table (the last of them shared by the
// devices beyond the eighth), then those of passes read back from a file.
inline constexpr std::uint8_t kFirstRestoredDevice = kOtherDevices + 1;
inline constexpr std::size_t kDeviceSlots = 64;  // a pass's device bits fit 64

// The names by device index, as the UI thread resolves them, and the interface names behind
// them (empty where there is none), which say in a session file which device a name belongs to.
struct DeviceLabels {
    std::array<DeviceText, kDeviceSlots> names{};
    std::array<InterfaceText, kDeviceSlots> interfaces{};
};

// What the listener's device table had when it was last looked at, those devices' names, and
// the devices of the passes read back.
struct KnownDevices {
    DeviceLabels labels;
    std::uint8_t named = 0;     // indexes below this have their names
    std::uint8_t restored = 0;  // indexes from kFirstRestoredDevice on, this many
};

// The index of a device of a pass read back, by its name and interface name: the one already
// known by both, else a new restored index, else (every index taken) the one of other devices.
std::uint8_t restored_device(KnownDevices& known, std::wstring_view label, std::wstring_view interface_name) noexcept;

// "VID 046D PID C08B" from a device interface name such as
// "\\?\HID#VID_046D&PID_C08B&MI_00#...", or nothing when the name carries no such pair.
std::optional<DeviceText> vid_pid_label(std::wstring_view device_name) noexcept;

// A device's name: "Injected input" for handle 0 (input that software sent); else the product
// string the device gives; else its VID and PID; else its interface name; else (a device gone
// before it could be asked) "Unknown device".
DeviceText device_label(std::uint64_t handle, std::wstring_view product, std::wstring_view device_name) noexcept;

// The Device cell of a pass: its device's name, or "Mixed devices" when more than one moved,
// followed by ", absolute input ignored" when absolute records came too.
DeviceText device_cell(const Pass& pass, const DeviceLabels& labels) noexcept;

}  // namespace vantrel

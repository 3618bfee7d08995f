// Names of the raw input devices. UI thread only: opening a device can take a while, and the
// listener must never wait for that.
#include "app/input_devices.h"

#include <windows.h>

#include <array>

#include "core/unique_handle.h"
#include "platform/system_library.h"

namespace vantrel {

namespace {

inline BOOL close_device(HANDLE device) noexcept { return CloseHandle(device); }
using UniqueDevice = UniqueHandle<HANDLE, -1, close_device>;

// hid.dll is bound at run time from the system folder, like every library the elevated program
// could otherwise find planted beside itself.
using GetProductStringFn = BOOLEAN(WINAPI*)(HANDLE device, PVOID buffer, ULONG bytes);

constexpr std::size_t kNameCapacity = 512;
constexpr std::size_t kProductCapacity = 127;  // a HID string holds at most 126 characters

std::wstring_view interface_name(std::uint64_t handle, std::array<wchar_t, kNameCapacity>& buffer) noexcept {
    UINT size = static_cast<UINT>(buffer.size());
    const UINT copied = GetRawInputDeviceInfoW(reinterpret_cast<HANDLE>(static_cast<std::uintptr_t>(handle)),
                                               RIDI_DEVICENAME, buffer.data(), &size);
    if (copied == static_cast<UINT>(-1) || copied == 0) return {};
    buffer.back() = L'\0';
    return std::wstring_view(buffer.data());
}

std::wstring_view product_string(const wchar_t* interface_name, std::array<wchar_t, kProductCapacity>& buffer) noexcept {
    const UniqueModule hid = load_system_library(L"hid.dll");
    if (!hid) return {};
    const auto get_product = resolve_export<GetProductStringFn>(hid.get(), "HidD_GetProductString");
    if (get_product == nullptr) return {};
    // No access asked for: enough for the strings, and granted while another program holds the
    // mouse open.
    const UniqueDevice device(CreateFileW(interface_name, 0, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                          OPEN_EXISTING, 0, nullptr));
    if (!device) return {};
    buffer.fill(L'\0');
    if (!get_product(device.get(), buffer.data(), static_cast<ULONG>((buffer.size() - 1) * sizeof(wchar_t)))) {
        return {};
    }
    return std::wstring_view(buffer.data());
}

}  // namespace

void name_new_devices(KnownDevices& known, const DeviceTable& table) noexcept {
    if (!known.labels.names[kOtherDevices].has_value()) {
        known.labels.names[kOtherDevices] = device_label(~std::uint64_t{0}, kOtherDevicesName, L"");
    }
    const std::uint8_t count = table.count();
    for (; known.named < count; ++known.named) {
        const std::uint64_t handle = table.handle(known.named);
        std::array<wchar_t, kNameCapacity> name{};
        std::array<wchar_t, kProductCapacity> product{};
        const std::wstring_view interface = handle != 0 ? interface_name(handle, name) : std::wstring_view{};
        const std::wstring_view product_text =
            interface.empty() ? std::wstring_view{} : product_string(name.data(), product);
        known.labels.names[known.named] = device_label(handle, product_text, interface);
        InterfaceText& kept = known.labels.interfaces[known.named];
        kept = InterfaceText{};
        for (const wchar_t c : interface) {
            if (kept.length + 1 >= InterfaceText::kCapacity) break;
            kept.text[kept.length++] = c;
        }
    }
}

}  // namespace vantrel

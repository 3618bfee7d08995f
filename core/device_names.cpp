// What the program calls each input device. Pure; UI thread.
#include "core/device_names.h"

namespace vantrel {

namespace {

// Text that does not fit is dropped: a DeviceText takes 127 characters, and the last place stays
// free for the terminating zero. New text goes after what out already holds, which is how
// device_cell joins its parts.
void append(DeviceText& out, std::wstring_view text) noexcept {
    for (const wchar_t c : text) {
        if (out.length + 1 >= DeviceText::kCapacity) break;
        out.text[out.length++] = c;
    }
    out.text[out.length] = L'\0';
}

DeviceText text_of(std::wstring_view text) noexcept {
    DeviceText out;
    append(out, text);
    return out;
}

wchar_t upper(wchar_t c) noexcept { return (c >= L'a' && c <= L'z') ? static_cast<wchar_t>(c - L'a' + L'A') : c; }

bool is_hex(wchar_t c) noexcept {
    const wchar_t u = upper(c);
    return (u >= L'0' && u <= L'9') || (u >= L'A' && u <= L'F');
}

// The four hex digits after `tag` ("VID_" or "PID_", any case), upper-cased.
std::optional<std::wstring_view::size_type> find_tag(std::wstring_view name, std::wstring_view tag) noexcept {
    // The bound leaves room for the tag and four digits, so the digit tests below stay inside the
    // name. A name shorter than 8 characters, or an empty one, never enters the loop.
    for (std::wstring_view::size_type i = 0; i + tag.size() + 4 <= name.size(); ++i) {
        bool match = true;
        // Only the name is upper-cased, so the tag itself has to be passed in upper case.
        for (std::wstring_view::size_type k = 0; k < tag.size() && match; ++k) match = upper(name[i + k]) == tag[k];
        if (!match) continue;
        const std::wstring_view::size_type digits = i + tag.size();
        // A tag without four hex digits behind it is passed over and the search goes on. The
        // result is a position in the name; the caller upper-cases the digits.
        if (is_hex(name[digits]) && is_hex(name[digits + 1]) && is_hex(name[digits + 2]) && is_hex(name[digits + 3])) {
            return digits;
        }
    }
    return std::nullopt;
}

}  // namespace

std::optional<DeviceText> vid_pid_label(std::wstring_view name) noexcept {
    const auto vid = find_tag(name, L"VID_");
    const auto pid = find_tag(name, L"PID_");
    if (!vid || !pid) return std::nullopt;
    wchar_t text[] = L"VID 0000 PID 0000";
    for (int i = 0; i < 4; ++i) {
        // The digits replace the zeros at 4 to 7 and 13 to 16: "vid_046d&pid_c08b" gives "VID 046D
        // PID C08B".
        text[4 + i] = upper(name[*vid + static_cast<std::size_t>(i)]);
        text[13 + i] = upper(name[*pid + static_cast<std::size_t>(i)]);
    }
    return text_of(text);
}

DeviceText device_label(std::uint64_t handle, std::wstring_view product, std::wstring_view device_name) noexcept {
    if (handle == 0) return text_of(kInjectedInput);
    if (!product.empty()) return text_of(product);
    if (const std::optional<DeviceText> ids = vid_pid_label(device_name)) return *ids;
    if (device_name.empty()) return text_of(kUnknownDevice);
    return text_of(device_name);
}

std::uint8_t restored_device(KnownDevices& known, std::wstring_view label, std::wstring_view interface_name) noexcept {
    DeviceLabels& labels = known.labels;
    InterfaceText interface;
    // Cut to 255 characters before comparing, so a longer name met again equals the cut form
    // stored below.
    for (const wchar_t c : interface_name) {
        if (interface.length + 1 >= InterfaceText::kCapacity) break;
        interface.text[interface.length++] = c;
    }
    const DeviceText name = text_of(label);
    // Both names must agree, so two devices with the same label but different interface names keep
    // separate indexes.
    const auto same = [&](std::size_t i) noexcept {
        return labels.names[i].view() == name.view() && labels.interfaces[i].view() == interface.view();
    };
    for (std::size_t i = 0; i < known.named; ++i) {
        if (same(i)) return static_cast<std::uint8_t>(i);
    }
    const std::size_t end = kFirstRestoredDevice + std::size_t{known.restored};
    for (std::size_t i = kFirstRestoredDevice; i < end; ++i) {
        if (same(i)) return static_cast<std::uint8_t>(i);
    }
    // The highest index given out is 63. After that nothing is stored and the count stays, so
    // known devices are still found.
    if (end >= kDeviceSlots) return kOtherDevices;
    labels.names[end] = name;
    labels.interfaces[end] = interface;
    ++known.restored;
    return static_cast<std::uint8_t>(end);
}

DeviceText device_cell(const Pass& pass, const DeviceLabels& labels) noexcept {
    DeviceText out;
    if (mixed_devices(pass)) {
        append(out, kMixedDevices);
    } else if (const std::optional<std::uint8_t> index = only_device(pass); index && *index < labels.names.size()) {
        append(out, labels.names[*index].view());
    }
    if (pass.absolute_ignored) {
        // The comma is needed only after a name; if neither branch wrote one, the remark stands
        // alone.
        if (out.length != 0) append(out, L", ");
        append(out, kAbsoluteInputIgnored);
    }
    return out;
}

}  // namespace vantrel

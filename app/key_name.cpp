// The recording key's display name and badge width. Pure; any thread.
#include "app/key_name.h"

#include <algorithm>
#include <iterator>

namespace vantrel {

namespace {

// Keys reported with an E0 prefix whose scan-code lookup may not say so.
constexpr std::uint16_t kExtendedKeys[] = {
    3,   // VK_CANCEL
    33,  // VK_PRIOR
    34,  // VK_NEXT
    35,  // VK_END
    36,  // VK_HOME
    37,  // VK_LEFT
    38,  // VK_UP
    39,  // VK_RIGHT
    40,  // VK_DOWN
    44,  // VK_SNAPSHOT
    45,  // VK_INSERT
    46,  // VK_DELETE
    91,  // VK_LWIN
    92,  // VK_RWIN
    93,  // VK_APPS
    95,  // VK_SLEEP
    111, // VK_DIVIDE
    144, // VK_NUMLOCK
    163, // VK_RCONTROL
    165, // VK_RMENU
};

constexpr std::uint32_t kExtendedKeyBit = 1u << 24;

}  // namespace

std::uint32_t key_name_parameter(std::uint16_t virtual_key, std::uint32_t scan_code_ex) noexcept {
    std::uint32_t parameter = (scan_code_ex & 0xFFu) << 16;
    const bool prefixed = (scan_code_ex & 0xFF00u) != 0;
    const bool listed = std::find(std::begin(kExtendedKeys), std::end(kExtendedKeys), virtual_key) !=
                        std::end(kExtendedKeys);
    if (prefixed || listed) {
        parameter |= kExtendedKeyBit;
    }
    return parameter;
}

int format_virtual_key_fallback(wchar_t* out, std::size_t capacity, std::uint16_t virtual_key) noexcept {
    constexpr wchar_t kDigits[] = L"0123456789ABCDEF";
    constexpr wchar_t kPrefix[] = L"VK 0x";
    constexpr std::size_t kPrefixLength = std::size(kPrefix) - 1;
    // Codes above 0xFF keep every digit, like %02X does.
    int digits = 2;
    while (digits < 4 && (virtual_key >> (4 * digits)) != 0) {
        ++digits;
    }
    const std::size_t length = kPrefixLength + static_cast<std::size_t>(digits);
    if (out == nullptr || capacity < length + 1) {
        if (out != nullptr && capacity > 0) {
            out[0] = L'\0';
        }
        return 0;
    }
    std::copy_n(kPrefix, kPrefixLength, out);
    for (int i = 0; i < digits; ++i) {
        out[kPrefixLength + static_cast<std::size_t>(i)] = kDigits[(virtual_key >> (4 * (digits - 1 - i))) & 0xF];
    }
    out[length] = L'\0';
    return static_cast<int>(length);
}

float key_badge_width_for(float text_width) noexcept {
    // Written so that a NaN width also gets the narrowest badge.
    const float width = text_width + kKeyBadgePadding;
    return width >= kMinKeyBadgeWidth ? width : kMinKeyBadgeWidth;
}

}  // namespace vantrel

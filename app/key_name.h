// The recording key's display name and the width of the badge that shows it. Pure; any thread.
#pragma once

#include <cstddef>
#include <cstdint>

namespace vantrel {

// The lParam that GetKeyNameTextW expects for a key: the scan code in bits 16 to 23 and the
// extended-key flag in bit 24, set when the scan code carries a prefix byte or the key is one
// that keyboards report with an E0 prefix.
std::uint32_t key_name_parameter(std::uint16_t virtual_key, std::uint32_t scan_code_ex) noexcept;

// Writes "VK 0x" and the code as two upper-case hexadecimal digits, zero-terminated; returns the
// number of characters written, or 0 when the capacity is too small. Needs no locale.
int format_virtual_key_fallback(wchar_t* out, std::size_t capacity, std::uint16_t virtual_key) noexcept;

inline constexpr float kKeyBadgePadding = 24.0f;
inline constexpr float kMinKeyBadgeWidth = 48.0f;

// Badge width for a key name laid out text_width DIPs wide.
float key_badge_width_for(float text_width) noexcept;

}  // namespace vantrel

// The window's colours, written out here instead of taken from render/palette.h, so that a
// mistyped value in the palette shows in the tests that read brushes and drawn pixels.
#pragma once

#include "render/palette.h"

namespace vantrel::expected {

inline constexpr Srgb kWindowBackground{0xF4, 0xF7, 0xFB, 1.0f};
inline constexpr Srgb kCardFill{0xFF, 0xFF, 0xFF, 1.0f};
inline constexpr Srgb kCardBorder{0xE1, 0xE7, 0xEF, 1.0f};
inline constexpr Srgb kCardShadow{0xD8, 0xE0, 0xEA, 0.72f};
inline constexpr Srgb kPrimaryText{0x17, 0x20, 0x33, 1.0f};
inline constexpr Srgb kSecondaryText{0x68, 0x73, 0x86, 1.0f};
inline constexpr Srgb kAccent{0x25, 0x63, 0xEB, 1.0f};
inline constexpr Srgb kBadgeFillInitial{0xE9, 0xED, 0xF2, 1.0f};
inline constexpr Srgb kBadgeTextInitial{0x68, 0x73, 0x86, 1.0f};
inline constexpr Srgb kBadgeFillIdle{0xEE, 0xF1, 0xF5, 1.0f};
inline constexpr Srgb kBadgeTextIdle{0x68, 0x73, 0x86, 1.0f};
inline constexpr Srgb kBadgeFillRecording{0xE8, 0xF7, 0xEF, 1.0f};
inline constexpr Srgb kBadgeTextRecording{0x16, 0x8A, 0x55, 1.0f};

}  // namespace vantrel::expected

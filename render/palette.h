// Colours of the window as sRGB bytes, and their conversion to float channels. Pure; any thread.
#pragma once

#include <array>
#include <cstdint>

namespace vantrel {

struct Srgb {
    std::uint8_t r;
    std::uint8_t g;
    std::uint8_t b;
    float alpha;
};

struct ColourChannels {
    float r;
    float g;
    float b;
    float a;
};

// Byte times the single-precision 1/255 (not byte / 255.0), so every build gets the same
// channel bits, e.g. 0xF4 -> 0x3F74F4F6.
inline ColourChannels colour_channels(Srgb c) noexcept {
    constexpr float kByteScale = 1.0f / 255.0f;
    return ColourChannels{static_cast<float>(c.r) * kByteScale, static_cast<float>(c.g) * kByteScale,
                          static_cast<float>(c.b) * kByteScale, c.alpha};
}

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

// Plots of a pass's trace.
inline constexpr Srgb kPlotGrid{0xEC, 0xF0, 0xF5, 1.0f};
inline constexpr Srgb kPlotAxis{0xC3, 0xCC, 0xD8, 1.0f};
inline constexpr Srgb kPlotSecondLine{0xE0, 0x7A, 0x1F, 1.0f};
inline constexpr Srgb kPlotBar{0x25, 0x63, 0xEB, 0.55f};
inline constexpr Srgb kPlotStart{0x16, 0x8A, 0x55, 1.0f};
inline constexpr Srgb kPlotMarkFill{0xDC, 0x26, 0x26, 0.16f};
inline constexpr Srgb kPlotMarkLine{0xDC, 0x26, 0x26, 1.0f};

// The devices of the Calibration plot, in series order; the verdict's red left out, so no device
// reads as a fault.
inline constexpr std::array<Srgb, 8> kCalibrationSeries{{
    {0x25, 0x63, 0xEB, 1.0f},
    {0xE0, 0x7A, 0x1F, 1.0f},
    {0x16, 0x8A, 0x55, 1.0f},
    {0x7C, 0x3A, 0xED, 1.0f},
    {0xBE, 0x18, 0x5D, 1.0f},
    {0x0E, 0x74, 0x90, 1.0f},
    {0xA1, 0x62, 0x07, 1.0f},
    {0x47, 0x55, 0x69, 1.0f},
}};

}  // namespace vantrel

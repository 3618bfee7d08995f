// Arithmetic behind the cached large-value layouts: where the number ends, how far a value is
// shrunk to fit, and when a cached layout can be reused. Pure; any thread.
#pragma once

#include <cstdint>

namespace vantrel {

inline constexpr float kValueNumberSize = 48.0f;
inline constexpr float kValueUnitSize = 18.0f;
// Nine tenths of 48 and 18: a shrunk value keeps a little air around it.
inline constexpr float kShrunkNumberSize = 43.2f;
inline constexpr float kShrunkUnitSize = 16.2f;
inline constexpr float kMinNumberSize = 20.0f;
inline constexpr float kMinUnitSize = 9.0f;

struct TextRange {
    std::uint32_t start = 0;
    std::uint32_t length = 0;
};

// The number is everything before the first space, the unit everything after it; the space
// belongs to neither. Without a space the whole text is the number and the unit is empty.
struct ValueTextParts {
    TextRange number;
    TextRange unit;
};

ValueTextParts split_value_text(const wchar_t* text, std::uint32_t length) noexcept;

struct ValueFit {
    float scale = 1.0f;  // below 1 when the measured text overflows its box
    float number_size = kValueNumberSize;
    float unit_size = kValueUnitSize;
    bool shrunk = false;
};

// Scale for a text measured at full size (width including trailing whitespace, height) in a
// box of box_width x box_height, and the sizes it is then drawn at.
ValueFit fit_value_text(float box_width, float box_height, float measured_width, float measured_height) noexcept;

// A cached layout is reused only for the very same text in the very same box: lengths first,
// then characters, then both box sides compared exactly.
bool value_layout_reusable(bool has_layout, const wchar_t* cached_text, std::uint32_t cached_length,
                           float cached_width, float cached_height, const wchar_t* text, std::uint32_t length,
                           float box_width, float box_height) noexcept;

}  // namespace vantrel

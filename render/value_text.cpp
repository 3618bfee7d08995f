// Arithmetic behind the cached large-value layouts. Pure; any thread.
#include "render/value_text.h"

#include <algorithm>

namespace vantrel {

// Splits a value into number and unit, finds how far it must shrink for its box, and tells whether
// a cached layout still serves. Ranges are start and length: "800 DPI" gives {0, 3} and {4, 3};
// without a space the unit is empty and starts at the end.
ValueTextParts split_value_text(const wchar_t* text, std::uint32_t length) noexcept {
    ValueTextParts parts;
    std::uint32_t space = 0;
    while (space < length && text[space] != L' ') {
        ++space;
    }
    parts.number = TextRange{0, space};
    if (space < length) {
        parts.unit = TextRange{space + 1, length - space - 1};
    } else {
        parts.unit = TextRange{length, 0};
    }
    return parts;
}

ValueFit fit_value_text(float box_width, float box_height, float measured_width, float measured_height) noexcept {
    // The floor of 1 keeps the ratios positive for tiny boxes.
    const float fit_width = std::max(box_width - 4.0f, 1.0f);
    const float fit_height = std::max(box_height - 2.0f, 1.0f);
    const float sx = measured_width > fit_width ? fit_width / measured_width : 1.0f;
    const float sy = measured_height > fit_height ? fit_height / measured_height : 1.0f;

    ValueFit fit;
    // The tighter side decides: a 204 x 52 box and text of 400 x 50 give min(0.5, 1) = 0.5.
    fit.scale = std::min(sx, sy);
    if (fit.scale < 1.0f) {
        // Shrunk once, from the unshrunk measurement; the result is not measured again.
        fit.shrunk = true;
        // The minimum sizes win over a smaller scale.
        fit.number_size = std::max(kShrunkNumberSize * fit.scale, kMinNumberSize);
        fit.unit_size = std::max(kShrunkUnitSize * fit.scale, kMinUnitSize);
    }
    return fit;
}

bool value_layout_reusable(bool has_layout, const wchar_t* cached_text, std::uint32_t cached_length,
                           float cached_width, float cached_height, const wchar_t* text, std::uint32_t length,
                           float box_width, float box_height) noexcept {
    // Equal lengths keep the loop below inside both texts.
    if (!has_layout || cached_length != length) {
        return false;
    }
    for (std::uint32_t i = 0; i < length; ++i) {
        if (cached_text[i] != text[i]) {
            return false;
        }
    }
    // Compared exactly, so any change of the box means a new layout.
    return cached_width == box_width && cached_height == box_height;
}

}  // namespace vantrel

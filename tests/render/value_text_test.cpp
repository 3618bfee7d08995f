// Number/unit split, shrink-to-fit arithmetic, layout reuse rule and colour channels.
#include "render/value_text.h"

#include <algorithm>
#include <cstring>
#include <string_view>

#include <gtest/gtest.h>

#include "render/palette.h"

namespace vantrel {
namespace {

ValueTextParts split(std::wstring_view text) {
    return split_value_text(text.data(), static_cast<std::uint32_t>(text.size()));
}

// Both parts are given as a start and a length. In "127.000 mm" the number is 0 to 6 and the unit
// starts at 8, past the space at 7. Without a space the number takes the whole text and the unit
// is an empty range at its end.
TEST(ValueText, splits_at_the_first_space_leaving_the_space_out) {
    struct Case {
        std::wstring_view text;
        std::uint32_t number_length;
        std::uint32_t unit_start;
        std::uint32_t unit_length;
    };
    const Case cases[] = {
        {L"127.000 mm", 7, 8, 2},
        {L"-0.032 inch", 6, 7, 4},
        {L"\u2014 DPI", 1, 2, 3},
        {L"1270.00 DPI", 7, 8, 3},
        {L"1 2 3", 1, 2, 3},       // only the first space splits
        {L"4000.000", 8, 8, 0},    // no unit
        {L" raw", 0, 1, 3},
    };
    for (const Case& c : cases) {
        const ValueTextParts p = split(c.text);
        EXPECT_EQ(p.number.start, 0u);
        EXPECT_EQ(p.number.length, c.number_length);
        EXPECT_EQ(p.unit.start, c.unit_start);
        EXPECT_EQ(p.unit.length, c.unit_length);
    }
}

TEST(ValueText, text_that_fits_keeps_full_sizes) {
    // The fit box is the layout box less 4 in width and 2 in height: 430 gives 426, and 202.2
    // gives 200.2. Text of exactly that size still fits.
    const ValueFit fit = fit_value_text(430.0f, 202.2f, 426.0f, 200.2f);  // exactly the fit box
    EXPECT_FALSE(fit.shrunk);
    EXPECT_EQ(fit.scale, 1.0f);
    EXPECT_EQ(fit.number_size, 48.0f);
    EXPECT_EQ(fit.unit_size, 18.0f);
}

TEST(ValueText, too_wide_text_shrinks_once_by_the_smaller_factor) {
    struct Case {
        float box_w, box_h, text_w, text_h;
        float scale;
    };
    // Where both sides are over, 426 / 1704 is 0.25 and 66 / 132 is 0.5, and the smaller one
    // counts. At 0.5 the number becomes 21.6, but the unit's 8.1 is already raised to 9.
    const Case cases[] = {
        {430.0f, 202.2f, 852.0f, 64.0f, 0.5f},     // width: 426 / 852
        {430.0f, 68.0f, 100.0f, 132.0f, 0.5f},     // height: 66 / 132
        {430.0f, 68.0f, 1704.0f, 132.0f, 0.25f},   // both over, width wins
    };
    for (const Case& c : cases) {
        const ValueFit fit = fit_value_text(c.box_w, c.box_h, c.text_w, c.text_h);
        EXPECT_TRUE(fit.shrunk);
        EXPECT_FLOAT_EQ(fit.scale, c.scale);
        EXPECT_FLOAT_EQ(fit.number_size, std::max(43.2f * c.scale, 20.0f));
        EXPECT_FLOAT_EQ(fit.unit_size, std::max(16.2f * c.scale, 9.0f));
    }
}

TEST(ValueText, shrink_never_goes_below_20_and_9) {
    // 96 / 5000 is about 0.019, which would leave the number below 1. The height of 64 fits in 66,
    // so only the width calls for the shrink.
    const ValueFit fit = fit_value_text(100.0f, 68.0f, 5000.0f, 64.0f);
    EXPECT_TRUE(fit.shrunk);
    EXPECT_EQ(fit.number_size, 20.0f);
    EXPECT_EQ(fit.unit_size, 9.0f);
}

TEST(ValueText, degenerate_box_fits_against_one_dip) {
    // Taking off the margins leaves both sides negative, so each is raised to 1. The factors are
    // then 1/2 and 1/4, and the scale stays positive.
    const ValueFit fit = fit_value_text(0.0f, -5.0f, 2.0f, 4.0f);
    EXPECT_FLOAT_EQ(fit.scale, 0.25f);
}

TEST(ValueText, layout_is_reused_only_for_same_text_and_box) {
    const wchar_t cached[] = L"12.700 cm";
    const std::uint32_t n = 9;
    struct Case {
        bool has_layout;
        const wchar_t* text;
        std::uint32_t length;
        float w, h;
        bool reuse;
    };
    // Each case after the first changes one thing. "12.700 c" is the start of the cached text, so
    // comparing only the shared characters would wrongly reuse the layout; the lengths must match
    // too.
    const Case cases[] = {
        {true, L"12.700 cm", 9, 430.0f, 202.2f, true},
        {false, L"12.700 cm", 9, 430.0f, 202.2f, false},
        {true, L"12.701 cm", 9, 430.0f, 202.2f, false},
        {true, L"12.700 c", 8, 430.0f, 202.2f, false},
        {true, L"12.700 cm", 9, 431.0f, 202.2f, false},
        {true, L"12.700 cm", 9, 430.0f, 202.0f, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(value_layout_reusable(c.has_layout, cached, n, 430.0f, 202.2f, c.text, c.length, c.w, c.h), c.reuse)
            << static_cast<int>(&c - cases);
    }
}

std::uint32_t bits(float f) {
    std::uint32_t b;
    // Copying the bytes gives the exact bit pattern without breaking the aliasing rules. Comparing
    // bits catches a last-bit difference that EXPECT_FLOAT_EQ lets through.
    std::memcpy(&b, &f, sizeof b);
    return b;
}

TEST(Palette, channels_are_bytes_times_single_precision_reciprocal) {
    const ColourChannels background = colour_channels(kWindowBackground);
    // Dividing and multiplying by the rounded reciprocal can differ in the last bit: 244 / 255
    // gives 0x3F74F4F5, while 244 * (1 / 255) gives 0x3F74F4F6.
    EXPECT_EQ(bits(background.r), 0x3F74F4F6u);
    EXPECT_EQ(background.a, 1.0f);
    const float scale = 1.0f / 255.0f;
    const ColourChannels shadow = colour_channels(kCardShadow);
    EXPECT_EQ(bits(shadow.r), bits(216.0f * scale));
    EXPECT_EQ(bits(shadow.g), bits(224.0f * scale));
    EXPECT_EQ(bits(shadow.b), bits(234.0f * scale));
    EXPECT_EQ(shadow.a, 0.72f);
    // 255 times the rounded reciprocal must still come out as exactly 1.
    EXPECT_EQ(colour_channels(kCardFill).r, 1.0f);
}

}  // namespace
}  // namespace vantrel

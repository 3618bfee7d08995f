// The recording key's name parameter, its no-scan-code fallback and the key badge width.
#include "app/key_name.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <clocale>
#include <cmath>
#include <iterator>
#include <string>

namespace vantrel {
namespace {

struct ParameterCase {
    std::uint16_t virtual_key;
    std::uint32_t scan_code_ex;
    std::uint32_t expected;
};

const ParameterCase kParameterCases[] = {
    {0x70, 0x3B, 0x003B0000},        // F1
    {0x41, 0x1E, 0x001E0000},        // A
    {0xA1, 0x36, 0x00360000},        // right Shift has no prefix
    {0xA3, 0xE01D, 0x011D0000},      // right Ctrl: prefix byte -> extended
    {0xA3, 0x1D, 0x011D0000},        // listed even when the lookup misses the prefix
    {0x2E, 0x53, 0x01530000},        // Delete
    {0x25, 0x4B, 0x014B0000},        // Left arrow
    {0x03, 0x46, 0x01460000},        // Cancel
    {0x5B, 0x5B, 0x015B0000},        // left Windows key
    {0x6F, 0x35, 0x01350000},        // numeric-pad divide
    {0x90, 0x45, 0x01450000},        // Num Lock
    {0xA5, 0x38, 0x01380000},        // right Alt
    {0xA4, 0x38, 0x00380000},        // left Alt
    {0x6A, 0x37, 0x00370000},        // numeric-pad multiply is not extended
    {0x70, 0xE13B, 0x013B0000},      // only the low byte is the scan code
};

TEST(KeyName, parameter_carries_scan_code_and_extended_flag) {
    for (const ParameterCase& c : kParameterCases) {
        SCOPED_TRACE(c.virtual_key);
        EXPECT_EQ(key_name_parameter(c.virtual_key, c.scan_code_ex), c.expected);
    }
}

struct FallbackCase {
    std::uint16_t virtual_key;
    const wchar_t* expected;
};

const FallbackCase kFallbackCases[] = {
    {0x07, L"VK 0x07"}, {0xFF, L"VK 0xFF"}, {0x70, L"VK 0x70"},
    {0x0A, L"VK 0x0A"}, {0xE8, L"VK 0xE8"}, {0x1234, L"VK 0x1234"},
};

TEST(KeyName, fallback_is_vk_and_two_upper_case_hex_digits) {
    for (const FallbackCase& c : kFallbackCases) {
        wchar_t out[64];
        std::fill(std::begin(out), std::end(out), L'#');
        const int length = format_virtual_key_fallback(out, 64, c.virtual_key);
        EXPECT_EQ(std::wstring(out), c.expected);
        EXPECT_EQ(length, static_cast<int>(std::wstring(c.expected).size()));
    }
}

TEST(KeyName, fallback_ignores_the_locale) {
    const char* previous = std::setlocale(LC_ALL, nullptr);
    const std::string saved = previous != nullptr ? previous : "C";
    // Any available locale will do; the text must not change with it.
    for (const char* name : {"tr_TR.UTF-8", "de_DE.UTF-8", "ar_EG.UTF-8", ""}) {
        std::setlocale(LC_ALL, name);
        wchar_t out[64];
        ASSERT_EQ(format_virtual_key_fallback(out, 64, 0xAB), 7);
        EXPECT_EQ(std::wstring(out), L"VK 0xAB");
    }
    std::setlocale(LC_ALL, saved.c_str());
}

TEST(KeyName, fallback_refuses_a_buffer_too_small_and_never_writes_past_it) {
    wchar_t out[8];
    std::fill(std::begin(out), std::end(out), L'#');
    EXPECT_EQ(format_virtual_key_fallback(out, 7, 0x07), 0);  // needs 8 with the terminator
    EXPECT_EQ(out[0], L'\0');
    EXPECT_EQ(out[7], L'#');
    EXPECT_EQ(format_virtual_key_fallback(out, 8, 0x07), 7);
    EXPECT_EQ(std::wstring(out), L"VK 0x07");
    EXPECT_EQ(format_virtual_key_fallback(nullptr, 64, 0x07), 0);
}

TEST(KeyName, badge_is_text_width_plus_24_but_at_least_48) {
    struct Case {
        float text_width;
        float expected;
    };
    const Case cases[] = {{0.0f, 48.0f}, {10.0f, 48.0f}, {24.0f, 48.0f}, {24.5f, 48.5f}, {100.0f, 124.0f}};
    for (const Case& c : cases) {
        EXPECT_FLOAT_EQ(key_badge_width_for(c.text_width), c.expected);
    }
    EXPECT_FLOAT_EQ(key_badge_width_for(std::nanf("")), 48.0f);
}

}  // namespace
}  // namespace vantrel

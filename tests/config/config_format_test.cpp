/*
 * Checks the settings text in both directions: the parser against a shared table of texts, the
 * writer against fixed strings, then both together over a grid of records. Table texts go through
 * parse_exact_copy, so a read past the view shows up, and results are compared as describe
 * strings, so a failure prints the fields. In the grid the written text is compared with
 * expected_text as well as parsed back, because a mistake made alike by writer and parser would
 * survive a round trip alone.
 */
#include "config/config_format.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "config/config_text_cases.h"

namespace vantrel {
namespace {

using test::kConfigTextCases;
using test::record;

constexpr std::string_view kDefaultText =
    "reference_dpi = 800\r\n"
    "unit = cm\r\n"
    "calibration_distance_cm = 10\r\n"
    "mode = measurement\r\n"
    "recording_key = 0x70\r\n";

// An exact-size heap copy: a read one byte past the view is caught by AddressSanitizer, and
// nothing after the text can pass for a terminator.
std::optional<AppSettings> parse_exact_copy(std::string_view text) {
    const std::unique_ptr<char[]> copy(new char[text.size()]);
    // An empty view may hold a null pointer, which memcpy must not be given even for a length of
    // 0.
    if (!text.empty()) {
        std::memcpy(copy.get(), text.data(), text.size());
    }
    return parse_config_text(std::string_view(copy.get(), text.size()));
}

std::string describe(const std::optional<AppSettings>& s) {
    if (!s) {
        return "nothing";
    }
    return std::to_string(s->reference_dpi) + " unit " + std::to_string(static_cast<int>(s->unit)) + " " +
           std::to_string(s->calibration_distance_cm) + " cm mode " + std::to_string(static_cast<int>(s->mode)) +
           " key " + std::to_string(s->recording_key);
}

// The canonical text built another way (printf formatting) to check the writer against.
std::string expected_text(const AppSettings& s) {
    // Room to spare: the longest valid record takes 111 bytes and the terminator.
    char text[160];
    std::snprintf(text, sizeof text,
                  "reference_dpi = %d\r\nunit = %s\r\ncalibration_distance_cm = %d\r\nmode = %s\r\n"
                  "recording_key = 0x%02X\r\n",
                  static_cast<int>(s.reference_dpi), std::string(unit_config_word(s.unit)).c_str(),
                  static_cast<int>(s.calibration_distance_cm),
                  s.mode == MeasureMode::calibration ? "calibration" : "measurement",
                  static_cast<unsigned>(s.recording_key));
    return text;
}

TEST(ConfigParse, each_text_gives_its_record_or_nothing) {
    for (const auto& c : kConfigTextCases) {
        EXPECT_EQ(describe(parse_exact_copy(c.text)), describe(c.expected)) << c.name;
    }
}

TEST(ConfigParse, reads_only_the_bytes_inside_the_view) {
    // The extra line lies in the same buffer just past the view. A parser that read on would meet
    // a second recording_key, so the result would no longer come from the view alone.
    const std::string buffer = std::string(kDefaultText) + "recording_key = 0x71\r\n";
    EXPECT_EQ(parse_config_text(std::string_view(buffer.data(), kDefaultText.size())), default_settings());

    // Cutting the view inside the last value shortens it: 0x7 instead of 0x70.
    const auto cut = parse_config_text(std::string_view(buffer.data(), kDefaultText.size() - 3));
    // The three bytes cut are the digit 0, CR and LF, so this also shows that the last line may
    // end with the view and needs no line end.
    ASSERT_TRUE(cut.has_value());
    EXPECT_EQ(cut->recording_key, 0x7);

    // Without its last line the text misses a key, whatever follows in memory.
    const std::size_t without_key = kDefaultText.find("recording_key");
    EXPECT_FALSE(parse_config_text(std::string_view(buffer.data(), without_key)).has_value());
}

// Calls the parser directly, because parse_exact_copy would replace the null pointer of this view
// with a real one.
TEST(ConfigParse, empty_view_without_storage_gives_nothing) {
    EXPECT_FALSE(parse_config_text(std::string_view()).has_value());
}

// The five lines take 21 + 11 + 30 + 20 + 22 bytes, each with its CR LF.
TEST(ConfigFormat, defaults_give_the_104_byte_text) {
    const auto text = format_config_text(default_settings());
    ASSERT_TRUE(text.has_value());
    EXPECT_EQ(text->size(), 104u);
    EXPECT_EQ(*text, kDefaultText);
    EXPECT_EQ(parse_config_text(*text), default_settings());
}

// Each field is at its longest: six digits of DPI, the longest unit word, four digits of distance.
// That makes 24 + 13 + 32 + 20 + 22 = 111 bytes, and kMaxConfigTextLength must equal it exactly. A
// longer unit word or a new key would raise it.
TEST(ConfigFormat, longest_record_gives_111_bytes) {
    const AppSettings longest = record(999999, OutputUnit::inch, 1000, MeasureMode::calibration, 0xAB);
    const auto text = format_config_text(longest);
    ASSERT_TRUE(text.has_value());
    EXPECT_EQ(*text,
              "reference_dpi = 999999\r\n"
              "unit = inch\r\n"
              "calibration_distance_cm = 1000\r\n"
              "mode = calibration\r\n"
              "recording_key = 0xAB\r\n");
    EXPECT_EQ(text->size(), kMaxConfigTextLength);
}

// Small codes are padded and letters are capitals: 13 is written 0x0D, not 0xd. The key is the
// last line, so only the end of the text is compared.
TEST(ConfigFormat, recording_key_is_two_upper_case_hex_digits) {
    struct Case {
        std::uint16_t key;
        const char* last_line;
    };
    const Case cases[] = {
        {1, "recording_key = 0x01\r\n"},   {8, "recording_key = 0x08\r\n"},   {13, "recording_key = 0x0D\r\n"},
        {0x7F, "recording_key = 0x7F\r\n"}, {160, "recording_key = 0xA0\r\n"}, {254, "recording_key = 0xFE\r\n"},
    };
    for (const Case& c : cases) {
        const auto text = format_config_text(test::with_key(c.key));
        ASSERT_TRUE(text.has_value()) << c.key;
        const std::string_view line = c.last_line;
        // Without this check a shorter text would make the subtraction below wrap round, as sizes
        // are unsigned.
        ASSERT_GE(text->size(), line.size());
        EXPECT_EQ(text->substr(text->size() - line.size()), line) << c.key;
    }
}

// Every row but the last breaks one field only, so a wrongly accepted record points to the check
// that failed. The rows sit just outside the ranges as well as far off: distance 9 and 1001 lie
// around 10 to 1000, and DPI 1000000 is one above the largest, 999999.
TEST(ConfigFormat, record_with_a_field_out_of_range_is_not_written) {
    const AppSettings d = default_settings();
    struct Case {
        const char* what;
        AppSettings settings;
    };
    const Case cases[] = {
        {"key 0", record(800, d.unit, 10, d.mode, 0)},
        {"key 255", record(800, d.unit, 10, d.mode, 255)},
        {"key 0xFFFF", record(800, d.unit, 10, d.mode, 0xFFFF)},
        {"dpi 0", record(0, d.unit, 10, d.mode, 0x70)},
        {"dpi -800", record(-800, d.unit, 10, d.mode, 0x70)},
        {"dpi 1000000", record(1000000, d.unit, 10, d.mode, 0x70)},
        {"dpi min int", record(INT32_MIN, d.unit, 10, d.mode, 0x70)},
        {"dpi max int", record(INT32_MAX, d.unit, 10, d.mode, 0x70)},
        {"distance 9", record(800, d.unit, 9, d.mode, 0x70)},
        {"distance 1001", record(800, d.unit, 1001, d.mode, 0x70)},
        {"distance -10", record(800, d.unit, -10, d.mode, 0x70)},
        {"unit 6", record(800, static_cast<OutputUnit>(6), 10, d.mode, 0x70)},
        {"unit 255", record(800, static_cast<OutputUnit>(255), 10, d.mode, 0x70)},
        {"mode 2", record(800, d.unit, 10, static_cast<MeasureMode>(2), 0x70)},
        {"mode 255", record(800, d.unit, 10, static_cast<MeasureMode>(255), 0x70)},
        {"all out of range", record(0, static_cast<OutputUnit>(9), 0, static_cast<MeasureMode>(9), 0)},
    };
    for (const Case& c : cases) {
        EXPECT_FALSE(format_config_text(c.settings).has_value()) << c.what;
    }
}

TEST(ConfigFormat, unit_words_by_code) {
    struct Case {
        std::uint8_t code;
        std::string_view word;
    };
    // Codes past 5 give an empty word, which the writer must not put into the text; the test above
    // has units 6 and 255 refused.
    const Case cases[] = {{0, "raw"}, {1, "inch"}, {2, "mm"}, {3, "cm"}, {4, "dm"}, {5, "m"}, {6, ""}, {255, ""}};
    for (const Case& c : cases) {
        // The cast makes the code print as a number, since a std::uint8_t streams as a character.
        EXPECT_EQ(unit_config_word(static_cast<OutputUnit>(c.code)), c.word) << int(c.code);
    }
}

// Format then parse gives the record back, over every unit and mode, the range bounds and the
// key codes where digit count or hex letters change.
TEST(ConfigRoundTrip, every_valid_record_reads_back_the_same) {
    // Neighbours such as 9 and 10 or 99999 and 100000 lie on both sides of a change in digit
    // count. In the keys, 15 and 16 do the same for hex: 0x0F and 0x10.
    const std::int32_t dpis[] = {1, 2, 9, 10, 99, 100, 800, 1234, 10000, 99999, 100000, 999998, 999999};
    const std::int32_t distances[] = {10, 11, 99, 100, 101, 999, 1000};
    const std::uint16_t keys[] = {1, 8, 9, 10, 13, 15, 16, 17, 0x70, 0x9F, 160, 0xF0, 253, 254};
    for (const std::int32_t dpi : dpis) {
        for (std::uint8_t unit = 0; unit <= 5; ++unit) {
            for (const std::int32_t cm : distances) {
                for (std::uint8_t mode = 0; mode <= 1; ++mode) {
                    for (const std::uint16_t key : keys) {
                        const AppSettings s =
                            record(dpi, static_cast<OutputUnit>(unit), cm, static_cast<MeasureMode>(mode), key);
                        const auto text = format_config_text(s);
                        // Assertions, not expectations: the loops make 15,288 records, and one
                        // fault could otherwise report thousands of failures.
                        ASSERT_TRUE(text.has_value()) << describe(s);
                        ASSERT_LE(text->size(), kMaxConfigTextLength);
                        ASSERT_EQ(*text, expected_text(s));
                        ASSERT_EQ(parse_config_text(*text), s) << *text;
                    }
                }
            }
        }
    }
}

// Runs through the whole key range with the other fields fixed, where the grid above takes only
// fourteen keys.
TEST(ConfigRoundTrip, every_recording_key_reads_back_the_same) {
    for (int key = kMinRecordingKey; key <= kMaxRecordingKey; ++key) {
        const AppSettings s = test::with_key(static_cast<std::uint16_t>(key));
        const auto text = format_config_text(s);
        ASSERT_TRUE(text.has_value()) << key;
        ASSERT_EQ(parse_config_text(*text), s) << *text;
    }
}

}  // namespace
}  // namespace vantrel

// Texts for the config.ini reader with the record each must give, or nothing. The seed corpus of
// the parser's fuzz target (tests/fuzz/corpus/) holds these same texts, one file per name.
#pragma once

#include <optional>
#include <string_view>

#include "core/settings.h"

namespace vantrel::test {

using namespace std::string_view_literals;

// One row is a complete input with its complete outcome. All members can be constants: the views
// point into string literals, which live as long as the program.
struct ConfigTextCase {
    // Says which rule the row is about, so that a failure can be traced to it. As it also names a
    // corpus file, it has to be unique and valid as a file name.
    const char* name;
    // A view and not a char pointer, because nul_after_value has a NUL inside. Cut off there, that
    // text would still be refused, but for its missing keys and not for the byte under test.
    std::string_view text;
    // Holds a record only if the whole text is accepted. There is no partial result: one bad or
    // missing known key refuses everything, even when the other four are right.
    std::optional<AppSettings> expected;
};

// Lets a row give the five values in file order without naming the type. It checks no ranges, so
// an out-of-range value in an expectation would compile.
constexpr AppSettings record(std::int32_t dpi, OutputUnit unit, std::int32_t cm, MeasureMode mode,
                             std::uint16_t key) {
    // Depends on the order of the members in AppSettings. The braces reject narrowing conversions,
    // so a member changed to a smaller type stops the build here.
    return AppSettings{dpi, unit, cm, mode, key};
}

// The record that VT_ALL stands for. Rows that vary only spacing, order, blank lines or unknown
// keys expect exactly this, which shows that the variation had no effect on the values.
inline constexpr AppSettings kDefaults = record(800, OutputUnit::cm, 10, MeasureMode::measurement, 0x70);

// For the limits of the range, 1 and 999999. Length is a separate limit of six bytes: 000800 is
// accepted as 800, but 0000800 is refused although its value is the same.
constexpr AppSettings with_dpi(std::int32_t dpi) { return record(dpi, OutputUnit::cm, 10, MeasureMode::measurement, 0x70); }
// For the upper limit, 1000. Here the length limit is four bytes, so 0010 gives 10, while 01000 is
// refused although 1000 itself is in range.
constexpr AppSettings with_cm(std::int32_t cm) { return record(800, OutputUnit::cm, cm, MeasureMode::measurement, 0x70); }
// Has no length limit to test, only the value: 0x followed by many zeros and 70 still gives 0x70.
// A leading zero does not mean octal, as 0000000008 gives 8, and 7f without a prefix is refused.
constexpr AppSettings with_key(std::uint16_t key) { return record(800, OutputUnit::cm, 10, MeasureMode::measurement, key); }

// Converts to an empty optional in the expected column. It says that a text is refused but not
// why, so a refused row should break one rule only.
inline constexpr std::nullopt_t kRefused = std::nullopt;

// The default file line by line; a case swaps one line for the variant it is about.
#define VT_DPI "reference_dpi = 800\r\n"
// Macros and not constants, because the compiler joins only adjacent literals. The value is
// matched as an exact word: CM, in and inches are refused. It is everything after the first equals
// sign, so cm=cm is one wrong word and not a second assignment.
#define VT_UNIT "unit = cm\r\n"
// 10 is also the smallest distance accepted, so the default sits right on the limit and 9 is
// already refused.
#define VT_DIST "calibration_distance_cm = 10\r\n"
// Words are compared by case, like keys, but with another outcome: Measurement is a bad value and
// refuses the text, whereas Reference_DPI is merely an unknown key and is skipped.
#define VT_MODE "mode = measurement\r\n"
// 0x70 equals 112 in decimal. A second line recording_key = 112 therefore repeats the same value,
// and is still refused because a known key may appear only once.
#define VT_KEY "recording_key = 0x70\r\n"
// Complete on its own, so a row may add unknown keys or blank lines to it and still expect the
// defaults. Adding any known key makes a duplicate, which is refused whether the extra line comes
// first or last and whether or not its value is well formed.
#define VT_ALL VT_DPI VT_UNIT VT_DIST VT_MODE VT_KEY
// Lacks a required key, so a row has to supply its own reference_dpi line to be accepted. A
// misspelt key such as reference_dpix does not count: it is skipped as unknown, and the text is
// then refused for the missing one.
#define VT_BUT_DPI VT_UNIT VT_DIST VT_MODE VT_KEY
// Serves the missing-key row. The distance rows write out the lines around theirs instead, which
// keeps the variant in its usual place in the middle.
#define VT_BUT_DIST VT_DPI VT_UNIT VT_MODE VT_KEY
// Leaves the end of the text to the row, which is why the rows about a missing final line end
// build on it. A last line ending in CR alone is accepted, because one CR is dropped there just as
// before LF.
#define VT_BUT_KEY VT_DPI VT_UNIT VT_DIST VT_MODE
// The UTF-8 byte-order mark, skipped once and only at the very start. Anywhere else its three
// bytes become part of the next key, making it unknown. It has to stay a literal of its own:
// escapes are read before literals are joined, so the c of calibration or the e of extra cannot be
// taken as another hex digit of \xBF.
#define VT_BOM "\xEF\xBB\xBF"

// The empty literal before sv in many rows carries the suffix, which cannot be attached to a macro
// name; it then applies to the whole joined text. The line-end rows fix an order of steps: split
// at LF, drop one CR, then trim spaces and tabs. So 800 CR CR LF keeps a CR in the number and is
// refused, and so does 800 CR TAB LF, where the CR is not last. A line left empty is skipped; any
// other needs an equals sign with a key before it.
inline constexpr ConfigTextCase kConfigTextCases[] = {
    // Line ends
    {"canonical_crlf", VT_ALL ""sv, kDefaults},
    {"lf_only", "reference_dpi = 800\nunit = cm\ncalibration_distance_cm = 10\nmode = measurement\nrecording_key = 0x70\n"sv, kDefaults},
    {"mixed_line_ends", "reference_dpi = 800\nunit = cm\r\ncalibration_distance_cm = 10\nmode = measurement\r\nrecording_key = 0x70"sv, kDefaults},
    {"no_final_line_end", VT_BUT_KEY "recording_key = 0x70"sv, kDefaults},
    {"last_line_ends_in_cr_without_lf", VT_BUT_KEY "recording_key = 0x70\r"sv, kDefaults},
    {"lone_cr_line_ends_make_one_line", "reference_dpi = 800\runit = cm\rcalibration_distance_cm = 10\rmode = measurement\rrecording_key = 0x70\r"sv, kRefused},
    {"cr_then_tab_keeps_the_cr_in_a_number", "reference_dpi = 800\r\t\n" VT_BUT_DPI ""sv, kRefused},
    {"cr_then_tab_keeps_the_cr_in_a_word", VT_DPI "unit = cm\r\t\n" VT_DIST VT_MODE VT_KEY ""sv, kRefused},
    {"cr_then_space_keeps_the_cr_in_a_hex_value", VT_BUT_KEY "recording_key = 0x70\r \n"sv, kRefused},
    {"only_one_cr_is_dropped", "reference_dpi = 800\r\r\n" VT_BUT_DPI ""sv, kRefused},
    {"line_of_two_crs_is_not_blank", VT_DPI "\r\r\n" VT_BUT_DPI ""sv, kRefused},

    // Spacing
    {"no_spaces", "reference_dpi=800\r\nunit=cm\r\ncalibration_distance_cm=10\r\nmode=measurement\r\nrecording_key=0x70\r\n"sv, kDefaults},
    {"tabs_and_spaces_everywhere", " \treference_dpi\t=\t800 \r\n\tunit =cm\t\r\ncalibration_distance_cm\t \t= 10\r\n  mode=  measurement  \r\nrecording_key \t= \t0x70\t\r\n"sv, kDefaults},
    {"space_inside_key_makes_it_unknown", "reference dpi = 800\r\n" VT_BUT_DPI ""sv, kRefused},
    {"vertical_tab_is_not_white_space", "reference_dpi = 800\v\r\n" VT_BUT_DPI ""sv, kRefused},
    {"form_feed_around_key_is_not_white_space", "\freference_dpi = 800\r\n" VT_BUT_DPI ""sv, kRefused},
    {"nul_after_value", "reference_dpi = 800\0\r\n" VT_BUT_DPI ""sv, kRefused},

    // Key order
    {"reversed_order", VT_KEY VT_MODE VT_DIST VT_UNIT VT_DPI ""sv, kDefaults},
    {"shuffled_order", VT_MODE VT_DPI VT_KEY VT_UNIT VT_DIST ""sv, kDefaults},

    // Byte-order mark
    {"bom_at_start", VT_BOM VT_ALL ""sv, kDefaults},
    {"only_bom", VT_BOM ""sv, kRefused},
    {"bom_twice", VT_BOM VT_BOM VT_ALL ""sv, kRefused},
    {"partial_bom", "\xEF\xBB" VT_ALL ""sv, kRefused},
    {"bom_in_the_middle_hides_a_key", VT_DPI VT_UNIT VT_BOM VT_DIST VT_MODE VT_KEY ""sv, kRefused},
    {"bom_in_the_middle_before_an_extra_key", VT_DPI VT_UNIT VT_BOM "extra = 1\r\n" VT_DIST VT_MODE VT_KEY ""sv, kDefaults},
    {"bom_after_leading_blank_line", "\r\n" VT_BOM VT_ALL ""sv, kRefused},

    // Blank lines
    {"empty_text", ""sv, kRefused},
    {"only_blank_lines", "\r\n\n  \t\r\n\r\n"sv, kRefused},
    {"blank_lines_between", "\r\n" VT_DPI "\r\n\r\n" VT_UNIT "\n" VT_DIST VT_MODE "\n" VT_KEY "\r\n"sv, kDefaults},
    {"lines_of_spaces_and_tabs", VT_DPI "   \r\n" VT_UNIT "\t\t\n" VT_DIST " \t \r\n" VT_MODE VT_KEY "\t"sv, kDefaults},
    {"lone_cr_line_between", VT_DPI "\r\n" VT_UNIT "\r\n" VT_DIST VT_MODE VT_KEY "\r"sv, kDefaults},
    {"blank_line_with_cr_between_spaces_is_not_blank", VT_DPI " \r \r\n" VT_BUT_DPI ""sv, kRefused},

    // Comments and section headers
    {"hash_comment", "# settings\r\n" VT_ALL ""sv, kRefused},
    {"semicolon_comment", "; settings\r\n" VT_ALL ""sv, kRefused},
    {"section_header", "[vantrel]\r\n" VT_ALL ""sv, kRefused},
    {"commented_out_assignment_is_an_unknown_key", "# reference_dpi = 400\r\n; unit = mm\r\n" VT_ALL ""sv, kDefaults},
    {"commented_out_key_leaves_it_missing", "# reference_dpi = 800\r\n" VT_BUT_DPI ""sv, kRefused},
    {"line_without_equals", "reference_dpi 800\r\n" VT_BUT_DPI ""sv, kRefused},
    {"empty_key", "= 800\r\n" VT_ALL ""sv, kRefused},
    {"blank_key", " \t = 800\r\n" VT_ALL ""sv, kRefused},
    {"lone_equals", VT_ALL "="sv, kRefused},

    // Unknown keys and case
    {"unknown_key", VT_DPI "favourite_colour = blue\r\n" VT_BUT_DPI ""sv, kDefaults},
    {"unknown_key_with_empty_value", VT_ALL "favourite_colour =\r\n"sv, kDefaults},
    {"unknown_key_with_malformed_value", VT_ALL "favourite_colour = = =\r\n"sv, kDefaults},
    {"unknown_key_twice", "colour = blue\r\n" VT_ALL "colour = blue\r\n"sv, kDefaults},
    {"key_in_other_case_is_unknown", "Reference_DPI = 800\r\n" VT_ALL ""sv, kDefaults},
    {"key_in_other_case_leaves_it_missing", "Reference_DPI = 800\r\n" VT_BUT_DPI ""sv, kRefused},
    {"key_with_prefix_is_unknown", "xreference_dpi = 800\r\n" VT_BUT_DPI ""sv, kRefused},
    {"key_with_suffix_is_unknown", "reference_dpix = 800\r\n" VT_BUT_DPI ""sv, kRefused},
    {"unit_in_upper_case", VT_DPI "unit = CM\r\n" VT_DIST VT_MODE VT_KEY ""sv, kRefused},
    {"unit_not_a_word", VT_DPI "unit = inches\r\n" VT_DIST VT_MODE VT_KEY ""sv, kRefused},
    {"unit_prefix_of_a_word", VT_DPI "unit = in\r\n" VT_DIST VT_MODE VT_KEY ""sv, kRefused},
    {"unit_empty", VT_DPI "unit =\r\n" VT_DIST VT_MODE VT_KEY ""sv, kRefused},
    {"unit_with_further_equals", VT_DPI "unit = cm=cm\r\n" VT_DIST VT_MODE VT_KEY ""sv, kRefused},
    {"unit_inch", VT_DPI "unit = inch\r\n" VT_DIST VT_MODE VT_KEY ""sv, record(800, OutputUnit::inch, 10, MeasureMode::measurement, 0x70)},
    {"unit_m", VT_DPI "unit = m\r\n" VT_DIST VT_MODE VT_KEY ""sv, record(800, OutputUnit::m, 10, MeasureMode::measurement, 0x70)},
    {"mode_capitalised", VT_DPI VT_UNIT VT_DIST "mode = Measurement\r\n" VT_KEY ""sv, kRefused},
    {"mode_calibration", VT_DPI VT_UNIT VT_DIST "mode = calibration\r\n" VT_KEY ""sv, record(800, OutputUnit::cm, 10, MeasureMode::calibration, 0x70)},

    // Missing and duplicated keys
    {"missing_reference_dpi", VT_BUT_DPI ""sv, kRefused},
    {"missing_unit", VT_DPI VT_DIST VT_MODE VT_KEY ""sv, kRefused},
    {"missing_calibration_distance", VT_BUT_DIST ""sv, kRefused},
    {"missing_mode", VT_DPI VT_UNIT VT_DIST VT_KEY ""sv, kRefused},
    {"missing_recording_key", VT_BUT_KEY ""sv, kRefused},
    {"known_key_twice_same_value", VT_ALL VT_UNIT ""sv, kRefused},
    {"known_key_twice_other_value", VT_ALL "reference_dpi = 400\r\n"sv, kRefused},
    {"recording_key_twice_in_two_bases", VT_ALL "recording_key = 112\r\n"sv, kRefused},
    {"known_key_twice_second_malformed", VT_ALL "mode = x\r\n"sv, kRefused},
    {"known_key_empty_then_valid", "reference_dpi =\r\n" VT_ALL ""sv, kRefused},
    {"known_key_malformed_then_valid", "unit = yard\r\n" VT_ALL ""sv, kRefused},

    // reference_dpi: digits only, 1 to 6 bytes, 1 to 999999
    {"dpi_leading_zero", "reference_dpi = 0800\r\n" VT_BUT_DPI ""sv, kDefaults},
    {"dpi_six_bytes_with_zeros", "reference_dpi = 000800\r\n" VT_BUT_DPI ""sv, kDefaults},
    {"dpi_seven_bytes_with_zeros", "reference_dpi = 0000800\r\n" VT_BUT_DPI ""sv, kRefused},
    {"dpi_one", "reference_dpi = 1\r\n" VT_BUT_DPI ""sv, with_dpi(1)},
    {"dpi_largest", "reference_dpi = 999999\r\n" VT_BUT_DPI ""sv, with_dpi(999999)},
    {"dpi_zero", "reference_dpi = 0\r\n" VT_BUT_DPI ""sv, kRefused},
    {"dpi_six_zeros", "reference_dpi = 000000\r\n" VT_BUT_DPI ""sv, kRefused},
    {"dpi_too_large", "reference_dpi = 1000000\r\n" VT_BUT_DPI ""sv, kRefused},
    {"dpi_plus_sign", "reference_dpi = +800\r\n" VT_BUT_DPI ""sv, kRefused},
    {"dpi_negative", "reference_dpi = -5\r\n" VT_BUT_DPI ""sv, kRefused},
    {"dpi_inner_space", "reference_dpi = 8 00\r\n" VT_BUT_DPI ""sv, kRefused},
    {"dpi_inner_tab", "reference_dpi = 8\t00\r\n" VT_BUT_DPI ""sv, kRefused},
    {"dpi_decimal_point", "reference_dpi = 800.0\r\n" VT_BUT_DPI ""sv, kRefused},
    {"dpi_hexadecimal", "reference_dpi = 0x320\r\n" VT_BUT_DPI ""sv, kRefused},
    {"dpi_empty", "reference_dpi =\r\n" VT_BUT_DPI ""sv, kRefused},
    {"dpi_overflowing_digits", "reference_dpi = 99999999999999999999\r\n" VT_BUT_DPI ""sv, kRefused},

    // calibration_distance_cm: digits only, 1 to 4 bytes, 10 to 1000
    {"distance_leading_zeros", VT_DPI VT_UNIT "calibration_distance_cm = 0010\r\n" VT_MODE VT_KEY ""sv, kDefaults},
    {"distance_largest", VT_DPI VT_UNIT "calibration_distance_cm = 1000\r\n" VT_MODE VT_KEY ""sv, with_cm(1000)},
    {"distance_five_bytes", VT_DPI VT_UNIT "calibration_distance_cm = 01000\r\n" VT_MODE VT_KEY ""sv, kRefused},
    {"distance_too_small", VT_DPI VT_UNIT "calibration_distance_cm = 9\r\n" VT_MODE VT_KEY ""sv, kRefused},
    {"distance_too_small_with_zeros", VT_DPI VT_UNIT "calibration_distance_cm = 0009\r\n" VT_MODE VT_KEY ""sv, kRefused},
    {"distance_too_large", VT_DPI VT_UNIT "calibration_distance_cm = 1001\r\n" VT_MODE VT_KEY ""sv, kRefused},
    {"distance_negative", VT_DPI VT_UNIT "calibration_distance_cm = -10\r\n" VT_MODE VT_KEY ""sv, kRefused},

    // recording_key: decimal or 0x/0X hexadecimal, 1 to 254
    {"key_hex_lower_prefix", VT_BUT_KEY "recording_key = 0x70\r\n"sv, with_key(0x70)},
    {"key_hex_upper_prefix", VT_BUT_KEY "recording_key = 0X70\r\n"sv, with_key(0x70)},
    {"key_hex_leading_zeros", VT_BUT_KEY "recording_key = 0x0070\r\n"sv, with_key(0x70)},
    {"key_hex_many_leading_zeros", VT_BUT_KEY "recording_key = 0x000000000000000000000000000000070\r\n"sv, with_key(0x70)},
    {"key_decimal", VT_BUT_KEY "recording_key = 112\r\n"sv, with_key(112)},
    {"key_decimal_leading_zeros", VT_BUT_KEY "recording_key = 0000000008\r\n"sv, with_key(8)},
    {"key_hex_lower_digits", VT_BUT_KEY "recording_key = 0x7f\r\n"sv, with_key(0x7F)},
    {"key_hex_mixed_digits", VT_BUT_KEY "recording_key = 0xaB\r\n"sv, with_key(0xAB)},
    {"key_smallest", VT_BUT_KEY "recording_key = 1\r\n"sv, with_key(1)},
    {"key_largest_decimal", VT_BUT_KEY "recording_key = 254\r\n"sv, with_key(254)},
    {"key_largest_hex", VT_BUT_KEY "recording_key = 0xFE\r\n"sv, with_key(254)},
    {"key_single_zero_is_decimal", VT_BUT_KEY "recording_key = 0\r\n"sv, kRefused},
    {"key_hex_zero", VT_BUT_KEY "recording_key = 0x00\r\n"sv, kRefused},
    {"key_bare_prefix", VT_BUT_KEY "recording_key = 0x\r\n"sv, kRefused},
    {"key_bare_upper_prefix", VT_BUT_KEY "recording_key = 0X\r\n"sv, kRefused},
    {"key_hex_too_large", VT_BUT_KEY "recording_key = 0xFF\r\n"sv, kRefused},
    {"key_decimal_too_large", VT_BUT_KEY "recording_key = 255\r\n"sv, kRefused},
    {"key_hex_three_digits", VT_BUT_KEY "recording_key = 0x100\r\n"sv, kRefused},
    {"key_decimal_overflowing_digits", VT_BUT_KEY "recording_key = 99999999999999999999999\r\n"sv, kRefused},
    {"key_hex_digits_without_prefix", VT_BUT_KEY "recording_key = 7f\r\n"sv, kRefused},
    {"key_hex_suffix", VT_BUT_KEY "recording_key = 70h\r\n"sv, kRefused},
    {"key_name", VT_BUT_KEY "recording_key = F1\r\n"sv, kRefused},
    {"key_prefix_without_zero", VT_BUT_KEY "recording_key = x70\r\n"sv, kRefused},
    {"key_prefix_after_zero", VT_BUT_KEY "recording_key = 00x70\r\n"sv, kRefused},
    {"key_space_after_prefix", VT_BUT_KEY "recording_key = 0x 70\r\n"sv, kRefused},
    {"key_negative", VT_BUT_KEY "recording_key = -1\r\n"sv, kRefused},
    {"key_plus_sign", VT_BUT_KEY "recording_key = +112\r\n"sv, kRefused},
    {"key_hex_letter_beyond_f", VT_BUT_KEY "recording_key = 0x7g\r\n"sv, kRefused},
    {"key_empty", VT_BUT_KEY "recording_key =\r\n"sv, kRefused},
};

#undef VT_DPI
#undef VT_UNIT
#undef VT_DIST
#undef VT_MODE
#undef VT_KEY
#undef VT_ALL
#undef VT_BUT_DPI
#undef VT_BUT_DIST
#undef VT_BUT_KEY
#undef VT_BOM

}  // namespace vantrel::test

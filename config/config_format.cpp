// Text form of config.ini: the canonical writer and the all-or-nothing reader. Pure; any thread.
#include "config/config_format.h"

#include <charconv>
#include <cstdint>
#include <cstring>

namespace vantrel {
namespace {

// One table per enumeration serves both directions, so writer and reader cannot drift apart.
constexpr std::string_view kUnitWords[] = {"raw", "inch", "mm", "cm", "dm", "m"};
// A word's position is the numeric value of its enumerator, here and in the unit table. Reordering
// or inserting words without changing the enumeration the same way would change what existing
// files mean.
constexpr std::string_view kModeWords[] = {"measurement", "calibration"};

constexpr std::string_view kReferenceDpiKey = "reference_dpi";
constexpr std::string_view kUnitKey = "unit";
constexpr std::string_view kCalibrationDistanceKey = "calibration_distance_cm";
constexpr std::string_view kModeKey = "mode";
constexpr std::string_view kRecordingKeyKey = "recording_key";

// A value outside the table gives an empty view instead of reading past its end; the writer takes
// that as a reason to refuse the settings.
std::string_view mode_config_word(MeasureMode mode) noexcept {
    const auto code = static_cast<std::uint8_t>(mode);
    return code < std::size(kModeWords) ? kModeWords[code] : std::string_view{};
}

bool is_blank(char c) noexcept { return c == ' ' || c == '\t'; }

// Strips only spaces and tabs, so a carriage return left inside a line stays in the value and
// makes a known key's value fail. The result still points into the caller's bytes.
std::string_view trim(std::string_view s) noexcept {
    while (!s.empty() && is_blank(s.front())) {
        s.remove_prefix(1);
    }
    while (!s.empty() && is_blank(s.back())) {
        s.remove_suffix(1);
    }
    return s;
}

// Plain decimal digits only: no sign, no blanks, at most max_length bytes (leading zeros count).
std::optional<std::int32_t> read_decimal(std::string_view value, std::size_t max_length, std::int32_t min,
                                         std::int32_t max) noexcept {
    // The length limit comes before any arithmetic and is what bounds the number: with six digits
    // it ends at 999999 at most. It also refuses "0000800", although its value would be 800.
    if (value.empty() || value.size() > max_length) {
        return std::nullopt;
    }
    std::int32_t number = 0;
    for (const char c : value) {
        if (c < '0' || c > '9') {
            return std::nullopt;
        }
        number = number * 10 + (c - '0');  // at most six digits, far from overflow
    }
    if (number < min || number > max) {
        return std::nullopt;
    }
    return number;
}

// Decimal, or hexadecimal after 0x/0X. Checking the bound after every digit keeps any number of
// leading zeros harmless and rules out overflow however long the value is.
std::optional<std::uint16_t> read_recording_key(std::string_view value) noexcept {
    int base = 10;
    // The prefix alone, "0x", leaves an empty value and is refused below. A leading zero without
    // the x does not mean octal: "010" is ten.
    if (value.size() >= 2 && value[0] == '0' && (value[1] == 'x' || value[1] == 'X')) {
        base = 16;
        value.remove_prefix(2);
    }
    if (value.empty()) {
        return std::nullopt;
    }
    int number = 0;
    for (const char c : value) {
        int digit = 0;
        if (c >= '0' && c <= '9') {
            digit = c - '0';
        } else if (base == 16 && c >= 'a' && c <= 'f') {
            digit = c - 'a' + 10;
        } else if (base == 16 && c >= 'A' && c <= 'F') {
            digit = c - 'A' + 10;
        } else {
            return std::nullopt;
        }
        // For "0x70" the number goes 7, then 7 * 16 + 0 = 112, the same key as decimal "112".
        number = number * base + digit;
        if (number > kMaxRecordingKey) {
            return std::nullopt;
        }
    }
    if (number < kMinRecordingKey) {
        return std::nullopt;
    }
    return static_cast<std::uint16_t>(number);
}

// The match is exact, including case: "cm" gives 3 from the unit table, "CM" gives nothing.
template <std::size_t N>
std::optional<std::uint8_t> read_word(std::string_view value, const std::string_view (&words)[N]) noexcept {
    for (std::size_t code = 0; code < N; ++code) {
        if (value == words[code]) {
            return static_cast<std::uint8_t>(code);
        }
    }
    return std::nullopt;
}

// These values index the parser's seen array, so kKeyCount has to stay last. A new key also needs
// a branch in key_index, a case in read_value and a line in format_config_text; with the
// enumerator alone, the parser would refuse every text because that key is never seen.
enum KeyIndex { kReferenceDpi, kUnit, kCalibrationDistance, kMode, kRecordingKey, kKeyCount };

int key_index(std::string_view key) noexcept {
    if (key == kReferenceDpiKey) return kReferenceDpi;
    if (key == kUnitKey) return kUnit;
    if (key == kCalibrationDistanceKey) return kCalibrationDistance;
    if (key == kModeKey) return kMode;
    if (key == kRecordingKeyKey) return kRecordingKey;
    // Not an error: the parser skips the line of an unknown key. A misspelt known key therefore
    // only shows up as a missing setting at the end.
    return -1;
}

// Applies one known key's value to the record; false when the value breaks its rule.
bool read_value(int index, std::string_view value, AppSettings& out) noexcept {
    switch (index) {
    case kReferenceDpi:
        if (const auto dpi = read_decimal(value, 6, kMinReferenceDpi, kMaxReferenceDpi)) {
            out.reference_dpi = *dpi;
            return true;
        }
        return false;
    case kUnit:
        if (const auto code = read_word(value, kUnitWords)) {
            out.unit = static_cast<OutputUnit>(*code);
            return true;
        }
        return false;
    case kCalibrationDistance:
        // Four bytes including leading zeros: "0010" is read as 10, "00010" is refused.
        if (const auto cm = read_decimal(value, 4, kMinCalibrationDistanceCm, kMaxCalibrationDistanceCm)) {
            out.calibration_distance_cm = *cm;
            return true;
        }
        return false;
    case kMode:
        if (const auto code = read_word(value, kModeWords)) {
            out.mode = static_cast<MeasureMode>(*code);
            return true;
        }
        return false;
    case kRecordingKey:
        if (const auto key = read_recording_key(value)) {
            out.recording_key = *key;
            return true;
        }
        return false;
    default:
        return false;
    }
}

void append_decimal(std::string& text, std::int32_t number) {
    // The longest 32-bit value, -2147483648, takes 11 characters, so the conversion always fits
    // and its error code needs no check. to_chars writes no terminator, hence the append up to
    // result.ptr.
    char digits[12];
    const auto result = std::to_chars(digits, digits + sizeof digits, number);
    text.append(digits, result.ptr);
}

}  // namespace

std::string_view unit_config_word(OutputUnit unit) noexcept {
    const auto code = static_cast<std::uint8_t>(unit);
    return code < std::size(kUnitWords) ? kUnitWords[code] : std::string_view{};
}

std::optional<std::string> format_config_text(const AppSettings& settings) noexcept {
    const std::string_view unit = unit_config_word(settings.unit);
    const std::string_view mode = mode_config_word(settings.mode);
    // Uses the same bounds as the reader and runs before any text is built, so a record the reader
    // would reject is never written.
    if (settings.reference_dpi < kMinReferenceDpi || settings.reference_dpi > kMaxReferenceDpi || unit.empty() ||
        settings.calibration_distance_cm < kMinCalibrationDistanceCm ||
        settings.calibration_distance_cm > kMaxCalibrationDistanceCm || mode.empty() ||
        settings.recording_key < kMinRecordingKey || settings.recording_key > kMaxRecordingKey) {
        return std::nullopt;
    }
    try {
        static constexpr char kHexDigits[] = "0123456789ABCDEF";
        std::string text;
        text.reserve(kMaxConfigTextLength);
        text.append(kReferenceDpiKey).append(" = ");
        append_decimal(text, settings.reference_dpi);
        text.append("\r\n").append(kUnitKey).append(" = ").append(unit);
        text.append("\r\n").append(kCalibrationDistanceKey).append(" = ");
        append_decimal(text, settings.calibration_distance_cm);
        text.append("\r\n").append(kModeKey).append(" = ").append(mode);
        text.append("\r\n").append(kRecordingKeyKey).append(" = 0x");
        // High four bits first: 0x70 becomes '7', then '0'.
        text.push_back(kHexDigits[(settings.recording_key >> 4) & 0xF]);
        text.push_back(kHexDigits[settings.recording_key & 0xF]);
        text.append("\r\n");
        return text;
    } catch (...) {
        // Allocation is the only thing that can fail here.
        return std::nullopt;
    }
}

// Fills a local record and returns it only once every known key has been read exactly once, so a
// caller never sees half-applied settings.
std::optional<AppSettings> parse_config_text(std::string_view text) noexcept {
    // A UTF-8 byte order mark would otherwise stick to the first key and turn it into an unknown
    // one.
    if (text.size() >= 3 && text[0] == '\xEF' && text[1] == '\xBB' && text[2] == '\xBF') {
        text.remove_prefix(3);
    }
    AppSettings settings{};
    bool seen[kKeyCount] = {};
    const char* const end = text.data() + text.size();
    const char* line_start = text.data();
    for (;;) {
        // Only LF ends a line; the bytes after the last LF form a last line of their own.
        // memchr rather than a byte loop: it is the bulk of the work on a large file. (Never
        // called on an empty rest: the view of an empty text may hold a null pointer.)
        const void* const lf =
            line_start != end ? std::memchr(line_start, '\n', static_cast<std::size_t>(end - line_start)) : nullptr;
        const char* const line_end = lf != nullptr ? static_cast<const char*>(lf) : end;
        std::string_view line(line_start, static_cast<std::size_t>(line_end - line_start));
        // Removes the CR of a CRLF ending, so both line endings work. This has to precede trim,
        // which would stop at the CR and leave the blanks before it.
        if (!line.empty() && line.back() == '\r') {
            line.remove_suffix(1);
        }
        line = trim(line);
        if (!line.empty()) {
            // The first equals sign splits the line. "# unit = mm" passes as the unknown key "#
            // unit", while a remark without an equals sign refuses the whole text.
            const std::size_t equals = line.find('=');
            if (equals == std::string_view::npos) {
                return std::nullopt;
            }
            const std::string_view key = trim(line.substr(0, equals));
            const std::string_view value = trim(line.substr(equals + 1));
            if (key.empty()) {
                return std::nullopt;
            }
            const int index = key_index(key);
            if (index >= 0) {
                // A second line for a known key refuses the text, even with the same value;
                // unknown keys may repeat.
                if (seen[index] || !read_value(index, value, settings)) {
                    return std::nullopt;
                }
                seen[index] = true;
            }
        }
        // Tested before moving on, since line_end + 1 would lie past the end here. A text ending
        // in LF takes one more round with an empty line and then stops.
        if (line_end == end) {
            break;
        }
        line_start = line_end + 1;
    }
    // Missing settings are not filled with defaults: an empty text gets through the loop and is
    // refused here.
    for (const bool key_seen : seen) {
        if (!key_seen) {
            return std::nullopt;
        }
    }
    return settings;
}

}  // namespace vantrel

// The clock on the wall at a pass's stop, and its texts. Pure; any thread.
#include "core/wall_time.h"

namespace vantrel {

namespace {

// Turns a UTC moment and its offset into fixed-width text without a time zone or locale call. Both
// public texts go through format, which checks the range, shifts to local seconds, splits them
// into days and second of day, and appends each field through put_digits and put. Only the ISO
// form adds the 'T' and the offset.
struct Civil {
    std::int64_t year;
    unsigned month;
    unsigned day;
};

// Days since 1970-01-01 to the proleptic Gregorian date (era arithmetic, exact for any day).
Civil civil_from_days(std::int64_t days) noexcept {
    // Counts from 0000-03-01 instead, so a leap day ends its year. Day 0 becomes 719468: era 4,
    // year of era 369, day of year 306, month index 10, hence 1970-01-01.
    days += 719468;
    const std::int64_t era = (days >= 0 ? days : days - 146096) / 146097;
    const auto doe = static_cast<unsigned>(days - era * 146097);
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    const unsigned day = doy - (153 * mp + 2) / 5 + 1;
    const unsigned month = mp < 10 ? mp + 3 : mp - 9;
    // January and February close a year that began in March, so they belong to the next one.
    return Civil{static_cast<std::int64_t>(yoe) + era * 400 + (month <= 2 ? 1 : 0), month, day};
}

// Rounds down where plain division rounds towards zero: -1 ms gives second -1, the last of 1969,
// not second 0.
std::int64_t floor_div(std::int64_t a, std::int64_t b) noexcept {
    const std::int64_t q = a / b;
    return (a % b != 0 && (a < 0) != (b < 0)) ? q - 1 : q;
}

void put(WallTimeText& out, wchar_t c) noexcept {
    if (out.length + 1 < WallTimeText::kCapacity) out.text[out.length++] = c;
}

// Needs a value of zero or more and at most 20 digits; higher digits are lost.
void put_digits(WallTimeText& out, std::int64_t value, int digits) noexcept {
    wchar_t buffer[20];
    for (int i = digits - 1; i >= 0; --i) {
        buffer[i] = static_cast<wchar_t>(L'0' + value % 10);
        value /= 10;
    }
    for (int i = 0; i < digits; ++i) put(out, buffer[i]);
}

WallTimeText format(const WallTime& time, bool iso) noexcept {
    WallTimeText out;
    if (!valid_wall_time(time)) return out;
    const std::int64_t local_seconds = floor_div(time.unix_ms, 1000) + std::int64_t{time.offset_minutes} * 60;
    const std::int64_t days = floor_div(local_seconds, 86400);
    const std::int64_t second_of_day = local_seconds - days * 86400;
    const Civil date = civil_from_days(days);
    // An offset may carry a moment just past year 9999 or before year 0: clamp the year's digits.
    put_digits(out, date.year < 0 ? 0 : date.year > 9999 ? 9999 : date.year, 4);
    put(out, L'-');
    put_digits(out, date.month, 2);
    put(out, L'-');
    put_digits(out, date.day, 2);
    put(out, iso ? L'T' : L' ');
    put_digits(out, second_of_day / 3600, 2);
    put(out, L':');
    put_digits(out, second_of_day / 60 % 60, 2);
    put(out, L':');
    put_digits(out, second_of_day % 60, 2);
    if (iso) {
        const std::int32_t offset = time.offset_minutes;
        put(out, offset < 0 ? L'-' : L'+');
        // The sign is already written, so -90 gives "-01:30".
        const std::int32_t magnitude = offset < 0 ? -offset : offset;
        put_digits(out, magnitude / 60, 2);
        put(out, L':');
        put_digits(out, magnitude % 60, 2);
    }
    return out;
}

}  // namespace

bool valid_wall_time(const WallTime& time) noexcept {
    return time.unix_ms >= kMinUnixMs && time.unix_ms <= kMaxUnixMs && time.offset_minutes >= -kMaxOffsetMinutes &&
           time.offset_minutes <= kMaxOffsetMinutes;
}

WallTimeText iso8601_text(const WallTime& time) noexcept { return format(time, true); }
WallTimeText local_text(const WallTime& time) noexcept { return format(time, false); }

}  // namespace vantrel

// The clock on the wall at a pass's stop, and its texts. Pure; any thread.
#pragma once

#include <cstdint>

#include "core/fixed_text.h"

namespace vantrel {

// A moment as UTC milliseconds since 1970 and the local offset from UTC in force then.
struct WallTime {
    std::int64_t unix_ms = 0;
    std::int32_t offset_minutes = 0;  // local = UTC + offset

    friend bool operator==(const WallTime&, const WallTime&) = default;
};

// Offsets beyond this are no clock's (the widest in use is 14 hours).
inline constexpr std::int32_t kMaxOffsetMinutes = 18 * 60;
// Years 0000 to 9999, so every text keeps its four-digit year.
inline constexpr std::int64_t kMinUnixMs = -62'167'219'200'000;  // 0000-01-01T00:00:00Z
inline constexpr std::int64_t kMaxUnixMs = 253'402'300'799'999;  // 9999-12-31T23:59:59.999Z
bool valid_wall_time(const WallTime& time) noexcept;

using WallTimeText = FixedText<32>;

// "2026-12-18T03:08:15+01:00" (ISO 8601, local time with its offset, whole seconds).
WallTimeText iso8601_text(const WallTime& time) noexcept;
// "2026-12-18 03:08:15", the local date and time.
WallTimeText local_text(const WallTime& time) noexcept;

}  // namespace vantrel

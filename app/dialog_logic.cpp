// Placement arithmetic and entry validation of the dialogs. Pure; any thread.
#include "app/dialog_logic.h"

#include <algorithm>

namespace vantrel {

namespace {

// Window rectangles come from the system; 64-bit sums keep odd ones from overflowing.
int clamp_to_int(long long value) noexcept {
    return static_cast<int>(std::clamp<long long>(value, INT32_MIN, INT32_MAX));
}

long long keep_inside(long long position, long long size, long long low, long long high) noexcept {
    return std::max(low, std::min(position, std::max(low, high - size)));
}

}  // namespace

ScreenPoint centre_over_owner(const ScreenRect& dialog, const ScreenRect& owner) noexcept {
    const long long width = static_cast<long long>(dialog.right) - dialog.left;
    const long long height = static_cast<long long>(dialog.bottom) - dialog.top;
    const long long owner_width = static_cast<long long>(owner.right) - owner.left;
    const long long owner_height = static_cast<long long>(owner.bottom) - owner.top;
    return ScreenPoint{clamp_to_int(owner.left + (owner_width - width) / 2),
                       clamp_to_int(owner.top + (owner_height - height) / 2)};
}

ScreenPoint keep_inside_work_area(ScreenPoint position, int width, int height,
                                  const ScreenRect& work_area) noexcept {
    return ScreenPoint{clamp_to_int(keep_inside(position.x, width, work_area.left, work_area.right)),
                       clamp_to_int(keep_inside(position.y, height, work_area.top, work_area.bottom))};
}

std::optional<std::int32_t> parse_custom_entry(std::wstring_view text, const EntryRule& rule) noexcept {
    if (text.empty() || text.size() > rule.max_digits) {
        return std::nullopt;
    }
    std::int64_t value = 0;
    for (const wchar_t c : text) {
        // Only the ASCII digits: pasted text can carry other scripts' digits.
        if (c < L'0' || c > L'9') {
            return std::nullopt;
        }
        value = value * 10 + (c - L'0');
        if (value > rule.max_value) {
            return std::nullopt;
        }
    }
    if (value < rule.min_value) {
        return std::nullopt;
    }
    return static_cast<std::int32_t>(value);
}

}  // namespace vantrel

// Placement arithmetic and entry validation of the dialogs. Pure; any thread.
#include "app/dialog_logic.h"

#include <algorithm>

namespace vantrel {

namespace {

// The system's messages end in a line break (and sometimes a space).
std::wstring_view without_line_end(std::wstring_view message) noexcept {
    // Strips in a loop because the ending can be several characters long, such as a space followed
    // by \r\n. A message made of nothing else becomes empty, and the callers then leave its
    // paragraph out.
    while (!message.empty() && (message.back() == L'\n' || message.back() == L'\r' || message.back() == L' ')) {
        message.remove_suffix(1);
    }
    return message;
}

// Window rectangles come from the system; 64-bit sums keep odd ones from overflowing.
int clamp_to_int(long long value) noexcept {
    return static_cast<int>(std::clamp<long long>(value, INT32_MIN, INT32_MAX));
}

// Pulls the far edge in first and lets low win last. In a range of 0 to 1000, a size of 300 wanted
// at 900 lands at 700. A size of 1200 does not fit and lands at 0, so the overhang is at the far
// end.
long long keep_inside(long long position, long long size, long long low, long long high) noexcept {
    return std::max(low, std::min(position, std::max(low, high - size)));
}

// A 64-bit copy of a rectangle, so that differences such as owner.left - w cannot overflow.
struct Box {
    long long left, top, right, bottom;
};

Box box_of(const ScreenRect& r) noexcept { return Box{r.left, r.top, r.right, r.bottom}; }

// The shared area, or 0 when the boxes only touch. Both sides are tested because two negative ones
// would multiply to a positive area.
long long overlap(const Box& a, const Box& b) noexcept {
    const long long w = std::min(a.right, b.right) - std::max(a.left, b.left);
    const long long h = std::min(a.bottom, b.bottom) - std::max(a.top, b.top);
    return w > 0 && h > 0 ? w * h : 0;
}

}  // namespace

ScreenPoint place_beside_owner(int width, int height, const ScreenRect& owner_rect, const ScreenRect& keep_clear_rect,
                               const ScreenRect& work_rect) noexcept {
    const Box owner = box_of(owner_rect);
    const Box clear = box_of(keep_clear_rect);
    const Box work = box_of(work_rect);
    const long long w = width;
    const long long h = height;
    const auto inside = [&](long long x, long long y) noexcept {
        const long long left = keep_inside(x, w, work.left, work.right);
        const long long top = keep_inside(y, h, work.top, work.bottom);
        return Box{left, top, left + w, top + h};
    };
    // Candidates in order of preference: beside the owner, then beside the part to keep clear.
    const Box wanted[] = {
        inside(owner.right, owner.top),  inside(owner.left - w, owner.top), inside(owner.left, owner.bottom),
        inside(owner.left, owner.top - h), inside(clear.right, clear.top), inside(clear.left - w, clear.top),
        inside(clear.left, clear.bottom), inside(clear.left, clear.top - h),
    };
    constexpr int kBesideOwner = 3;  // right, left, below
    for (int i = 0; i < kBesideOwner; ++i) {
        const Box& at = wanted[i];
        // The shift into the work area can push a candidate back over the owner, hence the overlap
        // test. With a work area of 0 to 1000, an owner from 100 to 900 and a width of 300, the
        // right candidate moves from 900 to 700 and the left one from -200 to 0, and both overlap
        // if their heights do. Left and top need no test, as keep_inside never goes below low;
        // right and bottom stick out when the dialog is too large.
        if (overlap(at, owner) == 0 && at.right <= work.right && at.bottom <= work.bottom) {
            return ScreenPoint{clamp_to_int(at.left), clamp_to_int(at.top)};
        }
    }
    const Box* best = &wanted[0];
    long long best_clear = -1;
    long long best_owner = -1;
    for (const Box& candidate : wanted) {
        const long long on_clear = overlap(candidate, clear);
        const long long on_owner = overlap(candidate, owner);
        // The fallback covers as little as possible of the part to keep clear, and then of the
        // owner. Overlaps are never negative, so -1 marks that no candidate was taken yet. The
        // strict comparisons keep the earlier candidate on a tie.
        if (best_clear < 0 || on_clear < best_clear || (on_clear == best_clear && on_owner < best_owner)) {
            best = &candidate;
            best_clear = on_clear;
            best_owner = on_owner;
        }
    }
    return ScreenPoint{clamp_to_int(best->left), clamp_to_int(best->top)};
}

ScreenPoint centre_over_owner(const ScreenRect& dialog, const ScreenRect& owner) noexcept {
    const long long width = static_cast<long long>(dialog.right) - dialog.left;
    const long long height = static_cast<long long>(dialog.bottom) - dialog.top;
    const long long owner_width = static_cast<long long>(owner.right) - owner.left;
    const long long owner_height = static_cast<long long>(owner.bottom) - owner.top;
    // A dialog 400 wide over an owner from 100 to 900 starts at 100 + (800 - 400) / 2 = 300. A
    // dialog wider than its owner gets a negative offset and sticks out on both sides. The work
    // area is not considered here; keep_inside_work_area does that.
    return ScreenPoint{clamp_to_int(owner.left + (owner_width - width) / 2),
                       clamp_to_int(owner.top + (owner_height - height) / 2)};
}

ScreenPoint keep_inside_work_area(ScreenPoint position, int width, int height,
                                  const ScreenRect& work_area) noexcept {
    return ScreenPoint{clamp_to_int(keep_inside(position.x, width, work_area.left, work_area.right)),
                       clamp_to_int(keep_inside(position.y, height, work_area.top, work_area.bottom))};
}

// No value means there is nothing to ask. Clearing all asks even for a single pass, while removing
// a selection asks only from two passes on.
std::optional<std::wstring> removal_question(Removal removal, std::size_t count) {
    if (removal == Removal::clear_all) {
        if (count == 0) return std::nullopt;
        if (count == 1) return std::wstring(L"Remove the pass?");
        return L"Remove all " + std::to_wstring(count) + L" passes?";
    }
    if (count < 2) return std::nullopt;
    return L"Remove the " + std::to_wstring(count) + L" selected passes?";
}

std::wstring export_error_text(std::wstring_view path, std::wstring_view system_message) {
    system_message = without_line_end(system_message);
    std::wstring text = L"Vantrel could not write ";
    text.append(path).append(L".");
    if (!system_message.empty()) text.append(L"\r\n\r\n").append(system_message);
    return text;
}

std::wstring open_session_error_text(std::wstring_view path, OpenFault fault, std::size_t line, std::string_view what,
                                     std::wstring_view system_message) {
    std::wstring text = L"Vantrel could not open ";
    text.append(path);
    // line and what are used only for a damaged file, and system_message only for an unreadable
    // one.
    switch (fault) {
    case OpenFault::not_session: text.append(L": it is not a Vantrel session file."); break;
    case OpenFault::newer: text.append(L": it was saved by a newer version of Vantrel."); break;
    case OpenFault::damaged:
        text.append(L": line ").append(std::to_wstring(line)).append(L": ");
        // The cast to unsigned char matters where char is signed: a byte above 127 would be
        // negative and pass the test. Such bytes become one question mark apiece, so a two-byte
        // UTF-8 character shows as two.
        for (const char c : what) text.push_back(static_cast<unsigned char>(c) < 128 ? static_cast<wchar_t>(c) : L'?');
        text.append(L".");
        break;
    case OpenFault::unreadable:
        text.append(L".");
        system_message = without_line_end(system_message);
        if (!system_message.empty()) text.append(L"\r\n\r\n").append(system_message);
        break;
    }
    text.append(L"\r\n\r\nNo pass of it was added.");
    return text;
}

std::optional<std::wstring> left_out_text(std::size_t left_out, std::size_t capacity) {
    if (left_out == 0) return std::nullopt;
    std::wstring text = left_out == 1 ? L"The oldest pass of the file was left out"
                                      : L"The " + std::to_wstring(left_out) + L" oldest passes of the file were left out";
    std::wstring grouped = std::to_wstring(capacity);
    // Works from the right, so an inserted comma does not shift the places still to come: 1234567
    // becomes 1234,567 and then 1,234,567.
    for (std::size_t at = grouped.size(); at > 3; at -= 3) grouped.insert(at - 3, L",");
    text.append(L": Vantrel keeps the last ").append(grouped).append(L" passes.");
    return text;
}

std::optional<std::int32_t> parse_custom_entry(std::wstring_view text, const EntryRule& rule) noexcept {
    // Leading zeros count towards the length, so an entry padded beyond max_digits is refused even
    // if its value would fit.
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
        // Checked after each digit, so value is at most max_value whenever it is multiplied again.
        if (value > rule.max_value) {
            return std::nullopt;
        }
    }
    // The lower limit can be judged only at the end: with a minimum of 10, the entry 15 passes
    // through 1 on its way.
    if (value < rule.min_value) {
        return std::nullopt;
    }
    return static_cast<std::int32_t>(value);
}

}  // namespace vantrel

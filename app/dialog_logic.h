// Decisions of the dialogs that need no window: where a dialog goes and what a custom entry
// means. Pure; any thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace vantrel {

struct ScreenRect {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
};

struct ScreenPoint {
    int x = 0;
    int y = 0;

    friend bool operator==(const ScreenPoint&, const ScreenPoint&) = default;
};

// Top-left corner that centres the dialog over the owner (division truncated toward zero).
ScreenPoint centre_over_owner(const ScreenRect& dialog, const ScreenRect& owner) noexcept;

// Moves a width x height box at position into the work area; a box larger than the area sits at
// its left or top edge.
ScreenPoint keep_inside_work_area(ScreenPoint position, int width, int height,
                                  const ScreenRect& work_area) noexcept;

// Top-left corner for a width x height window opened beside its owner: right of it, else left
// of it, else below it, each only when the window fits there inside the work area without
// covering the owner. Where none does, the place in the work area that covers least of
// keep_clear (the owner's values), then least of the owner.
ScreenPoint place_beside_owner(int width, int height, const ScreenRect& owner, const ScreenRect& keep_clear,
                               const ScreenRect& work_area) noexcept;

// The question the Results window asks before removing passes: Clear of one or more passes, and
// Delete of more than one; nothing for Delete of one pass (or of none) and Clear of none.
enum class Removal : std::uint8_t { clear_all, delete_selected };
std::optional<std::wstring> removal_question(Removal removal, std::size_t count);

// The Export error: which file, then the system's reason (its trailing line break dropped).
std::wstring export_error_text(std::wstring_view path, std::wstring_view system_message);

// Why Open session added nothing from a file: it names the file and, for a damaged one, the
// line and what was wrong there (`what` is ASCII).
enum class OpenFault : std::uint8_t { not_session, newer, damaged, unreadable };
std::wstring open_session_error_text(std::wstring_view path, OpenFault fault, std::size_t line, std::string_view what,
                                     std::wstring_view system_message = {});

// After Open session added the newest passes of a file that had more than the store had room
// for; nothing when none was left out.
std::optional<std::wstring> left_out_text(std::size_t left_out, std::size_t capacity);

// What a custom-value dialog accepts: 1 to max_digits ASCII digits (leading zeros allowed)
// whose value lies in [min_value, max_value].
struct EntryRule {
    std::size_t max_digits;
    std::int32_t min_value;
    std::int32_t max_value;
};

inline constexpr EntryRule kReferenceDpiEntry{6, 1, 999999};
inline constexpr EntryRule kCalibrationDistanceEntry{4, 10, 1000};

// The value of an entry, or nothing when the dialog must refuse it.
std::optional<std::int32_t> parse_custom_entry(std::wstring_view text, const EntryRule& rule) noexcept;

}  // namespace vantrel

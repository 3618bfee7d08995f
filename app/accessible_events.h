// Which accessibility events the main window raises as a recording starts and stops and as the
// mode changes. Pure; UI thread.
#pragma once

#include <cstddef>
#include <cstdint>

#include <string_view>

#include "core/pass_text.h"
#include "core/settings.h"

namespace vantrel {

enum class AccessibleEventKind : std::uint8_t { focus, name_change, reorder };

struct AccessibleEvent {
    AccessibleEventKind kind;
    std::int32_t child;  // 1-based; 0 is the client object itself
};

// Worst case: a stop in measurement mode (focus and name of X, names of Y, DPI and unit) with a
// mode switch in the same step, and the summary line's name.
inline constexpr std::size_t kMaxAccessibleEvents = 8;

struct AccessibleAnnouncement {
    AccessibleEvent events[kMaxAccessibleEvents]{};
    std::size_t count = 0;
};

// What the last look saw; `seen` is false until the first look.
struct AccessibleWatch {
    bool seen = false;
    bool recording = false;
    MeasureMode mode = MeasureMode::measurement;
    std::int32_t focus_child = 0;  // the child that holds the accessible focus, 0 for none
    std::int32_t summary_child = 0;  // the passes summary line's child, 0 while it is not shown
    SummaryText summary;             // and its name
};

// The summary line as the view reads it now: its child (0 when it is not shown) and name.
struct AccessibleSummaryItem {
    std::int32_t child = 0;
    std::wstring_view name;
};

// The view's value children, as describe_accessible_view reports them.
struct AccessibleValueChildren {
    std::int32_t first = 2;
    std::int32_t count = 0;
};

// Compares what is shown now with the last look and updates `watch`: a start moves the focus to
// the badge (child 1), a stop to the first value child and renames every value child, a mode
// switch reorders the client object. A stop that shows the summary line anew or with another
// name renames it, and reorders the client object when the line is new. The focus moves also in
// the background, but events are raised only while the window is in the foreground; values
// changing during a recording raise nothing. The first look only takes note.
AccessibleAnnouncement watch_accessible_changes(AccessibleWatch& watch, bool recording, MeasureMode mode,
                                                AccessibleValueChildren values, AccessibleSummaryItem summary,
                                                bool foreground) noexcept;

}  // namespace vantrel

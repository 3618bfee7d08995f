// Accessibility events of the main window. Pure; UI thread.
#include "app/accessible_events.h"

namespace vantrel {

namespace {

void raise(AccessibleAnnouncement& a, AccessibleEventKind kind, std::int32_t child) noexcept {
    if (a.count < kMaxAccessibleEvents) {
        a.events[a.count++] = AccessibleEvent{kind, child};
    }
}

}  // namespace

AccessibleAnnouncement watch_accessible_changes(AccessibleWatch& watch, bool recording, MeasureMode mode,
                                                AccessibleValueChildren values, bool foreground) noexcept {
    AccessibleAnnouncement all;
    if (!watch.seen) {
        watch = AccessibleWatch{true, recording, mode, 0};
        return all;
    }
    if (mode != watch.mode) {
        raise(all, AccessibleEventKind::reorder, 0);
        // The children are others now: a focused value child would name something else.
        watch.focus_child = recording ? 1 : 0;
    }
    if (recording && !watch.recording) {
        watch.focus_child = 1;
        raise(all, AccessibleEventKind::focus, 1);
        raise(all, AccessibleEventKind::name_change, 1);
    } else if (!recording && watch.recording) {
        watch.focus_child = values.count > 0 ? values.first : 0;
        if (values.count > 0) {
            raise(all, AccessibleEventKind::focus, values.first);
        }
        for (std::int32_t i = 0; i < values.count; ++i) {
            raise(all, AccessibleEventKind::name_change, values.first + i);
        }
    }
    watch.recording = recording;
    watch.mode = mode;
    if (!foreground) {
        all.count = 0;
    }
    return all;
}

}  // namespace vantrel

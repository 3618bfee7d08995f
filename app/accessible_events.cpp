// Accessibility events of the main window. Pure; UI thread.
#include "app/accessible_events.h"

namespace vantrel {

namespace {

// Turns the difference between two looks at the window into an ordered list of accessibility
// events. watch_accessible_changes compares the recording flag, mode and summary line with those
// stored in the watch, collects events through raise, and then stores the new state for the next
// call. The list is bounded: once it is full, raise drops the event without a sign.
void raise(AccessibleAnnouncement& a, AccessibleEventKind kind, std::int32_t child) noexcept {
    if (a.count < kMaxAccessibleEvents) {
        a.events[a.count++] = AccessibleEvent{kind, child};
    }
}

void remember_summary(AccessibleWatch& watch, const AccessibleSummaryItem& summary) noexcept {
    watch.summary_child = summary.child;
    watch.summary = SummaryText{};
    // A name of kCapacity characters or more is cut to kCapacity - 1, which leaves text[n] for the
    // terminator. The text is copied because the caller's view need not outlive the call.
    const std::size_t n = summary.name.size() < SummaryText::kCapacity ? summary.name.size() : SummaryText::kCapacity - 1;
    for (std::size_t i = 0; i < n; ++i) watch.summary.text[i] = summary.name[i];
    watch.summary.text[n] = L'\0';
    watch.summary.length = static_cast<decltype(watch.summary.length)>(n);
}

}  // namespace

AccessibleAnnouncement watch_accessible_changes(AccessibleWatch& watch, bool recording, MeasureMode mode,
                                                AccessibleValueChildren values, AccessibleSummaryItem summary,
                                                bool foreground) noexcept {
    AccessibleAnnouncement all;
    if (!watch.seen) {
        watch = AccessibleWatch{};
        watch.seen = true;
        watch.recording = recording;
        watch.mode = mode;
        remember_summary(watch, summary);
        return all;
    }
    // Remembers that a mode switch has already raised a reorder, so a summary line that is new in
    // the same step does not raise a second one.
    bool reordered = false;
    if (mode != watch.mode) {
        raise(all, AccessibleEventKind::reorder, 0);
        reordered = true;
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
        if (summary.child != 0) {
            // While no line is shown the stored child is 0, so a line that appears counts as new,
            // and so does one whose index has moved.
            const bool is_new = summary.child != watch.summary_child;
            if (is_new && !reordered) {
                // The child count grew: without this a reader keeps the shorter list it had.
                raise(all, AccessibleEventKind::reorder, 0);
            }
            if (is_new || summary.name != watch.summary.view()) {
                raise(all, AccessibleEventKind::name_change, summary.child);
            }
        }
    }
    watch.recording = recording;
    watch.mode = mode;
    remember_summary(watch, summary);
    // The watch is already updated here, so a change made in the background is not announced
    // later, when the window comes forward.
    if (!foreground) {
        all.count = 0;
    }
    return all;
}

}  // namespace vantrel

// Which events a start, a stop and a mode switch raise, and that nothing else does.
#include "app/accessible_events.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace vantrel {
namespace {

using Kind = AccessibleEventKind;

// Feeds watch_accessible_changes a series of looks at the view and compares the events it returns,
// in order, with those expected. One AccessibleWatch is carried through a series, so each look is
// judged against what the looks before it left there, and the order of the rows matters. A plain
// series goes through run, which also checks the focus; the summary line has a loop of its own.
constexpr AccessibleValueChildren kMeasurementValues{2, 4};
// The first number is the first value child, the second how many there are: {2, 4} covers children
// 2 to 5 and {2, 3} children 2 to 4. A stop renames exactly these.
constexpr AccessibleValueChildren kCalibrationValues{2, 3};

// One look and its expected outcome. focus_after is checked even when no event is expected,
// because the watch moves its focus silently in the background.
struct Step {
    bool recording;
    MeasureMode mode;
    bool foreground;
    std::vector<AccessibleEvent> events;
    std::int32_t focus_after;
};

// Writes each event as kind/child, with the kind as its number, for the message of a failed count.
std::string describe(const AccessibleAnnouncement& a) {
    std::string s;
    for (std::size_t i = 0; i < a.count; ++i) {
        s += " " + std::to_string(static_cast<int>(a.events[i].kind)) + "/" + std::to_string(a.events[i].child);
    }
    return s;
}

// The count is asserted first because the loop indexes the expected events by a.count; a mismatch
// leaves this helper, and the caller goes on with its next step.
void expect_events(const AccessibleAnnouncement& a, const std::vector<AccessibleEvent>& events) {
    ASSERT_EQ(a.count, events.size()) << describe(a);
    for (std::size_t e = 0; e < a.count; ++e) {
        EXPECT_EQ(a.events[e].kind, events[e].kind) << e;
        EXPECT_EQ(a.events[e].child, events[e].child) << e;
    }
}

// Every series starts from a new watch that has seen an idle measurement view, so a first step in
// calibration mode already counts as a mode switch.
void run(const char* what, const std::vector<Step>& steps) {
    SCOPED_TRACE(what);
    AccessibleWatch watch;
    // The first look only takes note, whatever it sees.
    EXPECT_EQ(watch_accessible_changes(watch, false, MeasureMode::measurement, kMeasurementValues, {}, true).count,
              0u);
    for (std::size_t i = 0; i < steps.size(); ++i) {
        SCOPED_TRACE("step " + std::to_string(i));
        const Step& s = steps[i];
        const AccessibleValueChildren values =
            s.mode == MeasureMode::calibration ? kCalibrationValues : kMeasurementValues;
        const AccessibleAnnouncement a =
            watch_accessible_changes(watch, s.recording, s.mode, values, {}, s.foreground);
        expect_events(a, s.events);
        EXPECT_EQ(watch.focus_child, s.focus_after);
    }
}

constexpr auto M = MeasureMode::measurement;
constexpr auto C = MeasureMode::calibration;

TEST(AccessibleEvents, start_and_stop_move_the_focus_and_a_stop_renames_every_value) {
    run("measurement", {{true, M, true, {{Kind::focus, 1}, {Kind::name_change, 1}}, 1},
                        {true, M, true, {}, 1},  // values change: nothing
                        {true, M, true, {}, 1},
                        {false, M, true,
                         {{Kind::focus, 2}, {Kind::name_change, 2}, {Kind::name_change, 3}, {Kind::name_change, 4},
                          {Kind::name_change, 5}},
                         2},
                        {false, M, true, {}, 2}});
    // The reorder in the first step comes from the change of mode since the first look, and it
    // precedes the focus event.
    run("calibration", {{true, C, true, {{Kind::reorder, 0}, {Kind::focus, 1}, {Kind::name_change, 1}}, 1},
                        {false, C, true,
                         {{Kind::focus, 2}, {Kind::name_change, 2}, {Kind::name_change, 3}, {Kind::name_change, 4}},
                         2}});
}

// After a stop the focus is on value 2, which the switch resets to 0; the second switch finds it
// at 0 and leaves it there. During a recording it is on child 1, which both modes have, so it
// stays.
TEST(AccessibleEvents, a_mode_switch_reorders_and_drops_a_value_focus) {
    run("switch after a stop", {{true, M, true, {{Kind::focus, 1}, {Kind::name_change, 1}}, 1},
                                {false, M, true,
                                 {{Kind::focus, 2}, {Kind::name_change, 2}, {Kind::name_change, 3},
                                  {Kind::name_change, 4}, {Kind::name_change, 5}},
                                 2},
                                {false, C, true, {{Kind::reorder, 0}}, 0},
                                {false, M, true, {{Kind::reorder, 0}}, 0}});
    run("switch while recording keeps the badge", {{true, M, true, {{Kind::focus, 1}, {Kind::name_change, 1}}, 1},
                                                   {true, C, true, {{Kind::reorder, 0}}, 1}});
}

// The watch takes note of background changes as well. That is why the first look back in front,
// with the same state as the last one behind, finds nothing to raise.
TEST(AccessibleEvents, in_the_background_the_focus_moves_but_nothing_is_raised) {
    run("background", {{true, M, false, {}, 1},
                       {false, M, false, {}, 2},
                       {false, C, false, {}, 0},
                       // Back in front, nothing old is raised late.
                       {false, C, true, {}, 0},
                       {true, C, true, {{Kind::focus, 1}, {Kind::name_change, 1}}, 1}});
}

// The summary line is the last child once the view has passes (8 in measurement, 7 in calibration).
TEST(AccessibleEvents, a_stop_names_the_summary_line_and_reorders_when_it_is_new) {
    struct Look {
        const char* what;
        bool recording;
        MeasureMode mode;
        AccessibleSummaryItem summary;
        bool foreground;
        std::vector<AccessibleEvent> events;
    };
    // What a stop in measurement mode raises whatever the summary does; the rows below add their
    // summary events after it.
    const std::vector<AccessibleEvent> stop_m{
        {Kind::focus, 2}, {Kind::name_change, 2}, {Kind::name_change, 3}, {Kind::name_change, 4},
        {Kind::name_change, 5}};
    // Takes the list by value, so stop_m stays unchanged for the other rows.
    const auto with = [](std::vector<AccessibleEvent> events, std::initializer_list<AccessibleEvent> more) {
        events.insert(events.end(), more);
        return events;
    };
    const std::vector<AccessibleEvent> start{{Kind::focus, 1}, {Kind::name_change, 1}};
    // Each row builds on the one above. The summary is named only at a stop and only when its text
    // differs: "2 passes" seen again adds nothing. A line that appears adds a reorder before its
    // name, one that disappears adds none. "3 passes" arrives in the background, so the next start
    // raises only its own two events. In the last row the mode switch puts the single reorder
    // first, and the summary is now child 7.
    const Look looks[] = {
        {"first look", false, M, {}, true, {}},
        {"start", true, M, {}, true, start},
        {"the first pass: a new line", false, M, {8, L"1 pass"}, true,
         with(stop_m, {{Kind::reorder, 0}, {Kind::name_change, 8}})},
        {"start again", true, M, {8, L"1 pass"}, true, start},
        {"a second pass: a new name", false, M, {8, L"2 passes"}, true, with(stop_m, {{Kind::name_change, 8}})},
        {"start", true, M, {8, L"2 passes"}, true, start},
        {"a stop without a pass", false, M, {8, L"2 passes"}, true, stop_m},
        {"start", true, M, {8, L"2 passes"}, true, start},
        {"a stop that leaves no line (too narrow)", false, M, {}, true, stop_m},
        {"start in the background", true, M, {}, false, {}},
        {"stop in the background", false, M, {8, L"3 passes"}, false, {}},
        {"start", true, M, {8, L"3 passes"}, true, start},
        {"switch and stop: one reorder", false, C, {7, L"1 pass"}, true,
         {{Kind::reorder, 0}, {Kind::focus, 2}, {Kind::name_change, 2}, {Kind::name_change, 3},
          {Kind::name_change, 4}, {Kind::name_change, 7}}},
    };
    // No separate first look is needed here, as the first row of the table is that look.
    AccessibleWatch watch;
    for (const Look& look : looks) {
        SCOPED_TRACE(look.what);
        const AccessibleValueChildren values =
            look.mode == MeasureMode::calibration ? kCalibrationValues : kMeasurementValues;
        const AccessibleAnnouncement a =
            watch_accessible_changes(watch, look.recording, look.mode, values, look.summary, look.foreground);
        expect_events(a, look.events);
    }
}

}  // namespace
}  // namespace vantrel

/*
 * Drives recording_step as the UI thread would: samples and key changes go into the stream of an
 * InputHandoff, a step drains them into a RecordingState, and a PassStore, when one is given,
 * receives a pass at each stop that had movement. The step may run after each entry or once after
 * many, so many tests compare what the stream's order says with what the step left behind.
 * Fixtures build on each other: plain steps, steps that keep passes, and a stalled reader whose
 * stream overflows. Sounds go to one global log, which SetUp clears. The last tests rebuild passes
 * from kept samples without a live recording.
 */
#include "core/recording.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <limits>
#include <memory>
#include <optional>
#include <span>
#include <vector>

namespace vantrel {
namespace {

// The tests record with kF1 unless they pass another key; kF2 stands for a key that must not
// toggle.
constexpr std::uint16_t kF1 = 0x70;
constexpr std::uint16_t kF2 = 0x71;

// Records the sounds a step plays, in order.
struct SoundLog {
    static constexpr std::size_t kMax = 16;
    std::uint32_t calls[kMax];
    std::size_t count;
    std::size_t dropped;
};
// Global because the player callback receives nothing but the beep type and so cannot be handed a
// log to write to.
SoundLog g_sounds;

// Writes to a fixed array, so nothing can throw out of this noexcept callback. A sound beyond the
// sixteenth is counted as dropped instead of being written past the end.
void record_sound(std::uint32_t beep_type) noexcept {
    if (g_sounds.count < SoundLog::kMax) {
        g_sounds.calls[g_sounds.count++] = beep_type;
    } else {
        ++g_sounds.dropped;
    }
}

// A dropped sound fails the test here, so a log that was cut short cannot pass for a complete one.
std::vector<std::uint32_t> sounds() {
    EXPECT_EQ(g_sounds.dropped, 0u);
    return std::vector<std::uint32_t>(g_sounds.calls, g_sounds.calls + g_sounds.count);
}

// One entry of a scripted stream: a sample, or a press or release of a key.
struct Entry {
    enum Kind { sample, press, release } kind;
    std::int64_t a = 0;  // dx, or the key
    std::int64_t b = 0;  // dy
};
Entry S(std::int64_t dx, std::int64_t dy = 0) { return Entry{Entry::sample, dx, dy}; }
Entry P(std::int64_t key = kF1) { return Entry{Entry::press, key, 0}; }
Entry R(std::int64_t key = kF1) { return Entry{Entry::release, key, 0}; }

// Holds one stream, one state and a clock. A test queues entries, runs step and looks at the
// state; nothing reaches the state before a step drains the stream.
class RecordingStep : public ::testing::Test {
protected:
    // Clears the sounds alone. State, input and clock are new for each test because the fixture
    // object is, but a loop over cases has to replace them itself and call this again.
    void SetUp() override { g_sounds = SoundLog{}; }

    // Entries are stamped 1 ms apart in the order they are queued.
    void queue(const Entry& e) {
        // The clock moves here and not in sample or key. A test that calls those directly gets the
        // same time for each entry until it sets now.
        now += kMillisecond;
        switch (e.kind) {
        case Entry::sample: sample(e.a, e.b); break;
        case Entry::press: key(static_cast<std::uint16_t>(e.a), 1); break;
        case Entry::release: key(static_cast<std::uint16_t>(e.a), 0); break;
        }
    }
    void queue(std::initializer_list<Entry> entries) {
        for (const Entry& e : entries) queue(e);
    }
    void press(std::uint16_t vkey) { queue(P(vkey)); }
    void release(std::uint16_t vkey) { queue(R(vkey)); }
    // A sample is movement only if it has both counts and reports, so records defaults to 1; tests
    // pass 0 for a read that moved nothing.
    void sample(std::int64_t dx, std::int64_t dy, std::uint32_t records = 1, std::uint8_t flags = 0) {
        InputEntry entry;
        entry.ticks = now;
        entry.dx = dx;
        entry.dy = dy;
        entry.records = records;
        entry.flags = flags;
        input->stream.push_sample(entry);
    }
    void key(std::uint16_t vkey, std::uint16_t down) {
        input->stream.push_key(now, KeyEvent{vkey, 0x3B, static_cast<std::uint16_t>(down != 0 ? 0 : 1), down});
    }
    // Returns whether a new frame is needed. No capture is given, so these steps change totals and
    // sounds but keep no passes.
    bool step(std::uint16_t key = kF1) { return recording_step(*state, *input, key, &record_sound); }

    static constexpr std::int64_t kTicksPerSecond = 10'000'000;
    static constexpr std::int64_t kMillisecond = kTicksPerSecond / 1000;
    std::int64_t now = 0;
    // Heap: the stream alone is about 400 KB.
    std::unique_ptr<RecordingState> state = std::make_unique<RecordingState>();
    std::unique_ptr<InputHandoff> input = std::make_unique<InputHandoff>();
};

using Sounds = std::vector<std::uint32_t>;

TEST_F(RecordingStep, an_empty_stream_changes_nothing_and_only_movement_while_recording_asks_for_a_frame) {
    EXPECT_FALSE(step());
    EXPECT_FALSE(state->recording);

    // Set directly instead of by a press, so the next step finds an empty stream while recording.
    state->recording = true;
    EXPECT_FALSE(step()) << "recording without movement needs no frame";
    EXPECT_TRUE(state->recording);

    // Zero counts and zero reports: the entry is drained, but it is no reason to draw again.
    sample(0, 0, 0);  // a read that moved nothing
    EXPECT_FALSE(step());
    sample(2, 0);
    EXPECT_TRUE(step());
    EXPECT_EQ(state->total_x, 2.0);
    EXPECT_EQ(sounds(), Sounds{});
}

TEST_F(RecordingStep, press_starts_clearing_old_totals_and_next_press_stops_keeping_them) {
    // Old totals stay on show after a stop, so it is the next start that has to clear them. Were
    // they left, a new recording would begin at 17.
    state->total_x = 17.0;  // result of an earlier recording
    state->total_y = -4.0;
    press(kF1);
    EXPECT_TRUE(step());
    EXPECT_TRUE(state->recording);
    EXPECT_EQ(state->total_x, 0.0);
    EXPECT_EQ(state->total_y, 0.0);
    EXPECT_EQ(sounds(), Sounds{kStartSound});

    sample(120, -35);
    EXPECT_TRUE(step());
    release(kF1);
    press(kF1);
    EXPECT_TRUE(step());
    EXPECT_FALSE(state->recording);
    EXPECT_EQ(state->total_x, 120.0);
    EXPECT_EQ(state->total_y, -35.0);
    EXPECT_EQ(sounds(), (Sounds{kStartSound, kStopSound}));
    // Written as plain numbers so that a changed or swapped constant fails here; the comparisons
    // above would change along with it.
    EXPECT_EQ(kStartSound, 0x40u);
    EXPECT_EQ(kStopSound, 0x10u);
}

// Whatever the order of presses and samples within one step, a sample counts exactly when a
// recording runs at its place in the stream.
TEST_F(RecordingStep, each_press_splits_the_stream_where_it_stands) {
    struct Case {
        const char* what;
        bool recording_before;
        std::vector<Entry> entries;
        bool recording_after;
        double x;
        Sounds sounds;
    };
    // In "start and stop in one step", 1 comes before the start and 8 after the stop, which leaves
    // 2 + 4 = 6. In "stop, start, stop" the first stop keeps 1, but the start clears it again, and
    // only the 4 inside the second recording remains.
    const Case cases[] = {
        {"idle: movement before the start is not counted", false, {S(1), P(), S(2), S(4)}, true, 6.0,
         {kStartSound}},
        {"idle: the press is the last entry", false, {S(1), S(2), P()}, true, 0.0, {kStartSound}},
        {"idle: the press is the first entry", false, {P(), S(3), S(5)}, true, 8.0, {kStartSound}},
        {"idle: start and stop in one step keep only what lies between", false,
         {S(1), P(), S(2), R(), S(4), P(), S(8)}, false, 6.0, {kStartSound, kStopSound}},
        {"idle: two presses back to back leave zero", false, {S(9), P(), P(), S(9)}, false, 0.0,
         {kStartSound, kStopSound}},
        {"recording: movement after the stop is not counted", true, {S(1), S(2), P(), S(4)}, false, 3.0,
         {kStopSound}},
        {"recording: the stop is the first entry", true, {P(), S(7)}, false, 0.0, {kStopSound}},
        {"recording: stop, start, stop", true, {S(1), P(), S(2), P(), S(4), P(), S(8)}, false, 4.0,
         {kStopSound, kStartSound, kStopSound}},
        {"recording: releases and other keys change nothing", true, {S(1), R(), P(kF2), S(2), R(kF2)}, true,
         3.0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The framework calls SetUp once for the whole test, so without this call the sounds of
        // one case would show up in the next.
        SetUp();
        state = std::make_unique<RecordingState>();
        input = std::make_unique<InputHandoff>();
        state->recording = c.recording_before;
        for (const Entry& e : c.entries) queue(e);
        // One step for the whole case: the entries must be told apart by their place in the
        // stream, as there are no steps between them.
        step();
        EXPECT_EQ(state->recording, c.recording_after);
        EXPECT_EQ(state->total_x, c.x);
        EXPECT_EQ(sounds(), c.sounds);
    }
}

// The UI thread may run a step after every read or only once after seconds of input: the result
// is the same, because the stream, not the step, says what belongs to a recording.
TEST_F(RecordingStep, a_step_held_back_finds_the_same_recordings_as_steps_after_every_entry) {
    // The first recording holds (300, 0), (0, -40) and (-3, 2), which add up to (297, -38). The
    // second holds (11, 0). The third starts with the last press, takes (2, 2) and is still
    // running at the end.
    const std::vector<Entry> script = {S(5, 1),  P(), S(300, 0), S(0, -40), R(), S(-3, 2),
                                       P(),      S(7, 7), S(1, 1), P(), R(), S(11, 0), P(), P(), S(2, 2)};
    struct Outcome {
        bool recording;
        double x, y;
        std::size_t passes;
        double first_pass_x, first_pass_y;
    };
    // Both runs rebuild everything, the clock included, so the entries carry the same times and
    // the runs differ in nothing but the number of steps.
    const auto run = [&](bool step_after_every_entry) {
        SetUp();
        now = 0;
        state = std::make_unique<RecordingState>();
        input = std::make_unique<InputHandoff>();
        auto store = std::make_unique<PassStore>(64);
        const PassCapture capture{store.get(), MeasureMode::measurement, 0, kTicksPerSecond};
        for (const Entry& e : script) {
            queue(e);
            if (step_after_every_entry) recording_step(*state, *input, kF1, &record_sound, capture);
        }
        // In the eager run this step finds an empty stream; in the other it takes the whole script
        // at once.
        recording_step(*state, *input, kF1, &record_sound, capture);
        // The oldest pass sits at index size - 1, which is the first recording. The check for an
        // empty store keeps that index from wrapping below zero.
        return Outcome{state->recording, state->total_x, state->total_y, store->size(),
                       store->size() != 0 ? store->newest(store->size() - 1).total_x : 0.0,
                       store->size() != 0 ? store->newest(store->size() - 1).total_y : 0.0};
    };
    const Outcome eager = run(true);
    const Outcome starved = run(false);
    EXPECT_TRUE(eager.recording);
    EXPECT_EQ(eager.x, 2.0);
    EXPECT_EQ(eager.passes, 2u) << "the third recording still runs";
    EXPECT_EQ(eager.first_pass_x, 297.0);
    EXPECT_EQ(eager.first_pass_y, -38.0);
    EXPECT_EQ(starved.recording, eager.recording);
    EXPECT_EQ(starved.x, eager.x);
    EXPECT_EQ(starved.y, eager.y);
    EXPECT_EQ(starved.passes, eager.passes);
    EXPECT_EQ(starved.first_pass_x, eager.first_pass_x);
    EXPECT_EQ(starved.first_pass_y, eager.first_pass_y);
}

TEST_F(RecordingStep, held_key_toggles_once_and_its_release_never_toggles) {
    press(kF1);  // auto-repeat produces no further down events
    EXPECT_TRUE(step());
    EXPECT_TRUE(state->recording);

    release(kF1);
    // The release is drained but changes neither state nor totals, so no frame is asked for.
    EXPECT_FALSE(step());
    EXPECT_TRUE(state->recording);

    press(kF2);
    release(kF2);
    EXPECT_FALSE(step()) << "other keys do not toggle";
    EXPECT_TRUE(state->recording);
    EXPECT_EQ(sounds(), Sounds{kStartSound});
}

TEST_F(RecordingStep, modifier_codes_match_both_sides_and_sided_codes_only_their_own) {
    // 16, 17 and 18 are the Windows codes for Shift, Ctrl and Alt without a side; 160 to 165 are
    // their left and right keys. A key without a side matches the two events of its own modifier.
    // An event that carries 16 itself does not match, so events have to arrive with sided codes.
    const struct {
        std::uint16_t recording_key;
        std::uint16_t vkey;
        bool toggles;
    } cases[] = {
        {16, 160, true},   {16, 161, true},   {16, 162, false}, {16, 16, false},
        {17, 162, true},   {17, 163, true},   {17, 160, false}, {17, 164, false},
        {18, 164, true},   {18, 165, true},   {18, 163, false},
        {160, 160, true},  {160, 161, false}, {161, 161, true}, {161, 160, false},
        {162, 162, true},  {162, 163, false}, {163, 163, true}, {163, 162, false},
        {164, 164, true},  {164, 165, false}, {165, 165, true}, {165, 164, false},
        {kF1, kF1, true},  {kF1, kF2, false}, {254, 254, true}, {1, 1, true},
    };
    for (const auto& c : cases) {
        // A new state for each case, since a toggle left over from the case before would turn the
        // expected start into a stop.
        auto fresh = std::make_unique<RecordingState>();
        auto handoff = std::make_unique<InputHandoff>();
        handoff->stream.push_key(0, KeyEvent{c.vkey, 0, 0, 1});
        const bool toggled = recording_step(*fresh, *handoff, c.recording_key, nullptr);
        EXPECT_EQ(toggled, c.toggles) << "key " << c.recording_key << " event " << c.vkey;
        EXPECT_EQ(fresh->recording, c.toggles) << "key " << c.recording_key << " event " << c.vkey;
        // The match function is asked directly as well, so that it and the step cannot come to
        // different answers.
        EXPECT_EQ(matches_recording_key(c.recording_key, c.vkey), c.toggles);
    }
}

TEST_F(RecordingStep, the_key_and_what_the_step_applied_are_told_to_the_listener) {
    // 0 stands until the first step; after that each step publishes the key it was given, even one
    // that toggles nothing.
    EXPECT_EQ(input->recording_key.load(), 0u);
    press(kF2);
    EXPECT_FALSE(step(kF1));
    EXPECT_EQ(input->recording_key.load(), kF1);
    press(kF2);
    EXPECT_TRUE(step(kF2));
    EXPECT_TRUE(state->recording);
    EXPECT_EQ(input->recording_key.load(), kF2);
    // The lowest bit says whether a recording runs and the rest counts the keys applied: two keys
    // while recording give 5. The first press counts although it was not the recording key. The
    // release that follows makes it 7.
    EXPECT_EQ(input->applied_keys.load(), (2u << 1) | 1u) << "two keys applied, recording";
    release(kF2);
    step(kF2);
    EXPECT_EQ(input->applied_keys.load(), (3u << 1) | 1u);
}

TEST_F(RecordingStep, movement_while_idle_is_discarded_and_never_reaches_a_later_recording) {
    // A step drains idle movement and drops it. If it stayed in the stream or in a running sum,
    // the recording below would start at (50, -60) instead of zero.
    sample(50, -60);
    EXPECT_FALSE(step());
    EXPECT_EQ(state->total_x, 0.0);

    press(kF1);
    EXPECT_TRUE(step());
    EXPECT_EQ(state->total_x, 0.0);
    EXPECT_EQ(state->total_y, 0.0);
    sample(1, 1);
    EXPECT_TRUE(step());
    EXPECT_EQ(state->total_x, 1.0);
    EXPECT_EQ(state->total_y, 1.0);
}

TEST_F(RecordingStep, signed_counts_are_summed_beyond_32_bits) {
    press(kF1);
    step();
    sample(-5, 0);
    EXPECT_TRUE(step());
    EXPECT_EQ(state->total_x, -5.0);

    // Two samples at the 32-bit limits give 4,294,967,289 on x, after the -5, and -4,294,967,296
    // on y. A double holds whole numbers of this size exactly, so the sums can be compared for
    // equality.
    const std::int64_t max = std::numeric_limits<std::int32_t>::max();
    const std::int64_t min = std::numeric_limits<std::int32_t>::min();
    for (int i = 0; i < 2; ++i) sample(max, min);
    EXPECT_TRUE(step());
    EXPECT_EQ(state->total_x, -5.0 + 2.0 * static_cast<double>(max));
    EXPECT_EQ(state->total_y, 2.0 * static_cast<double>(min));
}

// The player is optional: without one the step toggles as usual and just plays nothing.
TEST_F(RecordingStep, null_player_still_toggles) {
    press(kF1);
    EXPECT_TRUE(recording_step(*state, *input, kF1, nullptr));
    EXPECT_TRUE(state->recording);
    press(kF1);
    EXPECT_TRUE(recording_step(*state, *input, kF1, nullptr));
    EXPECT_FALSE(state->recording);
    EXPECT_EQ(sounds(), Sounds{});
}

// Passes kept by the step, stamped by the reads of a 10 MHz clock.
class PassCaptureStep : public RecordingStep {
protected:
    // Builds the capture anew for each step, so a test can change the mode between the start and
    // the stop of a recording. The 20 is the calibration distance in centimetres.
    bool step_in(MeasureMode mode = MeasureMode::calibration) {
        const PassCapture capture{store.get(), mode, 20, kTicksPerSecond};
        return recording_step(*state, *input, kF1, &record_sound, capture);
    }
    // Sets the clock to an absolute time instead of adding to it, so the ticks can come before the
    // start press or leave gaps.
    void sample_at(std::int64_t ticks, std::int64_t dx, std::int64_t dy, std::uint32_t records,
                   std::uint8_t flags = 0) {
        now = ticks;
        sample(dx, dy, records, flags);
    }
    // Press and release share one tick. The release toggles nothing, so one call is one start or
    // one stop.
    void press_at(std::int64_t ticks) {
        now = ticks;
        key(kF1, 1);
        key(kF1, 0);
    }

    // The number is how many trace samples the store may keep. Tests that need a cut trace give a
    // smaller one.
    std::unique_ptr<PassStore> store = std::make_unique<PassStore>(1024);
};

TEST_F(PassCaptureStep, a_recording_that_moved_becomes_one_pass_timed_by_its_presses_with_its_trace) {
    sample_at(-5 * kMillisecond, 5, 0, 7);  // before the start press: not the pass's
    press_at(0);
    // 40 reads of 2 reports, 10 ms apart, taken by four steps.
    for (int s = 0; s < 4; ++s) {
        // The reads fall at 10, 20 and so on up to 400 ms. A step comes after each ten, so totals,
        // report count and trace have to carry on over four steps as one recording.
        for (int i = 1; i <= 10; ++i) sample_at((s * 10 + i) * 10 * kMillisecond, 10, -3, 2);
        step_in();
    }
    press_at(410 * kMillisecond);
    sample_at(412 * kMillisecond, 1000, 1000, 50);  // after the stop press: not the pass's
    EXPECT_TRUE(step_in());

    ASSERT_EQ(store->size(), 1u);
    EXPECT_EQ(state->passes_added, 1u);
    const Pass& pass = store->newest(0);
    EXPECT_EQ(pass.number, 1u);
    EXPECT_EQ(pass.mode, MeasureMode::calibration);
    EXPECT_EQ(pass.total_x, 400.0);
    EXPECT_EQ(pass.total_y, -120.0);
    EXPECT_EQ(pass.calibration_distance_cm, 20);
    // From the start press at 0 to the stop press at 410 ms, although the reads span only 390 ms.
    EXPECT_DOUBLE_EQ(pass.duration_seconds, 0.41);
    EXPECT_EQ(pass.report_count, 80u);
    ASSERT_TRUE(pass.rate.has_value());
    // 78 reports after the first read over 390 ms.
    EXPECT_DOUBLE_EQ(pass.rate->hertz, 200.0);
    EXPECT_EQ(pass.rate->nearest_common_hertz, 250u);

    EXPECT_EQ(pass.trace, TraceKeep::kept);
    EXPECT_EQ(pass.trace_samples, 40u);
    const std::span<const TraceSample> trace = store->trace(pass.number);
    ASSERT_EQ(trace.size(), 40u);
    EXPECT_EQ(trace.front().ticks, 10 * kMillisecond);
    EXPECT_EQ(trace.back().ticks, 400 * kMillisecond);
    // The trace must add up to the pass's own totals: no sample from before the start or after the
    // stop, and none lost between steps.
    std::int64_t x = 0, y = 0;
    for (const TraceSample& t : trace) {
        x += t.dx;
        y += t.dy;
        EXPECT_EQ(t.records, 2u);
    }
    EXPECT_EQ(x, 400);
    EXPECT_EQ(y, -120);
}

TEST_F(PassCaptureStep, a_start_forgets_the_reads_of_the_recording_before) {
    // Two passes, two seconds apart: the second one's rate must not span the pause.
    press_at(0);
    for (int i = 1; i <= 30; ++i) sample_at(i * 10 * kMillisecond, 1, 0, 1);
    press_at(310 * kMillisecond);
    step_in();
    press_at(2310 * kMillisecond);
    for (int i = 1; i <= 30; ++i) sample_at(2310 * kMillisecond + i * 10 * kMillisecond, 1, 0, 1);
    press_at(2620 * kMillisecond);
    step_in();

    ASSERT_EQ(store->size(), 2u);
    const Pass& second = store->newest(0);
    EXPECT_EQ(second.report_count, 30u);
    ASSERT_TRUE(second.rate.has_value());
    // 29 reports after the first over 290 ms give 100 Hz. If the reads of the first pass were
    // still counted, it would be 59 reports over 2.6 s, about 23 Hz.
    EXPECT_DOUBLE_EQ(second.rate->hertz, 100.0);
    EXPECT_EQ(second.trace_samples, 30u);
}

TEST_F(PassCaptureStep, a_recording_without_movement_leaves_no_pass_and_no_trace) {
    // Each sample here lacks something: the counts, the reports or both. Reports in one sample and
    // counts in another do not add up to movement.
    press_at(1);
    sample_at(2, 0, 0, 0);  // a read that moved nothing
    sample_at(3, 0, 0, 4);  // reports without counts: buttons
    sample_at(4, 7, 0, 0);  // counts without reports are no movement either
    sample_at(5, -7, 0, 0);
    press_at(6);
    step_in();
    EXPECT_EQ(store->size(), 0u);
    EXPECT_EQ(state->passes_added, 0u);
    // A trace is begun at the start, before it is known whether anything will move. The stop has
    // to close it and give its room back, or empty recordings would use up the budget.
    EXPECT_EQ(store->traces().used(), 0u);
    EXPECT_FALSE(store->traces().is_open());
}

TEST_F(PassCaptureStep, a_recording_that_went_out_and_came_back_is_a_pass_with_its_trace_and_its_return) {
    press_at(0);
    std::int64_t t = 0;
    for (int i = 0; i < 100; ++i) sample_at(t += kMillisecond, 10, 0, 1);
    for (int i = 0; i < 100; ++i) sample_at(t += kMillisecond, -10, 0, 1);
    press_at(t + kMillisecond);
    step_in();
    ASSERT_EQ(store->size(), 1u);
    const Pass& pass = store->newest(0);
    EXPECT_TRUE(no_net_distance(pass));
    EXPECT_EQ(pass.trace, TraceKeep::kept);
    EXPECT_EQ(store->trace(pass.number).size(), 200u);
    EXPECT_TRUE(pass.judgement.judged);
    // Start and end coincide, so there is no line from one to the other to measure the path
    // against.
    EXPECT_FALSE(pass.judgement.has_line);
    EXPECT_TRUE(never_in_calibration_statistics(pass));
    EXPECT_EQ(calibration_statistics(std::span(&pass, 1), true).all.n, 0u) << "not even when flagged ones count";
    const std::optional<ReturnError> back = return_error(pass);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->net_counts, 0.0);
    // 200 reads of 10 counts make 2000 travelled, and half of that is the way out.
    EXPECT_EQ(back->way_out_counts, 1000.0);
}

// The trace's times count from the start press: its press, not its release, the first sample
// or the stop before it.
TEST_F(PassCaptureStep, a_pass_carries_the_ticks_of_the_read_that_found_its_start_press) {
    // Gives the press and its release different times, unlike press_at, so the test can tell which
    // of them became the start.
    const auto tap = [this](std::int64_t down, std::int64_t up) {
        now = down;
        key(kF1, 1);
        now = up;
        key(kF1, 0);
    };
    // The odd 3 ticks belong to the press alone. A start taken from the release, the first sample
    // or a rounded time would not match.
    tap(7 * kMillisecond + 3, 8 * kMillisecond);
    sample_at(9 * kMillisecond, 2, 0, 1);
    tap(20 * kMillisecond, 21 * kMillisecond);
    step_in();
    tap(22 * kMillisecond + 1, 23 * kMillisecond);
    sample_at(25 * kMillisecond, -2, 0, 1);
    tap(30 * kMillisecond, 31 * kMillisecond);
    step_in();

    ASSERT_EQ(store->size(), 2u);
    EXPECT_EQ(store->newest(1).start_ticks, 7 * kMillisecond + 3);
    EXPECT_EQ(store->newest(0).start_ticks, 22 * kMillisecond + 1);
}

// The second recording starts in a measurement step but stops in a calibration step, and becomes a
// calibration pass: the mode that counts is the one given to the step that finds the stop.
TEST_F(PassCaptureStep, each_stop_keeps_its_own_pass_in_the_mode_in_force) {
    press_at(0);
    step_in(MeasureMode::measurement);
    sample_at(kMillisecond, 3, 4, 1);
    step_in(MeasureMode::measurement);
    // A stop and a start on the same tick. The first pass must be stored before the start clears
    // the totals and opens a new trace.
    press_at(3 * kMillisecond);  // stop and start again in one step
    press_at(3 * kMillisecond);
    sample_at(4 * kMillisecond, -6, 0, 1);
    step_in(MeasureMode::measurement);
    press_at(6 * kMillisecond);
    step_in(MeasureMode::calibration);

    ASSERT_EQ(store->size(), 2u);
    EXPECT_EQ(store->newest(1).mode, MeasureMode::measurement);
    EXPECT_EQ(store->newest(1).length, 5.0);
    EXPECT_EQ(store->newest(1).report_count, 1u);
    EXPECT_FALSE(store->newest(1).rate.has_value()) << "one report is too few for a rate";
    EXPECT_EQ(store->newest(0).mode, MeasureMode::calibration);
    EXPECT_EQ(store->newest(0).total_x, -6.0);
    EXPECT_DOUBLE_EQ(store->newest(0).duration_seconds, 0.003);
    EXPECT_EQ(store->trace(1).size(), 1u);
    EXPECT_EQ(store->trace(2).size(), 1u);
}

TEST_F(PassCaptureStep, a_pass_knows_its_devices_its_absolute_input_and_whether_it_ran_in_the_background) {
    struct Case {
        const char* what;
        std::vector<std::uint8_t> devices;      // of the samples with movement, in order
        bool absolute;                          // an absolute-only read among them
        // One entry more than devices has, because the stop press gets a step of its own after the
        // samples.
        std::vector<bool> foreground_at_steps;  // one step per sample, then the stop's
        std::uint16_t mask;
        bool mixed;
        bool background;
    };
    // Device n sets bit n of the mask, up to device 8, the ninth, which stands for itself and the
    // ones after it. One step behind another window is enough to mark the pass, be it in the
    // middle or at the stop.
    const Case cases[] = {
        {"one device, in front", {2, 2, 2}, false, {true, true, true, true}, 0b100, false, false},
        {"two devices", {0, 1, 0}, false, {true, true, true, true}, 0b011, true, false},
        {"the ninth and later share one", {8, 8}, true, {true, true, true}, 0b1'0000'0000, false, false},
        {"behind another window for a step", {0, 0, 0}, false, {true, false, true, true}, 0b1, false, true},
        {"behind at the stop", {0}, false, {true, false}, 0b1, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        state = std::make_unique<RecordingState>();
        store = std::make_unique<PassStore>(64);
        // The start press is taken by step_in, which leaves the foreground at its default; the
        // cases that stay in front rely on that default not marking the pass.
        press_at(0);
        step_in();
        std::int64_t t = 0;
        for (std::size_t i = 0; i < c.devices.size(); ++i) {
            InputEntry e;
            e.ticks = t += kMillisecond;
            e.dx = 3;
            e.records = 1;
            e.device = c.devices[i];
            input->stream.push_sample(e);
            // An absolute read has no counts and no reports, just its flag. It marks the pass as
            // having ignored something but adds neither movement nor a device.
            if (c.absolute && i == 0) {
                InputEntry absolute;
                absolute.ticks = t;
                absolute.flags = kSampleAbsolute;
                input->stream.push_sample(absolute);
            }
            recording_step(*state, *input, kF1, nullptr,
                           PassCapture{store.get(), MeasureMode::measurement, 0, kTicksPerSecond, 800,
                                       c.foreground_at_steps[i]});
        }
        press_at(t + kMillisecond);
        recording_step(*state, *input, kF1, nullptr,
                       PassCapture{store.get(), MeasureMode::measurement, 0, kTicksPerSecond, 800,
                                   c.foreground_at_steps.back()});
        ASSERT_EQ(store->size(), 1u);
        const Pass& pass = store->newest(0);
        EXPECT_EQ(pass.devices, c.mask);
        EXPECT_EQ(mixed_devices(pass), c.mixed);
        // A mixed pass has no single device to name, so the result is empty rather than the first
        // of the two.
        EXPECT_EQ(only_device(pass).has_value(), !c.mixed);
        EXPECT_EQ(pass.absolute_ignored, c.absolute);
        EXPECT_EQ(pass.background, c.background);
        // The recording did move and left a pass, so the absolute read is not the reason for an
        // empty result.
        EXPECT_FALSE(stopped_on_absolute_input(*state));
    }
}

TEST_F(PassCaptureStep, a_pass_that_starts_and_stops_within_one_step_behind_another_window_ran_in_the_background) {
    press_at(0);
    sample_at(kMillisecond, 40, 0, 1);
    press_at(2 * kMillisecond);
    // One step covers start, movement and stop, so the window's state has to be taken in when the
    // start is found and not just at later steps.
    recording_step(*state, *input, kF1, nullptr,
                   PassCapture{store.get(), MeasureMode::measurement, 0, kTicksPerSecond, 800, false});
    ASSERT_EQ(store->size(), 1u);
    EXPECT_TRUE(store->newest(0).background) << "the start itself was made behind";
}

// A stall long enough to fill the ring and the backlog: the listener drops a key change, and a
// second device's counts fold into the first's sample.
class StalledStep : public PassCaptureStep {
protected:
    // Samples of devices 0 and 1 in turn, then key changes of another key with a sample after
    // each until one is dropped.
    void stall_until_a_key_is_dropped() {
        // Nothing drains the stream here, so the ring fills first and then the backlog. Devices
        // take turns so that folding has to join samples of both.
        for (std::uint64_t i = 0; i < InputStream::kCapacity + InputStream::kBacklog; ++i) {
            InputEntry e;
            e.ticks = ++now;
            e.dx = 1;
            e.records = 1;
            e.device = static_cast<std::uint8_t>(i % 2);
            input->stream.push_sample(e);
            pushed_x += 1;
        }
        // The count of dropped keys runs on over the life of the stream, so a second stall must
        // compare with the value it began with, not with zero.
        const std::uint64_t dropped = input->stream.dropped_keys();
        while (input->stream.dropped_keys() == dropped) {
            ++now;
            // Not the recording key, so these presses cannot start or stop anything; what matters
            // is that one of them gets lost.
            key(0x41, 1);
            sample(1, 0);
            pushed_x += 1;
        }
    }
    // Steps as the UI thread would once it runs again, the listener flushing between them.
    void catch_up() {
        do {
            step_in(MeasureMode::measurement);
            input->stream.flush();
        } while (input->stream.backlog_size() != 0);
        step_in(MeasureMode::measurement);
    }

    std::int64_t pushed_x = 0;
};

TEST_F(StalledStep, the_pass_a_key_is_lost_in_or_else_the_next_one_says_keys_lost_and_a_folded_device_makes_it_mixed) {
    press_at(++now);
    step_in(MeasureMode::measurement);
    stall_until_a_key_is_dropped();
    catch_up();
    press_at(++now);
    step_in(MeasureMode::measurement);
    ASSERT_EQ(store->size(), 1u);
    const Pass& first = store->newest(0);
    // Folding joins samples but keeps their sums. The total still equals all that was pushed,
    // although keys were lost and the samples no longer stand one by one.
    EXPECT_EQ(first.total_x, static_cast<double>(pushed_x)) << "no count lost";
    EXPECT_TRUE(first.keys_lost);
    EXPECT_TRUE(mixed_devices(first)) << "device 1 folded into device 0's sample";
    EXPECT_EQ(pass_flags(first) & (kFlagKeysLost | kFlagMixedDevices), kFlagKeysLost | kFlagMixedDevices);

    // Lost while idle: the next pass says so, and the one after it is clean of it.
    stall_until_a_key_is_dropped();
    catch_up();
    // The first of the two passes carries the loss that happened while idle; storing it must clear
    // the mark, so the second has none.
    for (int pass = 0; pass < 2; ++pass) {
        press_at(++now);
        sample_at(++now, 5, 0, 1);
        press_at(++now);
        step_in(MeasureMode::measurement);
    }
    ASSERT_EQ(store->size(), 3u);
    EXPECT_TRUE(store->newest(1).keys_lost);
    EXPECT_FALSE(store->newest(0).keys_lost);
    EXPECT_FALSE(mixed_devices(store->newest(0)));
}

TEST_F(PassCaptureStep, absolute_input_alone_leaves_no_pass_and_says_so_until_the_next_start) {
    press_at(0);
    InputEntry absolute;
    absolute.ticks = kMillisecond;
    // Counts and reports stay zero, so this read alone cannot make a pass. It does let the state
    // tell "only absolute input came" from "nothing came".
    absolute.flags = kSampleAbsolute;
    input->stream.push_sample(absolute);
    press_at(2 * kMillisecond);
    step_in();
    EXPECT_EQ(store->size(), 0u);
    EXPECT_TRUE(stopped_on_absolute_input(*state));
    press_at(3 * kMillisecond);
    step_in();
    EXPECT_FALSE(stopped_on_absolute_input(*state)) << "a new recording clears it";
    // This recording also leaves no pass, but it saw no absolute read, so the message must not
    // come back.
    press_at(4 * kMillisecond);
    step_in();
    EXPECT_FALSE(stopped_on_absolute_input(*state)) << "a recording with nothing at all is not absolute input";
}

TEST_F(PassCaptureStep, the_interval_figures_come_from_the_kept_trace) {
    press_at(0);
    for (int i = 1; i <= 100; ++i) sample_at(i * kMillisecond, 1, 0, 1);
    press_at(101 * kMillisecond);
    step_in();
    ASSERT_EQ(store->size(), 1u);
    ASSERT_TRUE(store->newest(0).intervals.has_value());
    EXPECT_NEAR(store->newest(0).intervals->median_ms, 1.0, 1e-6);
    // 100 reads have 99 gaps between them; the first read has none before it.
    EXPECT_EQ(store->newest(0).intervals->reports, 99u);
}

// Each pass counts its reports timed singly: samples of one report that the listener marked,
// never a sample of several, nor one the stream folded while the UI thread was away.
TEST_F(PassCaptureStep, a_pass_counts_its_reports_timed_singly_and_never_a_folded_one) {
    const auto push = [&](std::uint32_t records, std::uint8_t flags) {
        InputEntry e;
        e.ticks = ++now;
        e.dx = 1;
        e.records = records;
        e.flags = flags;
        input->stream.push_sample(e);
    };
    struct Case {
        const char* what;
        std::uint32_t singly;   // samples of one report timed singly
        std::uint32_t batched;  // samples of three reports
        std::uint64_t reports;
        std::uint64_t timed_singly;
    };
    // In the last case 27 single samples and one of three reports make 30 reports, of which 27
    // were timed singly. The batch cannot count, as its reports share one time.
    const Case cases[] = {
        {"single reports", 30, 0, 30, 30},
        {"batches", 0, 10, 30, 0},
        {"both", 27, 1, 30, 27},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        press_at(++now);
        for (std::uint32_t i = 0; i < c.singly; ++i) push(1, kSampleTimedSingly);
        for (std::uint32_t i = 0; i < c.batched; ++i) push(3, 0);
        press_at(++now);
        step_in();
        EXPECT_EQ(store->newest(0).report_count, c.reports);
        EXPECT_EQ(store->newest(0).reports_timed_singly, c.timed_singly);
    }

    // Every sample marked, but the ring full while the UI thread was away: what had to wait was
    // folded into one sample and counts for none.
    press_at(++now);
    // Takes the start press out of the ring first, so that exactly kCapacity samples fit before
    // the rest have to wait.
    step_in();
    for (std::uint64_t i = 0; i < InputStream::kCapacity + 5; ++i) push(1, kSampleTimedSingly);
    step_in();
    // Moves the folded sample into the ring that the step has just emptied, ahead of the stop
    // press, so it still belongs to this pass.
    input->stream.flush();
    press_at(++now);
    step_in();
    const Pass& stalled = store->newest(0);
    EXPECT_EQ(stalled.report_count, InputStream::kCapacity + 5);
    EXPECT_EQ(stalled.reports_timed_singly, InputStream::kCapacity) << "the five behind the full ring folded";
}

// One report's counts always fit a trace sample; a fold whose sum does not becomes samples of
// its time holding every count, one report each but the last.
TEST(TraceSamples, a_sample_beyond_32_bits_is_kept_whole_as_several_of_its_time) {
    constexpr std::int64_t kMax = 2147483647;
    constexpr std::int64_t kMin = -2147483647 - 1;
    struct Case {
        const char* what;
        std::int64_t dx, dy;
        std::uint32_t records;
        std::size_t pieces;
    };
    // One past the limit with two reports becomes two samples. Three times the limit on both axes
    // becomes three, each filled to the edge. A sample without reports still gives one piece, so
    // an absolute read is not lost from the trace.
    const Case cases[] = {
        {"fits", -5, 7, 3, 1},
        {"at the edges", kMax, kMin, 2, 1},
        {"one past on x", kMax + 1, 0, 2, 2},
        {"both past, three reports", 3 * kMax, 3 * kMin, 3, 3},
        {"no records (absolute only)", 0, 0, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        InputEntry e;
        e.ticks = 42;
        e.dx = c.dx;
        e.dy = c.dy;
        e.records = c.records;
        e.largest_dx = 9;
        e.flags = kSampleFolded;
        e.device = 2;
        std::vector<TraceSample> pieces;
        trace_samples_of(e, [&](const TraceSample& t) noexcept { pieces.push_back(t); });
        ASSERT_EQ(pieces.size(), c.pieces);
        // Summed in 64 bits, because the whole is what did not fit in 32. Time, flags, device and
        // largest_dx are copied to each piece, not divided among them.
        std::int64_t dx = 0, dy = 0;
        std::uint32_t records = 0;
        for (const TraceSample& t : pieces) {
            dx += t.dx;
            dy += t.dy;
            records += t.records;
            EXPECT_EQ(t.ticks, 42);
            EXPECT_EQ(t.largest_dx, 9u);
            EXPECT_EQ(t.flags, kSampleFolded);
            EXPECT_EQ(t.device, 2);
        }
        EXPECT_EQ(dx, c.dx);
        EXPECT_EQ(dy, c.dy);
        EXPECT_EQ(records, c.records);
    }
}

TEST_F(PassCaptureStep, without_a_store_nothing_is_kept_and_the_stream_is_still_drained) {
    press_at(1);
    sample_at(2, 2, 2, 5);
    press_at(3);
    EXPECT_TRUE(recording_step(*state, *input, kF1, nullptr));
    EXPECT_EQ(state->passes_added, 0u);
    EXPECT_EQ(state->total_x, 2.0);
    // The stream has to be empty even though no pass was kept, or old entries would pile up until
    // the ring was full.
    EXPECT_EQ(input->stream.drain([](const InputEntry&) noexcept {}), 0u);
}

// Constant initialisation is what lets the listener start before main; this fails to compile
// if the state ever needs a dynamic initialiser.
constinit RecordingState g_constant_initialised{};

// Compares floating-point fields for exact equality: both passes should come from the same
// computation on the same samples, so even a rounding difference means that the paths have parted.
// Each optional is checked for presence before its fields are read. A field added to Pass needs a
// line here, or a difference in it would go unnoticed. The number is left out, since the store
// assigns it.
void expect_same_pass(const Pass& live, const Pass& made, const char* name) {
    SCOPED_TRACE(name);
    EXPECT_EQ(made.mode, live.mode);
    EXPECT_EQ(made.total_x, live.total_x);
    EXPECT_EQ(made.total_y, live.total_y);
    EXPECT_EQ(made.length, live.length);
    EXPECT_EQ(made.direction_degrees, live.direction_degrees);
    EXPECT_EQ(made.duration_seconds, live.duration_seconds);
    EXPECT_EQ(made.start_ticks, live.start_ticks);
    EXPECT_EQ(made.report_count, live.report_count);
    EXPECT_EQ(made.reports_timed_singly, live.reports_timed_singly);
    ASSERT_EQ(made.rate.has_value(), live.rate.has_value());
    if (live.rate) {
        EXPECT_EQ(made.rate->hertz, live.rate->hertz);
        EXPECT_EQ(made.rate->uncertainty_percent, live.rate->uncertainty_percent);
        EXPECT_EQ(made.rate->nearest_common_hertz, live.rate->nearest_common_hertz);
    }
    EXPECT_EQ(made.calibration_distance_cm, live.calibration_distance_cm);
    EXPECT_EQ(made.reference_dpi, live.reference_dpi);
    EXPECT_EQ(made.trace, live.trace);
    EXPECT_EQ(made.trace_samples, live.trace_samples);
    EXPECT_EQ(made.devices, live.devices);
    EXPECT_EQ(made.absolute_ignored, live.absolute_ignored);
    EXPECT_EQ(made.background, live.background);
    EXPECT_EQ(made.keys_lost, live.keys_lost);
    ASSERT_EQ(made.intervals.has_value(), live.intervals.has_value());
    if (live.intervals) {
        EXPECT_EQ(made.intervals->median_ms, live.intervals->median_ms);
        EXPECT_EQ(made.intervals->p99_ms, live.intervals->p99_ms);
        EXPECT_EQ(made.intervals->within_25_percent, live.intervals->within_25_percent);
        EXPECT_EQ(made.intervals->reports, live.intervals->reports);
    }
    const PassJudgement& a = live.judgement;
    const PassJudgement& b = made.judgement;
    EXPECT_EQ(b.judged, a.judged);
    EXPECT_EQ(b.has_line, a.has_line);
    EXPECT_EQ(b.has_mean_speed, a.has_mean_speed);
    EXPECT_EQ(b.has_peak_speed, a.has_peak_speed);
    EXPECT_EQ(b.largest_distance, a.largest_distance);
    EXPECT_EQ(b.path_ratio, a.path_ratio);
    EXPECT_EQ(b.mean_speed, a.mean_speed);
    EXPECT_EQ(b.peak_speed, a.peak_speed);
    EXPECT_EQ(b.travelled, a.travelled);
    EXPECT_EQ(b.flags, a.flags);
    EXPECT_EQ(b.pause_at, a.pause_at);
    EXPECT_EQ(b.spike_at, a.spike_at);
    EXPECT_EQ(b.saturated_from, a.saturated_from);
    EXPECT_EQ(b.saturated_to, a.saturated_to);
    EXPECT_EQ(pass_flags(made), pass_flags(live));
}

// A reader that has a pass's kept samples and the facts of its recording makes the very pass the
// live step made, through the one function that makes passes.
TEST_F(PassCaptureStep, the_pass_made_from_kept_samples_and_facts_is_the_one_the_recording_left) {
    struct Read {
        std::int32_t dx, dy;
        std::uint32_t records;
        // Repeats the read this many times, so a case can be written as a few groups.
        int count;
        std::uint8_t flags = 0;
    };
    struct Case {
        const char* name;
        std::size_t budget;  // samples the store keeps
        std::vector<Read> reads;
        TraceKeep keep;
    };
    // With room for 8 samples, 30 or 35 reads leave a cut trace; with 1024 all of them stay. Where
    // a trace is cut, the kept samples no longer add up to the recording.
    const Case cases[] = {
        {"whole trace", 1024, {{10, -3, 2, 40}}, TraceKeep::kept},
        {"cut trace", 8, {{10, -3, 2, 30}}, TraceKeep::cut},
        {"timed singly, whole", 1024, {{3, 1, 1, 30, kSampleTimedSingly}, {3, 1, 2, 5}}, TraceKeep::kept},
        {"timed singly, cut", 8, {{3, 1, 1, 30, kSampleTimedSingly}, {3, 1, 2, 5}}, TraceKeep::cut},
        {"out and back", 1024, {{12, 0, 2, 20}, {-12, 0, 2, 20}}, TraceKeep::kept},
        {"too few reports", 1024, {{5, 1, 1, 3}, {0, 0, 0, 1}}, TraceKeep::kept},
        {"a pause and a spike", 1024, {{4, 0, 1, 30}, {400, 0, 1, 1}, {4, 0, 1, 30}}, TraceKeep::kept},
    };
    for (const Case& c : cases) {
        state = std::make_unique<RecordingState>();
        store = std::make_unique<PassStore>(c.budget);
        std::vector<TraceSample> recorded;
        const std::int64_t start = 7 * kMillisecond;
        press_at(start);
        step_in();
        std::int64_t t = start;
        for (const Read& read : c.reads) {
            for (int i = 0; i < read.count; ++i) {
                // A gap of 120 ms before the last tenth: a pause for the reads that come at 1 ms.
                t += (read.count > 20 && i == read.count - 3) ? 120 * kMillisecond : kMillisecond;
                sample_at(t, read.dx, read.dy, read.records, read.flags);
                // Keeps the full list next to the store, since a store with a small budget forgets
                // what add_up needs for the totals of a cut trace.
                recorded.push_back(TraceSample{t, read.dx, read.dy, read.records, 0, 0, read.flags, 0});
            }
            step_in();
        }
        const std::int64_t stop = t + 2 * kMillisecond;
        press_at(stop);
        step_in();
        ASSERT_EQ(store->size(), 1u) << c.name;
        const Pass live = store->newest(0);
        ASSERT_EQ(live.trace, c.keep) << c.name;
        // A view into the store, which is replaced at the next case; it has to be used up before
        // then.
        const std::span<const TraceSample> kept = store->trace(live.number);

        RecordingFacts facts;
        facts.mode = MeasureMode::calibration;
        facts.calibration_distance_cm = 20;
        facts.start_ticks = start;
        facts.stop_ticks = stop;
        facts.ticks_per_second = kTicksPerSecond;
        // The samples were pushed without a device number, so they came from device 0, the lowest
        // bit.
        facts.devices = 0b1;
        // Only what a cut trace lost is handed over; otherwise the kept samples add up to it.
        if (c.keep == TraceKeep::cut) facts.whole = add_up(recorded);
        const std::optional<Pass> made = make_pass(kept, facts);
        ASSERT_TRUE(made) << c.name;
        // Follows the order of a live recording: open the trace, append the samples, add the pass.
        // The comparison uses the stored pass and not made itself, because adding is the last step
        // for the live one as well.
        const auto reread = std::make_unique<PassStore>(1024);
        reread->open_trace();
        for (const TraceSample& sample : kept) reread->append_trace(sample);
        reread->add(*made, kTicksPerSecond);
        expect_same_pass(live, reread->newest(0), c.name);
    }
}

TEST(MakePass, samples_that_never_moved_make_no_pass_and_facts_of_a_cut_trace_win_over_its_samples) {
    RecordingFacts facts;
    // At 1000 ticks per second, a stop at 500 makes a recording of half a second.
    facts.ticks_per_second = 1000;
    facts.stop_ticks = 500;
    const TraceSample still[] = {{1, 0, 0, 1, 0, 0, 0, 0}, {2, 3, 0, 0, 0, 0, 0, 0}};
    EXPECT_FALSE(make_pass(still, facts)) << "counts without reports, reports without counts";
    const TraceSample moved[] = {{1, 3, 4, 1, 3, 4, 0, 0}};
    const std::optional<Pass> from_samples = make_pass(moved, facts);
    ASSERT_TRUE(from_samples);
    EXPECT_EQ(from_samples->length, 5.0);
    EXPECT_EQ(from_samples->report_count, 1u);
    // The same single sample is handed over again, but now with totals of (30, 40) and 25 reports.
    // The totals win, so the length is 50 and not 5, and their mere presence marks the trace as
    // cut.
    facts.whole = RecordingTotals{30.0, 40.0, BatchStamps{}, true, 0};
    facts.whole->batches.add_batch(1, 25);
    const std::optional<Pass> cut = make_pass(moved, facts);
    ASSERT_TRUE(cut);
    EXPECT_EQ(cut->length, 50.0);
    EXPECT_EQ(cut->report_count, 25u);
    EXPECT_EQ(cut->trace, TraceKeep::cut);
}

// The other tests create states of their own and leave this one alone; a test that stepped the
// shared instance would break the zero checks here.
TEST(ProcessRecordingState, is_one_zeroed_instance) {
    EXPECT_FALSE(g_constant_initialised.recording);
    RecordingState& a = process_recording_state();
    RecordingState& b = process_recording_state();
    EXPECT_EQ(&a, &b);
    EXPECT_FALSE(a.recording);
    EXPECT_EQ(a.total_x, 0.0);
    EXPECT_EQ(a.total_y, 0.0);
}

}  // namespace
}  // namespace vantrel

#include "core/recording.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <limits>
#include <memory>
#include <vector>

namespace vantrel {
namespace {

constexpr std::uint16_t kF1 = 0x70;
constexpr std::uint16_t kF2 = 0x71;

// Records the sounds a step plays, in order.
struct SoundLog {
    static constexpr std::size_t kMax = 16;
    std::uint32_t calls[kMax];
    std::size_t count;
    std::size_t dropped;
};
SoundLog g_sounds;

void record_sound(std::uint32_t beep_type) noexcept {
    if (g_sounds.count < SoundLog::kMax) {
        g_sounds.calls[g_sounds.count++] = beep_type;
    } else {
        ++g_sounds.dropped;
    }
}

std::vector<std::uint32_t> sounds() {
    EXPECT_EQ(g_sounds.dropped, 0u);
    return std::vector<std::uint32_t>(g_sounds.calls, g_sounds.calls + g_sounds.count);
}

class RecordingStep : public ::testing::Test {
protected:
    void SetUp() override { g_sounds = SoundLog{}; }

    void press(std::uint16_t vkey) { input->key_ring.push(KeyEvent{vkey, 0x3B, 0, 1}); }
    void release(std::uint16_t vkey) { input->key_ring.push(KeyEvent{vkey, 0x3B, 1, 0}); }
    bool step(std::uint16_t key = kF1) { return recording_step(*state, *input, key, &record_sound); }

    // Heap: the ring and the batch are about 16 KB and 8 KB.
    std::unique_ptr<RecordingState> state = std::make_unique<RecordingState>();
    std::unique_ptr<InputHandoff> input = std::make_unique<InputHandoff>();
};

using Sounds = std::vector<std::uint32_t>;

TEST_F(RecordingStep, starts_idle_with_zero_totals) {
    EXPECT_FALSE(state->recording);
    EXPECT_EQ(state->total_x, 0.0);
    EXPECT_EQ(state->total_y, 0.0);
    EXPECT_EQ(input->mouse_delta.peek_word(), 0u);
    EXPECT_EQ(input->key_ring.read_index(), 0u);
    EXPECT_EQ(input->key_ring.write_index(), 0u);
}

TEST_F(RecordingStep, empty_ring_changes_nothing_and_only_movement_while_recording_asks_for_a_frame) {
    EXPECT_FALSE(step());
    EXPECT_FALSE(state->recording);

    state->recording = true;
    EXPECT_FALSE(step()) << "recording without movement needs no frame";
    EXPECT_TRUE(state->recording);

    input->mouse_delta.add(2, 0);
    EXPECT_TRUE(step());
    EXPECT_TRUE(state->recording);
    EXPECT_EQ(sounds(), Sounds{});
}

TEST_F(RecordingStep, press_starts_clearing_old_totals_and_next_press_stops_keeping_them) {
    state->total_x = 17.0;  // result of an earlier recording
    state->total_y = -4.0;
    press(kF1);
    EXPECT_TRUE(step());
    EXPECT_TRUE(state->recording);
    EXPECT_EQ(state->total_x, 0.0);
    EXPECT_EQ(state->total_y, 0.0);
    EXPECT_EQ(sounds(), Sounds{kStartSound});

    input->mouse_delta.add(120, -35);
    EXPECT_TRUE(step());
    release(kF1);
    press(kF1);
    EXPECT_TRUE(step());
    EXPECT_FALSE(state->recording);
    EXPECT_EQ(state->total_x, 120.0);
    EXPECT_EQ(state->total_y, -35.0);
    EXPECT_EQ(sounds(), (Sounds{kStartSound, kStopSound}));
    EXPECT_EQ(kStartSound, 0x40u);
    EXPECT_EQ(kStopSound, 0x10u);
}

TEST_F(RecordingStep, two_presses_in_one_batch_start_and_stop_with_both_sounds) {
    state->total_x = 9.0;
    state->total_y = 9.0;
    press(kF1);
    release(kF1);
    press(kF1);
    release(kF1);
    EXPECT_TRUE(step());
    EXPECT_FALSE(state->recording);
    EXPECT_EQ(state->total_x, 0.0);
    EXPECT_EQ(state->total_y, 0.0);
    EXPECT_EQ(sounds(), (Sounds{kStartSound, kStopSound}));
}

TEST_F(RecordingStep, held_key_toggles_once_and_its_release_never_toggles) {
    press(kF1);  // auto-repeat produces no further down events
    EXPECT_TRUE(step());
    EXPECT_TRUE(state->recording);

    release(kF1);
    EXPECT_FALSE(step());
    EXPECT_TRUE(state->recording);

    press(kF2);
    release(kF2);
    EXPECT_FALSE(step()) << "other keys do not toggle";
    EXPECT_TRUE(state->recording);
    EXPECT_EQ(sounds(), Sounds{kStartSound});
}

TEST_F(RecordingStep, backlog_of_1500_is_worked_off_as_1024_then_476) {
    // Presses of the recording key sit at the last place of the first batch and the first place
    // of the second; every other event is a different key.
    for (int i = 0; i < 1500; ++i) {
        if (i == 1023 || i == 1024) {
            press(kF1);
        } else {
            press(kF2);
        }
    }
    EXPECT_TRUE(step());
    EXPECT_TRUE(state->recording);
    EXPECT_EQ(input->key_ring.read_index(), 1024u);
    EXPECT_EQ(sounds(), Sounds{kStartSound});

    EXPECT_TRUE(step());
    EXPECT_FALSE(state->recording);
    EXPECT_EQ(input->key_ring.read_index(), 1500u);
    EXPECT_EQ(sounds(), (Sounds{kStartSound, kStopSound}));

    EXPECT_FALSE(step());
    EXPECT_EQ(input->key_ring.read_index(), 1500u);
}

TEST_F(RecordingStep, modifier_codes_match_both_sides_and_sided_codes_only_their_own) {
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
        auto fresh = std::make_unique<RecordingState>();
        auto ring = std::make_unique<KeyEventRing>();
        ring->push(KeyEvent{c.vkey, 0, 0, 1});
        const bool toggled = drain_key_events(*fresh, *ring, c.recording_key, nullptr);
        EXPECT_EQ(toggled, c.toggles) << "key " << c.recording_key << " event " << c.vkey;
        EXPECT_EQ(fresh->recording, c.toggles) << "key " << c.recording_key << " event " << c.vkey;
        EXPECT_EQ(matches_recording_key(c.recording_key, c.vkey), c.toggles);
    }
}

TEST_F(RecordingStep, key_is_read_afresh_at_every_step) {
    press(kF2);
    EXPECT_FALSE(step(kF1));
    press(kF2);
    EXPECT_TRUE(step(kF2));
    EXPECT_TRUE(state->recording);
}

TEST_F(RecordingStep, movement_at_the_start_step_counts_and_at_the_stop_step_is_discarded) {
    input->mouse_delta.add(3, 4);
    press(kF1);
    EXPECT_TRUE(step());
    EXPECT_EQ(state->total_x, 3.0);
    EXPECT_EQ(state->total_y, 4.0);

    input->mouse_delta.add(10, 20);
    press(kF1);
    EXPECT_TRUE(step());
    EXPECT_FALSE(state->recording);
    EXPECT_EQ(state->total_x, 3.0);
    EXPECT_EQ(state->total_y, 4.0);
    EXPECT_EQ(input->mouse_delta.peek_word(), 0u) << "the discarded movement is gone";
}

TEST_F(RecordingStep, movement_while_idle_is_discarded_and_never_reaches_a_later_recording) {
    input->mouse_delta.add(50, -60);
    EXPECT_FALSE(step());
    EXPECT_EQ(state->total_x, 0.0);
    EXPECT_EQ(input->mouse_delta.peek_word(), 0u);

    press(kF1);
    EXPECT_TRUE(step());
    EXPECT_EQ(state->total_x, 0.0);
    EXPECT_EQ(state->total_y, 0.0);
    input->mouse_delta.add(1, 1);
    EXPECT_TRUE(step());
    EXPECT_EQ(state->total_x, 1.0);
    EXPECT_EQ(state->total_y, 1.0);
}

TEST_F(RecordingStep, pending_movement_is_read_as_signed_and_summed_beyond_32_bits) {
    press(kF1);
    step();
    input->mouse_delta.add(std::bit_cast<std::int32_t>(0xFFFFFFFBu), 0);
    EXPECT_TRUE(step());
    EXPECT_EQ(state->total_x, -5.0);
    EXPECT_EQ(state->total_y, 0.0);

    // The totals are doubles: two maximal pending values sum past the 32-bit range.
    const std::int32_t max = std::numeric_limits<std::int32_t>::max();
    const std::int32_t min = std::numeric_limits<std::int32_t>::min();
    for (int i = 0; i < 2; ++i) {
        input->mouse_delta.add(max, min);
        EXPECT_TRUE(step());
    }
    EXPECT_EQ(state->total_x, -5.0 + 2.0 * max);
    EXPECT_EQ(state->total_y, 2.0 * min);
}

TEST_F(RecordingStep, null_player_still_toggles) {
    press(kF1);
    EXPECT_TRUE(recording_step(*state, *input, kF1, nullptr));
    EXPECT_TRUE(state->recording);
    press(kF1);
    EXPECT_TRUE(recording_step(*state, *input, kF1, nullptr));
    EXPECT_FALSE(state->recording);
    EXPECT_EQ(sounds(), Sounds{});
}

TEST_F(RecordingStep, drain_reports_only_toggles) {
    EXPECT_FALSE(drain_key_events(*state, input->key_ring, kF1, &record_sound)) << "empty ring";
    release(kF1);
    press(kF2);
    EXPECT_FALSE(drain_key_events(*state, input->key_ring, kF1, &record_sound)) << "events but no press of the key";
    input->mouse_delta.add(1, 0);
    press(kF1);
    EXPECT_TRUE(drain_key_events(*state, input->key_ring, kF1, &record_sound));
    EXPECT_EQ(state->total_x, 0.0) << "draining keys takes no movement";
    EXPECT_EQ(input->mouse_delta.peek_word(), 1u);
}

// Passes kept by the step, with a clock of 10 MHz that the test moves by hand.
class PassCaptureStep : public RecordingStep {
protected:
    static constexpr std::int64_t kTicksPerSecond = 10'000'000;
    static constexpr std::int64_t kMillisecond = kTicksPerSecond / 1000;

    bool step_at(std::int64_t now, MeasureMode mode = MeasureMode::calibration) {
        const PassCapture capture{store.get(), mode, 20, now, kTicksPerSecond};
        return recording_step(*state, *input, kF1, &record_sound, capture);
    }
    // A batch as the mouse listener hands it over, with its movement.
    void batch(std::int64_t stamp, std::uint32_t reports, std::int32_t dx, std::int32_t dy) {
        input->mouse_batches.push(stamp, reports);
        input->mouse_delta.add(dx, dy);
    }

    std::unique_ptr<PassStore> store = std::make_unique<PassStore>();
};

TEST_F(PassCaptureStep, a_recording_that_moved_becomes_one_pass_and_the_rate_starts_after_the_start_step) {
    // Start step: its movement came before the key press; it counts in the totals only.
    press(kF1);
    batch(-5 * kMillisecond, 7, 5, 0);
    step_at(0);
    // 40 batches of 2 reports, 10 ms apart, taken over four steps.
    for (int s = 0; s < 4; ++s) {
        for (int i = 1; i <= 10; ++i) batch((s * 10 + i) * 10 * kMillisecond, 2, 10, -3);
        step_at((s + 1) * 100 * kMillisecond);
    }
    // Stop step: neither its movement nor its batch belongs to the pass.
    press(kF1);
    batch(405 * kMillisecond, 50, 1000, 1000);
    EXPECT_TRUE(step_at(410 * kMillisecond));

    ASSERT_EQ(store->size(), 1u);
    EXPECT_EQ(state->passes_added, 1u);
    const Pass& pass = store->newest(0);
    EXPECT_EQ(pass.number, 1u);
    EXPECT_EQ(pass.mode, MeasureMode::calibration);
    EXPECT_EQ(pass.total_x, 5.0 + 400.0);
    EXPECT_EQ(pass.total_y, -120.0);
    EXPECT_EQ(pass.calibration_distance_cm, 20);
    EXPECT_DOUBLE_EQ(pass.duration_seconds, 0.41);
    EXPECT_EQ(pass.report_count, 80u);
    ASSERT_TRUE(pass.rate.has_value());
    // 78 reports after the first batch over 390 ms.
    EXPECT_DOUBLE_EQ(pass.rate->hertz, 200.0);
    EXPECT_EQ(pass.rate->nearest_common_hertz, 250u);
}

TEST_F(PassCaptureStep, a_recording_without_movement_leaves_no_pass_and_batches_while_idle_are_dropped) {
    batch(1, 30, 0, 0);
    step_at(1);
    press(kF1);
    step_at(2);
    for (int i = 0; i < 3; ++i) step_at(3 + i);
    press(kF1);
    batch(9, 40, 8, 8);  // at the stop step: not part of the recording
    step_at(10);
    EXPECT_EQ(store->size(), 0u);
    EXPECT_EQ(state->passes_added, 0u);
    EXPECT_EQ(state->batches.batches, 0u);
}

TEST_F(PassCaptureStep, each_stop_keeps_its_own_pass_in_the_mode_in_force) {
    press(kF1);
    step_at(0, MeasureMode::measurement);
    batch(kMillisecond, 1, 3, 4);
    step_at(2 * kMillisecond, MeasureMode::measurement);
    press(kF1);
    press(kF1);  // stop and start again in one step
    step_at(3 * kMillisecond, MeasureMode::measurement);
    batch(4 * kMillisecond, 1, -6, 0);
    step_at(5 * kMillisecond, MeasureMode::calibration);
    press(kF1);
    step_at(6 * kMillisecond, MeasureMode::calibration);

    ASSERT_EQ(store->size(), 2u);
    EXPECT_EQ(store->newest(1).mode, MeasureMode::measurement);
    EXPECT_EQ(store->newest(1).length, 5.0);
    EXPECT_EQ(store->newest(1).report_count, 1u);
    EXPECT_FALSE(store->newest(1).rate.has_value()) << "one report is too few for a rate";
    EXPECT_EQ(store->newest(0).mode, MeasureMode::calibration);
    EXPECT_EQ(store->newest(0).total_x, -6.0);
    EXPECT_DOUBLE_EQ(store->newest(0).duration_seconds, 0.003);
}

TEST_F(PassCaptureStep, without_a_store_nothing_is_kept_and_the_batches_are_still_drained) {
    press(kF1);
    EXPECT_TRUE(recording_step(*state, *input, kF1, nullptr));
    batch(1, 5, 2, 2);
    EXPECT_TRUE(recording_step(*state, *input, kF1, nullptr));
    press(kF1);
    EXPECT_TRUE(recording_step(*state, *input, kF1, nullptr));
    EXPECT_EQ(state->passes_added, 0u);
    EXPECT_EQ(state->batches.reports, 5u);
    int left = 0;
    input->mouse_batches.drain([&left](const BatchStamp&) noexcept { ++left; });
    EXPECT_EQ(left, 0);
}

// Constant initialisation is what lets the listeners start before main; this fails to compile
// if the state ever needs a dynamic initialiser.
constinit RecordingState g_constant_initialised{};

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

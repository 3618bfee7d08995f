// The step after every message allocates nothing: idle, while movement arrives, and while it
// works off a full stream of presses and samples.
#include "core/recording.h"
#include "support/counting_allocator.h"
#include "support/stream_entries.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>

namespace vantrel {
namespace {

using test_support::thread_allocations_during;

// Runs recording_step on a fresh RecordingState and InputHandoff in four situations: an empty
// stream, steady movement, a full ring, and whole recordings kept as passes. Input is pushed into
// the stream first and the step then works it off. The checks beside the allocation count prove
// that the work was really done, since a step that ignored its input would allocate nothing too.
constexpr std::uint16_t kF1 = 0x70;

// Shared by the tests of this file, so a test that checks it must set it to zero first.
int g_sounds = 0;
void count_sound(std::uint32_t) noexcept { ++g_sounds; }

TEST(RecordingStepAllocations, none_with_nothing_pending) {
    auto state = std::make_unique<RecordingState>();
    auto input = std::make_unique<InputHandoff>();
    bool any_dirty = false;
    const std::uint64_t count = thread_allocations_during([&] {
        for (int i = 0; i < 10000; ++i) any_dirty |= recording_step(*state, *input, kF1, count_sound);
    });
    EXPECT_EQ(count, 0u);
    EXPECT_FALSE(any_dirty);
}

// The recording flag is set directly, without a key press, so the samples count from the first
// step. Each step finds one new sample and must report a change: 10,000 times (3, -2) gives 30,000
// and -20,000.
TEST(RecordingStepAllocations, none_while_movement_is_summed) {
    auto state = std::make_unique<RecordingState>();
    auto input = std::make_unique<InputHandoff>();
    state->recording = true;
    int dirty_steps = 0;
    const std::uint64_t count = thread_allocations_during([&] {
        for (int i = 0; i < 10000; ++i) {
            test_support::push_motion(input->stream, 3, -2, i);
            dirty_steps += recording_step(*state, *input, kF1, count_sound) ? 1 : 0;
        }
    });
    EXPECT_EQ(count, 0u);
    EXPECT_EQ(dirty_steps, 10000);
    EXPECT_EQ(state->total_x, 30000.0);
    EXPECT_EQ(state->total_y, -20000.0);
}

TEST(RecordingStepAllocations, none_while_a_full_stream_of_presses_and_samples_is_worked_off) {
    auto state = std::make_unique<RecordingState>();
    auto input = std::make_unique<InputHandoff>();
    // A full ring, every eighth entry a press of the recording key, so the step toggles the
    // recording and plays sounds on the way.
    int presses = 0;
    // The first entry is a press, so the recording starts at entry 0, stops at 8, starts again at
    // 16, and so on: samples 1 to 7 fall inside a recording, 9 to 15 outside.
    for (std::uint64_t i = 0; i < InputStream::kCapacity; ++i) {
        if (i % 8 == 0) {
            input->stream.push_key(static_cast<std::int64_t>(i), KeyEvent{kF1, 0x3B, 0, 1});
            ++presses;
        } else {
            test_support::push_motion(input->stream, 1, 1, static_cast<std::int64_t>(i));
        }
    }
    g_sounds = 0;
    // One call has to empty the whole ring; a press left behind would make the sound count fall
    // short of presses.
    const std::uint64_t count = thread_allocations_during([&] { recording_step(*state, *input, kF1, count_sound); });
    EXPECT_EQ(count, 0u);
    EXPECT_EQ(g_sounds, presses);
}

// Recordings that stop with movement keep passes and traces until the store wraps and the
// trace budget drops the oldest.
TEST(RecordingStepAllocations, none_while_passes_are_captured_and_stored_with_their_traces) {
    auto state = std::make_unique<RecordingState>();
    auto input = std::make_unique<InputHandoff>();
    auto store = std::make_unique<PassStore>(1000);
    const PassCapture capture{store.get(), MeasureMode::calibration, 10, 10'000'000};
    constexpr std::size_t kPasses = PassStore::kCapacity + 50;
    std::int64_t now = 0;
    const std::uint64_t count = thread_allocations_during([&] {
        // One press and release start a recording and a second pair stops it. In between, 40 steps
        // of 10 ms each bring two samples with the same stamp, so a pass lasts 400 ms and sums to
        // 320 by 80 counts.
        for (std::size_t pass = 0; pass < kPasses; ++pass) {
            input->stream.push_key(now, KeyEvent{kF1, 0x3B, 0, 1});
            input->stream.push_key(now, KeyEvent{kF1, 0x3B, 1, 0});
            for (int s = 0; s < 40; ++s) {
                now += 100'000;  // 10 ms
                test_support::push_motion(input->stream, 4, 1, now);
                test_support::push_motion(input->stream, 4, 1, now);
                recording_step(*state, *input, kF1, nullptr, capture);
            }
            // The stop carries the stamp of the last samples, which the step before has already
            // summed.
            input->stream.push_key(now, KeyEvent{kF1, 0x3B, 0, 1});
            input->stream.push_key(now, KeyEvent{kF1, 0x3B, 1, 0});
            recording_step(*state, *input, kF1, nullptr, capture);
        }
    });
    EXPECT_EQ(count, 0u);
    EXPECT_EQ(state->passes_added, kPasses);
    EXPECT_EQ(store->size(), PassStore::kCapacity);
    EXPECT_EQ(store->newest(0).number, kPasses);
    EXPECT_TRUE(store->newest(0).rate.has_value());
    EXPECT_EQ(store->newest(0).trace, TraceKeep::kept);
    // The pass is still in the store although its trace is gone: dropping a trace does not remove
    // the pass.
    EXPECT_EQ(store->newest(99).trace, TraceKeep::dropped) << "the budget held only the newest traces";
}

}  // namespace
}  // namespace vantrel

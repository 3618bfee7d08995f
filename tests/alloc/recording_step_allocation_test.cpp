// The step after every message allocates nothing: idle, while movement arrives, and while it
// works off a backlog of key events that start and stop recordings.
#include "core/recording.h"
#include "support/counting_allocator.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>

namespace vantrel {
namespace {

using test_support::thread_allocations_during;

constexpr std::uint16_t kF1 = 0x70;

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

TEST(RecordingStepAllocations, none_while_movement_is_summed) {
    auto state = std::make_unique<RecordingState>();
    auto input = std::make_unique<InputHandoff>();
    state->recording = true;
    int dirty_steps = 0;
    const std::uint64_t count = thread_allocations_during([&] {
        for (int i = 0; i < 10000; ++i) {
            input->mouse_delta.add(3, -2);
            dirty_steps += recording_step(*state, *input, kF1, count_sound) ? 1 : 0;
        }
    });
    EXPECT_EQ(count, 0u);
    EXPECT_EQ(dirty_steps, 10000);
    EXPECT_EQ(state->total_x, 30000.0);
    EXPECT_EQ(state->total_y, -20000.0);
}

TEST(RecordingStepAllocations, none_while_a_full_key_backlog_is_worked_off) {
    auto state = std::make_unique<RecordingState>();
    auto input = std::make_unique<InputHandoff>();
    // A full ring: 2048 events, every eighth a press of the recording key, so the steps toggle
    // the recording and play sounds on the way.
    int presses = 0;
    for (std::uint16_t i = 0; i < KeyEventRing::kCapacity; ++i) {
        const bool press = i % 8 == 0;
        presses += press ? 1 : 0;
        input->key_ring.push(KeyEvent{press ? kF1 : static_cast<std::uint16_t>(0x41 + i % 20), 0x3B, 0,
                                      static_cast<std::uint16_t>(press ? 1 : i & 1)});
    }
    g_sounds = 0;
    int steps = 0;
    const std::uint64_t count = thread_allocations_during([&] {
        while (input->key_ring.read_index() != input->key_ring.write_index()) {
            input->mouse_delta.add(1, 1);
            recording_step(*state, *input, kF1, count_sound);
            ++steps;
        }
    });
    EXPECT_EQ(count, 0u);
    EXPECT_EQ(steps, 2) << "1024 events per step";
    EXPECT_EQ(g_sounds, presses);
}

// Recordings that stop with movement and stamped batches keep passes until the store wraps.
TEST(RecordingStepAllocations, none_while_passes_are_captured_and_stored) {
    auto state = std::make_unique<RecordingState>();
    auto input = std::make_unique<InputHandoff>();
    auto store = std::make_unique<PassStore>();
    std::int64_t now = 0;
    const std::uint64_t count = thread_allocations_during([&] {
        for (int pass = 0; pass < 150; ++pass) {
            input->key_ring.push(KeyEvent{kF1, 0x3B, 0, 1});
            for (int s = 0; s < 40; ++s) {
                input->mouse_delta.add(4, 1);
                input->mouse_batches.push(now, 2);
                now += 100'000;  // 10 ms
                recording_step(*state, *input, kF1, nullptr,
                               PassCapture{store.get(), MeasureMode::calibration, 10, now, 10'000'000});
            }
            input->key_ring.push(KeyEvent{kF1, 0x3B, 1, 0});
            input->key_ring.push(KeyEvent{kF1, 0x3B, 0, 1});
            recording_step(*state, *input, kF1, nullptr,
                           PassCapture{store.get(), MeasureMode::calibration, 10, now, 10'000'000});
            input->key_ring.push(KeyEvent{kF1, 0x3B, 1, 0});
        }
    });
    EXPECT_EQ(count, 0u);
    EXPECT_EQ(state->passes_added, 150u);
    EXPECT_EQ(store->size(), PassStore::kCapacity);
    EXPECT_EQ(store->newest(0).number, 150u);
    EXPECT_TRUE(store->newest(0).rate.has_value());
}

}  // namespace
}  // namespace vantrel

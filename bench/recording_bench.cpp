// The step that follows every message, against the one atomic exchange it cannot do without.
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdint>

#include "core/recording.h"

namespace vantrel {
namespace {

constexpr std::uint16_t kF1 = 0x70;

// Static like the program's own instances: 24 KiB together that a step must never copy or allocate.
constinit RecordingState g_state{};
constinit InputHandoff g_input{};

void BM_recording_step_nothing_pending(benchmark::State& state) {
    for (auto _ : state) {
        benchmark::DoNotOptimize(recording_step(g_state, g_input, kF1, nullptr));
    }
}
BENCHMARK(BM_recording_step_nothing_pending);

// The floor: taking the movement word is one locked read-modify-write on every step.
void BM_atomic_exchange(benchmark::State& state) {
    static std::atomic<std::uint64_t> word{0};
    for (auto _ : state) {
        benchmark::DoNotOptimize(word.exchange(0));
    }
}
BENCHMARK(BM_atomic_exchange);

// A step while recording with movement pending: the add stands in for the mouse thread.
void BM_recording_step_with_movement(benchmark::State& state) {
    g_state.recording = true;
    for (auto _ : state) {
        g_input.mouse_delta.add(3, -2);
        benchmark::DoNotOptimize(recording_step(g_state, g_input, kF1, nullptr));
    }
    g_state.recording = false;
    g_state.total_x = 0.0;
    g_state.total_y = 0.0;
}
BENCHMARK(BM_recording_step_with_movement);

// A step that works off a full batch of 1024 key events, none of them the recording key.
void BM_recording_step_key_batch(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        for (std::uint16_t i = 0; i < kKeyBatchSize; ++i) {
            g_input.key_ring.push(KeyEvent{static_cast<std::uint16_t>(0x41 + (i % 20)), 0x1E, 0,
                                           static_cast<std::uint16_t>(i & 1)});
        }
        state.ResumeTiming();
        benchmark::DoNotOptimize(recording_step(g_state, g_input, kF1, nullptr));
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * kKeyBatchSize));
}
BENCHMARK(BM_recording_step_key_batch);

}  // namespace
}  // namespace vantrel

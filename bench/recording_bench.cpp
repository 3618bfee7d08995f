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

// While recording, with the movement and one stamped batch of the mouse listener pending, and
// the pass capture in place.
void BM_recording_step_with_batch(benchmark::State& state) {
    static PassStore store;
    g_state.recording = true;
    std::int64_t now = 0;
    for (auto _ : state) {
        g_input.mouse_delta.add(3, -2);
        g_input.mouse_batches.push(++now, 1);
        benchmark::DoNotOptimize(recording_step(
            g_state, g_input, kF1, nullptr, PassCapture{&store, MeasureMode::calibration, 10, now, 10'000'000}));
    }
    g_state.recording = false;
    g_state.total_x = 0.0;
    g_state.total_y = 0.0;
}
BENCHMARK(BM_recording_step_with_batch);

// A recording from start to stop in two steps, the stop making a pass (statistics of 50
// batches, direction, length) and storing it; the window of batches is set between the steps.
void BM_recording_step_storing_a_pass(benchmark::State& state) {
    static PassStore store;
    BatchStamps window;
    for (int i = 0; i < 50; ++i) window.add_batch(i * 10'000, 2);
    std::int64_t now = 0;
    for (auto _ : state) {
        now += 1'000'000;
        const PassCapture capture{&store, MeasureMode::calibration, 10, now, 10'000'000};
        g_input.key_ring.push(KeyEvent{kF1, 0x3B, 0, 1});
        g_input.mouse_delta.add(1234, -56);
        recording_step(g_state, g_input, kF1, nullptr, capture);
        g_state.batches = window;
        g_input.key_ring.push(KeyEvent{kF1, 0x3B, 0, 1});
        benchmark::DoNotOptimize(recording_step(g_state, g_input, kF1, nullptr, capture));
    }
    g_state.total_x = 0.0;
    g_state.total_y = 0.0;
}
BENCHMARK(BM_recording_step_storing_a_pass);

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

// The step that follows every message, against the one atomic exchange a hand-off step cannot
// do without, and the steps that order samples against a press and store a pass with its trace.
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdint>
#include <memory>

#include "bench/allocations.h"
#include "core/recording.h"
#include "support/stream_entries.h"

namespace vantrel {
namespace {

constexpr std::uint16_t kF1 = 0x70;
constexpr std::int64_t kTicksPerSecond = 10'000'000;
constexpr std::int64_t kTicksPerRead = kTicksPerSecond / 1000;  // a read a millisecond

// Static like the program's own instances, 405 KiB together, which a step must never copy.
constinit RecordingState g_state{};
constinit InputHandoff g_input{};

void BM_recording_step_nothing_pending(benchmark::State& state) {
    const AllocationCount allocations;
    for (auto _ : state) {
        benchmark::DoNotOptimize(recording_step(g_state, g_input, kF1, nullptr));
    }
    allocations.report(state);
}
BENCHMARK(BM_recording_step_nothing_pending);

// The floor: the old step took the movement word with one locked read-modify-write.
void BM_atomic_exchange(benchmark::State& state) {
    static std::atomic<std::uint64_t> word{0};
    for (auto _ : state) {
        benchmark::DoNotOptimize(word.exchange(0));
    }
}
BENCHMARK(BM_atomic_exchange);

constexpr int kSamplesPerStep = 16;

// A step's world with the pass capture in place, on the heap: 405 KiB of stream and a 10 MiB
// trace budget, touched only as samples arrive.
struct Recorder {
    std::unique_ptr<RecordingState> recording = std::make_unique<RecordingState>();
    std::unique_ptr<InputHandoff> input = std::make_unique<InputHandoff>();
    std::unique_ptr<PassStore> store = std::make_unique<PassStore>();
    PassCapture capture{store.get(), MeasureMode::calibration, 10, kTicksPerSecond};
    std::int64_t now = 0;

    bool step() noexcept { return recording_step(*recording, *input, kF1, nullptr, capture); }
    bool step_without_store() noexcept { return recording_step(*recording, *input, kF1, nullptr); }
    void push_press() noexcept { test_support::push_press(input->stream, kF1, 0x3B, now += kTicksPerRead); }
    void push_samples(int count) noexcept {
        for (int i = 0; i < count; ++i) test_support::push_motion(input->stream, 3, -2, now += kTicksPerRead);
    }
    // The listener's share of one step's input: 8 samples, a key change, 8 samples, each a read.
    void push_samples_around(std::uint16_t vkey) noexcept {
        push_samples(kSamplesPerStep / 2);
        test_support::push_press(input->stream, vkey, 0x3B, now += kTicksPerRead);
        push_samples(kSamplesPerStep / 2);
    }
    // A recording from start to stop in two steps.
    void record_pass(int samples) noexcept {
        push_press();
        push_samples(samples);
        step();
        push_press();
        step();
    }
};

// The pushes alone with a drain that looks at nothing: what the two step figures below include
// besides the step's own work.
void BM_pushes_of_16_samples_and_a_press(benchmark::State& state) {
    Recorder r;
    for (auto _ : state) {
        r.push_samples_around(kF1);
        benchmark::DoNotOptimize(r.input->stream.drain([](const InputEntry&) noexcept {}));
    }
    state.SetItemsProcessed(state.iterations() * kSamplesPerStep);
}
BENCHMARK(BM_pushes_of_16_samples_and_a_press);

// One step applies 8 samples, a press of the recording key and 8 samples in that order: each
// press toggles, so every other step starts a recording in its middle and the next one stops it
// there. No store: keeping a pass is the stop step's figure below.
void BM_recording_step_16_samples_around_a_press(benchmark::State& state) {
    Recorder r;
    int steps = 0;
    const AllocationCount allocations;
    for (auto _ : state) {
        r.push_samples_around(kF1);
        benchmark::DoNotOptimize(r.step_without_store());
        ++steps;
    }
    allocations.report(state);
    // Odd steps start a recording half-way and count the 8 samples after the press; even ones
    // count the 8 before it and stop.
    const double pass_x = 3.0 * (r.recording->recording ? kSamplesPerStep / 2 : kSamplesPerStep);
    if (r.recording->recording != (steps % 2 == 1) || r.recording->total_x != pass_x) {
        state.SkipWithError("a press was not applied where it stood");
    }
    state.SetItemsProcessed(state.iterations() * kSamplesPerStep);
}
BENCHMARK(BM_recording_step_16_samples_around_a_press);

// The same while a recording runs through the step and the press is another key's: all 16
// samples count and go to the trace. Every 1024 steps, untimed, the recording restarts in an
// emptied store, so the trace stays in the same 640 KiB and no older trace has to be moved.
void BM_recording_step_16_samples_and_another_key(benchmark::State& state) {
    constexpr int kStepsPerPass = 1024;
    Recorder r;
    r.push_press();
    r.step();
    int steps = 0;
    bool counted = true;
    const AllocationCount allocations;
    for (auto _ : state) {
        r.push_samples_around(0x41);
        benchmark::DoNotOptimize(r.step());
        if (++steps == kStepsPerPass) {
            state.PauseTiming();
            counted = counted && r.recording->total_x == 3.0 * kSamplesPerStep * kStepsPerPass &&
                      r.store->traces().open_trace().size() == kSamplesPerStep * kStepsPerPass;
            r.push_press();
            r.step();
            r.store->clear();
            r.push_press();
            r.step();
            steps = 0;
            state.ResumeTiming();
        }
    }
    allocations.report(state);
    if (!counted || r.recording->total_x != 3.0 * kSamplesPerStep * steps) {
        state.SkipWithError("samples were not counted or not kept in the trace");
    }
    state.SetItemsProcessed(state.iterations() * kSamplesPerStep);
}
BENCHMARK(BM_recording_step_16_samples_and_another_key);

// A recording from start to stop in two steps, the stop making a pass of 50 samples (rate
// estimate, direction, length) and storing it with its trace; the store is full from the 100th
// pass on, so each stop also frees the oldest pass's trace.
void BM_recording_step_storing_a_pass(benchmark::State& state) {
    Recorder r;
    const AllocationCount allocations;
    for (auto _ : state) r.record_pass(50);
    allocations.report(state);
    if (r.recording->passes_added != static_cast<std::uint64_t>(state.iterations()) ||
        r.store->newest(0).trace != TraceKeep::kept || r.store->newest(0).trace_samples != 50) {
        state.SkipWithError("the pass or its trace was not kept");
    }
}
BENCHMARK(BM_recording_step_storing_a_pass);

// The same with passes of 2622 samples (2.6 s at a read a millisecond) in the default budget of
// 262,144 samples: it is full from the 100th pass on, so each recording drops the oldest trace
// to make room, moving all the newer ones down.
void BM_recording_step_storing_a_pass_budget_full(benchmark::State& state) {
    constexpr int kSamples = 2622;
    Recorder r;
    for (std::size_t i = 0; i < PassStore::kCapacity; ++i) r.record_pass(kSamples);
    const AllocationCount allocations;
    for (auto _ : state) r.record_pass(kSamples);
    allocations.report(state);
    const TraceStore& traces = r.store->traces();
    if (traces.used() + kSamples <= traces.capacity() || r.store->newest(0).trace != TraceKeep::kept) {
        state.SkipWithError("the budget was not full or the trace was not kept");
    }
    state.SetItemsProcessed(state.iterations() * kSamples);
}
BENCHMARK(BM_recording_step_storing_a_pass_budget_full)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace vantrel

// The step that follows every message, against the one atomic exchange a hand-off step cannot
// do without, and the steps that order samples against a press and store a pass with its trace.
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdint>
#include <memory>

#include "bench/allocations.h"
#include "core/recording.h"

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

InputEntry sample_at(std::int64_t ticks) noexcept {
    InputEntry sample;
    sample.ticks = ticks;
    sample.dx = 3;
    sample.dy = -2;
    sample.records = 1;
    sample.largest_dx = 3;
    sample.largest_dy = 2;
    return sample;
}

constexpr int kSamplesPerStep = 16;

// The listener's share of one step's input: 8 samples, a key change, 8 samples, each a read.
void push_samples_around_a_press(InputStream& stream, std::int64_t& now, std::uint16_t vkey) noexcept {
    for (int i = 0; i < kSamplesPerStep / 2; ++i) stream.push_sample(sample_at(now += kTicksPerRead));
    stream.push_key(now += kTicksPerRead, KeyEvent{vkey, 0x3B, 0, 1});
    for (int i = 0; i < kSamplesPerStep / 2; ++i) stream.push_sample(sample_at(now += kTicksPerRead));
}

// The pushes alone with a drain that looks at nothing: what the two step figures below include
// besides the step's own work.
void BM_pushes_of_16_samples_and_a_press(benchmark::State& state) {
    auto input = std::make_unique<InputHandoff>();
    std::int64_t now = 0;
    for (auto _ : state) {
        push_samples_around_a_press(input->stream, now, kF1);
        benchmark::DoNotOptimize(input->stream.drain([](const InputEntry&) noexcept {}));
    }
    state.SetItemsProcessed(state.iterations() * kSamplesPerStep);
}
BENCHMARK(BM_pushes_of_16_samples_and_a_press);

// One step applies 8 samples, a press of the recording key and 8 samples in that order: each
// press toggles, so every other step starts a recording in its middle and the next one stops it
// there. No store: keeping a pass is the stop step's figure below.
void BM_recording_step_16_samples_around_a_press(benchmark::State& state) {
    auto recording = std::make_unique<RecordingState>();
    auto input = std::make_unique<InputHandoff>();
    std::int64_t now = 0;
    int steps = 0;
    const AllocationCount allocations;
    for (auto _ : state) {
        push_samples_around_a_press(input->stream, now, kF1);
        benchmark::DoNotOptimize(recording_step(*recording, *input, kF1, nullptr));
        ++steps;
    }
    allocations.report(state);
    // Odd steps start a recording half-way and count the 8 samples after the press; even ones
    // count the 8 before it and stop.
    const double pass_x = 3.0 * (recording->recording ? kSamplesPerStep / 2 : kSamplesPerStep);
    if (recording->recording != (steps % 2 == 1) || recording->total_x != pass_x) {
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
    auto recording = std::make_unique<RecordingState>();
    auto input = std::make_unique<InputHandoff>();
    auto store = std::make_unique<PassStore>();
    const PassCapture capture{store.get(), MeasureMode::calibration, 10, kTicksPerSecond};
    std::int64_t now = 0;
    const auto press = [&]() noexcept {
        input->stream.push_key(now += kTicksPerRead, KeyEvent{kF1, 0x3B, 0, 1});
        recording_step(*recording, *input, kF1, nullptr, capture);
    };
    press();
    int steps = 0;
    bool counted = true;
    const AllocationCount allocations;
    for (auto _ : state) {
        push_samples_around_a_press(input->stream, now, 0x41);
        benchmark::DoNotOptimize(recording_step(*recording, *input, kF1, nullptr, capture));
        if (++steps == kStepsPerPass) {
            state.PauseTiming();
            counted = counted && recording->total_x == 3.0 * kSamplesPerStep * kStepsPerPass &&
                      store->traces().open_trace().size() == kSamplesPerStep * kStepsPerPass;
            press();
            store->clear();
            press();
            steps = 0;
            state.ResumeTiming();
        }
    }
    allocations.report(state);
    if (!counted || recording->total_x != 3.0 * kSamplesPerStep * steps) {
        state.SkipWithError("samples were not counted or not kept in the trace");
    }
    state.SetItemsProcessed(state.iterations() * kSamplesPerStep);
}
BENCHMARK(BM_recording_step_16_samples_and_another_key);

// A recording from start to stop in two steps, the stop making a pass of 50 samples (rate
// estimate, direction, length) and storing it with its trace; the store is full from the 100th
// pass on, so each stop also frees the oldest pass's trace.
void BM_recording_step_storing_a_pass(benchmark::State& state) {
    auto recording = std::make_unique<RecordingState>();
    auto input = std::make_unique<InputHandoff>();
    auto store = std::make_unique<PassStore>();
    const PassCapture capture{store.get(), MeasureMode::calibration, 10, kTicksPerSecond};
    std::int64_t now = 0;
    const AllocationCount allocations;
    for (auto _ : state) {
        input->stream.push_key(now += kTicksPerRead, KeyEvent{kF1, 0x3B, 0, 1});
        for (int i = 0; i < 50; ++i) input->stream.push_sample(sample_at(now += kTicksPerRead));
        recording_step(*recording, *input, kF1, nullptr, capture);
        input->stream.push_key(now += kTicksPerRead, KeyEvent{kF1, 0x3B, 0, 1});
        benchmark::DoNotOptimize(recording_step(*recording, *input, kF1, nullptr, capture));
    }
    allocations.report(state);
    if (recording->passes_added != static_cast<std::uint64_t>(state.iterations()) ||
        store->newest(0).trace != TraceKeep::kept || store->newest(0).trace_samples != 50) {
        state.SkipWithError("the pass or its trace was not kept");
    }
}
BENCHMARK(BM_recording_step_storing_a_pass);

// The same with passes of 2622 samples (2.6 s at a read a millisecond) in the default budget of
// 262,144 samples: it is full from the 100th pass on, so each recording drops the oldest trace
// to make room, moving all the newer ones down.
void BM_recording_step_storing_a_pass_budget_full(benchmark::State& state) {
    constexpr int kSamples = 2622;
    auto recording = std::make_unique<RecordingState>();
    auto input = std::make_unique<InputHandoff>();
    auto store = std::make_unique<PassStore>();
    const PassCapture capture{store.get(), MeasureMode::calibration, 10, kTicksPerSecond};
    std::int64_t now = 0;
    const auto one_pass = [&]() noexcept {
        input->stream.push_key(now += kTicksPerRead, KeyEvent{kF1, 0x3B, 0, 1});
        for (int i = 0; i < kSamples; ++i) input->stream.push_sample(sample_at(now += kTicksPerRead));
        recording_step(*recording, *input, kF1, nullptr, capture);
        input->stream.push_key(now += kTicksPerRead, KeyEvent{kF1, 0x3B, 0, 1});
        recording_step(*recording, *input, kF1, nullptr, capture);
    };
    for (std::size_t i = 0; i < PassStore::kCapacity; ++i) one_pass();
    const AllocationCount allocations;
    for (auto _ : state) one_pass();
    allocations.report(state);
    if (store->traces().used() + kSamples <= store->traces().capacity() || store->newest(0).trace != TraceKeep::kept) {
        state.SkipWithError("the budget was not full or the trace was not kept");
    }
    state.SetItemsProcessed(state.iterations() * kSamples);
}
BENCHMARK(BM_recording_step_storing_a_pass_budget_full)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace vantrel

// The session file: what the UI thread spends on a stopped pass of 10,000 samples (finding it
// and handing it over; judging it is apart), and opening a file that fills the trace budget.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/pass_session.h"
#include "core/session_file.h"
#include "handoff/input_stream.h"

namespace vantrel {
namespace {

constexpr std::int64_t kTicksPerSecond = 10'000'000;

// A recording of `count` reads a millisecond apart, stored as the recording step stores it.
void add_recording(PassStore& store, std::size_t count, std::int64_t start) {
    std::vector<TraceSample> samples;
    std::int64_t ticks = start;
    for (std::size_t i = 0; i < count; ++i) {
        ticks += kTicksPerSecond / 1000;
        samples.push_back(TraceSample{ticks, 12 + static_cast<std::int32_t>(i % 3), -2, 1, 13, 2, kSampleTimedSingly, 0});
    }
    RecordingFacts facts;
    facts.mode = MeasureMode::calibration;
    facts.reference_dpi = 800;
    facts.calibration_distance_cm = 10;
    facts.start_ticks = start;
    facts.stop_ticks = ticks + 1;
    facts.ticks_per_second = kTicksPerSecond;
    facts.devices = 1;
    facts.stopped = WallTime{1'797'000'000'000, 60};
    store.open_trace();
    for (const TraceSample& s : samples) store.append_trace(s);
    store.add(*make_pass(samples, facts), kTicksPerSecond);
}

// What the keeper does on the UI thread after a stop: the changes of the store, and a copy of
// the new pass, its samples and the device names for the writer thread.
void BM_hand_over_a_stopped_pass_of_10000_samples(benchmark::State& state) {
    const auto session = std::make_unique<PassSession>();
    StoreFollower follower;
    follower.reset(session->store());
    std::int64_t start = 0;
    for (auto _ : state) {
        state.PauseTiming();
        add_recording(session->store(), 10'000, start += 20 * kTicksPerSecond);
        state.ResumeTiming();
        const StoreFollower::Changes changes = follower.follow(session->store());
        for (const std::uint32_t n : changes.added) {
            const Pass pass = *session->find(n);
            const std::span<const TraceSample> trace = session->trace(n);
            std::vector<TraceSample> samples(trace.begin(), trace.end());
            const auto labels = std::make_unique<DeviceLabels>(session->device_labels());
            benchmark::DoNotOptimize(pass.number);
            benchmark::DoNotOptimize(samples.data());
            benchmark::DoNotOptimize(labels.get());
        }
    }
}
BENCHMARK(BM_hand_over_a_stopped_pass_of_10000_samples)->Unit(benchmark::kMicrosecond);

// Opening a session whose traces fill the whole budget: reading the file and taking its passes
// into a session (their traces judged again).
void BM_open_a_full_trace_budget(benchmark::State& state) {
    const auto written = std::make_unique<PassSession>();
    const std::size_t passes = TraceStore::kDefaultCapacity / 10'000;
    for (std::size_t i = 0; i < passes; ++i) {
        add_recording(written->store(), 10'000, static_cast<std::int64_t>(i) * 20 * kTicksPerSecond);
    }
    const std::string text = write_session(written->store(), written->device_labels());
    for (auto _ : state) {
        const SessionRead read = read_session(text);
        const auto session = std::make_unique<PassSession>();
        session->add_read(read.contents, PassSession::Numbers::keep);
        benchmark::DoNotOptimize(session->store().size());
    }
    state.counters["bytes"] = static_cast<double>(text.size());
    state.counters["bytes per sample"] = static_cast<double>(text.size()) / static_cast<double>(passes * 10'000);
}
BENCHMARK(BM_open_a_full_trace_budget)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace vantrel

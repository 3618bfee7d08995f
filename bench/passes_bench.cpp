// Keeping a pass at the stop of a recording, and the summary line redrawn after it.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <optional>
#include <vector>

#include "core/pass_text.h"
#include "core/passes.h"

namespace vantrel {
namespace {

constexpr std::int64_t kTicksPerSecond = 10'000'000;

// One store for both, like the program's; full from the first rounds on, so the oldest goes
// each time. Passes without a recording have no trace to keep.
PassStore& store() {
    static PassStore instance;
    return instance;
}
constinit Pass g_newest[PassStore::kCapacity]{};

BatchStamps half_second_at_1000_hz() {
    BatchStamps s;
    for (int b = 0; b <= 500; ++b) s.add_batch(b * kTicksPerSecond / 1000, 1);
    return s;
}

void BM_capture_and_add_pass(benchmark::State& state) {
    const BatchStamps batches = half_second_at_1000_hz();
    double x = 4000.0;
    for (auto _ : state) {
        x += 1.0;
        const std::optional<Pass> pass = make_pass(MeasureMode::calibration, true, x, -250.0, 0,
                                                   kTicksPerSecond, batches, kTicksPerSecond, 10, 800);
        benchmark::DoNotOptimize(store().add(*pass));
    }
}
BENCHMARK(BM_capture_and_add_pass);

// What the summary line costs over a full store, the most the main window ever redraws.
void BM_summary_of_full_store(benchmark::State& state) {
    const BatchStamps batches = half_second_at_1000_hz();
    for (int i = 0; i < static_cast<int>(PassStore::kCapacity); ++i) {
        store().add(*make_pass(MeasureMode::calibration, true, 4000.0 + i, -250.0, 0, kTicksPerSecond,
                               batches, kTicksPerSecond, 10, 800));
    }
    for (auto _ : state) {
        const std::size_t n = store().copy_newest_first(g_newest);
        const SummaryText text =
            format_summary(std::span<const Pass>(g_newest, n), MeasureMode::calibration, 800,
                           OutputUnit::cm);
        benchmark::DoNotOptimize(text.length);
    }
}
BENCHMARK(BM_summary_of_full_store);

}  // namespace
}  // namespace vantrel

namespace vantrel {
namespace {

// A 10-second swipe read once a millisecond, with a little wobble and uneven spacing.
std::vector<TraceSample> ten_thousand_samples() {
    std::vector<TraceSample> trace(10'000);
    std::int64_t t = 0;
    for (std::size_t i = 0; i < trace.size(); ++i) {
        t += (i % 2 == 0 ? 9'000 : 11'000);
        trace[i].ticks = t;
        trace[i].dx = 12 + static_cast<std::int32_t>(i % 3);
        trace[i].dy = static_cast<std::int32_t>(i % 5) - 2;
        trace[i].records = 1;
        trace[i].largest_dx = static_cast<std::uint32_t>(trace[i].dx);
        trace[i].largest_dy = 2;
    }
    return trace;
}

// The yardstick: one plain walk over the same samples, summing what a pass's totals need.
void BM_plain_walk_of_10000_samples(benchmark::State& state) {
    const std::vector<TraceSample> trace = ten_thousand_samples();
    for (auto _ : state) {
        double x = 0.0, y = 0.0;
        std::uint64_t records = 0;
        for (const TraceSample& s : trace) {
            x += static_cast<double>(s.dx);
            y += static_cast<double>(s.dy);
            records += s.records;
        }
        benchmark::DoNotOptimize(x);
        benchmark::DoNotOptimize(y);
        benchmark::DoNotOptimize(records);
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * 10'000);
}
BENCHMARK(BM_plain_walk_of_10000_samples);

// Judging the same pass on the UI thread, as PassStore::add does at a stop.
void BM_judge_10000_samples(benchmark::State& state) {
    const std::vector<TraceSample> trace = ten_thousand_samples();
    std::vector<JudgeScratch> scratch(trace.size());
    for (auto _ : state) {
        const PassJudgement j = judge_trace(trace, kTicksPerSecond, scratch);
        benchmark::DoNotOptimize(j.flags);
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * 10'000);
}
BENCHMARK(BM_judge_10000_samples);

}  // namespace
}  // namespace vantrel

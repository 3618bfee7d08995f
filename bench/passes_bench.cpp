// Keeping a pass at the stop of a recording, and the summary line redrawn after it.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <optional>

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
        const std::optional<Pass> pass = make_pass(MeasureMode::calibration, x, -250.0, 0,
                                                   kTicksPerSecond, batches, kTicksPerSecond, 10, 800);
        benchmark::DoNotOptimize(store().add(*pass));
    }
}
BENCHMARK(BM_capture_and_add_pass);

// What the summary line costs over a full store, the most the main window ever redraws.
void BM_summary_of_full_store(benchmark::State& state) {
    const BatchStamps batches = half_second_at_1000_hz();
    for (int i = 0; i < static_cast<int>(PassStore::kCapacity); ++i) {
        store().add(*make_pass(MeasureMode::calibration, 4000.0 + i, -250.0, 0, kTicksPerSecond,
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

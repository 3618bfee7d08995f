// The mouse listener's walk over one full batch buffer with the stamp it hands on for the report
// rate, set against the time between two reports of an 8000 Hz mouse (the table divides by the
// 64 records).
#include <benchmark/benchmark.h>

#include <cstddef>
#include <chrono>
#include <cstdint>
#include <memory>

#include "handoff/batch_stamp_ring.h"
#include "handoff/mouse_delta_accumulator.h"
#include "input/raw_input_records.h"
#include "tests/support/raw_input_batch.h"

namespace vantrel {
namespace {

using namespace raw_input;

// 64 relative mouse records of 48 bytes: the 3072-byte buffer exactly full, as GetRawInputBuffer
// leaves it when a fast mouse has filled the queue since the last wake-up.
test_support::RawInputBatch full_mouse_batch() {
    test_support::RawInputBatch batch;
    for (std::int32_t i = 0; batch.fits(kMouseRecordSize); ++i) batch.mouse(0, i % 7 - 3, i % 5 - 1);
    return batch;
}

void BM_mouse_record_walk_full_buffer(benchmark::State& state) {
    static const test_support::RawInputBatch batch = full_mouse_batch();
    MouseDeltaAccumulator accumulator;
    auto stamps = std::make_unique<BatchStampRing>();
    std::uint64_t drained = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(batch.bytes().data());
        const std::uint32_t added = add_mouse_records(batch.bytes(), batch.count(), accumulator);
        // The steady clock stands in for QueryPerformanceCounter: both are a user-mode counter read.
        if (added != 0) stamps->push(std::chrono::steady_clock::now().time_since_epoch().count(), added);
        // The UI thread's share, drained now and then as it would be once per message.
        if ((state.iterations() & 63) == 0) drained += stamps->drain([](const BatchStamp&) noexcept {});
        benchmark::DoNotOptimize(added);
    }
    benchmark::DoNotOptimize(drained);
    benchmark::DoNotOptimize(accumulator.take());
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * batch.count()));
    state.counters["records"] = batch.count();
}
BENCHMARK(BM_mouse_record_walk_full_buffer);

}  // namespace
}  // namespace vantrel

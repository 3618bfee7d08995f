// The listener's walk over one full batch buffer, handing its samples and key changes to the
// stream, set against the time between two reports of an 8000 Hz mouse (the table divides by
// the records of the buffer).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>

#include "bench/allocations.h"
#include "handoff/input_stream.h"
#include "input/raw_input_records.h"
#include "tests/support/raw_input_batch.h"

namespace vantrel {
namespace {

using namespace raw_input;

constexpr std::uint16_t kF1 = 0x70;

// 64 relative mouse records of 48 bytes: the 3072-byte buffer exactly full, as GetRawInputBuffer
// leaves it when a fast mouse has filled the queue since the last wake-up.
test_support::RawInputBatch full_mouse_batch() {
    test_support::RawInputBatch batch;
    for (std::int32_t i = 0; batch.fits(kMouseRecordSize); ++i) batch.mouse(0, i % 7 - 3, i % 5 - 1);
    return batch;
}

// 76 keyboard records of 40 bytes, each a change of state (presses and releases of keys that
// are not the recording key).
test_support::RawInputBatch full_keyboard_batch() {
    test_support::RawInputBatch batch;
    for (std::uint16_t i = 0; batch.fits(kKeyboardRecordSize); ++i) {
        batch.key(static_cast<std::uint16_t>(0x1E + i / 2), static_cast<std::uint16_t>(i % 2 == 0 ? 0 : kKeyBreak),
                  static_cast<std::uint16_t>(0x41 + i / 2));
    }
    return batch;
}

// Walks the batch once per iteration, stamped as a read; the UI thread's share, a drain, runs
// every 64 buffers as it would about once per message.
void walk_full_buffer(benchmark::State& state, const test_support::RawInputBatch& batch) {
    auto stream = std::make_unique<InputStream>();
    ListenerView view;
    DeviceTable devices;
    std::uint64_t pushed = 0;
    std::uint64_t drained = 0;
    const AllocationCount allocations;
    for (auto _ : state) {
        benchmark::DoNotOptimize(batch.bytes().data());
        // The steady clock stands in for QueryPerformanceCounter: both are a user-mode counter read.
        const std::int64_t ticks = std::chrono::steady_clock::now().time_since_epoch().count();
        pushed += walk_input_records(batch.bytes(), batch.count(), ticks, kF1, view, devices, *stream);
        if ((state.iterations() & 63) == 0) drained += stream->drain([](const InputEntry&) noexcept {});
    }
    allocations.report(state);
    drained += stream->drain([](const InputEntry&) noexcept {});
    if (pushed != drained || stream->dropped_keys() != 0) state.SkipWithError("entries lost on the way");
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * batch.count()));
    state.counters["records"] = batch.count();
}

void BM_mouse_record_walk_full_buffer(benchmark::State& state) {
    static const test_support::RawInputBatch batch = full_mouse_batch();
    walk_full_buffer(state, batch);
}
BENCHMARK(BM_mouse_record_walk_full_buffer);

// Every record a key change: 76 key entries a buffer, the most entries one read can push.
void BM_keyboard_record_walk_full_buffer(benchmark::State& state) {
    static const test_support::RawInputBatch batch = full_keyboard_batch();
    walk_full_buffer(state, batch);
}
BENCHMARK(BM_keyboard_record_walk_full_buffer);

}  // namespace
}  // namespace vantrel

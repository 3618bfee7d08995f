// The mouse listener's walk over one full batch buffer, set against the time between two reports
// of an 8000 Hz mouse (the table divides by the 64 records).
#include <benchmark/benchmark.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "handoff/mouse_delta_accumulator.h"
#include "input/raw_input_records.h"

namespace vantrel {
namespace {

using namespace raw_input;

template <class T>
void put(std::byte* record, std::size_t offset, T value) {
    std::memcpy(record + offset, &value, sizeof value);
}

// 64 relative mouse records of 48 bytes: the 3072-byte buffer exactly full, as GetRawInputBuffer
// leaves it when a fast mouse has filled the queue since the last wake-up.
struct FullMouseBatch {
    alignas(8) std::array<std::byte, kBatchBufferSize> bytes{};
    std::uint32_t count = 0;

    FullMouseBatch() {
        for (std::size_t offset = 0; offset + kMouseRecordSize <= bytes.size(); offset += kMouseRecordSize) {
            std::byte* r = bytes.data() + offset;
            put(r, kTypeOffset, kTypeMouse);
            put(r, kSizeOffset, kMouseRecordSize);
            put(r, kMouseFlagsOffset, std::uint16_t{0});
            put(r, kMouseLastXOffset, static_cast<std::int32_t>(count % 7) - 3);
            put(r, kMouseLastYOffset, static_cast<std::int32_t>(count % 5) - 1);
            ++count;
        }
    }
};

void BM_mouse_record_walk_full_buffer(benchmark::State& state) {
    static const FullMouseBatch batch;
    MouseDeltaAccumulator accumulator;
    for (auto _ : state) {
        benchmark::DoNotOptimize(batch.bytes.data());
        const std::uint32_t added = add_mouse_records(batch.bytes, batch.count, accumulator);
        benchmark::DoNotOptimize(added);
    }
    benchmark::DoNotOptimize(accumulator.take());
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * batch.count));
    state.counters["records"] = batch.count;
}
BENCHMARK(BM_mouse_record_walk_full_buffer);

}  // namespace
}  // namespace vantrel

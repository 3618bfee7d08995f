// The listener side allocates nothing: the record walker and the batch loop over full buffers,
// fed by a fetch that stands in for GetRawInputBuffer, into a stream that also has to fold.
#include "input/raw_input_records.h"
#include "support/counting_allocator.h"
#include "support/raw_input_batch.h"

#include <gtest/gtest.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>

namespace vantrel::raw_input {
namespace {

using test_support::RawInputBatch;
using test_support::thread_allocations_during;

// Mouse records with a key change after every eighth: runs and key entries both.
RawInputBatch mixed_batch() {
    RawInputBatch batch;
    for (std::uint16_t i = 0; batch.fits(kMouseRecordSize) && batch.fits(kKeyboardRecordSize); ++i) {
        batch.mouse(0, i % 7 - 2, -1);
        if (i % 8 == 7) {
            batch.key(0x3B, static_cast<std::uint16_t>((i / 8) % 2 == 0 ? 0 : kKeyBreak), 0x70);
        }
    }
    return batch;
}

TEST(RecordWalkAllocations, none_in_the_batch_loop_even_while_the_stream_folds) {
    const RawInputBatch source = mixed_batch();
    alignas(8) std::array<std::byte, kBatchBufferSize> buffer{};
    auto stream = std::make_unique<InputStream>();
    ListenerView view;
    DeviceTable devices;
    // Enough reads to fill the ring and send the rest through the backlog.
    constexpr int kReads = 2000;
    int fetches = 0;
    auto fetch = [&](std::byte* destination, std::uint32_t* size) noexcept -> std::uint32_t {
        if (++fetches % 2 == 0) return 0;  // each wake-up reads one buffer, then finds the queue empty
        std::memcpy(destination, source.bytes().data(), *size);
        return source.count();
    };
    std::int64_t clock = 0;
    bool ok = true;
    const std::uint64_t count = thread_allocations_during([&] {
        for (int read = 0; read < kReads; ++read) {
            ok = drain_input(buffer, fetch, [&clock]() noexcept { return ++clock; }, 0x70, view, devices, *stream) && ok;
        }
    });
    EXPECT_EQ(count, 0u);
    EXPECT_TRUE(ok);
    EXPECT_GT(stream->backlog_size(), 0u) << "the ring filled, so folding was part of it";
}

}  // namespace
}  // namespace vantrel::raw_input

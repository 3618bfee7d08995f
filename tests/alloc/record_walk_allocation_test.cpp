// The listener side allocates nothing: the record walkers and the batch loop over full buffers,
// fed by a fetch that stands in for GetRawInputBuffer.
#include "handoff/batch_stamp_ring.h"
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

RawInputBatch full_mouse_batch() {
    RawInputBatch batch;
    for (std::int32_t i = 0; batch.fits(kMouseRecordSize); ++i) batch.mouse(0, i % 7 - 2, -1);
    return batch;
}

// Alternating presses and releases of different keys: every record is a change of state.
RawInputBatch full_keyboard_batch() {
    RawInputBatch batch;
    for (std::uint16_t i = 0; batch.fits(kKeyboardRecordSize); ++i) {
        batch.key(static_cast<std::uint16_t>(0x10 + i / 2), static_cast<std::uint16_t>(i % 2 == 0 ? 0 : kKeyBreak),
                  static_cast<std::uint16_t>(0x30 + i / 2));
    }
    return batch;
}

TEST(RecordWalkAllocations, none_while_a_full_mouse_buffer_is_walked) {
    const RawInputBatch batch = full_mouse_batch();
    ASSERT_EQ(batch.count(), 64u);
    MouseDeltaAccumulator accumulator;
    std::uint32_t added = 0;
    const std::uint64_t count = thread_allocations_during([&] {
        for (int round = 0; round < 100; ++round) added += add_mouse_records(batch.bytes(), batch.count(), accumulator);
    });
    EXPECT_EQ(count, 0u);
    EXPECT_EQ(added, 6400u);
    const MouseDelta sum = accumulator.take();
    EXPECT_EQ(sum.dy, -6400);
}

TEST(RecordWalkAllocations, none_while_a_full_keyboard_buffer_is_walked) {
    const RawInputBatch batch = full_keyboard_batch();
    ASSERT_EQ(batch.count(), 76u);
    auto ring = std::make_unique<KeyEventRing>();
    KeyDownTable key_is_down{};
    std::uint32_t changes = 0;
    const std::uint64_t count =
        thread_allocations_during([&] { changes = push_key_changes(batch.bytes(), batch.count(), key_is_down, *ring); });
    EXPECT_EQ(count, 0u);
    EXPECT_EQ(changes, 76u);
    EXPECT_EQ(ring->write_index(), 76u);
}

// The batch loop with a fetch that hands out three full buffers and then reports an empty queue,
// as GetRawInputBuffer does while a fast mouse keeps the queue full.
TEST(RecordWalkAllocations, none_in_the_mouse_batch_loop) {
    const RawInputBatch source = full_mouse_batch();
    alignas(8) std::array<std::byte, kBatchBufferSize> buffer{};
    int fetches = 0;
    auto fetch = [&](std::byte* destination, std::uint32_t* size) noexcept -> std::uint32_t {
        if (++fetches > 3) return 0;
        std::memcpy(destination, source.bytes().data(), *size);
        return source.count();
    };
    MouseDeltaAccumulator accumulator;
    auto stamps = std::make_unique<BatchStampRing>();
    std::int64_t clock = 0;
    bool ok = false;
    const std::uint64_t count = thread_allocations_during([&] {
        ok = drain_mouse_input(buffer, fetch, accumulator,
                               [&](std::uint32_t reports) noexcept { stamps->push(++clock, reports); });
    });
    EXPECT_EQ(count, 0u);
    EXPECT_TRUE(ok);
    EXPECT_EQ(accumulator.take().dy, -3 * 64);
    std::uint64_t reports = 0;
    EXPECT_EQ(stamps->drain([&reports](const BatchStamp& batch) noexcept { reports += batch.reports; }), 3u);
    EXPECT_EQ(reports, 3u * 64u);
}

TEST(RecordWalkAllocations, none_in_the_keyboard_batch_loop) {
    const RawInputBatch source = full_keyboard_batch();
    alignas(8) std::array<std::byte, kBatchBufferSize> buffer{};
    int fetches = 0;
    // Each buffer presses and releases every key, so every record of both is a change.
    auto fetch = [&](std::byte* destination, std::uint32_t* size) noexcept -> std::uint32_t {
        if (++fetches > 2) return 0;
        std::memcpy(destination, source.bytes().data(), *size);
        return source.count();
    };
    auto ring = std::make_unique<KeyEventRing>();
    KeyDownTable key_is_down{};
    bool ok = false;
    const std::uint64_t count =
        thread_allocations_during([&] { ok = drain_keyboard_input(buffer, fetch, key_is_down, *ring); });
    EXPECT_EQ(count, 0u);
    EXPECT_TRUE(ok);
    EXPECT_EQ(ring->write_index(), 2u * 76u);
}

}  // namespace
}  // namespace vantrel::raw_input

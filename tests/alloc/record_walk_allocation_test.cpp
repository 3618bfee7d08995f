// The listener side allocates nothing: the record walkers and the batch loop over full buffers,
// fed by a fetch that stands in for GetRawInputBuffer.
#include "alloc/counting_allocator.h"
#include "input/raw_input_records.h"

#include <gtest/gtest.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>

namespace vantrel::raw_input {
namespace {

using alloc_test::thread_allocations_during;

template <class T>
void put(std::byte* record, std::size_t offset, T value) {
    std::memcpy(record + offset, &value, sizeof value);
}

struct Batch {
    alignas(8) std::array<std::byte, kBatchBufferSize> bytes{};
    std::uint32_t count = 0;
};

// As many records of `size` bytes as fit, each made by `fill`.
template <class Fill>
Batch full_batch(std::uint32_t type, std::uint32_t size, Fill fill) {
    Batch batch;
    for (std::size_t offset = 0; offset + size <= batch.bytes.size(); offset += (size + 7) & ~7u) {
        std::byte* r = batch.bytes.data() + offset;
        put(r, kTypeOffset, type);
        put(r, kSizeOffset, size);
        fill(r, batch.count++);
    }
    return batch;
}

Batch full_mouse_batch() {
    return full_batch(kTypeMouse, kMouseRecordSize, [](std::byte* r, std::uint32_t i) {
        put(r, kMouseLastXOffset, static_cast<std::int32_t>(i % 7) - 2);
        put(r, kMouseLastYOffset, -1);
    });
}

// Alternating presses and releases of different keys: every record is a change of state.
Batch full_keyboard_batch() {
    return full_batch(kTypeKeyboard, kKeyboardRecordSize, [](std::byte* r, std::uint32_t i) {
        put(r, kKeyMakeCodeOffset, static_cast<std::uint16_t>(0x10 + i / 2));
        put(r, kKeyFlagsOffset, static_cast<std::uint16_t>(i % 2 == 0 ? 0 : kKeyBreak));
        put(r, kKeyVKeyOffset, static_cast<std::uint16_t>(0x30 + i / 2));
    });
}

TEST(RecordWalkAllocations, none_while_a_full_mouse_buffer_is_walked) {
    const Batch batch = full_mouse_batch();
    ASSERT_EQ(batch.count, 64u);
    MouseDeltaAccumulator accumulator;
    std::uint32_t added = 0;
    const std::uint64_t count = thread_allocations_during([&] {
        for (int round = 0; round < 100; ++round) added += add_mouse_records(batch.bytes, batch.count, accumulator);
    });
    EXPECT_EQ(count, 0u);
    EXPECT_EQ(added, 6400u);
    const MouseDelta sum = accumulator.take();
    EXPECT_EQ(sum.dy, -6400);
}

TEST(RecordWalkAllocations, none_while_a_full_keyboard_buffer_is_walked) {
    const Batch batch = full_keyboard_batch();
    ASSERT_EQ(batch.count, 76u);
    auto ring = std::make_unique<KeyEventRing>();
    KeyDownTable key_is_down{};
    std::uint32_t changes = 0;
    const std::uint64_t count =
        thread_allocations_during([&] { changes = push_key_changes(batch.bytes, batch.count, key_is_down, *ring); });
    EXPECT_EQ(count, 0u);
    EXPECT_EQ(changes, 76u);
    EXPECT_EQ(ring->write_index(), 76u);
}

// The batch loop with a fetch that hands out three full buffers and then reports an empty queue,
// as GetRawInputBuffer does while a fast mouse keeps the queue full.
TEST(RecordWalkAllocations, none_in_the_mouse_batch_loop) {
    const Batch source = full_mouse_batch();
    alignas(8) std::array<std::byte, kBatchBufferSize> buffer{};
    int fetches = 0;
    auto fetch = [&](std::byte* destination, std::uint32_t* size) noexcept -> std::uint32_t {
        if (++fetches > 3) return 0;
        std::memcpy(destination, source.bytes.data(), *size);
        return source.count;
    };
    MouseDeltaAccumulator accumulator;
    bool ok = false;
    const std::uint64_t count = thread_allocations_during([&] { ok = drain_mouse_input(buffer, fetch, accumulator); });
    EXPECT_EQ(count, 0u);
    EXPECT_TRUE(ok);
    EXPECT_EQ(accumulator.take().dy, -3 * 64);
}

TEST(RecordWalkAllocations, none_in_the_keyboard_batch_loop) {
    const Batch source = full_keyboard_batch();
    alignas(8) std::array<std::byte, kBatchBufferSize> buffer{};
    int fetches = 0;
    // Each buffer presses and releases every key, so every record of both is a change.
    auto fetch = [&](std::byte* destination, std::uint32_t* size) noexcept -> std::uint32_t {
        if (++fetches > 2) return 0;
        std::memcpy(destination, source.bytes.data(), *size);
        return source.count;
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

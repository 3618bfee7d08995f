// The ring under the input stream, tested with the stream's key entries at a size of its own.
#include "handoff/spsc_ring.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "handoff/input_stream.h"

namespace vantrel {
namespace {

using KeyEventRing = SpscRing<KeyEvent, 2049>;

static_assert(sizeof(KeyEvent) == 8);
static_assert(offsetof(KeyEvent, vkey) == 0);
static_assert(offsetof(KeyEvent, make_code) == 2);
static_assert(offsetof(KeyEvent, flags) == 4);
static_assert(offsetof(KeyEvent, down) == 6);
static_assert(KeyEventRing::kSlots == 2049);
static_assert(KeyEventRing::kCapacity == 2048);

// Every field derives from the sequence number, so a slot copied in part or out of order shows.
KeyEvent event_for(std::uint32_t seq) {
    return KeyEvent{static_cast<std::uint16_t>(seq), static_cast<std::uint16_t>(seq >> 16),
                    static_cast<std::uint16_t>(seq * 3u + 1u), static_cast<std::uint16_t>(seq & 1u)};
}

bool same(const KeyEvent& a, const KeyEvent& b) {
    return a.vkey == b.vkey && a.make_code == b.make_code && a.flags == b.flags && a.down == b.down;
}

class KeyEventRingTest : public ::testing::Test {
protected:
    void push_range(std::uint32_t first, std::uint32_t count) {
        for (std::uint32_t i = 0; i < count; ++i) ring->push(event_for(first + i));
    }

    // Pops with the given maximum and checks the events are first, first + 1, ...
    void expect_pop(std::size_t max_count, std::uint32_t first, std::size_t expected_count) {
        std::vector<KeyEvent> out(max_count + 1, KeyEvent{0xEEEE, 0xEEEE, 0xEEEE, 0xEEEE});
        const std::size_t n = ring->pop_batch(out.data(), max_count);
        ASSERT_EQ(n, expected_count);
        for (std::size_t i = 0; i < n; ++i) {
            ASSERT_TRUE(same(out[i], event_for(first + static_cast<std::uint32_t>(i))))
                << "event " << i << " of a batch starting at " << first;
        }
        EXPECT_EQ(out[n].vkey, 0xEEEE) << "nothing written past the count";
    }

    void drain_to(std::uint64_t index) {
        push_range(0, static_cast<std::uint32_t>(index));
        std::vector<KeyEvent> sink(KeyEventRing::kSlots);
        ASSERT_EQ(ring->pop_batch(sink.data(), sink.size()), index);
        ASSERT_EQ(ring->read_index(), index);
        ASSERT_EQ(ring->write_index(), index);
    }

    std::unique_ptr<KeyEventRing> ring = std::make_unique<KeyEventRing>();
};

TEST_F(KeyEventRingTest, each_index_has_a_cache_line_of_its_own) {
    // The producer writes one index and the consumer the other; a shared 64-byte line would
    // bounce between the two threads' cores on every push and pop.
    const auto line = [](const void* p) { return reinterpret_cast<std::uintptr_t>(p) / 64; };
    EXPECT_NE(line(ring->write_index_address()), line(ring->read_index_address()));
}

TEST_F(KeyEventRingTest, copies_all_four_fields) {
    ring->push(KeyEvent{0xA1, 0x36, 0x03, 1});
    KeyEvent out{};
    ASSERT_EQ(ring->pop_batch(&out, 1), 1u);
    EXPECT_EQ(out.vkey, 0xA1);
    EXPECT_EQ(out.make_code, 0x36);
    EXPECT_EQ(out.flags, 0x03);
    EXPECT_EQ(out.down, 1);
}

TEST_F(KeyEventRingTest, holds_2048_drops_the_2049th_and_accepts_again_after_a_pop) {
    push_range(0, 2048);
    EXPECT_EQ(ring->write_index(), 2048u);
    ring->push(event_for(90000));  // full: dropped
    EXPECT_EQ(ring->write_index(), 2048u);

    expect_pop(1, 0, 1);
    ring->push(event_for(2048));
    EXPECT_EQ(ring->write_index(), 0u);
    expect_pop(4096, 1, 2048);
    expect_pop(4096, 0, 0);
}

TEST_F(KeyEventRingTest, write_index_2048_moves_to_0) {
    drain_to(2048);
    ring->push(event_for(7));
    EXPECT_EQ(ring->write_index(), 0u);
    expect_pop(10, 7, 1);
    EXPECT_EQ(ring->read_index(), 0u);
}

TEST_F(KeyEventRingTest, batches_across_the_end_keep_arrival_order) {
    const struct {
        std::uint64_t start;   // both indices start here
        std::uint32_t pushed;
        std::size_t max_count;
    } cases[] = {
        {2000, 100, 100},   // one batch crossing the end
        {2000, 100, 1024},
        {2048, 5, 5},       // starts at the last slot
        {2040, 9, 9},       // ends exactly at the last slot, no wrap
        {2040, 10, 10},     // exactly one event after the wrap
        {1500, 2048, 1024}, // a full ring read in two batches, the first crossing the end
    };
    for (const auto& c : cases) {
        ring = std::make_unique<KeyEventRing>();
        drain_to(c.start);
        push_range(1000, c.pushed);
        std::uint32_t next = 1000;
        std::uint32_t left = c.pushed;
        while (left > 0) {
            const std::size_t expected = left < c.max_count ? left : c.max_count;
            expect_pop(c.max_count, next, expected);
            next += static_cast<std::uint32_t>(expected);
            left -= static_cast<std::uint32_t>(expected);
        }
        EXPECT_EQ(ring->read_index(), (c.start + c.pushed) % KeyEventRing::kSlots) << c.start;
        expect_pop(c.max_count, 0, 0);
    }
}

TEST_F(KeyEventRingTest, pop_takes_at_most_its_maximum_and_leaves_the_rest_oldest_first) {
    push_range(0, 10);
    expect_pop(3, 0, 3);
    EXPECT_EQ(ring->read_index(), 3u);
    expect_pop(4, 3, 4);
    expect_pop(100, 7, 3);
}

TEST_F(KeyEventRingTest, empty_pop_returns_0_and_leaves_read_index) {
    expect_pop(16, 0, 0);
    EXPECT_EQ(ring->read_index(), 0u);

    push_range(0, 5);
    expect_pop(16, 0, 5);
    expect_pop(16, 0, 0);
    EXPECT_EQ(ring->read_index(), 5u);
    EXPECT_EQ(ring->write_index(), 5u);
}

constinit KeyEventRing g_static_ring;

TEST(KeyEventRing, is_constant_initialised_empty) {
    EXPECT_EQ(g_static_ring.read_index(), 0u);
    EXPECT_EQ(g_static_ring.write_index(), 0u);
}

}  // namespace
}  // namespace vantrel

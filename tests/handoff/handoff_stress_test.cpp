// Two threads at full speed through each hand-off structure: nothing lost, duplicated,
// reordered or torn.
#include "handoff/batch_stamp_ring.h"
#include "handoff/key_event_ring.h"
#include "handoff/mouse_delta_accumulator.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <thread>

#if defined(__SANITIZE_THREAD__)
#define VANTREL_UNDER_TSAN 1
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define VANTREL_UNDER_TSAN 1
#endif
#endif

namespace vantrel {
namespace {

// ThreadSanitizer slows every atomic access by an order of magnitude; fewer operations still
// interleave the two threads plenty of times.
#ifdef VANTREL_UNDER_TSAN
constexpr std::uint64_t kRingEvents = 1'000'000;
constexpr std::int64_t kAdds = 1'000'000;
#else
constexpr std::uint64_t kRingEvents = 4'000'000;
constexpr std::int64_t kAdds = 4'000'000;
#endif

// Sequence number spread over three fields, with a check value in the fourth, so a torn or
// stale slot cannot pass for the expected event.
KeyEvent event_for(std::uint64_t seq) {
    return KeyEvent{static_cast<std::uint16_t>(seq), static_cast<std::uint16_t>(seq >> 16),
                    static_cast<std::uint16_t>(seq >> 32),
                    static_cast<std::uint16_t>((seq * 40503u) ^ 0x5A5Au)};
}

TEST(HandoffStress, ring_delivers_every_event_once_in_order) {
    auto ring = std::make_unique<KeyEventRing>();
    std::atomic<bool> producer_finished{false};

    std::thread producer([&ring, &producer_finished] {
        for (std::uint64_t seq = 0; seq < kRingEvents;) {
            // push drops silently when full; the producer owns write_index, so an unchanged
            // index tells it the event was dropped and must be offered again.
            const std::uint64_t before = ring->write_index();
            ring->push(event_for(seq));
            if (ring->write_index() != before) {
                ++seq;
            } else {
                std::this_thread::yield();
            }
        }
        producer_finished.store(true, std::memory_order_release);
    });

    KeyEvent batch[1024];
    std::uint64_t expected = 0;
    std::uint64_t mismatches = 0;
    std::uint64_t round = 0;
    while (expected < kRingEvents && mismatches == 0) {
        // Varying batch sizes move the read position across the end of the slots in every way.
        const std::size_t max_count = 1 + static_cast<std::size_t>((round++ * 389u) % 1024u);
        const std::size_t n = ring->pop_batch(batch, max_count);
        if (n == 0) {
            std::this_thread::yield();
            continue;
        }
        for (std::size_t i = 0; i < n; ++i) {
            const KeyEvent want = event_for(expected);
            const KeyEvent& got = batch[i];
            if (got.vkey != want.vkey || got.make_code != want.make_code || got.flags != want.flags ||
                got.down != want.down) {
                ++mismatches;
                ADD_FAILURE() << "event " << expected << " arrived wrong or out of order";
                break;
            }
            ++expected;
        }
    }
    if (mismatches != 0) {
        // Let the producer finish so the thread can be joined.
        while (!producer_finished.load(std::memory_order_acquire)) ring->pop_batch(batch, 1024);
    }
    producer.join();
    EXPECT_EQ(expected, kRingEvents);
    EXPECT_EQ(ring->pop_batch(batch, 1024), 0u) << "nothing beyond the pushed events";
}

TEST(HandoffStress, accumulator_sums_match_exactly_with_concurrent_takes) {
    MouseDeltaAccumulator acc;
    std::atomic<bool> done{false};

    // Known movement with a drift on each axis in opposite directions, so the low half keeps
    // crossing zero while dy runs the other way: any carry or borrow between halves shows.
    auto dx_of = [](std::int64_t i) { return static_cast<std::int32_t>(i % 5) - 1; };
    auto dy_of = [](std::int64_t i) { return -static_cast<std::int32_t>(i % 3) + (i % 7 == 0 ? 2 : 0); };

    std::thread producer([&] {
        for (std::int64_t i = 0; i < kAdds; ++i) acc.add(dx_of(i), dy_of(i));
        done.store(true, std::memory_order_release);
    });

    std::int64_t sum_x = 0;
    std::int64_t sum_y = 0;
    while (!done.load(std::memory_order_acquire)) {
        const MouseDelta d = acc.take();
        sum_x += d.dx;
        sum_y += d.dy;
    }
    producer.join();
    const MouseDelta rest = acc.take();
    sum_x += rest.dx;
    sum_y += rest.dy;

    std::int64_t want_x = 0;
    std::int64_t want_y = 0;
    for (std::int64_t i = 0; i < kAdds; ++i) {
        want_x += dx_of(i);
        want_y += dy_of(i);
    }
    EXPECT_EQ(sum_x, want_x);
    EXPECT_EQ(sum_y, want_y);
    EXPECT_EQ(acc.peek_word(), 0u);
}

// The producer never waits: a full ring folds batches, which must still deliver every report
// with stamps that only grow and end at the last one pushed.
TEST(HandoffStress, batch_stamps_lose_no_report_and_stay_in_order) {
    auto ring = std::make_unique<BatchStampRing>();
    std::atomic<bool> producer_finished{false};
    const std::int64_t batches = static_cast<std::int64_t>(kRingEvents);
    std::uint64_t pushed_reports = 0;
    std::thread producer([&] {
        for (std::int64_t i = 1; i <= batches; ++i) {
            const auto reports = static_cast<std::uint32_t>(1 + i % 3);
            ring->push(i, reports);
            pushed_reports += reports;
        }
        producer_finished.store(true, std::memory_order_release);
    });
    std::uint64_t received = 0;
    std::int64_t last = 0;
    std::uint64_t out_of_order = 0;
    const auto visit = [&](const BatchStamp& entry) {
        received += entry.reports;
        if (entry.stamp <= last) ++out_of_order;
        last = entry.stamp;
    };
    while (!producer_finished.load(std::memory_order_acquire)) {
        if (ring->drain(visit) == 0) std::this_thread::yield();
    }
    producer.join();
    ring->drain(visit);
    // A fold still held by the producer goes out with its next push.
    ring->push(batches + 1, 1);
    pushed_reports += 1;
    ring->drain(visit);
    EXPECT_EQ(out_of_order, 0u);
    EXPECT_EQ(received, pushed_reports);
    EXPECT_EQ(last, batches + 1);
}

}  // namespace
}  // namespace vantrel

/*
 * Checks that a ring of batch stamps returns each batch once and in order, and that overflow
 * merges batches instead of losing reports. Both tests push and drain on one thread, so they cover
 * the bookkeeping, not concurrent use.
 */
#include "handoff/batch_stamp_ring.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <vector>

namespace vantrel {
namespace {

std::vector<BatchStamp> drain_all(BatchStampRing& ring) {
    std::vector<BatchStamp> out;
    ring.drain([&out](const BatchStamp& entry) { out.push_back(entry); });
    return out;
}

TEST(BatchStampRing, hands_over_batches_in_order_and_wraps) {
    auto ring = std::make_unique<BatchStampRing>();
    std::int64_t next = 0;
    // Three rounds of 700 cross the end of the 1024 slots.
    for (int round = 0; round < 3; ++round) {
        // Report counts cycle through 1 to 5, so an entry paired with the wrong stamp shows up.
        for (int i = 0; i < 700; ++i) ring->push(next + i, static_cast<std::uint32_t>(1 + i % 5));
        const std::vector<BatchStamp> got = drain_all(*ring);
        ASSERT_EQ(got.size(), 700u);
        for (int i = 0; i < 700; ++i) {
            EXPECT_EQ(got[i].stamp, next + i);
            EXPECT_EQ(got[i].reports, static_cast<std::uint32_t>(1 + i % 5));
        }
        next += 700;
    }
    EXPECT_TRUE(drain_all(*ring).empty());
}

TEST(BatchStampRing, a_full_ring_folds_later_batches_into_one_entry_that_loses_no_report) {
    auto ring = std::make_unique<BatchStampRing>();
    for (std::uint64_t i = 0; i < BatchStampRing::kCapacity; ++i) ring->push(static_cast<std::int64_t>(i), 1);
    ring->push(5000, 2);  // folded
    ring->push(6000, 3);  // folded
    std::vector<BatchStamp> got = drain_all(*ring);
    // The fold is not in this drain: it waits outside the full slots until a later push.
    ASSERT_EQ(got.size(), BatchStampRing::kCapacity);
    ring->push(7000, 4);  // the fold goes first, then this batch
    got = drain_all(*ring);
    ASSERT_EQ(got.size(), 2u);
    // The fold keeps the later stamp and sums the reports, 2 + 3 = 5.
    EXPECT_EQ(got[0].stamp, 6000);
    EXPECT_EQ(got[0].reports, 5u);
    EXPECT_EQ(got[1].stamp, 7000);
    EXPECT_EQ(got[1].reports, 4u);
}

}  // namespace
}  // namespace vantrel

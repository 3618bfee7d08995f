/*
 * Checks an accumulator that keeps two signed 32-bit sums in one 64-bit word, dx in the low half
 * and dy in the high half. The table test adds up to three deltas, compares the raw word, then
 * takes the sums. Peeking leaves the word alone while taking resets it to zero, so the peek has to
 * come first.
 */
#include "handoff/mouse_delta_accumulator.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

namespace vantrel {
namespace {

constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();
constexpr std::int32_t kMin = std::numeric_limits<std::int32_t>::min();

TEST(MouseDeltaAccumulator, halves_wrap_on_their_own_without_carry_or_borrow) {
    struct Add {
        std::int32_t dx, dy;
    };
    // Each row gives its additions, then the word and halves they must produce. In the last row dx
    // is 5 - 8 + 1 = -2 and dy is -3 + 10 - 2 = 5, so the high half holds 5 and the low half
    // FFFFFFFE.
    const struct {
        const char* name;
        Add adds[3];
        int add_count;
        std::uint64_t word;
        std::int32_t dx, dy;
    } cases[] = {
        {"dx -1 borrows nothing from dy", {{-1, 0}}, 1, 0x00000000FFFFFFFFull, -1, 0},
        {"dy -1 alone", {{0, -1}}, 1, 0xFFFFFFFF00000000ull, 0, -1},
        {"both -1", {{-1, -1}}, 1, 0xFFFFFFFFFFFFFFFFull, -1, -1},
        {"dx back to zero carries nothing into dy", {{-1, 0}, {1, 0}}, 2, 0, 0, 0},
        {"dx max plus 1 wraps, dy unchanged", {{kMax, 7}, {1, 0}}, 2, 0x0000000780000000ull, kMin, 7},
        {"dx min minus 1 wraps, dy unchanged", {{kMin, -7}, {-1, 0}}, 2, 0xFFFFFFF97FFFFFFFull, kMax, -7},
        {"dy wraps, dx unchanged", {{3, kMax}, {0, 1}}, 2, 0x8000000000000003ull, 3, kMin},
        {"mixed signs sum", {{5, -3}, {-8, 10}, {1, -2}}, 3, 0x00000005FFFFFFFEull, -2, 5},
    };
    for (const auto& c : cases) {
        MouseDeltaAccumulator acc;
        for (int i = 0; i < c.add_count; ++i) acc.add(c.adds[i].dx, c.adds[i].dy);
        EXPECT_EQ(acc.peek_word(), c.word) << c.name;
        const MouseDelta d = acc.take();
        EXPECT_EQ(d.dx, c.dx) << c.name;
        EXPECT_EQ(d.dy, c.dy) << c.name;
        EXPECT_EQ(acc.peek_word(), 0u) << c.name;
    }
}

TEST(MouseDeltaAccumulator, take_on_zero_returns_zero_and_leaves_zero) {
    MouseDeltaAccumulator acc;
    const MouseDelta d = acc.take();
    EXPECT_EQ(d.dx, 0);
    EXPECT_EQ(d.dy, 0);
    EXPECT_EQ(acc.peek_word(), 0u);
}

TEST(MouseDeltaAccumulator, take_returns_only_what_arrived_since_the_last_take) {
    MouseDeltaAccumulator acc;
    acc.add(10, -20);
    acc.add(5, 5);
    MouseDelta d = acc.take();
    EXPECT_EQ(d.dx, 15);
    EXPECT_EQ(d.dy, -15);
    acc.add(-1, 2);
    d = acc.take();
    EXPECT_EQ(d.dx, -1);
    EXPECT_EQ(d.dy, 2);
}

// With constinit the build fails if this object needs run-time initialisation. The test below
// expects zero, so no other test may add to it.
constinit MouseDeltaAccumulator g_static_accumulator;

TEST(MouseDeltaAccumulator, is_constant_initialised_to_zero) {
    EXPECT_EQ(g_static_accumulator.peek_word(), 0u);
}

}  // namespace
}  // namespace vantrel

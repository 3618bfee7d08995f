/*
 * Checks that UniqueHandle closes each handle it owns exactly once and leaves its invalid value
 * alone. The close functions write what they get into the shared list closed, which the tests
 * compare in order; SetUp empties it so that nothing carries over from the test before.
 */
#include "core/unique_handle.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace vantrel {
namespace {

std::vector<int> closed;

// Non-zero means success, so a failing 13 is what makes close() return false.
int close_int(int handle) noexcept {
    closed.push_back(handle);
    return handle == 13 ? 0 : 1;  // 13 fails to close
}

void close_pointer(void* handle) noexcept { closed.push_back(static_cast<int>(reinterpret_cast<std::intptr_t>(handle))); }

using IntHandle = UniqueHandle<int, -1, close_int>;
using PointerHandle = UniqueHandle<void*, -1, close_pointer>;  // like INVALID_HANDLE_VALUE

class UniqueHandleTest : public ::testing::Test {
protected:
    void SetUp() override { closed.clear(); }
};

TEST_F(UniqueHandleTest, closes_once_at_end_of_scope_and_never_the_invalid_value) {
    {
        IntHandle none;
        IntHandle held(7);
        EXPECT_FALSE(none.valid());
        EXPECT_TRUE(held.valid());
    }
    // Checked after the inner scope, once both destructors have run; closing none would have added
    // a -1.
    EXPECT_EQ(closed, std::vector<int>{7});
}

TEST_F(UniqueHandleTest, zero_is_a_valid_handle_when_the_invalid_value_is_another) {
    { IntHandle zero(0); }
    EXPECT_EQ(closed, std::vector<int>{0});
}

TEST_F(UniqueHandleTest, pointer_sentinel_minus_one_is_invalid_and_null_is_not) {
    PointerHandle none;
    EXPECT_EQ(none.get(), reinterpret_cast<void*>(std::intptr_t{-1}));
    EXPECT_FALSE(none.valid());
    { PointerHandle null_handle(nullptr); EXPECT_TRUE(null_handle.valid()); }
    EXPECT_EQ(closed, std::vector<int>{0});
}

TEST_F(UniqueHandleTest, moving_transfers_ownership_and_assignment_closes_the_old_handle) {
    IntHandle a(1);
    IntHandle b(std::move(a));
    EXPECT_FALSE(a.valid());
    EXPECT_EQ(b.get(), 1);
    IntHandle c(2);
    c = std::move(b);
    EXPECT_EQ(closed, std::vector<int>{2});
    EXPECT_EQ(c.get(), 1);
    // Moving a handle onto itself must neither close nor lose it.
    c = std::move(c);
    EXPECT_EQ(c.get(), 1);
    EXPECT_EQ(closed, std::vector<int>{2});
}

TEST_F(UniqueHandleTest, release_gives_up_without_closing_and_reset_closes) {
    IntHandle a(3);
    EXPECT_EQ(a.release(), 3);
    EXPECT_FALSE(a.valid());
    // After release nothing is held, so reset(4) closes nothing, reset(5) closes 4 and the empty
    // reset closes 5; 3 is left to the caller.
    a.reset(4);
    a.reset(5);
    a.reset();
    EXPECT_EQ(closed, (std::vector<int>{4, 5}));
}

TEST_F(UniqueHandleTest, close_reports_the_close_functions_result) {
    IntHandle failing(13);
    EXPECT_FALSE(failing.close());
    EXPECT_FALSE(failing.valid());
    EXPECT_TRUE(failing.close());  // nothing left to close
    IntHandle fine(8);
    EXPECT_TRUE(fine.close());
    EXPECT_EQ(closed, (std::vector<int>{13, 8}));
}

TEST_F(UniqueHandleTest, put_closes_the_held_handle_before_handing_out_its_address) {
    IntHandle a(6);
    // The slot stays owned by a, so the 9 written through it is closed when a goes out of scope.
    int* slot = a.put();
    EXPECT_EQ(closed, std::vector<int>{6});
    *slot = 9;
    EXPECT_EQ(a.get(), 9);
}

}  // namespace
}  // namespace vantrel

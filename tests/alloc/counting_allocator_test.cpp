// The counter behind every zero in this folder: it must see the program's own allocations, also
// under AddressSanitizer, whose runtime brings an operator new of its own.
#include "alloc/counting_allocator.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace vantrel::alloc_test {
namespace {

// Kept out of the optimiser's reach so that new and delete pairs are not elided.
template <class T>
void keep(T& value) {
    volatile auto* sink = &value;
    (void)sink;
}

TEST(CountingAllocator, counts_each_new_on_the_calling_thread) {
    const std::uint64_t count = thread_allocations_during([] {
        auto one = std::make_unique<int>(7);
        auto many = std::make_unique<int[]>(100);
        std::vector<double> values(1000, 1.0);
        std::string long_text(200, 'x');
        keep(one);
        keep(many);
        keep(values);
        keep(long_text);
    });
    EXPECT_EQ(count, 4u);
}

TEST(CountingAllocator, counts_over_aligned_new) {
    struct alignas(128) Wide {
        unsigned char bytes[256];
    };
    const std::uint64_t count = thread_allocations_during([] {
        auto wide = std::make_unique<Wide>();
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(wide.get()) % 128, 0u);
        keep(wide);
    });
    EXPECT_EQ(count, 1u);
}

TEST(CountingAllocator, sees_nothing_where_nothing_is_allocated) {
    const std::uint64_t count = thread_allocations_during([] {
        std::string short_text = "F1";  // fits the string's own buffer
        int local[16] = {};
        keep(short_text);
        keep(local);
    });
    EXPECT_EQ(count, 0u);
}

}  // namespace
}  // namespace vantrel::alloc_test

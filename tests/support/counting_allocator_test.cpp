// The counter behind every "allocates nothing" of the tests: it must see the program's own
// allocations, also under AddressSanitizer, whose runtime brings an operator new of its own.
#include "support/counting_allocator.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <new>
#include <string>
#include <thread>
#include <vector>

namespace vantrel::test_support {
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

// The filter sees a watched thread's allocations from the moment it is watched until watching
// stops, and no other thread's.
TEST(CountingAllocator, watched_threads_only_are_counted_until_watching_stops) {
    const std::uint64_t before = watched_allocations();
    std::atomic<bool> counted{false};
    std::atomic<bool> stopped{false};
    std::thread watched([&] {
        auto early = std::make_unique<int>(1);  // before the thread is watched
        keep(early);
        watch_this_thread();
        auto one = std::make_unique<int[]>(3);
        auto two = std::make_unique<double>(2.0);
        keep(one);
        keep(two);
        counted = true;
        while (!stopped) std::this_thread::yield();
        auto late = std::make_unique<int>(4);
        keep(late);
    });
    while (!counted) std::this_thread::yield();
    auto unwatched = std::make_unique<int>(5);  // this thread is not watched
    keep(unwatched);
    stop_watching();
    stopped = true;
    watched.join();
    EXPECT_EQ(watched_allocations() - before, 2u);
}

TEST(CountingAllocator, failing_allocations_throw_or_give_null_on_that_thread_only) {
    std::atomic<bool> failing{false};
    std::atomic<bool> other_allocated{false};
    std::thread other([&] {
        while (!failing) std::this_thread::yield();
        auto fine = std::make_unique<int>(3);
        keep(fine);
        other_allocated = true;
    });
    bool threw = false;
    void* nothrow_result = nullptr;
    {
        const FailingAllocations guard;
        // Called as functions: a new-expression whose result goes unused may be left out.
        try {
            ::operator delete(::operator new(16));
        } catch (const std::bad_alloc&) {
            threw = true;
        }
        nothrow_result = ::operator new(16, std::nothrow);
        failing = true;
        while (!other_allocated) std::this_thread::yield();
    }
    other.join();
    EXPECT_TRUE(threw);
    EXPECT_EQ(nothrow_result, nullptr);
    auto fine_again = std::make_unique<int>(5);
    EXPECT_EQ(*fine_again, 5);
}

}  // namespace
}  // namespace vantrel::test_support

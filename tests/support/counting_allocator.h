// Counts the allocations of a test executable through its own replacement of the global
// operator new, so that a test can show a piece of code allocates nothing, and makes them fail on
// request. An executable gets it by linking vantrel_test_counting_allocator.
#pragma once

#include <cstdint>

namespace vantrel::test_support {

// Every operator new (all forms) since the program started, on any thread.
std::uint64_t allocations() noexcept;

// The same for the calling thread only: other threads (the test framework's, a runtime's) cannot
// disturb it.
std::uint64_t thread_allocations() noexcept;

// Allocations that fn makes on the calling thread.
template <class Fn>
std::uint64_t thread_allocations_during(Fn&& fn) {
    const std::uint64_t before = thread_allocations();
    fn();
    return thread_allocations() - before;
}

// Allocations on threads the test does not run itself (a listener's, say) are counted once
// those threads are watched, from then until stop_watching().
void watch_this_thread() noexcept;
#if defined(_WIN32)
void watch_thread(std::uint32_t os_thread_id) noexcept;  // up to four threads
#endif
void stop_watching() noexcept;
std::uint64_t watched_allocations() noexcept;

// While one lives, every allocation on the thread that made it fails: bad_alloc from the
// throwing forms, null from the nothrow ones.
class FailingAllocations {
public:
    FailingAllocations() noexcept;
    ~FailingAllocations();
    FailingAllocations(const FailingAllocations&) = delete;
    FailingAllocations& operator=(const FailingAllocations&) = delete;
};

}  // namespace vantrel::test_support

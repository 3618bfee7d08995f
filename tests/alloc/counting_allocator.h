// Counts the allocations of this test executable through its own replacement of the global
// operator new, so a test can show that a piece of code allocates nothing.
#pragma once

#include <cstdint>

namespace vantrel::alloc_test {

// Every operator new (all forms) since the program started, on any thread.
std::uint64_t allocations() noexcept;

// The same, counted for the calling thread only: other threads (a test framework's, a runtime's)
// cannot disturb it.
std::uint64_t thread_allocations() noexcept;

// Allocations that fn makes on the calling thread.
template <class Fn>
std::uint64_t thread_allocations_during(Fn&& fn) {
    const std::uint64_t before = thread_allocations();
    fn();
    return thread_allocations() - before;
}

}  // namespace vantrel::alloc_test

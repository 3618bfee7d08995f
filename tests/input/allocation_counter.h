// Counts operator new calls on chosen threads, to show that the listener loop and the batch
// readers never allocate. Linking allocation_counter.cpp replaces the global operator new.
#pragma once

#include <cstdint>

namespace vantrel::testing {

// Counts every later allocation made on the calling thread.
void count_allocations_on_this_thread() noexcept;
// Counts every later allocation made on the thread with this OS id (up to four threads).
void count_allocations_on_thread(std::uint32_t os_thread_id) noexcept;
// Stops counting on every thread chosen so far.
void stop_counting_allocations() noexcept;
std::uint64_t counted_allocations() noexcept;

}  // namespace vantrel::testing

// Replacement of the global operator new (plain and array forms, with their deletes) that counts
// the calls made on chosen threads. The aligned forms keep the library's own pair.
#include "allocation_counter.h"

#include <windows.h>

#include <atomic>
#include <cstdlib>
#include <new>

namespace vantrel::testing {
namespace {

std::atomic<std::uint64_t> counted{0};
// Zero marks a free slot, as it is not a valid thread id.
std::atomic<std::uint32_t> watched[4] = {};
std::atomic<bool> counting{false};
thread_local bool this_thread_watched = false;

// Runs inside operator new, so nothing here may allocate, or it would call itself again. The flag
// is tested first, so a call costs one relaxed load while counting is off.
void note_allocation() noexcept {
    if (!counting.load(std::memory_order_relaxed)) return;
    bool watched_thread = this_thread_watched;
    if (!watched_thread) {
        const std::uint32_t id = GetCurrentThreadId();
        // The matches are combined into one bool, so a thread that is both flagged and listed, or
        // listed twice, still adds one per allocation.
        for (const auto& w : watched) watched_thread = watched_thread || w.load(std::memory_order_relaxed) == id;
    }
    if (watched_thread) counted.fetch_add(1, std::memory_order_relaxed);
}

void* allocate(std::size_t size) noexcept {
    note_allocation();
    // malloc may return null for zero bytes, which operator new would take for exhaustion and
    // throw, so one byte is requested instead.
    return std::malloc(size == 0 ? 1 : size);
}

}  // namespace

void count_allocations_on_this_thread() noexcept {
    this_thread_watched = true;
    counting.store(true);
}

void count_allocations_on_thread(std::uint32_t os_thread_id) noexcept {
    for (auto& w : watched) {
        // Set afresh for each slot, because a failed exchange overwrites it with the id found
        // there.
        std::uint32_t empty = 0;
        if (w.compare_exchange_strong(empty, os_thread_id)) break;
    }
    counting.store(true);
}

void stop_counting_allocations() noexcept {
    counting.store(false);
    for (auto& w : watched) w.store(0);
}

// The total is not reset by stopping or restarting, so it covers all counting periods so far.
std::uint64_t counted_allocations() noexcept { return counted.load(); }

}  // namespace vantrel::testing

void* operator new(std::size_t size) {
    if (void* p = vantrel::testing::allocate(size)) return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t size) {
    if (void* p = vantrel::testing::allocate(size)) return p;
    throw std::bad_alloc();
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return vantrel::testing::allocate(size); }
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept { return vantrel::testing::allocate(size); }
// Every replaced delete ends in free, matching the malloc in allocate; releases are not counted.
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }

// Replacement global operator new and delete in every form. The executable's own definitions
// take precedence over the C++ runtime's and over a sanitizer runtime's, so the count sees
// everything the program's code allocates through new. Memory comes from malloc, which
// AddressSanitizer still checks.
#include "support/counting_allocator.h"

#include <atomic>
#include <cstddef>
#include <cstdlib>
#include <new>

#if defined(_WIN32)
#include <malloc.h>
#include <windows.h>
#endif

namespace {

// Set up at compile time, so it already counts when static objects allocate before main.
std::atomic<std::uint64_t> g_allocations{0};
// Needs no atomic, since only its own thread touches it.
thread_local std::uint64_t t_allocations = 0;
// A flag and not a depth: the first guard to end on a thread turns failing off, so guards are not
// to be nested.
thread_local bool t_failing = false;

// The gate for the watched count. While it is false, count() does not ask which thread it is on.
std::atomic<bool> g_watching{false};
// stop_watching() does not reset it, so a test takes the difference between two readings.
std::atomic<std::uint64_t> g_watched_allocations{0};
// Stays set after stop_watching(), which closes only the shared gate. Opening the gate again
// counts this thread again.
thread_local bool t_watched = false;
#if defined(_WIN32)
// Zero marks a free slot; Windows gives no thread the id 0.
std::atomic<std::uint32_t> g_watched_ids[4] = {};
#endif

bool watched() noexcept {
    if (t_watched) return true;
#if defined(_WIN32)
    const std::uint32_t id = GetCurrentThreadId();
    for (const auto& w : g_watched_ids) {
        if (w.load(std::memory_order_relaxed) == id) return true;
    }
#endif
    return false;
}

// False when this allocation is to fail.
bool count() noexcept {
    // Comes first, so an allocation that is made to fail appears in none of the counts.
    if (t_failing) return false;
    g_allocations.fetch_add(1, std::memory_order_relaxed);
    ++t_allocations;
    if (g_watching.load(std::memory_order_relaxed) && watched()) {
        g_watched_allocations.fetch_add(1, std::memory_order_relaxed);
    }
    return true;
}

void* allocate(std::size_t size) noexcept {
    if (!count()) return nullptr;
    // malloc(0) may return null, which the callers would take for a failure, while new must give a
    // real pointer for size 0 too.
    return std::malloc(size == 0 ? 1 : size);
}

void* allocate_aligned(std::size_t size, std::align_val_t alignment) noexcept {
    if (!count()) return nullptr;
    const std::size_t align = static_cast<std::size_t>(alignment);
    // Keeps the rounding below from ending at 0. With an alignment of 128, size 1 becomes 128 and
    // size 130 becomes 256.
    if (size == 0) size = 1;
#if defined(_WIN32)
    return _aligned_malloc(size, align);
#else
    // aligned_alloc wants a size that is a multiple of the alignment.
    return std::aligned_alloc(align, (size + align - 1) / align * align);
#endif
}

void release(void* p) noexcept { std::free(p); }

// Memory from _aligned_malloc must go back through _aligned_free and not free, so aligned blocks
// need a release of their own.
void release_aligned(void* p) noexcept {
#if defined(_WIN32)
    _aligned_free(p);
#else
    std::free(p);
#endif
}

void* allocate_or_throw(std::size_t size) {
    void* p = allocate(size);
    if (p == nullptr) throw std::bad_alloc();
    return p;
}

void* allocate_aligned_or_throw(std::size_t size, std::align_val_t alignment) {
    void* p = allocate_aligned(size, alignment);
    if (p == nullptr) throw std::bad_alloc();
    return p;
}

}  // namespace

namespace vantrel::test_support {

std::uint64_t allocations() noexcept { return g_allocations.load(std::memory_order_relaxed); }
std::uint64_t thread_allocations() noexcept { return t_allocations; }

void watch_this_thread() noexcept {
    t_watched = true;
    g_watching.store(true);
}

#if defined(_WIN32)
void watch_thread(std::uint32_t os_thread_id) noexcept {
    for (auto& w : g_watched_ids) {
        // Reset for each slot, because a failed exchange writes the id it found into this
        // variable. Without that, the next exchange would look for that id instead of a free slot.
        std::uint32_t empty = 0;
        // Finding and claiming the slot is one atomic step, so two callers cannot take the same
        // one. With all four taken the loop ends without storing the id.
        if (w.compare_exchange_strong(empty, os_thread_id)) break;
    }
    g_watching.store(true);
}
#endif

void stop_watching() noexcept {
    // Closes the gate before the slots are emptied, so counting ends for threads watched by flag
    // and by id alike.
    g_watching.store(false);
#if defined(_WIN32)
    for (auto& w : g_watched_ids) w.store(0);
#endif
}

std::uint64_t watched_allocations() noexcept { return g_watched_allocations.load(); }

FailingAllocations::FailingAllocations() noexcept { t_failing = true; }
FailingAllocations::~FailingAllocations() { t_failing = false; }

}  // namespace vantrel::test_support

// The plain forms throw on failure and the nothrow forms below return null. Both go through
// count(), so each successful call counts once.
void* operator new(std::size_t size) { return allocate_or_throw(size); }
void* operator new[](std::size_t size) { return allocate_or_throw(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return allocate(size); }
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept { return allocate(size); }
void* operator new(std::size_t size, std::align_val_t a) { return allocate_aligned_or_throw(size, a); }
void* operator new[](std::size_t size, std::align_val_t a) { return allocate_aligned_or_throw(size, a); }
void* operator new(std::size_t size, std::align_val_t a, const std::nothrow_t&) noexcept {
    return allocate_aligned(size, a);
}
void* operator new[](std::size_t size, std::align_val_t a, const std::nothrow_t&) noexcept {
    return allocate_aligned(size, a);
}

// Must pair with the unaligned new forms above, whose memory comes from malloc. Null is fine, as
// free ignores it.
void operator delete(void* p) noexcept { release(p); }
void operator delete[](void* p) noexcept { release(p); }
void operator delete(void* p, std::size_t) noexcept { release(p); }
void operator delete[](void* p, std::size_t) noexcept { release(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { release(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { release(p); }
// The align_val_t forms pair with the aligned new forms. Sending one to release() would hand free
// a block of _aligned_malloc on Windows.
void operator delete(void* p, std::align_val_t) noexcept { release_aligned(p); }
void operator delete[](void* p, std::align_val_t) noexcept { release_aligned(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { release_aligned(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { release_aligned(p); }
void operator delete(void* p, std::align_val_t, const std::nothrow_t&) noexcept { release_aligned(p); }
void operator delete[](void* p, std::align_val_t, const std::nothrow_t&) noexcept { release_aligned(p); }

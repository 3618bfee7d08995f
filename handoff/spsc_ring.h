// The single-producer, single-consumer ring both listener hand-offs are built on.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>

namespace vantrel {

//   write_index_  written by the producer only (release after filling a slot)
//   read_index_   written by the consumer only (release after copying slots out)
//
// Each side reads the other's index with acquire, which hands the slot contents over in one
// direction and the freed slots back in the other. One slot always stays empty so that
// write == read means empty and write + 1 == read means full: Slots slots hold Slots - 1 entries.
// The indices sit on separate cache lines so producer and consumer do not contend.
template <class T, std::uint64_t Slots>
class SpscRing {
public:
    static constexpr std::uint64_t kSlots = Slots;
    static constexpr std::uint64_t kCapacity = kSlots - 1;

    constexpr SpscRing() noexcept = default;

    // Producer only. False, and nothing queued, when the ring is full.
    bool push(const T& entry) noexcept {
        const std::uint64_t w = write_index_.load(std::memory_order_relaxed);
        const std::uint64_t next = (w + 1 == kSlots) ? 0 : w + 1;
        if (next == read_index_.load(std::memory_order_acquire)) return false;
        slots_[w] = entry;
        write_index_.store(next, std::memory_order_release);
        return true;
    }

    // Consumer only. Copies up to max_count of the oldest entries in arrival order and frees
    // their slots before returning.
    std::size_t pop_batch(T* destination, std::size_t max_count) noexcept {
        const std::uint64_t w = write_index_.load(std::memory_order_acquire);
        const std::uint64_t r = read_index_.load(std::memory_order_relaxed);
        const std::uint64_t available = (w >= r) ? w - r : w - r + kSlots;
        if (available == 0) return 0;
        const std::uint64_t n = available < max_count ? available : max_count;
        if (r + n <= kSlots) {
            copy(destination, r, n);
        } else {
            const std::uint64_t first = kSlots - r;
            copy(destination, r, first);
            copy(destination + first, 0, n - first);
        }
        read_index_.store((r + n) % kSlots, std::memory_order_release);
        return static_cast<std::size_t>(n);
    }

    // Consumer only. Calls visit(const T&) for every queued entry in arrival order, then frees
    // their slots; returns how many there were.
    template <class Visit>
    std::size_t drain(Visit&& visit) noexcept {
        const std::uint64_t w = write_index_.load(std::memory_order_acquire);
        std::uint64_t r = read_index_.load(std::memory_order_relaxed);
        std::size_t count = 0;
        while (r != w) {
            visit(slots_[r]);
            r = (r + 1 == kSlots) ? 0 : r + 1;
            ++count;
        }
        if (count != 0) read_index_.store(r, std::memory_order_release);
        return count;
    }

    // For tests: the current index values.
    std::uint64_t write_index() const noexcept { return write_index_.load(std::memory_order_acquire); }
    std::uint64_t read_index() const noexcept { return read_index_.load(std::memory_order_acquire); }
    // For tests: where each index lives, to see that they keep to cache lines of their own.
    const void* write_index_address() const noexcept { return &write_index_; }
    const void* read_index_address() const noexcept { return &read_index_; }

private:
    void copy(T* destination, std::uint64_t from, std::uint64_t count) const noexcept {
        for (std::uint64_t i = 0; i < count; ++i) destination[i] = slots_[from + i];
    }

    alignas(64) std::atomic<std::uint64_t> write_index_{0};
    alignas(64) std::atomic<std::uint64_t> read_index_{0};
    alignas(64) T slots_[kSlots]{};
};

static_assert(std::atomic<std::uint64_t>::is_always_lock_free);

}  // namespace vantrel

// Stamped batches of mouse records handed from the mouse listener thread (push) to the UI thread
// (drain), for the report-rate estimate.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>

namespace vantrel {

struct BatchStamp {
    std::int64_t stamp;     // performance-counter ticks when the batch was read
    std::uint32_t reports;  // records with movement in it
    std::uint32_t reserved;
};
static_assert(sizeof(BatchStamp) == 16);

// Single-producer, single-consumer ring with the same index discipline as KeyEventRing. When the
// UI thread falls so far behind that the ring is full, the listener folds further batches into
// one carried entry (their reports summed, the last stamp kept) and queues it once a slot frees:
// reports and the first and last stamps stay exact, only gaps inside the fold widen into one.
class BatchStampRing {
public:
    static constexpr std::uint64_t kSlots = 1024;
    static constexpr std::uint64_t kCapacity = kSlots - 1;

    constexpr BatchStampRing() noexcept = default;

    // Mouse listener thread only.
    void push(std::int64_t stamp, std::uint32_t reports) noexcept {
        if (carry_.reports != 0) {
            if (!try_push(carry_)) {
                carry_.stamp = stamp;
                carry_.reports += reports;
                return;
            }
            carry_ = BatchStamp{};
        }
        if (!try_push(BatchStamp{stamp, reports, 0})) carry_ = BatchStamp{stamp, reports, 0};
    }

    // UI thread only. Calls visit(const BatchStamp&) for every queued entry in arrival order, then
    // frees their slots; returns how many there were.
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

private:
    bool try_push(const BatchStamp& entry) noexcept {
        const std::uint64_t w = write_index_.load(std::memory_order_relaxed);
        const std::uint64_t next = (w + 1 == kSlots) ? 0 : w + 1;
        if (next == read_index_.load(std::memory_order_acquire)) return false;
        slots_[w] = entry;
        write_index_.store(next, std::memory_order_release);
        return true;
    }

    alignas(64) std::atomic<std::uint64_t> write_index_{0};
    alignas(64) std::atomic<std::uint64_t> read_index_{0};
    alignas(64) BatchStamp carry_{};  // producer only
    alignas(64) BatchStamp slots_[kSlots]{};
};

static_assert(std::atomic<std::uint64_t>::is_always_lock_free);

}  // namespace vantrel

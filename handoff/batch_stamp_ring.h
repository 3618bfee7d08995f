// Stamped batches of mouse records handed from the mouse listener thread (push) to the UI thread
// (drain), for the report-rate estimate.
#pragma once

#include <cstddef>
#include <cstdint>
#include <utility>

#include "handoff/spsc_ring.h"

namespace vantrel {

struct BatchStamp {
    std::int64_t stamp;     // performance-counter ticks when the batch was read
    std::uint32_t reports;  // records with movement in it
    std::uint32_t reserved;
};
static_assert(sizeof(BatchStamp) == 16);

// A single-producer, single-consumer ring of batch stamps. When the UI thread falls so far behind
// that the ring is full, the listener folds further batches into one carried entry (their reports
// summed, the last stamp kept) and queues it once a slot frees: reports and the first and last
// stamps stay exact, only gaps inside the fold widen into one.
class BatchStampRing {
public:
    using Ring = SpscRing<BatchStamp, 1024>;
    static constexpr std::uint64_t kSlots = Ring::kSlots;
    static constexpr std::uint64_t kCapacity = Ring::kCapacity;

    constexpr BatchStampRing() noexcept = default;

    // Mouse listener thread only.
    void push(std::int64_t stamp, std::uint32_t reports) noexcept {
        if (carry_.reports != 0) {
            if (!ring_.push(carry_)) {
                carry_.stamp = stamp;
                carry_.reports += reports;
                return;
            }
            carry_ = BatchStamp{};
        }
        if (!ring_.push(BatchStamp{stamp, reports, 0})) carry_ = BatchStamp{stamp, reports, 0};
    }

    // UI thread only. Calls visit(const BatchStamp&) for every queued entry in arrival order, then
    // frees their slots; returns how many there were.
    template <class Visit>
    std::size_t drain(Visit&& visit) noexcept {
        return ring_.drain(std::forward<Visit>(visit));
    }

private:
    Ring ring_;
    alignas(64) BatchStamp carry_{};  // producer only
};

}  // namespace vantrel

// Pending mouse movement handed from the mouse listener thread (add) to the UI thread (take).
#pragma once

#include <atomic>
#include <cstdint>

namespace vantrel {

struct MouseDelta {
    std::int32_t dx;
    std::int32_t dy;
};

// One 64-bit word: dx in bits 0-31, dy in bits 32-63, each a two's-complement value that wraps
// on its own, so a borrow from dx never reaches dy. Zero-initialised statically; needs no
// construction order.
class MouseDeltaAccumulator {
public:
    constexpr MouseDeltaAccumulator() noexcept = default;

    // Mouse listener thread only. Sequentially consistent CAS loop.
    void add(std::int32_t dx, std::int32_t dy) noexcept {
        std::uint64_t w = word_.load(std::memory_order_seq_cst);
        for (;;) {
            const std::uint32_t lo = static_cast<std::uint32_t>(w) + static_cast<std::uint32_t>(dx);
            const std::uint32_t hi = static_cast<std::uint32_t>(w >> 32) + static_cast<std::uint32_t>(dy);
            const std::uint64_t next = (static_cast<std::uint64_t>(hi) << 32) | lo;
            if (word_.compare_exchange_weak(w, next, std::memory_order_seq_cst, std::memory_order_seq_cst)) {
                return;
            }
        }
    }

    // UI thread only: returns what was pending and leaves zero behind.
    MouseDelta take() noexcept {
        const std::uint64_t w = word_.exchange(0, std::memory_order_seq_cst);
        return MouseDelta{static_cast<std::int32_t>(static_cast<std::uint32_t>(w)),
                          static_cast<std::int32_t>(static_cast<std::uint32_t>(w >> 32))};
    }

    // For tests and diagnostics: the raw word without taking it.
    std::uint64_t peek_word() const noexcept { return word_.load(std::memory_order_seq_cst); }

private:
    std::atomic<std::uint64_t> word_{0};
};

static_assert(std::atomic<std::uint64_t>::is_always_lock_free);

}  // namespace vantrel

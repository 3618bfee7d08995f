// The samples of each pass in one budget. Pure; UI thread.
#include "core/trace_store.h"

#include <algorithm>
#include <new>

namespace vantrel {

TraceStore::TraceStore(std::size_t capacity) noexcept
    // Default-initialised: the pages are touched only as samples arrive.
    : samples_(new (std::nothrow) TraceSample[capacity]), capacity_(samples_ != nullptr ? capacity : 0) {}

std::size_t TraceStore::used() const noexcept { return open_begin_ + open_count_; }

void TraceStore::open() noexcept {
    open_ = true;
    open_cut_ = false;
    open_count_ = 0;
}

void TraceStore::discard_open() noexcept {
    open_ = false;
    open_cut_ = false;
    open_count_ = 0;
}

std::span<const TraceSample> TraceStore::open_trace() const noexcept {
    if (!open_) return {};
    return std::span<const TraceSample>(samples_.get() + open_begin_, open_count_);
}

std::span<const TraceSample> TraceStore::trace(std::uint32_t number) const noexcept {
    for (std::size_t i = 0; i < closed_count_; ++i) {
        if (closed_[i].number == number) {
            return std::span<const TraceSample>(samples_.get() + closed_[i].begin, closed_[i].count);
        }
    }
    return {};
}

bool TraceStore::remove(std::uint32_t number) noexcept {
    for (std::size_t i = 0; i < closed_count_; ++i) {
        if (closed_[i].number == number) {
            remove_at(i);
            return true;
        }
    }
    return false;
}

void TraceStore::clear() noexcept {
    TraceSample* base = samples_.get();
    if (base != nullptr && open_count_ != 0) {
        std::copy(base + open_begin_, base + used(), base);
    }
    closed_count_ = 0;
    open_begin_ = 0;
}

void TraceStore::remove_at(std::size_t index) noexcept {
    // Everything after the trace, the open one included, moves down over it so that the free
    // room stays in one piece at the end.
    const Span gone = closed_[index];
    TraceSample* base = samples_.get();
    if (base != nullptr && gone.count != 0) {
        std::copy(base + gone.begin + gone.count, base + used(), base + gone.begin);
    }
    for (std::size_t i = index + 1; i < closed_count_; ++i) {
        closed_[i - 1] = closed_[i];
        closed_[i - 1].begin -= gone.count;
    }
    --closed_count_;
    open_begin_ -= gone.count;
}

}  // namespace vantrel

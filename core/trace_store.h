// The samples of each pass, kept in one budget allocated once. Pure; UI thread.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>

namespace vantrel {

// One read's run of mouse records as the pass saw it (see InputEntry), in 32 bytes: while a
// recording runs there is one per report. The counts of one report fit 32 bits; a fold of many
// whose sum does not is kept as several samples of one time (see trace_samples_of).
struct TraceSample {
    std::int64_t ticks = 0;  // performance counter at the read
    std::int32_t dx = 0;
    std::int32_t dy = 0;
    std::uint32_t records = 0;  // records with relative movement
    std::uint32_t largest_dx = 0;
    std::uint32_t largest_dy = 0;
    std::uint8_t flags = 0;  // kSampleFolded, kSampleAbsolute, kSampleTimedSingly
    std::uint8_t device = 0;
};
static_assert(sizeof(TraceSample) == 32);

// The one meaning of movement, for the verdict, the figures and the plots alike: a sample with
// records and counts.
inline bool moves(const TraceSample& s) noexcept { return s.records != 0 && (s.dx != 0 || s.dy != 0); }

// Ticks from one counter time to another. In double: two far-apart values (a clock that jumped,
// a damaged trace) must not overflow, and below 2^53 ticks the difference is exact.
inline double ticks_between(std::int64_t from, std::int64_t to) noexcept {
    return static_cast<double>(to) - static_cast<double>(from);
}

// What became of a pass's trace.
enum class TraceKeep : std::uint8_t {
    none,     // recorded without a store to keep it
    kept,     // whole
    cut,      // longer than the whole budget: its first part is kept
    dropped,  // gave its room to a newer pass
};

// The traces of up to kMaxTraces passes and of the recording in progress (the open trace), side
// by side in one array, oldest first, the open one last. Nothing allocates after construction:
// the open trace makes room by dropping the oldest traces, and removing a trace moves the newer
// ones down over it, so free room is always one piece at the end.
class TraceStore {
public:
    // 64 s of an 8000 Hz mouse timed singly, one sample per report: 512,000 samples of 32 bytes
    // (15.6 MiB), and with the 16 bytes of scratch a sample the pass store keeps for judging,
    // 23.4 MiB in all.
    static constexpr std::size_t kDefaultCapacity = 512000;
    static constexpr std::size_t kMaxTraces = 1000;

    // Allocates room for `capacity` samples once; with no memory for it every trace is empty.
    explicit TraceStore(std::size_t capacity = kDefaultCapacity) noexcept;
    TraceStore(const TraceStore&) = delete;
    TraceStore& operator=(const TraceStore&) = delete;

    std::size_t capacity() const noexcept { return capacity_; }
    std::size_t used() const noexcept;

    // Starts an empty open trace, discarding the one there was.
    void open() noexcept;
    void discard_open() noexcept;
    bool is_open() const noexcept { return open_; }
    bool open_cut() const noexcept { return open_cut_; }
    std::span<const TraceSample> open_trace() const noexcept;

    // Appends to the open trace (nothing without one). When the budget is full the oldest kept
    // trace goes first; its pass number is passed to dropped(number). With nothing left to drop,
    // the open trace is cut: it keeps what it has and takes no more.
    template <class Dropped>
    void append(const TraceSample& sample, Dropped&& dropped) noexcept {
        if (!open_ || open_cut_) return;
        while (used() == capacity_ && closed_count_ != 0) {
            const std::uint32_t number = closed_[0].number;
            remove_at(0);
            dropped(number);
        }
        if (used() == capacity_) {
            open_cut_ = true;
            return;
        }
        samples_[open_begin_ + open_count_] = sample;
        ++open_count_;
    }

    // Keeps the open trace as pass `number`'s; what it was (kept or cut). A kept trace beyond
    // kMaxTraces pushes out the oldest, passed to dropped(number) as above.
    template <class Dropped>
    TraceKeep close(std::uint32_t number, Dropped&& dropped) noexcept {
        if (!open_) return TraceKeep::none;
        if (closed_count_ == kMaxTraces) {
            const std::uint32_t oldest = closed_[0].number;
            remove_at(0);
            dropped(oldest);
        }
        closed_[closed_count_++] = Span{number, open_begin_, open_count_};
        const TraceKeep keep = open_cut_ ? TraceKeep::cut : TraceKeep::kept;
        open_ = false;
        open_cut_ = false;
        open_begin_ += open_count_;
        open_count_ = 0;
        return keep;
    }

    // The kept samples of a pass; empty when it has none.
    std::span<const TraceSample> trace(std::uint32_t number) const noexcept;
    // Frees a pass's trace; false when it had none.
    bool remove(std::uint32_t number) noexcept;
    // Frees every kept trace; a recording in progress keeps its open one.
    void clear() noexcept;

private:
    struct Span {
        std::uint32_t number;
        std::size_t begin;
        std::size_t count;
    };

    void remove_at(std::size_t index) noexcept;

    std::unique_ptr<TraceSample[]> samples_;
    std::size_t capacity_ = 0;
    std::array<Span, kMaxTraces> closed_{};
    std::size_t closed_count_ = 0;
    bool open_ = false;
    bool open_cut_ = false;
    std::size_t open_begin_ = 0;  // right after the last closed trace
    std::size_t open_count_ = 0;
};

}  // namespace vantrel

// The input stream under a producer and a consumer thread, beside the same hand-off written the
// obvious way with a std::mutex, and the listener's push into a ring that is full.
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>

#include "handoff/input_stream.h"

namespace vantrel {
namespace {

// The obvious stream: a deque behind a lock. Unbounded, so it never folds, and it allocates as
// it grows, which the stream must never do on the listener thread.
class MutexDequeStream {
public:
    void push_sample(const InputEntry& sample) {
        const std::lock_guard<std::mutex> lock(mutex_);
        entries_.push_back(sample);
    }
    void push_key(std::int64_t ticks, const KeyEvent& key) {
        InputEntry entry;
        entry.ticks = ticks;
        entry.kind = InputKind::key;
        entry.key = key;
        const std::lock_guard<std::mutex> lock(mutex_);
        entries_.push_back(entry);
    }
    void flush() noexcept {}
    template <class Visit>
    std::size_t drain(Visit&& visit) {
        const std::lock_guard<std::mutex> lock(mutex_);
        const std::size_t n = entries_.size();
        for (const InputEntry& entry : entries_) visit(entry);
        entries_.clear();
        return n;
    }

private:
    std::mutex mutex_;
    std::deque<InputEntry> entries_;
};

constexpr std::uint64_t kKeyEvery = 64;  // one key change in 64 pushes

// What the consumer saw, to hold against what was pushed.
struct Received {
    std::int64_t dx = 0;
    std::int64_t records = 0;
    std::uint64_t keys = 0;
    std::uint64_t folded = 0;
    std::int64_t last_ticks = 0;
    bool in_order = true;

    void take(const InputEntry& entry) noexcept {
        // Every push carries a larger time and a fold keeps the later one, so times rise
        // strictly whatever folded: a key that overtook movement or fell behind it shows.
        in_order = in_order && entry.ticks > last_ticks;
        last_ticks = entry.ticks;
        if (entry.kind == InputKind::key) {
            ++keys;
            return;
        }
        dx += entry.dx;
        records += entry.records;
        if ((entry.flags & kSampleFolded) != 0) ++folded;
    }
};

// Only the stream can drop a key change; the deque grows instead.
template <class Stream>
std::uint64_t dropped_keys(const Stream& stream) noexcept {
    if constexpr (requires { stream.dropped_keys(); }) {
        return stream.dropped_keys();
    } else {
        return 0;
    }
}

// The calling thread is the listener: one sample a push, every 64th push a key change instead.
// A second thread drains in a tight loop the whole time, the heaviest load the UI thread could
// ever put on it. Afterwards every count must have arrived, and every key change in its place
// or counted as dropped, or the benchmark reports an error instead of a figure.
template <class Stream>
void push_with_concurrent_drain(benchmark::State& state) {
    auto stream = std::make_unique<Stream>();
    std::atomic<bool> running{false};
    std::atomic<bool> stop{false};
    Received received;
    std::uint64_t drains = 0;

    std::thread consumer([&] {
        running.store(true, std::memory_order_release);
        while (!stop.load(std::memory_order_relaxed)) {
            stream->drain([&](const InputEntry& entry) noexcept { received.take(entry); });
            ++drains;
        }
    });
    while (!running.load(std::memory_order_acquire)) std::this_thread::yield();

    std::int64_t pushes = 0;
    std::int64_t samples = 0;
    std::uint64_t keys = 0;
    InputEntry sample;
    sample.dx = 3;
    sample.dy = -2;
    sample.records = 1;
    sample.largest_dx = 3;
    sample.largest_dy = 2;
    for (auto _ : state) {
        ++pushes;
        if (static_cast<std::uint64_t>(pushes) % kKeyEvery == 0) {
            stream->push_key(pushes, KeyEvent{0x41, 0x1E, 0, static_cast<std::uint16_t>(keys & 1)});
            ++keys;
        } else {
            sample.ticks = pushes;
            stream->push_sample(sample);
            ++samples;
        }
    }

    stop.store(true, std::memory_order_relaxed);
    consumer.join();
    // What waited in the backlog goes once the ring has room.
    do {
        stream->flush();
    } while (stream->drain([&](const InputEntry& entry) noexcept { received.take(entry); }) != 0);
    // A consumer that is not scheduled for a while is a held UI thread: the ring fills, and with
    // a key change every 64 pushes the backlog fills with them too and the stream drops (and
    // counts) the surplus, as it promises. Counts are never dropped.
    const std::uint64_t dropped = dropped_keys(*stream);
    if (!received.in_order || received.dx != 3 * samples || received.records != samples ||
        received.keys + dropped != keys) {
        state.SkipWithError("movement or key changes lost, duplicated or reordered");
    }
    state.SetItemsProcessed(pushes);
    state.counters["drains"] = static_cast<double>(drains);
    state.counters["folded"] = static_cast<double>(received.folded);
    state.counters["keys_dropped"] = static_cast<double>(dropped);
}

void BM_InputStream_push_with_drain(benchmark::State& state) { push_with_concurrent_drain<InputStream>(state); }
void BM_MutexDeque_push_with_drain(benchmark::State& state) {
    push_with_concurrent_drain<MutexDequeStream>(state);
}

BENCHMARK(BM_InputStream_push_with_drain)->UseRealTime();
BENCHMARK(BM_MutexDeque_push_with_drain)->UseRealTime();

// The listener while the UI thread is held: the ring is full and every push folds into the
// backlog's last sample. One thread; the ring is never drained.
void BM_InputStream_push_sample_ring_full(benchmark::State& state) {
    auto stream = std::make_unique<InputStream>();
    InputEntry sample;
    sample.dx = 1;
    sample.records = 1;
    for (std::uint64_t i = 0; i <= InputStream::kCapacity; ++i) stream->push_sample(sample);
    for (auto _ : state) {
        stream->push_sample(sample);
    }
    benchmark::DoNotOptimize(stream->backlog_size());
    if (stream->backlog_size() != 1) state.SkipWithError("the backlog did not fold");
}
BENCHMARK(BM_InputStream_push_sample_ring_full);

}  // namespace
}  // namespace vantrel

// The two lock-free hand-off structures under a producer and a consumer thread, each beside the
// same hand-off written the obvious way with a std::mutex.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>

#include "handoff/key_event_ring.h"
#include "handoff/mouse_delta_accumulator.h"

namespace vantrel {
namespace {

// The obvious accumulator: a lock around two counters. Unsigned inside so that wrapping is as
// well defined as in the atomic word.
class MutexPair {
public:
    void add(std::int32_t dx, std::int32_t dy) noexcept {
        const std::lock_guard<std::mutex> lock(mutex_);
        dx_ += static_cast<std::uint32_t>(dx);
        dy_ += static_cast<std::uint32_t>(dy);
    }

    MouseDelta take() noexcept {
        const std::lock_guard<std::mutex> lock(mutex_);
        const MouseDelta delta{static_cast<std::int32_t>(dx_), static_cast<std::int32_t>(dy_)};
        dx_ = 0;
        dy_ = 0;
        return delta;
    }

private:
    std::mutex mutex_;
    std::uint32_t dx_ = 0;
    std::uint32_t dy_ = 0;
};

// The calling thread adds; a second thread takes in a tight loop the whole time, the heaviest
// contention the UI thread could ever cause. The sums are checked afterwards, so a benchmark
// that lost or doubled movement reports an error instead of a figure.
template <class Accumulator>
void add_with_concurrent_take(benchmark::State& state) {
    auto accumulator = std::make_unique<Accumulator>();
    std::atomic<bool> running{false};
    std::atomic<bool> stop{false};
    std::int64_t taken_x = 0;
    std::int64_t taken_y = 0;
    std::uint64_t takes = 0;

    std::thread consumer([&] {
        running.store(true, std::memory_order_release);
        while (!stop.load(std::memory_order_relaxed)) {
            const MouseDelta delta = accumulator->take();
            taken_x += delta.dx;
            taken_y += delta.dy;
            ++takes;
        }
    });
    while (!running.load(std::memory_order_acquire)) std::this_thread::yield();

    std::int64_t adds = 0;
    for (auto _ : state) {
        accumulator->add(3, -2);
        ++adds;
    }

    stop.store(true, std::memory_order_relaxed);
    consumer.join();
    const MouseDelta rest = accumulator->take();
    taken_x += rest.dx;
    taken_y += rest.dy;
    // Each half wraps modulo 2^32 on its own, so compare modulo 2^32.
    if (static_cast<std::uint32_t>(taken_x) != static_cast<std::uint32_t>(3 * adds) ||
        static_cast<std::uint32_t>(taken_y) != static_cast<std::uint32_t>(-2 * adds)) {
        state.SkipWithError("movement lost or counted twice");
    }
    state.SetItemsProcessed(adds);
    state.counters["takes"] = static_cast<double>(takes);
}

void BM_Accumulator_add_with_take(benchmark::State& state) {
    add_with_concurrent_take<MouseDeltaAccumulator>(state);
}
void BM_MutexPair_add_with_take(benchmark::State& state) { add_with_concurrent_take<MutexPair>(state); }

BENCHMARK(BM_Accumulator_add_with_take)->UseRealTime();
BENCHMARK(BM_MutexPair_add_with_take)->UseRealTime();

// Adapters so one transfer loop drives both queues. The ring drops an event when full; only its
// producer writes write_index, so an unchanged index tells the producer to offer it again.
struct RingQueue {
    KeyEventRing ring;

    bool try_push(const KeyEvent& event) noexcept {
        const std::uint64_t before = ring.write_index();
        ring.push(event);
        return ring.write_index() != before;
    }
    std::size_t pop_batch(KeyEvent* destination, std::size_t max_count) noexcept {
        return ring.pop_batch(destination, max_count);
    }
};

// The obvious queue: a deque behind a mutex, bounded like the ring.
class MutexDequeQueue {
public:
    bool try_push(const KeyEvent& event) {
        const std::lock_guard<std::mutex> lock(mutex_);
        if (events_.size() >= KeyEventRing::kCapacity) return false;
        events_.push_back(event);
        return true;
    }
    std::size_t pop_batch(KeyEvent* destination, std::size_t max_count) {
        const std::lock_guard<std::mutex> lock(mutex_);
        const std::size_t n = std::min(max_count, events_.size());
        std::copy_n(events_.begin(), n, destination);
        events_.erase(events_.begin(), events_.begin() + static_cast<std::ptrdiff_t>(n));
        return n;
    }

private:
    std::mutex mutex_;
    std::deque<KeyEvent> events_;
};

KeyEvent event_for(std::uint64_t seq) noexcept {
    return KeyEvent{static_cast<std::uint16_t>(seq), static_cast<std::uint16_t>(seq >> 16),
                    static_cast<std::uint16_t>(seq >> 32), static_cast<std::uint16_t>(seq & 1)};
}

constexpr std::uint64_t kEventsPerIteration = 4096;

// A producer thread pushes numbered events as fast as the queue takes them; the calling thread
// pops batches of up to 1024 (as the recording step does) until it has received a chunk. Every
// event is checked against its number, so a figure is only reported for a lossless, ordered run.
template <class Queue>
void transfer_events(benchmark::State& state) {
    auto queue = std::make_unique<Queue>();
    std::atomic<bool> stop{false};

    std::thread producer([&] {
        std::uint64_t seq = 0;
        while (!stop.load(std::memory_order_relaxed)) {
            if (queue->try_push(event_for(seq))) {
                ++seq;
            } else {
                std::this_thread::yield();
            }
        }
    });

    auto batch = std::make_unique<KeyEvent[]>(1024);
    std::uint64_t expected = 0;
    bool in_order = true;
    for (auto _ : state) {
        const std::uint64_t goal = expected + kEventsPerIteration;
        while (expected < goal) {
            const std::size_t n = queue->pop_batch(batch.get(), 1024);
            if (n == 0) {
                std::this_thread::yield();
                continue;
            }
            for (std::size_t i = 0; i < n; ++i) {
                const KeyEvent want = event_for(expected + i);
                const KeyEvent& got = batch[i];
                in_order &= got.vkey == want.vkey && got.make_code == want.make_code &&
                            got.flags == want.flags && got.down == want.down;
            }
            expected += n;
        }
    }

    stop.store(true, std::memory_order_relaxed);
    producer.join();
    if (!in_order) state.SkipWithError("events lost, duplicated or reordered");
    state.SetItemsProcessed(static_cast<std::int64_t>(expected));
}

void BM_KeyEventRing_transfer(benchmark::State& state) { transfer_events<RingQueue>(state); }
void BM_MutexDeque_transfer(benchmark::State& state) { transfer_events<MutexDequeQueue>(state); }

BENCHMARK(BM_KeyEventRing_transfer)->UseRealTime();
BENCHMARK(BM_MutexDeque_transfer)->UseRealTime();

}  // namespace
}  // namespace vantrel

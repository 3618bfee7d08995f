// Long two-thread run of both hand-off structures, for the sanitizer builds of
// scripts/robustness.sh: nothing lost, duplicated, reordered or torn over hundreds of millions
// of operations. Usage: handoff_stress [--ring-events N] [--adds N]
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <thread>

#include "handoff/key_event_ring.h"
#include "handoff/mouse_delta_accumulator.h"

namespace {

using vantrel::KeyEvent;
using vantrel::KeyEventRing;
using vantrel::MouseDelta;
using vantrel::MouseDeltaAccumulator;

// The sequence number spread over three fields with a check value in the fourth, so a torn or
// stale slot cannot pass for the expected event.
KeyEvent event_for(std::uint64_t seq) noexcept {
    return KeyEvent{static_cast<std::uint16_t>(seq), static_cast<std::uint16_t>(seq >> 16),
                    static_cast<std::uint16_t>(seq >> 32),
                    static_cast<std::uint16_t>((seq * 40503u) ^ 0x5A5Au)};
}

bool same(const KeyEvent& a, const KeyEvent& b) noexcept {
    return a.vkey == b.vkey && a.make_code == b.make_code && a.flags == b.flags && a.down == b.down;
}

double seconds_since(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Pushes `count` numbered events and pops them in batches of every size from 1 to 1024, so the
// read position crosses the end of the slots at every offset. Returns the number of events that
// arrived wrong (0 on success); `pushes` counts pushes including those the full ring dropped.
std::uint64_t run_ring(std::uint64_t count, std::uint64_t& pushes, std::uint64_t& pops) {
    auto ring = std::make_unique<KeyEventRing>();
    std::atomic<bool> consumer_done{false};
    std::uint64_t offered = 0;

    std::thread producer([&] {
        for (std::uint64_t seq = 0; seq < count;) {
            const std::uint64_t before = ring->write_index();
            ring->push(event_for(seq));
            ++offered;
            if (ring->write_index() != before) {
                ++seq;
            } else if (consumer_done.load(std::memory_order_acquire)) {
                break;  // the consumer gave up on an error; do not wait for room forever
            } else {
                std::this_thread::yield();
            }
        }
    });

    auto batch = std::make_unique<KeyEvent[]>(vantrel::KeyEventRing::kCapacity);
    std::uint64_t expected = 0;
    std::uint64_t wrong = 0;
    std::uint64_t round = 0;
    pops = 0;
    while (expected < count && wrong == 0) {
        const std::size_t max_count = 1 + static_cast<std::size_t>((round++ * 389u) % 1024u);
        const std::size_t n = ring->pop_batch(batch.get(), max_count);
        ++pops;
        if (n == 0) {
            std::this_thread::yield();
            continue;
        }
        if (n > max_count) {
            ++wrong;
            break;
        }
        for (std::size_t i = 0; i < n; ++i) {
            if (!same(batch[i], event_for(expected))) {
                std::fprintf(stderr, "ring: event %llu arrived wrong or out of order\n",
                             static_cast<unsigned long long>(expected));
                ++wrong;
                break;
            }
            ++expected;
        }
    }
    consumer_done.store(true, std::memory_order_release);
    producer.join();
    if (wrong == 0 && ring->pop_batch(batch.get(), 1024) != 0) {
        std::fprintf(stderr, "ring: events beyond the pushed ones\n");
        ++wrong;
    }
    pushes = offered;
    return wrong;
}

// Adds known movement while the other thread takes in a tight loop; the taken sums must match
// the added ones exactly (modulo 2^32 per half). The drifts run in opposite directions so the
// low half keeps crossing zero while dy runs the other way: a carry or borrow between the halves
// would show.
bool run_accumulator(std::int64_t count, std::uint64_t& takes) {
    MouseDeltaAccumulator accumulator;
    std::atomic<bool> done{false};
    auto dx_of = [](std::int64_t i) { return static_cast<std::int32_t>(i % 5) - 1; };
    auto dy_of = [](std::int64_t i) { return -static_cast<std::int32_t>(i % 3) + (i % 7 == 0 ? 2 : 0); };

    std::thread producer([&] {
        for (std::int64_t i = 0; i < count; ++i) accumulator.add(dx_of(i), dy_of(i));
        done.store(true, std::memory_order_release);
    });

    std::int64_t sum_x = 0;
    std::int64_t sum_y = 0;
    takes = 0;
    while (!done.load(std::memory_order_acquire)) {
        const MouseDelta delta = accumulator.take();
        sum_x += delta.dx;
        sum_y += delta.dy;
        ++takes;
    }
    producer.join();
    const MouseDelta rest = accumulator.take();
    sum_x += rest.dx;
    sum_y += rest.dy;
    ++takes;

    std::int64_t want_x = 0;
    std::int64_t want_y = 0;
    for (std::int64_t i = 0; i < count; ++i) {
        want_x += dx_of(i);
        want_y += dy_of(i);
    }
    const bool ok = static_cast<std::uint32_t>(sum_x) == static_cast<std::uint32_t>(want_x) &&
                    static_cast<std::uint32_t>(sum_y) == static_cast<std::uint32_t>(want_y) &&
                    accumulator.peek_word() == 0;
    if (!ok) {
        std::fprintf(stderr, "accumulator: took %lld, %lld; added %lld, %lld\n", static_cast<long long>(sum_x),
                     static_cast<long long>(sum_y), static_cast<long long>(want_x),
                     static_cast<long long>(want_y));
    }
    return ok;
}

bool read_count(const char* text, std::uint64_t& out) {
    char* end = nullptr;
    const unsigned long long value = std::strtoull(text, &end, 10);
    if (end == text || *end != '\0' || value == 0) return false;
    out = value;
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    std::uint64_t ring_events = 50'000'000;
    std::uint64_t adds = 50'000'000;
    for (int i = 1; i < argc; ++i) {
        if (i + 1 < argc && std::strcmp(argv[i], "--ring-events") == 0 && read_count(argv[i + 1], ring_events)) {
            ++i;
        } else if (i + 1 < argc && std::strcmp(argv[i], "--adds") == 0 && read_count(argv[i + 1], adds)) {
            ++i;
        } else {
            std::fprintf(stderr, "usage: %s [--ring-events N] [--adds N]\n", argv[0]);
            return 2;
        }
    }

    int status = 0;
    std::uint64_t operations = 0;
    {
        const auto start = std::chrono::steady_clock::now();
        std::uint64_t pushes = 0;
        std::uint64_t pops = 0;
        const std::uint64_t wrong = run_ring(ring_events, pushes, pops);
        const double seconds = seconds_since(start);
        std::printf("ring: %llu events delivered in order, %llu push calls, %llu pop_batch calls, "
                    "%.1f s: %s\n",
                    static_cast<unsigned long long>(ring_events), static_cast<unsigned long long>(pushes),
                    static_cast<unsigned long long>(pops), seconds, wrong == 0 ? "ok" : "FAILED");
        if (wrong != 0) status = 1;
        operations += pushes + pops;
    }
    {
        const auto start = std::chrono::steady_clock::now();
        std::uint64_t takes = 0;
        const bool ok = run_accumulator(static_cast<std::int64_t>(adds), takes);
        const double seconds = seconds_since(start);
        std::printf("accumulator: %llu adds, %llu concurrent takes, %.1f s: %s\n",
                    static_cast<unsigned long long>(adds), static_cast<unsigned long long>(takes), seconds,
                    ok ? "sums exact" : "FAILED");
        if (!ok) status = 1;
        operations += adds + takes;
    }
    // Every push, pop_batch, add and take call, successful or not.
    std::printf("operations: %llu\n", static_cast<unsigned long long>(operations));
    std::fflush(stdout);
    return status;
}

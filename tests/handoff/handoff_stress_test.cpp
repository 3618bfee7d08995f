// Two threads at full speed through the hand-off: nothing lost, duplicated, reordered or torn.
#include "core/recording.h"
#include "handoff/input_stream.h"
#include "support/stream_entries.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <thread>
#include <utility>
#include <vector>

#if defined(__SANITIZE_THREAD__)
#define VANTREL_UNDER_TSAN 1
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define VANTREL_UNDER_TSAN 1
#endif
#endif

namespace vantrel {
namespace {

// ThreadSanitizer slows every atomic access by an order of magnitude; fewer operations still
// interleave the two threads plenty of times.
#ifdef VANTREL_UNDER_TSAN
constexpr std::uint64_t kRingEvents = 1'000'000;
constexpr std::uint64_t kStreamSamples = 200'000;
#else
constexpr std::uint64_t kRingEvents = 4'000'000;
constexpr std::uint64_t kStreamSamples = 1'000'000;
#endif

using KeyEventRing = SpscRing<KeyEvent, 2049>;

// Sequence number spread over three fields, with a check value in the fourth, so a torn or
// stale slot cannot pass for the expected event.
KeyEvent event_for(std::uint64_t seq) {
    return KeyEvent{static_cast<std::uint16_t>(seq), static_cast<std::uint16_t>(seq >> 16),
                    static_cast<std::uint16_t>(seq >> 32),
                    static_cast<std::uint16_t>((seq * 40503u) ^ 0x5A5Au)};
}

TEST(HandoffStress, ring_delivers_every_event_once_in_order) {
    auto ring = std::make_unique<KeyEventRing>();
    std::atomic<bool> producer_finished{false};

    std::thread producer([&ring, &producer_finished] {
        for (std::uint64_t seq = 0; seq < kRingEvents;) {
            // push drops silently when full; the producer owns write_index, so an unchanged
            // index tells it the event was dropped and must be offered again.
            const std::uint64_t before = ring->write_index();
            ring->push(event_for(seq));
            if (ring->write_index() != before) {
                ++seq;
            } else {
                std::this_thread::yield();
            }
        }
        producer_finished.store(true, std::memory_order_release);
    });

    KeyEvent batch[1024];
    std::uint64_t expected = 0;
    std::uint64_t mismatches = 0;
    std::uint64_t round = 0;
    while (expected < kRingEvents && mismatches == 0) {
        // Varying batch sizes move the read position across the end of the slots in every way.
        const std::size_t max_count = 1 + static_cast<std::size_t>((round++ * 389u) % 1024u);
        const std::size_t n = ring->pop_batch(batch, max_count);
        if (n == 0) {
            std::this_thread::yield();
            continue;
        }
        for (std::size_t i = 0; i < n; ++i) {
            const KeyEvent want = event_for(expected);
            const KeyEvent& got = batch[i];
            if (got.vkey != want.vkey || got.make_code != want.make_code || got.flags != want.flags ||
                got.down != want.down) {
                ++mismatches;
                ADD_FAILURE() << "event " << expected << " arrived wrong or out of order";
                break;
            }
            ++expected;
        }
    }
    if (mismatches != 0) {
        // Let the producer finish so the thread can be joined.
        while (!producer_finished.load(std::memory_order_acquire)) ring->pop_batch(batch, 1024);
    }
    producer.join();
    EXPECT_EQ(expected, kRingEvents);
    EXPECT_EQ(ring->pop_batch(batch, 1024), 0u) << "nothing beyond the pushed events";
}

// The listener side at full speed against a UI thread that now and then stalls for milliseconds,
// long enough for the ring to fill and the listener to fold samples and keep keys back: every
// pass still holds exactly the movement pushed between its two presses.
TEST(HandoffStress, stream_and_step_count_exactly_what_lies_between_the_presses) {
    constexpr std::uint16_t kKey = 0x70;
    // Prime, so presses land everywhere in the ring; far enough apart that a stall holds a few of
    // them, as a user pressing the key during a long stall would.
    constexpr std::uint64_t kSamplesPerPress = 10007;
    auto input = std::make_unique<InputHandoff>();
    auto state = std::make_unique<RecordingState>();
    // Room for one whole pass's trace: each is looked at for folds before the next replaces it.
    auto store = std::make_unique<PassStore>(16384);
    const auto dx_of = [](std::uint64_t i) { return static_cast<std::int64_t>(i % 7) - 3; };
    const auto dy_of = [](std::uint64_t i) { return static_cast<std::int64_t>(i % 5) * 100 - 150; };

    // What each pass must hold, worked out from the script alone.
    std::vector<std::pair<double, double>> expected;
    {
        bool recording = false;
        double x = 0, y = 0;
        for (std::uint64_t i = 0; i < kStreamSamples; ++i) {
            if (i % kSamplesPerPress == 0) {
                if (recording) expected.emplace_back(x, y);
                recording = !recording;
                x = y = 0;
            }
            if (recording) {
                x += static_cast<double>(dx_of(i));
                y += static_cast<double>(dy_of(i));
            }
        }
    }

    std::atomic<bool> producer_finished{false};
    std::thread listener([&] {
        InputStream& stream = input->stream;
        for (std::uint64_t i = 0; i < kStreamSamples; ++i) {
            const auto ticks = static_cast<std::int64_t>(i);
            if (i % kSamplesPerPress == 0) {
                // A hand presses keys far more slowly than this loop pushes samples: while the
                // backlog is half full of what the stalled UI thread has not taken, the press
                // waits, as it would have in real time. The samples meanwhile still fold.
                while (stream.backlog_size() > InputStream::kBacklog / 2) {
                    stream.flush();
                    std::this_thread::yield();
                }
                stream.push_key(ticks, KeyEvent{kKey, 0x3B, 0, 1});
                stream.push_key(ticks, KeyEvent{kKey, 0x3B, 1, 0});
            }
            test_support::push_motion(stream, static_cast<std::int32_t>(dx_of(i)), static_cast<std::int32_t>(dy_of(i)),
                                      ticks);
        }
        while (stream.backlog_size() != 0) {
            stream.flush();
            std::this_thread::yield();
        }
        producer_finished.store(true, std::memory_order_release);
    });

    const PassCapture capture{store.get(), MeasureMode::measurement, 0, 1'000'000};
    std::uint64_t steps = 0;
    std::uint64_t folded = 0;
    std::uint64_t looked_at = 0;
    const auto count_folds = [&] {
        if (state->passes_added == looked_at || store->empty()) return;
        looked_at = state->passes_added;
        for (const TraceSample& t : store->trace(store->newest(0).number)) folded += (t.flags & kSampleFolded) != 0;
    };
    for (;;) {
        const bool finished = producer_finished.load(std::memory_order_acquire);
        recording_step(*state, *input, kKey, nullptr, capture);
        count_folds();
        if (finished) break;
        if (++steps % 64 == 0) std::this_thread::sleep_for(std::chrono::milliseconds(3));
    }
    listener.join();
    recording_step(*state, *input, kKey, nullptr, capture);
    count_folds();

    EXPECT_EQ(input->stream.dropped_keys(), 0u);
    ASSERT_EQ(state->passes_added, expected.size());
    const std::size_t kept = store->size();
    ASSERT_GT(kept, 0u);
    for (std::size_t k = 0; k < kept; ++k) {
        const Pass& pass = store->newest(kept - 1 - k);
        const std::size_t index = expected.size() - kept + k;
        EXPECT_EQ(pass.total_x, expected[index].first) << "pass " << index;
        EXPECT_EQ(pass.total_y, expected[index].second) << "pass " << index;
    }
    // The run must have exercised the fold, or it proved nothing about it.
    EXPECT_GT(folded, 0u) << "the UI thread never fell far enough behind";
}

}  // namespace
}  // namespace vantrel

// The ordered input stream: order kept, and when the UI thread falls behind, samples folded and
// key changes held back without losing a count or moving a key across movement.
#include "handoff/input_stream.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <random>
#include <vector>

namespace vantrel {
namespace {

static_assert(sizeof(InputEntry) == 48);
static_assert(InputStream::kCapacity >= 4096, "a 2 s stall at one read a millisecond");

InputEntry sample(std::int64_t ticks, std::int64_t dx, std::int64_t dy, std::uint32_t records = 1,
                  std::uint8_t device = 0) {
    InputEntry e;
    e.ticks = ticks;
    e.dx = dx;
    e.dy = dy;
    e.records = records;
    e.largest_dx = static_cast<std::uint32_t>(dx < 0 ? -dx : dx);
    e.largest_dy = static_cast<std::uint32_t>(dy < 0 ? -dy : dy);
    e.device = device;
    return e;
}

KeyEvent press(std::uint16_t vkey) { return KeyEvent{vkey, 0x3B, 0, 1}; }

std::vector<InputEntry> drain(InputStream& stream) {
    std::vector<InputEntry> out;
    stream.drain([&out](const InputEntry& e) noexcept { out.push_back(e); });
    return out;
}

class InputStreamTest : public ::testing::Test {
protected:
    // Fills the ring to the last slot with one-count samples at ticks 1, 2, ...
    void fill() {
        for (std::uint64_t i = 0; i < InputStream::kCapacity; ++i) {
            stream->push_sample(sample(static_cast<std::int64_t>(i + 1), 1, 0));
        }
        ASSERT_EQ(stream->backlog_size(), 0u);
    }

    std::unique_ptr<InputStream> stream = std::make_unique<InputStream>();
};

TEST_F(InputStreamTest, hands_over_samples_and_keys_in_the_order_they_were_pushed) {
    stream->push_sample(sample(1, 3, -4));
    stream->push_key(1, press(0x70));
    stream->push_sample(sample(2, 5, 0, 2));
    const std::vector<InputEntry> got = drain(*stream);
    ASSERT_EQ(got.size(), 3u);
    EXPECT_EQ(got[0].kind, InputKind::sample);
    EXPECT_EQ(got[0].dx, 3);
    EXPECT_EQ(got[0].dy, -4);
    EXPECT_EQ(got[1].kind, InputKind::key);
    EXPECT_EQ(got[1].key.vkey, 0x70);
    EXPECT_EQ(got[1].ticks, 1);
    EXPECT_EQ(got[2].records, 2u);
    EXPECT_EQ(got[2].flags, 0u) << "nothing folded";
    EXPECT_TRUE(drain(*stream).empty());
}

TEST_F(InputStreamTest, a_full_ring_folds_samples_and_keeps_a_later_key_after_them) {
    fill();
    // Behind the full ring: two samples, a press, two more samples, of which the last holds an
    // absolute record too.
    stream->push_sample(sample(100, 7, -2, 3));
    stream->push_sample(sample(101, -120, 9, 2));
    stream->push_key(101, press(0x70));
    stream->push_sample(sample(102, 4, 4));
    InputEntry absolute = sample(103, 1, 1);
    absolute.flags = kSampleAbsolute;
    stream->push_sample(absolute);
    EXPECT_EQ(stream->backlog_size(), 3u);

    std::vector<InputEntry> got = drain(*stream);
    ASSERT_EQ(got.size(), InputStream::kCapacity);
    stream->flush();  // the listener's next read
    got = drain(*stream);
    ASSERT_EQ(got.size(), 3u);

    EXPECT_EQ(got[0].kind, InputKind::sample);
    EXPECT_EQ(got[0].dx, -113);
    EXPECT_EQ(got[0].dy, 7);
    EXPECT_EQ(got[0].records, 5u);
    EXPECT_EQ(got[0].largest_dx, 120u);
    EXPECT_EQ(got[0].largest_dy, 9u);
    EXPECT_EQ(got[0].ticks, 101) << "the later read's time";
    EXPECT_EQ(got[0].flags, kSampleFolded);

    EXPECT_EQ(got[1].kind, InputKind::key);
    EXPECT_EQ(got[1].ticks, 101);

    EXPECT_EQ(got[2].dx, 5);
    EXPECT_EQ(got[2].records, 2u);
    EXPECT_EQ(got[2].ticks, 103);
    EXPECT_EQ(got[2].flags, kSampleFolded | kSampleAbsolute);
    EXPECT_EQ(stream->backlog_size(), 0u);
}

// A fold puts several reports under one time, so whichever of its parts were timed singly, the
// folded sample never is; a sample that waits in the backlog unfolded keeps its mark.
TEST_F(InputStreamTest, a_folded_sample_is_never_timed_singly) {
    const std::uint8_t kSingly = kSampleTimedSingly;
    struct Case {
        const char* what;
        std::vector<std::uint8_t> pushed;  // flags of one-report samples pushed behind the full ring
        std::uint8_t expected;             // flags of the one entry they make in the backlog
    };
    const Case cases[] = {
        {"one timed singly, alone: kept as it is", {kSingly}, kSingly},
        {"two timed singly", {kSingly, kSingly}, kSampleFolded},
        {"one timed singly into one that was not", {0, kSingly}, kSampleFolded},
        {"one that was not into one timed singly", {kSingly, 0}, kSampleFolded},
        {"absolute and timed singly", {kSampleAbsolute, kSingly}, kSampleFolded | kSampleAbsolute},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        stream = std::make_unique<InputStream>();
        fill();
        std::int64_t ticks = 100;
        for (const std::uint8_t flags : c.pushed) {
            InputEntry one = sample(ticks++, 1, 0);
            one.flags = flags;
            stream->push_sample(one);
        }
        ASSERT_EQ(stream->backlog_size(), 1u);
        drain(*stream);
        stream->flush();
        const std::vector<InputEntry> got = drain(*stream);
        ASSERT_EQ(got.size(), 1u);
        EXPECT_EQ(got[0].flags, c.expected);
        EXPECT_EQ(got[0].records, c.pushed.size());
    }
}

TEST_F(InputStreamTest, the_backlog_goes_out_with_the_next_push_as_far_as_room_allows) {
    fill();
    stream->push_key(50, press(0x70));
    stream->push_sample(sample(51, 1, 0));
    ASSERT_EQ(stream->backlog_size(), 2u);
    // The UI thread frees only one slot's worth by draining everything; the next push sends the
    // backlog first, then itself.
    drain(*stream);
    stream->push_sample(sample(52, 2, 0));
    const std::vector<InputEntry> got = drain(*stream);
    ASSERT_EQ(got.size(), 3u);
    EXPECT_EQ(got[0].kind, InputKind::key);
    EXPECT_EQ(got[1].ticks, 51);
    EXPECT_EQ(got[2].ticks, 52);
    EXPECT_EQ(got[2].flags, 0u) << "sent as it came once there was room";
}

TEST_F(InputStreamTest, samples_of_two_devices_keep_apart_while_the_backlog_has_room_beyond_the_reserve) {
    fill();
    stream->push_sample(sample(1, 1, 0, 1, 0));
    stream->push_sample(sample(2, 2, 0, 1, 0));
    stream->push_sample(sample(3, 10, 0, 1, 1));
    stream->push_sample(sample(4, 4, 0, 1, 0));
    EXPECT_EQ(stream->backlog_size(), 3u) << "a sample folds only into the last entry";
    stream->push_key(5, press(0x70));
    stream->push_sample(sample(6, 8, 0, 1, 0));
    drain(*stream);
    stream->flush();
    const std::vector<InputEntry> got = drain(*stream);
    ASSERT_EQ(got.size(), 5u);
    const std::int64_t dx[] = {3, 10, 4, 0, 8};
    const std::int64_t ticks[] = {2, 3, 4, 5, 6};
    for (std::size_t i = 0; i < got.size(); ++i) {
        EXPECT_EQ(got[i].dx, dx[i]) << i;
        EXPECT_EQ(got[i].ticks, ticks[i]) << i;
        EXPECT_EQ(got[i].flags & kSampleMixedDevices, 0) << i;
    }
    EXPECT_EQ(got[3].kind, InputKind::key);
}

TEST_F(InputStreamTest, with_only_the_reserve_left_a_second_device_folds_in_later_and_is_marked_mixed) {
    fill();
    // Alternate devices until only the reserve is free.
    std::int64_t t = 20000 - static_cast<std::int64_t>(InputStream::kBacklog - InputStream::kKeyReserve);
    for (std::size_t i = 0; i < InputStream::kBacklog - InputStream::kKeyReserve; ++i) {
        stream->push_sample(sample(t++, 1, 0, 1, static_cast<std::uint8_t>(i % 2)));
    }
    ASSERT_EQ(stream->backlog_size(), InputStream::kBacklog - InputStream::kKeyReserve);
    // The last entry is device 1's; device 0 then 1 then 0 again.
    stream->push_sample(sample(20000, 5, 0, 1, 0));
    stream->push_sample(sample(20001, 0, 7, 1, 1));
    stream->push_sample(sample(20002, 9, 0, 1, 0));
    EXPECT_EQ(stream->backlog_size(), InputStream::kBacklog - InputStream::kKeyReserve);

    drain(*stream);
    stream->flush();
    const std::vector<InputEntry> got = drain(*stream);
    ASSERT_FALSE(got.empty());
    for (std::size_t i = 1; i < got.size(); ++i) ASSERT_LE(got[i - 1].ticks, got[i].ticks) << i;
    const InputEntry& last = got.back();
    EXPECT_EQ(last.ticks, 20002);
    EXPECT_EQ(last.device, 1);
    EXPECT_EQ(last.dx, 1 + 5 + 9);
    EXPECT_EQ(last.dy, 7);
    EXPECT_EQ(last.records, 4u);
    EXPECT_EQ(last.flags, kSampleFolded | kSampleMixedDevices);
    EXPECT_EQ(last.other_device, 0);
}

// The listener's side of a stall: the ring full, then `reads` reads 1 ms apart, each with a
// sample of every moving device, and a key change every `key_every` reads. Returns the pushes.
struct StallPush {
    std::vector<InputEntry> entries;
};

StallPush stall(InputStream& stream, int reads, int key_every, int devices, std::int64_t first_tick) {
    StallPush pushed;
    std::uint16_t down = 1, sequence = 0;
    for (int r = 0; r < reads; ++r) {
        const std::int64_t t = first_tick + r;
        for (int d = 0; d < devices; ++d) {
            // Device 0 moves along x, device 1 along y, so a sample says whose counts it holds.
            const InputEntry e = d == 0 ? sample(t, 1 + r % 3, 0, 1, 0) : sample(t, 0, -(1 + r % 5), 1, 1);
            stream.push_sample(e);
            pushed.entries.push_back(e);
        }
        if (r % key_every == key_every - 1) {
            InputEntry k;
            k.ticks = t;
            k.kind = InputKind::key;
            k.key = KeyEvent{0x41, sequence++, 0, down};  // the make code numbers the changes
            down = static_cast<std::uint16_t>(1 - down);
            stream.push_key(t, k.key);
            pushed.entries.push_back(k);
        }
    }
    return pushed;
}

// What lies between consecutive key changes, summed: the only thing a fold may not change. Key
// changes are told apart by their make codes; those not in `arrived` (when given) were dropped,
// so the movement on either side of them is one segment.
struct Segments {
    std::vector<std::int64_t> dx, dy;
    std::vector<std::uint16_t> keys;
};

Segments segments_of(const std::vector<InputEntry>& entries, const std::vector<std::uint16_t>* arrived = nullptr) {
    Segments s;
    s.dx.push_back(0);
    s.dy.push_back(0);
    for (const InputEntry& e : entries) {
        if (e.kind == InputKind::key) {
            // `arrived` keeps the order the changes were pushed in.
            if (arrived != nullptr && !std::binary_search(arrived->begin(), arrived->end(), e.key.make_code)) {
                continue;
            }
            s.keys.push_back(e.key.make_code);
            s.dx.push_back(0);
            s.dy.push_back(0);
        } else {
            s.dx.back() += e.dx;
            s.dy.back() += e.dy;
        }
    }
    return s;
}

TEST_F(InputStreamTest, a_ten_second_stall_with_fifteen_presses_a_second_keeps_every_key_where_it_was) {
    for (const int devices : {1, 2}) {
        SCOPED_TRACE(devices);
        stream = std::make_unique<InputStream>();
        fill();
        const std::vector<InputEntry> ring = drain(*stream);  // what the ring held stays in order
        for (const InputEntry& e : ring) stream->push_sample(e);
        // 10 s at a read a millisecond, a key change every 33 reads: 303 changes.
        const StallPush pushed = stall(*stream, 10000, 33, devices, 100000);
        EXPECT_EQ(stream->dropped_keys(), 0u);
        EXPECT_LE(stream->backlog_size(), InputStream::kBacklog);

        std::vector<InputEntry> got;
        do {
            for (const InputEntry& e : drain(*stream)) {
                if (e.ticks >= 100000) got.push_back(e);
            }
            stream->flush();
        } while (stream->backlog_size() != 0);
        for (const InputEntry& e : drain(*stream)) got.push_back(e);

        const Segments want = segments_of(pushed.entries);
        const Segments have = segments_of(got);
        ASSERT_EQ(have.keys, want.keys) << "every key change, in order";
        EXPECT_EQ(have.dx, want.dx) << "each key between the movement before and after it";
        EXPECT_EQ(have.dy, want.dy);
        for (std::size_t i = 1; i < got.size(); ++i) ASSERT_LE(got[i - 1].ticks, got[i].ticks) << i;
        bool mixed = false;
        for (const InputEntry& e : got) mixed = mixed || (e.flags & kSampleMixedDevices) != 0;
        EXPECT_EQ(mixed, devices == 2) << "the reserve left no room for the second device";
    }
}

TEST_F(InputStreamTest, random_streams_keep_time_order_every_count_and_say_which_samples_mix_devices) {
    for (const std::uint32_t seed : {1u, 2u, 3u, 4u, 5u, 6u, 7u, 8u}) {
        SCOPED_TRACE(seed);
        std::mt19937 random(seed);
        stream = std::make_unique<InputStream>();
        std::int64_t t = 0, pushed_x = 0, pushed_y = 0, got_x = 0, got_y = 0;
        std::uint64_t keys_pushed = 0, keys_got = 0;
        std::int64_t last_ticks = 0;
        std::uint16_t next_key = 0;
        bool ordered = true, keys_in_order = true, marks_mixing = true;
        std::vector<InputEntry> pushed, got;
        const auto take = [&](const InputEntry& e) noexcept {
            got.push_back(e);
            ordered = ordered && e.ticks >= last_ticks;
            last_ticks = e.ticks;
            if (e.kind == InputKind::key) {
                // Key changes carry their sequence number; drops may leave gaps, never reorder.
                keys_in_order = keys_in_order && e.key.make_code >= next_key;
                next_key = static_cast<std::uint16_t>(e.key.make_code + 1);
                ++keys_got;
                return;
            }
            got_x += e.dx;
            got_y += e.dy;
            const bool mixed = (e.flags & kSampleMixedDevices) != 0;
            if (!mixed) marks_mixing = marks_mixing && (e.device == 0 ? e.dy == 0 : e.dx == 0);
        };
        // Steps come often, then not at all for a while: stalls of up to 30,000 reads.
        for (int phase = 0; phase < 12; ++phase) {
            const bool stalled = random() % 2 == 0;
            const int reads = static_cast<int>(random() % 30000);
            for (int r = 0; r < reads; ++r) {
                t += static_cast<std::int64_t>(random() % 3);
                const int samples = static_cast<int>(random() % 3);
                for (int k = 0; k < samples; ++k) {
                    const std::uint8_t device = static_cast<std::uint8_t>(random() % 2);
                    const std::int64_t v = static_cast<std::int64_t>(random() % 200) - 100;
                    InputEntry e = device == 0 ? sample(t, v, 0, 1, 0) : sample(t, 0, v, 1, 1);
                    stream->push_sample(e);
                    pushed.push_back(e);
                    pushed_x += e.dx;
                    pushed_y += e.dy;
                }
                if (random() % 40 == 0) {
                    InputEntry k;
                    k.kind = InputKind::key;
                    k.key = KeyEvent{0x41, static_cast<std::uint16_t>(keys_pushed), 0, 1};
                    stream->push_key(t, k.key);
                    pushed.push_back(k);
                    ++keys_pushed;
                }
                if (!stalled && random() % 4 == 0) stream->drain(take);
            }
        }
        while (stream->backlog_size() != 0) {
            stream->drain(take);
            stream->flush();
        }
        stream->drain(take);
        EXPECT_TRUE(ordered) << "drained times never decrease";
        EXPECT_TRUE(keys_in_order);
        EXPECT_TRUE(marks_mixing) << "a sample not marked mixed holds only its own device's counts";
        EXPECT_EQ(got_x, pushed_x);
        EXPECT_EQ(got_y, pushed_y);
        EXPECT_EQ(keys_got + stream->dropped_keys(), keys_pushed);
        const Segments have = segments_of(got);
        const Segments want = segments_of(pushed, &have.keys);
        EXPECT_EQ(have.dx, want.dx) << "no count crosses a key change";
        EXPECT_EQ(have.dy, want.dy);
    }
}

TEST_F(InputStreamTest, a_backlog_full_of_keys_drops_the_next_key_marks_the_entry_before_it_and_never_a_count) {
    fill();
    std::int64_t pushed_x = 0;
    int keys = 0;
    // Key, sample, key, sample...: each key takes a slot and leaves one for the sample after it.
    for (int i = 0; i < 600; ++i) {
        stream->push_key(i, press(0x70));
        ++keys;
        stream->push_sample(sample(i, i + 1, 0));
        pushed_x += i + 1;
    }
    EXPECT_EQ(stream->backlog_size(), InputStream::kBacklog);
    EXPECT_EQ(stream->dropped_keys(), 600u - (InputStream::kBacklog / 2)) << "the keys beyond the backlog";

    drain(*stream);
    stream->flush();
    std::int64_t x = 0;
    int keys_seen = 0;
    const std::vector<InputEntry> got = drain(*stream);
    for (const InputEntry& e : got) {
        if (e.kind == InputKind::key) {
            ++keys_seen;
        } else {
            x += e.dx;
        }
    }
    EXPECT_EQ(x, pushed_x) << "every count arrives";
    EXPECT_EQ(keys_seen + static_cast<int>(stream->dropped_keys()), keys);
    ASSERT_FALSE(got.empty());
    EXPECT_NE(got.back().flags & kEntryKeysLost, 0) << "the last entry had keys dropped after it";
    for (std::size_t i = 0; i + 1 < got.size(); ++i) EXPECT_EQ(got[i].flags & kEntryKeysLost, 0) << i;
}

TEST_F(InputStreamTest, one_sample_in_the_backlog_before_alternating_keys_and_samples_keeps_each_count_in_place) {
    fill();
    const InputEntry before = sample(1, 3, 0);
    stream->push_sample(before);
    // A key change every read outruns the backlog, so some are dropped; what arrives between two
    // arriving keys must still be exactly what was pushed between them.
    const StallPush pushed = stall(*stream, 1000, 1, 1, 2);
    EXPECT_GT(stream->dropped_keys(), 0u);
    std::vector<InputEntry> got;
    do {
        for (const InputEntry& e : drain(*stream)) got.push_back(e);
        stream->flush();
    } while (stream->backlog_size() != 0);
    for (const InputEntry& e : drain(*stream)) got.push_back(e);
    const std::vector<InputEntry> tail(got.begin() + static_cast<std::ptrdiff_t>(InputStream::kCapacity), got.end());
    std::vector<InputEntry> want{before};
    want.insert(want.end(), pushed.entries.begin(), pushed.entries.end());
    const Segments have = segments_of(tail);
    const Segments expected = segments_of(want, &have.keys);
    EXPECT_EQ(have.keys.size() + stream->dropped_keys(), pushed.entries.size() / 2);
    EXPECT_EQ(have.keys, expected.keys);
    EXPECT_EQ(have.dx, expected.dx);
}

constinit InputStream g_static_stream;

TEST(InputStream, is_constant_initialised_empty) {
    EXPECT_EQ(g_static_stream.drain([](const InputEntry&) noexcept {}), 0u);
    EXPECT_EQ(g_static_stream.backlog_size(), 0u);
}

}  // namespace
}  // namespace vantrel

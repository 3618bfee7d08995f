// The ordered input stream: order kept, and when the UI thread falls behind, samples folded and
// key changes held back without losing a count or moving a key across movement.
#include "handoff/input_stream.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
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

TEST_F(InputStreamTest, samples_of_two_devices_fold_apart_until_a_key_divides_them) {
    fill();
    stream->push_sample(sample(1, 1, 0, 1, 0));
    stream->push_sample(sample(2, 10, 0, 1, 1));
    stream->push_sample(sample(3, 2, 0, 1, 0));
    stream->push_sample(sample(4, 20, 0, 1, 1));
    EXPECT_EQ(stream->backlog_size(), 2u);
    stream->push_key(5, press(0x70));
    stream->push_sample(sample(6, 4, 0, 1, 0));
    EXPECT_EQ(stream->backlog_size(), 4u) << "nothing folds across the key";
    drain(*stream);
    stream->flush();
    const std::vector<InputEntry> got = drain(*stream);
    ASSERT_EQ(got.size(), 4u);
    EXPECT_EQ(got[0].dx, 3);
    EXPECT_EQ(got[0].device, 0);
    EXPECT_EQ(got[1].dx, 30);
    EXPECT_EQ(got[1].device, 1);
    EXPECT_EQ(got[2].kind, InputKind::key);
    EXPECT_EQ(got[3].dx, 4);
}

TEST_F(InputStreamTest, only_a_backlog_full_of_keys_drops_a_key_and_never_a_count) {
    fill();
    std::int64_t pushed_x = 0;
    int keys = 0;
    // Key, sample, key, sample...: each key takes a slot and leaves one for the sample after it.
    for (int i = 0; i < 200; ++i) {
        stream->push_key(i, press(0x70));
        ++keys;
        stream->push_sample(sample(i, i + 1, 0));
        pushed_x += i + 1;
    }
    EXPECT_EQ(stream->backlog_size(), InputStream::kBacklog);
    EXPECT_EQ(stream->dropped_keys(), 200u - (InputStream::kBacklog / 2)) << "the keys beyond the backlog";

    drain(*stream);
    stream->flush();
    std::int64_t x = 0;
    int keys_seen = 0;
    for (const InputEntry& e : drain(*stream)) {
        if (e.kind == InputKind::key) {
            ++keys_seen;
        } else {
            x += e.dx;
        }
    }
    EXPECT_EQ(x, pushed_x) << "every count arrives";
    EXPECT_EQ(keys_seen + static_cast<int>(stream->dropped_keys()), keys);
}

constinit InputStream g_static_stream;

TEST(InputStream, is_constant_initialised_empty) {
    EXPECT_EQ(g_static_stream.drain([](const InputEntry&) noexcept {}), 0u);
    EXPECT_EQ(g_static_stream.backlog_size(), 0u);
}

}  // namespace
}  // namespace vantrel

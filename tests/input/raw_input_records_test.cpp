// Record walking and the batch loop, fed with crafted 64-bit raw input buffers.
#include "input/raw_input_records.h"
#include "support/raw_input_batch.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <ostream>
#include <vector>

#if defined(_WIN32)
#include <windows.h>
#endif

namespace vantrel {

// Found by argument-dependent lookup from the containers' comparisons and from gtest.
static bool operator==(MouseDelta a, MouseDelta b) { return a.dx == b.dx && a.dy == b.dy; }
static void PrintTo(MouseDelta d, std::ostream* os) { *os << "(" << d.dx << ", " << d.dy << ")"; }
static bool operator==(const KeyEvent& a, const KeyEvent& b) {
    return a.vkey == b.vkey && a.make_code == b.make_code && a.flags == b.flags && a.down == b.down;
}
static void PrintTo(const KeyEvent& e, std::ostream* os) {
    *os << "{vkey 0x" << std::hex << e.vkey << ", make 0x" << e.make_code << ", flags " << e.flags << ", down "
        << e.down << std::dec << "}";
}

namespace raw_input {
namespace {

constexpr std::uint16_t kMakeCodeA = 0x1E;
constexpr std::uint16_t kVkA = 0x41;

using test_support::RawInputBatch;

// Records every add so that tests see each record's own add.
struct AddLog {
    std::vector<MouseDelta> adds;
    void add(std::int32_t dx, std::int32_t dy) { adds.push_back({dx, dy}); }
};

std::vector<KeyEvent> pop_all(KeyEventRing& ring) {
    std::vector<KeyEvent> events(KeyEventRing::kCapacity);
    events.resize(ring.pop_batch(events.data(), events.size()));
    return events;
}

TEST(MouseRecords, counts_relative_motion_and_skips_absolute_and_motionless_records) {
    struct Case {
        const char* what;
        std::uint16_t flags;
        std::int32_t dx, dy;
        std::uint16_t button_flags;
        bool counts;
    };
    const Case cases[] = {
        {"relative move", 0x0000, 37, -11, 0, true},
        {"horizontal only", 0x0000, -5, 0, 0, true},
        {"vertical only", 0x0000, 0, 9, 0, true},
        {"virtual desktop bit alone", 0x0002, 3, 4, 0, true},
        {"attributes changed", 0x0004, -2, 1, 0, true},
        {"no coalescing", 0x0008, 1, 1, 0, true},
        {"move with a button", 0x0000, 6, -6, 0x0001, true},
        {"button only", 0x0000, 0, 0, 0x0001, false},
        {"wheel only", 0x0000, 0, 0, 0x0400, false},
        {"absolute position", 0x0001, 30000, 20000, 0, false},
        {"absolute on the virtual desktop", 0x0003, 65535, 65535, 0, false},
        {"absolute with no coalescing", 0x0009, -7, 7, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RawInputBatch batch;
        batch.mouse(c.flags, c.dx, c.dy, c.button_flags);
        AddLog log;
        EXPECT_EQ(add_mouse_records(batch.bytes(), batch.count(), log), c.counts ? 1u : 0u);
        if (c.counts) {
            EXPECT_EQ(log.adds, (std::vector<MouseDelta>{{c.dx, c.dy}}));
        } else {
            EXPECT_TRUE(log.adds.empty());
        }
    }
}

TEST(MouseRecords, adds_each_counting_record_on_its_own_in_order) {
    RawInputBatch batch;
    batch.mouse(0, 3, 0).mouse(0, 0, 0, 0x0400, 120).mouse(0, -1, 2).mouse(1, 500, 500).mouse(0, 2147483647, -8);
    AddLog log;
    EXPECT_EQ(add_mouse_records(batch.bytes(), batch.count(), log), 3u);
    EXPECT_EQ(log.adds, (std::vector<MouseDelta>{{3, 0}, {-1, 2}, {2147483647, -8}}));
}

TEST(MouseRecords, steps_over_records_of_other_types_by_their_size) {
    // 37 and 29 bytes are rounded up to the next record at 40 and 32 bytes; without the rounding
    // the walker would read the next header from the wrong place.
    RawInputBatch batch;
    batch.mouse(0, 10, 20).other(2, 37).mouse(0, -4, 5).key(0x1E, 0, 0x41).other(2, 29).mouse(0, 1, 1);
    MouseDeltaAccumulator sum;
    EXPECT_EQ(add_mouse_records(batch.bytes(), batch.count(), sum), 3u);
    const MouseDelta taken = sum.take();
    EXPECT_EQ(taken.dx, 7);
    EXPECT_EQ(taken.dy, 26);
}

TEST(MouseRecords, walks_only_the_reported_count) {
    RawInputBatch batch;
    batch.mouse(0, 1, 0).mouse(0, 2, 0).mouse(0, 4, 0);
    AddLog log;
    EXPECT_EQ(add_mouse_records(batch.bytes(), 2, log), 2u);
    EXPECT_EQ(log.adds, (std::vector<MouseDelta>{{1, 0}, {2, 0}}));
}

TEST(RecordCursor, stops_at_a_record_that_does_not_fit_instead_of_reading_past_the_buffer) {
    struct Case {
        const char* what;
        std::uint32_t bad_size;
    };
    const Case cases[] = {
        {"size zero would revisit the same record", 0},
        {"size smaller than a header", 23},
        {"size beyond the buffer", 4096},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RawInputBatch batch;
        batch.mouse(0, 5, 5).header(kTypeMouse, c.bad_size);
        AddLog log;
        EXPECT_EQ(add_mouse_records(batch.bytes(), 10, log), 1u);
    }
    // A count larger than what the buffer holds ends at the buffer's end.
    RawInputBatch full;
    for (std::size_t i = 0; i < kBatchBufferSize / kMouseRecordSize; ++i) full.mouse(0, 1, 0);
    AddLog log;
    EXPECT_EQ(add_mouse_records(full.bytes(), 1000, log), 64u);
}

TEST(KeyboardRecords, resolves_each_modifier_to_its_side) {
    struct Case {
        const char* what;
        std::uint16_t make_code, e0, vkey, resolved;
    };
    const Case cases[] = {
        {"left Shift", 0x2A, 0, 0x10, 0xA0},   {"right Shift", 0x36, 0, 0x10, 0xA1},
        {"left Ctrl", 0x1D, 0, 0x11, 0xA2},    {"right Ctrl", 0x1D, kKeyE0, 0x11, 0xA3},
        {"left Alt", 0x38, 0, 0x12, 0xA4},     {"right Alt", 0x38, kKeyE0, 0x12, 0xA5},
        {"F1 stays itself", 0x3B, 0, 0x70, 0x70}, {"Delete keeps E0 in flags", 0x53, kKeyE0, 0x2E, 0x2E},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RawInputBatch batch;
        batch.key(c.make_code, c.e0, c.vkey).key(c.make_code, static_cast<std::uint16_t>(c.e0 | kKeyBreak), c.vkey);
        KeyDownTable keys{};
        auto ring = std::make_unique<KeyEventRing>();
        EXPECT_EQ(push_key_changes(batch.bytes(), batch.count(), keys, *ring), 2u);
        const std::vector<KeyEvent> expected = {
            {c.resolved, c.make_code, c.e0, 1},
            {c.resolved, c.make_code, static_cast<std::uint16_t>(c.e0 | kKeyBreak), 0},
        };
        EXPECT_EQ(pop_all(*ring), expected);
        EXPECT_EQ(keys[c.resolved], 0);
    }
}

TEST(KeyboardRecords, reports_a_held_key_once_down_and_once_up) {
    RawInputBatch batch;
    batch.key(kMakeCodeA, 0, kVkA);
    for (int i = 0; i < 10; ++i) batch.key(kMakeCodeA, 0, kVkA);  // auto-repeat
    batch.key(kMakeCodeA, kKeyBreak, kVkA);
    KeyDownTable keys{};
    auto ring = std::make_unique<KeyEventRing>();
    EXPECT_EQ(push_key_changes(batch.bytes(), batch.count(), keys, *ring), 2u);
    EXPECT_EQ(pop_all(*ring),
              (std::vector<KeyEvent>{{kVkA, kMakeCodeA, 0, 1}, {kVkA, kMakeCodeA, kKeyBreak, 0}}));
}

TEST(KeyboardRecords, a_press_held_across_batches_is_still_one_press) {
    KeyDownTable keys{};
    auto ring = std::make_unique<KeyEventRing>();
    RawInputBatch first;
    first.key(0x36, 0, 0x10).key(0x36, 0, 0x10);
    RawInputBatch second;
    second.key(0x36, 0, 0x10).key(0x2A, 0, 0x10).key(0x36, kKeyBreak, 0x10);
    push_key_changes(first.bytes(), first.count(), keys, *ring);
    push_key_changes(second.bytes(), second.count(), keys, *ring);
    // Left Shift going down while right Shift is held is a change of its own.
    EXPECT_EQ(pop_all(*ring), (std::vector<KeyEvent>{
                                  {0xA1, 0x36, 0, 1}, {0xA0, 0x2A, 0, 1}, {0xA1, 0x36, kKeyBreak, 0}}));
    EXPECT_EQ(keys[0xA0], 1);
    EXPECT_EQ(keys[0xA1], 0);
}

TEST(KeyboardRecords, ignores_records_that_carry_no_key_change) {
    struct Case {
        const char* what;
        std::uint16_t make_code, flags, vkey;
    };
    const Case cases[] = {
        {"release of a key never seen down", kMakeCodeA, kKeyBreak, kVkA},
        {"overrun or unmapped key", 0xFF, 0, 0xFF},
        {"unmapped key released", 0x00, kKeyBreak, 0xFF},
        {"code beyond the table", 0x10, 0, 0x0100},
        {"code far beyond the table", 0x10, 0, 0xFFFE},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RawInputBatch batch;
        batch.key(c.make_code, c.flags, c.vkey).other(2, 37);
        KeyDownTable keys{};
        auto ring = std::make_unique<KeyEventRing>();
        EXPECT_EQ(push_key_changes(batch.bytes(), batch.count(), keys, *ring), 0u);
        EXPECT_TRUE(pop_all(*ring).empty());
        EXPECT_EQ(keys, KeyDownTable{});
    }
}

TEST(KeyboardRecords, steps_over_mouse_and_other_records) {
    RawInputBatch batch;
    batch.mouse(0, 1, 1).key(0x3B, 0, 0x70).other(2, 45).key(0x3B, kKeyBreak, 0x70);
    KeyDownTable keys{};
    auto ring = std::make_unique<KeyEventRing>();
    EXPECT_EQ(push_key_changes(batch.bytes(), batch.count(), keys, *ring), 2u);
    EXPECT_EQ(pop_all(*ring), (std::vector<KeyEvent>{{0x70, 0x3B, 0, 1}, {0x70, 0x3B, kKeyBreak, 0}}));
}

TEST(KeyboardRecords, a_press_dropped_by_a_full_ring_is_not_revived_by_auto_repeat) {
    KeyDownTable keys{};
    auto ring = std::make_unique<KeyEventRing>();
    const KeyEvent filler{0x70, 0x3B, 0, 1};
    for (std::uint64_t i = 0; i < KeyEventRing::kCapacity; ++i) ring->push(filler);

    RawInputBatch pressed;
    pressed.key(kMakeCodeA, 0, kVkA).key(kMakeCodeA, 0, kVkA);
    push_key_changes(pressed.bytes(), pressed.count(), keys, *ring);
    EXPECT_EQ(keys[kVkA], 1) << "the lost press is still remembered";

    std::vector<KeyEvent> drained(KeyEventRing::kCapacity);
    ASSERT_EQ(ring->pop_batch(drained.data(), drained.size()), KeyEventRing::kCapacity);
    EXPECT_TRUE(std::all_of(drained.begin(), drained.end(), [&](const KeyEvent& e) { return e == filler; }));

    RawInputBatch repeated_then_released;
    repeated_then_released.key(kMakeCodeA, 0, kVkA).key(kMakeCodeA, 0, kVkA).key(kMakeCodeA, kKeyBreak, kVkA);
    EXPECT_EQ(push_key_changes(repeated_then_released.bytes(), repeated_then_released.count(), keys, *ring), 1u);
    EXPECT_EQ(pop_all(*ring), (std::vector<KeyEvent>{{kVkA, kMakeCodeA, kKeyBreak, 0}}));
}

// A scripted GetRawInputBuffer: each call hands out the next batch, 0 or a failure, and records
// the size it was given.
struct ScriptedFetch {
    struct Step {
        const RawInputBatch* batch;  // null: return `result` without filling
        std::uint32_t result;
    };
    std::vector<Step> steps;
    std::vector<std::uint32_t> sizes_seen;

    std::uint32_t operator()(std::byte* buffer, std::uint32_t* size) {
        sizes_seen.push_back(*size);
        EXPECT_LT(sizes_seen.size(), steps.size() + 1) << "fetched after the loop should have ended";
        if (sizes_seen.size() > steps.size()) return 0;
        const Step& step = steps[sizes_seen.size() - 1];
        *size = 0;  // what the real call may leave behind; the loop must not reuse it
        if (step.batch == nullptr) return step.result;
        std::memcpy(buffer, step.batch->bytes().data(), kBatchBufferSize);
        return step.batch->count();
    }
};

TEST(BatchLoop, fetches_until_the_queue_is_empty_with_the_whole_buffer_each_time) {
    RawInputBatch first, second;
    first.mouse(0, 5, -5).mouse(0, 1, 1);
    second.mouse(0, -2, 0);
    ScriptedFetch fetch{{{&first, 0}, {&second, 0}, {nullptr, 0}}, {}};
    alignas(8) std::array<std::byte, kBatchBufferSize> buffer{};
    AddLog log;
    EXPECT_TRUE(drain_mouse_input(buffer, fetch, log));
    EXPECT_EQ(log.adds, (std::vector<MouseDelta>{{5, -5}, {1, 1}, {-2, 0}}));
    EXPECT_EQ(fetch.sizes_seen, (std::vector<std::uint32_t>{3072, 3072, 3072}));
}

TEST(BatchLoop, a_failed_fetch_ends_the_loop_and_keeps_what_was_added) {
    RawInputBatch first;
    first.mouse(0, 7, 3).mouse(0, 0, 0, 0x0001).mouse(0, -1, 0);
    RawInputBatch never_read;
    never_read.mouse(0, 100, 100);
    ScriptedFetch fetch{{{&first, 0}, {nullptr, kFetchFailed}, {&never_read, 0}}, {}};
    alignas(8) std::array<std::byte, kBatchBufferSize> buffer{};
    MouseDeltaAccumulator sum;
    EXPECT_FALSE(drain_mouse_input(buffer, fetch, sum));
    EXPECT_EQ(fetch.sizes_seen.size(), 2u);
    const MouseDelta taken = sum.take();
    EXPECT_EQ(taken.dx, 6);
    EXPECT_EQ(taken.dy, 3);
}

TEST(BatchLoop, keyboard_failure_keeps_the_queued_events_and_the_key_state) {
    RawInputBatch first;
    first.key(0x3B, 0, 0x70).key(0x1D, kKeyE0, 0x11);
    ScriptedFetch fetch{{{&first, 0}, {nullptr, kFetchFailed}}, {}};
    alignas(8) std::array<std::byte, kBatchBufferSize> buffer{};
    KeyDownTable keys{};
    auto ring = std::make_unique<KeyEventRing>();
    EXPECT_FALSE(drain_keyboard_input(buffer, fetch, keys, *ring));
    EXPECT_EQ(pop_all(*ring), (std::vector<KeyEvent>{{0x70, 0x3B, 0, 1}, {0xA3, 0x1D, kKeyE0, 1}}));
    EXPECT_EQ(keys[0x70], 1);
    EXPECT_EQ(keys[0xA3], 1);

    // The next wake-up goes on from the same state: a repeat is still filtered.
    RawInputBatch later;
    later.key(0x3B, 0, 0x70).key(0x3B, kKeyBreak, 0x70);
    ScriptedFetch again{{{&later, 0}, {nullptr, 0}}, {}};
    EXPECT_TRUE(drain_keyboard_input(buffer, again, keys, *ring));
    EXPECT_EQ(pop_all(*ring), (std::vector<KeyEvent>{{0x70, 0x3B, kKeyBreak, 0}}));
}

#if defined(_WIN32)
// The same walk over records written through the Windows structures themselves.
TEST(WindowsLayout, walks_records_written_through_the_windows_structures) {
    alignas(8) std::array<std::byte, kBatchBufferSize> buffer{};
    auto* first = reinterpret_cast<RAWINPUT*>(buffer.data());
    first->header.dwType = RIM_TYPEMOUSE;
    first->header.dwSize = sizeof(RAWINPUTHEADER) + sizeof(RAWMOUSE);
    first->data.mouse.usFlags = MOUSE_MOVE_RELATIVE;
    first->data.mouse.lLastX = -123;
    first->data.mouse.lLastY = 456;
    auto* second = reinterpret_cast<RAWINPUT*>(reinterpret_cast<std::byte*>(first) + 48);
    second->header.dwType = RIM_TYPEKEYBOARD;
    second->header.dwSize = sizeof(RAWINPUTHEADER) + sizeof(RAWKEYBOARD);
    second->data.keyboard.MakeCode = 0x36;
    second->data.keyboard.Flags = RI_KEY_MAKE;
    second->data.keyboard.VKey = VK_SHIFT;
    auto* third = reinterpret_cast<RAWINPUT*>(reinterpret_cast<std::byte*>(second) + 40);
    third->header.dwType = RIM_TYPEMOUSE;
    third->header.dwSize = sizeof(RAWINPUTHEADER) + sizeof(RAWMOUSE);
    third->data.mouse.usFlags = MOUSE_MOVE_ABSOLUTE;
    third->data.mouse.lLastX = 9;

    AddLog log;
    EXPECT_EQ(add_mouse_records(buffer, 3, log), 1u);
    EXPECT_EQ(log.adds, (std::vector<MouseDelta>{{-123, 456}}));
    KeyDownTable keys{};
    auto ring = std::make_unique<KeyEventRing>();
    EXPECT_EQ(push_key_changes(buffer, 3, keys, *ring), 1u);
    EXPECT_EQ(pop_all(*ring), (std::vector<KeyEvent>{{VK_RSHIFT, 0x36, RI_KEY_MAKE, 1}}));
}
#endif

}  // namespace
}  // namespace raw_input
}  // namespace vantrel

// Record walking and the batch loop, fed with crafted 64-bit raw input buffers.
#include "input/raw_input_records.h"
#include "support/raw_input_batch.h"

#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <memory>
#include <ostream>
#include <vector>

#if defined(_WIN32)
#include <windows.h>
#endif

namespace vantrel {

// Found by argument-dependent lookup from the containers' comparisons and from gtest.
static bool operator==(const KeyEvent& a, const KeyEvent& b) {
    // Equality covers the code, make code, flags and down state together, so a field added to
    // KeyEvent goes unchecked by these tests until it is compared here.
    return a.vkey == b.vkey && a.make_code == b.make_code && a.flags == b.flags && a.down == b.down;
}
// Hex mode stays on for the flags and the down value as well; std::dec at the end puts the stream
// back, because gtest goes on printing with it.
static void PrintTo(const KeyEvent& e, std::ostream* os) {
    *os << "{vkey 0x" << std::hex << e.vkey << ", make 0x" << e.make_code << ", flags " << e.flags << ", down "
        << e.down << std::dec << "}";
}

namespace raw_input {
namespace {

constexpr std::uint16_t kMakeCodeA = 0x1E;
constexpr std::uint16_t kVkA = 0x41;
constexpr std::uint16_t kF1 = 0x70;
// Stamp handed to each walk of the fixture. take() compares entries with it by default, so a test
// with another clock must pass its own ticks or drain by hand.
constexpr std::int64_t kTicks = 777;

using test_support::RawInputBatch;

// What a walk hands over, in a form that compares whole: a sample or a key change.
struct Item {
    // Tells which half of the item counts. The factories sample() and key() leave the other half
    // zero, so comparing whole items stays meaningful.
    bool key;
    std::int64_t dx, dy;
    // The largest values are magnitudes, hence unsigned: a move of -5 is reported as 5. Each axis
    // keeps its own maximum, so the two may come from different records.
    std::uint32_t records, largest_dx, largest_dy;
    std::uint8_t flags;
    // Index into the DeviceTable, not the raw handle.
    std::uint8_t device;
    KeyEvent event;
    friend bool operator==(const Item& a, const Item& b) {
        return a.key == b.key && a.dx == b.dx && a.dy == b.dy && a.records == b.records &&
               a.largest_dx == b.largest_dx && a.largest_dy == b.largest_dy && a.flags == b.flags &&
               a.device == b.device && a.event == b.event;
    }
    // int{} around flags and device matters: a std::uint8_t would be streamed as a character
    // instead of a number.
    friend void PrintTo(const Item& i, std::ostream* os) {
        if (i.key) {
            *os << "key ";
            PrintTo(i.event, os);
        } else {
            *os << "sample (" << i.dx << ", " << i.dy << ") records " << i.records << " largest (" << i.largest_dx
                << ", " << i.largest_dy << ") flags " << int{i.flags} << " device " << int{i.device};
        }
    }
};
// The defaults describe a plain relative sample from the first device the table saw, which gets
// index 0.
Item sample(std::int64_t dx, std::int64_t dy, std::uint32_t records, std::uint32_t largest_dx,
            std::uint32_t largest_dy, std::uint8_t flags = 0, std::uint8_t device = 0) {
    return Item{false, dx, dy, records, largest_dx, largest_dy, flags, device, KeyEvent{}};
}
Item key(std::uint16_t vkey, std::uint16_t make_code, std::uint16_t flags, std::uint16_t down) {
    return Item{true, 0, 0, 0, 0, 0, 0, 0, KeyEvent{vkey, make_code, flags, down}};
}

// Takes everything queued; every entry must carry the read's time.
std::vector<Item> take(InputStream& stream, std::int64_t ticks = kTicks) {
    std::vector<Item> items;
    // The callback is noexcept, so an exception from push_back would end the process. A wrong
    // stamp is a non-fatal failure, and the entry is still collected.
    stream.drain([&](const InputEntry& e) noexcept {
        EXPECT_EQ(e.ticks, ticks);
        if (e.kind == InputKind::key) {
            items.push_back(key(e.key.vkey, e.key.make_code, e.key.flags, e.key.down));
        } else {
            items.push_back(sample(e.dx, e.dy, e.records, e.largest_dx, e.largest_dy, e.flags, e.device));
        }
    });
    return items;
}

// One fixture object serves a whole test, so held keys, known devices and the recording state
// carry over from one walk to the next. Tests with a table of cases must therefore release their
// keys or reset the view between cases.
class Walk : public ::testing::Test {
protected:
    // The count is separate from the batch so that a test can claim fewer or more records than it
    // wrote. Draining after the walk keeps one call's items out of the next call's result.
    std::vector<Item> walk(const RawInputBatch& batch, std::uint32_t count) {
        walk_input_records(batch.bytes(), count, kTicks, kF1, view, *devices, *stream);
        return take(*stream);
    }
    std::vector<Item> walk(const RawInputBatch& batch) { return walk(batch, batch.count()); }

    ListenerView view;
    std::unique_ptr<DeviceTable> devices = std::make_unique<DeviceTable>();
    std::unique_ptr<InputStream> stream = std::make_unique<InputStream>();
};

// One record per batch shows each rule alone. Only bit 0x0001 makes a record absolute; 0x0002,
// 0x0004 and 0x0008 leave it relative. An absolute record adds no movement and no count, just the
// flag, even at (0, 0), while a relative record without movement yields nothing.
TEST_F(Walk, a_mouse_record_counts_when_it_moves_relatively_and_marks_its_run_when_absolute) {
    struct Case {
        const char* what;
        std::uint16_t flags;
        std::int32_t dx, dy;
        std::uint16_t button_flags;
        std::vector<Item> expected;
    };
    const Case cases[] = {
        {"relative move", 0x0000, 37, -11, 0, {sample(37, -11, 1, 37, 11)}},
        {"horizontal only", 0x0000, -5, 0, 0, {sample(-5, 0, 1, 5, 0)}},
        {"vertical only", 0x0000, 0, 9, 0, {sample(0, 9, 1, 0, 9)}},
        {"virtual desktop bit alone", 0x0002, 3, 4, 0, {sample(3, 4, 1, 3, 4)}},
        {"attributes changed", 0x0004, -2, 1, 0, {sample(-2, 1, 1, 2, 1)}},
        {"no coalescing", 0x0008, 1, 1, 0, {sample(1, 1, 1, 1, 1)}},
        {"move with a button", 0x0000, 6, -6, 0x0001, {sample(6, -6, 1, 6, 6)}},
        {"button only", 0x0000, 0, 0, 0x0001, {}},
        {"wheel only", 0x0000, 0, 0, 0x0400, {}},
        {"absolute position", 0x0001, 30000, 20000, 0, {sample(0, 0, 0, 0, 0, kSampleAbsolute)}},
        {"absolute on the virtual desktop", 0x0003, 65535, 65535, 0, {sample(0, 0, 0, 0, 0, kSampleAbsolute)}},
        {"absolute at the origin", 0x0001, 0, 0, 0, {sample(0, 0, 0, 0, 0, kSampleAbsolute)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RawInputBatch batch;
        batch.mouse(c.flags, c.dx, c.dy, c.button_flags);
        EXPECT_EQ(walk(batch), c.expected);
    }
}

TEST_F(Walk, a_run_of_mouse_records_is_one_sample_with_its_sums_and_its_largest_single_report) {
    constexpr std::int32_t kMin = std::numeric_limits<std::int32_t>::min();
    constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();
    RawInputBatch batch;
    // Three records count: dx is 3 - 127 + 2 = -122 and dy is 0 + 2 - 8 = -6. The wheel record has
    // no movement, and the absolute one adds its flag but not its 500s. The largest values, 127
    // and 8, come from different records.
    batch.mouse(0, 3, 0).mouse(0, 0, 0, 0x0400, 120).mouse(0, -127, 2).mouse(1, 500, 500).mouse(0, 2, -8);
    EXPECT_EQ(walk(batch), (std::vector<Item>{sample(-122, -6, 3, 127, 8, kSampleAbsolute)}));

    RawInputBatch extremes;
    // Each axis sums to -1. The magnitude 2147483648 is one more than an int32 can hold, so
    // negating the value in 32 bits would overflow.
    extremes.mouse(0, kMin, kMax).mouse(0, kMax, kMin);
    EXPECT_EQ(walk(extremes), (std::vector<Item>{sample(-1, -1, 2, 2147483648u, 2147483648u)}))
        << "64-bit sums, and -2^31 has a magnitude";
}

TEST_F(Walk, key_changes_split_the_runs_and_keep_their_place_among_the_records) {
    RawInputBatch batch;
    // The moves are powers of two, so each sum shows exactly which records went in: 1 + 2 = 3
    // before the press, 4 + 8 = 12 across the auto-repeat and the foreign record, then 16. No
    // empty sample appears between the two adjacent key changes.
    batch.mouse(0, 1, 0)
        .mouse(0, 2, 0)
        .key(0x3B, 0, kF1)
        .mouse(0, 4, 0)
        .key(0x3B, 0, kF1)  // auto-repeat: no change, so no split
        .mouse(0, 8, 0)
        .other(2, 37)
        .key(0x3B, kKeyBreak, kF1)
        .key(kMakeCodeA, 0, kVkA)
        .mouse(0, 16, 0);
    EXPECT_EQ(walk(batch), (std::vector<Item>{sample(3, 0, 2, 2, 0), key(kF1, 0x3B, 0, 1), sample(12, 0, 2, 8, 0),
                                              key(kF1, 0x3B, kKeyBreak, 0), key(kVkA, kMakeCodeA, 0, 1),
                                              sample(16, 0, 1, 16, 0)}));
}

TEST_F(Walk, a_run_with_records_of_several_devices_becomes_one_sample_per_device) {
    // Handle 0 is an ordinary table entry here, so it must not double as a marker for "no device".
    constexpr std::uint64_t kMouse = 0x10003, kTouchpad = 0x10005, kInjected = 0;
    RawInputBatch batch;
    batch.from(kTouchpad).mouse(0, 1, 0).from(kMouse).mouse(0, 10, 0).from(kTouchpad).mouse(1, 30000, 0)
        .from(kMouse).mouse(0, 20, -2).key(0x3B, 0, kF1).from(kInjected).mouse(0, 5, 5).from(kMouse).mouse(0, 7, 0);
    // Samples of a run come in the order their devices first appear in that run, not by index:
    // after the key, device 2 precedes device 1. The mouse's 10 and 20 merge into 30 although a
    // touchpad record lies between them, and the absolute flag stays with the touchpad.
    EXPECT_EQ(walk(batch), (std::vector<Item>{sample(1, 0, 1, 1, 0, kSampleAbsolute, 0), sample(30, -2, 2, 20, 2, 0, 1),
                                              key(kF1, 0x3B, 0, 1), sample(5, 5, 1, 5, 5, 0, 2),
                                              sample(7, 0, 1, 7, 0, 0, 1)}));
    // Indices are given in order of first sight and stay the same for later runs, which is why the
    // mouse is still 1 after the key change.
    EXPECT_EQ(devices->count(), 3u);
    EXPECT_EQ(devices->handle(0), kTouchpad);
    EXPECT_EQ(devices->handle(1), kMouse);
    EXPECT_EQ(devices->handle(2), kInjected) << "software's input has a device of its own";
}

TEST_F(Walk, devices_after_the_eighth_share_one_index) {
    RawInputBatch batch;
    // Ten different handles, 16 to 160. The first eight take indices 0 to 7, and the last two find
    // the table full. The extra record from handle 16 then checks that a named device keeps its
    // index after that.
    for (std::uint64_t handle = 1; handle <= 10; ++handle) batch.from(handle * 16).mouse(0, 1, 0);
    batch.from(16).mouse(0, 1, 0);
    std::vector<Item> expected;
    for (std::uint8_t i = 0; i < kMaxNamedDevices; ++i) expected.push_back(sample(i == 0 ? 2 : 1, 0, i == 0 ? 2 : 1, 1, 0, 0, i));
    // The ninth and tenth handles end up in one sample, 1 + 1 = 2 over two records, and the
    // table's count stays at its limit.
    expected.push_back(sample(2, 0, 2, 1, 0, 0, kOtherDevices));
    EXPECT_EQ(walk(batch), expected);
    EXPECT_EQ(devices->count(), kMaxNamedDevices);
}

TEST_F(Walk, steps_over_records_of_other_types_by_their_size) {
    // 37 and 29 bytes are rounded up to the next record at 40 and 32 bytes; without the rounding
    // the walker would read the next header from the wrong place.
    RawInputBatch batch;
    batch.mouse(0, 10, 20).other(2, 37).mouse(0, -4, 5).other(2, 29).mouse(0, 1, 1);
    // dx is 10 - 4 + 1 = 7 and dy is 20 + 5 + 1 = 26. The foreign records neither count nor split
    // the run.
    EXPECT_EQ(walk(batch), (std::vector<Item>{sample(7, 26, 3, 10, 20)}));
}

TEST_F(Walk, walks_only_the_reported_count) {
    RawInputBatch batch;
    // The third record is valid and lies in the buffer, yet its 4 must not reach the sum: 1 + 2 =
    // 3.
    batch.mouse(0, 1, 0).mouse(0, 2, 0).mouse(0, 4, 0);
    EXPECT_EQ(walk(batch, 2), (std::vector<Item>{sample(3, 0, 2, 2, 0)}));
}

TEST_F(Walk, stops_at_a_record_that_does_not_fit_instead_of_reading_past_the_buffer) {
    struct Case {
        const char* what;
        std::uint32_t bad_size;
    };
    // 23 is one byte short of the 24-byte header, and 4096 is more than the 3072-byte buffer. Zero
    // is the worst case, since the walk would never advance.
    const Case cases[] = {
        {"size zero would revisit the same record", 0},
        {"size smaller than a header", 23},
        {"size beyond the buffer", 4096},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RawInputBatch batch;
        batch.mouse(0, 5, 5).header(kTypeMouse, c.bad_size);
        // The claimed count of 10 is larger than the two headers written, so it is the bad size
        // that has to end the walk. The good record before it is still delivered.
        EXPECT_EQ(walk(batch, 10), (std::vector<Item>{sample(5, 5, 1, 5, 5)}));
    }
    // A count larger than what the buffer holds ends at the buffer's end.
    RawInputBatch full;
    // 3072 / 48 = 64 records fill the buffer exactly, so the walk must stop with no bytes left
    // over rather than at a bad header.
    for (std::size_t i = 0; i < kBatchBufferSize / kMouseRecordSize; ++i) full.mouse(0, 1, 0);
    EXPECT_EQ(walk(full, 1000), (std::vector<Item>{sample(64, 0, 64, 1, 0)}));
}

TEST_F(Walk, resolves_each_modifier_to_its_side) {
    struct Case {
        const char* what;
        std::uint16_t make_code, e0, vkey, resolved;
    };
    // Shift is told apart by its make code, 0x2A or 0x36, but Ctrl and Alt share one make code and
    // differ in the E0 flag. The last two rows check that other keys keep their code, with or
    // without E0.
    const Case cases[] = {
        {"left Shift", 0x2A, 0, 0x10, 0xA0},   {"right Shift", 0x36, 0, 0x10, 0xA1},
        {"left Ctrl", 0x1D, 0, 0x11, 0xA2},    {"right Ctrl", 0x1D, kKeyE0, 0x11, 0xA3},
        {"left Alt", 0x38, 0, 0x12, 0xA4},     {"right Alt", 0x38, kKeyE0, 0x12, 0xA5},
        {"F1 stays itself", 0x3B, 0, 0x70, 0x70}, {"Delete keeps E0 in flags", 0x53, kKeyE0, 0x2E, 0x2E},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RawInputBatch batch;
        // Press and release go into the same batch, so the next case starts with nothing held; the
        // view is shared by the whole loop.
        batch.key(c.make_code, c.e0, c.vkey).key(c.make_code, static_cast<std::uint16_t>(c.e0 | kKeyBreak), c.vkey);
        EXPECT_EQ(walk(batch), (std::vector<Item>{
                                   key(c.resolved, c.make_code, c.e0, 1),
                                   key(c.resolved, c.make_code, static_cast<std::uint16_t>(c.e0 | kKeyBreak), 0)}));
        // The down table is indexed by the resolved code, not by the generic 0x10, 0x11 or 0x12
        // that the record carried.
        EXPECT_EQ(view.key_is_down[c.resolved], 0);
    }
}

TEST_F(Walk, a_press_held_across_reads_is_still_one_press) {
    RawInputBatch first;
    first.key(0x36, 0, 0x10).key(0x36, 0, 0x10);
    RawInputBatch second;
    // The first record repeats a press from the earlier batch, so it yields nothing. This works
    // only because the down table lives in the view and outlasts a single walk.
    second.key(0x36, 0, 0x10).key(0x2A, 0, 0x10).key(0x36, kKeyBreak, 0x10);
    EXPECT_EQ(walk(first), (std::vector<Item>{key(0xA1, 0x36, 0, 1)}));
    // Left Shift going down while right Shift is held is a change of its own.
    EXPECT_EQ(walk(second), (std::vector<Item>{key(0xA0, 0x2A, 0, 1), key(0xA1, 0x36, kKeyBreak, 0)}));
    EXPECT_EQ(view.key_is_down[0xA0], 1);
    EXPECT_EQ(view.key_is_down[0xA1], 0);
}

TEST_F(Walk, ignores_keyboard_records_that_carry_no_key_change) {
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
        // The ignored key sits between two moves. If it were treated as a change, the run would
        // come out as two samples of 1 and 2 instead of one of 3.
        batch.mouse(0, 1, 0).key(c.make_code, c.flags, c.vkey).other(2, 37).mouse(0, 2, 0);
        EXPECT_EQ(walk(batch), (std::vector<Item>{sample(3, 0, 2, 2, 0)})) << "no split either";
        // The table must stay untouched. A code of 0x0100 or above would index past its end, so it
        // has to be rejected before the lookup.
        EXPECT_EQ(view.key_is_down, KeyDownTable{});
    }
}

// The listener reads often only while a recording runs, which it knows by counting presses.
TEST_F(Walk, the_view_counts_presses_of_the_recording_key_only) {
    struct Case {
        const char* what;
        std::uint16_t make_code, flags, vkey;
        bool toggles;
    };
    const Case cases[] = {
        {"a press of the key", 0x3B, 0, kF1, true},
        {"another key", 0x3C, 0, 0x71, false},
        {"a modifier", 0x2A, 0, 0x10, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The second batch ends on a press, so the key would still be held when the next case
        // begins.
        view = ListenerView{};
        RawInputBatch batch;
        // The second record is an auto-repeat. Were it counted as a press, recording would switch
        // on and straight off again.
        batch.key(c.make_code, c.flags, c.vkey).key(c.make_code, c.flags, c.vkey);
        walk(batch);
        EXPECT_EQ(view.recording, c.toggles) << "pressed and held";
        RawInputBatch released_and_pressed;
        // The release is what makes the next press a new one. For the recording key it is the
        // second counted press and turns recording off; for the other keys the state was never on.
        released_and_pressed.key(c.make_code, static_cast<std::uint16_t>(c.flags | kKeyBreak), c.vkey)
            .key(c.make_code, c.flags, c.vkey);
        walk(released_and_pressed);
        EXPECT_FALSE(view.recording) << "a second press stops";
    }
}

// A scripted GetRawInputBuffer: each call hands out the next batch, 0 or a failure, and records
// the size it was given.
struct ScriptedFetch {
    struct Step {
        // With a batch set, its own count is returned and `result` is not used, which is why those
        // steps carry 0 there.
        const RawInputBatch* batch;  // null: return `result` without filling
        std::uint32_t result;
    };
    std::vector<Step> steps;
    // Its length also serves as the position in the script. The tests read it after the loop, so
    // drain_input has to work on the caller's object and not on a copy.
    std::vector<std::uint32_t> sizes_seen;

    std::uint32_t operator()(std::byte* buffer, std::uint32_t* size) {
        // The size is noted before it is overwritten below; otherwise each entry would be 0.
        sizes_seen.push_back(*size);
        EXPECT_LT(sizes_seen.size(), steps.size() + 1) << "fetched after the loop should have ended";
        // The expectation above does not stop the call. Returning 0 ends the loop and keeps the
        // index below from running past the script.
        if (sizes_seen.size() > steps.size()) return 0;
        const Step& step = steps[sizes_seen.size() - 1];
        *size = 0;  // what the real call may leave behind; the loop must not reuse it
        if (step.batch == nullptr) return step.result;
        // The whole buffer is copied, not just the records in use, so nothing from an earlier
        // batch remains behind them.
        std::memcpy(buffer, step.batch->bytes().data(), kBatchBufferSize);
        return step.batch->count();
    }
};

// A press the listener could not judge (the key was not published yet) or a key change the
// stream dropped would leave its count out of step; the UI thread's word sets it right.
TEST_F(Walk, the_view_follows_the_ui_thread_once_it_has_applied_every_pushed_key) {
    RawInputBatch press;
    press.key(0x3B, 0, kF1).key(0x3B, kKeyBreak, kF1);
    // With recording key 0 the F1 press toggles nothing, but both changes enter the stream and are
    // counted. keys_pushed therefore counts releases as well as presses.
    walk_input_records(press.bytes(), press.count(), kTicks, 0, view, *devices, *stream);  // key unknown yet
    EXPECT_FALSE(view.recording);
    EXPECT_EQ(view.keys_pushed, 2u);

    // The word carries the number of applied keys above bit 0 and the recording state in bit 0. (1
    // << 1) | 1 = 3 means one key applied, recording on; with two keys pushed that is out of date
    // and ignored.
    follow_applied_keys(view, (1u << 1) | 1u);
    EXPECT_FALSE(view.recording) << "the UI thread has not seen the release yet: no word from it";
    // (2 << 1) | 1 = 5 reports two applied keys, equal to keys_pushed, so the recording state is
    // taken over.
    follow_applied_keys(view, (2u << 1) | 1u);
    EXPECT_TRUE(view.recording) << "the press started a recording after all";
    // This pushes two more changes, making four, and the press toggles recording off. The same
    // word 5 now covers only two of the four, so it must not switch recording on again.
    walk(press);
    follow_applied_keys(view, (2u << 1) | 1u);
    EXPECT_FALSE(view.recording) << "its own count again while the UI thread is behind";
}

TEST_F(Walk, a_key_change_the_stream_drops_is_not_counted) {
    InputEntry one;
    one.records = 1;
    // Fills the stream, then keeps adding until a key is refused. Stopping at the first refusal
    // means the test need not know how much is accepted beyond kCapacity.
    for (std::uint64_t i = 0; i < InputStream::kCapacity; ++i) stream->push_sample(one);
    while (stream->push_key(0, KeyEvent{0x41, 0x1E, 0, 1})) stream->push_sample(one);
    RawInputBatch press;
    press.key(0x3B, 0, kF1);
    walk_input_records(press.bytes(), press.count(), kTicks, kF1, view, *devices, *stream);
    EXPECT_FALSE(view.recording);
    // The keys pushed while filling went straight to the stream, past the view, so only the
    // refused F1 press could have changed this count.
    EXPECT_EQ(view.keys_pushed, 0u);
    EXPECT_EQ(view.key_is_down[kF1], 1) << "still seen as down, so its auto-repeat is no new press";
}

TEST(BatchLoop, every_fetch_of_a_wake_takes_its_one_stamp_and_the_whole_buffer_each_time) {
    RawInputBatch first, second;
    first.mouse(0, 5, -5).mouse(0, 1, 1);
    second.mouse(0, -2, 0).key(0x3B, 0, kF1);
    // The final step returns 0, which ends the loop. The sizes seen must be the full 3072 each
    // time, although every call leaves the size at 0.
    ScriptedFetch fetch{{{&first, 0}, {&second, 0}, {nullptr, 0}}, {}};
    // The records contain 64-bit fields, so the buffer has to start on an 8-byte boundary.
    alignas(8) std::array<std::byte, kBatchBufferSize> buffer{};
    ListenerView view;
    DeviceTable devices;
    auto stream = std::make_unique<InputStream>();
    // Moves on with every reading, so 101 at the end proves the clock was read once. The three
    // entries are two samples and a key: runs of separate fetches are not merged.
    std::int64_t clock = 100;
    EXPECT_TRUE(drain_input(buffer, fetch, [&clock]() noexcept { return clock++; }, kF1, view, devices, *stream));
    EXPECT_EQ(fetch.sizes_seen, (std::vector<std::uint32_t>{3072, 3072, 3072}));
    std::vector<std::int64_t> times;
    stream->drain([&](const InputEntry& e) noexcept { times.push_back(e.ticks); });
    EXPECT_EQ(times, (std::vector<std::int64_t>{100, 100, 100})) << "one time per wake, taken before its first fetch";
    EXPECT_EQ(clock, 101);
    EXPECT_TRUE(view.recording);
}

// A report is timed singly when the wait could end on raw input and its wake's fetches held no
// other mouse record; a sample of several reports, an absolute record, or a wake whose wait raw
// input could not end never is. Keys in its batch change nothing.
TEST(BatchLoop, a_sample_is_timed_singly_only_when_its_report_was_the_only_mouse_record_of_a_wake_on_raw_input) {
    RawInputBatch one, two, one_with_keys, other_one, absolute, keys_only;
    one.mouse(0, 5, -5);
    two.mouse(0, 1, 1).mouse(0, 2, 0);
    one_with_keys.key(0x1E, 0, 0x41).mouse(0, 3, 0).key(0x1E, kKeyBreak, 0x41);
    other_one.mouse(0, -1, 0);
    absolute.mouse(0x0001, 100, 100);
    keys_only.key(0x30, 0, 0x42);
    const std::uint8_t kSingly = kSampleTimedSingly;
    struct Case {
        const char* what;
        std::vector<ScriptedFetch::Step> steps;
        // Passed as drain_input's last argument: true when raw input could have ended the wait, so
        // that the stamp may stand for the report's arrival.
        bool stamped_on_arrival;
        std::vector<std::uint8_t> sample_flags;  // of each sample, in stream order
    };
    // A sample's flag depends on what comes after it. A second fetch with another report takes it
    // from the first sample too, and a failed fetch leaves open whether more was queued, so only a
    // closing 0 can confirm it.
    const Case cases[] = {
        {"one report", {{&one, 0}, {nullptr, 0}}, true, {kSingly}},
        {"one report, a wait raw input could not end", {{&one, 0}, {nullptr, 0}}, false, {0}},
        {"two reports in one fetch", {{&two, 0}, {nullptr, 0}}, true, {0}},
        {"one report with key changes around it", {{&one_with_keys, 0}, {nullptr, 0}}, true, {kSingly}},
        {"one report, and another in the wake's next fetch", {{&one, 0}, {&other_one, 0}, {nullptr, 0}}, true, {0, 0}},
        // It came after the first fetch, so after the wake's stamp.
        {"keys, then one report in the wake's next fetch", {{&keys_only, 0}, {&one, 0}, {nullptr, 0}}, true, {0}},
        {"an absolute record alone", {{&absolute, 0}, {nullptr, 0}}, true, {kSampleAbsolute}},
        {"one report, then a failed fetch", {{&one, 0}, {nullptr, kFetchFailed}}, true, {0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The steps are copied and sizes_seen starts empty, so each case runs its script from the
        // beginning.
        ScriptedFetch fetch{c.steps, {}};
        alignas(8) std::array<std::byte, kBatchBufferSize> buffer{};
        ListenerView view;
        DeviceTable devices;
        auto stream = std::make_unique<InputStream>();
        drain_input(buffer, fetch, []() noexcept { return kTicks; }, kF1, view, devices, *stream, c.stamped_on_arrival);
        EXPECT_EQ(fetch.sizes_seen.size(), c.steps.size()) << "every fetch until the queue is empty";
        std::vector<std::uint8_t> flags;
        stream->drain([&](const InputEntry& e) noexcept {
            // Key entries are skipped, so the list lines up with the samples even when keys
            // surround them.
            if (e.kind == InputKind::sample) flags.push_back(e.flags);
        });
        EXPECT_EQ(flags, c.sample_flags);
    }
}

TEST(BatchLoop, a_wake_says_whether_it_found_records_and_whether_its_fetches_worked) {
    RawInputBatch one;
    one.mouse(0, 5, -5);
    struct Case {
        const char* what;
        std::vector<ScriptedFetch::Step> steps;
        bool ok;
        bool found;
    };
    // The two results are independent: an empty queue is a success that found nothing, and a
    // failure after records still reports them as found.
    const Case cases[] = {
        {"nothing queued", {{nullptr, 0}}, true, false},
        {"records", {{&one, 0}, {nullptr, 0}}, true, true},
        {"the first fetch failed", {{nullptr, kFetchFailed}}, false, false},
        {"records, then a failed fetch", {{&one, 0}, {nullptr, kFetchFailed}}, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The outcome must be the same whether or not the stamp counts as an arrival time; that
        // setting affects only the flags of the samples.
        for (const bool stamped : {false, true}) {
            ScriptedFetch fetch{c.steps, {}};
            alignas(8) std::array<std::byte, kBatchBufferSize> buffer{};
            ListenerView view;
            DeviceTable devices;
            auto stream = std::make_unique<InputStream>();
            const DrainOutcome outcome =
                drain_input(buffer, fetch, []() noexcept { return kTicks; }, kF1, view, devices, *stream, stamped);
            EXPECT_EQ(outcome.ok, c.ok);
            EXPECT_EQ(outcome.found, c.found);
        }
    }
}

TEST(BatchLoop, a_failed_fetch_ends_the_loop_and_keeps_what_was_read_and_the_key_state) {
    RawInputBatch first;
    // The expected sample is 7 - 1 = 6 and 3 over two records, as the button record has no
    // movement. The key is Ctrl with E0, so it is stored as right Ctrl, 0xA3.
    first.mouse(0, 7, 3).mouse(0, 0, 0, 0x0001).mouse(0, -1, 0).key(0x1D, kKeyE0, 0x11);
    RawInputBatch never_read;
    never_read.mouse(0, 100, 100);
    // The third step is bait: a loop that went on after the failure would fetch it, and its 100s
    // would show up in the stream.
    ScriptedFetch fetch{{{&first, 0}, {nullptr, kFetchFailed}, {&never_read, 0}}, {}};
    alignas(8) std::array<std::byte, kBatchBufferSize> buffer{};
    ListenerView view;
    DeviceTable devices;
    auto stream = std::make_unique<InputStream>();
    EXPECT_FALSE(drain_input(buffer, fetch, []() noexcept { return kTicks; }, kF1, view, devices, *stream));
    EXPECT_EQ(fetch.sizes_seen.size(), 2u);
    EXPECT_EQ(take(*stream), (std::vector<Item>{sample(6, 3, 2, 7, 3), key(0xA3, 0x1D, kKeyE0, 1)}));
    EXPECT_EQ(view.key_is_down[0xA3], 1) << "the next wake-up goes on from the same state";
}

TEST(BatchLoop, a_wake_up_with_nothing_to_read_still_sends_what_waited_for_room) {
    auto stream = std::make_unique<InputStream>();
    InputEntry one;
    one.records = 1;
    one.dx = 1;
    // The `<=` is intended: it pushes one sample more than the capacity, so exactly one has to
    // wait in the backlog.
    for (std::uint64_t i = 0; i <= InputStream::kCapacity; ++i) stream->push_sample(one);
    ASSERT_EQ(stream->backlog_size(), 1u);
    // Makes room in the queue but leaves the backlog alone; moving the waiting sample is up to the
    // producer's next wake.
    stream->drain([](const InputEntry&) noexcept {});

    ScriptedFetch nothing{{{nullptr, 0}}, {}};
    alignas(8) std::array<std::byte, kBatchBufferSize> buffer{};
    ListenerView view;
    DeviceTable devices;
    // The outcome converts to true although nothing was found, so as a bool it stands for `ok`.
    // The waiting sample must be sent even though the first fetch returns 0.
    EXPECT_TRUE(drain_input(buffer, nothing, []() noexcept { return kTicks; }, kF1, view, devices, *stream));
    EXPECT_EQ(stream->backlog_size(), 0u);
    // drain returns the number of entries it handed out, here the one sample that had waited.
    EXPECT_EQ(stream->drain([](const InputEntry&) noexcept {}), 1u);
}

#if defined(_WIN32)
// The same walk over records written through the Windows structures themselves.
TEST_F(Walk, walks_records_written_through_the_windows_structures) {
    // Zero-filled, so fields not set below, such as the device handle and the third record's
    // lLastY, read as 0.
    alignas(8) std::array<std::byte, kBatchBufferSize> buffer{};
    auto* first = reinterpret_cast<RAWINPUT*>(buffer.data());
    first->header.dwType = RIM_TYPEMOUSE;
    first->header.dwSize = sizeof(RAWINPUTHEADER) + sizeof(RAWMOUSE);
    first->data.mouse.usFlags = MOUSE_MOVE_RELATIVE;
    first->data.mouse.lLastX = -123;
    first->data.mouse.lLastY = 456;
    // In 64-bit builds a mouse record is a 24-byte header plus 24 bytes of RAWMOUSE, which is 48
    // and needs no padding.
    auto* second = reinterpret_cast<RAWINPUT*>(reinterpret_cast<std::byte*>(first) + 48);
    second->header.dwType = RIM_TYPEKEYBOARD;
    second->header.dwSize = sizeof(RAWINPUTHEADER) + sizeof(RAWKEYBOARD);
    second->data.keyboard.MakeCode = 0x36;
    second->data.keyboard.Flags = RI_KEY_MAKE;
    second->data.keyboard.VKey = VK_SHIFT;
    // A keyboard record is 24 + 16 = 40 bytes, already a multiple of 8, so the next one follows
    // directly.
    auto* third = reinterpret_cast<RAWINPUT*>(reinterpret_cast<std::byte*>(second) + 40);
    third->header.dwType = RIM_TYPEMOUSE;
    third->header.dwSize = sizeof(RAWINPUTHEADER) + sizeof(RAWMOUSE);
    third->data.mouse.usFlags = MOUSE_MOVE_ABSOLUTE;
    // Must not appear in the result: in an absolute record this is a position, not a movement.
    third->data.mouse.lLastX = 9;

    // Calls the walker directly because the records are in a plain buffer, not in a RawInputBatch.
    // The generic VK_SHIFT with make code 0x36 has to come out as VK_RSHIFT.
    walk_input_records(buffer, 3, kTicks, kF1, view, *devices, *stream);
    EXPECT_EQ(take(*stream), (std::vector<Item>{sample(-123, 456, 1, 123, 456), key(VK_RSHIFT, 0x36, RI_KEY_MAKE, 1),
                                                sample(0, 0, 0, 0, 0, kSampleAbsolute)}));
}
#endif

}  // namespace
}  // namespace raw_input
}  // namespace vantrel

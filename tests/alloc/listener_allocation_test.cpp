// The listener thread allocates nothing once running: the wait, the message dispatch, the pacing
// of its reads and the real reader, with real keys and movement arriving through the system's
// input queue, while idle and while a recording runs.
#include "input/process_wide_handoff.h"
#include "input/raw_input_listener.h"
#include "support/counting_allocator.h"
#include "support/front_window.h"
#include "support/wait.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>

namespace vantrel {
namespace {

constexpr ULONGLONG kDeadlineMs = 10000;

// Counted on the listener thread: what each read allocates, and what the rest of the loop
// allocates from the end of one read to the start of the next. Thread start-up before the first
// read is not part of the loop.
struct LoopCounts {
    std::atomic<std::uint64_t> reads{0};
    std::atomic<std::uint64_t> in_reads{0};
    std::atomic<std::uint64_t> between_reads{0};
};

LoopCounts g_counts;

BatchRead counting_reader(std::span<std::byte, raw_input::kBatchBufferSize> buffer, bool stamped_on_arrival) noexcept {
    thread_local std::uint64_t end_of_last_read = 0;
    const std::uint64_t start = test_support::thread_allocations();
    if (g_counts.reads.load(std::memory_order_relaxed) != 0) {
        g_counts.between_reads.fetch_add(start - end_of_last_read, std::memory_order_relaxed);
    }
    const BatchRead ok = read_raw_input(buffer, stamped_on_arrival);
    end_of_last_read = test_support::thread_allocations();
    g_counts.in_reads.fetch_add(end_of_last_read - start, std::memory_order_relaxed);
    g_counts.reads.fetch_add(1, std::memory_order_relaxed);
    return ok;
}

using test_support::pump_messages;

// Wine hands raw input to the sinks of a prefix only while one of its windows has the focus or
// is under the pointer, and an earlier test in the same session can leave neither true (seen
// after another test's main windows had come and gone). So the test brings a small window of
// its own to the front, in a corner out of the pointer's and other tests' way (they use the
// top-left), and puts the pointer in the middle of the screen, far from the edges where
// relative moves would be cut. (Moves over a window arrive only in part, hence not under it.)
struct FocusWindow {
    FocusWindow() : window(L"VantrelAllocFocusWindow", RECT{1480, 920, 1600, 1000}) {
        EXPECT_NE(window.get(), nullptr);
        SetCursorPos(800, 500);
        pump_messages();
    }
    test_support::FrontWindow window;
};

// What the stream has brought: the movement and the presses and releases of one key, taken
// until nothing has come for 200 ms.
struct Taken {
    std::int64_t dx = 0;
    std::int64_t dy = 0;
    int key_changes = 0;
};

Taken take_until_quiet(std::uint16_t vkey) {
    Taken taken;
    const ULONGLONG end = GetTickCount64() + kDeadlineMs;
    ULONGLONG last = GetTickCount64();
    while (GetTickCount64() < end && GetTickCount64() - last < 200) {
        const std::size_t n = process_wide_input_handoff().stream.drain([&](const InputEntry& entry) {
            if (entry.kind == InputKind::sample) {
                taken.dx += entry.dx;
                taken.dy += entry.dy;
            } else if (entry.key.vkey == vkey) {
                ++taken.key_changes;
            }
        });
        if (n != 0) last = GetTickCount64();
        pump_messages();
        Sleep(1);
    }
    return taken;
}

void send_mouse_move(LONG dx, LONG dy) {
    INPUT input{};
    input.type = INPUT_MOUSE;
    input.mi.dx = dx;
    input.mi.dy = dy;
    input.mi.dwFlags = MOUSEEVENTF_MOVE;
    ASSERT_EQ(SendInput(1, &input, sizeof input), 1u);
}

void send_key(WORD vkey, bool down) {
    INPUT input{};
    input.type = INPUT_KEYBOARD;
    input.ki.wVk = vkey;
    input.ki.wScan = static_cast<WORD>(MapVirtualKeyW(vkey, MAPVK_VK_TO_VSC));
    input.ki.dwFlags = down ? 0 : KEYEVENTF_KEYUP;
    ASSERT_EQ(SendInput(1, &input, sizeof input), 1u);
}

TEST(ListenerAllocations, none_in_the_listener_loop_while_keys_and_movement_arrive_idle_and_recording) {
    const FocusWindow focus;
    RawInputListenerConfig config = kInputListener;
    config.read_batch = counting_reader;
    RawInputListener listener(config);
    ASSERT_TRUE(listener.start());

    // F13, which nothing else in the session reacts to, as the recording key: its presses switch
    // the listener between its idle wait and its timer, 25 times each way.
    constexpr WORD kF13 = 0x7C;
    process_wide_input_handoff().recording_key.store(kF13, std::memory_order_relaxed);
    take_until_quiet(kF13);
    // Out and back, so the pointer stays on the screen. Wine may drop or merge some injected
    // moves when a window sits under the pointer (another test's, in a parallel run), so each
    // leg is checked for its direction, not its exact sum; exact delivery is not what this test
    // is about.
    for (int i = 0; i < 50; ++i) {
        for (int j = 0; j < 4; ++j) send_mouse_move(2, 1);
        send_key(kF13, true);
        send_key(kF13, false);
    }
    const Taken out = take_until_quiet(kF13);
    EXPECT_GT(out.dx, 0) << "movement reached the stream";
    EXPECT_GT(out.dy, 0);
    EXPECT_EQ(out.key_changes, 100) << "each press and release reached the stream";
    for (int i = 0; i < 200; ++i) send_mouse_move(-2, -1);
    const Taken back = take_until_quiet(kF13);
    EXPECT_LT(back.dx, 0) << "the way back reached it too";
    EXPECT_LT(back.dy, 0);
    const std::uint64_t reads_with_input = g_counts.reads.load();
    listener.stop();
    process_wide_input_handoff().recording_key.store(0, std::memory_order_relaxed);

    EXPECT_GT(reads_with_input, 1u);
    EXPECT_FALSE(reader_sees_recording()) << "an even number of presses";
    EXPECT_EQ(g_counts.in_reads.load(), 0u) << "allocations in read_raw_input";
    EXPECT_EQ(g_counts.between_reads.load(), 0u) << "allocations in the wait, the pacing and the dispatch";
}

}  // namespace
}  // namespace vantrel

// The listener threads allocate nothing once running: the wait, the message dispatch and the real
// batch readers, with real raw input arriving through the system's input queue.
#include "core/recording.h"
#include "input/input_handoff.h"
#include "input/raw_input_listener.h"
#include "support/counting_allocator.h"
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

LoopCounts g_mouse;
LoopCounts g_keyboard;

template <LoopCounts& counts, RawInputBatchReader reader>
bool counting_reader(std::span<std::byte, raw_input::kBatchBufferSize> buffer) noexcept {
    thread_local std::uint64_t end_of_last_read = 0;
    const std::uint64_t start = test_support::thread_allocations();
    if (counts.reads.load(std::memory_order_relaxed) != 0) {
        counts.between_reads.fetch_add(start - end_of_last_read, std::memory_order_relaxed);
    }
    const bool ok = reader(buffer);
    end_of_last_read = test_support::thread_allocations();
    counts.in_reads.fetch_add(end_of_last_read - start, std::memory_order_relaxed);
    counts.reads.fetch_add(1, std::memory_order_relaxed);
    return ok;
}

using test_support::pump_messages;

// Wine hands raw input to the sinks of a prefix only while one of its windows has the focus or
// is under the pointer, and an earlier test in the same session can leave neither true (seen
// after another test's main windows had come and gone). So the test brings a small window of
// its own to the front, in a corner out of the pointer's and other tests' way (they use the
// top-left), and puts the pointer in the middle of the screen, far from the edges where
// relative moves would be cut. (Moves over a window arrive only in part, hence not under it.)
class FocusWindow {
public:
    FocusWindow() {
        WNDCLASSW window_class{};
        window_class.lpfnWndProc = DefWindowProcW;
        window_class.hInstance = GetModuleHandleW(nullptr);
        window_class.lpszClassName = L"VantrelAllocFocusWindow";
        RegisterClassW(&window_class);
        hwnd_ = CreateWindowExW(0, window_class.lpszClassName, L"focus", WS_POPUP, 1480, 920, 120, 80, nullptr, nullptr,
                                window_class.hInstance, nullptr);
        EXPECT_NE(hwnd_, nullptr);
        ShowWindow(hwnd_, SW_SHOW);
        SetForegroundWindow(hwnd_);
        SetCursorPos(800, 500);
        pump_messages();
    }
    ~FocusWindow() {
        if (hwnd_ != nullptr) DestroyWindow(hwnd_);
        pump_messages();
    }
    FocusWindow(const FocusWindow&) = delete;
    FocusWindow& operator=(const FocusWindow&) = delete;

private:
    HWND hwnd_ = nullptr;
};

// Takes movement until none has arrived for 200 ms.
void discard_movement_until_quiet(MouseDeltaAccumulator& accumulator) {
    const ULONGLONG end = GetTickCount64() + kDeadlineMs;
    ULONGLONG quiet_since = GetTickCount64();
    while (GetTickCount64() < end && GetTickCount64() - quiet_since < 200) {
        const MouseDelta delta = accumulator.take();
        if (delta.dx != 0 || delta.dy != 0) quiet_since = GetTickCount64();
        pump_messages();
        Sleep(5);
    }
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

TEST(ListenerAllocations, none_in_the_mouse_listener_loop_while_movement_arrives) {
    const FocusWindow focus;
    RawInputListenerConfig config = kMouseListener;
    config.read_batch = counting_reader<g_mouse, read_mouse_batch>;
    RawInputListener listener(config);
    ASSERT_TRUE(listener.start());

    InputHandoff& state = process_input_handoff();
    discard_movement_until_quiet(state.mouse_delta);
    // Out and back, so the pointer stays on the screen. Wine may drop or merge some injected
    // moves when a window sits under the pointer (another test's, in a parallel run), so each
    // leg is checked for its direction, not its exact sum; exact delivery is not what this test
    // is about. A leg is over once no movement has come for 200 ms.
    std::int64_t seen_x = 0;
    std::int64_t seen_y = 0;
    auto collect_until_quiet = [&] {
        const ULONGLONG end = GetTickCount64() + kDeadlineMs;
        ULONGLONG last_movement = GetTickCount64();
        bool any = false;
        while (GetTickCount64() < end && (!any || GetTickCount64() - last_movement < 200)) {
            const MouseDelta delta = state.mouse_delta.take();
            if (delta.dx != 0 || delta.dy != 0) {
                seen_x += delta.dx;
                seen_y += delta.dy;
                any = true;
                last_movement = GetTickCount64();
            }
            pump_messages();
            Sleep(1);
        }
    };
    for (int i = 0; i < 200; ++i) send_mouse_move(2, 1);
    collect_until_quiet();
    EXPECT_GT(seen_x, 0) << "movement reached the accumulator";
    EXPECT_GT(seen_y, 0);
    const std::int64_t out_x = seen_x;
    const std::int64_t out_y = seen_y;
    for (int i = 0; i < 200; ++i) send_mouse_move(-2, -1);
    collect_until_quiet();
    EXPECT_LT(seen_x, out_x) << "the way back reached it too";
    EXPECT_LT(seen_y, out_y);
    const std::uint64_t reads_with_input = g_mouse.reads.load();
    listener.stop();

    EXPECT_GT(reads_with_input, 1u);
    EXPECT_EQ(g_mouse.in_reads.load(), 0u) << "allocations in read_mouse_batch";
    EXPECT_EQ(g_mouse.between_reads.load(), 0u) << "allocations in the wait and dispatch of the loop";
}

TEST(ListenerAllocations, none_in_the_keyboard_listener_loop_while_keys_arrive) {
    const FocusWindow focus;
    RawInputListenerConfig config = kKeyboardListener;
    config.read_batch = counting_reader<g_keyboard, read_keyboard_batch>;
    RawInputListener listener(config);
    ASSERT_TRUE(listener.start());

    InputHandoff& state = process_input_handoff();
    KeyEvent batch[kKeyBatchSize];
    while (state.key_ring.pop_batch(batch, kKeyBatchSize) != 0) {
    }
    constexpr WORD kF13 = 0x7C;  // a key nothing else in the session reacts to
    for (int i = 0; i < 50; ++i) {
        send_key(kF13, true);
        send_key(kF13, false);
    }
    std::size_t events = 0;
    const ULONGLONG end = GetTickCount64() + kDeadlineMs;
    while (events < 100 && GetTickCount64() < end) {
        const std::size_t n = state.key_ring.pop_batch(batch, kKeyBatchSize);
        for (std::size_t i = 0; i < n; ++i) events += batch[i].vkey == kF13 ? 1 : 0;
        if (n == 0) {
            pump_messages();
            Sleep(5);
        }
    }
    listener.stop();

    EXPECT_EQ(events, 100u) << "each press and release reached the ring";
    EXPECT_GT(g_keyboard.reads.load(), 1u);
    EXPECT_EQ(g_keyboard.in_reads.load(), 0u) << "allocations in read_keyboard_batch";
    EXPECT_EQ(g_keyboard.between_reads.load(), 0u) << "allocations in the wait and dispatch of the loop";
}

}  // namespace
}  // namespace vantrel

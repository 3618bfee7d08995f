// Real input end to end under Wine and Xvfb: xdotool presses keys and moves the pointer on the
// X display, and the process-wide listeners started by start_input_capture deliver exactly the
// expected key changes to the key ring and exactly the sum of the moves to the accumulator.
#include "input/input_capture.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <atomic>
#include <ostream>
#include <string>
#include <vector>

#include "input/input_handoff.h"
#include "input/raw_input_listener.h"
#include "support/counting_allocator.h"
#include "support/host_command.h"
#include "support/wait.h"

namespace vantrel {

static bool operator==(const KeyEvent& a, const KeyEvent& b) {
    return a.vkey == b.vkey && a.make_code == b.make_code && a.flags == b.flags && a.down == b.down;
}
static void PrintTo(const KeyEvent& e, std::ostream* os) {
    *os << "{vkey 0x" << std::hex << e.vkey << ", make 0x" << e.make_code << ", flags " << e.flags << ", down "
        << e.down << std::dec << "}";
}

namespace {

constexpr DWORD kDeadlineMs = 10000;

// Keeps the test window responsive while waiting for a condition.
template <class Condition>
bool eventually(Condition condition) {
    return test_support::pump_until(condition, kDeadlineMs);
}

// A visible window under the pointer, so that Wine hands the input to this process; it counts
// the legacy key-down messages of the held key to prove that auto-repeat really happened.
constexpr wchar_t kWindowClass[] = L"VantrelInputTarget";
std::atomic<int> held_key_downs{0};
std::atomic<int> held_key_repeats{0};
constexpr WPARAM kHeldKey = 'A';

LRESULT CALLBACK target_procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam) noexcept {
    if (message == WM_KEYDOWN && wparam == kHeldKey) {
        ++held_key_downs;
        if ((lparam & (1 << 30)) != 0) ++held_key_repeats;
    }
    return DefWindowProcW(window, message, wparam, lparam);
}

HWND create_target_window() {
    WNDCLASSW window_class{};
    window_class.lpfnWndProc = target_procedure;
    window_class.hInstance = GetModuleHandleW(nullptr);
    window_class.lpszClassName = kWindowClass;
    window_class.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    RegisterClassW(&window_class);
    const HWND window = CreateWindowExW(0, kWindowClass, L"input target", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 500, 300,
                                        600, 400, nullptr, nullptr, window_class.hInstance, nullptr);
    if (window != nullptr) {
        SetForegroundWindow(window);
        SetFocus(window);
    }
    return window;
}

std::vector<KeyEvent> pop_events(KeyEventRing& ring) {
    std::vector<KeyEvent> events(KeyEventRing::kCapacity);
    events.resize(ring.pop_batch(events.data(), events.size()));
    return events;
}

// Collects key events until `count` have arrived or the deadline passes.
std::vector<KeyEvent> collect_events(KeyEventRing& ring, std::size_t count) {
    std::vector<KeyEvent> events;
    eventually([&] {
        for (const KeyEvent& e : pop_events(ring)) events.push_back(e);
        return events.size() >= count;
    });
    return events;
}

struct Motion {
    std::int64_t dx = 0;
    std::int64_t dy = 0;
};

// Takes the pending movement into `sum` until it equals `expected` or the deadline passes.
bool take_until(MouseDeltaAccumulator& accumulator, Motion& sum, Motion expected) {
    return eventually([&] {
        const MouseDelta d = accumulator.take();
        sum.dx += d.dx;
        sum.dy += d.dy;
        return sum.dx == expected.dx && sum.dy == expected.dy;
    });
}

std::uint32_t listener_thread(const wchar_t* class_name) {
    const HWND window = FindWindowExW(HWND_MESSAGE, nullptr, class_name, nullptr);
    return window != nullptr ? GetWindowThreadProcessId(window, nullptr) : 0;
}

int listener_windows(const wchar_t* class_name) {
    int n = 0;
    for (HWND w = nullptr; (w = FindWindowExW(HWND_MESSAGE, w, class_name, nullptr)) != nullptr;) ++n;
    return n;
}

// Started the way vantrel.exe starts it: from a namespace-scope initialiser, before main.
const InputCaptureStatus input_capture = start_input_capture();

TEST(RealInput, keys_and_moves_from_the_x_display_arrive_exactly_once_and_in_order) {
    const HWND window = create_target_window();
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(eventually([&] { return IsWindowVisible(window) != FALSE; }));

    ASSERT_TRUE(input_capture.keyboard_started);
    ASSERT_TRUE(input_capture.mouse_started);
    const InputCaptureStatus again = start_input_capture();
    EXPECT_TRUE(again.keyboard_started && again.mouse_started);
    EXPECT_EQ(listener_windows(kKeyboardListener.class_name), 1) << "started once";
    EXPECT_EQ(listener_windows(kMouseListener.class_name), 1) << "started once";

    InputHandoff& state = process_input_handoff();
    // Wine turns an absolute warp into a relative record from where it last saw the pointer, so
    // a warp arrives as the difference of the two positions. Going to the centre by way of a
    // point away from the start makes both differences non-zero: each one is drained in full
    // before the next input, wherever the pointer was.
    POINT start{};
    ASSERT_TRUE(GetCursorPos(&start));
    const POINT away{start.x < 800 ? 1300 : 300, start.y < 500 ? 800 : 200};
    ASSERT_TRUE(test_support::xdotool("mousemove " + std::to_string(away.x) + " " + std::to_string(away.y)));
    Motion warp;
    EXPECT_TRUE(take_until(state.mouse_delta, warp, {away.x - start.x, away.y - start.y}))
        << "warp from (" << start.x << ", " << start.y << ") gave (" << warp.dx << ", " << warp.dy << ")";
    ASSERT_TRUE(test_support::xdotool("mousemove 800 500"));
    Motion to_centre;
    EXPECT_TRUE(take_until(state.mouse_delta, to_centre, {800 - away.x, 500 - away.y}))
        << "warp to the centre gave (" << to_centre.dx << ", " << to_centre.dy << ")";

    // From here on the listener threads are in their loops: nothing they run may allocate.
    test_support::watch_thread(listener_thread(kKeyboardListener.class_name));
    test_support::watch_thread(listener_thread(kMouseListener.class_name));

    // Strokes in both directions that stay well inside the 1600 x 1000 screen.
    ASSERT_TRUE(test_support::xdotool("mousemove_relative -- 37 -11 mousemove_relative -- -120 45 "
                            "mousemove_relative -- 15 80 mousemove_relative -- -60 -90"));
    Motion moves;
    EXPECT_TRUE(take_until(state.mouse_delta, moves, {37 - 120 + 15 - 60, -11 + 45 + 80 - 90}))
        << "moves gave (" << moves.dx << ", " << moves.dy << ")";

    EXPECT_TRUE(pop_events(state.key_ring).empty()) << "no key went down yet";
    ASSERT_TRUE(test_support::xdotool("key F1"));
    ASSERT_TRUE(test_support::xdotool("keydown a"));
    // Hold the key until the system has repeated it a few times.
    EXPECT_TRUE(eventually([] { return held_key_repeats >= 3; })) << "no auto-repeat seen";
    ASSERT_TRUE(test_support::xdotool("keyup a"));
    ASSERT_TRUE(test_support::xdotool("key 62"));  // right Shift by keycode: the keysym would press the left one
    ASSERT_TRUE(test_support::xdotool("key Control_L"));

    const std::vector<KeyEvent> expected = {
        {0x70, 0x3B, 0, 1}, {0x70, 0x3B, 1, 0},  // F1
        {0x41, 0x1E, 0, 1}, {0x41, 0x1E, 1, 0},  // A, held: one press, one release
        {0xA1, 0x36, 0, 1}, {0xA1, 0x36, 1, 0},  // right Shift
        {0xA2, 0x1D, 0, 1}, {0xA2, 0x1D, 1, 0},  // left Ctrl
    };
    EXPECT_EQ(collect_events(state.key_ring, expected.size()), expected)
        << "legacy key-downs of the held key: " << held_key_downs;

    // A last key through the keyboard listener: by the time it arrives, any stray record of the
    // earlier input would have arrived too.
    ASSERT_TRUE(test_support::xdotool("key F2"));
    EXPECT_EQ(collect_events(state.key_ring, 2), (std::vector<KeyEvent>{{0x71, 0x3C, 0, 1}, {0x71, 0x3C, 1, 0}}));
    const MouseDelta late = state.mouse_delta.take();
    EXPECT_EQ(late.dx, 0);
    EXPECT_EQ(late.dy, 0);

    test_support::stop_watching();
    EXPECT_EQ(test_support::watched_allocations(), 0u) << "allocations on the listener threads";

    DestroyWindow(window);
    // The listeners stay up: they stop during static destruction when this process exits, and
    // CTest's time-out catches a stop that does not return.
}

}  // namespace
}  // namespace vantrel

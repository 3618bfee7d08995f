// Real input end to end under Wine and Xvfb: xdotool presses keys and moves the pointer on the
// X display, and the process-wide listener started by start_input_capture hands the stream
// exactly the expected key changes and exactly the sum of the moves, each in its place.
#include "input/input_capture.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <ostream>
#include <string>
#include <vector>

#include "input/process_wide_handoff.h"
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

// What the UI thread has taken from the stream so far, in stream order.
class StreamLog {
public:
    // Takes what is queued; true when anything was.
    bool take() {
        return process_wide_input_handoff().stream.drain([this](const InputEntry& entry) { entries_.push_back(entry); }) != 0;
    }
    void clear() { entries_.clear(); }
    const std::vector<InputEntry>& entries() const { return entries_; }

    std::vector<KeyEvent> keys() const {
        std::vector<KeyEvent> out;
        for (const InputEntry& e : entries_) {
            if (e.kind == InputKind::key) out.push_back(e.key);
        }
        return out;
    }
    // The stream with the samples between two key changes summed: "F1 down" / "move 12 -3" ...
    std::vector<std::string> outline() const {
        std::vector<std::string> out;
        std::int64_t dx = 0;
        std::int64_t dy = 0;
        bool moved = false;
        const auto close_move = [&] {
            if (moved) out.push_back("move " + std::to_string(dx) + " " + std::to_string(dy));
            dx = dy = 0;
            moved = false;
        };
        for (const InputEntry& e : entries_) {
            if (e.kind == InputKind::sample) {
                dx += e.dx;
                dy += e.dy;
                moved = true;
            } else {
                close_move();
                out.push_back("key 0x" + to_hex(e.key.vkey) + (e.key.down != 0 ? " down" : " up"));
            }
        }
        close_move();
        return out;
    }
    std::int64_t sum_dx() const { return sum(&InputEntry::dx); }
    std::int64_t sum_dy() const { return sum(&InputEntry::dy); }

private:
    static std::string to_hex(unsigned value) {
        char text[8];
        std::snprintf(text, sizeof text, "%x", value);
        return text;
    }
    std::int64_t sum(std::int64_t InputEntry::*axis) const {
        std::int64_t total = 0;
        for (const InputEntry& e : entries_) total += e.kind == InputKind::sample ? e.*axis : 0;
        return total;
    }
    std::vector<InputEntry> entries_;
};

// Takes the stream until its movement sums to `dx`, `dy` or the deadline passes.
bool take_until_moved(StreamLog& log, std::int64_t dx, std::int64_t dy) {
    return eventually([&] {
        log.take();
        return log.sum_dx() == dx && log.sum_dy() == dy;
    });
}

std::uint32_t listener_thread() {
    const HWND window = FindWindowExW(HWND_MESSAGE, nullptr, kInputListener.class_name, nullptr);
    return window != nullptr ? GetWindowThreadProcessId(window, nullptr) : 0;
}

int listener_windows() {
    int n = 0;
    for (HWND w = nullptr; (w = FindWindowExW(HWND_MESSAGE, w, kInputListener.class_name, nullptr)) != nullptr;) ++n;
    return n;
}

// Started the way vantrel.exe starts it: from a namespace-scope initialiser, before main.
const InputCaptureStatus input_capture = start_input_capture();

TEST(RealInput, keys_and_moves_from_the_x_display_arrive_exactly_once_and_in_order) {
    const HWND window = create_target_window();
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(eventually([&] { return IsWindowVisible(window) != FALSE; }));

    ASSERT_TRUE(input_capture.started);
    EXPECT_TRUE(start_input_capture().started);
    EXPECT_EQ(listener_windows(), 1) << "started once";

    // Wine turns an absolute warp into a relative record from where it last saw the pointer, so
    // a warp arrives as the difference of the two positions. Going to the centre by way of a
    // point away from the start makes both differences non-zero: each one is taken in full
    // before the next input, wherever the pointer was.
    StreamLog log;
    POINT start{};
    ASSERT_TRUE(GetCursorPos(&start));
    const POINT away{start.x < 800 ? 1300 : 300, start.y < 500 ? 800 : 200};
    ASSERT_TRUE(test_support::xdotool("mousemove " + std::to_string(away.x) + " " + std::to_string(away.y)));
    EXPECT_TRUE(take_until_moved(log, away.x - start.x, away.y - start.y))
        << "warp from (" << start.x << ", " << start.y << ") gave (" << log.sum_dx() << ", " << log.sum_dy() << ")";
    log.clear();
    ASSERT_TRUE(test_support::xdotool("mousemove 800 500"));
    EXPECT_TRUE(take_until_moved(log, 800 - away.x, 500 - away.y))
        << "warp to the centre gave (" << log.sum_dx() << ", " << log.sum_dy() << ")";
    log.clear();

    // From here on the listener thread is in its loop: nothing it runs may allocate, neither
    // while idle nor while its reads are paced by the timer.
    test_support::watch_thread(listener_thread());

    // Strokes between two presses of the recording key, in one stream of X events: the movement
    // lands between the presses, all of it, and the listener reads fast in between.
    process_wide_input_handoff().recording_key.store(0x70, std::memory_order_relaxed);
    ASSERT_TRUE(test_support::xdotool("key F1 mousemove_relative -- 37 -11 mousemove_relative -- -120 45 "
                                      "mousemove_relative -- 15 80 mousemove_relative -- -60 -90 key F1"));
    const std::vector<std::string> recorded{"key 0x70 down", "key 0x70 up",  "move -128 24",
                                            "key 0x70 down", "key 0x70 up"};
    EXPECT_TRUE(eventually([&] {
        log.take();
        return log.outline().size() >= recorded.size() && log.keys().size() >= 4;
    }));
    EXPECT_EQ(log.outline(), recorded);
    // Each entry carries the time of its read, and reads only go forward.
    for (std::size_t i = 0; i < log.entries().size(); ++i) {
        EXPECT_GT(log.entries()[i].ticks, 0) << i;
        if (i > 0) {
            EXPECT_GE(log.entries()[i].ticks, log.entries()[i - 1].ticks) << i;
        }
    }
    process_wide_input_handoff().recording_key.store(0, std::memory_order_relaxed);
    log.clear();

    ASSERT_TRUE(test_support::xdotool("keydown a"));
    // Hold the key until the system has repeated it a few times.
    EXPECT_TRUE(eventually([] { return held_key_repeats >= 3; })) << "no auto-repeat seen";
    ASSERT_TRUE(test_support::xdotool("keyup a"));
    ASSERT_TRUE(test_support::xdotool("key 62"));  // right Shift by keycode: the keysym would press the left one
    ASSERT_TRUE(test_support::xdotool("key Control_L"));

    const std::vector<KeyEvent> expected = {
        {0x41, 0x1E, 0, 1}, {0x41, 0x1E, 1, 0},  // A, held: one press, one release
        {0xA1, 0x36, 0, 1}, {0xA1, 0x36, 1, 0},  // right Shift
        {0xA2, 0x1D, 0, 1}, {0xA2, 0x1D, 1, 0},  // left Ctrl
    };
    eventually([&] {
        log.take();
        return log.keys().size() >= expected.size();
    });
    EXPECT_EQ(log.keys(), expected) << "legacy key-downs of the held key: " << held_key_downs;
    log.clear();

    // A last key: by the time it arrives, any stray record of the earlier input would have too.
    ASSERT_TRUE(test_support::xdotool("key F2"));
    eventually([&] {
        log.take();
        return log.keys().size() >= 2;
    });
    EXPECT_EQ(log.outline(), (std::vector<std::string>{"key 0x71 down", "key 0x71 up"})) << "and nothing else";

    test_support::stop_watching();
    EXPECT_EQ(test_support::watched_allocations(), 0u) << "allocations on the listener thread";

    DestroyWindow(window);
    // The listener stays up: it stops during static destruction when this process exits, and
    // CTest's time-out catches a stop that does not return.
}

}  // namespace
}  // namespace vantrel

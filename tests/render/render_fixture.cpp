// A real window carrying a MainWindowState, for drawing tests under Wine.
#include "render_fixture.h"

#include <gtest/gtest.h>

#include <string>

#include "app/main_window_frame.h"
#include "render/graphics_resources.h"

namespace vantrel::test {

// Compared before and after a frame by draw_one_frame, so its absolute value carries no meaning
// and tests need not reset it.
int g_end_draw_calls = 0;

namespace {

constexpr wchar_t kClassName[] = L"VantrelRenderTestWindow";

LRESULT CALLBACK test_window_proc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) noexcept {
    switch (msg) {
    case WM_NCCREATE: {
        // The pointer is the last argument of CreateWindowExW in TestWindow's constructor. It is
        // written through at once, so the state must not be null.
        auto* state = static_cast<MainWindowState*>(reinterpret_cast<CREATESTRUCTW*>(lp)->lpCreateParams);
        state->hwnd = hwnd;
        SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(state));
        break;
    }
    // Returning 1 reports the background as erased, so GDI paints nothing over a Direct2D frame.
    case WM_ERASEBKGND:
        return 1;
    // The empty BeginPaint/EndPaint pair validates the update region. Without it Windows would
    // keep generating WM_PAINT; frames are drawn by draw_one_frame instead.
    case WM_PAINT: {
        PAINTSTRUCT ps;
        BeginPaint(hwnd, &ps);
        EndPaint(hwnd, &ps);
        return 0;
    }
    case WM_NCDESTROY:
        SetWindowLongPtrW(hwnd, GWLP_USERDATA, 0);
        break;
    default:
        break;
    }
    // WM_NCCREATE must also end here: DefWindowProcW returns TRUE for it, while a zero result
    // would cancel the window's creation.
    return DefWindowProcW(hwnd, msg, wp, lp);
}

void register_class() {
    // The static initialiser runs once per process, because registering the same class name a
    // second time would fail. Its result is kept, so a failure is reported again by every later
    // TestWindow.
    static const bool registered = [] {
        WNDCLASSW wc{};
        wc.lpfnWndProc = test_window_proc;
        wc.hInstance = GetModuleHandleW(nullptr);
        wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
        wc.lpszClassName = kClassName;
        return RegisterClassW(&wc) != 0;
    }();
    EXPECT_TRUE(registered);
}

}  // namespace

SettingsModel& shown_settings() {
    static SettingsModel settings = make_settings_model(default_settings());
    return settings;
}

std::unique_ptr<MainWindowState> make_state() {
    // Assigned in place, so the pointers held by earlier states stay valid but see the defaults
    // too. Tests must therefore change settings after make_state, not before.
    shown_settings() = make_settings_model(default_settings());
    auto state = std::make_unique<MainWindowState>();
    state->settings = &shown_settings();
    const HRESULT hr = create_device_independent_resources(state->graphics);
    EXPECT_EQ(hr, S_OK);
    // EXPECT_EQ does not stop the function, hence the separate return. A success code other than
    // S_OK fails the test but still yields a state.
    if (FAILED(hr)) {
        return nullptr;
    }
    return state;
}

TestWindow::TestWindow(MainWindowState* state, int width, int height) {
    register_class();
    // A pop-up has no frame and no minimum track size, so its client area is the requested
    // size, an empty one included.
    hwnd_ = CreateWindowExW(WS_EX_TOPMOST | WS_EX_TOOLWINDOW, kClassName, L"render test", WS_POPUP, 0, 0, width,
                            height, nullptr, nullptr, GetModuleHandleW(nullptr), state);
    EXPECT_NE(hwnd_, nullptr);
    if (hwnd_ != nullptr) {
        ShowWindow(hwnd_, SW_SHOWNOACTIVATE);
        // Sends the pending WM_PAINT straight to the window procedure, before the queue is pumped.
        UpdateWindow(hwnd_);
        pump_messages();
    }
}

TestWindow::~TestWindow() {
    if (hwnd_ != nullptr) {
        DestroyWindow(hwnd_);
        pump_messages();
    }
}

void TestWindow::resize(int width, int height) {
    // SWP_NOMOVE makes the zero position ignored. The size given is the outer one, which equals
    // the client size for a frameless pop-up; the checks below confirm it.
    SetWindowPos(hwnd_, nullptr, 0, 0, width, height, SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOMOVE);
    pump_messages();
    RECT client{};
    GetClientRect(hwnd_, &client);
    EXPECT_EQ(client.right, width);
    EXPECT_EQ(client.bottom, height);
}

MSG timer_tick(HWND hwnd, UINT_PTR id) {
    MSG msg{};
    msg.hwnd = hwnd;
    msg.message = WM_TIMER;
    msg.wParam = id;
    return msg;
}

::testing::AssertionResult device_objects_released(const MainWindowState& state) {
    const struct {
        const char* name;
        bool held;
    } objects[] = {
        {"render_target", state.graphics.device.render_target.Get() != nullptr},
        {"card_fill_brush", state.graphics.device.card_fill_brush.Get() != nullptr},
        {"card_border_brush", state.graphics.device.card_border_brush.Get() != nullptr},
        {"card_shadow_brush", state.graphics.device.card_shadow_brush.Get() != nullptr},
        {"primary_text_brush", state.graphics.device.primary_text_brush.Get() != nullptr},
        {"secondary_text_brush", state.graphics.device.secondary_text_brush.Get() != nullptr},
        {"accent_brush", state.graphics.device.accent_brush.Get() != nullptr},
        {"badge_fill_brush", state.graphics.device.badge_fill_brush.Get() != nullptr},
        {"badge_text_brush", state.graphics.device.badge_text_brush.Get() != nullptr},
    };
    std::string held;
    for (const auto& object : objects) {
        // Each name brings its own leading space, giving for example "still held: render_target
        // accent_brush".
        if (object.held) held += std::string(" ") + object.name;
    }
    if (held.empty()) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "still held:" << held;
}

HRESULT counting_end_draw(ID2D1HwndRenderTarget& target) noexcept {
    // Counted before the call, so an EndDraw that fails counts as well, and draw_one_frame then
    // still returns true.
    ++g_end_draw_calls;
    return end_draw(target);
}

bool draw_one_frame(HWND hwnd, const RecordingState& recording, bool dirty) {
    const int before = g_end_draw_calls;
    render_main_window_frame(hwnd, timer_tick(hwnd), dirty, recording, counting_end_draw);
    return g_end_draw_calls != before;
}

}  // namespace vantrel::test

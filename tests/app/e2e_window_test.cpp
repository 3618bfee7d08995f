// The real vantrel.exe under Wine: its window's DPI awareness, size and minimum size.
#include "app/e2e_support.h"

namespace vantrel::e2e {
namespace {

// The outer size is worked out from a client area of 640 x 360 at 96 DPI, scaled to the window's
// DPI and then grown by its frame and one menu row. At 144 DPI the client part is 960 x 540 before
// the frame is added. The frame pushes left and top below zero, hence the subtractions.
SIZE minimum_window_size(HWND hwnd) {
    const UINT dpi = GetDpiForWindow(hwnd) != 0 ? GetDpiForWindow(hwnd) : 96;
    RECT rect{0, 0, MulDiv(640, static_cast<int>(dpi), 96), MulDiv(360, static_cast<int>(dpi), 96)};
    AdjustWindowRectExForDpi(&rect, static_cast<DWORD>(GetWindowLongPtrW(hwnd, GWL_STYLE)), TRUE,
                             static_cast<DWORD>(GetWindowLongPtrW(hwnd, GWL_EXSTYLE)), dpi);
    return SIZE{rect.right - rect.left, rect.bottom - rect.top};
}

TEST_F(EndToEnd, window_is_per_monitor_aware_and_cannot_be_made_smaller_than_the_minimum) {
    Vantrel app;
    const HWND hwnd = app.wait_until_shown();
    ASSERT_NE(hwnd, nullptr);
    EXPECT_EQ(GetAwarenessFromDpiAwarenessContext(GetWindowDpiAwarenessContext(hwnd)), DPI_AWARENESS_PER_MONITOR_AWARE);
    RECT client{};
    GetClientRect(hwnd, &client);
    const int dpi = static_cast<int>(GetDpiForWindow(hwnd));
    EXPECT_EQ(client.right, MulDiv(1280, dpi, 96));
    EXPECT_EQ(client.bottom, MulDiv(720, dpi, 96));

    const SIZE minimum = minimum_window_size(hwnd);
    // The request is below the minimum even at 96 DPI, so the size read back is the one the
    // program enforces, not the one asked for.
    SetWindowPos(hwnd, nullptr, 0, 0, 200, 150, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    RECT rect{};
    GetWindowRect(hwnd, &rect);
    EXPECT_EQ(rect.right - rect.left, minimum.cx);
    EXPECT_EQ(rect.bottom - rect.top, minimum.cy);
    GetClientRect(hwnd, &client);
    EXPECT_EQ(client.right, MulDiv(640, dpi, 96));
    EXPECT_EQ(client.bottom, MulDiv(360, dpi, 96));

    // The user's way: drag the lower right corner far up and left.
    SetWindowPos(hwnd, nullptr, 0, 0, 1000, 700, SWP_NOZORDER | SWP_NOACTIVATE);
    // The call above also moves the window to the origin, so at 96 DPI the corner is near (1000,
    // 700) and the drag to (250, 150) asks for less than the minimum.
    GetWindowRect(hwnd, &rect);
    ASSERT_TRUE(wait_until([&] { return uncovered(hwnd, {POINT{rect.right - 2, rect.bottom - 2}}); }, kScreenTimeoutMs));
    ASSERT_TRUE(xdotool("mousemove " + std::to_string(rect.right - 2) + " " + std::to_string(rect.bottom - 2) +
                        " mousedown 1 sleep 0.2 mousemove 300 200 sleep 0.2 mousemove 250 150 sleep 0.2 mouseup 1"));
    // Another process handles the drag, so the size is polled; rect is captured by reference and
    // the failure message shows the last size read.
    EXPECT_TRUE(wait_until(
        [&] {
            GetWindowRect(hwnd, &rect);
            return rect.right - rect.left == minimum.cx && rect.bottom - rect.top == minimum.cy;
        },
        5000))
        << rect.right - rect.left << " x " << rect.bottom - rect.top;
    PostMessageW(hwnd, WM_CLOSE, 0, 0);
    EXPECT_EQ(app.wait_for_exit(), 0u);
}

}  // namespace
}  // namespace vantrel::e2e

// Proves the Wine session: a real top-level window is created, shown and painted on the
// virtual display, and goes away cleanly.
#include <windows.h>

#include <gtest/gtest.h>

namespace {

struct PaintCount {
    int paints = 0;
};

// Finds its counter through the window's user data: WM_NCCREATE stores the pointer given as the
// last argument of CreateWindowExW. That message still goes on to DefWindowProcW, because creation
// stops if it is answered with FALSE.
LRESULT CALLBACK probe_proc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) noexcept {
    if (msg == WM_NCCREATE) {
        auto* cs = reinterpret_cast<CREATESTRUCTW*>(lp);
        SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(cs->lpCreateParams));
    } else if (msg == WM_PAINT) {
        PAINTSTRUCT ps;
        // BeginPaint validates the update region. Without it WM_PAINT would keep coming back and
        // the inner loop of pump_for might not run dry.
        if (BeginPaint(hwnd, &ps)) {
            EndPaint(hwnd, &ps);
        }
        if (auto* count = reinterpret_cast<PaintCount*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA))) {
            ++count->paints;
        }
        return 0;
    }
    return DefWindowProcW(hwnd, msg, wp, lp);
}

void pump_for(DWORD ms) {
    const ULONGLONG end = GetTickCount64() + ms;
    MSG msg;
    while (GetTickCount64() < end) {
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
        // Sleeps until input arrives or 10 ms pass, so the deadline is rechecked without spinning.
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
    }
}

TEST(WineSession, shows_and_paints_a_top_level_window) {
    HINSTANCE instance = GetModuleHandleW(nullptr);
    WNDCLASSW wc{};
    wc.lpfnWndProc = probe_proc;
    wc.hInstance = instance;
    wc.lpszClassName = L"VantrelHarnessProbe";
    ASSERT_NE(RegisterClassW(&wc), 0);

    // The window keeps this address, so the object has to live as long as messages can reach the
    // window.
    PaintCount count;
    HWND hwnd = CreateWindowExW(0, wc.lpszClassName, L"probe", WS_OVERLAPPEDWINDOW, 40, 40, 400, 300,
                                nullptr, nullptr, instance, &count);
    ASSERT_NE(hwnd, nullptr);
    ShowWindow(hwnd, SW_SHOWNORMAL);
    // Sends WM_PAINT straight to the procedure, past the queue, if an area needs painting.
    UpdateWindow(hwnd);
    pump_for(300);

    EXPECT_TRUE(IsWindowVisible(hwnd));
    EXPECT_GE(count.paints, 1);
    RECT client{};
    ASSERT_TRUE(GetClientRect(hwnd, &client));
    EXPECT_GT(client.right, 0);
    EXPECT_GT(client.bottom, 0);

    // The virtual desktop is the screen Wine reports.
    EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), 1600);
    EXPECT_EQ(GetSystemMetrics(SM_CYSCREEN), 1000);

    EXPECT_TRUE(DestroyWindow(hwnd));
    EXPECT_FALSE(IsWindow(hwnd));
    // A class can be unregistered only once its windows are gone, so this follows DestroyWindow.
    UnregisterClassW(wc.lpszClassName, instance);
}

}  // namespace

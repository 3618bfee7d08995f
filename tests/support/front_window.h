// A plain top-level window of the test itself, shown in front and destroyed at the end of the
// scope: something of this process under the pointer or holding the focus, so that Wine hands
// input over through this process's thread. Windows only.
#pragma once

#include <windows.h>

#include "support/wait.h"

namespace vantrel::test_support {

class FrontWindow {
public:
    FrontWindow(const wchar_t* class_name, RECT area, HBRUSH background = nullptr) {
        WNDCLASSW window_class{};
        window_class.lpfnWndProc = DefWindowProcW;
        window_class.hInstance = GetModuleHandleW(nullptr);
        window_class.lpszClassName = class_name;
        window_class.hbrBackground = background;
        RegisterClassW(&window_class);
        hwnd_ = CreateWindowExW(0, class_name, class_name, WS_POPUP | WS_VISIBLE, area.left, area.top,
                                area.right - area.left, area.bottom - area.top, nullptr, nullptr,
                                window_class.hInstance, nullptr);
        if (hwnd_ != nullptr) SetForegroundWindow(hwnd_);
        pump_messages();
    }
    ~FrontWindow() {
        if (hwnd_ != nullptr) DestroyWindow(hwnd_);
        pump_messages();
    }
    FrontWindow(const FrontWindow&) = delete;
    FrontWindow& operator=(const FrontWindow&) = delete;

    HWND get() const { return hwnd_; }

private:
    HWND hwnd_ = nullptr;
};

}  // namespace vantrel::test_support

// The least a windowed program with an 8 ms frame timer can cost: one window, a message loop,
// and a timer whose ticks do nothing. scripts/cpu-figures.sh sets the main program's CPU time
// beside this one's. Usage: timer_loop.exe [seconds] (default 30); it then closes itself.
#include <windows.h>

#include <cwchar>
#include <cwctype>

namespace {

constexpr UINT_PTR kFrameTimer = 1;
constexpr UINT_PTR kEndTimer = 2;

LRESULT CALLBACK window_proc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) noexcept {
    switch (message) {
    case WM_TIMER:
        if (wparam == kEndTimer) DestroyWindow(hwnd);
        return 0;
    case WM_DESTROY:
        KillTimer(hwnd, kFrameTimer);
        KillTimer(hwnd, kEndTimer);
        PostQuitMessage(0);
        return 0;
    default:
        return DefWindowProcW(hwnd, message, wparam, lparam);
    }
}

UINT seconds_from_command_line(const wchar_t* arguments) noexcept {
    while (*arguments == L' ' || *arguments == L'\t') ++arguments;
    if (!std::iswdigit(*arguments)) return 30;
    const unsigned long value = std::wcstoul(arguments, nullptr, 10);
    return value == 0 || value > 3600 ? 30 : static_cast<UINT>(value);
}

}  // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR arguments, int show) {
    WNDCLASSEXW window_class{};
    window_class.cbSize = sizeof window_class;
    window_class.lpfnWndProc = window_proc;
    window_class.hInstance = instance;
    window_class.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    window_class.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
    window_class.lpszClassName = L"TimerLoopWindow";
    if (RegisterClassExW(&window_class) == 0) return 1;

    HWND hwnd = CreateWindowExW(0, window_class.lpszClassName, L"Timer loop", WS_OVERLAPPEDWINDOW,
                                CW_USEDEFAULT, CW_USEDEFAULT, 1280, 720, nullptr, nullptr, instance, nullptr);
    if (hwnd == nullptr) return 1;
    ShowWindow(hwnd, show);
    UpdateWindow(hwnd);
    if (SetTimer(hwnd, kFrameTimer, 8, nullptr) == 0) return 1;
    if (SetTimer(hwnd, kEndTimer, seconds_from_command_line(arguments) * 1000u, nullptr) == 0) return 1;

    MSG msg;
    while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
    return 0;
}

// The built vantrel.exe as a user starts it: its window appears, and a WM_CLOSE ends the process
// with exit code 0.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "app/app_test_support.h"

namespace vantrel {
namespace {

using testing::wine_path;

constexpr DWORD kWindowTimeoutMs = 60000;  // the first frame under Mesa can take seconds
constexpr DWORD kExitTimeoutMs = 30000;

// EnumWindows hands its callback a single LPARAM, so the id to look for and the window found
// travel together in one struct.
struct Found {
    DWORD process_id;
    HWND window;
};

// Gives null until the process has a visible window of the main class. Matching the process id
// keeps out a window of another running copy.
HWND visible_main_window(DWORD process_id) {
    Found found{process_id, nullptr};
    EnumWindows(
        [](HWND window, LPARAM parameter) -> BOOL {
            auto* f = reinterpret_cast<Found*>(parameter);
            DWORD process = 0;
            GetWindowThreadProcessId(window, &process);
            wchar_t name[64] = {};
            GetClassNameW(window, name, 64);
            if (process == f->process_id && std::wstring(name) == L"VantrelMainWindow" && IsWindowVisible(window)) {
                f->window = window;
                // FALSE ends the enumeration at the first match.
                return FALSE;
            }
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&found));
    return found.window;
}

TEST(VantrelExeStart, shows_its_window_and_ends_with_code_0_on_wm_close) {
    const std::wstring exe = wine_path(testing::exe_under_test(VANTREL_EXE_PATH));
    // CreateProcessW may write to its command line, hence a modifiable string. The quotes keep a
    // path with spaces as one argument.
    std::wstring command_line = L"\"" + exe + L"\"";
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    ASSERT_TRUE(CreateProcessW(exe.c_str(), command_line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                               &process))
        << "error " << GetLastError();
    HWND window = nullptr;
    const ULONGLONG end = GetTickCount64() + kWindowTimeoutMs;
    // The wait is also the 50 ms pause between looks, and it ends the loop early if the process
    // exits before showing a window.
    while ((window = visible_main_window(process.dwProcessId)) == nullptr && GetTickCount64() < end &&
           WaitForSingleObject(process.hProcess, 50) == WAIT_TIMEOUT) {
    }
    // A failed expectation lets the test go on, so the process is still ended and its handles
    // closed below.
    EXPECT_NE(window, nullptr) << "no visible main window";
    if (window != nullptr) {
        PostMessageW(window, WM_CLOSE, 0, 0);
    }
    const bool ended = WaitForSingleObject(process.hProcess, kExitTimeoutMs) == WAIT_OBJECT_0;
    EXPECT_TRUE(ended);
    DWORD code = 0;
    if (!ended) {
        // A process that ignored WM_CLOSE must not outlive the test.
        TerminateProcess(process.hProcess, 99);
        WaitForSingleObject(process.hProcess, 10000);
    } else {
        GetExitCodeProcess(process.hProcess, &code);
        EXPECT_EQ(code, 0u);
    }
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
}

}  // namespace
}  // namespace vantrel

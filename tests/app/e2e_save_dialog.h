// The save dialog that the Results window's Export, Export trace and Save picture open, driven
// as a user does: the file name typed, Enter pressed.
#pragma once

#include "app/e2e_support.h"

#include <string>

#include "support/files.h"

namespace vantrel::e2e {

// A button of the Results window that saves a file: the save dialog once it is in front (null
// if it never is).
inline HWND open_save_dialog(const Vantrel& app, HWND main_window, HWND dialog, int button) {
    PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(button, BN_CLICKED),
                 reinterpret_cast<LPARAM>(GetDlgItem(dialog, button)));
    HWND save = nullptr;
    wait_until(
        [&] {
            const HWND front = GetForegroundWindow();
            DWORD owner_process = 0;
            GetWindowThreadProcessId(front, &owner_process);
            if (owner_process == app.id() && front != dialog && front != main_window) save = front;
            return save != nullptr;
        },
        20000);
    return save;
}

// Types the path into the open save dialog and confirms it.
inline void save_as(const std::wstring& target) {
    Sleep(500);
    ASSERT_TRUE(xdotool("key ctrl+a"));
    ASSERT_TRUE(xdotool("type --delay 20 '" + narrow(target) + "'"));
    ASSERT_TRUE(xdotool("key Return"));
}

// Empty while the file is not there.
inline std::string read_file(const std::wstring& path) { return test_support::read_file(path).value_or(std::string()); }

inline std::wstring temp_file(const wchar_t* name) {
    wchar_t temp[MAX_PATH] = {};
    GetTempPathW(MAX_PATH, temp);
    return std::wstring(temp) + name;
}

// A button's save dialog, a fresh temporary file of that name typed into it: the file's bytes once
// written (empty, with a failure reported, when it never came).
inline std::string save_through(const Vantrel& app, HWND main_window, HWND dialog, int button, const wchar_t* name) {
    const std::wstring target = temp_file(name);
    DeleteFileW(target.c_str());
    EXPECT_NE(open_save_dialog(app, main_window, dialog, button), nullptr) << describe_windows(app.id());
    save_as(target);
    std::string bytes;
    EXPECT_TRUE(wait_until([&] { return !(bytes = read_file(target)).empty(); }, 20000)) << narrow(target);
    Sleep(200);  // written whole by a rename: read again once more to be sure of the last bytes
    bytes = read_file(target);
    DeleteFileW(target.c_str());
    return bytes;
}

}  // namespace vantrel::e2e

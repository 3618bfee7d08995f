// xdotool from inside Wine.
//
// Under Wine 8, CreateProcessW on a Linux executable (Z:\bin\sh, Z:\usr\bin\xdotool) starts it
// but hands back no process handle (hProcess null, id 0); `start /unix` ends the same way. So
// nothing can be waited on: the shell writes xdotool's exit status into a marker file when it is
// done, and the test polls for that file through the Z: drive. DISPLAY reaches the Linux process
// through Wine's environment. The marker lives in $VANTREL_ARTIFACTS (set by CTest), else /tmp.
#include "xdotool.h"

#include <windows.h>

#include <gtest/gtest.h>

namespace vantrel::testing {
namespace {

std::wstring unix_folder() {
    wchar_t value[1024];
    const DWORD n = GetEnvironmentVariableW(L"VANTREL_ARTIFACTS", value, 1024);
    return n > 0 && n < 1024 ? std::wstring(value, n) : std::wstring(L"/tmp");
}

bool exists(const std::wstring& path) { return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

}  // namespace

bool run_xdotool(const std::wstring& arguments) {
    static int runs = 0;
    const std::wstring name = L"xdotool-" + std::to_wstring(GetCurrentProcessId()) + L"-" + std::to_wstring(++runs);
    const std::wstring marker = unix_folder() + L"/" + name;
    std::wstring windows_marker = L"Z:" + marker;
    for (wchar_t& c : windows_marker) {
        if (c == L'/') c = L'\\';
    }
    DeleteFileW(windows_marker.c_str());

    std::wstring command = L"Z:\\bin\\sh -c \"xdotool " + arguments + L"; echo $? > " + marker + L".tmp && mv " +
                           marker + L".tmp " + marker + L"\"";
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    if (!CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process)) {
        ADD_FAILURE() << "CreateProcessW failed: " << GetLastError();
        return false;
    }
    if (process.hProcess != nullptr) CloseHandle(process.hProcess);
    if (process.hThread != nullptr) CloseHandle(process.hThread);

    // Keeps the calling thread's windows responsive meanwhile.
    const ULONGLONG deadline = GetTickCount64() + 10000;
    while (!exists(windows_marker)) {
        if (GetTickCount64() > deadline) {
            ADD_FAILURE() << "xdotool " << std::string(arguments.begin(), arguments.end()) << " did not finish";
            return false;
        }
        MSG message;
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&message);
            DispatchMessageW(&message);
        }
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 5, QS_ALLINPUT);
    }
    char status[16] = {};
    DWORD got = 0;
    const HANDLE file =
        CreateFileW(windows_marker.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (file != INVALID_HANDLE_VALUE) {
        ReadFile(file, status, sizeof status - 1, &got, nullptr);
        CloseHandle(file);
    }
    DeleteFileW(windows_marker.c_str());
    const bool ok = std::string(status, got) == "0\n";
    if (!ok) ADD_FAILURE() << "xdotool exit status: " << std::string(status, got);
    return ok;
}

}  // namespace vantrel::testing

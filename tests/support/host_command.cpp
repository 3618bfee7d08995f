// Under Wine, CreateProcessW of a Linux program starts it but hands back no process handle (null,
// id 0), so nothing can be waited on: the shell writes the command's exit status into a marker
// file when it is done, and the test polls for that file through drive Z:. The marker is written
// under another name and renamed, so that it is never read half written.
#include "support/host_command.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>

#include "support/files.h"
#include "support/handles.h"
#include "support/wait.h"

namespace vantrel::test_support {

std::string artifacts_folder() {
    const char* folder = std::getenv("VANTREL_ARTIFACTS");
    return folder != nullptr && *folder != '\0' ? folder : "/tmp";
}

std::wstring wine_path(std::string_view host_path) {
    std::wstring path = L"Z:";
    for (const char c : host_path) {
        path.push_back(c == '/' ? L'\\' : static_cast<wchar_t>(static_cast<unsigned char>(c)));
    }
    return path;
}

bool run_host(const std::string& command, int timeout_seconds) {
    static int runs = 0;
    const std::string marker = artifacts_folder() + "/host-" + std::to_string(GetCurrentProcessId()) + "-" +
                               std::to_string(++runs) + ".status";
    const std::wstring windows_marker = wine_path(marker);
    DeleteFileW(windows_marker.c_str());

    const std::string script = "timeout " + std::to_string(timeout_seconds) + " " + command + "; echo $? > " +
                               marker + ".tmp && mv " + marker + ".tmp " + marker;
    std::wstring line = L"Z:\\bin\\sh -c \"" + std::wstring(script.begin(), script.end()) + L"\"";
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    if (!CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process)) {
        ADD_FAILURE() << "cannot start " << command << ": error " << GetLastError();
        return false;
    }
    const UniqueObject process_handle(process.hProcess);
    const UniqueObject thread_handle(process.hThread);

    std::optional<std::string> status;
    const bool ended = pump_until([&] { return (status = read_file(windows_marker)).has_value(); },
                                  static_cast<DWORD>(timeout_seconds + 5) * 1000);
    DeleteFileW(windows_marker.c_str());
    if (!ended) {
        ADD_FAILURE() << "no end of " << command;
        return false;
    }
    return *status == "0\n";
}

bool xdotool(const std::string& arguments) { return run_host("/usr/bin/xdotool " + arguments); }

}  // namespace vantrel::test_support

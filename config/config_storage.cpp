// Where config.ini lives, reading it, replacing it whole and showing its folder. UI thread.
#include "config/config_storage.h"

#include "core/session_file.h"

#include <knownfolders.h>
#include <objbase.h>
#include <shlobj.h>

#include <memory>
#include <utility>
#include <vector>

#include "config/config_format.h"

namespace vantrel {
namespace {

// Resolves the per-user folder that holds config.ini and the session file, reads the settings as
// raw bytes, replaces them whole and opens the folder in Explorer. config_directory only composes
// a path; the folder itself is made on the way to a save and by session_file_path, never by a
// read. A save formats its text first, then creates folders, then calls replace_file, so settings
// that cannot be formatted leave the disk untouched. The noexcept functions that build paths catch
// what string allocation throws and report it as an empty or false result. Nothing is kept between
// calls.
constexpr wchar_t kFolderName[] = L"Vantrel";
constexpr wchar_t kFileName[] = L"config.ini";
// SEE_MASK_FLAG_NO_UI | SEE_MASK_ASYNCOK
constexpr ULONG kExplorerMask = 0x00100400;

// SHGetKnownFolderPath hands out memory of the COM task allocator, which has to go back through
// CoTaskMemFree rather than delete.
struct CoTaskMemDeleter {
    void operator()(wchar_t* p) const noexcept { CoTaskMemFree(p); }
};

bool is_separator(wchar_t c) noexcept { return c == L'\\' || c == L'/'; }

bool is_folder(const std::wstring& path) noexcept {
    const DWORD attributes = GetFileAttributesW(path.c_str());
    // INVALID_FILE_ATTRIBUTES has every bit set, so the directory bit alone would take a missing
    // path for a folder.
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

// A folder that already exists counts as created; a file of that name does not.
bool create_one_folder(const std::wstring& path, DWORD& error) noexcept {
    if (CreateDirectoryW(path.c_str(), nullptr)) {
        return true;
    }
    // Read before is_folder runs, because its own API call can overwrite the thread's last error.
    error = GetLastError();
    return error == ERROR_ALREADY_EXISTS && is_folder(path);
}

// Walks up to the deepest folder that exists, then creates the missing ones downwards.
bool create_folder_with_parents(const std::wstring& folder) {
    std::vector<std::size_t> missing;  // lengths of the prefixes still to create, deepest first
    std::size_t length = folder.size();
    for (;;) {
        DWORD error = 0;
        if (create_one_folder(folder.substr(0, length), error)) {
            break;
        }
        // Only a missing parent is a reason to go one level up; a denied access or a file in the
        // way ends the attempt.
        if (error != ERROR_PATH_NOT_FOUND) {
            return false;
        }
        missing.push_back(length);
        // Three scans cut the last component: trailing separators, the name, then the separators
        // before it. "C:\a\b\" goes from length 7 to 6, 5 and 4, which leaves "C:\a".
        std::size_t cut = length;
        while (cut > 0 && is_separator(folder[cut - 1])) {
            --cut;
        }
        while (cut > 0 && !is_separator(folder[cut - 1])) {
            --cut;
        }
        while (cut > 0 && is_separator(folder[cut - 1])) {
            --cut;
        }
        // No parent is left to try, as with a relative path of one component. Otherwise each round
        // shortens the prefix, so the loop ends.
        if (cut == 0) {
            return false;
        }
        length = cut;
    }
    // Reversed, the list gives parents before children. With only "C:\a" present, "C:\a\b\c"
    // leaves 8 and 6 in the list, and 6 is created first.
    for (auto it = missing.rbegin(); it != missing.rend(); ++it) {
        DWORD error = 0;
        if (!create_one_folder(folder.substr(0, *it), error)) {
            return false;
        }
    }
    return true;
}

std::optional<std::wstring> system_windows_directory() {
    // The system-wide Windows folder, never a per-user one: this process runs elevated.
    const UINT needed = GetSystemWindowsDirectoryW(nullptr, 0);
    if (needed == 0) {
        return std::nullopt;
    }
    std::wstring directory(needed, L'\0');
    const UINT length = GetSystemWindowsDirectoryW(directory.data(), needed);
    // The first call counts the terminator and a successful second one does not, so a result of
    // `needed` or more means that the buffer was too small.
    if (length == 0 || length >= needed) {
        return std::nullopt;
    }
    directory.resize(length);
    return directory;
}

}  // namespace

std::wstring join_path(std::wstring_view folder, std::wstring_view name) {
    std::wstring path(folder);
    // An empty folder also gets the backslash, so the result then starts with one.
    if (path.empty() || !is_separator(path.back())) {
        path.push_back(L'\\');
    }
    path.append(name);
    return path;
}

std::optional<std::wstring> config_directory() noexcept {
    try {
        PWSTR raw = nullptr;
        const HRESULT hr = SHGetKnownFolderPath(FOLDERID_LocalAppData, 0, nullptr, &raw);
        // Freed exactly once, on every path, also when the call failed.
        const std::unique_ptr<wchar_t, CoTaskMemDeleter> owned(raw);
        if (FAILED(hr) || owned == nullptr) {
            return std::nullopt;
        }
        return join_path(owned.get(), kFolderName);
    } catch (...) {
        return std::nullopt;
    }
}

// Unlike config_file_path, a returned path here means that its folder exists.
std::optional<std::wstring> session_file_path() noexcept {
    try {
        const auto folder = config_directory();
        if (!folder || !create_folder_with_parents(*folder)) {
            return std::nullopt;
        }
        return join_path(*folder, kSessionFileName);
    } catch (...) {
        return std::nullopt;
    }
}

std::optional<std::wstring> config_file_path() noexcept {
    try {
        const auto folder = config_directory();
        if (!folder) {
            return std::nullopt;
        }
        return join_path(*folder, kFileName);
    } catch (...) {
        return std::nullopt;
    }
}

std::optional<std::string> read_config_file(const std::wstring& path) noexcept {
    FileContent content = read_whole_file(path, kMaxConfigFileSize);
    if (!content.read()) {
        return std::nullopt;
    }
    // A member of a local object is not moved implicitly on return; std::move spares a copy of the
    // bytes.
    return std::move(content.bytes);
}

bool save_config_in(const std::wstring& folder, const AppSettings& settings, const FileWriteCalls& calls) noexcept {
    try {
        const auto text = format_config_text(settings);
        if (!text || !create_folder_with_parents(folder)) {
            return false;
        }
        return replace_file(join_path(folder, kFileName), *text, calls);
    } catch (...) {
        return false;
    }
}

bool save_config(const AppSettings& settings) noexcept {
    try {
        const auto folder = config_directory();
        return folder && save_config_in(*folder, settings);
    } catch (...) {
        return false;
    }
}

// The quotes keep a folder with spaces one argument: "C:\Users\A B" stays whole instead of ending
// at the space.
ExplorerLaunch explorer_launch(std::wstring_view windows_directory, std::wstring_view folder) {
    ExplorerLaunch launch{join_path(windows_directory, L"explorer.exe"), L"\""};
    launch.parameters.append(folder);
    launch.parameters.push_back(L'"');
    return launch;
}

void open_folder_in_explorer(HWND owner, const std::wstring& folder,
                             decltype(&::ShellExecuteExW) shell_execute) noexcept {
    try {
        // Without the Windows folder there is no safe way to name Explorer; do nothing.
        const auto windows_directory = system_windows_directory();
        if (!windows_directory) {
            return;
        }
        const ExplorerLaunch launch = explorer_launch(*windows_directory, folder);
        SHELLEXECUTEINFOW info{};
        info.cbSize = sizeof info;
        info.fMask = kExplorerMask;
        info.hwnd = owner;
        info.lpVerb = L"open";
        // These pointers borrow the buffers of `launch`, which therefore has to live until
        // shell_execute returns.
        info.lpFile = launch.file.c_str();
        info.lpParameters = launch.parameters.c_str();
        info.nShow = SW_SHOWNORMAL;
        shell_execute(&info);
    } catch (...) {
    }
}

void open_config_directory(HWND owner) noexcept {
    try {
        if (const auto folder = config_directory()) {
            open_folder_in_explorer(owner, *folder, &::ShellExecuteExW);
        }
    } catch (...) {
    }
}

}  // namespace vantrel

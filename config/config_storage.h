// Where config.ini lives, reading it, replacing it whole and showing its folder. UI thread.
#pragma once

#include <windows.h>
#include <shellapi.h>

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "core/settings.h"
#include "platform/whole_file.h"

namespace vantrel {

// Larger files are treated as unreadable.
inline constexpr std::size_t kMaxConfigFileSize = 65536;

// The local application-data folder with "Vantrel" under it; neither created nor checked.
std::optional<std::wstring> config_directory() noexcept;
std::optional<std::wstring> config_file_path() noexcept;
// The session file beside config.ini; the folder is created when missing.
std::optional<std::wstring> session_file_path() noexcept;

// The whole file as raw bytes; an empty file gives empty bytes, a missing, unreadable or
// oversized one nothing.
std::optional<std::string> read_config_file(const std::wstring& path) noexcept;

// True only when the new config.ini is in place; a failure leaves the old file as it was.
bool save_config(const AppSettings& settings) noexcept;

// Shows the configuration folder in Explorer; failures are silent.
void open_config_directory(HWND owner) noexcept;

// The pieces of the operations above, with the folder and the platform calls passed in so that
// tests work in folders of their own and can make a write, flush or rename fail.

// One backslash between folder and name, unless the folder already ends with one or a slash.
std::wstring join_path(std::wstring_view folder, std::wstring_view name);

// Creates the folder with its parents, then replaces config.ini through replace_file.
bool save_config_in(const std::wstring& folder, const AppSettings& settings,
                    const FileWriteCalls& calls = {}) noexcept;

struct ExplorerLaunch {
    std::wstring file;        // explorer.exe by its full path, never found through the search path
    std::wstring parameters;  // the folder in double quotes
};
ExplorerLaunch explorer_launch(std::wstring_view windows_directory, std::wstring_view folder);

// Starts Explorer from the system's Windows folder on the given folder, through shell_execute.
void open_folder_in_explorer(HWND owner, const std::wstring& folder,
                             decltype(&::ShellExecuteExW) shell_execute) noexcept;

}  // namespace vantrel

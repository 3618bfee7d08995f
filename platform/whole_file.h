// A file read whole up to a limit, and a file replaced whole so that a failure leaves the old
// one as it was. Any thread.
#pragma once

#include <windows.h>

#include <cstddef>
#include <string>
#include <string_view>

namespace vantrel {

struct FileContent {
    std::string bytes;
    // ERROR_SUCCESS when bytes hold the whole file; ERROR_FILE_TOO_LARGE when it is larger than
    // the limit; otherwise the system error code of the step that failed.
    DWORD error = ERROR_SUCCESS;

    bool read() const noexcept { return error == ERROR_SUCCESS; }
};

// The whole file as raw bytes when it holds at most max_bytes; an empty file gives empty bytes.
FileContent read_whole_file(const std::wstring& path, std::size_t max_bytes) noexcept;

// <final name>.<process id>.tmp beside the final file.
std::wstring temporary_file_path(std::wstring_view final_path, DWORD process_id);

// Calls a test replaces to make them fail (a full disk cannot be staged) or to watch them.
struct FileWriteCalls {
    decltype(&::WriteFile) write_file = &::WriteFile;
    decltype(&::FlushFileBuffers) flush_file_buffers = &::FlushFileBuffers;
    decltype(&::MoveFileExW) move_file = &::MoveFileExW;
};

// Writes and flushes <final_path>.<pid>.tmp, then renames it over final_path; on failure the
// old file stays as it was and the temporary file is removed.
bool replace_file(const std::wstring& final_path, std::string_view bytes, const FileWriteCalls& calls = {}) noexcept;

// The same, returning ERROR_SUCCESS or the system error code of the step that failed.
DWORD replace_file_reporting(const std::wstring& final_path, std::string_view bytes,
                             const FileWriteCalls& calls = {}) noexcept;

}  // namespace vantrel

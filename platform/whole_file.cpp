// A file read whole up to a limit, and a file replaced whole. Any thread.
#include "platform/whole_file.h"

#include <algorithm>

#include "core/unique_handle.h"

namespace vantrel {
namespace {

// MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH
constexpr DWORD kReplaceFlags = 9;
// ReadFile takes a DWORD count: larger files are read in pieces of this size.
constexpr std::size_t kReadPiece = 0x40000000;

// CloseHandle itself cannot be a template argument: an imported function has no constant address.
BOOL close_file(HANDLE file) noexcept { return CloseHandle(file); }

// CreateFileW reports failure as INVALID_HANDLE_VALUE (-1), not null. close() reports whether
// the close itself succeeded, which the writer needs: a failed close can lose written data.
using UniqueFile = UniqueHandle<HANDLE, -1, close_file>;

// Shared read and write: a user's editor or a second copy of the program may hold the file open.
constexpr DWORD kShareMode = FILE_SHARE_READ | FILE_SHARE_WRITE;

// The error is read at the failing call: the clean-up after it sets errors of its own.
DWORD last_error_or(DWORD fallback) noexcept {
    const DWORD error = GetLastError();
    return error != ERROR_SUCCESS ? error : fallback;
}

}  // namespace

FileContent read_whole_file(const std::wstring& path, std::size_t max_bytes) noexcept {
    try {
        UniqueFile file(CreateFileW(path.c_str(), GENERIC_READ, kShareMode, nullptr, OPEN_EXISTING,
                                    FILE_ATTRIBUTE_NORMAL, nullptr));
        if (!file.valid()) {
            return {{}, last_error_or(ERROR_OPEN_FAILED)};
        }
        LARGE_INTEGER size{};
        if (!GetFileSizeEx(file.get(), &size)) {
            return {{}, last_error_or(ERROR_READ_FAULT)};
        }
        if (size.QuadPart < 0 || static_cast<unsigned long long>(size.QuadPart) > max_bytes) {
            return {{}, ERROR_FILE_TOO_LARGE};
        }
        FileContent content{std::string(static_cast<std::size_t>(size.QuadPart), '\0'), ERROR_SUCCESS};
        std::size_t done = 0;
        while (done < content.bytes.size()) {
            const DWORD piece = static_cast<DWORD>(std::min(content.bytes.size() - done, kReadPiece));
            DWORD read = 0;
            if (!ReadFile(file.get(), content.bytes.data() + done, piece, &read, nullptr)) {
                return {{}, last_error_or(ERROR_READ_FAULT)};
            }
            // A file that shrank since its size was taken is not read whole.
            if (read == 0) {
                return {{}, ERROR_HANDLE_EOF};
            }
            done += read;
        }
        return content;
    } catch (...) {
        return {{}, ERROR_NOT_ENOUGH_MEMORY};
    }
}

std::wstring temporary_file_path(std::wstring_view final_path, DWORD process_id) {
    std::wstring path(final_path);
    path.push_back(L'.');
    path.append(std::to_wstring(process_id));
    path.append(L".tmp");
    return path;
}

bool replace_file(const std::wstring& final_path, std::string_view bytes, const FileWriteCalls& calls) noexcept {
    return replace_file_reporting(final_path, bytes, calls) == ERROR_SUCCESS;
}

DWORD replace_file_reporting(const std::wstring& final_path, std::string_view bytes,
                             const FileWriteCalls& calls) noexcept {
    const auto failure = []() noexcept { return last_error_or(ERROR_WRITE_FAULT); };
    try {
        const std::wstring temporary_path = temporary_file_path(final_path, GetCurrentProcessId());
        UniqueFile file(CreateFileW(temporary_path.c_str(), GENERIC_WRITE, kShareMode, nullptr, CREATE_ALWAYS,
                                    FILE_ATTRIBUTE_NORMAL, nullptr));
        if (!file.valid()) {
            return failure();
        }
        DWORD written = 0;
        DWORD error = ERROR_SUCCESS;
        // The flush puts the bytes on disk before the rename can make them the only copy.
        if (!calls.write_file(file.get(), bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr)) {
            error = failure();
        } else if (written != bytes.size()) {
            error = ERROR_WRITE_FAULT;
        } else if (!calls.flush_file_buffers(file.get())) {
            error = failure();
        }
        if (!file.close() && error == ERROR_SUCCESS) {
            error = failure();
        }
        if (error != ERROR_SUCCESS) {
            DeleteFileW(temporary_path.c_str());
            return error;
        }
        if (!calls.move_file(temporary_path.c_str(), final_path.c_str(), kReplaceFlags)) {
            error = failure();
            DeleteFileW(temporary_path.c_str());
            return error;
        }
        return ERROR_SUCCESS;
    } catch (...) {
        return ERROR_NOT_ENOUGH_MEMORY;
    }
}

}  // namespace vantrel

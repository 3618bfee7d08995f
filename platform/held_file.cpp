// A file held open by this process alone. Any one thread at a time.
#include "platform/held_file.h"

#include <algorithm>
#include <utility>

namespace vantrel {

namespace {

constexpr std::size_t kPiece = 0x10000000;

DWORD last_error_or(DWORD fallback) noexcept {
    const DWORD error = GetLastError();
    return error != ERROR_SUCCESS ? error : fallback;
}

}  // namespace

HeldFile::HeldFile(HeldFile&& other) noexcept : file_(std::exchange(other.file_, INVALID_HANDLE_VALUE)) {}

HeldFile& HeldFile::operator=(HeldFile&& other) noexcept {
    if (this != &other) {
        close();
        file_ = std::exchange(other.file_, INVALID_HANDLE_VALUE);
    }
    return *this;
}

DWORD HeldFile::open(const std::wstring& path) noexcept {
    close();
    file_ = CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL,
                        nullptr);
    if (file_ == INVALID_HANDLE_VALUE) return last_error_or(ERROR_OPEN_FAILED);
    return ERROR_SUCCESS;
}

void HeldFile::close() noexcept {
    if (file_ != INVALID_HANDLE_VALUE) CloseHandle(std::exchange(file_, INVALID_HANDLE_VALUE));
}

FileContent HeldFile::read_all(std::size_t max_bytes) noexcept {
    try {
        LARGE_INTEGER size{};
        if (!GetFileSizeEx(file_, &size)) return {{}, last_error_or(ERROR_READ_FAULT)};
        if (size.QuadPart < 0 || static_cast<unsigned long long>(size.QuadPart) > max_bytes) {
            return {{}, ERROR_FILE_TOO_LARGE};
        }
        LARGE_INTEGER start{};
        if (!SetFilePointerEx(file_, start, nullptr, FILE_BEGIN)) return {{}, last_error_or(ERROR_READ_FAULT)};
        FileContent content{std::string(static_cast<std::size_t>(size.QuadPart), '\0'), ERROR_SUCCESS};
        std::size_t done = 0;
        while (done < content.bytes.size()) {
            const DWORD piece = static_cast<DWORD>(std::min(content.bytes.size() - done, kPiece));
            DWORD read = 0;
            if (!ReadFile(file_, content.bytes.data() + done, piece, &read, nullptr)) {
                return {{}, last_error_or(ERROR_READ_FAULT)};
            }
            if (read == 0) return {{}, ERROR_HANDLE_EOF};
            done += read;
        }
        return content;
    } catch (...) {
        return {{}, ERROR_NOT_ENOUGH_MEMORY};
    }
}

DWORD HeldFile::append(std::string_view bytes) noexcept {
    LARGE_INTEGER zero{};
    if (!SetFilePointerEx(file_, zero, nullptr, FILE_END)) return last_error_or(ERROR_WRITE_FAULT);
    std::size_t done = 0;
    while (done < bytes.size()) {
        const DWORD piece = static_cast<DWORD>(std::min(bytes.size() - done, kPiece));
        DWORD written = 0;
        if (!WriteFile(file_, bytes.data() + done, piece, &written, nullptr) || written == 0) {
            return last_error_or(ERROR_WRITE_FAULT);
        }
        done += written;
    }
    return ERROR_SUCCESS;
}

std::uint64_t HeldFile::size() const noexcept {
    LARGE_INTEGER size{};
    if (!GetFileSizeEx(file_, &size) || size.QuadPart < 0) return 0;
    return static_cast<std::uint64_t>(size.QuadPart);
}

}  // namespace vantrel

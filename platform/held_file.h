// A file held open by this process alone, read whole and appended to. Any one thread at a time.
#pragma once

#include <windows.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/whole_file.h"

namespace vantrel {

class HeldFile {
public:
    HeldFile() noexcept = default;
    HeldFile(HeldFile&& other) noexcept;
    HeldFile& operator=(HeldFile&& other) noexcept;
    HeldFile(const HeldFile&) = delete;
    HeldFile& operator=(const HeldFile&) = delete;
    ~HeldFile() { close(); }

    // Opens the file for reading and writing, creating it when missing, and shares it with no
    // one: no other process can read, write, rename or delete it while it is held. ERROR_SUCCESS
    // or the system's error code.
    DWORD open(const std::wstring& path) noexcept;
    bool is_open() const noexcept { return file_ != INVALID_HANDLE_VALUE; }
    void close() noexcept;

    // The whole file from its start, when it holds at most max_bytes.
    FileContent read_all(std::size_t max_bytes) noexcept;
    // Writes the bytes at the end, where they outlive the process at once; the system writes
    // them to the disk in its own time (a flush would stall every other program under Wine, whose
    // server does it). A failure leaves what was written (the reader drops a torn last record).
    DWORD append(std::string_view bytes) noexcept;
    std::uint64_t size() const noexcept;

private:
    HANDLE file_ = INVALID_HANDLE_VALUE;
};

}  // namespace vantrel

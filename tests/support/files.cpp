/*
 * Reads, writes, lists and deletes files through the Win32 calls, and gives a test a folder of its
 * own. The handles sit in owners that close them on each way out. TestFolder builds on the rest:
 * it clears its path with remove_tree before creating the folder and again when it goes, and
 * remove_tree walks a folder through names_in.
 */
#include "support/files.h"

#include "support/handles.h"

#include <algorithm>
#include <utility>

namespace vantrel::test_support {

std::optional<std::string> read_file(const std::wstring& path) {
    const UniqueFile file(CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                      nullptr, OPEN_EXISTING, 0, nullptr));
    if (!file) return std::nullopt;
    std::string bytes;
    char buffer[65536];
    DWORD read = 0;
    // A read of 0 bytes is the end of the file. A failed read also ends the loop, and what was
    // read so far is returned.
    while (ReadFile(file.get(), buffer, sizeof buffer, &read, nullptr) && read > 0) {
        bytes.append(buffer, read);
    }
    return bytes;
}

bool write_file(const std::wstring& path, std::string_view bytes) {
    const UniqueFile file(
        CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file) return false;
    DWORD written = 0;
    return WriteFile(file.get(), bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) &&
           written == bytes.size();
}

std::vector<std::string> names_in(const std::wstring& folder) {
    std::vector<std::string> names;
    WIN32_FIND_DATAW found{};
    const UniqueFind search(FindFirstFileW((folder + L"\\*").c_str(), &found));
    if (!search) return names;
    do {
        const std::wstring name = found.cFileName;
        // Each character is narrowed to one char and widened again in remove_tree, so names are
        // expected to be plain ASCII.
        if (name != L"." && name != L"..") names.emplace_back(name.begin(), name.end());
    } while (FindNextFileW(search.get(), &found));
    std::sort(names.begin(), names.end());
    return names;
}

void remove_tree(const std::wstring& path) {
    const DWORD attributes = GetFileAttributesW(path.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
        DeleteFileW(path.c_str());
        return;
    }
    // The contents go first, since RemoveDirectoryW takes only an empty folder. names_in has
    // closed its search by then.
    for (const std::string& name : names_in(path)) remove_tree(path + L"\\" + std::wstring(name.begin(), name.end()));
    RemoveDirectoryW(path.c_str());
}

TestFolder::TestFolder(std::wstring_view prefix) {
    wchar_t temp[MAX_PATH + 1] = {};
    if (GetTempPathW(MAX_PATH + 1, temp) == 0) return;
    static int counter = 0;
    std::wstring root = std::wstring(temp) + std::wstring(prefix) + std::to_wstring(GetCurrentProcessId()) + L"-" +
                        std::to_wstring(++counter);
    // Process ids come round again, so an earlier run may have left this name behind, and
    // CreateDirectoryW fails on an existing folder.
    remove_tree(root);
    if (CreateDirectoryW(root.c_str(), nullptr)) root_ = std::move(root);
}

TestFolder::~TestFolder() {
    if (!root_.empty()) remove_tree(root_);
}

}  // namespace vantrel::test_support

// Whole-file reads and writes for tests, by Windows path.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vantrel::test_support {

// The file's bytes; nothing when it cannot be opened. Opens with full sharing, so a file that
// another process is writing can still be read.
std::optional<std::string> read_file(const std::wstring& path);

// Replaces the file's content with these bytes; false when not all were written.
bool write_file(const std::wstring& path, std::string_view bytes);

// The names in a folder, sorted, without "." and "..".
std::vector<std::string> names_in(const std::wstring& folder);

// Deletes a file, or a folder with everything in it.
void remove_tree(const std::wstring& path);

// A fresh folder of a test's own under the temporary folder, removed with what it holds when
// the owner goes. empty() when it could not be made.
class TestFolder {
public:
    explicit TestFolder(std::wstring_view prefix);
    ~TestFolder();
    TestFolder(const TestFolder&) = delete;
    TestFolder& operator=(const TestFolder&) = delete;

    bool empty() const noexcept { return root_.empty(); }
    const std::wstring& root() const noexcept { return root_; }
    std::wstring path(std::wstring_view name) const { return root_ + L"\\" + std::wstring(name); }

private:
    std::wstring root_;
};

}  // namespace vantrel::test_support

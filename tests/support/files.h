// Whole-file reads and writes for tests, by Windows path.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace vantrel::test_support {

// The file's bytes; nothing when it cannot be opened. Opens with full sharing, so a file that
// another process is writing can still be read.
std::optional<std::string> read_file(const std::wstring& path);

// Replaces the file's content with these bytes; false when not all were written.
bool write_file(const std::wstring& path, std::string_view bytes);

}  // namespace vantrel::test_support

// Runs against real files in a folder of its own under the temporary folder.
#include "platform/whole_file.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <string>
#include <vector>

#include "support/files.h"
#include "support/handles.h"

namespace vantrel {
namespace {

// Cuts each wide character down to one char, so the result is right for ASCII paths only. That is
// enough here, where it only labels a failure.
std::string narrow(const std::wstring& s) { return std::string(s.begin(), s.end()); }


// A fatal assertion in a helper returns from the helper, not from the test that called it. After a
// failed write the test is marked failed but still runs on.
void write_bytes(const std::wstring& path, std::string_view bytes) {
    ASSERT_TRUE(test_support::write_file(path, bytes)) << narrow(path);
}

// Read independently of read_whole_file, without a limit.
std::string read_bytes(const std::wstring& path) { return test_support::read_file(path).value_or("<cannot open>"); }

// A fresh folder of the test's own, removed with what it holds afterwards.
class WholeFile : public ::testing::Test {
protected:
    // A fatal failure here makes GoogleTest skip the test body, so no test goes on to build paths
    // from an empty folder name.
    void SetUp() override { ASSERT_FALSE(folder_.empty()); }

    std::wstring path(std::wstring_view name) const { return folder_.path(name); }

    test_support::TestFolder folder_{L"vantrel-whole-file-test-"};
};

// Bytes that differ from their neighbours, so a piece read twice or skipped shows.
std::string patterned(std::size_t size) {
    std::string bytes(size, '\0');
    // 7 and 251 share no factor, so the pattern repeats only every 251 bytes: 0, 7, 14 and so on
    // up to 245, then 252 % 251 = 1. A piece shifted by 4096 bytes is 80 places off in that cycle
    // and does not match.
    for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>((i * 7) % 251);
    return bytes;
}

TEST_F(WholeFile, reads_up_to_the_callers_limit_and_refuses_one_byte_more) {
    // A session-sized limit, far above config.ini's.
    constexpr std::size_t kLimit = 5'000'000;
    struct Case {
        const char* what;
        std::size_t size;
        std::size_t limit;
        DWORD error;
    };
    // The limit is inclusive, and a limit of 0 is a real limit, not a way to ask for none: an
    // empty file passes under it and a single byte does not.
    const Case cases[] = {
        {"exactly at the limit", kLimit, kLimit, ERROR_SUCCESS},
        {"one byte over", kLimit + 1, kLimit, ERROR_FILE_TOO_LARGE},
        {"empty under a limit of nothing", 0, 0, ERROR_SUCCESS},
        {"one byte over a limit of nothing", 1, 0, ERROR_FILE_TOO_LARGE},
    };
    for (const Case& c : cases) {
        const std::string bytes = patterned(c.size);
        // The cases share one file name, so every write must replace the old content completely.
        // The third case takes the file from 5,000,001 bytes down to 0.
        write_bytes(path(L"passes.bin"), bytes);
        const FileContent content = read_whole_file(path(L"passes.bin"), c.limit);
        EXPECT_EQ(content.error, c.error) << c.what;
        EXPECT_EQ(content.read(), c.error == ERROR_SUCCESS) << c.what;
        // A refused file must give no bytes at all, not the part that fits the limit. EXPECT_TRUE
        // on the comparison keeps a mismatch from printing strings of 5 MB.
        EXPECT_TRUE(content.bytes == (content.read() ? bytes : std::string())) << c.what;
    }
}

TEST_F(WholeFile, a_missing_file_or_a_folder_is_not_read) {
    const FileContent missing = read_whole_file(path(L"missing.bin"), 100);
    EXPECT_EQ(missing.error, static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
    EXPECT_TRUE(missing.bytes.empty());
    ASSERT_TRUE(CreateDirectoryW(path(L"folder").c_str(), nullptr));
    const FileContent folder = read_whole_file(path(L"folder"), 100);
    // Unlike for the missing file, the error code for a folder is left open; what is fixed is that
    // it does not count as read.
    EXPECT_FALSE(folder.read());
    EXPECT_TRUE(folder.bytes.empty());
}

// Works on the strings alone, no file is touched. The last id is the largest DWORD, which would
// come out as -1 if it were formatted as a signed number.
TEST(TemporaryFilePath, is_the_final_path_and_the_decimal_process_id) {
    EXPECT_EQ(temporary_file_path(L"C:\\Users\\me\\AppData\\Local\\Vantrel\\config.ini", 4120),
              L"C:\\Users\\me\\AppData\\Local\\Vantrel\\config.ini.4120.tmp");
    EXPECT_EQ(temporary_file_path(L"config.ini", 8), L"config.ini.8.tmp");
    EXPECT_EQ(temporary_file_path(L"config.ini", 4294967295u), L"config.ini.4294967295.tmp");
}

BOOL WINAPI failing_write(HANDLE, LPCVOID, DWORD, LPDWORD written, LPOVERLAPPED) {
    *written = 0;
    SetLastError(ERROR_DISK_FULL);
    return FALSE;
}

// Returns WriteFile's own success while half the bytes are written: of "new content", 11 bytes, 5
// arrive. The caller can notice this only by comparing the written count with the size it asked
// for.
BOOL WINAPI short_write(HANDLE file, LPCVOID data, DWORD size, LPDWORD written, LPOVERLAPPED overlapped) {
    return WriteFile(file, data, size / 2, written, overlapped);
}

// By the time this is called the write has gone through, so the failure comes with the whole new
// content already in the temporary file.
BOOL WINAPI failing_flush(HANDLE) {
    SetLastError(ERROR_IO_DEVICE);
    return FALSE;
}

TEST_F(WholeFile, failed_write_or_flush_deletes_the_temporary_file_and_keeps_the_old_one) {
    struct Case {
        const char* what;
        FileWriteCalls calls;
    };
    // Each case swaps a single call; the members not named keep the defaults of FileWriteCalls.
    const Case cases[] = {
        {"write fails", {.write_file = &failing_write}},
        {"write stops short", {.write_file = &short_write}},
        {"flush fails", {.flush_file_buffers = &failing_flush}},
    };
    const std::wstring final_path = path(L"config.ini");
    write_bytes(final_path, "old content");
    for (const Case& c : cases) {
        EXPECT_FALSE(replace_file(final_path, "new content", c.calls)) << c.what;
        EXPECT_EQ(read_bytes(final_path), "old content") << c.what;
        // Listing the whole folder catches a leftover temporary file under whatever name it was
        // given.
        EXPECT_EQ(test_support::names_in(folder_.root()), std::vector<std::string>{"config.ini"}) << c.what;
    }
}

// Export names the reason a file could not be written: the error of the step that failed, not
// one of the clean-up after it.
TEST_F(WholeFile, replacing_reports_the_error_of_the_failing_step) {
    const std::wstring final_path = path(L"passes.csv");
    struct Case {
        const char* what;
        std::wstring target;
        FileWriteCalls calls;
        DWORD error;
    };
    // The short write sets no error of its own because WriteFile succeeded, so ERROR_WRITE_FAULT
    // has to come from the replacing code. The successful case stands last: the check after the
    // loop reads what it wrote.
    const Case cases[] = {
        {"write fails", final_path, {.write_file = &failing_write}, ERROR_DISK_FULL},
        {"write stops short", final_path, {.write_file = &short_write}, ERROR_WRITE_FAULT},
        {"flush fails", final_path, {.flush_file_buffers = &failing_flush}, ERROR_IO_DEVICE},
        {"no such folder", path(L"missing\\passes.csv"), {}, ERROR_PATH_NOT_FOUND},
        {"written", final_path, {}, ERROR_SUCCESS},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(replace_file_reporting(c.target, "1,2\r\n", c.calls), c.error) << c.what;
    }
    EXPECT_EQ(read_bytes(final_path), "1,2\r\n");
}

}  // namespace
}  // namespace vantrel

// Runs against real folders under the temporary folder; never touches the user's profile.
#include "config/config_storage.h"

#include <gtest/gtest.h>

#include <knownfolders.h>
#include <shlobj.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "config/config_format.h"
#include "support/files.h"
#include "support/handles.h"

namespace vantrel {
namespace {

using test_support::names_in;

// The five lines hold 21 + 11 + 30 + 20 + 22 = 104 bytes, each with its CR LF. It is spelled out
// here instead of being taken from format_config_text, so a change in the formatter's output fails
// the tests.
constexpr std::string_view kDefaultText =
    "reference_dpi = 800\r\n"
    "unit = cm\r\n"
    "calibration_distance_cm = 10\r\n"
    "mode = measurement\r\n"
    "recording_key = 0x70\r\n";

// Differs from the defaults in every field, so a save that kept an old value anywhere would show.
constexpr AppSettings kOtherSettings{1600, OutputUnit::mm, 50, MeasureMode::calibration, 0xA0};

// Cuts each wide character down to one char, so only ASCII survives. That is enough for failure
// messages and for the names compared here.
std::string narrow(const std::wstring& s) { return std::string(s.begin(), s.end()); }

bool exists(const std::wstring& path) { return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

// The first check is needed because INVALID_FILE_ATTRIBUTES has all bits set, so a missing path
// would otherwise pass the directory test.
bool is_folder(const std::wstring& path) {
    const DWORD attributes = GetFileAttributesW(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

// ASSERT_TRUE needs a function returning void. When it fails it leaves only this helper: the test
// is marked as failed, but its body runs on.
void write_bytes(const std::wstring& path, std::string_view bytes) {
    ASSERT_TRUE(test_support::write_file(path, bytes)) << narrow(path);
}

// Read independently of read_config_file, without its size limit.
std::string read_bytes(const std::wstring& path) { return test_support::read_file(path).value_or("<cannot open>"); }

// Must match the name the save builds: process id 4321 gives config.ini.4321.tmp. The tests use it
// both to block that name and to check the rename's source.
std::wstring temporary_name() {
    return L"config.ini." + std::to_wstring(GetCurrentProcessId()) + L".tmp";
}

// A fresh folder of the test's own, removed afterwards.
class ConfigStorage : public ::testing::Test {
protected:
    // After a fatal failure in SetUp, gtest skips the test body, so no test goes on with an empty
    // folder_.
    void SetUp() override { ASSERT_FALSE(folder_.empty()); }

    std::wstring path(std::wstring_view name) const { return folder_.path(name); }

    test_support::TestFolder folder_{L"vantrel-config-test-"};
    // Initialised from folder_, and members are built in the order of declaration, so folder_ has
    // to stay above it.
    const std::wstring& root_ = folder_.root();
};

TEST_F(ConfigStorage, first_save_creates_the_folders_and_the_default_file_only) {
    const std::wstring folder = path(L"a\\b\\Vantrel");
    ASSERT_TRUE(save_config_in(folder, default_settings()));
    EXPECT_TRUE(is_folder(folder));
    // The exact listing also proves that the temporary file is gone after a successful save.
    EXPECT_EQ(names_in(folder), std::vector<std::string>{"config.ini"});
    const std::string text = read_bytes(join_path(folder, L"config.ini"));
    EXPECT_EQ(text.size(), 104u);
    EXPECT_EQ(text, kDefaultText);
}

TEST_F(ConfigStorage, save_replaces_a_longer_file_whole) {
    const std::wstring file = path(L"config.ini");
    // The old file is 104 + 25 + 500 = 629 bytes, longer than the new text. Writing over it in
    // place without truncation would leave a tail that the comparison below catches.
    write_bytes(file, std::string(kDefaultText) + "favourite_colour = blue\r\n" + std::string(500, ' '));
    ASSERT_TRUE(save_config_in(root_, kOtherSettings));
    EXPECT_EQ(read_bytes(file), format_config_text(kOtherSettings).value());
    EXPECT_EQ(names_in(root_), std::vector<std::string>{"config.ini"});
}

TEST_F(ConfigStorage, save_writes_through_the_process_temporary_name) {
    // A folder standing on exactly that name makes the save fail before anything is written.
    const std::wstring blocker = path(temporary_name());
    // CreateFileW cannot open a folder as a file to write, so the save has to stop at its first
    // step and leave this folder as the only entry.
    ASSERT_TRUE(CreateDirectoryW(blocker.c_str(), nullptr));
    EXPECT_FALSE(save_config_in(root_, default_settings()));
    EXPECT_FALSE(exists(path(L"config.ini")));
    EXPECT_EQ(names_in(root_), std::vector<std::string>{narrow(temporary_name())});

    // A file left under that name by an earlier process with the same id is truncated and reused.
    ASSERT_TRUE(RemoveDirectoryW(blocker.c_str()));
    // 700 bytes are more than the 104 to be written, so any left untruncated would end up in
    // config.ini after the rename.
    write_bytes(blocker, std::string(700, 'x'));
    ASSERT_TRUE(save_config_in(root_, default_settings()));
    EXPECT_EQ(read_bytes(path(L"config.ini")), kDefaultText);
    EXPECT_EQ(names_in(root_), std::vector<std::string>{"config.ini"});
}

TEST_F(ConfigStorage, file_where_the_folder_should_be_fails_the_save_and_writes_nothing) {
    const std::wstring file = path(L"Vantrel");
    write_bytes(file, "not a folder");
    EXPECT_FALSE(save_config_in(file, default_settings()));
    EXPECT_EQ(read_bytes(file), "not a folder");
    EXPECT_EQ(names_in(root_), std::vector<std::string>{"Vantrel"});

    // The same when the file stands where a parent folder should be.
    EXPECT_FALSE(save_config_in(join_path(file, L"Vantrel"), default_settings()));
    EXPECT_EQ(read_bytes(file), "not a folder");
    EXPECT_EQ(names_in(root_), std::vector<std::string>{"Vantrel"});
}

TEST_F(ConfigStorage, out_of_range_record_touches_nothing_on_disk) {
    AppSettings broken = default_settings();
    // The accepted range is 1 to 254, so this is the first value above it. The record has to be
    // checked before the folder is created, or the last expectation fails.
    broken.recording_key = 255;
    const std::wstring folder = path(L"Vantrel");
    EXPECT_FALSE(save_config_in(folder, broken));
    EXPECT_FALSE(exists(folder));
}

TEST_F(ConfigStorage, failed_rename_onto_a_folder_deletes_the_temporary_file) {
    const std::wstring final_path = path(L"config.ini");
    // MOVEFILE_REPLACE_EXISTING cannot replace a folder, so the save gets as far as a complete
    // temporary file and fails only at the rename. The single name listed at the end is this
    // folder, which shows the temporary file was cleaned up.
    ASSERT_TRUE(CreateDirectoryW(final_path.c_str(), nullptr));
    write_bytes(join_path(final_path, L"inside.txt"), "kept");
    EXPECT_FALSE(save_config_in(root_, default_settings()));
    EXPECT_TRUE(is_folder(final_path));
    EXPECT_EQ(read_bytes(join_path(final_path, L"inside.txt")), "kept");
    EXPECT_EQ(names_in(root_), std::vector<std::string>{"config.ini"});
}

TEST_F(ConfigStorage, failed_rename_onto_a_file_held_open_keeps_the_old_content) {
    const std::wstring final_path = path(L"config.ini");
    write_bytes(final_path, "old content");
    // Open without FILE_SHARE_DELETE, so the file cannot be replaced while this handle lives.
    test_support::UniqueFile held(CreateFileW(final_path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                              nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    ASSERT_TRUE(held);
    // The result and the listing are taken while the handle still blocks the replacement. The
    // checks come after it is closed, so the content is read without that handle in the way.
    const bool saved = save_config_in(root_, default_settings());
    const std::vector<std::string> names = names_in(root_);
    held.reset();
    EXPECT_FALSE(saved);
    EXPECT_EQ(read_bytes(final_path), "old content");
    EXPECT_EQ(names, std::vector<std::string>{"config.ini"});
}

// What the final file held when the temporary file was flushed, and how often that happened.
struct FlushRecord {
    int count = 0;
    std::string final_content;
    std::wstring final_path;
};
// Global because the hook is a plain function pointer with no argument for the test's own data.
// Each test that uses it has to reset it first.
FlushRecord g_flush;

// Reads the final file at the moment of the flush, then passes the call on so that the save really
// completes. final_path has to be set before the save starts.
BOOL WINAPI recording_flush(HANDLE file) {
    ++g_flush.count;
    g_flush.final_content = read_bytes(g_flush.final_path);
    return FlushFileBuffers(file);
}

TEST_F(ConfigStorage, temporary_file_is_flushed_before_the_rename) {
    g_flush = FlushRecord{};
    g_flush.final_path = path(L"config.ini");
    write_bytes(g_flush.final_path, "old content");
    // Replaces the flush call alone. Old content seen during the flush and new content after the
    // save together prove the order: flush first, rename second.
    ASSERT_TRUE(save_config_in(root_, default_settings(), {.flush_file_buffers = &recording_flush}));
    EXPECT_EQ(g_flush.count, 1);
    EXPECT_EQ(g_flush.final_content, "old content");
    EXPECT_EQ(read_bytes(g_flush.final_path), kDefaultText);
}

// The rename's arguments, and what the temporary file held when it was asked for.
struct MoveRecord {
    int count = 0;
    std::wstring from, to;
    DWORD flags = 0;
    std::string from_content;
};
// Shared with the hook in the same way as g_flush, and reset by the test before the save.
MoveRecord g_move;

BOOL WINAPI recording_move(LPCWSTR from, LPCWSTR to, DWORD flags) {
    ++g_move.count;
    g_move.from = from;
    g_move.to = to;
    g_move.flags = flags;
    // Has to come before the real move, after which nothing is left under the source name. Finding
    // the full text here shows that writing was finished before the rename was asked for.
    g_move.from_content = read_bytes(from);
    return MoveFileExW(from, to, flags);
}

TEST_F(ConfigStorage, complete_temporary_file_is_renamed_over_config_ini_replacing_and_writing_through) {
    g_move = MoveRecord{};
    write_bytes(path(L"config.ini"), "old content");
    ASSERT_TRUE(save_config_in(root_, default_settings(), {.move_file = &recording_move}));
    EXPECT_EQ(g_move.count, 1);
    EXPECT_EQ(narrow(g_move.from), narrow(path(temporary_name())));
    EXPECT_EQ(narrow(g_move.to), narrow(path(L"config.ini")));
    // The cast makes both sides unsigned, as the flag constants are plain int values. The first
    // flag lets the move succeed over the existing file, the second makes it return only once the
    // move has reached the disk.
    EXPECT_EQ(g_move.flags, static_cast<DWORD>(MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH));
    EXPECT_EQ(g_move.from_content, kDefaultText);
    EXPECT_EQ(read_bytes(path(L"config.ini")), kDefaultText);
}

TEST_F(ConfigStorage, reads_a_file_of_exactly_65536_bytes) {
    std::string text(kDefaultText);
    text += "\r\n\t\r\n";
    // The text is 104 + 5 = 109 bytes by now. Adding 65536 - 109 - 2 = 65425 spaces leaves room
    // for the closing CR LF, and since all the padding forms blank lines, the parser still gives
    // the defaults.
    text.append(kMaxConfigFileSize - text.size() - 2, ' ');
    text += "\r\n";
    ASSERT_EQ(text.size(), 65536u);
    write_bytes(path(L"config.ini"), text);
    const auto bytes = read_config_file(path(L"config.ini"));
    ASSERT_TRUE(bytes.has_value());
    EXPECT_EQ(*bytes, text);
    EXPECT_EQ(parse_config_text(*bytes), default_settings());
}

TEST_F(ConfigStorage, refuses_a_file_of_65537_bytes) {
    std::string text(kDefaultText);
    // Adds 65537 - 104 = 65433 line feeds. These are only blank lines, which the parser accepts,
    // so size is the one reason to refuse the file.
    text.append(kMaxConfigFileSize + 1 - text.size(), '\n');
    write_bytes(path(L"config.ini"), text);
    EXPECT_FALSE(read_config_file(path(L"config.ini")).has_value());
}

TEST_F(ConfigStorage, empty_file_gives_empty_bytes_not_nothing) {
    write_bytes(path(L"config.ini"), "");
    const auto bytes = read_config_file(path(L"config.ini"));
    // An empty optional means the file could not be read, while an empty string is a successful
    // read of zero bytes. The parser then refuses the empty text itself.
    ASSERT_TRUE(bytes.has_value());
    EXPECT_TRUE(bytes->empty());
}

TEST_F(ConfigStorage, missing_file_or_a_folder_gives_nothing) {
    EXPECT_FALSE(read_config_file(path(L"config.ini")).has_value());
    ASSERT_TRUE(CreateDirectoryW(path(L"config.ini").c_str(), nullptr));
    EXPECT_FALSE(read_config_file(path(L"config.ini")).has_value());
}

TEST_F(ConfigStorage, reads_raw_bytes_without_translation) {
    using namespace std::string_view_literals;
    // The sv suffix keeps the length of 16 bytes, where a plain char pointer would end at the NUL.
    // Text mode in the C runtime would turn CR LF into LF and stop at 0x1A, so either would show
    // here.
    const std::string_view bytes = "a\r\nb\n\r\0\x1A\xFF\xEF\xBB\xBF end"sv;
    write_bytes(path(L"config.ini"), bytes);
    EXPECT_EQ(read_config_file(path(L"config.ini")), std::string(bytes));
}

TEST_F(ConfigStorage, reads_a_file_another_handle_holds_open_for_writing) {
    const std::wstring file = path(L"config.ini");
    write_bytes(file, kDefaultText);
    // This handle has write access, so the reader's own open succeeds only if it shares writing.
    // Sharing reading alone would end in a sharing violation.
    test_support::UniqueFile writer(CreateFileW(file.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                                nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    ASSERT_TRUE(writer);
    const auto bytes = read_config_file(file);
    writer.reset();
    EXPECT_EQ(bytes, std::string(kDefaultText));
}

TEST(ConfigPaths, join_inserts_one_backslash_unless_there_is_a_separator) {
    struct Case {
        const wchar_t* folder;
        const wchar_t* joined;
    };
    // Only the last character of the folder counts: a slash or a backslash there suppresses the
    // extra one, while slashes further left have no effect on it. An empty folder still gets the
    // backslash.
    const Case cases[] = {
        {L"C:\\data", L"C:\\data\\config.ini"},
        {L"C:\\data\\", L"C:\\data\\config.ini"},
        {L"C:/data/", L"C:/data/config.ini"},
        {L"C:/data", L"C:/data\\config.ini"},
        {L"", L"\\config.ini"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(join_path(c.folder, L"config.ini"), c.joined) << narrow(c.folder);
    }
}

TEST(ConfigPaths, folder_is_vantrel_under_local_application_data) {
    PWSTR local = nullptr;
    ASSERT_TRUE(SUCCEEDED(SHGetKnownFolderPath(FOLDERID_LocalAppData, 0, nullptr, &local)));
    // Copies the path before the shell's buffer is freed on the next line.
    const std::wstring expected = std::wstring(local) + L"\\Vantrel";
    CoTaskMemFree(local);
    EXPECT_EQ(config_directory(), expected);
    EXPECT_EQ(config_file_path(), expected + L"\\config.ini");
}

TEST(ConfigExplorer, launch_names_explorer_by_full_path_and_quotes_the_folder) {
    // The space in "A B" is what makes the quotes necessary, since unquoted it would split the
    // path into two arguments.
    const ExplorerLaunch launch = explorer_launch(L"C:\\Windows", L"C:\\Users\\A B\\AppData\\Local\\Vantrel");
    EXPECT_EQ(launch.file, L"C:\\Windows\\explorer.exe");
    EXPECT_EQ(launch.parameters, L"\"C:\\Users\\A B\\AppData\\Local\\Vantrel\"");
    // A Windows folder at a drive root already ends in a backslash, which must not be doubled.
    EXPECT_EQ(explorer_launch(L"D:\\", L"x").file, L"D:\\explorer.exe");
}

// The fields ShellExecuteExW was called with, copied while their strings were alive.
struct ShellCall {
    int count = 0;
    SHELLEXECUTEINFOW info{};
    std::wstring verb, file, parameters;
};
ShellCall g_shell;

// Reports success without starting anything. The structure is copied, but its string pointers may
// not outlive the call, so the texts are copied too. Null becomes a marker because a std::wstring
// cannot be built from a null pointer.
BOOL WINAPI recording_shell_execute(SHELLEXECUTEINFOW* info) {
    ++g_shell.count;
    g_shell.info = *info;
    g_shell.verb = info->lpVerb ? info->lpVerb : L"<null>";
    g_shell.file = info->lpFile ? info->lpFile : L"<null>";
    g_shell.parameters = info->lpParameters ? info->lpParameters : L"<null>";
    return TRUE;
}

TEST_F(ConfigStorage, explorer_starts_from_the_windows_folder_on_the_quoted_folder_without_creating_it) {
    g_shell = ShellCall{};
    const std::wstring folder = path(L"missing\\Vantrel");
    // An arbitrary value, compared but never used as a window, because the hook does not pass it
    // on.
    const HWND owner = reinterpret_cast<HWND>(static_cast<std::uintptr_t>(0x1234));
    open_folder_in_explorer(owner, folder, &recording_shell_execute);

    wchar_t windows[MAX_PATH] = {};
    ASSERT_NE(GetSystemWindowsDirectoryW(windows, MAX_PATH), 0u);
    // Fatal, since without a recorded call all the fields below would still be zero or empty.
    ASSERT_EQ(g_shell.count, 1);
    const SHELLEXECUTEINFOW& info = g_shell.info;
    EXPECT_EQ(info.cbSize, sizeof(SHELLEXECUTEINFOW));
    EXPECT_EQ(info.fMask, 0x00100400u);
    EXPECT_EQ(info.hwnd, owner);
    EXPECT_EQ(g_shell.verb, L"open");
    EXPECT_EQ(g_shell.file, join_path(windows, L"explorer.exe"));
    EXPECT_TRUE(exists(g_shell.file)) << narrow(g_shell.file);
    EXPECT_EQ(g_shell.parameters, L"\"" + folder + L"\"");
    EXPECT_EQ(info.nShow, SW_SHOWNORMAL);
    EXPECT_EQ(info.lpDirectory, nullptr);
    EXPECT_EQ(info.hInstApp, nullptr);
    EXPECT_EQ(info.lpIDList, nullptr);
    EXPECT_EQ(info.lpClass, nullptr);
    EXPECT_EQ(info.hkeyClass, nullptr);
    EXPECT_EQ(info.dwHotKey, 0u);
    EXPECT_EQ(info.hIcon, nullptr);
    EXPECT_EQ(info.hProcess, nullptr);
    // Checking the parent is enough: if it does not exist, the folder below it cannot either.
    EXPECT_FALSE(exists(path(L"missing")));
}

}  // namespace
}  // namespace vantrel

// The real vantrel.exe under Wine: the passes kept in the session file beside config.ini come
// back at the next start, also after the program was killed; a session file that another program
// holds, or that cannot be read, is left as it was or set aside, and the hint card says so.
#include "app/e2e_support.h"

#include <commctrl.h>
#include <wrl/client.h>

#include "app/e2e_remote_list.h"
#include "app/e2e_screen_reader.h"
#include "resources/resource.h"
#include "support/files.h"
#include "support/handles.h"

namespace vantrel::e2e {
namespace {

std::wstring session_file() { return config_folder() + L"\\session.vtsession"; }

// The Copy text of every pass, read from a fresh Results window.
std::optional<std::wstring> copy_of_all(const Vantrel& app, HWND hwnd, int expected_passes) {
    const HWND dialog = open_results(app.id(), hwnd);
    if (dialog == nullptr) return std::nullopt;
    const RemoteList list(GetDlgItem(dialog, IDC_RESULTS_LIST), app.id());
    if (!list.valid() || !wait_until([&] { return list.count() == expected_passes; }, 10000)) return std::nullopt;
    click(dialog, IDC_RESULTS_COPY);
    std::optional<std::wstring> text = clipboard_text();
    PostMessageW(dialog, WM_COMMAND, IDCANCEL, 0);
    return text;
}

// The summary line's place on the hint card, as a screen reader reads it.
std::wstring hint_of(HWND hwnd) {
    const Microsoft::WRL::ComPtr<IAccessible> object = client_object(hwnd);
    if (object == nullptr) return L"<no object>";
    std::wstring name;
    wait_until([&] { return child_names(*object.Get()).size() == 8 && !(name = name_of(*object.Get(), 8)).empty(); },
               10000);
    return name;
}

TEST_F(EndToEnd, passes_come_back_after_a_close_and_after_a_kill_a_second_after_the_stop) {
    write_config(kRawCountsConfig);
    std::optional<std::wstring> before;
    {
        Vantrel app;
        const HWND hwnd = app.wait_until_shown();
        ASSERT_NE(hwnd, nullptr);
        record(hwnd, repeat("mousemove_relative -- 40 -30", 3));
        record(hwnd, repeat("mousemove_relative -- -25 0", 3));
        before = copy_of_all(app, hwnd, 2);
        ASSERT_TRUE(before.has_value());
        PostMessageW(hwnd, WM_CLOSE, 0, 0);
        EXPECT_EQ(app.wait_for_exit(), 0u);
    }
    {
        Vantrel app;
        const HWND hwnd = app.wait_until_shown();
        ASSERT_NE(hwnd, nullptr);
        EXPECT_EQ(copy_of_all(app, hwnd, 2), before);
        // A third pass, then the process killed a second after its stop: no chance to end well.
        record(hwnd, repeat("mousemove_relative -- 0 30", 3));
        Sleep(1000);
        const test_support::UniqueObject process(OpenProcess(PROCESS_TERMINATE | SYNCHRONIZE, FALSE, app.id()));
        ASSERT_TRUE(process);
        ASSERT_TRUE(TerminateProcess(process.get(), 9));
        WaitForSingleObject(process.get(), 10000);
    }
    Vantrel app;
    const HWND hwnd = app.wait_until_shown();
    ASSERT_NE(hwnd, nullptr);
    const std::optional<std::wstring> after = copy_of_all(app, hwnd, 3);
    ASSERT_TRUE(after.has_value() && before.has_value());
    // The two passes as they were, below the third (numbered 3), with their statistics now of three.
    const std::vector<std::wstring> old_rows = split(*before, L"\r\n");
    const std::vector<std::wstring> rows = split(*after, L"\r\n");
    ASSERT_GE(rows.size(), 4u);
    EXPECT_EQ(rows[0], old_rows[0]);
    EXPECT_EQ(rows[1].substr(0, 2), L"3\t");
    EXPECT_EQ(rows[2], old_rows[1]);
    EXPECT_EQ(rows[3], old_rows[2]);
    PostMessageW(hwnd, WM_CLOSE, 0, 0);
    EXPECT_EQ(app.wait_for_exit(), 0u);
}

TEST_F(EndToEnd, a_session_file_another_program_holds_is_left_as_it_was_and_the_hint_card_says_so) {
    write_config(kDefaultConfig);
    const std::string held_bytes = "Vantrel session\t1\nnext\t7\n";
    ASSERT_TRUE(test_support::write_file(session_file(), held_bytes));
    test_support::UniqueFile held(CreateFileW(session_file().c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                                              FILE_ATTRIBUTE_NORMAL, nullptr));
    ASSERT_TRUE(held);
    {
        Vantrel app;
        const HWND hwnd = app.wait_until_shown();
        ASSERT_NE(hwnd, nullptr);
        const ClientApartment apartment;
        ASSERT_TRUE(apartment.joined());
        EXPECT_EQ(hint_of(hwnd), L"Session file in use by another program: passes kept in memory only.");
        PostMessageW(hwnd, WM_CLOSE, 0, 0);
        EXPECT_EQ(app.wait_for_exit(), 0u);
    }
    held.reset();
    EXPECT_EQ(test_support::read_file(session_file()), held_bytes);
}

TEST_F(EndToEnd, a_session_file_that_cannot_be_read_is_set_aside_with_the_time_in_its_name) {
    write_config(kDefaultConfig);
    const std::string damaged = "Vantrel session\t1\npass\tnumber=x\n";
    ASSERT_TRUE(test_support::write_file(session_file(), damaged));
    Vantrel app;
    const HWND hwnd = app.wait_until_shown();
    ASSERT_NE(hwnd, nullptr);
    const ClientApartment apartment;
    ASSERT_TRUE(apartment.joined());
    const std::wstring hint = hint_of(hwnd);
    const std::wstring said = L"Unreadable session file renamed ";
    ASSERT_EQ(hint.substr(0, said.size()), said);
    const std::wstring aside = hint.substr(said.size());
    EXPECT_NE(aside.find(L".unreadable.vtsession"), std::wstring::npos);
    EXPECT_EQ(test_support::read_file(config_folder() + L"\\" + aside), damaged);
    PostMessageW(hwnd, WM_CLOSE, 0, 0);
    EXPECT_EQ(app.wait_for_exit(), 0u);
    EXPECT_EQ(config_folder_names(), (std::vector<std::wstring>{L"config.ini", aside, L"session.vtsession"}));
}

TEST_F(EndToEnd, a_second_copy_brings_the_running_one_forward_and_ends) {
    write_config(kDefaultConfig);
    Vantrel first;
    const HWND hwnd = first.wait_until_shown();
    ASSERT_NE(hwnd, nullptr);
    Vantrel second;
    EXPECT_EQ(second.wait_for_exit(), 0u);
    EXPECT_TRUE(first.running());
    EXPECT_TRUE(wait_until([&] { return GetForegroundWindow() == hwnd; }, 10000));
    PostMessageW(hwnd, WM_CLOSE, 0, 0);
    EXPECT_EQ(first.wait_for_exit(), 0u);
}

}  // namespace
}  // namespace vantrel::e2e

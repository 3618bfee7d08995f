// The real vantrel.exe under Wine: the passes kept in the session file beside config.ini come
// back at the next start, also after the program was killed; a session file that another program
// holds, or that cannot be read, is left as it was or set aside, and the hint card says so.
#include "app/e2e_support.h"

#include <algorithm>
#include <cstdio>
#include <commctrl.h>
#include <oleacc.h>
#include <wrl/client.h>

#include "app/e2e_remote_list.h"
#include "app/e2e_save_dialog.h"
#include "app/e2e_screen_reader.h"
#include "core/pass_cases.h"
#include "resources/resource.h"
#include "support/files.h"
#include "support/handles.h"

namespace vantrel::e2e {
namespace {

std::wstring session_file() { return config_folder() + L"\\session.vtsession"; }

// The Copy text of every pass in a Results window that stays open.
std::optional<std::wstring> copy_in(HWND dialog) {
    if (OpenClipboard(nullptr)) {
        EmptyClipboard();
        CloseClipboard();
    }
    click(dialog, IDC_RESULTS_COPY);
    return clipboard_text();
}

// The pass rows of a Copy text (between its header and the empty line before the statistics).
std::vector<std::wstring> pass_rows(const std::wstring& copied) {
    std::vector<std::wstring> rows = split(copied, L"\r\n");
    std::vector<std::wstring> passes;
    for (std::size_t i = 1; i < rows.size() && !rows[i].empty(); ++i) passes.push_back(rows[i]);
    return passes;
}

// A row's first field, the pass's number, and the rest.
std::wstring number_of(const std::wstring& row) { return row.substr(0, row.find(L'\t')); }
std::wstring without_number(const std::wstring& row) { return row.substr(row.find(L'\t')); }

// The Copy text and (given a name for it) the Export file of every pass, from one fresh Results
// window.
struct Kept {
    std::optional<std::wstring> copied;
    std::string exported;
};
Kept kept_texts(const Vantrel& app, HWND hwnd, int expected_passes, const wchar_t* export_name = nullptr) {
    Kept kept;
    const HWND dialog = open_results(app.id(), hwnd);
    if (dialog == nullptr) return kept;
    const RemoteList list(GetDlgItem(dialog, IDC_RESULTS_LIST), app.id());
    if (!list.valid() || !wait_until([&] { return list.count() == expected_passes; }, 10000)) return kept;
    kept.copied = copy_in(dialog);
    if (export_name != nullptr) kept.exported = save_through(app, hwnd, dialog, IDC_RESULTS_EXPORT, export_name);
    PostMessageW(dialog, WM_COMMAND, IDCANCEL, 0);
    wait_until([&] { return !IsWindow(dialog); }, 10000);
    return kept;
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
    std::string exported;
    {
        Vantrel app;
        const HWND hwnd = app.wait_until_shown();
        ASSERT_NE(hwnd, nullptr);
        record(hwnd, repeat("mousemove_relative -- 40 -30", 3));
        record(hwnd, repeat("mousemove_relative -- -25 0", 3));
        const Kept kept = kept_texts(app, hwnd, 2, L"vantrel-e2e-kept-before.csv");
        before = kept.copied;
        exported = kept.exported;
        ASSERT_TRUE(before.has_value());
        ASSERT_FALSE(exported.empty());
        PostMessageW(hwnd, WM_CLOSE, 0, 0);
        EXPECT_EQ(app.wait_for_exit(), 0u);
    }
    {
        Vantrel app;
        const HWND hwnd = app.wait_until_shown();
        ASSERT_NE(hwnd, nullptr);
        const Kept kept = kept_texts(app, hwnd, 2, L"vantrel-e2e-kept-after.csv");
        EXPECT_EQ(kept.copied, before);
        EXPECT_EQ(kept.exported, exported);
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
    const std::optional<std::wstring> after = kept_texts(app, hwnd, 3).copied;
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

// Save session, Clear, Open session: every figure of Copy and Export as it was, the passes
// numbered on after the clear (numbers are never given twice). A damaged file adds nothing and
// its message names the file and the line.
TEST_F(EndToEnd, a_session_saved_cleared_and_opened_again_reads_as_before_and_a_damaged_one_adds_nothing) {
    write_config(kRawCountsConfig);
    Vantrel app;
    const HWND hwnd = app.wait_until_shown();
    ASSERT_NE(hwnd, nullptr);
    record(hwnd, repeat("mousemove_relative -- 40 -30", 3));
    record(hwnd, repeat("mousemove_relative -- -25 0", 3));
    const HWND dialog = open_results(app.id(), hwnd);
    ASSERT_NE(dialog, nullptr);
    const RemoteList list(GetDlgItem(dialog, IDC_RESULTS_LIST), app.id());
    ASSERT_TRUE(list.valid());
    ASSERT_TRUE(wait_until([&] { return list.count() == 2; }, 10000));
    const std::optional<std::wstring> copied = copy_in(dialog);
    ASSERT_TRUE(copied.has_value());
    const std::string exported = save_through(app, hwnd, dialog, IDC_RESULTS_EXPORT, L"vantrel-e2e-before.csv");
    ASSERT_FALSE(exported.empty());

    const std::wstring saved = temp_file(L"vantrel-e2e-saved.vtsession");
    DeleteFileW(saved.c_str());
    ASSERT_NE(open_save_dialog(app, hwnd, dialog, IDC_RESULTS_SAVE_SESSION), nullptr) << describe_windows(app.id());
    save_as(saved);
    ASSERT_TRUE(wait_until([&] { return !read_file(saved).empty(); }, 20000));
    EXPECT_EQ(read_file(saved).rfind("Vantrel session\t1\n", 0), 0u);

    PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDC_RESULTS_CLEAR, BN_CLICKED),
                 reinterpret_cast<LPARAM>(GetDlgItem(dialog, IDC_RESULTS_CLEAR)));
    const HWND question = wait_for_message_box(app.id(), dialog, L"Clear");
    ASSERT_NE(question, nullptr) << describe_windows(app.id());
    PostMessageW(question, WM_COMMAND, IDYES, 0);
    ASSERT_TRUE(wait_until([&] { return list.count() == 0; }, 10000));

    ASSERT_NE(open_save_dialog(app, hwnd, dialog, IDC_RESULTS_OPEN_SESSION), nullptr) << describe_windows(app.id());
    save_as(saved);
    ASSERT_TRUE(wait_until([&] { return list.count() == 2; }, 20000)) << describe_windows(app.id());
    EXPECT_EQ(list.cell(0, 0), L"4");
    EXPECT_EQ(list.cell(1, 0), L"3");
    const std::optional<std::wstring> again = copy_in(dialog);
    ASSERT_TRUE(again.has_value());
    const std::vector<std::wstring> before_rows = split(*copied, L"\r\n");
    const std::vector<std::wstring> after_rows = split(*again, L"\r\n");
    ASSERT_EQ(after_rows.size(), before_rows.size()) << narrow(*again);
    for (std::size_t i = 0; i < before_rows.size(); ++i) {
        if (i == 1 || i == 2) {
            EXPECT_EQ(without_number(after_rows[i]), without_number(before_rows[i]));
            EXPECT_EQ(std::stoi(number_of(after_rows[i])), std::stoi(number_of(before_rows[i])) + 2);
        } else {
            EXPECT_EQ(after_rows[i], before_rows[i]);
        }
    }
    EXPECT_EQ(test::csv_rows_without_numbers(save_through(app, hwnd, dialog, IDC_RESULTS_EXPORT, L"vantrel-e2e-after.csv")),
              test::csv_rows_without_numbers(exported));

    // The same file with its third line broken: a message naming it and that line, no pass added.
    std::string broken = read_file(saved);
    const std::size_t third = broken.find('\n', broken.find('\n') + 1) + 1;
    broken.insert(third, "nonsense\n");
    ASSERT_TRUE(test_support::write_file(saved, broken));
    ASSERT_NE(open_save_dialog(app, hwnd, dialog, IDC_RESULTS_OPEN_SESSION), nullptr) << describe_windows(app.id());
    save_as(saved);
    const HWND box = wait_for_message_box(app.id(), dialog, L"Open session");
    ASSERT_NE(box, nullptr) << describe_windows(app.id());
    const std::wstring message = message_of(box);
    EXPECT_NE(message.find(saved), std::wstring::npos) << narrow(message);
    EXPECT_NE(message.find(L"line 3: "), std::wstring::npos) << narrow(message);
    PostMessageW(box, WM_COMMAND, IDOK, 0);
    Sleep(500);
    EXPECT_EQ(list.count(), 2);
    DeleteFileW(saved.c_str());
    PostMessageW(hwnd, WM_CLOSE, 0, 0);
    EXPECT_EQ(app.wait_for_exit(), 0u);
}

// Killed at 20 moments from 0 to 1.5 s after a stop: at each start every pass stopped a second or
// more before its kill is back, the others back whole or not at all, none twice, and every pass
// that came back once as it was.
TEST_F(EndToEnd, a_kill_at_any_moment_after_a_stop_loses_no_pass_stopped_a_second_before_and_halves_none) {
    write_config(kRawCountsConfig);
    std::vector<std::wstring> kept;  // rows back at the last start
    std::wstring last_number;       // of the pass recorded before the last kill
    std::wstring last_x;            // its X as the main window showed it at the stop
    DWORD last_moment = 0;
    std::string outcomes;  // each kill's moment and whether its pass came back
    constexpr int kMoments = 20;
    for (int i = 0; i <= kMoments; ++i) {
        SCOPED_TRACE(::testing::Message() << "start " << i << ", last kill " << last_moment << " ms after the stop");
        Vantrel app;
        const HWND hwnd = app.wait_until_shown();
        ASSERT_NE(hwnd, nullptr);
        const HWND dialog = open_results(app.id(), hwnd);
        ASSERT_NE(dialog, nullptr);
        std::vector<std::wstring> rows;
        if (SendMessageW(GetDlgItem(dialog, IDC_RESULTS_LIST), LVM_GETITEMCOUNT, 0, 0) > 0) {
            const std::optional<std::wstring> copied = copy_in(dialog);
            ASSERT_TRUE(copied.has_value());
            rows = pass_rows(*copied);
        }
        PostMessageW(dialog, WM_COMMAND, IDCANCEL, 0);
        std::vector<std::wstring> numbers;
        for (const std::wstring& row : rows) numbers.push_back(number_of(row));
        std::vector<std::wstring> unique = numbers;
        std::sort(unique.begin(), unique.end());
        EXPECT_EQ(std::unique(unique.begin(), unique.end()), unique.end()) << "a pass came back twice";
        for (const std::wstring& row : kept) {
            EXPECT_NE(std::find(rows.begin(), rows.end(), row), rows.end()) << "lost: " << narrow(row);
        }
        const auto last = std::find(numbers.begin(), numbers.end(), last_number);
        if (!last_number.empty() && last_moment >= 1000) {
            EXPECT_NE(last, numbers.end()) << "the last pass was lost";
        }
        if (!last_number.empty()) {
            outcomes += std::to_string(last_moment) + (last != numbers.end() ? " ms: back\n" : " ms: not back\n");
        }
        if (last != numbers.end()) {
            const std::wstring& row = rows[static_cast<std::size_t>(last - numbers.begin())];
            EXPECT_EQ(split(row, L"\t")[2] + L" raw", last_x) << "back, but not whole: " << narrow(row);
        }
        EXPECT_LE(rows.size(), static_cast<std::size_t>(kept.size() + 1));
        kept = rows;
        if (i == kMoments) {
            PostMessageW(hwnd, WM_CLOSE, 0, 0);
            EXPECT_EQ(app.wait_for_exit(), 0u);
            std::printf("killed after the stop:\n%s", outcomes.c_str());
            break;
        }

        // One move, and the badge read as a screen reader reads it, not from screenshots: the loop
        // makes twenty passes.
        const ClientApartment apartment;
        const Microsoft::WRL::ComPtr<IAccessible> client = client_object(hwnd);
        ASSERT_NE(client, nullptr);
        ASSERT_TRUE(park_pointer(1100, 300));
        ASSERT_TRUE(xdotool("key F1"));
        ASSERT_TRUE(badge_reads(*client.Get(), true, 10000));
        ASSERT_TRUE(xdotool("mousemove_relative -- 30 0 key F1"));
        ASSERT_TRUE(badge_reads(*client.Get(), false, 10000));
        const DWORD stopped = GetTickCount();
        const std::wstring x = name_of(*client.Get(), 2);
        const std::wstring label = L"X / HORIZONTAL, ";
        ASSERT_EQ(x.rfind(label, 0), 0u) << narrow(x);
        last_x = x.substr(label.size());
        last_number = std::to_wstring(rows.empty() ? 1 : std::stoi(number_of(rows.front())) + 1);
        last_moment = static_cast<DWORD>(i * 1500 / (kMoments - 1));
        const DWORD spent = GetTickCount() - stopped;
        if (spent < last_moment) Sleep(last_moment - spent);
        last_moment = std::max(last_moment, spent);
        const test_support::UniqueObject process(OpenProcess(PROCESS_TERMINATE | SYNCHRONIZE, FALSE, app.id()));
        ASSERT_TRUE(process);
        ASSERT_TRUE(TerminateProcess(process.get(), 9));
        WaitForSingleObject(process.get(), 10000);
    }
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

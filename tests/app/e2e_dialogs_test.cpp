// The real vantrel.exe under Wine: its dialogs, opened by menu command and driven from outside.
#include "app/e2e_support.h"

namespace vantrel::e2e {
namespace {

// All the dialogs are driven from one run of the program and stay open from case to case, so a
// later command is also tried with the earlier dialogs still up. Each command is sent three times:
// to open, while open, and while minimised.
TEST_F(EndToEnd, each_dialog_opens_once_and_a_minimised_one_is_restored) {
    Vantrel app;
    const HWND hwnd = app.wait_for_main_window();
    ASSERT_NE(hwnd, nullptr);
    struct Case {
        WORD command;
        const wchar_t* caption;
    };
    const Case cases[] = {{1200, L"About Vantrel"},
                          {1201, L"Vantrel Instructions"},
                          {1007, L"Custom Reference DPI"},
                          {1123, L"Custom Calibration Distance"},
                          {1300, L"Vantrel Results"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(narrow(c.caption));
        SendMessageW(hwnd, WM_COMMAND, MAKEWPARAM(c.command, 0), 0);
        // SendMessageW returns only once the program has handled the command, so the dialog can be
        // looked up at once, without polling.
        const HWND dialog = find_top_level(app.id(), L"#32770", c.caption, hwnd);
        ASSERT_NE(dialog, nullptr);
        EXPECT_TRUE(IsWindowVisible(dialog));
        SendMessageW(hwnd, WM_COMMAND, MAKEWPARAM(c.command, 0), 0);
        EXPECT_EQ(count_top_level(app.id(), c.caption), 1);

        ShowWindow(dialog, SW_MINIMIZE);
        // Without this wait the restore check below could pass on a dialog that had not been
        // minimised yet.
        ASSERT_TRUE(wait_until([&] { return IsIconic(dialog) != FALSE; }, 5000));
        SendMessageW(hwnd, WM_COMMAND, MAKEWPARAM(c.command, 0), 0);
        // A minimised window still counts as visible to IsWindowVisible, so IsIconic has to be
        // asked as well.
        EXPECT_TRUE(wait_until([&] { return IsIconic(dialog) == FALSE && IsWindowVisible(dialog); }, 5000));
        EXPECT_EQ(count_top_level(app.id(), c.caption), 1);
        // The same handle shows that the dialog was restored; a count of one would also fit one
        // closed and made anew.
        EXPECT_EQ(find_top_level(app.id(), L"#32770", c.caption, hwnd), dialog);
    }
    // Exit with all four open: they go first, then the window; the run ends normally.
    PostMessageW(hwnd, WM_COMMAND, MAKEWPARAM(1202, 0), 0);
    EXPECT_EQ(app.wait_for_exit(), 0u);
}

TEST_F(EndToEnd, custom_dialogs_refuse_invalid_entries_and_accept_valid_ones) {
    Vantrel app;
    const HWND hwnd = app.wait_for_main_window();
    ASSERT_NE(hwnd, nullptr);
    struct Case {
        WORD command;
        const wchar_t* caption;
        int edit_id;
        std::vector<const wchar_t*> refused;
        const wchar_t* accepted;
    };
    // The padded entries show that the value decides, not the number of digits: 0009 is refused as
    // 9 is, while 0025 is accepted and saved as 25.
    const Case cases[] = {
        {1007, L"Custom Reference DPI", 1000, {L"0", L"000000", L"1000000"}, L"0254"},
        {1123, L"Custom Calibration Distance", 1001, {L"9", L"1001", L"0009"}, L"0025"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(narrow(c.caption));
        // Cancel first: nothing is written.
        SendMessageW(hwnd, WM_COMMAND, MAKEWPARAM(c.command, 0), 0);
        HWND dialog = find_top_level(app.id(), L"#32770", c.caption, hwnd);
        ASSERT_NE(dialog, nullptr);
        // The system carries WM_SETTEXT's string across processes, so a pointer into this one
        // works. In the distance dialog 1234 is above the refused 1001, yet Cancel must still
        // close it.
        SendMessageW(GetDlgItem(dialog, c.edit_id), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(L"1234"));
        SendMessageW(GetDlgItem(dialog, IDCANCEL), BM_CLICK, 0, 0);
        // The old dialog must be gone before the command is sent again, or the next lookup could
        // find it instead of a new one.
        EXPECT_TRUE(wait_until([&] { return !IsWindow(dialog); }, 5000));

        SendMessageW(hwnd, WM_COMMAND, MAKEWPARAM(c.command, 0), 0);
        dialog = find_top_level(app.id(), L"#32770", c.caption, hwnd);
        ASSERT_NE(dialog, nullptr);
        const HWND edit = GetDlgItem(dialog, c.edit_id);
        ASSERT_NE(edit, nullptr);
        for (const wchar_t* text : c.refused) {
            SCOPED_TRACE(narrow(text));
            SendMessageW(edit, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text));
            // The click is handled before this call returns, so the checks below need no wait. A
            // message box run by the handler would hold the call up.
            SendMessageW(GetDlgItem(dialog, IDOK), BM_CLICK, 0, 0);
            EXPECT_TRUE(IsWindow(dialog));  // refused: no message, the dialog stays
            EXPECT_EQ(text_of(edit), text);
            EXPECT_EQ(focus_of(dialog), edit);
            // EM_GETSEL packs the start of the selection in the low word and its end in the high
            // word. For 000000 that must be 0 and 6: the whole entry is selected, ready to be
            // typed over.
            const auto selection = static_cast<DWORD>(SendMessageW(edit, EM_GETSEL, 0, 0));
            EXPECT_EQ(LOWORD(selection), 0);
            EXPECT_EQ(HIWORD(selection), wcslen(text));
            EXPECT_EQ(count_top_level(app.id(), c.caption), 1);
        }
        SendMessageW(edit, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(c.accepted));
        SendMessageW(GetDlgItem(dialog, IDOK), BM_CLICK, 0, 0);
        EXPECT_TRUE(wait_until([&] { return !IsWindow(dialog); }, 5000));
    }
    PostMessageW(hwnd, WM_COMMAND, MAKEWPARAM(1202, 0), 0);
    EXPECT_EQ(app.wait_for_exit(), 0u);
    // Read only after the exit, so a save made while closing is included. The leading zeros are
    // gone, and the three settings no dialog here touched keep their values.
    EXPECT_EQ(read_config(), std::string("reference_dpi = 254\r\nunit = cm\r\ncalibration_distance_cm = 25\r\n"
                                         "mode = measurement\r\nrecording_key = 0x70\r\n"));
}

TEST_F(EndToEnd, a_typed_entry_confirmed_with_enter_goes_through_the_message_loop) {
    Vantrel app;
    const HWND hwnd = app.wait_until_shown();
    ASSERT_NE(hwnd, nullptr);
    SendMessageW(hwnd, WM_COMMAND, MAKEWPARAM(1007, 0), 0);
    const HWND dialog = find_top_level(app.id(), L"#32770", L"Custom Reference DPI", hwnd);
    ASSERT_NE(dialog, nullptr);
    const HWND edit = GetDlgItem(dialog, 1000);
    // Keys go to the foreground window; should another test's window come to the front while
    // typing, bring the dialog back and type again.
    bool typed = false;
    for (int attempt = 0; attempt < 3 && !typed; ++attempt) {
        SetForegroundWindow(dialog);
        // Both conditions matter: keys reach the focused control of the foreground window, so a
        // dialog in front with its focus elsewhere would not get them in this edit.
        ASSERT_TRUE(wait_until([&] { return GetForegroundWindow() == dialog && focus_of(dialog) == edit; }, 5000));
        // Selecting everything on each attempt also discards what a broken one left: after a stray
        // 16, typing gives 1600, not 161600.
        SendMessageW(edit, EM_SETSEL, 0, -1);
        // The whole entry is selected, so typing replaces it.
        ASSERT_TRUE(xdotool("type --delay 50 1600"));
        // xdotool can finish before the program has handled the keys, so the text is polled.
        typed = wait_until([&] { return text_of(edit) == L"1600"; }, 5000);
    }
    ASSERT_TRUE(typed) << narrow(text_of(edit));
    // The front may have been lost since the typing ended, and Enter would then go to another
    // window.
    SetForegroundWindow(dialog);
    ASSERT_TRUE(wait_until([&] { return GetForegroundWindow() == dialog; }, 5000));
    // Enter is the default button's: the dialog manager in the message loop turns it into OK.
    ASSERT_TRUE(xdotool("key Return"));
    EXPECT_TRUE(wait_until([&] { return !IsWindow(dialog); }, 5000));
    PostMessageW(hwnd, WM_CLOSE, 0, 0);
    EXPECT_EQ(app.wait_for_exit(), 0u);
    EXPECT_EQ(read_config(), std::string("reference_dpi = 1600\r\nunit = cm\r\ncalibration_distance_cm = 10\r\n"
                                         "mode = measurement\r\nrecording_key = 0x70\r\n"));
}

}  // namespace
}  // namespace vantrel::e2e

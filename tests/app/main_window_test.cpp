// Window creation, the main window procedure and the message loop, with the real graphics, menu
// and dialogs, in this process.
#include <gtest/gtest.h>

#include <windows.h>

#include <shellapi.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "app/app_test_support.h"
#include "app/dialogs.h"
#include "app/main_window.h"
#include "app/main_window_state.h"
#include "app/startup.h"
#include "app/stop_request.h"
#include "config/config_storage.h"
#include "core/recording.h"
#include "core/settings.h"
#include "render/frame.h"
#include "render/graphics_resources.h"
#include "resources/resource.h"
#include "support/handles.h"
#include "support/import_patch.h"
#include "support/stream_entries.h"

namespace vantrel {
namespace {

using testing::checked_commands;
using testing::narrow;
using testing::pump_pending;
using testing::pump_until;
using testing::window_text;

// Reads the record from the window's user data slot without checking it. GetWindowLongPtrW gives 0
// for a handle that is no longer a window, so the result is null after destruction; callers that
// dereference it need a live window.
MainWindowState* state_of(HWND hwnd) {
    return reinterpret_cast<MainWindowState*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
}

// Scale factors here are measured against 96 DPI, where one DIP is one pixel, so 96 is also the
// fallback.
UINT system_dpi() {
    const UINT dpi = GetDpiForSystem();
    return dpi != 0 ? dpi : 96;
}

// Takes a client size in DIPs and returns the outer size in pixels. At 144 DPI, 640 by 360 first
// becomes 960 by 540; AdjustWindowRectExForDpi then adds the borders, the caption and one menu row
// (the TRUE argument). It moves left and top below zero, so the size has to be taken as a
// difference.
SIZE frame_size_for_client(int width, int height, UINT dpi) {
    RECT rect{0, 0, MulDiv(width, static_cast<int>(dpi), 96), MulDiv(height, static_cast<int>(dpi), 96)};
    EXPECT_TRUE(AdjustWindowRectExForDpi(&rect, WS_OVERLAPPEDWINDOW, TRUE, 0, dpi));
    return SIZE{rect.right - rect.left, rect.bottom - rect.top};
}

// Holds one main window per test together with the settings model that window points to.
// GoogleTest builds a new fixture for each test, so no settings carry over from one to the next.
class MainWindow : public ::testing::Test {
protected:
    // Runs after a failed ASSERT as well, so a test may return early without cleaning up. The
    // IsWindow check is for the tests that have already destroyed their window.
    void TearDown() override {
        if (hwnd_ != nullptr && IsWindow(hwnd_)) {
            DestroyWindow(hwnd_);
        }
        // Destroying the window posts WM_QUIT; take it out of the queue.
        pump_pending();
    }

    // The model is filled before the window is created because the window's record keeps a pointer
    // to it. The handle is stored at once so that TearDown can find it; a second call in the same
    // test would overwrite it and leave the first window open.
    HWND create(const AppSettings& settings) {
        settings_ = make_settings_model(settings);
        hwnd_ = create_main_window(GetModuleHandleW(nullptr), &settings_);
        return hwnd_;
    }

    // Must stay at this address while the window lives: the record refers to this very object, so
    // a command sent to the window changes it and a test can read the result here.
    SettingsModel settings_{};
    HWND hwnd_ = nullptr;
};

TEST_F(MainWindow, is_created_with_its_class_title_client_size_and_attached_state) {
    const HWND hwnd = create(default_settings());
    ASSERT_NE(hwnd, nullptr);
    wchar_t class_name[64] = {};
    GetClassNameW(hwnd, class_name, 64);
    EXPECT_EQ(std::wstring(class_name), L"VantrelMainWindow");
    EXPECT_EQ(window_text(hwnd), L"Vantrel");
    EXPECT_EQ(static_cast<DWORD>(GetWindowLongPtrW(hwnd, GWL_STYLE)) & WS_OVERLAPPEDWINDOW, WS_OVERLAPPEDWINDOW);
    // The system adds WS_EX_WINDOWEDGE to framed windows on its own, so it is masked out; no other
    // extended style may be set.
    EXPECT_EQ(GetWindowLongPtrW(hwnd, GWL_EXSTYLE) & ~static_cast<LONG_PTR>(WS_EX_WINDOWEDGE), 0);

    const UINT dpi = system_dpi();
    RECT client{};
    ASSERT_TRUE(GetClientRect(hwnd, &client));
    // The starting client area is 1280 by 720 DIPs, scaled by the system DPI: at 144 DPI it is
    // 1920 by 1080 pixels.
    EXPECT_EQ(client.right, MulDiv(1280, static_cast<int>(dpi), 96));
    EXPECT_EQ(client.bottom, MulDiv(720, static_cast<int>(dpi), 96));
    EXPECT_NE(GetClassLongPtrW(hwnd, GCLP_HICON), 0);
    EXPECT_NE(GetClassLongPtrW(hwnd, GCLP_HICONSM), 0);

    const MainWindowState* state = state_of(hwnd);
    ASSERT_NE(state, nullptr);
    EXPECT_EQ(state->hwnd, hwnd);
    EXPECT_TRUE(state->attached);
    // The record holds no menu while the window does: ownership has moved to the window, which
    // destroys its menu together with itself.
    EXPECT_FALSE(state->menu);
    EXPECT_NE(GetMenu(hwnd), nullptr);
    EXPECT_EQ(state->settings, &settings_);
    EXPECT_EQ(state->dpi, GetDpiForWindow(hwnd) != 0 ? GetDpiForWindow(hwnd) : 96u);
    EXPECT_NE(state->graphics.d2d_factory, nullptr);
    EXPECT_NE(state->graphics.dwrite_factory, nullptr);
    EXPECT_EQ(std::wstring(state->key_name, static_cast<std::size_t>(state->key_name_length)), L"F1");
    EXPECT_EQ(state->key_badge_width, 48.0f);  // "F1" is narrower than 24 DIPs
}

// The icon's colour pixels, top row first, with its size.
struct IconPixels {
    // Sizes stay zero and bits stay empty whenever the icon cannot be read, so callers test
    // bits.empty() for failure.
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> bits;
};

// Reads the colour bitmap through a copy made by GetIconInfo. The icon itself stays the caller's;
// a null icon or a failed call gives the empty result.
IconPixels icon_pixels(HICON icon) {
    IconPixels out;
    ICONINFO info{};
    if (icon == nullptr || !GetIconInfo(icon, &info)) return out;
    BITMAP bitmap{};
    if (info.hbmColor != nullptr && GetObjectW(info.hbmColor, sizeof bitmap, &bitmap) != 0) {
        BITMAPINFO header{};
        header.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
        header.bmiHeader.biWidth = bitmap.bmWidth;
        // A negative height asks for rows from the top down. With 32 bits per pixel the rows need
        // no padding, so width times height words hold the picture exactly.
        header.bmiHeader.biHeight = -bitmap.bmHeight;
        header.bmiHeader.biPlanes = 1;
        header.bmiHeader.biBitCount = 32;
        header.bmiHeader.biCompression = BI_RGB;
        out.bits.resize(static_cast<std::size_t>(bitmap.bmWidth) * static_cast<std::size_t>(bitmap.bmHeight));
        const HDC screen = GetDC(nullptr);
        // GetDIBits returns the number of rows it copied. Anything short of the full height counts
        // as a failure, so that a partly filled buffer is not compared as if it were the picture.
        if (GetDIBits(screen, info.hbmColor, 0, static_cast<UINT>(bitmap.bmHeight), out.bits.data(), &header,
                      DIB_RGB_COLORS) == bitmap.bmHeight) {
            out.width = bitmap.bmWidth;
            out.height = bitmap.bmHeight;
        } else {
            out.bits.clear();
        }
        ReleaseDC(nullptr, screen);
    }
    // GetIconInfo creates both bitmaps for the caller, so they are deleted here on success and on
    // a failed read alike. The colour one is null for a monochrome icon.
    if (info.hbmColor != nullptr) DeleteObject(info.hbmColor);
    if (info.hbmMask != nullptr) DeleteObject(info.hbmMask);
    return out;
}

// The resource icon drawn at the size of `like`, loaded afresh (not shared).
IconPixels resource_icon_like(int resource, const IconPixels& like) {
    // `like` must have been read successfully: with a zero width or height LoadImageW chooses the
    // size itself, and the two pixel arrays could no longer be compared element by element.
    const auto icon = static_cast<HICON>(LoadImageW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(resource), IMAGE_ICON,
                                                    like.width, like.height, 0));
    IconPixels out = icon_pixels(icon);
    if (icon != nullptr) DestroyIcon(icon);
    return out;
}

// Compares the pixels, not the handles, since two loads of the same resource give different
// handles.
TEST_F(MainWindow, class_icons_are_the_large_and_the_small_icon) {
    const HWND hwnd = create(default_settings());
    ASSERT_NE(hwnd, nullptr);
    struct Case {
        const char* what;
        int index;
        int resource;
        // The picture that would appear if the two class slots had been swapped.
        int other;
    };
    const Case cases[] = {{"large", GCLP_HICON, IDI_VANTREL_LARGE, IDI_VANTREL_SMALL},
                          {"small", GCLP_HICONSM, IDI_VANTREL_SMALL, IDI_VANTREL_LARGE}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const IconPixels shown = icon_pixels(reinterpret_cast<HICON>(GetClassLongPtrW(hwnd, c.index)));
        // Checked before the loads below because they take their size from this picture.
        ASSERT_FALSE(shown.bits.empty());
        const IconPixels own = resource_icon_like(c.resource, shown);
        const IconPixels other = resource_icon_like(c.other, shown);
        ASSERT_FALSE(own.bits.empty());
        // The two pictures differ at this size, or the comparison below would prove nothing.
        ASSERT_NE(own.bits, other.bits);
        EXPECT_EQ(shown.bits, own.bits);
    }
}

// SetMenu with null detaches the bar without destroying it, so DestroyWindow no longer frees it.
// If the bar is still a menu afterwards, the record did not free it either.
TEST_F(MainWindow, leaves_a_menu_alone_once_the_window_owns_it) {
    const HWND hwnd = create(default_settings());
    ASSERT_NE(hwnd, nullptr);
    const HMENU bar = GetMenu(hwnd);
    ASSERT_NE(bar, nullptr);
    // Taken back from the window, the bar now outlives it unless the record still owns it too.
    ASSERT_TRUE(SetMenu(hwnd, nullptr));
    DestroyWindow(hwnd);
    EXPECT_TRUE(IsMenu(bar));
    // No window owns the bar any more, so the test has to destroy it.
    DestroyMenu(bar);
}

// Uses the factory's reference count as a probe for the record's lifetime, since the record itself
// cannot be read once it is deleted.
TEST_F(MainWindow, its_record_is_deleted_when_the_window_is_destroyed) {
    const HWND hwnd = create(default_settings());
    ASSERT_NE(hwnd, nullptr);
    // Keeps the library loaded for the last Release below, whatever the record frees.
    const test_support::UniqueModule d2d(LoadLibraryW(L"d2d1.dll"));
    ASSERT_TRUE(d2d);
    ID2D1Factory* factory = state_of(hwnd)->graphics.d2d_factory.Get();
    ASSERT_NE(factory, nullptr);
    // This reference keeps the pointer valid past the window's end. The Release below then returns
    // 0 exactly when nobody else holds the factory.
    factory->AddRef();
    DestroyWindow(hwnd);
    EXPECT_EQ(factory->Release(), 0u);  // the record's reference went with the record
}

// The fields of the one ShellExecuteExW call, copied while its strings were alive.
struct ShellCall {
    // Counted as well as copied, so that a second call would be noticed even if its fields were
    // the same.
    int count = 0;
    std::wstring verb, file, parameters;
};
ShellCall g_shell;

// Takes the place of ShellExecuteExW, so no Explorer window opens, and reports success. Null
// strings become a visible marker because a std::wstring must not be built from a null pointer.
BOOL WINAPI record_shell_execute(SHELLEXECUTEINFOW* info) {
    ++g_shell.count;
    g_shell.verb = info->lpVerb != nullptr ? info->lpVerb : L"<null>";
    g_shell.file = info->lpFile != nullptr ? info->lpFile : L"<null>";
    g_shell.parameters = info->lpParameters != nullptr ? info->lpParameters : L"<null>";
    return TRUE;
}

TEST_F(MainWindow, edit_configuration_command_opens_the_settings_folder_in_explorer) {
    const HWND hwnd = create(default_settings());
    ASSERT_NE(hwnd, nullptr);
    const test_support::ImportPatch patch("shell32.dll", "ShellExecuteExW",
                                          reinterpret_cast<void*>(&record_shell_execute));
    ASSERT_TRUE(patch.active());
    // The record is a global, so it is emptied right before the command; the expected count of 1
    // then covers this command alone.
    g_shell = ShellCall{};
    SendMessageW(hwnd, WM_COMMAND, MAKEWPARAM(1150, 0), 0);
    const std::optional<std::wstring> folder = config_directory();
    ASSERT_TRUE(folder.has_value());
    EXPECT_EQ(g_shell.count, 1);
    EXPECT_EQ(g_shell.verb, L"open");
    EXPECT_TRUE(g_shell.file.ends_with(L"\\explorer.exe")) << narrow(g_shell.file);
    // The folder goes in quotation marks so that a path with spaces, such as one below a user name
    // of two words, remains one argument.
    EXPECT_EQ(g_shell.parameters, L"\"" + *folder + L"\"");
}

TEST_F(MainWindow, loaded_settings_are_shown_and_move_the_menu_checks) {
    AppSettings settings = default_settings();
    settings.reference_dpi = 1234;
    settings.unit = OutputUnit::mm;
    settings.calibration_distance_cm = 25;
    settings.mode = MeasureMode::calibration;
    const HWND hwnd = create(settings);
    ASSERT_NE(hwnd, nullptr);
    const MainWindowState* state = state_of(hwnd);
    ASSERT_NE(state, nullptr);
    ASSERT_EQ(state->settings, &settings_);
    EXPECT_EQ(state->settings->values, settings);
    // 1234 is expected to select 1007, the command that opens the custom DPI dialog in other
    // tests, and 25 cm selects 1123. The model works out these ids from the values when it is
    // made.
    EXPECT_EQ(state->settings->reference_dpi_command, 1007u);
    EXPECT_EQ(state->settings->distance_command, 1123u);

    const HMENU bar = GetMenu(hwnd);
    // Each range must yield exactly one id, so this checks the new mark and also that no default
    // mark was left beside it.
    EXPECT_EQ(checked_commands(bar, 900, 901), std::vector<UINT>{901});
    EXPECT_EQ(checked_commands(bar, 1000, 1007), std::vector<UINT>{1007});
    EXPECT_EQ(checked_commands(bar, 1100, 1105), std::vector<UINT>{1102});
    EXPECT_EQ(checked_commands(bar, 1120, 1123), std::vector<UINT>{1123});
}

TEST_F(MainWindow, cannot_be_made_smaller_than_the_minimum_client_area) {
    const HWND hwnd = create(default_settings());
    ASSERT_NE(hwnd, nullptr);
    const UINT dpi = GetDpiForWindow(hwnd) != 0 ? GetDpiForWindow(hwnd) : 96;
    // Uses the window's own DPI, as the limit has to follow the monitor the window is on.
    const SIZE minimum = frame_size_for_client(640, 360, dpi);

    MINMAXINFO info{};
    // Starts at 1 by 1 so that a handler which left the structure untouched would fail the checks.
    info.ptMinTrackSize = POINT{1, 1};
    SendMessageW(hwnd, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&info));
    EXPECT_EQ(info.ptMinTrackSize.x, minimum.cx);
    EXPECT_EQ(info.ptMinTrackSize.y, minimum.cy);

    // Goes through a real resize as well: 100 by 100 is below the limit, and Windows asks the
    // window for its limits before applying the size.
    ASSERT_TRUE(SetWindowPos(hwnd, nullptr, 0, 0, 100, 100, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE));
    RECT rect{};
    GetWindowRect(hwnd, &rect);
    EXPECT_EQ(rect.right - rect.left, minimum.cx);
    EXPECT_EQ(rect.bottom - rect.top, minimum.cy);
}

TEST_F(MainWindow, dpi_change_takes_the_suggested_rectangle_and_asks_for_a_frame) {
    const HWND hwnd = create(default_settings());
    ASSERT_NE(hwnd, nullptr);
    MainWindowState* state = state_of(hwnd);
    state->needs_redraw = false;
    // 1200 by 940 pixels. The minimum client area at 144 DPI is 960 by 540, so the size limit does
    // not interfere and the rectangle must come out unchanged.
    RECT suggested{50, 60, 1250, 1000};
    // Both words carry the new DPI, 144 for a scale of 150 percent. The pointer to a local is fine
    // because SendMessageW returns only after the message has been handled.
    SendMessageW(hwnd, WM_DPICHANGED, MAKEWPARAM(144, 144), reinterpret_cast<LPARAM>(&suggested));
    EXPECT_EQ(state->dpi, 144u);
    EXPECT_TRUE(state->needs_redraw);
    RECT rect{};
    GetWindowRect(hwnd, &rect);
    EXPECT_EQ(rect.left, 50);
    EXPECT_EQ(rect.top, 60);
    EXPECT_EQ(rect.right, 1250);
    EXPECT_EQ(rect.bottom, 1000);
}

TEST_F(MainWindow, tracks_minimised_state_and_modal_size_move) {
    const HWND hwnd = create(default_settings());
    ASSERT_NE(hwnd, nullptr);
    ShowWindow(hwnd, SW_SHOWNORMAL);
    MainWindowState* state = state_of(hwnd);

    // The flag is cleared before each action in this test, so every check below proves that its
    // own action set it again.
    state->needs_redraw = false;
    ShowWindow(hwnd, SW_MINIMIZE);
    pump_pending();
    EXPECT_TRUE(state->minimized);
    EXPECT_TRUE(state->needs_redraw);

    state->needs_redraw = false;
    ShowWindow(hwnd, SW_RESTORE);
    pump_pending();
    EXPECT_FALSE(state->minimized);
    EXPECT_TRUE(state->needs_redraw);

    // Sent by hand, since a real drag would run a modal loop inside DefWindowProcW and hold up the
    // test.
    SendMessageW(hwnd, WM_ENTERSIZEMOVE, 0, 0);
    EXPECT_TRUE(state->in_size_move);
    // Cleared between the two messages, so the redraw request can be credited to the end of the
    // drag.
    state->needs_redraw = false;
    SendMessageW(hwnd, WM_EXITSIZEMOVE, 0, 0);
    EXPECT_FALSE(state->in_size_move);
    EXPECT_TRUE(state->needs_redraw);

    state->needs_redraw = false;
    SendMessageW(hwnd, WM_DISPLAYCHANGE, 32, MAKELPARAM(1600, 1000));
    EXPECT_TRUE(state->needs_redraw);
}

TEST_F(MainWindow, paints_nothing_itself_and_never_erases) {
    const HWND hwnd = create(default_settings());
    ASSERT_NE(hwnd, nullptr);
    ShowWindow(hwnd, SW_SHOWNORMAL);
    pump_pending();
    MainWindowState* state = state_of(hwnd);
    state->needs_redraw = false;
    InvalidateRect(hwnd, nullptr, FALSE);
    // UpdateWindow sends WM_PAINT straight to the window procedure when there is an update region,
    // so no message needs to be pumped here.
    UpdateWindow(hwnd);
    EXPECT_TRUE(state->needs_redraw);
    // The handler has to validate the window although it draws nothing: Windows keeps producing
    // WM_PAINT while an update region remains.
    EXPECT_FALSE(GetUpdateRect(hwnd, nullptr, FALSE));
    // A nonzero answer tells Windows that the background is dealt with, so it is not filled
    // between two frames.
    EXPECT_EQ(SendMessageW(hwnd, WM_ERASEBKGND, 0, 0), 1);
}

TEST_F(MainWindow, only_menu_commands_reach_the_command_handler) {
    const HWND hwnd = create(default_settings());
    ASSERT_NE(hwnd, nullptr);
    // High word 1: an accelerator; it goes to DefWindowProcW.
    SendMessageW(hwnd, WM_COMMAND, MAKEWPARAM(901, 1), 0);
    EXPECT_EQ(settings_.values.mode, MeasureMode::measurement);
    // The same id with high word 0. Only the source differs from the message before, so an unknown
    // id cannot be the reason why the first one had no effect.
    SendMessageW(hwnd, WM_COMMAND, MAKEWPARAM(901, 0), 0);
    EXPECT_EQ(settings_.values.mode, MeasureMode::calibration);
}

// The save step is a plain function pointer and cannot carry captured state, so the calls are
// collected in a global that the test empties first.
std::vector<AppSettings> g_saved;
// Replaces save_config in the record, so the test writes no configuration, and reports success to
// the caller.
bool record_save(const AppSettings& settings) noexcept {
    g_saved.push_back(settings);
    return true;
}

TEST_F(MainWindow, an_ending_session_saves_the_settings_as_the_exit_does_and_nothing_else) {
    const HWND hwnd = create(default_settings());
    ASSERT_NE(hwnd, nullptr);
    pump_pending();
    MainWindowState* state = state_of(hwnd);
    // Checks the normal wiring before the next line replaces it.
    EXPECT_EQ(state->save_settings, &save_config);
    state->save_settings = record_save;
    g_saved.clear();
    SendMessageW(hwnd, WM_COMMAND, MAKEWPARAM(901, 0), 0);  // Calibration
    const AppSettings changed = settings_.values;
    ASSERT_NE(changed, default_settings());

    // The query only asks whether the session may end. It is answered with TRUE but must not save,
    // as another program can still refuse.
    EXPECT_EQ(SendMessageW(hwnd, WM_QUERYENDSESSION, 0, ENDSESSION_LOGOFF), TRUE);
    SendMessageW(hwnd, WM_ENDSESSION, FALSE, ENDSESSION_LOGOFF);  // another program refused
    EXPECT_TRUE(g_saved.empty());

    // A wParam of TRUE means the session really is ending. The process may be terminated once this
    // message returns, so the save has to happen inside the handler.
    SendMessageW(hwnd, WM_ENDSESSION, TRUE, 0);
    ASSERT_EQ(g_saved.size(), 1u);
    EXPECT_EQ(g_saved[0], changed);
    EXPECT_TRUE(IsWindow(hwnd));
    MSG quit{};
    // Looks without removing: the window must neither close nor post WM_QUIT here, since Windows
    // ends the process itself.
    EXPECT_FALSE(PeekMessageW(&quit, nullptr, WM_QUIT, WM_QUIT, PM_NOREMOVE));
    EXPECT_EQ(settings_.values, changed);
}

std::vector<HWND> g_destroyed;

// For this code wparam is the window about to be destroyed, so the list follows the order in which
// destruction begins. A nonzero return would block the destruction, so the result of
// CallNextHookEx is passed on.
LRESULT CALLBACK record_destroy(int code, WPARAM wparam, LPARAM lparam) {
    if (code == HCBT_DESTROYWND) {
        g_destroyed.push_back(reinterpret_cast<HWND>(wparam));
    }
    return CallNextHookEx(nullptr, code, wparam, lparam);
}

// The main window owns dialogs that Windows would otherwise destroy as part of its own
// destruction. The hook shows that they go first, while the main window still exists.
TEST_F(MainWindow, closing_destroys_the_dialogs_before_the_window_and_requests_the_stop) {
    const HWND hwnd = create(default_settings());
    ASSERT_NE(hwnd, nullptr);
    SendMessageW(hwnd, WM_COMMAND, MAKEWPARAM(1200, 0), 0);
    SendMessageW(hwnd, WM_COMMAND, MAKEWPARAM(1007, 0), 0);
    const MainWindowState* state = state_of(hwnd);
    const HWND about = state->about_dialog;
    const HWND custom = state->custom_dpi_dialog;
    ASSERT_NE(about, nullptr);
    ASSERT_NE(custom, nullptr);

    g_destroyed.clear();
    // Limited to this thread, and its procedure lies in this process, so no module handle is
    // needed.
    const HHOOK hook = SetWindowsHookExW(WH_CBT, record_destroy, nullptr, GetCurrentThreadId());
    ASSERT_NE(hook, nullptr);
    SendMessageW(hwnd, WM_CLOSE, 0, 0);
    UnhookWindowsHookEx(hook);

    EXPECT_FALSE(IsWindow(hwnd));
    EXPECT_FALSE(IsWindow(about));
    EXPECT_FALSE(IsWindow(custom));
    std::vector<HWND> order;
    // Child controls and helper windows are destroyed too and reach the hook, so only the three
    // windows of interest are kept, in their order.
    for (const HWND window : g_destroyed) {
        if (window == about || window == custom || window == hwnd) {
            order.push_back(window);
        }
    }
    EXPECT_EQ(order, (std::vector<HWND>{about, custom, hwnd}));
    // This is the request shared by the whole process. The loop tests further down pass a
    // StopRequest of their own, so they do not depend on it.
    EXPECT_TRUE(process_stop_request().stop_requested());
    MSG quit{};
    EXPECT_TRUE(PeekMessageW(&quit, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
    EXPECT_EQ(quit.wParam, 0u);
}

// A main window of this process (other processes of the session may have their own).
HWND own_main_window() {
    HWND found = nullptr;
    EnumThreadWindows(
        GetCurrentThreadId(),
        [](HWND window, LPARAM parameter) -> BOOL {
            wchar_t class_name[64] = {};
            GetClassNameW(window, class_name, 64);
            if (std::wstring(class_name) == kMainWindowClassName) {
                *reinterpret_cast<HWND*>(parameter) = window;
                // Stops at the first match; with no match `found` stays null.
                return FALSE;
            }
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&found));
    return found;
}

// Shared by the cases below, each of which sets it back to zero.
int g_failure_reports = 0;
void count_failure_report() noexcept { ++g_failure_reports; }
// The two failing steps match the signatures of the real ones: graphics reports failure through
// its HRESULT, the menu through a null handle.
HRESULT failing_graphics(MainWindowState&) noexcept { return E_NOINTERFACE; }
HMENU failing_menu() noexcept { return nullptr; }

TEST_F(MainWindow, failed_creation_steps_leave_no_window_behind) {
    SettingsModel settings = make_settings_model(default_settings());
    struct Case {
        const char* name;
        WindowCreationSteps steps;
        // Expected number of failure reports: a graphics failure is reported once, a menu failure
        // not at all.
        int reports;
    };
    // Each case replaces one step and keeps the other real, so the result can be traced to that
    // step. The reporter is replaced in both, or a dialog would block the test.
    const WindowCreationSteps real = default_window_creation_steps();
    const Case cases[] = {
        {"graphics", {failing_graphics, real.build_menu, count_failure_report}, 1},
        {"menu", {real.create_graphics, failing_menu, count_failure_report}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        g_failure_reports = 0;
        EXPECT_EQ(create_main_window_with(GetModuleHandleW(nullptr), &settings, c.steps), nullptr);
        EXPECT_EQ(g_failure_reports, c.reports);
        // A null result alone would not show that a half-built window had been destroyed, so the
        // thread's windows are searched as well.
        EXPECT_EQ(own_main_window(), nullptr);
    }
    // With all steps real, missing settings alone must make creation fail.
    EXPECT_EQ(create_main_window_with(GetModuleHandleW(nullptr), nullptr, real), nullptr);
}

// Texts of every window of this process titled "Vantrel" that is not the main window.
std::vector<std::wstring> failure_message_texts(HWND& message) {
    std::vector<std::wstring> texts;
    message = nullptr;
    // Each search resumes behind the window found last, because another program or the main window
    // may carry the same title.
    for (HWND window = FindWindowExW(nullptr, nullptr, nullptr, L"Vantrel"); window != nullptr;
         window = FindWindowExW(nullptr, window, nullptr, L"Vantrel")) {
        DWORD process = 0;
        GetWindowThreadProcessId(window, &process);
        wchar_t class_name[64] = {};
        GetClassNameW(window, class_name, 64);
        // #32770 is the system's dialog class. The process id rules out another running instance,
        // and the visibility test skips a dialog that is not on screen yet.
        if (process == GetCurrentProcessId() && std::wstring(class_name) == L"#32770" && IsWindowVisible(window)) {
            message = window;
            break;
        }
    }
    if (message == nullptr) {
        return texts;
    }
    // EnumChildWindows also visits the children of children, so controls nested inside the dialog
    // are covered.
    EnumChildWindows(
        message,
        [](HWND child, LPARAM parameter) -> BOOL {
            reinterpret_cast<std::vector<std::wstring>*>(parameter)->push_back(window_text(child));
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&texts));
    return texts;
}

// The dialog blocks the thread that shows it, so a second thread looks for it, copies its texts
// and closes it; show_startup_failure then returns.
TEST(StartupFailure, shows_the_task_dialog_with_title_instruction_and_content) {
    std::vector<std::wstring> texts;
    bool found = false;
    std::thread watcher([&] {
        // Limits the search to 20 seconds, so the watcher thread ends even if no dialog appears.
        const ULONGLONG end = GetTickCount64() + 20000;
        while (GetTickCount64() < end) {
            HWND message = nullptr;
            std::vector<std::wstring> seen = failure_message_texts(message);
            // The dialog can be found before its controls exist. In that case the texts are empty
            // and the next round, 20 ms later, tries again.
            if (message != nullptr && !seen.empty()) {
                texts = seen;
                found = true;
                // Posted rather than sent, so the watcher does not wait for the dialog to finish
                // closing.
                PostMessageW(message, WM_CLOSE, 0, 0);
                return;
            }
            Sleep(20);
        }
    });
    show_startup_failure();
    // The watcher writes `texts` and `found` without a lock; they may be read only after this
    // join.
    watcher.join();
    ASSERT_TRUE(found);
    // Searches for a part of the text, since one control may hold more than the sentence looked
    // for.
    auto has = [&](const std::wstring& text) {
        for (const std::wstring& t : texts) {
            if (t.find(text) != std::wstring::npos) {
                return true;
            }
        }
        return false;
    };
    EXPECT_TRUE(has(L"Vantrel could not start."));
    EXPECT_TRUE(has(L"Direct2D or DirectWrite could not be initialized."));
}

TEST(KeyName, named_key_uses_the_layout_name_and_a_key_without_scan_code_the_fallback) {
    // A session of 1,000 passes is too large for the stack.
    const auto state_owner = std::make_unique<MainWindowState>();
    MainWindowState& state = *state_owner;
    fill_key_name(state, 0x70);
    EXPECT_EQ(std::wstring(state.key_name, static_cast<std::size_t>(state.key_name_length)), L"F1");
    EXPECT_EQ(state.key_name[state.key_name_length], L'\0');
    // Two codes without a scan code. The assertion states that precondition: if the active layout
    // had one for them, the fallback would not be what is tested.
    for (const std::uint16_t key : {0x07, 0xFF}) {
        ASSERT_EQ(MapVirtualKeyW(key, MAPVK_VK_TO_VSC_EX), 0u) << key;
        fill_key_name(state, key);
        const std::wstring expected = key == 0x07 ? L"VK 0x07" : L"VK 0xFF";
        // Read up to the terminator here and by length above, so both ways of finding the end of
        // the name are covered.
        EXPECT_EQ(std::wstring(state.key_name), expected);
        // "VK 0x07" has seven characters: two letters, a space and four for the number.
        EXPECT_EQ(state.key_name_length, 7);
    }
}

// The rule is max(width + 24, 48). A name 20 DIPs wide would give 44 and is raised to 48, while
// one of 30 gives 54, so widths up to 24 all end at 48.
TEST(KeyName, badge_width_is_the_name_width_plus_24_but_at_least_48) {
    // A session of 1,000 passes is too large for the stack.
    const auto state_owner = std::make_unique<MainWindowState>();
    MainWindowState& state = *state_owner;
    // Measuring text needs the DirectWrite factory, which a record made without a window does not
    // have yet.
    ASSERT_TRUE(SUCCEEDED(create_device_independent_resources(state.graphics)));
    fill_key_name(state, 0x70);
    measure_key_badge(state);
    EXPECT_EQ(state.key_badge_width, 48.0f);

    fill_key_name(state, 0x07);  // "VK 0x07" is wider than 24 DIPs at 14 DIPs
    measure_key_badge(state);
    EXPECT_GT(state.key_badge_width, 48.0f);
    EXPECT_TRUE(std::isfinite(state.key_badge_width));
    const float wide = state.key_badge_width;
    // The text and its length are shortened together, as they describe the same name. The second
    // measurement must replace the wider value, not keep the larger one.
    state.key_name[2] = L'\0';
    state.key_name_length = 2;  // "VK"
    measure_key_badge(state);
    EXPECT_EQ(state.key_badge_width, 48.0f);
    EXPECT_GT(wide, state.key_badge_width);

    // A session of 1,000 passes is too large for the stack.

    const auto without_graphics_owner = std::make_unique<MainWindowState>();

    MainWindowState& without_graphics = *without_graphics_owner;
    // Without a DirectWrite factory nothing can be measured, and the badge falls back to its
    // minimum width.
    measure_key_badge(without_graphics);
    EXPECT_EQ(without_graphics.key_badge_width, 48.0f);
}

// --- The message loop, with its own stop request, recording state and sound recorder ---

constinit RecordingState g_loop_recording;
constinit InputHandoff g_loop_input;
std::vector<std::uint32_t> g_sounds;
// Passed to the loop as its sound player: nothing is heard, and the order of the sounds shows the
// order of starts and stops.
void record_sound(std::uint32_t type) noexcept { g_sounds.push_back(type); }

// Ends a loop that nothing else has ended. No test expects 99, so the timeout appears as a wrong
// exit code instead of a hang.
void CALLBACK give_up(HWND, UINT, UINT_PTR, DWORD) { PostQuitMessage(99); }

// Adds what the loop needs to the window fixture. Recording state, input and sounds are globals
// because plain callbacks have to reach them, so they are put back before each test.
class MessageLoop : public MainWindow {
protected:
    // The queue is emptied first: a WM_QUIT left over from an earlier test would end the next loop
    // at once. Input still queued would likewise count as key presses of the new test.
    void SetUp() override {
        pump_pending();
        g_sounds.clear();
        g_loop_recording.recording = false;
        g_loop_recording.total_x = 0.0;
        g_loop_recording.total_y = 0.0;
        test_support::discard_queued(g_loop_input.stream);
    }
    // Runs the loop with `act` called from a thread timer every period_ms until something quits
    // it (99 after a minute); returns its exit code.
    int run_loop_with_timer(HWND hwnd, TIMERPROC act, UINT period_ms) {
        // With no window, SetTimer ignores the given id and returns a new one, which is needed to
        // stop the timer. DispatchMessageW calls the function, so it also runs inside nested
        // loops.
        const UINT_PTR timer = SetTimer(nullptr, 0, period_ms, act);
        const UINT_PTR deadline = SetTimer(nullptr, 0, 60000, give_up);
        const int exit_code =
            run_message_loop_with(hwnd, settings_, stop_, g_loop_recording, g_loop_input, record_sound);
        // A callback may already have stopped its own timer; KillTimer then merely fails.
        KillTimer(nullptr, timer);
        KillTimer(nullptr, deadline);
        return exit_code;
    }

    // New for every test, so a stop requested in one does not end the loop of another.
    StopRequest stop_;
};

TEST_F(MessageLoop, dialog_messages_are_not_dispatched_twice_and_every_message_gets_a_step) {
    const HWND hwnd = create(default_settings());
    ASSERT_NE(hwnd, nullptr);
    ShowWindow(hwnd, SW_SHOWNORMAL);
    SendMessageW(hwnd, WM_COMMAND, MAKEWPARAM(1007, 0), 0);
    const HWND dialog = state_of(hwnd)->custom_dpi_dialog;
    ASSERT_NE(dialog, nullptr);
    const HWND edit = GetDlgItem(dialog, 1000);
    // Handles the messages from opening the dialog first, so the loop below meets only what this
    // test posts.
    pump_pending();
    ASSERT_EQ(window_text(edit), L"800");

    test_support::push_press(g_loop_input.stream, 0x70, 0x3B);
    // If the message were handled by the dialog and then dispatched again, the edit would read
    // "55".
    PostMessageW(edit, WM_CHAR, L'5', 1);
    // Posted like an ordinary message, so it is taken after the WM_CHAR before it. PostQuitMessage
    // takes an int and could not carry a value above 32 bits.
    PostThreadMessageW(GetCurrentThreadId(), WM_QUIT, static_cast<WPARAM>(0x100000007ull), 0);

    const int exit_code = run_message_loop_with(hwnd, settings_, stop_, g_loop_recording, g_loop_input, record_sound);

    EXPECT_EQ(exit_code, 7);  // the low 32 bits of WM_QUIT's wParam
    EXPECT_EQ(window_text(edit), L"5");  // the selected "800" replaced once
    EXPECT_TRUE(g_loop_recording.recording);
    EXPECT_EQ(g_sounds, std::vector<std::uint32_t>{kStartSound});
}

TEST_F(MessageLoop, recording_key_is_read_from_the_settings_at_every_step) {
    const HWND hwnd = create(default_settings());
    ASSERT_NE(hwnd, nullptr);
    pump_pending();
    settings_.values.recording_key = 0xA0;  // left Shift, as config.ini could say
    // Left Shift starts and stops; F1 and right Shift between them change nothing.
    test_support::push_press(g_loop_input.stream, 0xA0, 0x2A);
    test_support::push_press(g_loop_input.stream, 0x70, 0x3B);
    test_support::push_press(g_loop_input.stream, 0xA1, 0x36);
    test_support::push_press(g_loop_input.stream, 0xA0, 0x2A);
    PostMessageW(hwnd, WM_APP, 0, 0);  // WM_QUIT alone would end the loop before any step
    PostThreadMessageW(GetCurrentThreadId(), WM_QUIT, 0, 0);
    EXPECT_EQ(run_message_loop_with(hwnd, settings_, stop_, g_loop_recording, g_loop_input, record_sound), 0);
    EXPECT_FALSE(g_loop_recording.recording);
    // Two sounds for four presses: 0x40 at the start and 0x10 at the stop. A reaction to F1 or
    // right Shift would have added more.
    EXPECT_EQ(g_sounds, (std::vector<std::uint32_t>{0x40, 0x10}));

    // A key changed while the program runs counts from the next step on.
    g_sounds.clear();
    // Changed directly in the model the loop was given. The left Shift press queued next no longer
    // counts, and the F1 press behind it starts a recording, so a single start sound is expected.
    settings_.values.recording_key = 0x70;
    test_support::push_press(g_loop_input.stream, 0xA0, 0x2A);
    test_support::push_press(g_loop_input.stream, 0x70, 0x3B);
    PostMessageW(hwnd, WM_APP, 0, 0);
    PostThreadMessageW(GetCurrentThreadId(), WM_QUIT, 0, 0);
    EXPECT_EQ(run_message_loop_with(hwnd, settings_, stop_, g_loop_recording, g_loop_input, record_sound), 0);
    EXPECT_TRUE(g_loop_recording.recording);
    EXPECT_EQ(g_sounds, std::vector<std::uint32_t>{0x40});
}

TEST_F(MessageLoop, a_stop_request_ends_the_loop_before_the_next_message) {
    const HWND hwnd = create(default_settings());
    ASSERT_NE(hwnd, nullptr);
    pump_pending();
    // Requested before the loop starts, so its first check must already end it with exit code 0.
    stop_.request_stop();
    PostMessageW(hwnd, WM_APP, 0, 0);
    EXPECT_EQ(run_message_loop_with(hwnd, settings_, stop_, g_loop_recording, g_loop_input, record_sound), 0);
    MSG msg{};
    // The message is still in the queue, which proves that the loop left without taking it.
    EXPECT_TRUE(PeekMessageW(&msg, hwnd, WM_APP, WM_APP, PM_REMOVE));
}

// A timer callback gets no pointer of its own, so it finds the window through this global.
HWND g_frame_window = nullptr;

// A render target together with a cleared redraw flag means that a frame has been drawn. Until
// then the callback does nothing and is called again by its timer.
void CALLBACK quit_after_first_frame(HWND, UINT, UINT_PTR, DWORD) {
    const MainWindowState* state = state_of(g_frame_window);
    if (state != nullptr && state->graphics.device.render_target != nullptr && !state->needs_redraw) {
        PostQuitMessage(3);
    }
}

TEST_F(MessageLoop, draws_a_frame_on_the_frame_timer) {
    const HWND hwnd = create(default_settings());
    ASSERT_NE(hwnd, nullptr);
    ShowWindow(hwnd, SW_SHOWNORMAL);
    g_frame_window = hwnd;
    EXPECT_EQ(run_loop_with_timer(hwnd, quit_after_first_frame, 20), 3);
}

TEST_F(MessageLoop, window_procedure_runs_the_lent_step_on_frame_ticks_only) {
    const HWND hwnd = create(default_settings());
    ASSERT_NE(hwnd, nullptr);
    KillTimer(hwnd, FRAME_TIMER_ID);  // ticks are sent by hand here
    pump_pending();
    MainWindowState* state = state_of(hwnd);
    ASSERT_EQ(state->step.recording, nullptr);  // lent only while a loop runs
    test_support::push_press(g_loop_input.stream, 0x70, 0x3B);
    // With no step lent, the tick must leave the press in the stream. It is this same press that
    // starts the recording further down.
    SendMessageW(hwnd, WM_TIMER, FRAME_TIMER_ID, 0);
    EXPECT_FALSE(g_loop_recording.recording);

    state->step = RecordingStepParts{&g_loop_recording, &g_loop_input, record_sound};
    // Minimised, the ticks draw nothing: needs_redraw shows what each step found.
    state->minimized = true;
    state->needs_redraw = false;
    // A timer with another id must not run the step, although the parts are lent now and a press
    // is waiting.
    SendMessageW(hwnd, WM_TIMER, FRAME_TIMER_ID + 1, 0);
    EXPECT_FALSE(g_loop_recording.recording);
    SendMessageW(hwnd, WM_TIMER, FRAME_TIMER_ID, 0);
    EXPECT_TRUE(g_loop_recording.recording);
    EXPECT_TRUE(state->needs_redraw);  // the next frame that may be drawn shows it

    state->needs_redraw = false;
    SendMessageW(hwnd, WM_TIMER, FRAME_TIMER_ID, 0);
    EXPECT_FALSE(state->needs_redraw);  // nothing new
    // Movement during a recording has to ask for a frame, unlike the empty tick before it. These
    // counts are also the totals expected after the stop.
    test_support::push_motion(g_loop_input.stream, 40, -30);
    SendMessageW(hwnd, WM_TIMER, FRAME_TIMER_ID, 0);
    EXPECT_TRUE(state->needs_redraw);
    test_support::push_press(g_loop_input.stream, 0x70, 0x3B);
    SendMessageW(hwnd, WM_TIMER, FRAME_TIMER_ID, 0);
    EXPECT_FALSE(g_loop_recording.recording);
    EXPECT_EQ(g_loop_recording.total_x, 40.0);
    EXPECT_EQ(g_loop_recording.total_y, -30.0);
    EXPECT_EQ(g_sounds, (std::vector<std::uint32_t>{kStartSound, kStopSound}));
    // Takes the parts back, as the loop does when it ends, before TearDown destroys the window.
    state->step = RecordingStepParts{};
}

TEST_F(MessageLoop, a_whole_recording_found_in_one_step_keeps_only_what_came_between_its_presses) {
    const HWND hwnd = create(default_settings());
    ASSERT_NE(hwnd, nullptr);
    KillTimer(hwnd, FRAME_TIMER_ID);
    pump_pending();
    MainWindowState* state = state_of(hwnd);
    // The store must start empty for newest(0) below to be the pass made by this test.
    ASSERT_TRUE(state->session.store().empty());
    // As the stream holds it after a UI thread held up for the whole recording.
    test_support::push_motion(g_loop_input.stream, -500, 7, 100);
    // The last argument is the time of the read. Between the presses at 1000 and 3000 lie (30, 5)
    // and (10, 0), which add up to (40, 5); (-500, 7) before and (99, 99) after must be left out.
    test_support::push_press(g_loop_input.stream, 0x70, 0x3B, 1000);
    test_support::push_motion(g_loop_input.stream, 30, 5, 1500);
    test_support::push_motion(g_loop_input.stream, 10, 0, 2000);
    test_support::push_press(g_loop_input.stream, 0x70, 0x3B, 3000);
    test_support::push_motion(g_loop_input.stream, 99, 99, 3500);
    // The last value is the number of time units per second: from 1000 to 3000 is 2000 units, or
    // 2.0 seconds.
    state->step = RecordingStepParts{&g_loop_recording, &g_loop_input, record_sound, 1000};
    // Minimised, so the tick only steps and the flag shows what the step asked for.
    state->minimized = true;
    state->needs_redraw = false;
    SendMessageW(hwnd, WM_TIMER, FRAME_TIMER_ID, 0);
    // Taken back before the checks, since a failed ASSERT would leave the test early.
    state->step = RecordingStepParts{};

    EXPECT_FALSE(g_loop_recording.recording);
    EXPECT_EQ(g_loop_recording.total_x, 40.0);
    EXPECT_EQ(g_loop_recording.total_y, 5.0);
    EXPECT_EQ(g_sounds, (std::vector<std::uint32_t>{kStartSound, kStopSound}));
    ASSERT_EQ(state->session.store().size(), 1u);
    const Pass& pass = state->session.store().newest(0);
    EXPECT_EQ(pass.total_x, 40.0);
    EXPECT_EQ(pass.total_y, 5.0);
    // Counts the two movements between the presses, not the presses or the movements outside them.
    EXPECT_EQ(pass.report_count, 2u);
    EXPECT_DOUBLE_EQ(pass.duration_seconds, 2.0) << "from the start press's read to the stop press's";
    EXPECT_TRUE(state->needs_redraw);
}

// True once a render target exists and no redraw is pending, so whatever the last step found is on
// screen. Null safe for a window without a record.
bool frame_shows_everything(HWND hwnd) {
    const MainWindowState* state = state_of(hwnd);
    return state != nullptr && state->graphics.device.render_target != nullptr && !state->needs_redraw;
}

// Stands in for a modal loop (a menu, a dialog's or a message box's loop): dispatches the
// thread's messages itself, so the message loop's own step and frame do not run until it
// returns. Its frame ticks draw what their steps found, so the window shows the recording.
HWND g_modal_owner = nullptr;
// Set at the end of the callback, so the test can tell that the whole sequence ran.
bool g_modal_done = false;

// Makes a recording step by step while the message loop is held inside this call. It uses EXPECT
// and not ASSERT, so a failed check still reaches PostQuitMessage and the loop ends.
void CALLBACK run_modal_recording(HWND, UINT, UINT_PTR timer, DWORD) {
    // Has to come first: pump_until dispatches timer messages, so a timer still running would call
    // this function again from within itself.
    KillTimer(nullptr, timer);
    const HWND hwnd = g_modal_owner;
    const MainWindowState* state = state_of(hwnd);
    // The running loop must have lent its own parts to the window; without them the frame ticks
    // could not step the recording here.
    EXPECT_EQ(state->step.recording, &g_loop_recording);
    EXPECT_EQ(state->step.input, &g_loop_input);
    const auto drawn = [hwnd] { return frame_shows_everything(hwnd); };
    test_support::push_press(g_loop_input.stream, 0x70, 0x3B);
    EXPECT_TRUE(pump_until([] { return g_loop_recording.recording; }));
    EXPECT_TRUE(pump_until(drawn)) << "the start is not drawn";
    test_support::push_motion(g_loop_input.stream, 100, 0);
    // Waits until the count has arrived before adding more, so the movement is spread over several
    // ticks and a count lost or added twice between them would show.
    EXPECT_TRUE(pump_until([] { return g_loop_recording.total_x == 100.0; }));
    EXPECT_TRUE(pump_until(drawn)) << "the movement is not drawn";
    test_support::push_motion(g_loop_input.stream, 50, 20);
    // 100 from the first movement plus 50 from the second. The stop press is pushed only after
    // both have been counted.
    EXPECT_TRUE(pump_until([] { return g_loop_recording.total_x == 150.0; }));
    test_support::push_press(g_loop_input.stream, 0x70, 0x3B);
    EXPECT_TRUE(pump_until([] { return !g_loop_recording.recording; }));
    EXPECT_TRUE(pump_until(drawn)) << "the stop is not drawn";
    g_modal_done = true;
    PostQuitMessage(5);
}

TEST_F(MessageLoop, a_recording_made_inside_a_modal_loop_keeps_every_count_and_is_drawn) {
    const HWND hwnd = create(default_settings());
    ASSERT_NE(hwnd, nullptr);
    ShowWindow(hwnd, SW_SHOWNORMAL);
    g_modal_owner = hwnd;
    g_modal_done = false;
    EXPECT_EQ(run_loop_with_timer(hwnd, run_modal_recording, 10), 5);
    EXPECT_TRUE(g_modal_done);
    EXPECT_FALSE(g_loop_recording.recording);
    // The totals are 100 + 50 and 0 + 20, unchanged by the end of the nested loop.
    EXPECT_EQ(g_loop_recording.total_x, 150.0);
    EXPECT_EQ(g_loop_recording.total_y, 20.0);
    EXPECT_EQ(g_sounds, (std::vector<std::uint32_t>{kStartSound, kStopSound}));
    // Taken back when the loop ends: the parts were the loop's.
    EXPECT_EQ(state_of(hwnd)->step.recording, nullptr);
    EXPECT_EQ(state_of(hwnd)->step.input, nullptr);
}

}  // namespace
}  // namespace vantrel

// End-to-end tests of the real vantrel.exe under Wine, driven from outside as a user or an
// automation client would: the process is started, its windows are found and sent commands,
// keys and pointer motion come from the X server (xdotool), and results are judged from the
// saved config.ini, the dialogs and screenshots of the display.
#include <windows.h>

#include <knownfolders.h>
#include <shlobj.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "app/app_test_support.h"
#include "render/page_layout.h"

namespace vantrel {
namespace {

using testing::narrow;
using testing::wine_path;
using testing::window_text;

constexpr DWORD kWindowTimeoutMs = 60000;  // the first frame under Mesa can take seconds
constexpr DWORD kExitTimeoutMs = 30000;
constexpr DWORD kScreenTimeoutMs = 60000;  // also waits out other tests' windows in front

constexpr char kDefaultConfig[] =
    "reference_dpi = 800\r\n"
    "unit = cm\r\n"
    "calibration_distance_cm = 10\r\n"
    "mode = measurement\r\n"
    "recording_key = 0x70\r\n";

// --- config.ini in the prefix's local application data ---

std::wstring config_folder() {
    PWSTR path = nullptr;
    std::wstring folder;
    if (SUCCEEDED(SHGetKnownFolderPath(FOLDERID_LocalAppData, 0, nullptr, &path))) {
        folder = std::wstring(path) + L"\\Vantrel";
    }
    CoTaskMemFree(path);
    return folder;
}

std::wstring config_file() { return config_folder() + L"\\config.ini"; }

std::vector<std::wstring> config_folder_names() {
    std::vector<std::wstring> names;
    WIN32_FIND_DATAW found{};
    const HANDLE search = FindFirstFileW((config_folder() + L"\\*").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) {
        return names;
    }
    do {
        const std::wstring name = found.cFileName;
        if (name != L"." && name != L"..") {
            names.push_back(name);
        }
    } while (FindNextFileW(search, &found));
    FindClose(search);
    return names;
}

void remove_config_folder() {
    for (const std::wstring& name : config_folder_names()) {
        DeleteFileW((config_folder() + L"\\" + name).c_str());
    }
    RemoveDirectoryW(config_folder().c_str());
}

void write_config(const std::string& text) {
    CreateDirectoryW(config_folder().c_str(), nullptr);
    const HANDLE file =
        CreateFileW(config_file().c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    DWORD written = 0;
    WriteFile(file, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
    CloseHandle(file);
    ASSERT_EQ(written, text.size());
}

std::optional<std::string> read_file(const std::wstring& path) {
    const HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                    nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        return std::nullopt;
    }
    std::string bytes;
    char buffer[65536];
    DWORD read = 0;
    while (ReadFile(file, buffer, sizeof buffer, &read, nullptr) && read > 0) {
        bytes.append(buffer, read);
    }
    CloseHandle(file);
    return bytes;
}

std::optional<std::string> read_config() { return read_file(config_file()); }

// --- programs of the host: xdotool and ImageMagick's import ---

std::string artifacts_folder() {
    const char* folder = std::getenv("VANTREL_ARTIFACTS");
    return folder != nullptr ? folder : "/tmp";
}

// Runs a command line of the host through /bin/sh and waits for it. Wine starts Unix programs
// without a handle to wait on, so the shell leaves the exit status in a file; `timeout` makes
// sure nothing lingers after a deadline.
bool run_host(const std::string& command, int timeout_seconds = 30) {
    static int counter = 0;
    const std::string status = artifacts_folder() + "/host-" + std::to_string(GetCurrentProcessId()) + "-" +
                               std::to_string(++counter) + ".status";
    const std::string script = "timeout " + std::to_string(timeout_seconds) + " " + command + "; echo $? > " +
                               status + ".tmp; mv " + status + ".tmp " + status;
    std::wstring line = L"/bin/sh -c \"" + std::wstring(script.begin(), script.end()) + L"\"";
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION process{};
    if (!CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process)) {
        ADD_FAILURE() << "cannot start " << command;
        return false;
    }
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    const std::wstring status_file = wine_path(status.c_str());
    std::optional<std::string> code;
    const ULONGLONG end = GetTickCount64() + static_cast<ULONGLONG>(timeout_seconds + 5) * 1000;
    while (!(code = read_file(status_file)) && GetTickCount64() < end) {
        Sleep(10);
    }
    DeleteFileW(status_file.c_str());
    if (!code) {
        ADD_FAILURE() << "no end of " << command;
        return false;
    }
    return code->rfind("0\n", 0) == 0;
}

bool xdotool(const std::string& arguments) { return run_host("/usr/bin/xdotool " + arguments); }

struct Rgb {
    int r, g, b;
};

struct Screenshot {
    int width = 0;
    int height = 0;
    std::vector<unsigned char> pixels;  // RGB rows

    Rgb at(int x, int y) const {
        if (x < 0 || y < 0 || x >= width || y >= height) {
            return {-1, -1, -1};
        }
        const unsigned char* p = pixels.data() + (static_cast<std::size_t>(y) * width + x) * 3;
        return {p[0], p[1], p[2]};
    }
};

// The whole X screen; saved as <artifacts>/<name>.ppm.
std::optional<Screenshot> take_screenshot(const std::string& name) {
    const std::string path = artifacts_folder() + "/" + name + ".ppm";
    if (!run_host("/usr/bin/import -window root -depth 8 ppm:" + path)) {
        return std::nullopt;
    }
    const std::optional<std::string> bytes = read_file(wine_path(path.c_str()));
    if (!bytes) {
        return std::nullopt;
    }
    // P6 <width> <height> 255, one whitespace byte, then the pixels.
    Screenshot shot;
    int max_value = 0;
    int consumed = 0;
    if (std::sscanf(bytes->c_str(), "P6 %d %d %d%n", &shot.width, &shot.height, &max_value, &consumed) != 3 ||
        max_value != 255) {
        return std::nullopt;
    }
    const std::size_t start = static_cast<std::size_t>(consumed) + 1;
    const std::size_t size = static_cast<std::size_t>(shot.width) * shot.height * 3;
    if (bytes->size() < start + size) {
        return std::nullopt;
    }
    shot.pixels.assign(bytes->begin() + static_cast<std::ptrdiff_t>(start),
                       bytes->begin() + static_cast<std::ptrdiff_t>(start + size));
    return shot;
}

// --- the program under test ---

HWND find_top_level(DWORD process_id, const wchar_t* class_name, const wchar_t* title, HWND owner = nullptr) {
    struct Search {
        DWORD process_id;
        const wchar_t* class_name;
        const wchar_t* title;
        HWND owner;
        HWND found;
    } search{process_id, class_name, title, owner, nullptr};
    EnumWindows(
        [](HWND window, LPARAM parameter) -> BOOL {
            auto* s = reinterpret_cast<Search*>(parameter);
            DWORD process = 0;
            GetWindowThreadProcessId(window, &process);
            if (process != s->process_id) {
                return TRUE;
            }
            wchar_t name[64] = {};
            GetClassNameW(window, name, 64);
            if (s->class_name != nullptr && std::wstring(name) != s->class_name) {
                return TRUE;
            }
            if (s->title != nullptr && window_text(window) != s->title) {
                return TRUE;
            }
            if (s->owner != nullptr && GetWindow(window, GW_OWNER) != s->owner) {
                return TRUE;
            }
            s->found = window;
            return FALSE;
        },
        reinterpret_cast<LPARAM>(&search));
    return search.found;
}

// Class and title of each top-level window of the process, for failure messages.
std::string describe_windows(DWORD process_id) {
    struct Search {
        DWORD process_id;
        std::string text;
    } search{process_id, {}};
    EnumWindows(
        [](HWND window, LPARAM parameter) -> BOOL {
            auto* s = reinterpret_cast<Search*>(parameter);
            DWORD process = 0;
            GetWindowThreadProcessId(window, &process);
            if (process == s->process_id) {
                wchar_t name[64] = {};
                GetClassNameW(window, name, 64);
                s->text += "[" + narrow(name) + " \"" + narrow(window_text(window)) + "\"" +
                           (IsWindowVisible(window) ? " visible" : "") + "] ";
            }
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&search));
    return search.text;
}

int count_top_level(DWORD process_id, const wchar_t* title) {
    struct Search {
        DWORD process_id;
        const wchar_t* title;
        int count;
    } search{process_id, title, 0};
    EnumWindows(
        [](HWND window, LPARAM parameter) -> BOOL {
            auto* s = reinterpret_cast<Search*>(parameter);
            DWORD process = 0;
            GetWindowThreadProcessId(window, &process);
            if (process == s->process_id && window_text(window) == s->title) {
                ++s->count;
            }
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&search));
    return search.count;
}

template <typename Condition>
bool wait_until(Condition condition, DWORD timeout_ms) {
    const ULONGLONG end = GetTickCount64() + timeout_ms;
    for (;;) {
        if (condition()) {
            return true;
        }
        if (GetTickCount64() >= end) {
            return false;
        }
        Sleep(10);
    }
}

// A byte-for-byte copy of vantrel.exe under another name, for which Wine's per-application
// settings disable d2d1.dll: the program then cannot load Direct2D. The real name keeps its
// settings untouched, so nothing else in the prefix is affected.
class CopyWithoutDirect2d {
public:
    static constexpr wchar_t kName[] = L"vantrel-without-d2d1.exe";
    static constexpr wchar_t kSettings[] = L"Software\\Wine\\AppDefaults\\vantrel-without-d2d1.exe";

    CopyWithoutDirect2d() : path_(wine_path(artifacts_folder().c_str()) + L"\\" + kName) {
        if (!CopyFileW(wine_path(VANTREL_EXE_PATH).c_str(), path_.c_str(), FALSE)) {
            ADD_FAILURE() << "cannot copy vantrel.exe";
            return;
        }
        HKEY key = nullptr;
        const std::wstring overrides = std::wstring(kSettings) + L"\\DllOverrides";
        if (RegCreateKeyExW(HKEY_CURRENT_USER, overrides.c_str(), 0, nullptr, 0, KEY_SET_VALUE, nullptr, &key,
                            nullptr) != ERROR_SUCCESS) {
            ADD_FAILURE() << "cannot write the library override";
            return;
        }
        const wchar_t disabled[] = L"";
        RegSetValueExW(key, L"d2d1", 0, REG_SZ, reinterpret_cast<const BYTE*>(disabled), sizeof(disabled));
        RegCloseKey(key);
    }
    ~CopyWithoutDirect2d() {
        RegDeleteTreeW(HKEY_CURRENT_USER, kSettings);
        RegDeleteKeyW(HKEY_CURRENT_USER, kSettings);
        DeleteFileW(path_.c_str());
    }
    CopyWithoutDirect2d(const CopyWithoutDirect2d&) = delete;
    CopyWithoutDirect2d& operator=(const CopyWithoutDirect2d&) = delete;

    const std::wstring& path() const { return path_; }

private:
    std::wstring path_;
};

// One run of vantrel.exe; whatever happens, it does not outlive the test.
class Vantrel {
public:
    explicit Vantrel(const std::wstring& exe = wine_path(VANTREL_EXE_PATH)) {
        std::wstring command_line = L"\"" + exe + L"\"";
        STARTUPINFOW startup{};
        startup.cb = sizeof(startup);
        if (!CreateProcessW(exe.c_str(), command_line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                            &process_)) {
            ADD_FAILURE() << "cannot start vantrel.exe, error " << GetLastError();
            process_ = {};
        }
    }
    ~Vantrel() {
        if (process_.hProcess != nullptr) {
            if (WaitForSingleObject(process_.hProcess, 0) == WAIT_TIMEOUT) {
                TerminateProcess(process_.hProcess, 99);
                WaitForSingleObject(process_.hProcess, 10000);
            }
            CloseHandle(process_.hThread);
            CloseHandle(process_.hProcess);
        }
    }
    Vantrel(const Vantrel&) = delete;
    Vantrel& operator=(const Vantrel&) = delete;

    bool started() const { return process_.hProcess != nullptr; }
    DWORD id() const { return process_.dwProcessId; }
    bool running() const { return started() && WaitForSingleObject(process_.hProcess, 0) == WAIT_TIMEOUT; }

    // The main window as soon as it exists, shown or not.
    HWND wait_for_main_window(DWORD timeout_ms = kWindowTimeoutMs) const {
        HWND found = nullptr;
        wait_until([&] { return (found = find_top_level(id(), L"VantrelMainWindow", nullptr)) != nullptr || !running(); },
                   timeout_ms);
        return found;
    }

    // The main window once it is visible and the first frame has been drawn on it.
    HWND wait_until_shown(DWORD timeout_ms = kWindowTimeoutMs) const;

    std::optional<DWORD> wait_for_exit(DWORD timeout_ms = kExitTimeoutMs) const {
        if (!started() || WaitForSingleObject(process_.hProcess, timeout_ms) != WAIT_OBJECT_0) {
            return std::nullopt;
        }
        DWORD code = 0;
        GetExitCodeProcess(process_.hProcess, &code);
        return code;
    }

private:
    PROCESS_INFORMATION process_{};
};

// --- where things are drawn ---

struct ClientGeometry {
    POINT origin{};  // client area's top-left on the screen, pixels
    float scale = 1.0f;  // pixels per DIP
    PageLayout page;
};

std::optional<ClientGeometry> client_geometry(HWND hwnd) {
    RECT client{};
    POINT origin{0, 0};
    if (!GetClientRect(hwnd, &client) || !ClientToScreen(hwnd, &origin)) {
        return std::nullopt;
    }
    const UINT dpi = GetDpiForWindow(hwnd) != 0 ? GetDpiForWindow(hwnd) : 96;
    ClientGeometry geometry;
    geometry.origin = origin;
    geometry.scale = static_cast<float>(dpi) / 96.0f;
    // The recording badge and the cards do not depend on the key badge's width.
    const std::optional<PageLayout> page = compute_page_layout(static_cast<float>(client.right) / geometry.scale,
                                                               static_cast<float>(client.bottom) / geometry.scale, 48.0f);
    if (!page) {
        return std::nullopt;
    }
    geometry.page = *page;
    return geometry;
}

struct PixelBox {
    int left, top, width, height;
};

PixelBox to_pixels(const ClientGeometry& g, const LayoutRect& r) {
    const int left = g.origin.x + static_cast<int>(std::floor(r.left * g.scale));
    const int top = g.origin.y + static_cast<int>(std::floor(r.top * g.scale));
    return {left, top, static_cast<int>(r.width() * g.scale), static_cast<int>(r.height() * g.scale)};
}

bool similar(Rgb a, Rgb b, int tolerance = 24) {
    return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance && std::abs(a.b - b.b) <= tolerance;
}

constexpr Rgb kBackground{0xF4, 0xF7, 0xFB};
constexpr Rgb kBadgeDotIdle{0x68, 0x73, 0x86};
constexpr Rgb kBadgeDotRecording{0x16, 0x8A, 0x55};

Rgb badge_dot(const Screenshot& shot, const ClientGeometry& g) {
    return shot.at(g.origin.x + static_cast<int>(std::lround(g.page.badge_dot.x * g.scale)),
                   g.origin.y + static_cast<int>(std::lround(g.page.badge_dot.y * g.scale)));
}

// True when the window itself is what the screen shows at each point. Other tests of the session
// can put (topmost) windows of their own in front of it for a while; the checks that read the
// screen or press on it wait for them to go, and the program's window is never raised above them,
// since they read the screen too.
bool uncovered(HWND hwnd, std::initializer_list<POINT> points) {
    for (const POINT point : points) {
        const HWND shown = WindowFromPoint(point);
        if (shown == nullptr || GetAncestor(shown, GA_ROOT) != hwnd) {
            return false;
        }
    }
    return true;
}

POINT screen_point(const ClientGeometry& g, LayoutPoint dip) {
    return POINT{g.origin.x + static_cast<LONG>(std::lround(dip.x * g.scale)),
                 g.origin.y + static_cast<LONG>(std::lround(dip.y * g.scale))};
}

POINT centre_of(const PixelBox& box) { return POINT{box.left + box.width / 2, box.top + box.height / 2}; }

HWND Vantrel::wait_until_shown(DWORD timeout_ms) const {
    const HWND hwnd = wait_for_main_window(timeout_ms);
    if (hwnd == nullptr) {
        return nullptr;
    }
    const bool drawn = wait_until(
        [&] {
            if (!IsWindowVisible(hwnd)) {
                return false;
            }
            const std::optional<ClientGeometry> g = client_geometry(hwnd);
            if (!g || !uncovered(hwnd, {POINT{g->origin.x + 4, g->origin.y + 4}, screen_point(*g, g->page.badge_dot)})) {
                return false;
            }
            const std::optional<Screenshot> shot = take_screenshot("first-frame");
            return shot && similar(shot->at(g->origin.x + 4, g->origin.y + 4), kBackground, 4) &&
                   similar(badge_dot(*shot, *g), kBadgeDotIdle);
        },
        timeout_ms);
    return drawn ? hwnd : nullptr;
}

// How different the ink of two equally sized boxes is, 0 for the same picture; the best of small
// shifts, since two boxes need not sit on the same sub-pixel phase. Boxes without text (a frame
// not drawn yet, say) never count as the same: the result is then 1.
double ink_difference(const Screenshot& shot, const PixelBox& a, const PixelBox& b) {
    const int width = std::min(a.width, b.width);
    const int height = std::min(a.height, b.height);
    auto ink = [&](int x, int y) {
        const Rgb c = shot.at(x, y);
        return c.r < 0 ? 0 : 255 - (c.r + c.g + c.b) / 3;
    };
    // Text is dark on the white card: a box with text has a good share of strongly inked pixels.
    auto has_text = [&](const PixelBox& box) {
        int dark = 0;
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                dark += ink(box.left + x, box.top + y) > 128 ? 1 : 0;
            }
        }
        const Rgb corner = shot.at(box.left + 1, box.top + 1);
        return dark > width * height / 100 && similar(corner, Rgb{0xFF, 0xFF, 0xFF}, 8);
    };
    if (!has_text(a) || !has_text(b)) {
        return 1.0;
    }
    double best = 1e9;
    for (int dy = -2; dy <= 2; ++dy) {
        for (int dx = -2; dx <= 2; ++dx) {
            double difference = 0.0;
            double total = 0.0;
            for (int y = 2; y < height - 2; ++y) {
                for (int x = 2; x < width - 2; ++x) {
                    const int p = ink(a.left + x, a.top + y);
                    const int q = ink(b.left + x + dx, b.top + y + dy);
                    difference += std::abs(p - q);
                    total += p + q;
                }
            }
            best = std::min(best, total > 0.0 ? difference / total : 0.0);
        }
    }
    return best;
}

// The two lower cards of the calibration view: the calibration distance and the measured one.
struct CalibrationCards {
    PixelBox calibration;
    PixelBox measured;
};

CalibrationCards calibration_cards(const ClientGeometry& g) {
    const CalibrationGeometry c = compute_calibration_geometry(g.page.header);
    return {to_pixels(g, c.calibration_column.value), to_pixels(g, c.measured_column.value)};
}

// The same text in both boxes reads 0 at the right shift; one glyph in seven that differs
// already reads several hundredths.
constexpr double kSameText = 0.02;
constexpr double kOtherText = 0.3;

class EndToEnd : public ::testing::Test {
protected:
    void SetUp() override { remove_config_folder(); }
    void TearDown() override { remove_config_folder(); }
};

TEST_F(EndToEnd, first_start_writes_the_104_byte_default_config_before_the_window_exists) {
    Vantrel app;
    const HWND hwnd = app.wait_for_main_window();
    ASSERT_NE(hwnd, nullptr);
    // Read the moment the window exists: the file was written before window creation began.
    EXPECT_EQ(read_config(), std::string(kDefaultConfig));
    EXPECT_EQ(std::string(kDefaultConfig).size(), 104u);
    EXPECT_EQ(config_folder_names(), std::vector<std::wstring>{L"config.ini"});
    PostMessageW(hwnd, WM_CLOSE, 0, 0);
    EXPECT_EQ(app.wait_for_exit(), 0u);
    EXPECT_EQ(read_config(), std::string(kDefaultConfig));
    EXPECT_EQ(config_folder_names(), std::vector<std::wstring>{L"config.ini"});
}

TEST_F(EndToEnd, config_with_one_invalid_value_is_replaced_by_the_defaults) {
    write_config(
        "reference_dpi = 0\r\nunit = mm\r\ncalibration_distance_cm = 20\r\nmode = calibration\r\nrecording_key = 0x71\r\n");
    Vantrel app;
    const HWND hwnd = app.wait_for_main_window();
    ASSERT_NE(hwnd, nullptr);
    EXPECT_EQ(read_config(), std::string(kDefaultConfig));
    PostMessageW(hwnd, WM_CLOSE, 0, 0);
    EXPECT_EQ(app.wait_for_exit(), 0u);
    EXPECT_EQ(read_config(), std::string(kDefaultConfig));
}

TEST_F(EndToEnd, menu_commands_change_the_settings_saved_at_exit_in_canonical_form) {
    const std::string hand_written =
        "unit=inch\nmode = measurement\n\treference_dpi = 0800 \nfavourite_colour = blue\n"
        "calibration_distance_cm=0020\nrecording_key = 112\n";
    write_config(hand_written);
    Vantrel app;
    const HWND hwnd = app.wait_for_main_window();
    ASSERT_NE(hwnd, nullptr);
    EXPECT_EQ(read_config(), hand_written);  // a valid file is not written at start
    for (const WORD command : {901, 1005, 1100, 1122, 1101, 1100}) {
        PostMessageW(hwnd, WM_COMMAND, MAKEWPARAM(command, 0), 0);
    }
    PostMessageW(hwnd, WM_CLOSE, 0, 0);
    EXPECT_EQ(app.wait_for_exit(), 0u);
    EXPECT_EQ(read_config(), std::string("reference_dpi = 3200\r\nunit = raw\r\ncalibration_distance_cm = 50\r\n"
                                         "mode = calibration\r\nrecording_key = 0x70\r\n"));
}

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
                          {1123, L"Custom Calibration Distance"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(narrow(c.caption));
        SendMessageW(hwnd, WM_COMMAND, MAKEWPARAM(c.command, 0), 0);
        const HWND dialog = find_top_level(app.id(), L"#32770", c.caption, hwnd);
        ASSERT_NE(dialog, nullptr);
        EXPECT_TRUE(IsWindowVisible(dialog));
        SendMessageW(hwnd, WM_COMMAND, MAKEWPARAM(c.command, 0), 0);
        EXPECT_EQ(count_top_level(app.id(), c.caption), 1);

        ShowWindow(dialog, SW_MINIMIZE);
        ASSERT_TRUE(wait_until([&] { return IsIconic(dialog) != FALSE; }, 5000));
        SendMessageW(hwnd, WM_COMMAND, MAKEWPARAM(c.command, 0), 0);
        EXPECT_TRUE(wait_until([&] { return IsIconic(dialog) == FALSE && IsWindowVisible(dialog); }, 5000));
        EXPECT_EQ(count_top_level(app.id(), c.caption), 1);
        EXPECT_EQ(find_top_level(app.id(), L"#32770", c.caption, hwnd), dialog);
    }
    // Exit with all four open: they go first, then the window; the run ends normally.
    PostMessageW(hwnd, WM_COMMAND, MAKEWPARAM(1202, 0), 0);
    EXPECT_EQ(app.wait_for_exit(), 0u);
}

std::wstring text_of(HWND window) {
    wchar_t text[64] = {};
    SendMessageW(window, WM_GETTEXT, 64, reinterpret_cast<LPARAM>(text));
    return text;
}

HWND focus_of(HWND window) {
    GUITHREADINFO info{};
    info.cbSize = sizeof(info);
    return GetGUIThreadInfo(GetWindowThreadProcessId(window, nullptr), &info) ? info.hwndFocus : nullptr;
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
        SendMessageW(GetDlgItem(dialog, c.edit_id), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(L"1234"));
        SendMessageW(GetDlgItem(dialog, IDCANCEL), BM_CLICK, 0, 0);
        EXPECT_TRUE(wait_until([&] { return !IsWindow(dialog); }, 5000));

        SendMessageW(hwnd, WM_COMMAND, MAKEWPARAM(c.command, 0), 0);
        dialog = find_top_level(app.id(), L"#32770", c.caption, hwnd);
        ASSERT_NE(dialog, nullptr);
        const HWND edit = GetDlgItem(dialog, c.edit_id);
        ASSERT_NE(edit, nullptr);
        for (const wchar_t* text : c.refused) {
            SCOPED_TRACE(narrow(text));
            SendMessageW(edit, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text));
            SendMessageW(GetDlgItem(dialog, IDOK), BM_CLICK, 0, 0);
            EXPECT_TRUE(IsWindow(dialog));  // refused: no message, the dialog stays
            EXPECT_EQ(text_of(edit), text);
            EXPECT_EQ(focus_of(dialog), edit);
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
        ASSERT_TRUE(wait_until([&] { return GetForegroundWindow() == dialog && focus_of(dialog) == edit; }, 5000));
        SendMessageW(edit, EM_SETSEL, 0, -1);
        // The whole entry is selected, so typing replaces it.
        ASSERT_TRUE(xdotool("type --delay 50 1600"));
        typed = wait_until([&] { return text_of(edit) == L"1600"; }, 5000);
    }
    ASSERT_TRUE(typed) << narrow(text_of(edit));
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

SIZE minimum_window_size(HWND hwnd) {
    const UINT dpi = GetDpiForWindow(hwnd) != 0 ? GetDpiForWindow(hwnd) : 96;
    RECT rect{0, 0, MulDiv(640, static_cast<int>(dpi), 96), MulDiv(360, static_cast<int>(dpi), 96)};
    AdjustWindowRectExForDpi(&rect, static_cast<DWORD>(GetWindowLongPtrW(hwnd, GWL_STYLE)), TRUE,
                             static_cast<DWORD>(GetWindowLongPtrW(hwnd, GWL_EXSTYLE)), dpi);
    return SIZE{rect.right - rect.left, rect.bottom - rect.top};
}

TEST_F(EndToEnd, window_is_per_monitor_aware_and_cannot_be_made_smaller_than_the_minimum) {
    Vantrel app;
    const HWND hwnd = app.wait_until_shown();
    ASSERT_NE(hwnd, nullptr);
    EXPECT_EQ(GetAwarenessFromDpiAwarenessContext(GetWindowDpiAwarenessContext(hwnd)), DPI_AWARENESS_PER_MONITOR_AWARE);
    RECT client{};
    GetClientRect(hwnd, &client);
    const int dpi = static_cast<int>(GetDpiForWindow(hwnd));
    EXPECT_EQ(client.right, MulDiv(1280, dpi, 96));
    EXPECT_EQ(client.bottom, MulDiv(720, dpi, 96));

    const SIZE minimum = minimum_window_size(hwnd);
    SetWindowPos(hwnd, nullptr, 0, 0, 200, 150, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    RECT rect{};
    GetWindowRect(hwnd, &rect);
    EXPECT_EQ(rect.right - rect.left, minimum.cx);
    EXPECT_EQ(rect.bottom - rect.top, minimum.cy);
    GetClientRect(hwnd, &client);
    EXPECT_EQ(client.right, MulDiv(640, dpi, 96));
    EXPECT_EQ(client.bottom, MulDiv(360, dpi, 96));

    // The user's way: drag the lower right corner far up and left.
    SetWindowPos(hwnd, nullptr, 0, 0, 1000, 700, SWP_NOZORDER | SWP_NOACTIVATE);
    GetWindowRect(hwnd, &rect);
    ASSERT_TRUE(wait_until([&] { return uncovered(hwnd, {POINT{rect.right - 2, rect.bottom - 2}}); }, kScreenTimeoutMs));
    ASSERT_TRUE(xdotool("mousemove " + std::to_string(rect.right - 2) + " " + std::to_string(rect.bottom - 2) +
                        " mousedown 1 sleep 0.2 mousemove 300 200 sleep 0.2 mousemove 250 150 sleep 0.2 mouseup 1"));
    EXPECT_TRUE(wait_until(
        [&] {
            GetWindowRect(hwnd, &rect);
            return rect.right - rect.left == minimum.cx && rect.bottom - rect.top == minimum.cy;
        },
        5000))
        << rect.right - rect.left << " x " << rect.bottom - rect.top;
    PostMessageW(hwnd, WM_CLOSE, 0, 0);
    EXPECT_EQ(app.wait_for_exit(), 0u);
}

TEST_F(EndToEnd, exit_the_close_box_and_alt_f4_end_with_code_0_and_save_the_settings) {
    enum class Way { exit_command, close_box, alt_f4 };
    for (const Way way : {Way::exit_command, Way::close_box, Way::alt_f4}) {
        SCOPED_TRACE(static_cast<int>(way));
        remove_config_folder();
        Vantrel app;
        const HWND hwnd = app.wait_until_shown();
        ASSERT_NE(hwnd, nullptr);
        PostMessageW(hwnd, WM_COMMAND, MAKEWPARAM(1102, 0), 0);  // mm, in memory only
        // Edited by hand while the program runs: the save at exit writes the settings in memory.
        write_config("reference_dpi = 1600\r\nunit = inch\r\ncalibration_distance_cm = 20\r\n"
                     "mode = calibration\r\nrecording_key = 0x71\r\n");
        switch (way) {
        case Way::exit_command:
            PostMessageW(hwnd, WM_COMMAND, MAKEWPARAM(1202, 0), 0);
            break;
        case Way::close_box:
            PostMessageW(hwnd, WM_SYSCOMMAND, SC_CLOSE, 0);
            break;
        case Way::alt_f4:
            SetForegroundWindow(hwnd);
            ASSERT_TRUE(wait_until([&] { return GetForegroundWindow() == hwnd; }, 5000));
            ASSERT_TRUE(xdotool("key alt+F4"));
            break;
        }
        EXPECT_EQ(app.wait_for_exit(), 0u);
        EXPECT_EQ(read_config(), std::string("reference_dpi = 800\r\nunit = mm\r\ncalibration_distance_cm = 10\r\n"
                                             "mode = measurement\r\nrecording_key = 0x70\r\n"));
        EXPECT_EQ(config_folder_names(), std::vector<std::wstring>{L"config.ini"});
    }
}

std::vector<std::wstring> child_texts(HWND window) {
    std::vector<std::wstring> texts;
    EnumChildWindows(
        window,
        [](HWND child, LPARAM parameter) -> BOOL {
            reinterpret_cast<std::vector<std::wstring>*>(parameter)->push_back(text_of(child));
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&texts));
    return texts;
}

TEST_F(EndToEnd, missing_direct2d_is_a_start_up_failure_with_its_message_and_exit_code_1) {
    const std::string valid = "reference_dpi=1600\nunit=mm\ncalibration_distance_cm=20\nmode=calibration\nrecording_key=0x71\n";
    write_config(valid);
    const CopyWithoutDirect2d copy;
    Vantrel app(copy.path());
    HWND message = nullptr;
    ASSERT_TRUE(wait_until(
        [&] { return (message = find_top_level(app.id(), L"#32770", L"Vantrel")) != nullptr || !app.running(); },
        kWindowTimeoutMs))
        << describe_windows(app.id());
    ASSERT_NE(message, nullptr);
    auto shows = [&](const std::wstring& text) {
        for (const std::wstring& t : child_texts(message)) {
            if (t.find(text) != std::wstring::npos) {
                return true;
            }
        }
        return false;
    };
    // The window can be found before its controls are made: wait for the texts.
    EXPECT_TRUE(wait_until([&] { return shows(L"Vantrel could not start."); }, 10000));
    EXPECT_TRUE(shows(L"Direct2D or DirectWrite could not be initialized."));
    EXPECT_EQ(find_top_level(app.id(), L"VantrelMainWindow", nullptr), nullptr);
    PostMessageW(message, WM_CLOSE, 0, 0);
    EXPECT_EQ(app.wait_for_exit(), 1u);
    EXPECT_EQ(read_config(), valid);  // no save when start-up fails
}

TEST_F(EndToEnd, libraries_planted_beside_the_exe_are_never_loaded) {
    // The program runs elevated; a d2d1.dll or dwrite.dll in its folder (a downloads folder, say)
    // must not be loaded in place of the system's. Wine normally prefers its own libraries
    // whatever the search finds, so it is told to prefer the ones found for these copies.
    // (uxtheme.dll is left out: the common controls import it while the process is loaded, before
    // any code of the program runs, and Wine ignores the load configuration that guards that.)
    const std::wstring folder = wine_path(artifacts_folder().c_str()) + L"\\planted";
    CreateDirectoryW(folder.c_str(), nullptr);
    const std::wstring exe = folder + L"\\vantrel-planted.exe";
    const std::wstring control = folder + L"\\planted-control.exe";
    ASSERT_TRUE(CopyFileW(wine_path(VANTREL_EXE_PATH).c_str(), exe.c_str(), FALSE));
    ASSERT_TRUE(CopyFileW(wine_path(VANTREL_PLANTED_CONTROL_PATH).c_str(), control.c_str(), FALSE));
    const wchar_t* const names[] = {L"d2d1", L"dwrite"};
    const wchar_t* const programs[] = {L"vantrel-planted.exe", L"planted-control.exe"};
    for (const wchar_t* program : programs) {
        HKEY key = nullptr;
        const std::wstring overrides = std::wstring(L"Software\\Wine\\AppDefaults\\") + program + L"\\DllOverrides";
        ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, overrides.c_str(), 0, nullptr, 0, KEY_SET_VALUE, nullptr, &key,
                                  nullptr),
                  ERROR_SUCCESS);
        for (const wchar_t* name : names) {
            const wchar_t order[] = L"native,builtin";
            RegSetValueExW(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(order), sizeof(order));
        }
        RegCloseKey(key);
    }
    for (const wchar_t* name : names) {
        const std::wstring library = folder + L"\\" + name + L".dll";
        ASSERT_TRUE(CopyFileW(wine_path(VANTREL_PLANTED_LIBRARY_PATH).c_str(), library.c_str(), FALSE));
        DeleteFileW((library + L".loaded").c_str());
    }
    auto loaded = [&](const wchar_t* name) {
        return GetFileAttributesW((folder + L"\\" + name + L".dll.loaded").c_str()) != INVALID_FILE_ATTRIBUTES;
    };

    // The control, with the same settings but no protection, does load the planted library.
    {
        Vantrel unprotected(control);
        EXPECT_EQ(unprotected.wait_for_exit(), 0u);
    }
    EXPECT_TRUE(loaded(L"d2d1"));
    DeleteFileW((folder + L"\\d2d1.dll.loaded").c_str());

    {
        Vantrel app(exe);
        const HWND hwnd = app.wait_until_shown();
        EXPECT_NE(hwnd, nullptr) << "no frame drawn with the system's Direct2D and DirectWrite";
        if (hwnd != nullptr) {
            SendMessageW(hwnd, WM_COMMAND, MAKEWPARAM(1200, 0), 0);  // a dialog takes the Explorer theme
            EXPECT_NE(find_top_level(app.id(), L"#32770", L"About Vantrel", hwnd), nullptr);
            PostMessageW(hwnd, WM_COMMAND, MAKEWPARAM(1202, 0), 0);
            EXPECT_EQ(app.wait_for_exit(), 0u);
        }
    }
    for (const wchar_t* name : names) {
        EXPECT_FALSE(loaded(name)) << narrow(name);
        DeleteFileW((folder + L"\\" + name + L".dll").c_str());
        DeleteFileW((folder + L"\\" + name + L".dll.loaded").c_str());
    }
    for (const wchar_t* program : programs) {
        const std::wstring settings = std::wstring(L"Software\\Wine\\AppDefaults\\") + program;
        RegDeleteTreeW(HKEY_CURRENT_USER, settings.c_str());
        RegDeleteKeyW(HKEY_CURRENT_USER, settings.c_str());
    }
    DeleteFileW(exe.c_str());
    DeleteFileW(control.c_str());
    RemoveDirectoryW(folder.c_str());
}

TEST_F(EndToEnd, f1_records_a_known_movement_and_f1_stops_with_the_value_kept) {
    // 1000 counts at a reference DPI of 254 are exactly 10 cm: the measured card must then show
    // the very text of the calibration card (10.000 cm); a count more or less would read 9.99x
    // or 10.00x.
    write_config("reference_dpi = 254\r\nunit = cm\r\ncalibration_distance_cm = 10\r\nmode = calibration\r\n"
                 "recording_key = 0x70\r\n");
    Vantrel app;
    const HWND hwnd = app.wait_until_shown();
    ASSERT_NE(hwnd, nullptr);
    const std::optional<ClientGeometry> geometry = client_geometry(hwnd);
    ASSERT_TRUE(geometry.has_value());
    const CalibrationCards cards = calibration_cards(*geometry);
    // The screen where the badge and the two cards are, once no other window is in front.
    auto capture = [&](const std::string& name) -> std::optional<Screenshot> {
        if (!wait_until(
                [&] {
                    return uncovered(hwnd, {screen_point(*geometry, geometry->page.badge_dot),
                                            centre_of(cards.calibration), centre_of(cards.measured)});
                },
                kScreenTimeoutMs)) {
            return std::nullopt;
        }
        return take_screenshot(name);
    };

    // Screens are polled: a window of another test can be drawn over this one for a while.
    std::optional<Screenshot> shot;
    double before = 0.0;  // 10.000 cm against 0.000 cm
    EXPECT_TRUE(wait_until(
        [&] {
            shot = capture("recording-0-idle");
            before = shot ? ink_difference(*shot, cards.calibration, cards.measured) : 0.0;
            return shot && similar(badge_dot(*shot, *geometry), kBadgeDotIdle) && before > kOtherText &&
                   before < 1.0;  // both cards show a value, and different ones
        },
        kScreenTimeoutMs))
        << "before the recording: " << before;

    // Wine derives the counts it reports from pointer positions, and when some process of the
    // shared session makes it read the pointer while motion is still queued, a stroke can count
    // backwards. A recording spoilt that way is stopped and made again, at most three times; every
    // attempt must still read exactly 10.000 cm to pass.
    bool measured = false;
    double last_difference = 0.0;
    for (int attempt = 1; attempt <= 3 && !measured; ++attempt) {
        SCOPED_TRACE(attempt);
        // To the start of the stroke while idle: Wine may have put the pointer back where it last
        // knew it when the window appeared, and this jump is discarded as idle movement. The
        // stroke then stays clear of the screen's edges, where Wine would clip the motion.
        ASSERT_TRUE(xdotool("mousemove 1100 120"));
        ASSERT_TRUE(wait_until(
            [] {
                POINT cursor{};
                return GetCursorPos(&cursor) && cursor.x == 1100 && cursor.y == 120;
            },
            5000));
        Sleep(300);  // a few frame ticks: the jump is taken and dropped before the key arrives

        // From the key press on, nothing touches the window or asks for the cursor: either can
        // make Wine read the pointer.
        ASSERT_TRUE(xdotool("key F1"));
        ASSERT_TRUE(wait_until(
            [&] {
                shot = capture("recording-1-started");
                return shot && similar(badge_dot(*shot, *geometry), kBadgeDotRecording);
            },
            kScreenTimeoutMs));

        // Ten strokes, a fifth of a second apart.
        std::string strokes;
        for (int i = 0; i < 10; ++i) {
            strokes += " mousemove_relative -- -60 80 sleep 0.2";
        }
        ASSERT_TRUE(xdotool(strokes));
        measured = wait_until(
            [&] {
                shot = capture("recording-2-moved");
                last_difference = shot ? ink_difference(*shot, cards.calibration, cards.measured) : 1.0;
                return last_difference < kSameText;
            },
            10000);
        if (!measured && attempt < 3) {
            ASSERT_TRUE(xdotool("key F1"));
            ASSERT_TRUE(wait_until(
                [&] {
                    shot = capture("recording-spoilt-" + std::to_string(attempt));
                    return shot && similar(badge_dot(*shot, *geometry), kBadgeDotIdle);
                },
                kScreenTimeoutMs));
        }
    }
    ASSERT_TRUE(measured) << "measured card differs from the calibration card: " << last_difference;

    ASSERT_TRUE(xdotool("key F1"));
    EXPECT_TRUE(wait_until(
        [&] {
            shot = capture("recording-3-stopped");
            return shot && similar(badge_dot(*shot, *geometry), kBadgeDotIdle) &&
                   ink_difference(*shot, cards.calibration, cards.measured) < kSameText;
        },
        kScreenTimeoutMs))
        << "after the stop the measured card reads otherwise";

    // Movement after the stop is not recorded; the result stays.
    ASSERT_TRUE(xdotool("mousemove_relative -- 150 -200"));
    Sleep(500);
    EXPECT_TRUE(wait_until(
        [&] {
            shot = capture("recording-4-kept");
            return shot && similar(badge_dot(*shot, *geometry), kBadgeDotIdle) &&
                   ink_difference(*shot, cards.calibration, cards.measured) < kSameText;
        },
        kScreenTimeoutMs))
        << "movement after the stop changed the result";

    PostMessageW(hwnd, WM_CLOSE, 0, 0);
    EXPECT_EQ(app.wait_for_exit(), 0u);
}

}  // namespace
}  // namespace vantrel

// What the end-to-end tests of the real vantrel.exe share: its config.ini, the process and its
// top-level windows, where things are drawn on the screen, and screenshots of the display. The
// tests drive the program from outside, as a user or an automation client would.
#pragma once

#include <windows.h>

#include <gtest/gtest.h>

#include <initializer_list>
#include <optional>
#include <string>
#include <vector>

#include "app/app_test_support.h"
#include "render/page_layout.h"
#include "support/host_command.h"
#include "support/wait.h"

namespace vantrel::e2e {

using test_support::artifacts_folder;
using test_support::wait_until;
using test_support::wine_path;
using test_support::xdotool;
using testing::narrow;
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

// Raw counts as the unit, so the program's texts are the counts themselves.
constexpr char kRawCountsConfig[] =
    "reference_dpi = 800\r\nunit = raw\r\ncalibration_distance_cm = 10\r\nmode = measurement\r\n"
    "recording_key = 0x70\r\n";

// How a count shows with kRawCountsConfig: "-42.000 raw".
inline std::wstring counts_text(long long counts) { return std::to_wstring(counts) + L".000 raw"; }

// --- config.ini in the prefix's local application data ---

std::wstring config_folder();
std::vector<std::wstring> config_folder_names();  // sorted
// What the folder holds once the program has started: config.ini and the session file.
inline const std::vector<std::wstring> kKeptFiles{L"config.ini", L"session.vtsession"};
void remove_config_folder();
void write_config(const std::string& text);  // reports a failure to the running test
std::optional<std::string> read_config();

// Every test starts and ends without a config folder.
class EndToEnd : public ::testing::Test {
protected:
    void SetUp() override { remove_config_folder(); }
    void TearDown() override { remove_config_folder(); }
};

// --- the program's windows ---

// The first top-level window of the process with that class, title and owner (null: any).
HWND find_top_level(DWORD process_id, const wchar_t* class_name, const wchar_t* title, HWND owner = nullptr);
// A message box of the program, owned by `owner`, with that caption; null when none comes.
HWND wait_for_message_box(DWORD process_id, HWND owner, const wchar_t* caption);
// The message text of a message box (its static control 0xFFFF).
std::wstring message_of(HWND box);
// Opens the Results window from the main window's menu command; the window once it shows (null
// if it never does).
HWND open_results(DWORD process_id, HWND main_window);
// Class and title of each top-level window of the process, for failure messages.
std::string describe_windows(DWORD process_id);
int count_top_level(DWORD process_id, const wchar_t* title);
std::wstring text_of(HWND window);
HWND focus_of(HWND window);

// One run of vantrel.exe (or another program); whatever happens, it does not outlive the test.
class Vantrel {
public:
    explicit Vantrel(const std::wstring& exe = wine_path(VANTREL_EXE_PATH));
    ~Vantrel();
    Vantrel(const Vantrel&) = delete;
    Vantrel& operator=(const Vantrel&) = delete;

    bool started() const { return process_.hProcess != nullptr; }
    DWORD id() const { return process_.dwProcessId; }
    bool running() const;

    // The main window as soon as it exists, shown or not.
    HWND wait_for_main_window(DWORD timeout_ms = kWindowTimeoutMs) const;
    // The main window once it is visible and the first frame has been drawn on it.
    HWND wait_until_shown(DWORD timeout_ms = kWindowTimeoutMs) const;
    std::optional<DWORD> wait_for_exit(DWORD timeout_ms = kExitTimeoutMs) const;

private:
    PROCESS_INFORMATION process_{};
};

// --- the screen ---

struct Rgb {
    int r, g, b;
};

struct Screenshot {
    int width = 0;
    int height = 0;
    std::vector<unsigned char> pixels;  // RGB rows

    Rgb at(int x, int y) const;  // {-1, -1, -1} outside
};

// The whole X screen; saved as <artifacts>/<name>.ppm.
std::optional<Screenshot> take_screenshot(const std::string& name);

bool similar(Rgb a, Rgb b, int tolerance = 24);

constexpr Rgb kBackground{0xF4, 0xF7, 0xFB};
constexpr Rgb kBadgeDotIdle{0x68, 0x73, 0x86};
constexpr Rgb kBadgeDotRecording{0x16, 0x8A, 0x55};

// --- where things are drawn ---

struct ClientGeometry {
    POINT origin{};      // client area's top-left on the screen, pixels
    float scale = 1.0f;  // pixels per DIP
    PageLayout page;
};

std::optional<ClientGeometry> client_geometry(HWND hwnd);

struct PixelBox {
    int left, top, width, height;
};

PixelBox to_pixels(const ClientGeometry& g, const LayoutRect& r);
POINT screen_point(const ClientGeometry& g, LayoutPoint dip);
POINT centre_of(const PixelBox& box);
Rgb badge_dot(const Screenshot& shot, const ClientGeometry& g);

// True when the window itself is what the screen shows at each point. Other tests of the session
// can put (topmost) windows of their own in front of it for a while; the checks that read the
// screen or press on it wait for them to go, and the program's window is never raised above them,
// since they read the screen too.
bool uncovered(HWND hwnd, std::initializer_list<POINT> points);

// Moves the pointer to (x, y) on the screen before a recording starts, waits until it is there,
// then a few frame ticks more, so the program takes the jump as idle movement and drops it before
// the recording key arrives. False when the pointer did not get there.
bool park_pointer(int x, int y);

// --- recordings made with the key and pointer motion ---

// True once the badge shows the recording as on (or off), read from the screen.
bool badge_shows(HWND hwnd, bool recording, const std::string& name);
// One recording: to the start point while idle, the key, the strokes once the recording is on,
// the key again (reports a failure to the running test).
void record(HWND hwnd, const std::string& strokes);
// The stroke that many times, 0.2 s apart.
std::string repeat(const std::string& stroke, int times);

// A button of a dialog (of any process) pressed, as its BN_CLICKED.
void click(HWND dialog, int id);
// The clipboard's Unicode text, if it has any.
std::optional<std::wstring> clipboard_text();
std::vector<std::wstring> split(const std::wstring& text, const std::wstring& separator);

// Per-application library settings of Wine for one program name (e.g. "d2d1" = "" disables that
// library for it); removed again at the end of the scope.
class LibraryOverrides {
public:
    LibraryOverrides(const wchar_t* program, std::initializer_list<const wchar_t*> libraries, const wchar_t* value);
    ~LibraryOverrides();
    LibraryOverrides(const LibraryOverrides&) = delete;
    LibraryOverrides& operator=(const LibraryOverrides&) = delete;

private:
    std::wstring key_;
};

}  // namespace vantrel::e2e

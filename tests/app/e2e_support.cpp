/*
 * Gives the end-to-end tests their hands and eyes: it prepares and reads the config folder, runs
 * the program as a separate process, finds its windows and judges what is drawn from screenshots.
 * A test normally sets the folder up first, constructs a Vantrel, waits for its window, and then
 * sends messages or X input. Screen checks go from client_geometry, which recomputes the program's
 * layout from the window's size, through screen_point to one pixel of a Screenshot. Since the
 * program runs on its own schedule, most results are polled with a deadline, and a failed wait
 * comes back as null, false or an empty optional for the caller to assert on.
 */
#include "app/e2e_support.h"

#include <algorithm>

#include <knownfolders.h>
#include <shlobj.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "app/settings_model.h"
#include "support/files.h"
#include "support/handles.h"

namespace vantrel::e2e {

using test_support::read_file;

std::wstring config_folder() {
    PWSTR path = nullptr;
    std::wstring folder;
    if (SUCCEEDED(SHGetKnownFolderPath(FOLDERID_LocalAppData, 0, nullptr, &path))) {
        folder = std::wstring(path) + L"\\Vantrel";
    }
    // Needed whether or not the lookup succeeded; freeing a null pointer does nothing.
    CoTaskMemFree(path);
    return folder;
}

namespace {
std::wstring config_file() { return config_folder() + L"\\config.ini"; }
}  // namespace

// A folder that does not exist gives an empty list, the same as an empty folder.
std::vector<std::wstring> config_folder_names() {
    std::vector<std::wstring> names;
    WIN32_FIND_DATAW found{};
    const test_support::UniqueFind search(FindFirstFileW((config_folder() + L"\\*").c_str(), &found));
    if (!search) {
        return names;
    }
    // FindFirstFileW has already filled in the first entry, so it is handled before asking for the
    // next.
    do {
        const std::wstring name = found.cFileName;
        if (name != L"." && name != L"..") {
            names.push_back(name);
        }
    } while (FindNextFileW(search.get(), &found));
    // The find order depends on the file system; sorting lets tests compare the list directly with
    // kKeptFiles.
    std::sort(names.begin(), names.end());
    return names;
}

// The names are collected, and the search closed, before anything is deleted. RemoveDirectoryW
// takes only an empty folder, so the files must go first. With no folder there is nothing to do,
// and errors are not reported.
void remove_config_folder() {
    for (const std::wstring& name : config_folder_names()) {
        DeleteFileW((config_folder() + L"\\" + name).c_str());
    }
    RemoveDirectoryW(config_folder().c_str());
}

void write_config(const std::string& text) {
    // The result is ignored because an existing folder also counts as a failure here; a folder
    // that is really unusable shows up in the write below.
    CreateDirectoryW(config_folder().c_str(), nullptr);
    EXPECT_TRUE(test_support::write_file(config_file(), text)) << "cannot write config.ini";
}

std::optional<std::string> read_config() { return read_file(config_file()); }

HWND find_top_level(DWORD process_id, const wchar_t* class_name, const wchar_t* title, HWND owner) {
    struct Search {
        DWORD process_id;
        const wchar_t* class_name;
        const wchar_t* title;
        HWND owner;
        HWND found;
    } search{process_id, class_name, title, owner, nullptr};
    // The callback cannot capture, so criteria and result travel through the LPARAM. This is sound
    // because EnumWindows returns only after the last callback, while search is still alive.
    EnumWindows(
        [](HWND window, LPARAM parameter) -> BOOL {
            auto* s = reinterpret_cast<Search*>(parameter);
            DWORD process = 0;
            GetWindowThreadProcessId(window, &process);
            // Checked first, so titles are asked only of the program's own windows.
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
            // FALSE ends the enumeration, which makes the first match the result.
            return FALSE;
        },
        reinterpret_cast<LPARAM>(&search));
    return search.found;
}

HWND wait_for_message_box(DWORD process_id, HWND owner, const wchar_t* caption) {
    HWND box = nullptr;
    // The assignment inside the condition keeps the last lookup, so box is still null if the 20
    // seconds run out. #32770 is the system's class for dialogs, message boxes included.
    wait_until([&] { return (box = find_top_level(process_id, L"#32770", caption, owner)) != nullptr; }, 20000);
    return box;
}

std::wstring message_of(HWND box) { return window_text(GetDlgItem(box, 0xFFFF)); }

HWND open_results(DWORD process_id, HWND main_window) {
    // Sent, not posted: the call returns once the main window has handled the command, so a single
    // lookup follows instead of a wait.
    SendMessageW(main_window, WM_COMMAND, MAKEWPARAM(CMD_RESULTS, 0), 0);
    return find_top_level(process_id, L"#32770", L"Vantrel Results", main_window);
}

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

std::wstring text_of(HWND window) {
    wchar_t text[64] = {};
    // WM_GETTEXT reaches controls of another process, where GetWindowTextW would not fetch their
    // text. The 64 includes the terminator, so longer texts are cut to 63 characters.
    SendMessageW(window, WM_GETTEXT, 64, reinterpret_cast<LPARAM>(text));
    return text;
}

HWND focus_of(HWND window) {
    GUITHREADINFO info{};
    info.cbSize = sizeof(info);
    // GetFocus only knows the calling thread's focus; this asks the thread that owns the window.
    // The call fails unless cbSize is set.
    return GetGUIThreadInfo(GetWindowThreadProcessId(window, nullptr), &info) ? info.hwndFocus : nullptr;
}

Vantrel::Vantrel(const std::wstring& exe) {
    // Quoted so that a path with spaces stays one argument. CreateProcessW may write to this
    // buffer, hence a modifiable string.
    std::wstring command_line = L"\"" + exe + L"\"";
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    if (!CreateProcessW(exe.c_str(), command_line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                        &process_)) {
        ADD_FAILURE() << "cannot start " << narrow(exe) << ", error " << GetLastError();
        // Leaves a null process handle, so started() and running() are false and the waits end
        // early.
        process_ = {};
    }
}

Vantrel::~Vantrel() {
    // These take over the handles and close them when the destructor ends, after the wait below.
    const test_support::UniqueObject process(process_.hProcess);
    const test_support::UniqueObject thread(process_.hThread);
    if (running()) {
        TerminateProcess(process.get(), 99);
        // TerminateProcess only starts the ending. Waiting for it keeps the program from holding
        // files when the fixture then removes the config folder.
        WaitForSingleObject(process.get(), 10000);
    }
}

bool Vantrel::running() const { return started() && WaitForSingleObject(process_.hProcess, 0) == WAIT_TIMEOUT; }

HWND Vantrel::wait_for_main_window(DWORD timeout_ms) const {
    HWND found = nullptr;
    // Also stops when the process has ended, so a crash at start-up does not cost the whole
    // timeout.
    wait_until([&] { return (found = find_top_level(id(), L"VantrelMainWindow", nullptr)) != nullptr || !running(); },
               timeout_ms);
    return found;
}

HWND Vantrel::wait_until_shown(DWORD timeout_ms) const {
    const HWND hwnd = wait_for_main_window(timeout_ms);
    if (hwnd == nullptr) {
        return nullptr;
    }
    // The timeout applies to each wait separately, so the call can take up to twice timeout_ms.
    // The cheap checks come before the screenshot, which starts a host program on every poll.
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
            // Background near the corner and an idle badge dot together show a drawn frame; a
            // visible window alone may still be blank.
            return shot && similar(shot->at(g->origin.x + 4, g->origin.y + 4), kBackground, 4) &&
                   similar(badge_dot(*shot, *g), kBadgeDotIdle);
        },
        timeout_ms);
    return drawn ? hwnd : nullptr;
}

std::optional<DWORD> Vantrel::wait_for_exit(DWORD timeout_ms) const {
    if (!started() || WaitForSingleObject(process_.hProcess, timeout_ms) != WAIT_OBJECT_0) {
        return std::nullopt;
    }
    DWORD code = 0;
    GetExitCodeProcess(process_.hProcess, &code);
    return code;
}

Rgb Screenshot::at(int x, int y) const {
    // The -1 channels cannot pass for a real colour at the tolerances used here: kBackground's
    // red, 244, is 245 away.
    if (x < 0 || y < 0 || x >= width || y >= height) {
        return {-1, -1, -1};
    }
    const unsigned char* p = pixels.data() + (static_cast<std::size_t>(y) * width + x) * 3;
    return {p[0], p[1], p[2]};
}

std::optional<Screenshot> take_screenshot(const std::string& name) {
    const std::string path = artifacts_folder() + "/" + name + ".ppm";
    if (!test_support::run_host("/usr/bin/import -window root -depth 8 ppm:" + path)) {
        return std::nullopt;
    }
    const std::optional<std::string> bytes = read_file(wine_path(path));
    if (!bytes) {
        return std::nullopt;
    }
    // P6 <width> <height> 255, one whitespace byte, then the pixels.
    Screenshot shot;
    int max_value = 0;
    int consumed = 0;
    // %n stores the header length without adding to the count of 3. For "P6", "1280 720" and "255"
    // on separate lines, consumed is 15, the pixels start at 16 and take 1280 * 720 * 3 = 2764800
    // bytes.
    if (std::sscanf(bytes->c_str(), "P6 %d %d %d%n", &shot.width, &shot.height, &max_value, &consumed) != 3 ||
        max_value != 255) {
        return std::nullopt;
    }
    const std::size_t start = static_cast<std::size_t>(consumed) + 1;
    const std::size_t size = static_cast<std::size_t>(shot.width) * shot.height * 3;
    // A file cut short is refused, which keeps the copy below in range.
    if (bytes->size() < start + size) {
        return std::nullopt;
    }
    shot.pixels.assign(bytes->begin() + static_cast<std::ptrdiff_t>(start),
                       bytes->begin() + static_cast<std::ptrdiff_t>(start + size));
    return shot;
}

bool similar(Rgb a, Rgb b, int tolerance) {
    // Each channel must be within the tolerance. The idle and recording dots differ by 82, 23 and
    // 49, so at the default 24 red and blue tell them apart, while green would not.
    return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance && std::abs(a.b - b.b) <= tolerance;
}

bool park_pointer(int x, int y) {
    // Pumped: over a window of the test itself, the motion is handed over by this thread.
    if (!xdotool("mousemove " + std::to_string(x) + " " + std::to_string(y)) ||
        !test_support::pump_until(
            [x, y] {
                POINT cursor{};
                return GetCursorPos(&cursor) && cursor.x == x && cursor.y == y;
            },
            5000)) {
        return false;
    }
    const ULONGLONG parked = GetTickCount64();
    // Keeps pumping for 300 ms rather than sleeping, so that motion still queued for this thread
    // is delivered.
    test_support::pump_until([parked] { return GetTickCount64() - parked >= 300; }, 1000);
    return true;
}

std::optional<ClientGeometry> client_geometry(HWND hwnd) {
    RECT client{};
    POINT origin{0, 0};
    if (!GetClientRect(hwnd, &client) || !ClientToScreen(hwnd, &origin)) {
        return std::nullopt;
    }
    const UINT dpi = GetDpiForWindow(hwnd) != 0 ? GetDpiForWindow(hwnd) : 96;
    ClientGeometry geometry;
    geometry.origin = origin;
    // The layout works in DIPs: at 144 DPI the scale is 1.5, and a client width of 1920 pixels is
    // laid out as 1280.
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

PixelBox to_pixels(const ClientGeometry& g, const LayoutRect& r) {
    // The corner is floored and the size truncated: at scale 1.5, left 10.5 becomes 15 and width
    // 21 becomes 31.
    const int left = g.origin.x + static_cast<int>(std::floor(r.left * g.scale));
    const int top = g.origin.y + static_cast<int>(std::floor(r.top * g.scale));
    return {left, top, static_cast<int>(r.width() * g.scale), static_cast<int>(r.height() * g.scale)};
}

POINT screen_point(const ClientGeometry& g, LayoutPoint dip) {
    return POINT{g.origin.x + static_cast<LONG>(std::lround(dip.x * g.scale)),
                 g.origin.y + static_cast<LONG>(std::lround(dip.y * g.scale))};
}

POINT centre_of(const PixelBox& box) { return POINT{box.left + box.width / 2, box.top + box.height / 2}; }

Rgb badge_dot(const Screenshot& shot, const ClientGeometry& g) {
    // The same rounding as the points given to uncovered(), so the pixel read is the one checked
    // for covering windows.
    const POINT p = screen_point(g, g.page.badge_dot);
    return shot.at(p.x, p.y);
}

bool uncovered(HWND hwnd, std::initializer_list<POINT> points) {
    for (const POINT point : points) {
        const HWND shown = WindowFromPoint(point);
        // WindowFromPoint may return a child window, so its top-level ancestor is compared.
        if (shown == nullptr || GetAncestor(shown, GA_ROOT) != hwnd) {
            return false;
        }
    }
    return true;
}

LibraryOverrides::LibraryOverrides(const wchar_t* program, std::initializer_list<const wchar_t*> libraries,
                                   const wchar_t* value)
    : key_(std::wstring(L"Software\\Wine\\AppDefaults\\") + program) {
    test_support::UniqueKey key;
    if (RegCreateKeyExW(HKEY_CURRENT_USER, (key_ + L"\\DllOverrides").c_str(), 0, nullptr, 0, KEY_SET_VALUE, nullptr,
                        key.put(), nullptr) != ERROR_SUCCESS) {
        ADD_FAILURE() << "cannot write the library overrides of " << narrow(program);
        return;
    }
    // REG_SZ data is sized in bytes with its terminator, so even an empty value has a size of one
    // wchar_t.
    const DWORD bytes = static_cast<DWORD>((wcslen(value) + 1) * sizeof(wchar_t));
    for (const wchar_t* library : libraries) {
        RegSetValueExW(key.get(), library, 0, REG_SZ, reinterpret_cast<const BYTE*>(value), bytes);
    }
}

LibraryOverrides::~LibraryOverrides() {
    // Removes the program's whole AppDefaults entry, not just the values written here, so use a
    // program name that has no other settings.
    RegDeleteTreeW(HKEY_CURRENT_USER, key_.c_str());
    RegDeleteKeyW(HKEY_CURRENT_USER, key_.c_str());
}

void click(HWND dialog, int id) {
    // Carries the button's handle as a real click would, and returns only after the dialog has
    // handled it.
    SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(dialog, id)));
}

std::optional<std::wstring> clipboard_text() {
    std::optional<std::wstring> text;
    if (!OpenClipboard(nullptr)) return text;
    if (const HANDLE data = GetClipboardData(CF_UNICODETEXT)) {
        if (const auto* chars = static_cast<const wchar_t*>(GlobalLock(data))) {
            // Copied while locked; the handle stays the clipboard's and must not be freed.
            text = std::wstring(chars);
            GlobalUnlock(data);
        }
    }
    CloseClipboard();
    return text;
}

std::vector<std::wstring> split(const std::wstring& text, const std::wstring& separator) {
    std::vector<std::wstring> parts;
    std::size_t start = 0;
    // The separator must not be empty, or start would never advance. Splitting "a,b," at "," gives
    // "a", "b" and an empty last part; empty text gives one empty part.
    for (std::size_t at; (at = text.find(separator, start)) != std::wstring::npos; start = at + separator.size()) {
        parts.push_back(text.substr(start, at - start));
    }
    parts.push_back(text.substr(start));
    return parts;
}

bool badge_shows(HWND hwnd, bool recording, const std::string& name) {
    // Taken once for all polls, so the window must not move or change size meanwhile.
    const std::optional<ClientGeometry> geometry = client_geometry(hwnd);
    if (!geometry) return false;
    const Rgb wanted = recording ? kBadgeDotRecording : kBadgeDotIdle;
    return wait_until(
        [&] {
            if (!uncovered(hwnd, {screen_point(*geometry, geometry->page.badge_dot)})) return false;
            const std::optional<Screenshot> shot = take_screenshot(name);
            return shot && similar(badge_dot(*shot, *geometry), wanted);
        },
        kScreenTimeoutMs);
}

void record(HWND hwnd, const std::string& strokes) {
    // A failed ASSERT leaves only this function; the caller goes on unless it checks for a fatal
    // failure.
    ASSERT_TRUE(park_pointer(1100, 300));
    ASSERT_TRUE(xdotool("key F1"));
    ASSERT_TRUE(badge_shows(hwnd, true, "passes-recording"));
    ASSERT_TRUE(xdotool(strokes));
    // Gives the last motion time to reach the program before the key stops the recording.
    Sleep(500);
    ASSERT_TRUE(xdotool("key F1"));
    ASSERT_TRUE(badge_shows(hwnd, false, "passes-stopped"));
}

std::string repeat(const std::string& stroke, int times) {
    std::string out;
    // The leading space lets the pieces chain into one xdotool command line: "key a" twice gives "
    // key a sleep 0.2 key a sleep 0.2". Zero times gives an empty string.
    for (int i = 0; i < times; ++i) out += " " + stroke + " sleep 0.2";
    return out;
}

}  // namespace vantrel::e2e

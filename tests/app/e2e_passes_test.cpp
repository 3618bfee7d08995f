// The real vantrel.exe under Wine: recordings made with the recording key and real pointer motion
// are kept as passes, read back from the Results window, the clipboard and an exported file.
#include "app/e2e_support.h"

#include <commctrl.h>
#include <wrl/client.h>

#include <algorithm>
#include <fstream>
#include <iterator>

#include "app/e2e_remote_list.h"
#include "app/e2e_screen_reader.h"
#include "app/settings_model.h"
#include "resources/resource.h"

namespace vantrel::e2e {
namespace {

constexpr int kList = IDC_RESULTS_LIST;
constexpr int kCopy = IDC_RESULTS_COPY;
constexpr int kExport = IDC_RESULTS_EXPORT;
constexpr int kDelete = IDC_RESULTS_DELETE;
constexpr int kClear = IDC_RESULTS_CLEAR;
constexpr WORD kResultsCommand = CMD_RESULTS;

// True once the badge shows the recording as on (or off), read from the screen.
bool badge_shows(HWND hwnd, bool recording, const std::string& name) {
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

// Dark pixels at the right end of the hint card's title row, where the summary line ends.
std::optional<int> summary_ink(HWND hwnd, const std::string& name) {
    const std::optional<ClientGeometry> g = client_geometry(hwnd);
    if (!g) return std::nullopt;
    const LayoutRect& row = g->page.hint_heading;
    const PixelBox box = to_pixels(*g, LayoutRect{row.right - 120.0f, row.top, row.right, row.top + 20.0f});
    std::optional<Screenshot> shot;
    if (!wait_until(
            [&] {
                if (!uncovered(hwnd, {centre_of(box)})) return false;
                shot = take_screenshot(name);
                return shot.has_value();
            },
            kScreenTimeoutMs)) {
        return std::nullopt;
    }
    int dark = 0;
    for (int y = box.top; y < box.top + box.height; ++y) {
        for (int x = box.left; x < box.left + box.width; ++x) {
            const Rgb c = shot->at(x, y);
            dark += c.r >= 0 && (c.r + c.g + c.b) / 3 < 160 ? 1 : 0;
        }
    }
    return dark;
}

// One recording: to the start point while idle, the key, the strokes once the recording is on,
// the key again.
void record(HWND hwnd, const std::string& strokes) {
    ASSERT_TRUE(park_pointer(1100, 300));
    ASSERT_TRUE(xdotool("key F1"));
    ASSERT_TRUE(badge_shows(hwnd, true, "passes-recording"));
    ASSERT_TRUE(xdotool(strokes));
    Sleep(500);
    ASSERT_TRUE(xdotool("key F1"));
    ASSERT_TRUE(badge_shows(hwnd, false, "passes-stopped"));
}

std::string repeat(const std::string& stroke, int times) {
    std::string out;
    for (int i = 0; i < times; ++i) out += " " + stroke + " sleep 0.2";
    return out;
}

TEST_F(EndToEnd, recordings_become_passes_that_copy_export_delete_and_clear_act_on) {
    write_config(kRawCountsConfig);
    Vantrel app;
    const HWND hwnd = app.wait_until_shown();
    ASSERT_NE(hwnd, nullptr);

    EXPECT_EQ(summary_ink(hwnd, "passes-0-none"), std::optional<int>(0)) << "no pass, no summary";
    record(hwnd, repeat("mousemove_relative -- 40 -30", 5));  // X 200, Y -150 (up the screen)
    record(hwnd, repeat("mousemove_relative -- -25 0", 4));   // X -100, Y 0

    // The summary line is drawn once the frame after the stop is (the stop itself is a change).
    EXPECT_TRUE(wait_until(
        [&] {
            const std::optional<int> ink = summary_ink(hwnd, "passes-1-summary");
            return ink && *ink > 20;
        },
        10000))
        << "no summary line at the end of the hint card's title row";

    SendMessageW(hwnd, WM_COMMAND, MAKEWPARAM(kResultsCommand, 0), 0);
    const HWND dialog = find_top_level(app.id(), L"#32770", L"Vantrel Results", hwnd);
    ASSERT_NE(dialog, nullptr) << describe_windows(app.id());
    const RemoteList list(GetDlgItem(dialog, kList), app.id());
    ASSERT_TRUE(list.valid());
    ASSERT_EQ(list.count(), 2);
    // Newest first: number, mode, X, Y, length.
    EXPECT_EQ(list.cell(0, 0), L"2");
    EXPECT_EQ(list.cell(0, 1), L"Measurement");
    EXPECT_EQ(list.cell(0, 2), L"-100.000 raw");
    EXPECT_EQ(list.cell(0, 3), L"0.000 raw");
    EXPECT_EQ(list.cell(0, 5), L"180.0\u00B0");
    EXPECT_EQ(list.cell(1, 0), L"1");
    EXPECT_EQ(list.cell(1, 2), L"200.000 raw");
    EXPECT_EQ(list.cell(1, 3), L"-150.000 raw");
    EXPECT_EQ(list.cell(1, 4), L"250.000 raw");

    // As a screen reader reads the window: the list by its name (the label's words), the
    // statistics as the text they show. (Wine answers for both with its plain client object.)
    const ClientApartment apartment;
    ASSERT_TRUE(apartment.joined());
    const Microsoft::WRL::ComPtr<IAccessible> list_object = client_object(GetDlgItem(dialog, kList));
    ASSERT_NE(list_object, nullptr);
    EXPECT_EQ(name_of(*list_object.Get(), CHILDID_SELF), L"Passes, newest first");
    const HWND statistics_text = GetDlgItem(dialog, IDC_RESULTS_STATISTICS);
    const Microsoft::WRL::ComPtr<IAccessible> statistics = client_object(statistics_text);
    ASSERT_NE(statistics, nullptr);
    EXPECT_EQ(name_of(*statistics.Get(), CHILDID_SELF),
              L"Measurement X: 2 passes, mean 50.000 raw, SD 212.132 raw\r\n"
              L"Measurement Y: 2 passes, mean -75.000 raw, SD 106.066 raw");

    // Copy with nothing selected: both passes, then their statistics.
    click(dialog, kCopy);
    const std::optional<std::wstring> copied = clipboard_text();
    ASSERT_TRUE(copied.has_value());
    const std::vector<std::wstring> lines = split(*copied, L"\r\n");
    ASSERT_GE(lines.size(), 6u) << narrow(*copied);
    EXPECT_EQ(lines[0],
              L"Number\tMode\tX (raw)\tY (raw)\tLength (raw)\tDirection (deg)\tDuration (s)\tReports\t"
              L"Calibration distance (cm)\tCalibrated DPI\tDeviation (%)\tRate (Hz)\tRate uncertainty (%)\t"
              L"Nearest common rate (Hz)\tReference DPI\tX (counts)\tY (counts)\tDevice\tMedian interval (ms)\t"
              L"99th percentile interval (ms)\tIntervals within 25 % (%)\tBackground");
    EXPECT_EQ(lines[1].rfind(L"2\tMeasurement\t-100.000\t0.000\t100.000\t180.0\t", 0), 0u) << narrow(lines[1]);
    EXPECT_EQ(lines[2].rfind(L"1\tMeasurement\t200.000\t-150.000\t250.000\t36.9\t", 0), 0u) << narrow(lines[2]);
    EXPECT_EQ(lines[3], L"");
    EXPECT_EQ(lines[4], L"Statistic\tPasses\tMean\tStandard deviation\tSpread (%)");
    EXPECT_EQ(lines[5], L"X (raw)\t2\t50.000\t212.132\t");

    // Export through the save dialog: the file name typed, Enter pressed.
    wchar_t temp[MAX_PATH] = {};
    ASSERT_GT(GetTempPathW(MAX_PATH, temp), 0u);
    const std::wstring target = std::wstring(temp) + L"vantrel-e2e-passes.csv";
    DeleteFileW(target.c_str());
    PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(kExport, BN_CLICKED),
                 reinterpret_cast<LPARAM>(GetDlgItem(dialog, kExport)));
    HWND save = nullptr;
    ASSERT_TRUE(wait_until(
        [&] {
            const HWND front = GetForegroundWindow();
            DWORD owner_process = 0;
            GetWindowThreadProcessId(front, &owner_process);
            if (owner_process == app.id() && front != dialog && front != hwnd) save = front;
            return save != nullptr;
        },
        20000))
        << describe_windows(app.id());
    Sleep(500);
    ASSERT_TRUE(xdotool("key ctrl+a"));
    ASSERT_TRUE(xdotool("type --delay 20 '" + narrow(target) + "'"));
    ASSERT_TRUE(xdotool("key Return"));
    ASSERT_TRUE(wait_until([&] { return GetFileAttributesW(target.c_str()) != INVALID_FILE_ATTRIBUTES; }, 20000))
        << narrow(target);
    Sleep(300);
    std::ifstream file(narrow(target), std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    DeleteFileW(target.c_str());
    const std::string header =
        "Number,Mode,X (raw),Y (raw),Length (raw),Direction (deg),Duration (s),Reports,"
        "Calibration distance (cm),Calibrated DPI,Deviation (%),Rate (Hz),Rate uncertainty (%),"
        "Nearest common rate (Hz),Reference DPI,X (counts),Y (counts),Device,Median interval (ms),"
        "99th percentile interval (ms),Intervals within 25 % (%),Background\r\n";
    ASSERT_EQ(bytes.rfind(header, 0), 0u) << bytes;
    const std::string rows = bytes.substr(header.size());
    EXPECT_EQ(rows.rfind("2,Measurement,-100.000,0.000,100.000,180.0,", 0), 0u) << rows;
    EXPECT_NE(rows.find("\r\n1,Measurement,200.000,-150.000,250.000,36.9,"), std::string::npos) << rows;
    EXPECT_EQ(rows.size() - rows.rfind("\r\n"), 2u) << "ends with CR LF";
    EXPECT_EQ(std::count(rows.begin(), rows.end(), '\n'), 2);

    // Delete the newest: pass 1 stays.
    ASSERT_TRUE(list.select_only(0));
    click(dialog, kDelete);
    ASSERT_EQ(list.count(), 1);
    EXPECT_EQ(list.cell(0, 0), L"1");
    // Clear asks first (No is the default): posted, since the question holds the button's handler.
    PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(kClear, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(dialog, kClear)));
    HWND question = nullptr;
    ASSERT_TRUE(wait_until([&] { return (question = find_top_level(app.id(), L"#32770", L"Clear", dialog)) != nullptr; },
                           10000))
        << describe_windows(app.id());
    click(question, IDYES);
    EXPECT_TRUE(wait_until([&] { return list.count() == 0; }, 10000));
    EXPECT_EQ(name_of(*statistics.Get(), CHILDID_SELF), L"No passes.");

    PostMessageW(hwnd, WM_CLOSE, 0, 0);
    EXPECT_EQ(app.wait_for_exit(), 0u);
}

}  // namespace
}  // namespace vantrel::e2e

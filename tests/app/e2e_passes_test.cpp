// The real vantrel.exe under Wine: recordings made with the recording key and real pointer motion
// are kept as passes, read back from the Results window, the clipboard and an exported file.
#include "app/e2e_support.h"

#include <commctrl.h>
#include <wrl/client.h>

#include <algorithm>
#include <fstream>
#include <iterator>

#include "app/e2e_remote_list.h"
#include "app/e2e_save_dialog.h"
#include "app/e2e_screen_reader.h"
#include "resources/resource.h"

namespace vantrel::e2e {
namespace {

constexpr int kList = IDC_RESULTS_LIST;
constexpr int kCopy = IDC_RESULTS_COPY;
constexpr int kExport = IDC_RESULTS_EXPORT;
constexpr int kDelete = IDC_RESULTS_DELETE;
constexpr int kClear = IDC_RESULTS_CLEAR;

// The columns with dark pixels in a screen box, once the window shows there: first and last, and
// how many; {-1, -1, 0} for none.
struct InkSpan {
    int first = -1;
    int last = -1;
    int columns = 0;
};

std::optional<InkSpan> ink_in(HWND hwnd, const PixelBox& box, const std::string& name) {
    std::optional<Screenshot> shot;
    if (!wait_until(
            [&] {
                if (!uncovered(hwnd, {POINT{box.left, box.top}, POINT{box.left + box.width - 1, box.top}})) {
                    return false;
                }
                shot = take_screenshot(name);
                return shot.has_value();
            },
            kScreenTimeoutMs)) {
        return std::nullopt;
    }
    InkSpan span;
    for (int x = box.left; x < box.left + box.width; ++x) {
        bool dark = false;
        for (int y = box.top; y < box.top + box.height && !dark; ++y) {
            const Rgb c = shot->at(x, y);
            dark = c.r >= 0 && (c.r + c.g + c.b) / 3 < 160;
        }
        if (!dark) continue;
        if (span.first < 0) span.first = x;
        span.last = x;
        ++span.columns;
    }
    return span;
}

// The right end of the hint card's title row, where the summary line goes.
std::optional<PixelBox> summary_row(HWND hwnd) {
    const std::optional<ClientGeometry> g = client_geometry(hwnd);
    if (!g) return std::nullopt;
    const LayoutRect& row = g->page.hint_heading;
    return to_pixels(*g, LayoutRect{row.right - 260.0f, row.top, row.right, row.top + 20.0f});
}

// The window's screen rectangle holds the point.
bool covers(HWND window, POINT point) {
    RECT r{};
    return GetWindowRect(window, &r) && PtInRect(&r, point);
}

// Into the bottom-right corner of the screen, away from the main window's badge and values.
void move_to_corner(HWND window) {
    RECT r{};
    ASSERT_TRUE(GetWindowRect(window, &r));
    const int width = r.right - r.left;
    const int height = r.bottom - r.top;
    SetWindowPos(window, nullptr, GetSystemMetrics(SM_CXSCREEN) - width, GetSystemMetrics(SM_CYSCREEN) - height, 0,
                 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// A pass row of Copy: the fields that depend on how Wine delivered the motion (duration, reports,
// the interval figures, whether the window was in front, the shape and speed figures and the
// verdict) must have their form; handed back, they make the whole row comparable, and must come
// back the same in the exported file.
struct TimedFields {
    std::wstring duration;
    std::wstring reports;
    std::wstring tail;  // from the median interval to the stop time, tab-separated
};

std::optional<TimedFields> timed_fields(const std::wstring& row) {
    const std::vector<std::wstring> fields = split(row, L"\t");
    if (fields.size() != 33) return std::nullopt;
    const auto digits = [](const std::wstring& t, std::size_t from) {
        return t.size() > from && t.find_first_not_of(L"0123456789", from) == std::wstring::npos;
    };
    const auto number_or_empty = [](const std::wstring& t) {
        return t.find_first_not_of(L"0123456789.-") == std::wstring::npos;
    };
    const std::wstring& duration = fields[6];
    const std::size_t point = duration.find(L'.');
    if (point == std::wstring::npos || duration.size() != point + 4 || !digits(duration.substr(0, point), 0) ||
        !digits(duration, point + 1) || !digits(fields[7], 0)) {
        return std::nullopt;
    }
    // The stop, "2026-12-18T03:08:15+01:00": digits in their places, and its separators.
    const auto stop_time = [](const std::wstring& t) {
        const std::wstring form = L"0000-00-00T00:00:00+00:00";
        if (t.size() != form.size()) return false;
        for (std::size_t i = 0; i < form.size(); ++i) {
            const bool ok = form[i] == L'0' ? (t[i] >= L'0' && t[i] <= L'9')
                            : form[i] == L'+' ? (t[i] == L'+' || t[i] == L'-')
                                              : t[i] == form[i];
            if (!ok) return false;
        }
        return true;
    };
    std::wstring tail;
    for (std::size_t i = 18; i < fields.size(); ++i) {
        // The interval figures read "batched" when Wine handed reports over in batches.
        const bool batched = i <= 20 && fields[i] == L"batched";
        const bool ok = batched || (i == 32   ? stop_time(fields[i])
                                    : i == 21 ? (fields[i] == L"yes" || fields[i] == L"no")
                        : i == 27 ? fields[i].find_first_not_of(L"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz ,") ==
                                        std::wstring::npos
                                  : number_or_empty(fields[i]));
        if (!ok) return std::nullopt;
        tail += (i == 18 ? L"" : L"\t") + fields[i];
    }
    return TimedFields{duration, fields[7], tail};
}

std::string tabs_to_commas(std::string text) {
    std::replace(text.begin(), text.end(), '\t', ',');
    return text;
}

TEST_F(EndToEnd, recordings_become_passes_that_copy_export_delete_and_clear_act_on) {
    write_config(kRawCountsConfig);
    Vantrel app;
    const HWND hwnd = app.wait_until_shown();
    ASSERT_NE(hwnd, nullptr);

    const std::optional<PixelBox> row = summary_row(hwnd);
    ASSERT_TRUE(row.has_value());
    const std::optional<InkSpan> none = ink_in(hwnd, *row, "passes-0-none");
    ASSERT_TRUE(none.has_value());
    EXPECT_EQ(none->columns, 0) << "no pass, no summary";
    record(hwnd, repeat("mousemove_relative -- 40 -30", 5));  // X 200, Y -150 (up the screen)
    record(hwnd, repeat("mousemove_relative -- -25 0", 4));   // X -100, Y 0

    // The summary line, read as a screen reader reads it, is drawn where the reader is told it is:
    // its ink begins and ends at that box's edges, with nothing just before it.
    const ClientApartment apartment;
    ASSERT_TRUE(apartment.joined());
    const Microsoft::WRL::ComPtr<IAccessible> main_object = client_object(hwnd);
    ASSERT_NE(main_object, nullptr);
    EXPECT_TRUE(wait_until([&] { return child_names(*main_object.Get()).size() == 8; }, 10000));
    EXPECT_EQ(name_of(*main_object.Get(), 8), L"2 passes \u00B7 Y -75.000 \u00B1 106.066 raw");
    const std::optional<PixelBox> told = location_of(*main_object.Get(), 8);
    ASSERT_TRUE(told.has_value());
    const PixelBox around{told->left - 10, told->top, told->width + 10, told->height};
    std::optional<InkSpan> ink;
    EXPECT_TRUE(wait_until(
        [&] {
            ink = ink_in(hwnd, around, "passes-1-summary");
            return ink && ink->columns > 0;
        },
        10000));
    ASSERT_TRUE(ink.has_value());
    EXPECT_GE(ink->first, told->left - 1);
    EXPECT_LE(ink->first, told->left + 4);
    EXPECT_LE(ink->last, told->left + told->width);
    EXPECT_GE(ink->last, told->left + told->width - 6);
    EXPECT_GT(ink->columns, told->width / 2) << "a line of text, not a mark";

    const HWND dialog = open_results(app.id(), hwnd);
    ASSERT_NE(dialog, nullptr) << describe_windows(app.id());
    // Beside the main window, or where it covers least of it: never over the badge or the values.
    const std::optional<ClientGeometry> g = client_geometry(hwnd);
    ASSERT_TRUE(g.has_value());
    const MeasurementGeometry values = compute_measurement_geometry(g->page.header);
    for (const LayoutRect& r : {values.x_column.value, values.y_column.value, g->page.header.badge}) {
        EXPECT_FALSE(covers(dialog, centre_of(to_pixels(*g, r)))) << r.left << ", " << r.top;
    }
    const RemoteList list(GetDlgItem(dialog, kList), app.id());
    ASSERT_TRUE(list.valid());
    ASSERT_EQ(list.count(), 2);
    // Newest first: number, mode, X, Y, length; five reports are too few for a rate.
    EXPECT_EQ(list.cell(0, 0), L"2");
    EXPECT_EQ(list.cell(0, 1), L"Measurement");
    EXPECT_EQ(list.cell(0, 2), L"-100.000 raw");
    EXPECT_EQ(list.cell(0, 3), L"0.000 raw");
    EXPECT_EQ(list.cell(0, 5), L"180.0\u00B0");
    EXPECT_EQ(list.cell(0, 8), L"too few reports");
    EXPECT_EQ(list.cell(1, 0), L"1");
    EXPECT_EQ(list.cell(1, 2), L"200.000 raw");
    EXPECT_EQ(list.cell(1, 3), L"-150.000 raw");
    EXPECT_EQ(list.cell(1, 4), L"250.000 raw");

    // As a screen reader reads the window: the list by its name (the label's words), the
    // statistics as the text they show. (Wine answers for both with its plain client object.)
    const Microsoft::WRL::ComPtr<IAccessible> list_object = client_object(GetDlgItem(dialog, kList));
    ASSERT_NE(list_object, nullptr);
    EXPECT_EQ(name_of(*list_object.Get(), CHILDID_SELF), L"Passes, newest first");
    const HWND statistics_text = GetDlgItem(dialog, IDC_RESULTS_STATISTICS);
    const Microsoft::WRL::ComPtr<IAccessible> statistics = client_object(statistics_text);
    ASSERT_NE(statistics, nullptr);
    EXPECT_EQ(name_of(*statistics.Get(), CHILDID_SELF),
              L"Measurement X: 2 passes, mean 50.000 raw, SD 212.132 raw\r\n"
              L"Measurement Y: 2 passes, mean -75.000 raw, SD 106.066 raw");

    // Copy with nothing selected: both passes, then their statistics, compared whole; the fields
    // that depend on timing must have their form.
    click(dialog, kCopy);
    const std::optional<std::wstring> copied = clipboard_text();
    ASSERT_TRUE(copied.has_value());
    const std::vector<std::wstring> lines = split(*copied, L"\r\n");
    ASSERT_GE(lines.size(), 3u) << narrow(*copied);
    const std::optional<TimedFields> newest = timed_fields(lines[1]);
    const std::optional<TimedFields> oldest = timed_fields(lines[2]);
    ASSERT_TRUE(newest && oldest) << narrow(*copied);
    const std::wstring table =
        L"Number\tMode\tX (raw)\tY (raw)\tLength (raw)\tDirection (deg)\tDuration (s)\tReports\t"
        L"Calibration distance (cm)\tCalibrated DPI\tDeviation (%)\tRate (Hz)\tRate uncertainty (%)\t"
        L"Nearest common rate (Hz)\tReference DPI\tX (counts)\tY (counts)\tDevice\tMedian interval (ms)\t"
        L"99th percentile interval (ms)\tIntervals within 25 % (%)\tBackground\tLargest distance from line (counts)\t"
        L"Largest distance from line (raw)\tPath ratio\tMean speed (m/s)\tPeak speed (m/s)\tVerdict\t"
        L"Return X (counts)\tReturn Y (counts)\tReturn (%)\tReports timed singly (%)\tStopped\r\n"
        L"2\tMeasurement\t-100.000\t0.000\t100.000\t180.0\t" + newest->duration + L"\t" + newest->reports +
        L"\t\t\t\t\t\t\t800\t-100\t0\tWine HID mouse\t" + newest->tail + L"\r\n"
        L"1\tMeasurement\t200.000\t-150.000\t250.000\t36.9\t" + oldest->duration + L"\t" + oldest->reports +
        L"\t\t\t\t\t\t\t800\t200\t-150\tWine HID mouse\t" + oldest->tail + L"\r\n";
    EXPECT_EQ(*copied, table +
                           L"\r\n"
                           L"Statistic\tPasses\tMean\tStandard deviation\tSpread (%)\r\n"
                           L"X (raw)\t2\t50.000\t212.132\t\r\n"
                           L"Y (raw)\t2\t-75.000\t106.066\t\r\n");

    // Export through the save dialog: the file name typed, Enter pressed. The file is the table
    // Copy gave, with commas.
    const std::wstring target = temp_file(L"vantrel-e2e-passes.csv");
    DeleteFileW(target.c_str());
    ASSERT_NE(open_save_dialog(app, hwnd, dialog, kExport), nullptr) << describe_windows(app.id());
    save_as(target);
    ASSERT_TRUE(wait_until([&] { return GetFileAttributesW(target.c_str()) != INVALID_FILE_ATTRIBUTES; }, 20000))
        << narrow(target);
    std::string bytes;
    EXPECT_TRUE(wait_until([&] { return (bytes = read_file(target)) == tabs_to_commas(narrow(table)); }, 5000))
        << bytes;
    DeleteFileW(target.c_str());

    // Delete the newest: pass 1 stays, without a question for one pass.
    ASSERT_TRUE(list.select_only(0));
    click(dialog, kDelete);
    ASSERT_EQ(list.count(), 1);
    EXPECT_EQ(list.cell(0, 0), L"1");
    // Clear asks, even for one pass.
    PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(kClear, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(dialog, kClear)));
    const HWND question = wait_for_message_box(app.id(), dialog, L"Clear");
    ASSERT_NE(question, nullptr) << describe_windows(app.id());
    EXPECT_EQ(message_of(question), L"Remove the pass?");
    PostMessageW(question, WM_COMMAND, IDYES, 0);
    EXPECT_TRUE(wait_until([&] { return list.count() == 0; }, 10000));
    EXPECT_EQ(name_of(*statistics.Get(), CHILDID_SELF), L"No passes.");

    PostMessageW(hwnd, WM_CLOSE, 0, 0);
    EXPECT_EQ(app.wait_for_exit(), 0u);
}

// Keys as a user presses them in the Results window: Enter in the list closes nothing; Clear and
// a Delete of several passes ask, with No as the answer Enter gives; Esc closes.
TEST_F(EndToEnd, enter_in_the_list_keeps_the_results_and_removals_ask_first) {
    write_config(kDefaultConfig);
    Vantrel app;
    const HWND hwnd = app.wait_until_shown();
    ASSERT_NE(hwnd, nullptr);
    for (int i = 0; i < 3; ++i) record(hwnd, repeat("mousemove_relative -- 20 0", 2));

    const HWND dialog = open_results(app.id(), hwnd);
    ASSERT_NE(dialog, nullptr) << describe_windows(app.id());
    const RemoteList list(GetDlgItem(dialog, kList), app.id());
    ASSERT_TRUE(list.valid());
    ASSERT_EQ(list.count(), 3);
    ASSERT_TRUE(wait_until([&] { return GetForegroundWindow() == dialog; }, 10000));
    ASSERT_TRUE(list.select_only(0));

    // Enter, then Del: the Del removes the selected pass (one: no question) only if the window
    // is still open once Enter has been handled.
    ASSERT_TRUE(xdotool("key Return"));
    ASSERT_TRUE(xdotool("key Delete"));
    EXPECT_TRUE(wait_until([&] { return list.count() == 2; }, 10000)) << "Enter closed the window";
    EXPECT_TRUE(IsWindow(dialog));

    struct Question {
        const char* what;
        int button;
        const wchar_t* caption;
        const wchar_t* text;
        const char* answer;  // keys
        int count_after;
    };
    const Question questions[] = {
        {"Clear, No by Enter", kClear, L"Clear", L"Remove all 2 passes?", "Return", 2},
        {"Delete of both, No by Enter", kDelete, L"Delete", L"Remove the 2 selected passes?", "Return", 2},
        {"Delete of both, Yes", kDelete, L"Delete", L"Remove the 2 selected passes?", "y", 0},
    };
    for (const Question& q : questions) {
        SCOPED_TRACE(q.what);
        if (q.button == kDelete) {
            ASSERT_TRUE(list.select_only(0));
            ASSERT_TRUE(list.select_also(1));
        }
        PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(q.button, BN_CLICKED),
                     reinterpret_cast<LPARAM>(GetDlgItem(dialog, q.button)));
        const HWND box = wait_for_message_box(app.id(), dialog, q.caption);
        ASSERT_NE(box, nullptr) << describe_windows(app.id());
        EXPECT_EQ(message_of(box), q.text);
        ASSERT_TRUE(wait_until([&] { return GetForegroundWindow() == box; }, 10000));
        ASSERT_TRUE(xdotool(std::string("key ") + q.answer));
        ASSERT_TRUE(wait_until([&] { return !IsWindow(box); }, 10000));
        EXPECT_EQ(list.count(), q.count_after);
    }

    ASSERT_TRUE(wait_until([&] { return GetForegroundWindow() == dialog; }, 10000));
    ASSERT_TRUE(xdotool("key Escape"));
    EXPECT_TRUE(wait_until([&] { return !IsWindow(dialog); }, 10000)) << "Esc did not close the window";

    PostMessageW(hwnd, WM_CLOSE, 0, 0);
    EXPECT_EQ(app.wait_for_exit(), 0u);
}

// The X value as the screen shows it, to compare before and after a recording.
std::optional<std::vector<Rgb>> value_pixels(HWND hwnd, const std::string& name) {
    const std::optional<ClientGeometry> g = client_geometry(hwnd);
    if (!g) return std::nullopt;
    const PixelBox box = to_pixels(*g, compute_measurement_geometry(g->page.header).x_column.value);
    std::optional<Screenshot> shot;
    if (!wait_until(
            [&] {
                return uncovered(hwnd, {centre_of(box)}) && (shot = take_screenshot(name)).has_value();
            },
            kScreenTimeoutMs)) {
        return std::nullopt;
    }
    std::vector<Rgb> pixels;
    for (int y = box.top; y < box.top + box.height; y += 2) {
        for (int x = box.left; x < box.left + box.width; x += 2) pixels.push_back(shot->at(x, y));
    }
    return pixels;
}

bool same_pixels(const std::vector<Rgb>& a, const std::vector<Rgb>& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (!similar(a[i], b[i], 8)) return false;
    }
    return true;
}

// While the save dialog, then an Export error, is open, a recording shows on screen as it does
// without them: the badge turns on and off and the value changes. The error names the file and
// the system's reason, and the file held open elsewhere keeps its content.
TEST_F(EndToEnd, the_main_window_draws_while_the_save_dialog_or_an_export_error_is_open) {
    write_config(kDefaultConfig);
    Vantrel app;
    const HWND hwnd = app.wait_until_shown();
    ASSERT_NE(hwnd, nullptr);
    record(hwnd, repeat("mousemove_relative -- 30 0", 2));
    const HWND dialog = open_results(app.id(), hwnd);
    ASSERT_NE(dialog, nullptr) << describe_windows(app.id());
    move_to_corner(dialog);

    const HWND save = open_save_dialog(app, hwnd, dialog, kExport);
    ASSERT_NE(save, nullptr) << describe_windows(app.id());
    move_to_corner(save);
    const std::optional<std::vector<Rgb>> before = value_pixels(hwnd, "draw-save-before");
    ASSERT_TRUE(before.has_value());
    record(hwnd, repeat("mousemove_relative -- 40 0", 3));
    std::optional<std::vector<Rgb>> after;
    EXPECT_TRUE(wait_until(
        [&] { return (after = value_pixels(hwnd, "draw-save-after")) && !same_pixels(*before, *after); }, 10000))
        << "the value did not change on screen while the save dialog was open";

    // A file held open without delete sharing cannot be replaced: Export fails on it.
    const std::wstring target = temp_file(L"vantrel-e2e-held.csv");
    {
        std::ofstream old_file(narrow(target), std::ios::binary | std::ios::trunc);
        old_file << "old";
    }
    const HANDLE held = CreateFileW(target.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    save_as(target);
    // The save dialog may first ask whether to replace the file that is there: yes.
    HWND error = nullptr;
    wait_until(
        [&] {
            if ((error = find_top_level(app.id(), L"#32770", L"Export", dialog)) != nullptr) return true;
            const HWND front = GetForegroundWindow();
            DWORD process = 0;
            GetWindowThreadProcessId(front, &process);
            if (process == app.id() && front != save && front != dialog && front != hwnd) {
                xdotool("key y");
                Sleep(500);
            }
            return false;
        },
        30000);
    const std::wstring message = error != nullptr ? message_of(error) : L"";
    if (error != nullptr) {
        move_to_corner(error);
        const std::optional<std::vector<Rgb>> still = value_pixels(hwnd, "draw-error-before");
        ASSERT_TRUE(still.has_value());
        record(hwnd, repeat("mousemove_relative -- -40 0", 4));
        EXPECT_TRUE(wait_until(
            [&] { return (after = value_pixels(hwnd, "draw-error-after")) && !same_pixels(*still, *after); },
            10000))
            << "the value did not change on screen while the error was open";
        PostMessageW(error, WM_COMMAND, IDOK, 0);
    }
    CloseHandle(held);
    const std::string kept = read_file(target);
    DeleteFileW(target.c_str());
    ASSERT_NE(error, nullptr) << describe_windows(app.id());
    EXPECT_EQ(kept, "old");
    // The reason is the system's text for the error the replacement met.
    const std::wstring named = L"Vantrel could not write " + target + L".\r\n\r\n";
    ASSERT_EQ(message.rfind(named, 0), 0u) << narrow(message);
    std::string reasons;
    bool known = false;
    for (const DWORD code : {ERROR_SHARING_VIOLATION, ERROR_ACCESS_DENIED}) {
        wchar_t text[512] = {};
        FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, code, 0, text, 512,
                       nullptr);
        std::wstring reason = text;
        while (!reason.empty() && (reason.back() == L'\n' || reason.back() == L'\r' || reason.back() == L' ')) {
            reason.pop_back();
        }
        known = known || message == named + reason;
        reasons += narrow(reason) + " | ";
    }
    EXPECT_TRUE(known) << narrow(message) << " is none of: " << reasons;

    PostMessageW(hwnd, WM_CLOSE, 0, 0);
    EXPECT_EQ(app.wait_for_exit(), 0u);
}

}  // namespace
}  // namespace vantrel::e2e

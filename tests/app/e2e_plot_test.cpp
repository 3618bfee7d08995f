// The real vantrel.exe under Wine draws the chosen pass in the Results window: the plot's name,
// read from this process as a screen reader reads it, follows the selection, the tabs clicked and
// Ctrl+Tab through the four views; its trace and its picture are saved through the save dialog.
// Paced passes over a window of the test, each checked against an independent listener.
#include "app/e2e_paced_passes.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "app/e2e_remote_list.h"
#include "app/e2e_save_dialog.h"
#include "resources/resource.h"

namespace vantrel::e2e {
namespace {

constexpr int kVerdictColumn = 11;

// The plot's name once it starts with `prefix`; a failure when it never does.
std::wstring name_starting(IAccessible& plot, const std::wstring& prefix) {
    std::wstring name;
    EXPECT_TRUE(pump_until([&] { return (name = name_of(plot, CHILDID_SELF)).starts_with(prefix); }, kStepTimeoutMs))
        << narrow(name) << " never began " << narrow(prefix);
    return name;
}

std::vector<std::string> fields_of(const std::string& line) {
    std::vector<std::string> fields;
    std::stringstream in(line);
    std::string field;
    while (std::getline(in, field, ',')) fields.push_back(field);
    return fields;
}

struct TraceFile {
    std::string header;
    std::vector<std::vector<std::string>> rows;
};

TraceFile parse_trace(const std::string& bytes) {
    TraceFile file;
    std::size_t at = 0;
    while (at < bytes.size()) {
        const std::size_t end = bytes.find("\r\n", at);
        const std::string line = bytes.substr(at, end == std::string::npos ? std::string::npos : end - at);
        if (file.header.empty()) {
            file.header = line;
        } else {
            file.rows.push_back(fields_of(line));
        }
        if (end == std::string::npos) break;
        at = end + 2;
    }
    return file;
}

std::uint32_t big_endian(const std::string& bytes, std::size_t at) {
    std::uint32_t value = 0;
    for (std::size_t i = 0; i < 4; ++i) value = value << 8 | static_cast<unsigned char>(bytes[at + i]);
    return value;
}

class Plots : public PacedPasses {
protected:
    // Clicks a plot tab as a user does.
    void click_tab(const RemoteTabs& tabs, int index) {
        const std::optional<RECT> tab = tabs.tab_on_screen(index);
        ASSERT_TRUE(tab.has_value());
        ASSERT_TRUE(xdotool("mousemove " + std::to_string((tab->left + tab->right) / 2) + " " +
                            std::to_string((tab->top + tab->bottom) / 2) + " click 1"));
        EXPECT_TRUE(pump_until([&] { return tabs.selected() == index; }, kStepTimeoutMs));
    }

    // Saves through the button's save dialog into a fresh temporary file; its bytes.
    std::string save_through(HWND dialog, int button, const wchar_t* name) {
        return e2e::save_through(*app_, hwnd_, dialog, button, name);
    }
};

TEST_F(Plots, the_plot_follows_the_chosen_pass_and_saves_its_trace_and_picture) {
    // Pass 1 right, with a hold; pass 2 right, then down.
    const ListenerStretch held = record({200, 500}, Stroke{}.then(30, 10, 0).hold("0.2").then(30, 10, 0));
    const ListenerStretch bent = record({200, 300}, Stroke{}.then(30, 10, 0).then(30, 0, 10));
    ASSERT_FALSE(HasFailure());

    const HWND dialog = open_results(app_->id(), hwnd_);
    ASSERT_NE(dialog, nullptr) << describe_windows(app_->id());
    const RemoteList list(GetDlgItem(dialog, IDC_RESULTS_LIST), app_->id());
    const RemoteTabs tabs(GetDlgItem(dialog, IDC_RESULTS_PLOT_TABS), app_->id());
    ASSERT_TRUE(list.valid());
    ASSERT_TRUE(tabs.valid());
    ASSERT_EQ(list.count(), 2);
    const HWND pane = GetDlgItem(dialog, IDC_RESULTS_PLOT);
    ASSERT_NE(pane, nullptr);
    const ComPtr<IAccessible> plot = client_object(pane);
    ASSERT_NE(plot, nullptr);

    // Nothing selected: the newest pass, over time. Its name ends in the verdict its row shows.
    const std::wstring newest = name_starting(
        *plot.Get(), L"Counts over time of pass 2: X " + std::to_wstring(bent.totals.dx) + L", Y " +
                         std::to_wstring(bent.totals.dy) + L" counts in ");
    EXPECT_TRUE(newest.ends_with(L" s, " + list.cell(0, kVerdictColumn))) << narrow(newest);

    // The older pass chosen, then the other views.
    ASSERT_TRUE(list.select_only(1));
    name_starting(*plot.Get(), L"Counts over time of pass 1: ");
    click_tab(tabs, 1);
    const std::wstring path =
        name_starting(*plot.Get(), L"Path of pass 1: " + std::to_wstring(held.totals.dx) + L" counts right, ");
    EXPECT_TRUE(path.ends_with(L"from the line at most, " + list.cell(1, kVerdictColumn))) << narrow(path);
    click_tab(tabs, 2);
    // Figures when Wine handed the reports over one by one, else what they would have been.
    const std::wstring intervals = name_starting(*plot.Get(), L"Intervals of pass 1: ");
    EXPECT_TRUE(intervals.starts_with(L"Intervals of pass 1: median ") ||
                intervals.starts_with(L"Intervals of pass 1: reports read in batches: intervals are of the reads, "
                                      L"not the mouse, "))
        << narrow(intervals);

    // The keyboard turns the views round from any control, the list included.
    const std::optional<RECT> row = list.item_on_screen(1);
    ASSERT_TRUE(row.has_value());
    ASSERT_TRUE(xdotool("mousemove " + std::to_string(row->left + 8) + " " +
                        std::to_string((row->top + row->bottom) / 2) + " click 1"));
    EXPECT_TRUE(pump_until([&] { return focus_of(dialog) == GetDlgItem(dialog, IDC_RESULTS_LIST); }, kStepTimeoutMs));
    // The calibration view draws the session's groups, which measurement passes never join.
    const struct {
        const char* keys;
        int tab;
        const wchar_t* name;
    } turns[] = {
        {"key ctrl+Tab", 3, L"Calibration: no calibration pass in a group yet"},
        {"key ctrl+Tab", 0, L"Counts over time of pass 1: "},  // from the last view to the first
        {"key ctrl+shift+Tab", 3, L"Calibration: no calibration pass in a group yet"},
        {"key ctrl+shift+Tab", 2, L"Intervals of pass 1: "},
    };
    for (const auto& turn : turns) {
        ASSERT_TRUE(xdotool(turn.keys));
        EXPECT_TRUE(pump_until([&] { return tabs.selected() == turn.tab; }, kStepTimeoutMs)) << turn.keys;
        name_starting(*plot.Get(), turn.name);
    }

    // Its trace: every sample of the pass, as the listener heard it.
    const TraceFile trace = parse_trace(save_through(dialog, IDC_RESULTS_EXPORT_TRACE, L"vantrel-e2e-trace.csv"));
    EXPECT_EQ(trace.header, "Pass,Time (ms),dx,dy,Records,Largest dx,Largest dy,Device,Folded,Absolute");
    ASSERT_FALSE(trace.rows.empty());
    std::int64_t dx = 0;
    std::int64_t dy = 0;
    std::uint64_t records = 0;
    long long largest = 0;
    double last_ms = 0.0;
    for (const std::vector<std::string>& row : trace.rows) {
        ASSERT_EQ(row.size(), 10u);
        EXPECT_EQ(row[0], "1");
        const std::size_t point = row[1].find('.');
        EXPECT_EQ(row[1].size(), point + 4) << row[1];
        const double ms = std::stod(row[1]);
        EXPECT_GE(ms, last_ms) << "in time order";
        last_ms = ms;
        dx += std::stoll(row[2]);
        dy += std::stoll(row[3]);
        records += std::stoull(row[4]);
        largest = std::max(largest, std::stoll(row[5]));
        EXPECT_EQ(row[8], "0") << "nothing folded at this pace";
        EXPECT_EQ(row[9], "0");
    }
    EXPECT_EQ(dx, held.totals.dx);
    EXPECT_EQ(dy, held.totals.dy);
    EXPECT_EQ(records, held.records.size());
    long long heard_largest = 0;
    for (const ListenerRecord& r : held.records) heard_largest = std::max<long long>(heard_largest, std::abs(r.dx));
    EXPECT_EQ(largest, heard_largest) << "the largest single report, as the listener heard it";

    // Its picture, the size of the pane.
    const std::string png = save_through(dialog, IDC_RESULTS_SAVE_PICTURE, L"vantrel-e2e-plot.png");
    ASSERT_GT(png.size(), 24u);
    EXPECT_EQ(png.substr(0, 8), std::string("\x89PNG\r\n\x1a\n", 8));
    RECT client{};
    ASSERT_TRUE(GetClientRect(pane, &client));
    EXPECT_EQ(big_endian(png, 16), static_cast<std::uint32_t>(client.right));
    EXPECT_EQ(big_endian(png, 20), static_cast<std::uint32_t>(client.bottom));

    close_program();
}

// Not a test: the pictures of the Results window in docs/, one for each view, after three passes
// of paced motion at 1000 Hz (the last one held in the middle). Run by scripts/docs-pictures.sh,
// which names the folder in VANTREL_DOCS_PICTURES.
TEST_F(Plots, DISABLED_pictures_for_the_docs) {
    const char* folder = std::getenv("VANTREL_DOCS_PICTURES");
    ASSERT_NE(folder, nullptr);
    const auto paced = [&](const std::string& arguments) {
        return [arguments] {
            EXPECT_TRUE(test_support::run_host(std::string(VANTREL_PACED_MOTION_PATH) + " --rate 1000 " + arguments +
                                               " > /dev/null"));
        };
    };
    // A hand's swipe: mostly right, drifting a count now and then; it stays inside the screen,
    // where the pointer would stop.
    const std::string swipe = "--step 1,0 --step 1,0 --step 1,1 --step 1,0 --step 1,0 --step 1,-1 --step 1,0";
    record_moved({100, 500}, paced("--count 1000 " + swipe));
    record_moved({100, 500}, paced("--count 1000 --step 1,0 --step 1,1 --step 1,0"));
    record_moved({100, 500}, paced("--count 1000 --pause-after 500 --pause-ms 200 " + swipe));
    ASSERT_FALSE(HasFailure());

    const HWND dialog = open_results(app_->id(), hwnd_);
    ASSERT_NE(dialog, nullptr);
    const RemoteTabs tabs(GetDlgItem(dialog, IDC_RESULTS_PLOT_TABS), app_->id());
    ASSERT_TRUE(tabs.valid());
    SetWindowPos(dialog, HWND_TOP, 40, 40, 0, 0, SWP_NOSIZE);
    static constexpr const char* kFiles[] = {"results-counts-over-time", "results-path", "results-intervals"};
    for (int view = 0; view < 3; ++view) {
        click_tab(tabs, view);
        ASSERT_TRUE(park_pointer(1590, 990));  // off the window
        Sleep(1500);
        RECT r{};
        ASSERT_TRUE(GetWindowRect(dialog, &r));
        const std::string crop = std::to_string(r.right - r.left) + "x" + std::to_string(r.bottom - r.top) + "+" +
                                 std::to_string(r.left) + "+" + std::to_string(r.top);
        EXPECT_TRUE(test_support::run_host("/usr/bin/import -window root -crop " + crop + " +repage '" + folder + "/" +
                                           kFiles[view] + ".png'"));
    }
    close_program();
}

}  // namespace
}  // namespace vantrel::e2e

// The real vantrel.exe under Wine calibrates a mouse at three reference DPIs: the Results
// window's calibration table has a row per step whose figures are those of the counts an
// independent listener heard, and the Calibration chart's name, read from this process as a
// screen reader reads it, names the step that deviates most.
#include "app/e2e_paced_passes.h"

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "app/e2e_remote_list.h"
#include "app/settings_model.h"
#include "resources/resource.h"

namespace vantrel::e2e {
namespace {

constexpr int kVerdictColumn = 11;  // of the passes list
// Of the calibration table.
constexpr int kMarkColumn = 0, kDeviceColumn = 1, kReferenceColumn = 2, kPassesColumn = 3, kMeanColumn = 4,
              kIntervalColumn = 5, kDeviationColumn = 6;
constexpr int kCalibrationTab = 3;
constexpr double kCalibrationCm = 10.0;  // the default calibration distance

// Half the width of the 95 % interval of the mean of two values (Student's t, 1 degree of freedom).
double interval_of_two(double a, double b) { return 12.706 * std::fabs(a - b) / 2.0; }

std::wstring one_decimal_signed(double value) {
    wchar_t text[32] = {};
    swprintf(text, std::size(text), L"%+.1f", value);
    return text;
}

struct Step {
    int command;  // the reference DPI's menu command
    int reference_dpi;
    int step;  // pixels a paced move
    std::vector<double> dpi;  // each pass's, from the listener's counts
    std::vector<bool> counted;
};

TEST_F(PacedPasses, calibration_steps_each_get_a_row_of_the_listeners_figures_and_the_chart_names_the_largest) {
    PostMessageW(hwnd_, WM_COMMAND, CMD_MODE_CALIBRATION, 0);
    std::vector<Step> steps{{CMD_DPI_FIRST + 1, 400, 6, {}, {}},
                            {CMD_DPI_FIRST + 2, 800, 8, {}, {}},
                            {CMD_DPI_FIRST + 4, 1600, 10, {}, {}}};
    for (Step& step : steps) {
        PostMessageW(hwnd_, WM_COMMAND, static_cast<WPARAM>(step.command), 0);
        Sleep(200);
        for (const int moves : {60, 64}) {
            const ListenerStretch heard = record({200, 500}, Stroke{}.then(moves, step.step, 0));
            ASSERT_FALSE(HasFailure());
            step.dpi.push_back(std::hypot(static_cast<double>(heard.totals.dx), static_cast<double>(heard.totals.dy)) *
                               2.54 / kCalibrationCm);
        }
    }

    const HWND dialog = open_results(app_->id(), hwnd_);
    ASSERT_NE(dialog, nullptr) << describe_windows(app_->id());
    const RemoteList list(GetDlgItem(dialog, IDC_RESULTS_LIST), app_->id());
    const RemoteList table(GetDlgItem(dialog, IDC_RESULTS_GROUPS), app_->id());
    ASSERT_TRUE(list.valid() && table.valid());
    ASSERT_EQ(list.count(), 6);
    // The list is newest first; a pass counts when its verdict is clean.
    for (int row = 0; row < 6; ++row) {
        Step& step = steps[static_cast<std::size_t>(2 - row / 2)];
        step.counted.insert(step.counted.begin(), list.cell(row, kVerdictColumn) == L"Clean");
    }
    ASSERT_TRUE(pump_until([&] { return table.count() == 3; }, kStepTimeoutMs)) << table.count();

    // Newest step first; the reference DPI chosen now (1600) marked.
    const std::wstring device = table.cell(0, kDeviceColumn);
    double largest = 0.0;
    int largest_at = 0;
    int drawn = 0;
    for (int row = 0; row < 3; ++row) {
        const Step& step = steps[static_cast<std::size_t>(2 - row)];
        SCOPED_TRACE(step.reference_dpi);
        EXPECT_EQ(table.cell(row, kMarkColumn), row == 0 ? L"\u2022" : L"");
        EXPECT_EQ(table.cell(row, kDeviceColumn), device);
        EXPECT_EQ(table.cell(row, kReferenceColumn), std::to_wstring(step.reference_dpi));
        std::vector<double> counted;
        for (std::size_t i = 0; i < step.dpi.size(); ++i) {
            if (step.counted[i]) counted.push_back(step.dpi[i]);
        }
        EXPECT_EQ(table.cell(row, kPassesColumn), std::to_wstring(counted.size()) + L" / 2");
        if (counted.empty()) continue;
        double mean = 0.0;
        for (const double dpi : counted) mean += dpi / static_cast<double>(counted.size());
        const double deviation = (mean / step.reference_dpi - 1.0) * 100.0;
        EXPECT_NEAR(std::stod(table.cell(row, kMeanColumn)), mean, 0.0051);
        EXPECT_EQ(table.cell(row, kDeviationColumn), one_decimal_signed(deviation));
        if (counted.size() == 2) {
            EXPECT_NEAR(std::stod(table.cell(row, kIntervalColumn)), interval_of_two(counted[0], counted[1]), 0.0051);
            ++drawn;
            if (std::fabs(deviation) > std::fabs(largest)) {
                largest = deviation;
                largest_at = step.reference_dpi;
            }
        }
    }

    take_screenshot("calibration-table");

    // The chart, as a screen reader names it.
    const RemoteTabs tabs(GetDlgItem(dialog, IDC_RESULTS_PLOT_TABS), app_->id());
    ASSERT_TRUE(tabs.valid());
    const std::optional<RECT> tab = tabs.tab_on_screen(kCalibrationTab);
    ASSERT_TRUE(tab.has_value());
    ASSERT_TRUE(xdotool("mousemove " + std::to_string((tab->left + tab->right) / 2) + " " +
                        std::to_string((tab->top + tab->bottom) / 2) + " click 1"));
    ASSERT_TRUE(pump_until([&] { return tabs.selected() == kCalibrationTab; }, kStepTimeoutMs));
    const ComPtr<IAccessible> plot = client_object(GetDlgItem(dialog, IDC_RESULTS_PLOT));
    ASSERT_NE(plot, nullptr);
    const std::wstring expected =
        drawn == 0 ? std::wstring(L"Calibration: no group has two counted passes yet")
                   : L"Calibration: 1 mouse, " + std::to_wstring(drawn) + (drawn == 1 ? L" group" : L" groups") +
                         L"; largest deviation " + one_decimal_signed(largest) + L" % (" + device + L" at " +
                         std::to_wstring(largest_at) + L" DPI)";
    std::wstring name;
    EXPECT_TRUE(pump_until([&] { return (name = name_of(*plot.Get(), CHILDID_SELF)) == expected; }, kStepTimeoutMs))
        << narrow(name) << "\nexpected " << narrow(expected);
    take_screenshot("calibration-chart");

    PostMessageW(dialog, WM_COMMAND, IDCANCEL, 0);
    close_program();
}

}  // namespace
}  // namespace vantrel::e2e

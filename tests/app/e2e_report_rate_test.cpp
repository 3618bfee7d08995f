// The real vantrel.exe under Wine records pointer motion paced on the host at 125, 250 and
// 1000 Hz over a window of this process in front (over another process's window Wine hands
// motion over about as sent; over the program's own it comes merged). Each pass's report rate
// and median interval must agree with what an independent listener in this process measured of
// the same reports, the common rate must be named when that listener found the paced one, and
// the device is Wine's mouse by name. The machine may be loaded, so the paced figure is only a
// guide: the listener is the reference.
#include "app/e2e_paced_passes.h"
#include "app/e2e_held_thread.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstdio>
#include <cwchar>
#include <string>
#include <vector>

#include "app/e2e_remote_list.h"
#include "resources/resource.h"
#include "support/handles.h"
#include "support/files.h"

namespace vantrel::e2e {
namespace {

constexpr int kRateColumn = 8;
constexpr int kDeviceColumn = 9;
// While recording the program wakes on each report, but Wine may hand it several at once (a
// loaded machine merges more), and those are stamped by the read that took them: the program's
// median may then lie a read (every 1.15 ms under Wine) away from the listener's.
constexpr double kProgramReadMs = 1.2;

struct PacedRun {
    int hertz;
    int count;
    const char* steps;  // --step options of the generator
};

// Each about 1.2 to 2 s, rightwards from x = 100 and within the 1600-pixel screen: Wine derives
// deltas from positions, so motion past the edge would be lost.
constexpr PacedRun kRuns[] = {
    {125, 250, "--step 3,0"},
    {250, 500, "--step 2,1 --step 2,-1"},
    {1000, 1200, "--step 1,0"},
};

// The Report rate cell: "998 Hz ± 0.4 % (1000 Hz)", the common rate only when named.
struct RateCell {
    double hertz = 0.0;
    double uncertainty_percent = 0.0;
    int named_hertz = 0;  // 0: none named
};

std::optional<RateCell> parse_rate_cell(const std::wstring& cell) {
    RateCell rate;
    int used = 0;
    if (std::swscanf(cell.c_str(), L"%lf Hz \u00B1 %lf %%%n", &rate.hertz, &rate.uncertainty_percent, &used) != 2 ||
        used == 0) {
        return std::nullopt;
    }
    const std::wstring rest = cell.substr(static_cast<std::size_t>(used));
    if (!rest.empty() && std::swscanf(rest.c_str(), L" (%d Hz)", &rate.named_hertz) != 1) return std::nullopt;
    return rate;
}

// A value of the generator's key=value lines; empty when it has none.
std::string generator_value(const std::string& report, const std::string& key) {
    const std::size_t at = report.find(key + "=");
    if (at == std::string::npos) return "";
    const std::size_t from = at + key.size() + 1;
    return report.substr(from, report.find('\n', from) - from);
}

// A Copy text row as its header names the fields.
std::wstring copy_field(const std::vector<std::wstring>& header, const std::wstring& row, const wchar_t* name) {
    const auto column = std::find(header.begin(), header.end(), name);
    const std::vector<std::wstring> fields = split(row, L"\t");
    const auto index = static_cast<std::size_t>(column - header.begin());
    return column != header.end() && index < fields.size() ? fields[index] : L"<no " + std::wstring(name) + L">";
}

struct Recorded {
    PacedRun run;
    std::string generator_report;
    ListenerStretch heard;
};

// The passes are recorded with a game's stand-in in front, under the pointer: the program
// records in the background.
TEST_F(PacedPasses, paced_passes_report_the_listeners_rate_and_interval_and_name_the_device) {
    std::vector<Recorded> recorded;
    for (const PacedRun& run : kRuns) {
        SCOPED_TRACE(run.hertz);
        const std::string report = artifacts_folder() + "/paced-" + std::to_string(run.hertz) + ".txt";
        // Pumped meanwhile by run_host: this thread hands the motion over to Wine's raw input.
        const ListenerStretch heard = record_moved({100, 500}, [&] {
            EXPECT_TRUE(test_support::run_host(std::string(VANTREL_PACED_MOTION_PATH) + " --rate " +
                                               std::to_string(run.hertz) + " --count " + std::to_string(run.count) +
                                               " " + run.steps + " > " + report));
        });
        ASSERT_FALSE(HasFailure());
        recorded.push_back(Recorded{run, test_support::read_file(wine_path(report)).value_or(""), heard});
    }

    const HWND dialog = open_results(app_->id(), hwnd_);
    ASSERT_NE(dialog, nullptr) << describe_windows(app_->id());
    const RemoteList list(GetDlgItem(dialog, IDC_RESULTS_LIST), app_->id());
    ASSERT_TRUE(list.valid());
    ASSERT_EQ(list.count(), static_cast<int>(recorded.size()));
    click(dialog, IDC_RESULTS_COPY);
    const std::optional<std::wstring> copied = clipboard_text();
    ASSERT_TRUE(copied.has_value());
    const std::vector<std::wstring> lines = split(*copied, L"\r\n");
    ASSERT_GT(lines.size(), recorded.size());
    const std::vector<std::wstring> header = split(lines[0], L"\t");

    for (std::size_t i = 0; i < recorded.size(); ++i) {
        const Recorded& r = recorded[i];
        SCOPED_TRACE(r.run.hertz);
        const int row = static_cast<int>(recorded.size() - 1 - i);  // newest first
        const std::wstring& copy_row = lines[1 + static_cast<std::size_t>(row)];
        EXPECT_EQ(copy_field(header, copy_row, L"Number"), std::to_wstring(i + 1));

        // The stroke arrived whole, and the program counted what the listener heard.
        EXPECT_EQ(generator_value(r.generator_report, "dx"), std::to_string(r.heard.totals.dx)) << r.generator_report;
        EXPECT_EQ(list.cell(row, 2), counts_text(r.heard.totals.dx));
        EXPECT_EQ(list.cell(row, kDeviceColumn), L"Wine HID mouse");
        EXPECT_EQ(copy_field(header, copy_row, L"Device"), L"Wine HID mouse");
        EXPECT_EQ(copy_field(header, copy_row, L"Background"), L"yes") << "the stand-in was in front";

        const std::optional<ListenerFigures> heard = listener_figures(r.heard.reads);
        ASSERT_TRUE(heard.has_value()) << r.heard.reads.size() << " reads";
        const std::wstring rate_text = list.cell(row, kRateColumn);
        const std::optional<RateCell> rate = parse_rate_cell(rate_text);
        ASSERT_TRUE(rate.has_value()) << narrow(rate_text);
        const double median_ms = std::wcstod(copy_field(header, copy_row, L"Median interval (ms)").c_str(), nullptr);

        std::printf("%4d Hz paced: program %s, median %s ms, p99 %s ms, within 25 %% %s %%, timed singly %s %%; "
                    "listener %.1f Hz, "
                    "median %.3f ms, p99 %.3f ms, within 25 %% %.1f %%, %llu reports in %zu reads; generator late "
                    "at most %s ms\n",
                    r.run.hertz, narrow(rate_text).c_str(),
                    narrow(copy_field(header, copy_row, L"Median interval (ms)")).c_str(),
                    narrow(copy_field(header, copy_row, L"99th percentile interval (ms)")).c_str(),
                    narrow(copy_field(header, copy_row, L"Intervals within 25 % (%)")).c_str(),
                    narrow(copy_field(header, copy_row, L"Reports timed singly (%)")).c_str(), heard->hertz,
                    heard->median_ms, heard->p99_ms, heard->within_25_percent,
                    static_cast<unsigned long long>(heard->reports), r.heard.reads.size(),
                    generator_value(r.generator_report, "late_max_ms").c_str());
        // Reports that reached the listener soon after the one before: a read of the program's
        // made that late after its wake takes both, so this share bounds what it can time singly.
        LARGE_INTEGER frequency{};
        QueryPerformanceFrequency(&frequency);
        for (const double within_ms : {0.5, 1.0, 2.0}) {
            std::size_t close = 0;
            for (std::size_t k = 1; k < r.heard.records.size(); ++k) {
                const double gap_ms = static_cast<double>(r.heard.records[k].ticks - r.heard.records[k - 1].ticks) *
                                      1000.0 / static_cast<double>(frequency.QuadPart);
                if (gap_ms < within_ms) ++close;
            }
            std::printf("      listener: %.1f %% of reports within %.1f ms of the one before\n",
                        r.heard.records.empty() ? 0.0 : 100.0 * static_cast<double>(close) / r.heard.records.size(),
                        within_ms);
        }
        std::fflush(stdout);

        const double bound = std::max(0.05, 2.0 * rate->uncertainty_percent / 100.0);
        EXPECT_LE(std::fabs(rate->hertz / heard->hertz - 1.0), bound)
            << narrow(rate_text) << " against the listener's " << heard->hertz << " Hz";
        // Whatever share of reports Wine let the program time singly, the interval figures are
        // given only from 90 % on; below it they read "batched".
        const double singly = std::wcstod(copy_field(header, copy_row, L"Reports timed singly (%)").c_str(), nullptr);
        if (singly < 90.0) {
            for (const wchar_t* name :
                 {L"Median interval (ms)", L"99th percentile interval (ms)", L"Intervals within 25 % (%)"}) {
                EXPECT_EQ(copy_field(header, copy_row, name), L"batched") << singly << " % timed singly";
            }
        } else {
            EXPECT_LE(std::fabs(median_ms - heard->median_ms), bound * heard->median_ms + kProgramReadMs)
                << median_ms << " ms against the listener's " << heard->median_ms << " ms";
        }
        if (std::fabs(heard->hertz / r.run.hertz - 1.0) <= 0.10) {
            EXPECT_EQ(rate->named_hertz, r.run.hertz) << narrow(rate_text) << "; the listener read " << heard->hertz;
        }
    }

    close_program();
}

// The program's main window minimised for a scope's life, without taking the focus: the program
// then draws no frames. Under Wine its frames are drawn in software on the same two CPUs as
// everything else (about one and a half CPUs while the values change), which makes Wine merge the
// paced motion for every listener; on Windows the graphics card draws them.
class MinimisedWindow {
public:
    explicit MinimisedWindow(HWND window) : window_(window) {
        ShowWindow(window_, SW_SHOWMINNOACTIVE);
        minimised_ = test_support::pump_until([&] { return IsIconic(window_) != FALSE; }, kStepTimeoutMs);
    }
    ~MinimisedWindow() {
        ShowWindow(window_, SW_SHOWNOACTIVATE);
        test_support::pump_until([&] { return IsIconic(window_) == FALSE; }, kStepTimeoutMs);
    }
    MinimisedWindow(const MinimisedWindow&) = delete;
    MinimisedWindow& operator=(const MinimisedWindow&) = delete;

    bool minimised() const { return minimised_; }

private:
    HWND window_;
    bool minimised_ = false;
};

// Paced 250 and 500 Hz motion, timed as the independent listener times it. A try counts only
// when the listener heard one record per paced move, each read on its own; Wine on a busy machine
// merges motion, and then neither listener sees the pace. Without a counting try in five the test
// is skipped, never passed, and prints what it saw. The program is minimised from before the start
// key to after the stop key (inside the recording, Wine would send records of its own for it).
TEST_F(PacedPasses, single_reports_at_250_and_500_hz_are_timed_as_the_independent_listener_times_them) {
    struct Singly {
        int hertz;
        int count;
    };
    // Longer runs at 500 Hz let Wine merge a move or two in nearly every try.
    constexpr Singly kPaced[] = {{250, 300}, {500, 200}};
    constexpr int kTries = 5;
    struct Counted {
        int hertz;
        int pass;  // the program's pass number, from 1
        ListenerFigures heard;
    };
    std::vector<Counted> counted;
    std::string seen;
    int passes = 0;
    for (const Singly& paced : kPaced) {
        SCOPED_TRACE(paced.hertz);
        for (int attempt = 1; attempt <= kTries; ++attempt) {
            const MinimisedWindow drawing_none(hwnd_);
            ASSERT_TRUE(drawing_none.minimised());
            const ListenerStretch heard = record_moved({100, 500}, [&] {
                EXPECT_TRUE(test_support::run_host(std::string(VANTREL_PACED_MOTION_PATH) + " --rate " +
                                                   std::to_string(paced.hertz) + " --count " +
                                                   std::to_string(paced.count) + " --step 1,0 > /dev/null"));
            });
            ASSERT_FALSE(HasFailure());
            ++passes;
            const bool one_each = heard.records.size() == static_cast<std::size_t>(paced.count) &&
                                  heard.reads.size() == heard.records.size();
            seen += std::to_string(paced.hertz) + " Hz try " + std::to_string(attempt) + ": listener " +
                    std::to_string(heard.records.size()) + " records in " + std::to_string(heard.reads.size()) +
                    " reads of " + std::to_string(paced.count) + " moves\n";
            if (!one_each) continue;
            const std::optional<ListenerFigures> figures = listener_figures(heard.reads);
            ASSERT_TRUE(figures.has_value());
            counted.push_back(Counted{paced.hertz, passes, *figures});
            break;
        }
    }
    std::printf("%s", seen.c_str());
    std::fflush(stdout);
    if (counted.size() != std::size(kPaced)) {
        close_program();
        GTEST_SKIP() << "Wine merged the paced motion in every try of some rate (a busy machine):\n" << seen;
    }

    const HWND dialog = open_results(app_->id(), hwnd_);
    ASSERT_NE(dialog, nullptr) << describe_windows(app_->id());
    click(dialog, IDC_RESULTS_COPY);
    const std::optional<std::wstring> copied = clipboard_text();
    ASSERT_TRUE(copied.has_value());
    const std::vector<std::wstring> lines = split(*copied, L"\r\n");
    ASSERT_GT(lines.size(), static_cast<std::size_t>(passes));
    const std::vector<std::wstring> header = split(lines[0], L"\t");
    for (const Counted& c : counted) {
        SCOPED_TRACE(c.hertz);
        const std::wstring& row = lines[1 + static_cast<std::size_t>(passes - c.pass)];  // newest first
        ASSERT_EQ(copy_field(header, row, L"Number"), std::to_wstring(c.pass));
        const auto field = [&](const wchar_t* name) { return std::wcstod(copy_field(header, row, name).c_str(), nullptr); };
        const double median_ms = field(L"Median interval (ms)");
        const double within = field(L"Intervals within 25 % (%)");
        const double singly = field(L"Reports timed singly (%)");
        std::printf("%d Hz: program median %.3f ms, within 25 %% %.1f %%, timed singly %.1f %%; listener median "
                    "%.3f ms, within 25 %% %.1f %%\n",
                    c.hertz, median_ms, within, singly, c.heard.median_ms, c.heard.within_25_percent);
        std::fflush(stdout);
        EXPECT_GE(singly, 90.0);
        EXPECT_LE(std::fabs(median_ms / c.heard.median_ms - 1.0), 0.03);
        EXPECT_LE(std::fabs(within - c.heard.within_25_percent), 5.0);
    }
    close_program();
}

// Not a test: what the program's listener costs per wake on raw input, under Wine. The UI thread is
// held throughout, so the program's CPU time is its listener's (and its idle session writer's):
// idle, recording without motion (the 1 ms timer alone) and recording paced 1000 Hz motion
// (a wake for each report besides). Run with --gtest_also_run_disabled_tests.
TEST_F(PacedPasses, DISABLED_cpu_time_of_the_listener_per_wake) {
    // From Linux: Wine's times of another process are not kept up to date. The program's Wine
    // process is the one of this prefix with its exe on the command line.
    const std::string stat_file = artifacts_folder() + "/program-cpu.txt";
    const std::string script = artifacts_folder() + "/program-cpu.sh";
    ASSERT_TRUE(test_support::write_file(
        wine_path(script),
        "for p in $(pgrep -f 'vantrel[.]exe'); do\n"
        "  grep -qz \"^WINEPREFIX=$WINEPREFIX$\" /proc/$p/environ &&\n"
        "    awk -v hz=$(getconf CLK_TCK) '{print ($14 + $15) * 1000 / hz}' /proc/$p/stat\n"
        "done > " + stat_file + "\n"));
    const auto cpu_ms = [&] {
        EXPECT_TRUE(test_support::run_host("/bin/sh " + script));
        return std::atof(test_support::read_file(wine_path(stat_file)).value_or("0").c_str());
    };
    constexpr DWORD kPhaseMs = 5000;
    constexpr int kMoves = 5000;  // 5 s at 1000 Hz, to and fro
    double idle = 0.0, timer = 0.0, paced = 0.0;
    {
        const HeldThread drawing(GetWindowThreadProcessId(hwnd_, nullptr));
        ASSERT_TRUE(drawing.held());
        const double start = cpu_ms();
        Sleep(kPhaseMs);
        idle = cpu_ms() - start;
    }
    const ListenerStretch heard = record_moved({100, 500}, [&] {
        const HeldThread drawing(GetWindowThreadProcessId(hwnd_, nullptr));
        ASSERT_TRUE(drawing.held());
        const double start = cpu_ms();
        Sleep(kPhaseMs);
        const double middle = cpu_ms();
        timer = middle - start;
        EXPECT_TRUE(test_support::run_host(std::string(VANTREL_PACED_MOTION_PATH) + " --rate 1000 --count " +
                                           std::to_string(kMoves) + " --step 1,0 --step -1,0 > /dev/null"));
        paced = cpu_ms() - middle;
    });
    ASSERT_FALSE(HasFailure());
    const double per_wake_us = (paced - timer) * 1000.0 / static_cast<double>(heard.records.size());
    std::printf("program CPU time over %lu ms: idle %.0f ms, recording on the timer alone %.0f ms, recording "
                "paced 1000 Hz %.0f ms for %zu records in %zu reads of the listener: %.1f us more per report\n",
                static_cast<unsigned long>(kPhaseMs), idle, timer, paced, heard.records.size(), heard.reads.size(),
                per_wake_us);
    std::fflush(stdout);
    close_program();
}

}  // namespace
}  // namespace vantrel::e2e

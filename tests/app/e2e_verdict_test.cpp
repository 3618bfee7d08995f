// The real vantrel.exe under Wine judges each recorded pass by its trace: paced pointer motion
// over a window of the test (where Wine hands reports over about as they were sent, not merged
// as over the program's own window), the verdicts read from the program's Results list from this
// process. An independent listener checks that each pass got what was sent, and for saturation
// that the reports at the limit arrived one by one.
#include "app/e2e_support.h"

#include <wrl/client.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <sstream>

#include "app/e2e_paced_passes.h"
#include "app/e2e_remote_list.h"
#include "resources/resource.h"

namespace vantrel::e2e {
namespace {

constexpr int kVerdictColumn = 11;

// What the listener heard of a pass, for a failure message: its size and what stood out.
std::string describe(const ListenerStretch& stretch) {
    LARGE_INTEGER frequency{};
    QueryPerformanceFrequency(&frequency);
    const double ms_per_tick = 1000.0 / static_cast<double>(frequency.QuadPart);
    std::ostringstream out;
    out << stretch.records.size() << " records, (" << stretch.totals.dx << ", " << stretch.totals.dy << ")";
    double longest = 0.0;
    std::size_t longest_at = 0;
    std::int32_t largest = 0;
    for (std::size_t i = 1; i < stretch.records.size(); ++i) {
        const double gap = static_cast<double>(stretch.records[i].ticks - stretch.records[i - 1].ticks) * ms_per_tick;
        if (gap > longest) {
            longest = gap;
            longest_at = i;
        }
    }
    for (const ListenerRecord& r : stretch.records) largest = std::max({largest, std::abs(r.dx), std::abs(r.dy)});
    out << "; longest gap " << longest << " ms before record " << longest_at << "; largest record " << largest
        << "; records:";
    for (const ListenerRecord& r : stretch.records) out << " (" << r.dx << "," << r.dy << ")";
    return out.str();
}

int records_of(const ListenerStretch& stretch, std::int32_t dx, std::int32_t dy) {
    return static_cast<int>(std::count_if(stretch.records.begin(), stretch.records.end(),
                                          [&](const ListenerRecord& r) { return r.dx == dx && r.dy == dy; }));
}

// Gaps between consecutive records longer than `ms`, as the listener heard them.
int gaps_over(const ListenerStretch& stretch, double ms) {
    LARGE_INTEGER frequency{};
    QueryPerformanceFrequency(&frequency);
    const auto limit = static_cast<std::int64_t>(ms * static_cast<double>(frequency.QuadPart) / 1000.0);
    int gaps = 0;
    for (std::size_t i = 1; i < stretch.records.size(); ++i) {
        if (stretch.records[i].ticks - stretch.records[i - 1].ticks > limit) ++gaps;
    }
    return gaps;
}

// The most a paced report may come late and still be part of a steady stream: what Wine on a
// loaded machine does, with room below the judging's 50 ms for the two listeners' read times.
// A try where the sender or the X server stalled longer has a real pause in its input and is not
// judged.
constexpr double kLateMs = 40.0;

// One recorded pass: what the listener heard, and the verdict it must get (none: not judged).
struct Pass {
    const char* name;
    ListenerStretch heard;
    std::optional<std::wstring> verdict;
};

class Verdicts : public PacedPasses {
protected:
    // Each pass, oldest first, is a row of the Results list (newest first) with the listener's
    // movement and, where one is due, its verdict.
    void expect_results(const std::vector<Pass>& passes) {
        const HWND dialog = open_results(app_->id(), hwnd_);
        ASSERT_NE(dialog, nullptr) << describe_windows(app_->id());
        const RemoteList list(GetDlgItem(dialog, IDC_RESULTS_LIST), app_->id());
        ASSERT_TRUE(list.valid());
        ASSERT_EQ(list.count(), static_cast<int>(passes.size()));
        for (std::size_t i = 0; i < passes.size(); ++i) {
            const Pass& pass = passes[i];
            SCOPED_TRACE(std::string(pass.name) + ": " + describe(pass.heard));
            const int row = static_cast<int>(passes.size() - 1 - i);
            EXPECT_EQ(list.cell(row, 0), std::to_wstring(i + 1));
            EXPECT_EQ(list.cell(row, 2), counts_text(pass.heard.totals.dx));
            EXPECT_EQ(list.cell(row, 3), counts_text(pass.heard.totals.dy));
            if (pass.verdict) {
                EXPECT_EQ(list.cell(row, kVerdictColumn), *pass.verdict);
            } else {
                std::printf("the try of %s not judged got \"%s\"\n", pass.name,
                            narrow(list.cell(row, kVerdictColumn)).c_str());
            }
        }
    }

};

TEST_F(Verdicts, each_pass_is_judged_by_what_its_trace_shows) {
    constexpr int kTries = 4;
    std::vector<Pass> passes;
    // Records the stroke until a try reaches the program as meant: `holds` gaps over kLateMs
    // (the deliberate ones) and no others, and whatever `arrived` asks of the records besides.
    // Only such a try is judged; every one judged must get the verdict.
    const auto judge = [&](const char* name, POINT start, const Stroke& stroke, const wchar_t* verdict, int holds,
                           auto arrived) {
        SCOPED_TRACE(name);
        for (int attempt = 1; attempt <= kTries; ++attempt) {
            const ListenerStretch heard = record(start, stroke);
            if (HasFailure()) return;
            const bool as_meant = gaps_over(heard, kLateMs) == holds && arrived(heard);
            passes.push_back(Pass{name, heard, as_meant ? std::optional<std::wstring>(verdict) : std::nullopt});
            if (as_meant) return;
            std::printf("not judged, try %d of %s: %s\n", attempt, name, describe(heard).c_str());
        }
        ADD_FAILURE() << "no try of " << name << " reached the program as sent";
    };
    const auto any = [](const ListenerStretch&) { return true; };
    judge("straight", {200, 300}, Stroke{}.then(60, 10, 2), L"Clean", 0, any);
    judge("L-shaped", {200, 300}, Stroke{}.then(30, 10, 0).then(30, 0, 10), L"Not straight", 0, any);
    judge("out and back", {200, 500}, Stroke{}.then(40, 10, 0).then(10, -10, 0), L"Reversed", 0, any);
    judge("held in the middle", {200, 500}, Stroke{}.then(30, 10, 0).hold("0.2").then(30, 10, 0), L"Paused", 1,
          any);
    // Reports of 20 around the five at the limit: more than an eighth of 127, so those five are
    // no spike. The five must come as five records, not merged with each other or a neighbour.
    judge("five at the limit", {150, 700}, Stroke{}.then(15, 20, 0).then(5, 127, 0).then(15, 20, 0), L"Saturated",
          0, [](const ListenerStretch& heard) { return records_of(heard, 127, 0) == 5; });
    ASSERT_FALSE(HasFatalFailure());

    expect_results(passes);
    close_program();
}

}  // namespace
}  // namespace vantrel::e2e

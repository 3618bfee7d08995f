// The Results window's layout at the sizes a user can give it.
#include "app/results/results_layout.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/pass_cases.h"
#include "core/pass_judgement.h"
#include "core/pass_text.h"

namespace vantrel {
namespace {

std::string narrow(const std::wstring& text) {
    std::string out;
    for (const wchar_t c : text) out += c < 128 ? static_cast<char>(c) : '?';
    return out;
}

std::vector<DluRect> all_of(const ResultsLayout& l, bool groups = false) {
    std::vector<DluRect> rects{l.list_label, l.list, l.statistics_label, l.include_flagged, l.statistics, l.plot_tabs};
    if (groups) rects.insert(rects.end(), {l.groups_label, l.groups});
    rects.insert(rects.end(), l.buttons.begin(), l.buttons.end());
    return rects;
}

bool overlap(const DluRect& a, const DluRect& b) {
    return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

TEST(ResultsLayout, controls_stay_apart_and_inside_at_every_size) {
    struct Size {
        int width;
        int height;
    };
    for (const bool groups : {false, true}) {
      for (const Size size : {Size{kResultsMinWidth, results_min_height(groups)},
                              Size{kResultsDefaultWidth, std::max(kResultsDefaultHeight, results_min_height(groups))},
                              Size{kResultsMinWidth, 700},
                              Size{1400, results_min_height(groups)}, Size{1600, 900}}) {
        const ResultsLayout layout = results_layout(size.width, size.height, groups);
        const std::vector<DluRect> rects = all_of(layout, groups);
        for (std::size_t i = 0; i < rects.size(); ++i) {
            const DluRect& r = rects[i];
            EXPECT_GT(r.width(), 0) << i;
            EXPECT_GT(r.height(), 0) << i;
            EXPECT_GE(r.left, 0) << i;
            EXPECT_GE(r.top, 0) << i;
            EXPECT_LE(r.right, size.width) << i;
            EXPECT_LE(r.bottom, size.height) << i;
            for (std::size_t j = i + 1; j < rects.size(); ++j) {
                EXPECT_FALSE(overlap(r, rects[j])) << i << " and " << j << " at " << size.width << "x" << size.height
                                                    << (groups ? " with the table" : "");
            }
        }
      }
    }
}

// At the size it opens with, the statistics have all their lines and the list the rest, in a
// window short enough to open beside the main window.
TEST(ResultsLayout, the_default_size_gives_the_statistics_their_lines) {
    const ResultsLayout layout = results_layout(kResultsDefaultWidth, kResultsDefaultHeight);
    EXPECT_EQ(layout.list, (DluRect{12, 22, 548, 134}));
    EXPECT_EQ(layout.statistics, (DluRect{12, 152, 548, 266}));
    EXPECT_EQ(layout.include_flagged, (DluRect{420, 138, 548, 150}));
    EXPECT_EQ(layout.buttons[0], (DluRect{12, 272, 76, 290}));
    EXPECT_EQ(layout.buttons[kResultsButtons - 1], (DluRect{764, 272, 828, 290}));
}

// Every part at the least size, the size it opens with and a large one.
TEST(ResultsLayout, places_at_the_least_the_opening_and_a_large_size) {
    struct Case {
        int width, height;
        DluRect list_label, list, statistics_label, include_flagged, statistics, plot_tabs, first_button, save_picture,
            close;
    };
    const Case cases[] = {
        // The seven buttons of the left fill the row; Save picture and Close take a row below.
        {kResultsMinWidth, kResultsMinHeight, {12, 10, 324, 20}, {12, 22, 324, 100}, {12, 106, 192, 116},
         {196, 104, 324, 116}, {12, 118, 324, 232}, {336, 10, 536, 232}, {12, 238, 76, 256}, {402, 262, 466, 280},
         {472, 262, 536, 280}},
        {kResultsDefaultWidth, kResultsDefaultHeight, {12, 10, 548, 20}, {12, 22, 548, 134}, {12, 140, 416, 150},
         {420, 138, 548, 150}, {12, 152, 548, 266}, {560, 10, 828, 266}, {12, 272, 76, 290}, {694, 272, 758, 290},
         {764, 272, 828, 290}},
        {1600, 900, {12, 10, 1055, 20}, {12, 22, 1055, 734}, {12, 740, 923, 750}, {927, 738, 1055, 750},
         {12, 752, 1055, 866}, {1067, 10, 1588, 866}, {12, 872, 76, 890}, {1454, 872, 1518, 890},
         {1524, 872, 1588, 890}},
    };
    for (const Case& c : cases) {
        const ResultsLayout l = results_layout(c.width, c.height);
        SCOPED_TRACE(::testing::Message() << c.width << " x " << c.height);
        EXPECT_EQ(l.list_label, c.list_label);
        EXPECT_EQ(l.list, c.list);
        EXPECT_EQ(l.statistics_label, c.statistics_label);
        EXPECT_EQ(l.include_flagged, c.include_flagged);
        EXPECT_EQ(l.statistics, c.statistics);
        EXPECT_EQ(l.plot_tabs, c.plot_tabs);
        EXPECT_EQ(l.buttons[0], c.first_button);
        EXPECT_EQ(l.buttons[kResultsLeftButtons], c.save_picture);
        EXPECT_EQ(l.buttons[kResultsButtons - 1], c.close);
    }
}

// Lines of `text` (CR LF between them) wrapped at word ends into `width` dialog units, with a
// character taken as 4.5 units: wider than the font's average of 4, for digits and capitals.
int wrapped_lines(const std::wstring& text, int width) {
    constexpr double kCharWidth = 4.5;
    const auto fits = static_cast<std::size_t>(width / kCharWidth);
    int lines = 0;
    std::size_t start = 0;
    while (start <= text.size()) {
        std::size_t end = text.find(L"\r\n", start);
        if (end == std::wstring::npos) end = text.size();
        std::wstring_view rest(text.data() + start, end - start);
        ++lines;
        while (rest.size() > fits) {
            std::size_t cut = rest.rfind(L' ', fits);
            if (cut == std::wstring_view::npos || cut == 0) cut = fits;
            rest.remove_prefix(std::min(rest.size(), cut + 1));
            ++lines;
        }
        start = end + 2;
    }
    return lines;
}

// The most the statistics can say: calibration passes on both axes with wide figures, some
// flagged and left out, at speeds that give a speed dependence, and measurement passes.
std::wstring longest_statistics() {
    std::vector<Pass> passes;
    for (int i = 0; i < 96; ++i) {
        Pass p = test::calibration_pass(12000.0 + 997.0 * (i % 7), i % 2 == 0 ? 0.0 : 90.0);
        p.reference_dpi = 12345;
        p.judgement.judged = true;
        p.judgement.has_mean_speed = true;
        p.judgement.mean_speed = 10000.0 * (1 + i % 5);
        if (i % 9 == 0) p.judgement.flags = kFlagSpike;
        passes.push_back(p);
    }
    for (int i = 0; i < 4; ++i) {
        Pass p;
        p.mode = MeasureMode::measurement;
        p.total_x = -123456.0 * (i + 1);
        p.total_y = 98765.0 * (i + 2);
        p.length = std::hypot(p.total_x, p.total_y);
        passes.push_back(p);
    }
    return std::wstring(format_statistics_text(passes, 12345, OutputUnit::mm).view());
}

TEST(ResultsLayout, the_longest_statistics_keep_their_room_at_every_size) {
    const std::wstring text = longest_statistics();
    ASSERT_NE(text.find(L"Speed dependence"), std::wstring::npos) << narrow(text);
    ASSERT_NE(text.find(L"Left out"), std::wstring::npos) << narrow(text);
    ASSERT_NE(text.find(L"X / Y DPI ratio"), std::wstring::npos) << narrow(text);
    for (const auto& [width, height] : {std::pair{kResultsMinWidth, kResultsMinHeight},
                                        std::pair{kResultsDefaultWidth, kResultsDefaultHeight}, std::pair{1600, 900}}) {
        const ResultsLayout layout = results_layout(width, height);
        EXPECT_LE(wrapped_lines(text, layout.statistics.width()) * kResultsLineHeight, layout.statistics.height())
            << width << " x " << height << "\n" << narrow(text);
    }
}

// Extra height goes to the list and the plot; the statistics keep theirs. Extra width is shared
// by the list and the plot.
TEST(ResultsLayout, growing_the_window_grows_the_list_and_the_plot) {
    const ResultsLayout base = results_layout(kResultsDefaultWidth, kResultsDefaultHeight);
    const ResultsLayout taller = results_layout(kResultsDefaultWidth, kResultsDefaultHeight + 200);
    EXPECT_EQ(taller.list.height(), base.list.height() + 200);
    EXPECT_EQ(taller.plot_tabs.height(), base.plot_tabs.height() + 200);
    EXPECT_EQ(taller.statistics.height(), base.statistics.height());

    const ResultsLayout wider = results_layout(kResultsDefaultWidth + 300, kResultsDefaultHeight);
    EXPECT_GT(wider.list.width(), base.list.width());
    EXPECT_GT(wider.plot_tabs.width(), base.plot_tabs.width());
    EXPECT_EQ(wider.buttons[kResultsButtons - 1].right, kResultsDefaultWidth + 300 - 12);
}

// Ten buttons of 64 units 6 apart fit one row from 718 units on; narrower, Save picture and
// Close move below, and the content ends a row higher.
TEST(ResultsLayout, the_buttons_take_a_second_row_only_where_one_is_too_narrow) {
    struct Case {
        int width;
        int rows;
    };
    for (const Case c : {Case{kResultsMinWidth, 2}, Case{717, 2}, Case{718, 1}, Case{kResultsDefaultWidth, 1}}) {
        const ResultsLayout l = results_layout(c.width, 400);
        const int bottom = 400 - 10;
        EXPECT_EQ(l.buttons[kResultsButtons - 1].bottom, bottom) << c.width;
        EXPECT_EQ(l.buttons[0].bottom, bottom - (c.rows - 1) * 24) << c.width;
        EXPECT_EQ(l.buttons[kResultsLeftButtons].bottom, bottom) << c.width;
        EXPECT_EQ(l.statistics.bottom, l.buttons[0].top - 6) << c.width;
    }
}

// The calibration table takes its room from the list alone, and both keep a few rows at the
// least size it needs.
TEST(ResultsLayout, the_calibration_table_sits_between_the_list_and_the_statistics) {
    for (const auto& [width, height] : {std::pair{kResultsMinWidth, kResultsMinHeightWithGroups},
                                        std::pair{kResultsDefaultWidth, kResultsMinHeightWithGroups},
                                        std::pair{1600, 900}}) {
        const ResultsLayout without = results_layout(width, height);
        const ResultsLayout with = results_layout(width, height, true);
        SCOPED_TRACE(::testing::Message() << width << " x " << height);
        EXPECT_EQ(without.groups.height(), 0);
        EXPECT_EQ(with.statistics, without.statistics);
        EXPECT_EQ(with.plot_tabs, without.plot_tabs);
        EXPECT_EQ(with.list.top, without.list.top);
        EXPECT_LT(with.list.bottom, with.groups_label.top);
        EXPECT_LT(with.groups_label.bottom, with.groups.top);
        EXPECT_EQ(with.groups.bottom, without.list.bottom);
        EXPECT_EQ(with.groups.width(), with.list.width());
        EXPECT_GE(with.groups.height(), 40) << "the header and a few rows";
        EXPECT_GE(with.list.height(), 50);
    }
    EXPECT_EQ(all_of(results_layout(kResultsMinWidth, kResultsMinHeight, true), true),
              all_of(results_layout(kResultsMinWidth, kResultsMinHeightWithGroups, true), true));
}

TEST(ResultsLayout, below_the_minimum_it_is_laid_out_at_the_minimum) {
    EXPECT_EQ(all_of(results_layout(100, 50)), all_of(results_layout(kResultsMinWidth, kResultsMinHeight)));
    const ResultsLayout least = results_layout(kResultsMinWidth, kResultsMinHeight);
    EXPECT_GE(least.list.height(), 60) << "a few rows and the header";
    EXPECT_GE(least.plot_tabs.width(), 200);
    EXPECT_GE(least.plot_tabs.height(), 180);
}

}  // namespace
}  // namespace vantrel

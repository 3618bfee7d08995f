// The Results window's layout at the sizes a user can give it.
#include "app/results/results_layout.h"

#include <gtest/gtest.h>

#include <vector>

namespace vantrel {
namespace {

std::vector<DluRect> all_of(const ResultsLayout& l) {
    std::vector<DluRect> rects{l.list_label, l.list, l.statistics_label, l.include_flagged, l.statistics, l.plot_tabs};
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
    for (const Size size : {Size{kResultsMinWidth, kResultsMinHeight}, Size{kResultsDefaultWidth, kResultsDefaultHeight},
                            Size{kResultsMinWidth, 700}, Size{1400, kResultsMinHeight}, Size{1600, 900}}) {
        const ResultsLayout layout = results_layout(size.width, size.height);
        const std::vector<DluRect> rects = all_of(layout);
        for (std::size_t i = 0; i < rects.size(); ++i) {
            const DluRect& r = rects[i];
            EXPECT_GT(r.width(), 0) << i;
            EXPECT_GT(r.height(), 0) << i;
            EXPECT_GE(r.left, 0) << i;
            EXPECT_GE(r.top, 0) << i;
            EXPECT_LE(r.right, size.width) << i;
            EXPECT_LE(r.bottom, size.height) << i;
            for (std::size_t j = i + 1; j < rects.size(); ++j) {
                EXPECT_FALSE(overlap(r, rects[j])) << i << " and " << j << " at " << size.width << "x" << size.height;
            }
        }
    }
}

TEST(ResultsLayout, the_default_size_keeps_the_left_column_as_it_was) {
    const ResultsLayout layout = results_layout(kResultsDefaultWidth, kResultsDefaultHeight);
    EXPECT_EQ(layout.list, (DluRect{12, 22, 548, 150}));
    EXPECT_EQ(layout.statistics, (DluRect{12, 168, 548, 266}));
    EXPECT_EQ(layout.include_flagged, (DluRect{420, 154, 548, 166}));
    EXPECT_EQ(layout.buttons[0], (DluRect{12, 272, 76, 290}));
    EXPECT_EQ(layout.buttons[kResultsButtons - 1], (DluRect{764, 272, 828, 290}));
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

TEST(ResultsLayout, below_the_minimum_it_is_laid_out_at_the_minimum) {
    EXPECT_EQ(all_of(results_layout(100, 50)), all_of(results_layout(kResultsMinWidth, kResultsMinHeight)));
    const ResultsLayout least = results_layout(kResultsMinWidth, kResultsMinHeight);
    EXPECT_GE(least.list.height(), 60) << "a few rows and the header";
    EXPECT_GE(least.plot_tabs.width(), 200);
    EXPECT_GE(least.plot_tabs.height(), 180);
}

}  // namespace
}  // namespace vantrel

// The Results window's layout arithmetic. Pure; any thread.
#include "app/results/results_layout.h"

#include <algorithm>

namespace vantrel {

namespace {

constexpr int kMargin = 12;
constexpr int kBottomMargin = 10;
constexpr int kGap = 12;
constexpr int kButtonWidth = 64;
constexpr int kButtonHeight = 18;
constexpr int kButtonStep = kButtonWidth + 6;
constexpr int kButtonRowStep = kButtonHeight + 6;
constexpr int kLabelHeight = 10;
constexpr int kStatisticsHeight = kResultsStatisticsLines * kResultsLineHeight + 2;
constexpr int kCheckWidth = 128;
constexpr int kCheckHeight = 12;
constexpr int kMinPlotWidth = 200;
constexpr int kMinGroupsHeight = 40;

}  // namespace

int results_min_height(bool groups) noexcept { return groups ? kResultsMinHeightWithGroups : kResultsMinHeight; }

ResultsLayout results_layout(int width, int height, bool groups) noexcept {
    width = std::max(width, kResultsMinWidth);
    height = std::max(height, results_min_height(groups));
    ResultsLayout layout;

    // The buttons flow from the left, row by row; the right-hand ones end the last row when
    // they fit beside it, else they take a row of their own.
    const int per_row = std::max(1, (width - 2 * kMargin + (kButtonStep - kButtonWidth)) / kButtonStep);
    constexpr int left_count = static_cast<int>(kResultsLeftButtons);
    constexpr int right_count = static_cast<int>(kResultsButtons - kResultsLeftButtons);
    int rows = (left_count + per_row - 1) / per_row;
    const int on_last_row = left_count - (rows - 1) * per_row;
    if (on_last_row + right_count > per_row) ++rows;
    const int last_row_top = height - kBottomMargin - kButtonHeight;
    const int buttons_top = last_row_top - (rows - 1) * kButtonRowStep;
    for (int i = 0; i < left_count; ++i) {
        const int left = kMargin + (i % per_row) * kButtonStep;
        const int top = buttons_top + (i / per_row) * kButtonRowStep;
        layout.buttons[static_cast<std::size_t>(i)] = {left, top, left + kButtonWidth, top + kButtonHeight};
    }
    for (int i = 0; i < right_count; ++i) {
        const int from_right = right_count - i;  // Close is 1
        const int right = width - kMargin - (from_right - 1) * kButtonStep;
        layout.buttons[kResultsLeftButtons + static_cast<std::size_t>(i)] = {right - kButtonWidth, last_row_top, right,
                                                                           last_row_top + kButtonHeight};
    }

    // The plot takes a third of the width, never less than it needs for its axes.
    const int content_bottom = buttons_top - 6;
    const int plot_width = std::max(kMinPlotWidth, (width - 3 * kMargin) / 3);
    const int plot_left = width - kMargin - plot_width;
    layout.plot_tabs = {plot_left, kMargin - 2, width - kMargin, content_bottom};

    const int column_right = plot_left - kGap;
    layout.statistics = {kMargin, content_bottom - kStatisticsHeight, column_right, content_bottom};
    const int statistics_top = layout.statistics.top;
    layout.include_flagged = {column_right - kCheckWidth, statistics_top - 14, column_right,
                              statistics_top - 14 + kCheckHeight};
    layout.statistics_label = {kMargin, statistics_top - 12, layout.include_flagged.left - 4,
                               statistics_top - 12 + kLabelHeight};
    layout.list_label = {kMargin, kMargin - 2, column_right, kMargin - 2 + kLabelHeight};
    const int list_top = layout.list_label.bottom + 2;
    const int above_statistics = layout.statistics_label.top - 6;
    if (!groups) {
        layout.list = {kMargin, list_top, column_right, above_statistics};
        return layout;
    }
    // The table takes two fifths of the room, never less than its header and a few rows.
    const int room = above_statistics - list_top - (6 + kLabelHeight + 2);
    const int table = std::max(kMinGroupsHeight, room * 2 / 5);
    layout.groups = {kMargin, above_statistics - table, column_right, above_statistics};
    layout.groups_label = {kMargin, layout.groups.top - 2 - kLabelHeight, column_right, layout.groups.top - 2};
    layout.list = {kMargin, list_top, column_right, layout.groups_label.top - 6};
    return layout;
}

}  // namespace vantrel

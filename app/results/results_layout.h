// Where the Results window's controls go at any size: the passes list and the statistics on the
// left, the plot on the right, the buttons along the bottom. In dialog units. Pure; any thread.
#pragma once

#include <array>
#include <cstddef>

namespace vantrel {

struct DluRect {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;

    int width() const noexcept { return right - left; }
    int height() const noexcept { return bottom - top; }
    friend bool operator==(const DluRect&, const DluRect&) = default;
};

// The buttons in tab order: Copy, Export..., Export table..., Export trace..., Delete, Clear,
// Save session..., Open session... from the left; Save picture... and Close at the right. Where
// one row is too narrow for them all, they flow into a second row, and the two at the right end
// the last row (or take one of their own).
inline constexpr std::size_t kResultsButtons = 10;
inline constexpr std::size_t kResultsLeftButtons = 8;

struct ResultsLayout {
    DluRect list_label;
    DluRect list;
    DluRect groups_label;  // the calibration table and its label: empty while it is not shown
    DluRect groups;
    DluRect statistics_label;
    DluRect include_flagged;
    DluRect statistics;
    DluRect plot_tabs;  // the tab control; the plot fills its display area
    std::array<DluRect, kResultsButtons> buttons{};
};

// The client size the window opens with, and the least it can be made: at that the list still
// shows a few rows, the statistics all their lines, and the plot its axes.
inline constexpr int kResultsDefaultWidth = 840;
inline constexpr int kResultsDefaultHeight = 300;
inline constexpr int kResultsMinWidth = 548;
inline constexpr int kResultsMinHeight = 290;  // with the buttons in two rows
// With the calibration table below the list, room for a few rows of each.
inline constexpr int kResultsMinHeightWithGroups = 350;

// A line of the dialog's text is 8 dialog units high. The statistics have room for this many:
// the eleven lines of the most a run can show, and the two per-axis lines wrapped once each at
// the least width.
inline constexpr int kResultsLineHeight = 8;
inline constexpr int kResultsStatisticsLines = 14;

// The layout of a client area of this size; below the minimum it is laid out at the minimum
// (the window never gets smaller, but a maximised window on a small screen may).
// `groups`: the calibration table is shown, between the list and the statistics.
ResultsLayout results_layout(int width, int height, bool groups = false) noexcept;
int results_min_height(bool groups) noexcept;

}  // namespace vantrel

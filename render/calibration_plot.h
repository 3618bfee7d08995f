// The "Calibration" plot of the calibration groups: where its points, error bars, axes and
// legend go, and its words (tab title, caption and accessible name, picture name). Pure; UI thread.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "core/calibration_groups.h"
#include "core/device_names.h"
#include "render/page_layout.h"
#include "render/plot_geometry.h"
#include "render/plot_text.h"

namespace vantrel {

// Devices are told apart by marker and colour together; the drawing has this many of each.
inline constexpr std::size_t kCalibrationMarkers = 5;  // circle, square, triangle, diamond, cross
inline constexpr std::size_t kCalibrationColours = 8;

inline constexpr float kLegendRowHeight = 18.0f;
inline constexpr float kLegendColumnWidth = 180.0f;
// Tick labels closer than this to the one before are left out, the lower DPI kept.
inline constexpr float kCalibrationTickGap = 40.0f;
// Points of several devices at one reference DPI are set this far apart, so no bar hides another.
inline constexpr float kCalibrationDodge = 6.0f;

// One group drawn: its deviation from its own reference DPI with the 95 % interval around it.
struct CalibrationPoint {
    std::size_t group = 0;  // index into CalibrationGroups::groups()
    std::int32_t reference_dpi = 0;
    double deviation_percent = 0.0;
    double interval_percent = 0.0;  // half the 95 % interval of the mean, in per cent of the reference DPI
    LayoutPoint at;                 // the marker's centre
    float bar_top = 0.0f;           // the error bar, upright through at.x
    float bar_bottom = 0.0f;
};

// The points of one device, low reference DPI to high.
struct CalibrationSeries {
    std::uint8_t device = kNoDevice;  // the groups' key device
    std::uint8_t marker = 0;          // < kCalibrationMarkers
    std::uint8_t colour = 0;          // < kCalibrationColours
    DeviceText label;                 // as the table names the device
    std::vector<CalibrationPoint> points;
};

// A legend row: the series's marker and its label to the right of it (to be cut to the box).
struct CalibrationLegendEntry {
    std::size_t series = 0;
    LayoutPoint marker;
    LayoutRect text;
};

// Each group of two or more counted passes; the series by device index, so a device keeps its
// marker and colour while groups come and go. The legend takes rows of columns above the data.
struct CalibrationPlot {
    LayoutRect area;         // the data area inside the axes
    AxisRange log_dpi;       // log10 of the reference DPI
    AxisRange deviation;     // per cent, 0 always inside
    PlotAxis dpi_axis;       // ticks at the groups' reference DPIs; value: the DPI
    PlotAxis deviation_axis;
    float zero_at = 0.0f;    // the 0 % line
    std::vector<CalibrationSeries> series;
    std::vector<CalibrationLegendEntry> legend;
};

// `area` is the whole plot in DIPs, axis labels and legend included. Nothing when no group has
// two counted passes, the data area would be under 40 x 30 DIPs, or there is no memory.
std::optional<CalibrationPlot> calibration_plot(const CalibrationGroups& groups, const DeviceLabels& labels,
                                                const LayoutRect& area) noexcept;

// What the tab draws below its caption in `area`: the plot; else, when no group can be drawn yet,
// the empty frame of one (the caption says why); neither when there is no room (or memory).
struct CalibrationChart {
    std::optional<CalibrationPlot> plot;
    std::optional<LayoutRect> empty;
};
CalibrationChart calibration_chart(const CalibrationGroups& groups, const DeviceLabels& labels,
                                   const LayoutRect& area) noexcept;

// A marker's outline about its centre, the same size in the plot and its legend. Circle: the
// centre and radius. Square, diamond: four corners; triangle: the first three; all closed.
// Cross: two strokes, points 0-1 and 2-3.
enum class CalibrationMarkerShape : std::uint8_t { circle, square, triangle, diamond, cross };
inline constexpr float kCalibrationMarkerRadius = 4.5f;
struct CalibrationMarker {
    CalibrationMarkerShape shape = CalibrationMarkerShape::circle;
    LayoutPoint centre;
    float radius = kCalibrationMarkerRadius;
    std::array<LayoutPoint, 4> points{};
    std::size_t count = 0;
};
CalibrationMarker calibration_marker(std::uint8_t marker, LayoutPoint centre) noexcept;

// A point's error bar: upright at its x from top to bottom, capped across from left to right.
inline constexpr float kCalibrationCapHalfWidth = 4.0f;
LayoutRect calibration_error_bar(const CalibrationPoint& point) noexcept;

// The tab's text.
inline constexpr std::wstring_view kCalibrationPlotTitle = L"Calibration";
// What Save picture names the plot's file.
inline constexpr std::wstring_view kCalibrationPictureName = L"vantrel-calibration.png";

// The caption and accessible name:
//   Calibration: 2 mice, 5 groups; largest deviation +3.8 % (Wine HID mouse at 1600 DPI)
//   Calibration: 1 mouse, 1 group; largest deviation -0.4 % (Wine HID mouse at 800 DPI)
//   Calibration: no group has two counted passes yet
//   Calibration: no calibration pass in a group yet
// counting the groups drawn and their devices; the largest deviation by size (the newest group of
// equal ones). A label too long for the text ends in "…".
PlotText calibration_plot_name(const CalibrationGroups& groups, const DeviceLabels& labels) noexcept;

}  // namespace vantrel

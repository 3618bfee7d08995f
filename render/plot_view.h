// The plots of the Results window (three of a pass's trace, one of the session's calibration
// groups), drawn with Direct2D on any render target: its plot pane and the pictures it saves. UI
// thread only; drawing runs between BeginDraw and EndDraw.
#pragma once

#include <array>
#include <optional>
#include <string>

#include <windows.h>

#include <d2d1.h>
#include <dwrite.h>
#include <wrl/client.h>

#include "render/calibration_plot.h"
#include "render/plot_geometry.h"

namespace vantrel {

// Brushes belong to one render target: made again with it.
struct PlotBrushes {
    Microsoft::WRL::ComPtr<ID2D1SolidColorBrush> background;
    Microsoft::WRL::ComPtr<ID2D1SolidColorBrush> grid;
    Microsoft::WRL::ComPtr<ID2D1SolidColorBrush> axis;
    Microsoft::WRL::ComPtr<ID2D1SolidColorBrush> text;
    Microsoft::WRL::ComPtr<ID2D1SolidColorBrush> quiet_text;
    Microsoft::WRL::ComPtr<ID2D1SolidColorBrush> first_line;
    Microsoft::WRL::ComPtr<ID2D1SolidColorBrush> second_line;
    Microsoft::WRL::ComPtr<ID2D1SolidColorBrush> bar;
    Microsoft::WRL::ComPtr<ID2D1SolidColorBrush> start;
    Microsoft::WRL::ComPtr<ID2D1SolidColorBrush> mark_fill;
    Microsoft::WRL::ComPtr<ID2D1SolidColorBrush> mark_line;
    std::array<Microsoft::WRL::ComPtr<ID2D1SolidColorBrush>, kCalibrationColours> series;  // by colour index
};

HRESULT create_plot_brushes(ID2D1RenderTarget& target, PlotBrushes& brushes) noexcept;

struct PlotFormats {
    Microsoft::WRL::ComPtr<IDWriteTextFormat> caption;
    Microsoft::WRL::ComPtr<IDWriteTextFormat> tick;
    Microsoft::WRL::ComPtr<IDWriteTextFormat> tick_right;  // the Y axis's labels
    Microsoft::WRL::ComPtr<IDWriteTextFormat> label;       // words beside a mark
    Microsoft::WRL::ComPtr<IDWriteTextFormat> note;
};

HRESULT create_plot_formats(IDWriteFactory& factory, PlotFormats& formats) noexcept;

// The room above the plot for its caption (two lines) and the unit of its upright axis; a
// caller that measured a longer caption gives more.
inline constexpr float kPlotCaptionHeight = 52.0f;

// One view laid out for a size: a caption on top and, below it, the plot, or words in its place
// (no trace to draw, or no room), or for the calibration view an empty plot while there is
// nothing to draw.
struct PlotScene {
    std::wstring caption;
    std::wstring note;  // shown where the plot would be when there is none
    float width = 0.0f;  // DIPs
    float height = 0.0f;
    float caption_height = kPlotCaptionHeight;  // the room above the plot
    std::optional<TimePlot> time;
    std::optional<PathPlot> path;
    std::optional<IntervalPlot> intervals;
    std::optional<CalibrationPlot> calibration;
    std::optional<LayoutRect> empty_frame;

    // Points the lines of the scene are drawn through.
    std::size_t points_drawn() const noexcept;
};

// Lays out `view` of a trace for width x height DIPs; without inputs (no trace) the scene holds
// the caption and the note only. Never fails: with no memory for the plot the note says so. The
// calibration view shows no trace: its scene comes from make_calibration_scene.
PlotScene make_plot_scene(PlotView view, std::wstring caption, std::wstring note, const PlotInputs* inputs,
                          float width, float height, float pixels_per_dip,
                          float caption_height = kPlotCaptionHeight) noexcept;

// Lays out the calibration view of the session's groups for width x height DIPs, below its
// caption. Never fails, as make_plot_scene.
PlotScene make_calibration_scene(std::wstring caption, const CalibrationGroups& groups, const DeviceLabels& labels,
                                 float width, float height, float caption_height = kPlotCaptionHeight) noexcept;

// Draws the whole scene over the target's area from (0, 0). Each line is one path geometry.
void draw_plot(ID2D1RenderTarget& target, ID2D1Factory& factory, const PlotBrushes& brushes,
               const PlotFormats& formats, const PlotScene& scene) noexcept;

}  // namespace vantrel

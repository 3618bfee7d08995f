// Drawing of the plots. UI thread only.
#include "render/plot_view.h"

#include <algorithm>
#include <new>
#include <span>
#include <string_view>
#include <utility>
#include <vector>

#include "render/drawing_primitives.h"
#include "render/graphics_resources.h"
#include "render/palette.h"
#include "render/plot_text.h"

namespace vantrel {

namespace {

using Microsoft::WRL::ComPtr;

// Lays a plot out into a PlotScene, then paints that scene with Direct2D. The two scene makers ask
// the geometry functions for a layout and keep the result in an optional; draw_plot later passes
// the filled one to its draw function, or shows the note or an empty frame instead. The positions
// in a scene are final, so the draw functions only place strokes, fills and words, with shared
// helpers for frame, axes and marks. Brushes and formats are filled from two tables and have to be
// created before anything is drawn, the brushes on the same target.
constexpr float kLineWidth = 1.25f;
constexpr float kPathWidth = 1.0f;  // thin, so a wobble of one count stays visible
constexpr float kMarkerRadius = 4.0f;
constexpr float kTickLength = 4.0f;

D2D1_POINT_2F point(const LayoutPoint& p) noexcept { return D2D1::Point2F(p.x, p.y); }

// Draws one line or block of words in a box; the format's alignments decide where in the box the
// words sit, so callers choose box and format as a pair.
void text(ID2D1RenderTarget& target, std::wstring_view words, IDWriteTextFormat* format, ID2D1Brush* brush,
          const LayoutRect& box) noexcept {
    // A missing format or brush costs the words only, and an empty note or caption needs no check
    // by the caller.
    if (format == nullptr || brush == nullptr || words.empty()) return;
    // The length is passed along, so the view needs no terminating null. Words too long for the
    // box are cut at its edge instead of running into their neighbours.
    target.DrawText(words.data(), static_cast<UINT32>(words.size()), format, to_d2d_rect(box), brush,
                    D2D1_DRAW_TEXT_OPTIONS_CLIP);
}

// Adds a run of points as open figures of one line each. Wine's Direct2D miters joins wrongly,
// drawing spikes along the line far past its points at turns both slight and sharp; with no joins
// there is nothing to miter, and each figure ends flat at its last point. Repeated points add
// nothing.
template <typename PointAt>
void add_run(ID2D1GeometrySink& sink, std::size_t count, PointAt at) noexcept {
    // Also guards at(0) below, which must not be called for an empty run.
    if (count < 2) return;
    LayoutPoint here = at(0);
    for (std::size_t i = 1; i < count; ++i) {
        const LayoutPoint next = at(i);
        // For points A, A, B, C this leaves two figures, A to B and B to C.
        if (next.x == here.x && next.y == here.y) continue;
        // Each figure starts where the one before it ended, so the separate pieces still look like
        // one line.
        sink.BeginFigure(point(here), D2D1_FIGURE_BEGIN_HOLLOW);
        sink.AddLine(point(next));
        sink.EndFigure(D2D1_FIGURE_END_OPEN);
        here = next;
    }
}

// One geometry for a line of points; a run of fewer than two points draws nothing.
void polyline(ID2D1RenderTarget& target, ID2D1Factory& factory, ID2D1Brush* brush, float width,
              std::span<const LayoutPoint> points) noexcept {
    // The brush is tested here because DrawGeometry needs one; without it the line is left out and
    // the rest of the plot still appears.
    if (points.size() < 2 || brush == nullptr) return;
    ComPtr<ID2D1PathGeometry> geometry;
    ComPtr<ID2D1GeometrySink> sink;
    // Drawing has no way to report an error, so a geometry that can't be made just leaves its line
    // out.
    if (FAILED(factory.CreatePathGeometry(&geometry)) || FAILED(geometry->Open(&sink))) return;
    add_run(*sink.Get(), points.size(), [points](std::size_t i) noexcept { return points[i]; });
    // The sink's own calls return nothing: an error in them shows up only in Close, and the
    // geometry can't be drawn before it is closed.
    if (SUCCEEDED(sink->Close())) target.DrawGeometry(geometry.Get(), brush, width);
}

// The path's figures in one geometry.
void figures(ID2D1RenderTarget& target, ID2D1Factory& factory, ID2D1Brush* brush, const PathPlot& plot) noexcept {
    if (brush == nullptr) return;
    ComPtr<ID2D1PathGeometry> geometry;
    ComPtr<ID2D1GeometrySink> sink;
    if (FAILED(factory.CreatePathGeometry(&geometry)) || FAILED(geometry->Open(&sink))) return;
    for (const PlotFigure& figure : plot.figures) {
        // A figure holds indices into plot.points, not points: indices 4, 5, 9 draw 4 to 5 and 5
        // to 9. Each index must lie within plot.points, as nothing checks it here.
        add_run(*sink.Get(), figure.points.size(),
                [&](std::size_t i) noexcept { return plot.points[figure.points[i]]; });
    }
    if (SUCCEEDED(sink->Close())) target.DrawGeometry(geometry.Get(), brush, kPathWidth);
}

// Has to come before everything else in the area, because its fill covers what is already there.
void frame(ID2D1RenderTarget& target, const PlotBrushes& brushes, const LayoutRect& area) noexcept {
    target.FillRectangle(to_d2d_rect(area), brushes.background.Get());
    target.DrawRectangle(to_d2d_rect(area), brushes.axis.Get(), 1.0f);
}

// The unit of the horizontal axis, in the corner left of its labels.
void unit_below(ID2D1RenderTarget& target, const PlotBrushes& brushes, const PlotFormats& formats,
                const LayoutRect& area, std::wstring_view unit) noexcept {
    // The words are right-aligned and end 14 DIPs left of the area, which leaves room for the
    // label of a first tick near the left edge, centred on its tick.
    text(target, unit, formats.tick_right.Get(), brushes.quiet_text.Get(),
         LayoutRect{area.left - kPlotLabelWidth, area.bottom + kTickLength, area.left - 14.0f,
                    area.bottom + kPlotLabelHeight});
}

// The step between two ticks, for their labels' decimals.
double step_of(const PlotAxis& axis) noexcept {
    // Takes the ticks as evenly spaced and looks at the first two only: 0, 0.5, 1 give 0.5. With
    // fewer than two there is no step to measure, and 1.0 stands in. Axes with uneven ticks, as in
    // draw_intervals and draw_calibration, don't use this.
    return axis.ticks.size() >= 2 ? axis.ticks[1].value - axis.ticks[0].value : 1.0;
}

// Grid lines and labels of a horizontal axis (ticks along X) under the area.
void x_axis(ID2D1RenderTarget& target, const PlotBrushes& brushes, const PlotFormats& formats,
            const LayoutRect& area, const PlotAxis& axis, std::wstring_view unit) noexcept {
    const double step = step_of(axis);
    for (const TickMark& tick : axis.ticks) {
        // The grid line spans the area, and the short stroke after it continues the same line
        // below the edge in the axis colour.
        target.DrawLine(D2D1::Point2F(tick.at, area.top), D2D1::Point2F(tick.at, area.bottom), brushes.grid.Get(), 1.0f);
        target.DrawLine(D2D1::Point2F(tick.at, area.bottom), D2D1::Point2F(tick.at, area.bottom + kTickLength),
                        brushes.axis.Get(), 1.0f);
        const auto label = format_tick(tick.value, step);
        // The box reaches 40 DIPs to either side of the tick and the format centres the words, so
        // the label stands right under its line.
        text(target, label.view(), formats.tick.Get(), brushes.quiet_text.Get(),
             LayoutRect{tick.at - 40.0f, area.bottom + kTickLength, tick.at + 40.0f, area.bottom + kPlotLabelHeight});
    }
    unit_below(target, brushes, formats, area, unit);
}

// The upright counterpart of x_axis: here tick.at is a height, and grid lines run from left to
// right. All plots but the calibration's and the intervals' reach it through axes; those two call
// it directly, since only their horizontal axis is special.
void y_axis(ID2D1RenderTarget& target, const PlotBrushes& brushes, const PlotFormats& formats,
            const LayoutRect& area, const PlotAxis& axis, std::wstring_view unit) noexcept {
    const double step = step_of(axis);
    for (const TickMark& tick : axis.ticks) {
        target.DrawLine(D2D1::Point2F(area.left, tick.at), D2D1::Point2F(area.right, tick.at), brushes.grid.Get(), 1.0f);
        target.DrawLine(D2D1::Point2F(area.left - kTickLength, tick.at), D2D1::Point2F(area.left, tick.at),
                        brushes.axis.Get(), 1.0f);
        const auto label = format_tick(tick.value, step);
        // The box is 16 DIPs high around the tick, and tick_right centres upright and aligns
        // right, so the labels end in one column just short of the tick strokes.
        text(target, label.view(), formats.tick_right.Get(), brushes.quiet_text.Get(),
             LayoutRect{area.left - kPlotLabelWidth, tick.at - 8.0f, area.left - kTickLength - 2.0f, tick.at + 8.0f});
    }
    // The unit goes above the area, beginning over the tick labels and reaching past the area's
    // left edge, so a longer word has room.
    text(target, unit, formats.label.Get(), brushes.quiet_text.Get(),
         LayoutRect{area.left - kPlotLabelWidth + 4.0f, area.top - kPlotPadding - 14.0f, area.left + 80.0f,
                    area.top - kPlotPadding + 2.0f});
}

// The frame and two linear axes.
void axes(ID2D1RenderTarget& target, const PlotBrushes& brushes, const PlotFormats& formats, const LayoutRect& area,
          const PlotAxis& x, std::wstring_view x_unit, const PlotAxis& y, std::wstring_view y_unit) noexcept {
    // The frame's fill would hide grid lines drawn before it.
    frame(target, brushes, area);
    x_axis(target, brushes, formats, area, x, x_unit);
    y_axis(target, brushes, formats, area, y, y_unit);
}

// Uses only the left and right of each mark and takes the height from the area. The path plot has
// marks in two dimensions and draws them itself.
void marks(ID2D1RenderTarget& target, const PlotBrushes& brushes, const LayoutRect& area,
           const std::vector<PlotMark>& found) noexcept {
    for (const PlotMark& mark : found) {
        // A band under 1 DIP wide would hardly show, so it becomes a line: 100 to 100.4 gives a
        // line at 100, while 100 to 130 gives a filled band.
        if (mark.where.right - mark.where.left < 1.0f) {
            target.DrawLine(D2D1::Point2F(mark.where.left, area.top), D2D1::Point2F(mark.where.left, area.bottom),
                            brushes.mark_line.Get(), 1.5f);
        } else {
            target.FillRectangle(D2D1::RectF(mark.where.left, area.top, mark.where.right, area.bottom),
                                 brushes.mark_fill.Get());
        }
    }
}

// The samples use the same brushes as the lines in draw_time, first_line for X and second_line for
// Y; change them in both places together.
void legend(ID2D1RenderTarget& target, const PlotBrushes& brushes, const PlotFormats& formats,
            const LayoutRect& area) noexcept {
    const float y = area.top + 10.0f;
    // All further offsets count from here. With area.left at 60, x is 68: the first sample runs
    // from 68 to 84 with its letter in 86 to 102, the second from 104 to 120 with its letter in
    // 122 to 138.
    const float x = area.left + 8.0f;
    target.DrawLine(D2D1::Point2F(x, y), D2D1::Point2F(x + 16.0f, y), brushes.first_line.Get(), 2.0f);
    text(target, L"X", formats.tick.Get(), brushes.text.Get(), LayoutRect{x + 18.0f, y - 8.0f, x + 34.0f, y + 8.0f});
    target.DrawLine(D2D1::Point2F(x + 36.0f, y), D2D1::Point2F(x + 52.0f, y), brushes.second_line.Get(), 2.0f);
    text(target, L"Y", formats.tick.Get(), brushes.text.Get(), LayoutRect{x + 54.0f, y - 8.0f, x + 70.0f, y + 8.0f});
}

void draw_time(ID2D1RenderTarget& target, ID2D1Factory& factory, const PlotBrushes& brushes,
               const PlotFormats& formats, const TimePlot& plot) noexcept {
    axes(target, brushes, formats, plot.area, plot.time_axis, L"ms", plot.count_axis, L"counts");
    // Keeps marks and line strokes from spilling over the labels. Each push needs its pop before
    // the target's EndDraw.
    target.PushAxisAlignedClip(to_d2d_rect(plot.area), D2D1_ANTIALIAS_MODE_ALIASED);
    // Marks go under the lines so that a filled band doesn't hide the counts it points at; of the
    // two lines, X ends up on top.
    marks(target, brushes, plot.area, plot.marks);
    polyline(target, factory, brushes.second_line.Get(), kLineWidth, plot.y_line);
    polyline(target, factory, brushes.first_line.Get(), kLineWidth, plot.x_line);
    target.PopAxisAlignedClip();
    legend(target, brushes, formats, plot.area);
}

// A word beside a marker, on the side of it that keeps the word inside the plot.
void marker_label(ID2D1RenderTarget& target, const PlotFormats& formats, ID2D1Brush* brush, std::wstring_view word,
                  LayoutPoint at, const LayoutRect& area, float below) noexcept {
    constexpr float kWidth = 48.0f;
    // With area.right at 500, a marker at 450 would need 450 + 7 + 48 = 505, so its box goes left,
    // from 395 to 443. A marker at 440 needs 495 and keeps its box on the right, from 447 to 495.
    const bool left = at.x + 7.0f + kWidth > area.right;
    const LayoutRect box = left ? LayoutRect{at.x - 7.0f - kWidth, at.y + below, at.x - 7.0f, at.y + below + 14.0f}
                                : LayoutRect{at.x + 7.0f, at.y + below, at.x + 7.0f + kWidth, at.y + below + 14.0f};
    // The alignment changes with the side, so the word always sits close to its marker:
    // right-aligned in a box on the left, left-aligned in one on the right.
    text(target, word, left ? formats.tick_right.Get() : formats.label.Get(), brush, box);
}

void draw_path(ID2D1RenderTarget& target, ID2D1Factory& factory, const PlotBrushes& brushes,
               const PlotFormats& formats, const PathPlot& plot) noexcept {
    axes(target, brushes, formats, plot.area, plot.x_axis, L"counts", plot.y_axis, L"counts");
    target.PushAxisAlignedClip(to_d2d_rect(plot.area), D2D1_ANTIALIAS_MODE_ALIASED);
    figures(target, factory, brushes.first_line.Get(), plot);
    for (const PlotMark& mark : plot.marks) {
        // The rectangle of a path mark is read as two end points, left/top and right/bottom, not
        // as a box to fill.
        const D2D1_POINT_2F from = D2D1::Point2F(mark.where.left, mark.where.top);
        const D2D1_POINT_2F to = D2D1::Point2F(mark.where.right, mark.where.bottom);
        target.DrawLine(from, to, brushes.mark_line.Get(), 3.0f);
        // A ring of radius 6 sets off the far end of the mark; it also keeps a mark visible whose
        // two ends fall together.
        target.DrawEllipse(D2D1::Ellipse(to, kMarkerRadius + 2.0f, kMarkerRadius + 2.0f), brushes.mark_line.Get(), 1.5f);
    }
    target.FillEllipse(D2D1::Ellipse(point(plot.start), kMarkerRadius, kMarkerRadius), brushes.start.Get());
    // The end is a square and the start a circle, so they differ by more than colour. The square
    // is drawn later and covers the circle where a path ends at its start.
    target.FillRectangle(D2D1::RectF(plot.end.x - kMarkerRadius, plot.end.y - kMarkerRadius, plot.end.x + kMarkerRadius,
                                     plot.end.y + kMarkerRadius),
                         brushes.text.Get());
    target.PopAxisAlignedClip();
    // After the pop, so the area's edge doesn't cut the words. The Start box lies from 16 to 2
    // DIPs above its point and the End box from 2 to 16 below, so the two don't overlap even when
    // both points are the same.
    marker_label(target, formats, brushes.start.Get(), L"Start", plot.start, plot.area, -16.0f);
    marker_label(target, formats, brushes.text.Get(), L"End", plot.end, plot.area, 2.0f);
}

// Draws its own horizontal ticks instead of calling axes, because their spacing is not even.
void draw_intervals(ID2D1RenderTarget& target, const PlotBrushes& brushes, const PlotFormats& formats,
                    const IntervalPlot& plot) noexcept {
    frame(target, brushes, plot.area);
    // Ticks at 1, 2 and 5 x 10^k: their labels need the decimals of their own decade.
    for (const TickMark& tick : plot.interval_axis.ticks) {
        target.DrawLine(D2D1::Point2F(tick.at, plot.area.top), D2D1::Point2F(tick.at, plot.area.bottom),
                        brushes.grid.Get(), 1.0f);
        // The tick's own value serves as the step: a tick at 0.2 is formatted for steps of 0.2,
        // and one at 50 for steps of 50.
        const auto label = format_tick(tick.value, tick.value);
        text(target, label.view(), formats.tick.Get(), brushes.quiet_text.Get(),
             LayoutRect{tick.at - 30.0f, plot.area.bottom + kTickLength, tick.at + 30.0f,
                        plot.area.bottom + kPlotLabelHeight});
    }
    unit_below(target, brushes, formats, plot.area, L"ms");
    y_axis(target, brushes, formats, plot.area, plot.report_axis, L"reports");
    // Before the bars, which would otherwise be tinted by the bands.
    marks(target, brushes, plot.area, plot.marks);
    for (const LayoutRect& bar : plot.bars) {
        // points_drawn leaves out bars without height by the same test; keep the two in step.
        if (bar.bottom - bar.top > 0.0f) target.FillRectangle(to_d2d_rect(bar), brushes.bar.Get());
    }
    // The median is optional. Its line comes last so that it stays visible across the bars.
    if (plot.median_at) {
        const float x = *plot.median_at;
        target.DrawLine(D2D1::Point2F(x, plot.area.top), D2D1::Point2F(x, plot.area.bottom), brushes.text.Get(), 1.5f);
        text(target, L"median", formats.tick.Get(), brushes.text.Get(),
             LayoutRect{x + 4.0f, plot.area.top + 2.0f, x + 80.0f, plot.area.top + 18.0f});
    }
}

// Filled, so a marker reads by its shape and colour even over an error bar.
void calibration_marker_at(ID2D1RenderTarget& target, ID2D1Factory& factory, ID2D1Brush* brush,
                           const CalibrationMarker& marker) noexcept {
    if (brush == nullptr) return;
    // A circle needs only centre and radius, and a cross takes its four points as two separate
    // strokes. The other shapes leave the switch and share the polygon code below.
    switch (marker.shape) {
    case CalibrationMarkerShape::circle:
        target.FillEllipse(D2D1::Ellipse(point(marker.centre), marker.radius, marker.radius), brush);
        return;
    case CalibrationMarkerShape::cross:
        target.DrawLine(point(marker.points[0]), point(marker.points[1]), brush, 2.0f);
        target.DrawLine(point(marker.points[2]), point(marker.points[3]), brush, 2.0f);
        return;
    case CalibrationMarkerShape::square:
    case CalibrationMarkerShape::triangle:
    case CalibrationMarkerShape::diamond: break;
    }
    ComPtr<ID2D1PathGeometry> geometry;
    ComPtr<ID2D1GeometrySink> sink;
    // Fewer than three points enclose nothing to fill. The count is tested first, so no geometry
    // is made for such a marker.
    if (marker.count < 3 || FAILED(factory.CreatePathGeometry(&geometry)) || FAILED(geometry->Open(&sink))) return;
    sink->BeginFigure(point(marker.points[0]), D2D1_FIGURE_BEGIN_FILLED);
    for (std::size_t i = 1; i < marker.count; ++i) sink->AddLine(point(marker.points[i]));
    // Closing adds the last edge back to the first point, so a triangle needs just two AddLine
    // calls.
    sink->EndFigure(D2D1_FIGURE_END_CLOSED);
    if (SUCCEEDED(sink->Close())) target.FillGeometry(geometry.Get(), brush);
}

// A series's error bars as one geometry: each bar and its two caps.
void error_bars(ID2D1RenderTarget& target, ID2D1Factory& factory, ID2D1Brush* brush,
                const CalibrationSeries& series) noexcept {
    if (brush == nullptr || series.points.empty()) return;
    ComPtr<ID2D1PathGeometry> geometry;
    ComPtr<ID2D1GeometrySink> sink;
    if (FAILED(factory.CreatePathGeometry(&geometry)) || FAILED(geometry->Open(&sink))) return;
    for (const CalibrationPoint& p : series.points) {
        const LayoutRect bar = calibration_error_bar(p);
        // With the point at x = 100 and a bar of left 96, right 104, top 40, bottom 60, the
        // strokes are (100, 40) to (100, 60), (96, 40) to (104, 40) and (96, 60) to (104, 60). As
        // separate open figures they have no joins, as in add_run.
        const LayoutPoint strokes[][2] = {{{p.at.x, bar.top}, {p.at.x, bar.bottom}},
                                          {{bar.left, bar.top}, {bar.right, bar.top}},
                                          {{bar.left, bar.bottom}, {bar.right, bar.bottom}}};
        for (const auto& stroke : strokes) {
            sink->BeginFigure(point(stroke[0]), D2D1_FIGURE_BEGIN_HOLLOW);
            sink->AddLine(point(stroke[1]));
            sink->EndFigure(D2D1_FIGURE_END_OPEN);
        }
    }
    if (SUCCEEDED(sink->Close())) target.DrawGeometry(geometry.Get(), brush, kLineWidth);
}

void draw_calibration(ID2D1RenderTarget& target, ID2D1Factory& factory, const PlotBrushes& brushes,
                      const PlotFormats& formats, const CalibrationPlot& plot) noexcept {
    frame(target, brushes, plot.area);
    // Reference DPIs are whole numbers, and their ticks no steps of one size.
    for (const TickMark& tick : plot.dpi_axis.ticks) {
        target.DrawLine(D2D1::Point2F(tick.at, plot.area.top), D2D1::Point2F(tick.at, plot.area.bottom),
                        brushes.grid.Get(), 1.0f);
        target.DrawLine(D2D1::Point2F(tick.at, plot.area.bottom),
                        D2D1::Point2F(tick.at, plot.area.bottom + kTickLength), brushes.axis.Get(), 1.0f);
        // A step of 1 asks for labels in whole units, whatever the distance between the ticks.
        const auto label = format_tick(tick.value, 1.0);
        // The box is as wide as kCalibrationTickGap, so labels of ticks at least that far apart
        // don't overlap.
        text(target, label.view(), formats.tick.Get(), brushes.quiet_text.Get(),
             LayoutRect{tick.at - kCalibrationTickGap / 2, plot.area.bottom + kTickLength,
                        tick.at + kCalibrationTickGap / 2, plot.area.bottom + kPlotLabelHeight});
    }
    unit_below(target, brushes, formats, plot.area, L"DPI");
    y_axis(target, brushes, formats, plot.area, plot.deviation_axis, L"%");
    // Drawn after the grid, in a different brush, so that the line of no deviation stands out from
    // the other grid lines.
    target.DrawLine(D2D1::Point2F(plot.area.left, plot.zero_at), D2D1::Point2F(plot.area.right, plot.zero_at),
                    brushes.quiet_text.Get(), 1.0f);
    for (const CalibrationSeries& series : plot.series) {
        // The remainder keeps the index inside the brush array; colours repeat once the series
        // outnumber them. The legend below uses the same expression, so an entry matches its
        // series.
        ID2D1SolidColorBrush* brush = brushes.series[series.colour % kCalibrationColours].Get();
        // Error bars go first, so a series's own markers lie on top of them.
        error_bars(target, factory, brush, series);
        for (const CalibrationPoint& p : series.points) {
            calibration_marker_at(target, factory, brush, calibration_marker(series.marker, p.at));
        }
    }
    for (const CalibrationLegendEntry& entry : plot.legend) {
        // An entry names its series by index; one past the end is skipped instead of read.
        if (entry.series >= plot.series.size()) continue;
        const CalibrationSeries& series = plot.series[entry.series];
        // The same marker shape and colour as in the plot, placed at the entry's own spot.
        calibration_marker_at(target, factory, brushes.series[series.colour % kCalibrationColours].Get(),
                              calibration_marker(series.marker, entry.marker));
        text(target, series.label.view(), formats.label.Get(), brushes.text.Get(), entry.text);
    }
}

// Pairs a brush member with its colour, so that one loop can create them all.
struct BrushSpec {
    ComPtr<ID2D1SolidColorBrush> PlotBrushes::*member;
    Srgb colour;
};

// A new single brush in PlotBrushes needs a row here, or it stays null. The series brushes are an
// array and get their colours from kCalibrationSeries instead.
constexpr BrushSpec kPlotBrushes[] = {
    {&PlotBrushes::background, kCardFill},       {&PlotBrushes::grid, kPlotGrid},
    {&PlotBrushes::axis, kPlotAxis},             {&PlotBrushes::text, kPrimaryText},
    {&PlotBrushes::quiet_text, kSecondaryText},  {&PlotBrushes::first_line, kAccent},
    {&PlotBrushes::second_line, kPlotSecondLine}, {&PlotBrushes::bar, kPlotBar},
    {&PlotBrushes::start, kPlotStart},           {&PlotBrushes::mark_fill, kPlotMarkFill},
    {&PlotBrushes::mark_line, kPlotMarkLine},
};

// The same pairing for text formats: which member, and the style to make it from.
struct FormatSpec {
    ComPtr<IDWriteTextFormat> PlotFormats::*member;
    TextStyle style;
};

// The alignments belong to the boxes passed to text: tick centres on its line, tick_right ends at
// the box's right edge, label starts at its left. Changing one here moves the words in each plot
// that uses it.
constexpr FormatSpec kPlotFormats[] = {
    {&PlotFormats::caption, {12.5f, DWRITE_FONT_WEIGHT_SEMI_BOLD, DWRITE_TEXT_ALIGNMENT_LEADING,
     DWRITE_PARAGRAPH_ALIGNMENT_NEAR, DWRITE_WORD_WRAPPING_WRAP}},
    {&PlotFormats::tick, {10.5f, DWRITE_FONT_WEIGHT_NORMAL, DWRITE_TEXT_ALIGNMENT_CENTER,
     DWRITE_PARAGRAPH_ALIGNMENT_NEAR, DWRITE_WORD_WRAPPING_NO_WRAP}},
    {&PlotFormats::tick_right, {10.5f, DWRITE_FONT_WEIGHT_NORMAL, DWRITE_TEXT_ALIGNMENT_TRAILING,
     DWRITE_PARAGRAPH_ALIGNMENT_CENTER, DWRITE_WORD_WRAPPING_NO_WRAP}},
    {&PlotFormats::label, {10.5f, DWRITE_FONT_WEIGHT_NORMAL, DWRITE_TEXT_ALIGNMENT_LEADING,
     DWRITE_PARAGRAPH_ALIGNMENT_NEAR, DWRITE_WORD_WRAPPING_NO_WRAP}},
    {&PlotFormats::note, {13.0f, DWRITE_FONT_WEIGHT_NORMAL, DWRITE_TEXT_ALIGNMENT_CENTER,
     DWRITE_PARAGRAPH_ALIGNMENT_CENTER, DWRITE_WORD_WRAPPING_WRAP}},
};

}  // namespace

// Stops at the first failure and returns it. Brushes made up to then stay in place, so after an
// error the set is incomplete and must not be drawn with.
HRESULT create_plot_brushes(ID2D1RenderTarget& target, PlotBrushes& brushes) noexcept {
    for (const BrushSpec& spec : kPlotBrushes) {
        // ReleaseAndGetAddressOf lets go of a brush from an earlier call, so the same struct can
        // be filled again for a new target.
        const HRESULT hr =
            target.CreateSolidColorBrush(to_colour(spec.colour), (brushes.*spec.member).ReleaseAndGetAddressOf());
        if (FAILED(hr)) return hr;
    }
    // The loop below runs over both arrays with one index, so their sizes must agree.
    static_assert(kCalibrationSeries.size() == kCalibrationColours);
    for (std::size_t i = 0; i < kCalibrationColours; ++i) {
        const HRESULT hr =
            target.CreateSolidColorBrush(to_colour(kCalibrationSeries[i]), brushes.series[i].ReleaseAndGetAddressOf());
        if (FAILED(hr)) return hr;
    }
    return S_OK;
}

// Returns the first error, as create_plot_brushes does. These formats come from the DirectWrite
// factory and not from a render target, so they needn't be made again when a target is lost.
HRESULT create_plot_formats(IDWriteFactory& factory, PlotFormats& formats) noexcept {
    for (const FormatSpec& spec : kPlotFormats) {
        const HRESULT hr = create_text_format(factory, spec.style, formats.*spec.member);
        if (FAILED(hr)) return hr;
    }
    return S_OK;
}

std::size_t PlotScene::points_drawn() const noexcept {
    std::size_t points = 0;
    if (time) points += time->x_line.size() + time->y_line.size();
    if (path) {
        // Counts indices, so a point used by two figures counts twice, and so do repeated points
        // that add_run passes over.
        for (const PlotFigure& figure : path->figures) points += figure.points.size();
    }
    if (intervals) {
        // A bar with height counts as its four corners: three bars of which one is empty give 8.
        for (const LayoutRect& bar : intervals->bars) points += bar.bottom > bar.top ? 4 : 0;
    }
    if (calibration) {
        for (const CalibrationSeries& series : calibration->series) points += series.points.size();
    }
    return points;
}

namespace {

// A scene of that size with its caption, nothing drawn in it yet.
PlotScene captioned_scene(std::wstring caption, float width, float height, float caption_height) noexcept {
    PlotScene scene;
    // The standard height is the least: 30 becomes 52, while 70 stays 70.
    scene.caption_height = std::max(caption_height, kPlotCaptionHeight);
    scene.caption = std::move(caption);
    scene.width = width;
    scene.height = height;
    return scene;
}

// The assignment may allocate, and an exception leaving a noexcept function would end the program.
// With no memory the scene goes out without these words.
void say_too_small(PlotScene& scene) noexcept {
    try {
        scene.note = L"Make the window larger to see the plot.";
    } catch (const std::bad_alloc&) {
    }
}

}  // namespace

PlotScene make_plot_scene(PlotView view, std::wstring caption, std::wstring note, const PlotInputs* inputs,
                          float width, float height, float pixels_per_dip, float caption_height) noexcept {
    PlotScene scene = captioned_scene(std::move(caption), width, height, caption_height);
    scene.note = std::move(note);
    if (inputs == nullptr) return scene;
    // Starts at the scene's caption height, not the parameter, which may be below the minimum.
    const LayoutRect area{0.0f, scene.caption_height, width, height};
    switch (view) {
    case PlotView::counts_over_time: scene.time = time_plot(*inputs, area, pixels_per_dip); break;
    case PlotView::path: scene.path = path_plot(*inputs, area, pixels_per_dip); break;
    case PlotView::intervals: scene.intervals = interval_plot(*inputs, area, pixels_per_dip); break;
    // Leaves before the check below, so a calibration view asked for here isn't reported as too
    // small.
    case PlotView::calibration: return scene;
    }
    // Words from the caller win; the hint about size fills in only when there is neither a plot
    // nor a note.
    if (!scene.time && !scene.path && !scene.intervals && scene.note.empty()) say_too_small(scene);
    return scene;
}

PlotScene make_calibration_scene(std::wstring caption, const CalibrationGroups& groups, const DeviceLabels& labels,
                                 float width, float height, float caption_height) noexcept {
    PlotScene scene = captioned_scene(std::move(caption), width, height, caption_height);
    // Three outcomes: a plot, an empty frame while there is nothing to show, or neither, which is
    // treated as a lack of room.
    CalibrationChart chart = calibration_chart(groups, labels, LayoutRect{0.0f, scene.caption_height, width, height});
    scene.calibration = std::move(chart.plot);
    scene.empty_frame = chart.empty;
    if (!scene.calibration && !scene.empty_frame) say_too_small(scene);
    return scene;
}

void draw_plot(ID2D1RenderTarget& target, ID2D1Factory& factory, const PlotBrushes& brushes,
               const PlotFormats& formats, const PlotScene& scene) noexcept {
    // Wipes the whole target, so nothing of an earlier scene remains around the plot.
    target.Clear(to_colour(kCardFill));
    text(target, scene.caption, formats.caption.Get(), brushes.text.Get(),
         LayoutRect{8.0f, 4.0f, scene.width - 8.0f, scene.caption_height});
    // The scene makers fill at most one of the four plots; should more be set, the first in this
    // order is drawn.
    if (scene.time) {
        draw_time(target, factory, brushes, formats, *scene.time);
    } else if (scene.path) {
        draw_path(target, factory, brushes, formats, *scene.path);
    } else if (scene.intervals) {
        draw_intervals(target, brushes, formats, *scene.intervals);
    } else if (scene.calibration) {
        draw_calibration(target, factory, brushes, formats, *scene.calibration);
    } else {
        // Frame first, since its fill would cover the note. A scene from make_calibration_scene
        // with an empty frame has no note, and text then draws nothing.
        if (scene.empty_frame) frame(target, brushes, *scene.empty_frame);
        text(target, scene.note, formats.note.Get(), brushes.quiet_text.Get(),
             LayoutRect{16.0f, scene.caption_height, scene.width - 16.0f, scene.height - 16.0f});
    }
}

}  // namespace vantrel

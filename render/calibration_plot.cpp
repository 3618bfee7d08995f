// The "Calibration" plot of the calibration groups. Pure; UI thread.
#include "render/calibration_plot.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <new>

#include "core/text_fields.h"

namespace vantrel {

namespace {

using text_fields::integer_field;
using text_fields::signed_number_field;
using text_fields::WideBuilder;

// Places calibration groups on a plot of deviation against log DPI, and supplies the marker
// outlines, error bars and caption for it. drawn() decides which groups count, and the plot, the
// chart and the caption all ask it, so they agree on the groups shown. calibration_plot works in a
// fixed order: extremes and devices first, then the legend's rows, which settle the data area,
// then the axis maps, and only then points, ticks, side-by-side shifts and legend entries.
// calibration_chart chooses between that plot and an empty frame.
constexpr float kMinDataWidth = 40.0f;
constexpr float kMinDataHeight = 30.0f;
constexpr float kDipsPerVerticalTick = 40.0f;
// A lone reference DPI still gets an axis: about a factor of 1.4 either side.
constexpr double kLoneDpiDecades = 0.15;
// In decades: at least about 7 % of DPI either side (10^0.03 is 1.07), for DPIs so close together
// that a share of their span would be almost nothing.
constexpr double kLeastDpiMargin = 0.03;

// Both in per cent of the group's reference DPI; interval is the half width, so the bar spans
// deviation - interval to deviation + interval.
struct Drawn {
    double deviation = 0.0;
    double interval = 0.0;
};

// Null for a group that cannot be shown. A result guarantees that deviation_percent is set and the
// reference DPI is positive, which callers rely on when they dereference the one and take log10 of
// the other. A half interval of 8 at 800 DPI becomes 1 %.
std::optional<Drawn> drawn(const CalibrationGroup& group) noexcept {
    const std::optional<double> half = group.statistics.all.interval_95();
    if (group.counted() < 2 || !group.deviation_percent || !half || group.key.reference_dpi <= 0) return std::nullopt;
    const Drawn d{*group.deviation_percent, *half / static_cast<double>(group.key.reference_dpi) * 100.0};
    if (!std::isfinite(d.deviation) || !std::isfinite(d.interval)) return std::nullopt;
    return d;
}

// Where the data goes below `legend_rows` rows of legend; nothing when that is too small to draw in.
std::optional<LayoutRect> data_area(const LayoutRect& area, std::size_t legend_rows) noexcept {
    const LayoutRect data{area.left + kPlotLabelWidth,
                          area.top + kPlotPadding + static_cast<float>(legend_rows) * kLegendRowHeight,
                          area.right - kPlotPadding, area.bottom - kPlotLabelHeight};
    // Written as a negated >= so that a NaN size is refused too.
    if (!(data.width() >= kMinDataWidth) || !(data.height() >= kMinDataHeight)) return std::nullopt;
    return data;
}

// One tick per full step plus one, but at least two: 100 DIPs at 40 per tick give 3, and 30 DIPs
// give 2. dips must not be negative, because it is cast to an unsigned type; data_area has already
// ensured that for the plot's height.
std::size_t ticks_along(float dips, float dips_per_tick) noexcept {
    const auto fit = static_cast<std::size_t>(dips / dips_per_tick) + 1;
    return std::clamp<std::size_t>(fit, 2, AxisTicks::kMax);
}

}  // namespace

std::optional<CalibrationPlot> calibration_plot(const CalibrationGroups& groups, const DeviceLabels& labels,
                                                const LayoutRect& area) noexcept {
    try {
        const std::span<const CalibrationGroup> all = groups.groups();
        // Which devices have a drawn group, in index order.
        std::array<bool, kNoDevice + 1> has{};
        // low and high start at 0 and only widen, which keeps the zero line in range: a lone group
        // at +2 ± 0.5 % gives 0 to 2.5. The DPI bounds have no such anchor and take the first
        // drawn group's value through `any`.
        double least_dpi = 0.0, most_dpi = 0.0, low = 0.0, high = 0.0;
        bool any = false;
        for (const CalibrationGroup& group : all) {
            const std::optional<Drawn> d = drawn(group);
            if (!d) continue;
            has[group.key.device] = true;
            const double dpi = group.key.reference_dpi;
            least_dpi = any ? std::min(least_dpi, dpi) : dpi;
            most_dpi = any ? std::max(most_dpi, dpi) : dpi;
            low = std::min(low, d->deviation - d->interval);
            high = std::max(high, d->deviation + d->interval);
            any = true;
        }
        if (!any) return std::nullopt;

        CalibrationPlot plot;
        for (std::size_t device = 0; device < has.size(); ++device) {
            if (!has[device]) continue;
            CalibrationSeries s;
            // Position among the drawn devices, not the device number: devices 1 and 4 alone get 0
            // and 1. With 5 markers and 8 colours, a marker and colour pair first repeats at the
            // 41st series.
            const std::size_t index = plot.series.size();
            s.device = static_cast<std::uint8_t>(device);
            s.marker = static_cast<std::uint8_t>(index % kCalibrationMarkers);
            s.colour = static_cast<std::uint8_t>(index % kCalibrationColours);
            plot.series.push_back(s);
        }

        const float inner_left = area.left + kPlotLabelWidth;
        const float inner_right = area.right - kPlotPadding;
        const float legend_top = area.top + kPlotPadding;
        // Never below one, even in a narrow area, since the row count and legend positions divide
        // by it. A width of 400 DIPs holds two columns of 180.
        const auto columns = static_cast<std::size_t>(
            std::max(1.0f, std::floor((inner_right - inner_left) / kLegendColumnWidth)));
        // Rounds the rows up: three series in two columns take (3 + 1) / 2 = 2 rows. The legend
        // must be counted before the axes are mapped, because it pushes the data area down.
        const std::optional<LayoutRect> data = data_area(area, (plot.series.size() + columns - 1) / columns);
        if (!data) return std::nullopt;
        plot.area = *data;

        const double log_low = std::log10(least_dpi), log_high = std::log10(most_dpi);
        // Equal bounds mean a single DPI, whose range would otherwise have no width to map across.
        const double pad = log_high > log_low ? std::max(kAxisMargin * (log_high - log_low), kLeastDpiMargin)
                                              : kLoneDpiDecades;
        plot.log_dpi = AxisRange{log_low - pad, log_high + pad};
        plot.deviation = axis_range(low, high);
        const AxisMap across{plot.log_dpi, plot.area.left, plot.area.right};
        // Bottom comes before top because y grows downwards on screen, so larger deviations land
        // higher.
        const AxisMap up{plot.deviation, plot.area.bottom, plot.area.top};
        plot.zero_at = up.at(0.0);
        const AxisTicks ticks = linear_ticks(plot.deviation, ticks_along(plot.area.height(), kDipsPerVerticalTick));
        for (std::size_t i = 0; i < ticks.count; ++i) {
            plot.deviation_axis.ticks.push_back(TickMark{up.at(ticks.values[i]), ticks.values[i]});
        }

        // Second pass, now that the axes are known; the same drawn() test picks the same groups,
        // so each one finds the series made for its device.
        for (std::size_t g = 0; g < all.size(); ++g) {
            const std::optional<Drawn> d = drawn(all[g]);
            if (!d) continue;
            CalibrationPoint p;
            p.group = g;
            p.reference_dpi = all[g].key.reference_dpi;
            p.deviation_percent = d->deviation;
            p.interval_percent = d->interval;
            p.at = LayoutPoint{across.at(std::log10(static_cast<double>(p.reference_dpi))), up.at(d->deviation)};
            p.bar_top = up.at(d->deviation + d->interval);
            p.bar_bottom = up.at(d->deviation - d->interval);
            for (CalibrationSeries& s : plot.series) {
                if (s.device == all[g].key.device) s.points.push_back(p);
            }
        }
        std::vector<std::int32_t> dpis;
        for (CalibrationSeries& s : plot.series) {
            std::sort(s.points.begin(), s.points.end(),
                      [](const CalibrationPoint& a, const CalibrationPoint& b) { return a.reference_dpi < b.reference_dpi; });
            for (const CalibrationPoint& p : s.points) dpis.push_back(p.reference_dpi);
            // front() exists because a series is created only for a device with a drawn group.
            // After the sort it is the device's lowest DPI.
            s.label = calibration_group_label(all[s.points.front().group], labels);
        }
        std::sort(dpis.begin(), dpis.end());
        // unique removes only neighbours, hence the sort before it; a DPI used by several devices
        // then gets one tick.
        dpis.erase(std::unique(dpis.begin(), dpis.end()), dpis.end());
        for (const std::int32_t dpi : dpis) {
            const float at = across.at(std::log10(static_cast<double>(dpi)));
            // Measured from the last tick kept, not the last one tried: positions 0, 25 and 45
            // keep 0 and 45.
            if (!plot.dpi_axis.ticks.empty() && at - plot.dpi_axis.ticks.back().at < kCalibrationTickGap) continue;
            plot.dpi_axis.ticks.push_back(TickMark{at, static_cast<double>(dpi)});
        }
        // Several devices at one DPI: set side by side, in series order, around the DPI.
        for (const std::int32_t dpi : dpis) {
            // These pointers stay valid because the points are already sorted and no series grows
            // from here on.
            std::vector<CalibrationPoint*> there;
            for (CalibrationSeries& s : plot.series) {
                for (CalibrationPoint& p : s.points) {
                    if (p.reference_dpi == dpi) there.push_back(&p);
                }
            }
            // Three points shift by -6, 0 and +6 DIPs, two by -3 and +3, and a lone one stays put.
            // `there` cannot be empty, as each DPI was taken from a point.
            const float middle = 0.5f * static_cast<float>(there.size() - 1);
            for (std::size_t i = 0; i < there.size(); ++i) {
                there[i]->at.x += (static_cast<float>(i) - middle) * kCalibrationDodge;
            }
        }

        for (std::size_t i = 0; i < plot.series.size(); ++i) {
            // Entries fill a row before starting the next: with two columns, entry 3 goes to the
            // second column of the second row.
            const float left = inner_left + static_cast<float>(i % columns) * kLegendColumnWidth;
            const float top = legend_top + static_cast<float>(i / columns) * kLegendRowHeight;
            const float middle = top + 0.5f * kLegendRowHeight;
            plot.legend.push_back(CalibrationLegendEntry{
                i, LayoutPoint{left + 6.0f, middle},
                LayoutRect{left + 16.0f, top, std::min(left + kLegendColumnWidth - 4.0f, inner_right),
                           top + kLegendRowHeight}});
        }
        return plot;
    } catch (const std::bad_alloc&) {
        return std::nullopt;
    }
}

CalibrationChart calibration_chart(const CalibrationGroups& groups, const DeviceLabels& labels,
                                   const LayoutRect& area) noexcept {
    CalibrationChart chart;
    // One drawn group is enough to settle on the plot. If calibration_plot then returns nothing,
    // for want of room or memory, `empty` stays unset as well.
    for (const CalibrationGroup& group : groups.groups()) {
        if (drawn(group)) {
            chart.plot = calibration_plot(groups, labels, area);
            return chart;
        }
    }
    // Where the data would go under one legend row, so the frame does not jump when the first group comes.
    chart.empty = data_area(area, 1);
    return chart;
}

// Numbers past the last shape wrap round, so the cast always gives a listed shape. A circle keeps
// the defaults with count 0 and is described by centre and radius alone.
CalibrationMarker calibration_marker(std::uint8_t marker, LayoutPoint centre) noexcept {
    // Sized to look about as large as the circle, so no device's marker stands out.
    constexpr float r = kCalibrationMarkerRadius;
    // Close to the circle's area of 3.14 r²: the square covers (2 × 0.89 r)² = 3.17 r² and the
    // diamond 2 × (1.25 r)² = 3.13 r².
    constexpr float half_square = 0.89f * r;
    constexpr float diamond = 1.25f * r;
    constexpr float triangle_up = 1.3f * r, triangle_down = 0.75f * r, triangle_half = 1.15f * r;
    constexpr float arm = 0.9f * r;
    const float x = centre.x, y = centre.y;
    CalibrationMarker m;
    m.centre = centre;
    switch (static_cast<CalibrationMarkerShape>(marker % kCalibrationMarkers)) {
    case CalibrationMarkerShape::circle: break;
    case CalibrationMarkerShape::square:
        m.shape = CalibrationMarkerShape::square;
        m.points = {LayoutPoint{x - half_square, y - half_square}, LayoutPoint{x + half_square, y - half_square},
                    LayoutPoint{x + half_square, y + half_square}, LayoutPoint{x - half_square, y + half_square}};
        m.count = 4;
        break;
    case CalibrationMarkerShape::triangle:
        m.shape = CalibrationMarkerShape::triangle;
        // The apex comes first, above the centre; the fourth point is filler that count excludes.
        m.points = {LayoutPoint{x, y - triangle_up}, LayoutPoint{x + triangle_half, y + triangle_down},
                    LayoutPoint{x - triangle_half, y + triangle_down}, LayoutPoint{}};
        m.count = 3;
        break;
    case CalibrationMarkerShape::diamond:
        m.shape = CalibrationMarkerShape::diamond;
        m.points = {LayoutPoint{x, y - diamond}, LayoutPoint{x + diamond, y}, LayoutPoint{x, y + diamond},
                    LayoutPoint{x - diamond, y}};
        m.count = 4;
        break;
    case CalibrationMarkerShape::cross:
        m.shape = CalibrationMarkerShape::cross;
        // Ordered as two separate strokes, unlike the other shapes, whose points run round the
        // outline.
        m.points = {LayoutPoint{x - arm, y - arm}, LayoutPoint{x + arm, y + arm}, LayoutPoint{x - arm, y + arm},
                    LayoutPoint{x + arm, y - arm}};
        m.count = 4;
        break;
    }
    return m;
}

// Uses at.x after any sideways shift, so the bar stays under its marker.
LayoutRect calibration_error_bar(const CalibrationPoint& point) noexcept {
    return LayoutRect{point.at.x - kCalibrationCapHalfWidth, point.bar_top, point.at.x + kCalibrationCapHalfWidth,
                      point.bar_bottom};
}

PlotText calibration_plot_name(const CalibrationGroups& groups, const DeviceLabels& labels) noexcept {
    using Builder = WideBuilder<PlotText::kCapacity>;
    std::array<bool, kNoDevice + 1> has{};
    std::uint32_t drawn_groups = 0, devices = 0;
    const CalibrationGroup* largest = nullptr;
    for (const CalibrationGroup& group : groups.groups()) {
        const std::optional<Drawn> d = drawn(group);
        if (!d) continue;
        ++drawn_groups;
        // Must be tested before the flag is set on the next line, or no device would be counted.
        if (!has[group.key.device]) ++devices;
        has[group.key.device] = true;
        // Compares size without sign, so -4.1 beats +3.8; the strict > keeps the earlier group of
        // two equal ones.
        if (largest == nullptr || std::fabs(d->deviation) > std::fabs(*largest->deviation_percent)) largest = &group;
    }
    // Kept apart from the next case: here there are no groups at all, there none passes drawn().
    if (groups.empty()) return Builder{}.add("Calibration: no calibration pass in a group yet").result();
    if (largest == nullptr) return Builder{}.add("Calibration: no group has two counted passes yet").result();
    Builder head;
    head.add("Calibration: ")
        .add(integer_field(devices))
        .add(devices == 1 ? " mouse, " : " mice, ")
        .add(integer_field(drawn_groups))
        .add(drawn_groups == 1 ? " group" : " groups")
        .add("; largest deviation ")
        .add(signed_number_field(*largest->deviation_percent, 1))
        .add(" % (");
    Builder tail;
    tail.add(" at ").add(integer_field(largest->key.reference_dpi)).add(" DPI)");
    const PlotText before = head.result(), after = tail.result();
    Builder out;
    // The tail is built beforehand so that its length can be held back while the label is fitted:
    // " at 1600 DPI)" reserves 13 characters, and a long device name is shortened instead of the
    // DPI.
    out.add(before).add_fitted(calibration_group_label(*largest, labels), after.length);
    return out.add(after).result();
}

}  // namespace vantrel

// Plot drawing under Wine: lines drawn into a picture's bitmap end where the geometry ends them,
// read back pixel by pixel.
#include <objbase.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/calibration_groups.h"
#include "core/pass_cases.h"
#include "render/graphics_resources.h"
#include "render/palette.h"
#include "render/plot_picture.h"
#include "support/files.h"
#include "support/host_command.h"

namespace vantrel {
namespace {

using Microsoft::WRL::ComPtr;

// How far a line of 1.25 DIPs may ink past its geometry, in pixels: half its width (0.63 at 96
// DPI, 0.94 at 144) and the part of an antialiased pixel that still counts as ink.
constexpr double kStrokeReach = 1.75;

struct Bounds {
    double left = 1e9, top = 1e9, right = -1e9, bottom = -1e9;
    bool empty() const { return right < left; }
};

// Where the time plot's legend draws its samples of the lines, in DIPs from the data area's
// top-left corner: left out of the search.
constexpr float kLegendWidth = 76.0f;
constexpr float kLegendHeight = 20.0f;

// Pixels whose colour is `line` over white at some coverage, and no other colour: its own
// antialiased edges count, text, markers and the other line do not. Pixels left of `skip_right`
// and above `skip_bottom` are not searched.
Bounds ink_of(const std::vector<BYTE>& bgra, UINT width, UINT height, Srgb line, double skip_right,
              double skip_bottom) {
    Bounds b;
    const double ink[3] = {static_cast<double>(line.b), static_cast<double>(line.g), static_cast<double>(line.r)};
    // The channel that moves most from white gives the coverage.
    std::size_t widest = 0;
    for (std::size_t c = 1; c < 3; ++c) {
        if (255.0 - ink[c] > 255.0 - ink[widest]) widest = c;
    }
    for (UINT y = 0; y < height; ++y) {
        for (UINT x = 0; x < width; ++x) {
            if (x < skip_right && y < skip_bottom) continue;
            const BYTE* p = &bgra[(static_cast<std::size_t>(y) * width + x) * 4];
            const double coverage = (255.0 - p[widest]) / (255.0 - ink[widest]);
            if (coverage < 0.3 || coverage > 1.05) continue;
            bool same = true;
            for (std::size_t c = 0; c < 3; ++c) {
                same = same && std::fabs(255.0 - coverage * (255.0 - ink[c]) - p[c]) < 24.0;
            }
            if (!same) continue;
            b.left = std::min(b.left, static_cast<double>(x));
            b.right = std::max(b.right, x + 1.0);
            b.top = std::min(b.top, static_cast<double>(y));
            b.bottom = std::max(b.bottom, y + 1.0);
        }
    }
    return b;
}

Bounds extent_of(const std::vector<LayoutPoint>& points, double scale) {
    Bounds b;
    for (const LayoutPoint& p : points) {
        b.left = std::min(b.left, p.x * scale);
        b.right = std::max(b.right, p.x * scale);
        b.top = std::min(b.top, p.y * scale);
        b.bottom = std::max(b.bottom, p.y * scale);
    }
    return b;
}

class PlotDrawing : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)));
        graphics_ = std::make_unique<GraphicsResources>();
        ASSERT_TRUE(SUCCEEDED(create_device_independent_resources(*graphics_)));
        ASSERT_TRUE(SUCCEEDED(
            CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER, IID_PPV_ARGS(&wic_))));
    }
    void TearDown() override {
        wic_.Reset();
        graphics_.reset();
        CoUninitialize();
    }

    // The scene drawn as a picture is drawn, its pixels top-down in BGRA.
    std::vector<BYTE> draw(const PlotScene& scene, float dpi, UINT& width, UINT& height) {
        ComPtr<IWICBitmap> bitmap;
        const HRESULT hr = draw_plot_bitmap(*graphics_->d2d_factory.Get(), *graphics_->dwrite_factory.Get(),
                                            *wic_.Get(), scene, dpi, bitmap);
        EXPECT_TRUE(SUCCEEDED(hr)) << std::hex << hr;
        if (FAILED(hr)) return {};
        EXPECT_TRUE(SUCCEEDED(bitmap->GetSize(&width, &height)));
        std::vector<BYTE> pixels(static_cast<std::size_t>(width) * height * 4);
        EXPECT_TRUE(SUCCEEDED(bitmap->CopyPixels(nullptr, width * 4, static_cast<UINT>(pixels.size()), pixels.data())));
        return pixels;
    }

    // The picture as the program saves it, among the artifacts, to be looked at.
    void save_picture(const PlotScene& scene, float dpi, std::string name) {
        std::string png;
        if (FAILED(encode_plot_png(*graphics_->d2d_factory.Get(), *graphics_->dwrite_factory.Get(), scene, dpi, png))) {
            return;
        }
        std::replace(name.begin(), name.end(), ' ', '-');
        std::replace(name.begin(), name.end(), '\'', '-');
        test_support::write_file(test_support::wine_path(test_support::artifacts_folder() + "/plot-" + name + ".png"),
                                 png);
    }

    std::unique_ptr<GraphicsResources> graphics_;
    ComPtr<IWICImagingFactory> wic_;
};

// A plot of 640 x 400 DIPs with no ticks.
constexpr float kWidth = 640.0f;
constexpr float kHeight = 400.0f;
constexpr LayoutRect kData{56.0f, 64.0f, 628.0f, 378.0f};

void expect_within_reach(const Bounds& drawn, const Bounds& geometry, const std::string& what) {
    ASSERT_FALSE(drawn.empty()) << what << ": nothing drawn";
    EXPECT_NEAR(drawn.left, geometry.left, kStrokeReach) << what << ": left end";
    EXPECT_NEAR(drawn.right, geometry.right, kStrokeReach) << what << ": right end";
    EXPECT_NEAR(drawn.top, geometry.top, kStrokeReach) << what << ": top end";
    EXPECT_NEAR(drawn.bottom, geometry.bottom, kStrokeReach) << what << ": bottom end";
}

TEST_F(PlotDrawing, lines_over_time_end_at_their_last_points) {
    struct Case {
        std::vector<LayoutPoint> x_line, y_line;
        const char* what;
    };
    const Case cases[] = {
        {{{100.0f, 300.0f}, {400.0f, 300.0f}, {400.0f, 150.0f}},
         {{100.0f, 340.0f}, {250.0f, 340.0f}, {250.0f, 320.0f}, {500.0f, 320.0f}},
         "an L and a step"},
        {{{80.0f, 250.0f}, {560.0f, 250.0f}}, {{300.0f, 360.0f}, {300.0f, 200.0f}}, "one stroke each"},
        {{{120.0f, 200.0f}, {200.0f, 200.0f}, {200.0f, 180.0f}, {200.0f, 180.0f}, {330.5f, 180.0f}},
         {{140.0f, 300.0f}, {140.0f, 300.0f}, {140.0f, 260.0f}, {420.25f, 260.0f}, {420.25f, 330.0f}},
         "a point twice, a fraction of a DIP"},
        // Turns sharper than a right angle, as decimation's least and greatest values in a
        // column give them, and a line that comes back almost the way it went.
        {{{100.0f, 300.0f}, {100.5f, 150.0f}, {101.0f, 290.0f}, {101.5f, 160.0f}, {300.0f, 200.0f}, {200.0f, 203.0f}},
         {{400.0f, 340.0f}, {560.0f, 330.0f}, {420.0f, 338.0f}, {420.5f, 200.0f}},
         "sharp turns"},
    };
    for (const float dpi : {96.0f, 144.0f}) {
        for (const Case& c : cases) {
            PlotScene scene;
            scene.width = kWidth;
            scene.height = kHeight;
            TimePlot plot;
            plot.area = kData;
            plot.x_line = c.x_line;
            plot.y_line = c.y_line;
            scene.time = plot;
            UINT width = 0, height = 0;
            const std::vector<BYTE> pixels = draw(scene, dpi, width, height);
            ASSERT_FALSE(pixels.empty());
            const double scale = dpi / 96.0;
            const double skip_right = (kData.left + kLegendWidth) * scale;
            const double skip_bottom = (kData.top + kLegendHeight) * scale;
            const std::string what = std::string(c.what) + " at " + std::to_string(static_cast<int>(dpi)) + " DPI";
            expect_within_reach(ink_of(pixels, width, height, kAccent, skip_right, skip_bottom),
                                extent_of(c.x_line, scale), what + ", X");
            expect_within_reach(ink_of(pixels, width, height, kPlotSecondLine, skip_right, skip_bottom),
                                extent_of(c.y_line, scale), what + ", Y");
        }
    }
}

TEST_F(PlotDrawing, the_path_ends_at_its_last_points) {
    // Two figures, the second from a point of the first, as decimation leaves them; the markers
    // stand aside so only the line's own pixels count.
    PathPlot plot;
    plot.area = kData;
    // The path ends with hand jitter: back and forth along its last stroke.
    plot.points = {{150.0f, 330.0f}, {450.0f, 330.0f}, {450.0f, 180.0f}, {300.0f, 180.0f},
                   {300.0f, 250.0f}, {301.0f, 200.0f}, {299.0f, 240.0f}, {300.5f, 210.0f}};
    plot.figures = {PlotFigure{{0, 1, 2, 3}}, PlotFigure{{3, 4, 5, 6, 7}}};
    plot.start = LayoutPoint{600.0f, 360.0f};
    plot.end = LayoutPoint{600.0f, 360.0f};
    for (const float dpi : {96.0f, 144.0f}) {
        PlotScene scene;
        scene.width = kWidth;
        scene.height = kHeight;
        scene.path = plot;
        UINT width = 0, height = 0;
        const std::vector<BYTE> pixels = draw(scene, dpi, width, height);
        ASSERT_FALSE(pixels.empty());
        const double scale = dpi / 96.0;
        expect_within_reach(ink_of(pixels, width, height, kAccent, 0.0, 0.0), extent_of(plot.points, scale),
                            "path at " + std::to_string(static_cast<int>(dpi)) + " DPI");
    }
}

TraceSample read_at(int ms, std::int64_t dx, std::int64_t dy) {
    TraceSample t;
    t.ticks = static_cast<std::int64_t>(ms) * 1000;  // a tick is a microsecond
    t.dx = dx;
    t.dy = dy;
    t.records = 1;
    return t;
}

// Hand jitter: a few counts back and forth, the same every run.
class Jitter {
public:
    std::int64_t next(int spread) {
        state_ = state_ * 1664525u + 1013904223u;
        return static_cast<std::int64_t>((state_ >> 16) % static_cast<std::uint32_t>(2 * spread + 1)) - spread;
    }

private:
    std::uint32_t state_ = 2024;
};

// A swipe to the right that wobbles across and ends with the hand settling back and forth.
std::vector<TraceSample> swipe() {
    std::vector<TraceSample> trace;
    Jitter jitter;
    int ms = 0;
    for (int i = 0; i < 1800; ++i) trace.push_back(read_at(++ms, 1 + jitter.next(1), jitter.next(1)));
    for (int i = 0; i < 60; ++i) trace.push_back(read_at(++ms, i % 2 == 0 ? 4 : -4, jitter.next(1)));
    return trace;
}

// Right, then up the screen, then settling up and down at the top.
std::vector<TraceSample> l_shape() {
    std::vector<TraceSample> trace;
    Jitter jitter;
    int ms = 0;
    for (int i = 0; i < 300; ++i) trace.push_back(read_at(++ms, 5, jitter.next(1)));
    for (int i = 0; i < 65; ++i) trace.push_back(read_at(++ms, jitter.next(1), -4));
    for (int i = 0; i < 30; ++i) trace.push_back(read_at(++ms, 0, i % 2 == 0 ? 3 : -3));
    return trace;
}

TEST_F(PlotDrawing, plots_of_a_pass_draw_no_line_past_its_points) {
    const std::vector<TraceSample> swiped = swipe(), bent = l_shape();
    struct Case {
        const std::vector<TraceSample>* trace;
        PlotView view;
        const char* what;
    };
    const Case cases[] = {
        {&swiped, PlotView::counts_over_time, "swipe over time"},
        {&swiped, PlotView::path, "swipe's path"},
        {&bent, PlotView::counts_over_time, "L over time"},
        {&bent, PlotView::path, "L's path"},
    };
    for (const float dpi : {96.0f, 144.0f}) {
        for (const Case& c : cases) {
            PlotInputs in;
            in.trace = *c.trace;
            in.ticks_per_second = 1'000'000;
            in.duration_ms = static_cast<double>(c.trace->size()) + 20.0;
            // The Results pane's size at its default.
            const PlotScene scene = make_plot_scene(c.view, L"caption", L"", &in, 469.0f, 436.0f, dpi / 96.0f);
            UINT width = 0, height = 0;
            const std::vector<BYTE> pixels = draw(scene, dpi, width, height);
            ASSERT_FALSE(pixels.empty());
            const double scale = dpi / 96.0;
            const std::string what = std::string(c.what) + " at " + std::to_string(static_cast<int>(dpi)) + " DPI";
            struct Line {
                Bounds geometry;
                Srgb colour;
                const char* name;
            };
            std::vector<Line> lines;
            LayoutRect area;
            if (scene.time) {
                lines = {{extent_of(scene.time->x_line, scale), kAccent, "X"},
                         {extent_of(scene.time->y_line, scale), kPlotSecondLine, "Y"}};
                area = scene.time->area;
            } else {
                ASSERT_TRUE(scene.path) << what;
                lines = {{extent_of(scene.path->points, scale), kAccent, "path"}};
                area = scene.path->area;
            }
            // The path's markers may hide a few pixels of its ends (a marker's half width and the
            // stroke's), never add any.
            const double hidden = scene.path ? (4.0 + kStrokeReach) * scale : kStrokeReach;
            for (const Line& line : lines) {
                const std::string named = what + ", " + line.name;
                const Bounds drawn = ink_of(pixels, width, height, line.colour, (area.left + kLegendWidth) * scale,
                                            (area.top + kLegendHeight) * scale);
                ASSERT_FALSE(drawn.empty()) << named;
                EXPECT_LE(drawn.right, line.geometry.right + kStrokeReach) << named;
                EXPECT_GE(drawn.right, line.geometry.right - hidden) << named;
                EXPECT_GE(drawn.left, line.geometry.left - kStrokeReach) << named;
                EXPECT_LE(drawn.left, line.geometry.left + hidden) << named;
                EXPECT_LE(drawn.bottom, line.geometry.bottom + kStrokeReach) << named;
                EXPECT_GE(drawn.bottom, line.geometry.bottom - hidden) << named;
                EXPECT_GE(drawn.top, line.geometry.top - kStrokeReach) << named;
                EXPECT_LE(drawn.top, line.geometry.top + hidden) << named;
            }
            if (HasFailure()) save_picture(scene, dpi, what);
        }
    }
}

// The pixel under a point, as the picture's pixels hold it.
const BYTE* pixel_at(const std::vector<BYTE>& bgra, UINT width, LayoutPoint at, double scale) {
    const auto x = static_cast<std::size_t>(at.x * scale);
    const auto y = static_cast<std::size_t>(at.y * scale);
    return &bgra[(y * width + x) * 4];
}

bool is_colour(const BYTE* p, Srgb colour) {
    return std::abs(p[0] - colour.b) <= 6 && std::abs(p[1] - colour.g) <= 6 && std::abs(p[2] - colour.r) <= 6;
}

// Every group's marker, and each legend row's, lies on its point in its device's colour: three
// devices, one of them at two reference DPIs where another is too.
TEST_F(PlotDrawing, calibration_markers_sit_on_their_points_in_their_devices_colours) {
    DeviceLabels labels;
    const wchar_t* names[] = {L"Wine HID mouse", L"Office mouse", L"Travel mouse"};
    for (std::size_t i = 0; i < std::size(names); ++i) {
        labels.names[i] = device_label(1, names[i], L"");
        labels.interfaces[i].text[0] = static_cast<wchar_t>(L'a' + i);
        labels.interfaces[i].length = 1;
    }
    std::vector<Pass> passes;
    const struct {
        std::uint8_t device;
        std::int32_t reference_dpi;
        double dpi;
    } made[] = {{0, 800, 806},   {0, 800, 810},   {0, 1600, 1660}, {0, 1600, 1664}, {1, 800, 794},
                {1, 800, 798},   {1, 1600, 1590}, {1, 1600, 1594}, {2, 400, 399},   {2, 400, 403}};
    for (const auto& m : made) {
        Pass p = test::calibration_pass(m.dpi);
        p.devices = std::uint64_t{1} << m.device;
        p.reference_dpi = m.reference_dpi;
        passes.push_back(p);
    }
    const auto groups = std::make_unique<CalibrationGroups>();
    groups->build(passes, labels, 800, false);
    for (const float dpi : {96.0f, 144.0f}) {
        const std::string what = "at " + std::to_string(static_cast<int>(dpi)) + " DPI";
        // The Results pane's size at its default.
        const PlotScene scene = make_calibration_scene(L"Calibration", *groups, labels, 469.0f, 436.0f);
        ASSERT_TRUE(scene.calibration) << what;
        ASSERT_EQ(scene.calibration->series.size(), 3u) << what;
        EXPECT_EQ(scene.points_drawn(), 5u) << what;
        UINT width = 0, height = 0;
        const std::vector<BYTE> pixels = draw(scene, dpi, width, height);
        ASSERT_FALSE(pixels.empty());
        const double scale = dpi / 96.0;
        for (const CalibrationSeries& series : scene.calibration->series) {
            const Srgb colour = kCalibrationSeries[series.colour];
            for (const CalibrationPoint& p : series.points) {
                EXPECT_TRUE(is_colour(pixel_at(pixels, width, p.at, scale), colour))
                    << what << ", device " << static_cast<int>(series.device) << " at " << p.reference_dpi;
            }
        }
        for (const CalibrationLegendEntry& entry : scene.calibration->legend) {
            const Srgb colour = kCalibrationSeries[scene.calibration->series[entry.series].colour];
            EXPECT_TRUE(is_colour(pixel_at(pixels, width, entry.marker, scale), colour))
                << what << ", legend row " << entry.series;
        }
        if (HasFailure()) save_picture(scene, dpi, "calibration " + what);
    }
}

}  // namespace
}  // namespace vantrel

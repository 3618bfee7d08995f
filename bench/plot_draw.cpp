// What a plot of a 10,000-sample pass costs to draw, against one Direct2D path geometry of the
// same 10,000 points drawn on the same target in the same run: a software renderer under Wine
// makes absolute times meaningless, the ratio is what carries over. For each view of a pass: the time to
// lay it out (decimation included) and draw it, as a ratio to the baseline, and the points left
// to draw. Draws into a WIC bitmap the size of the plot pane at the window's default size.
// Usage: plot_draw.exe [rounds] (default 40).
#include <windows.h>

#include <d2d1.h>
#include <dwrite.h>
#include <wincodec.h>
#include <wrl/client.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "render/graphics_modules.h"
#include "render/plot_view.h"

namespace {

using Microsoft::WRL::ComPtr;
using namespace vantrel;

constexpr UINT kWidth = 469;   // the pane at the Results window's default size, 96 DPI
constexpr UINT kHeight = 436;
constexpr std::size_t kSamples = 10000;
constexpr std::int64_t kTicksPerSecond = 10000000;

double now_ms() noexcept {
    LARGE_INTEGER counter;
    LARGE_INTEGER frequency;
    QueryPerformanceCounter(&counter);
    QueryPerformanceFrequency(&frequency);
    return static_cast<double>(counter.QuadPart) * 1000.0 / static_cast<double>(frequency.QuadPart);
}

// A 10 s swipe at 1000 Hz: mostly right, a hand's wobble up and down, reports one count apart
// in size now and then, reads 0.5 to 1.5 ms apart.
std::vector<TraceSample> swipe() {
    std::vector<TraceSample> trace(kSamples);
    std::uint32_t random = 12345;
    std::int64_t ticks = 0;
    for (std::size_t i = 0; i < kSamples; ++i) {
        TraceSample& s = trace[i];
        random = random * 1664525u + 1013904223u;
        ticks += kTicksPerSecond / 2000 + static_cast<std::int64_t>(random >> 8) * (kTicksPerSecond / 1000) / (1 << 24);
        s.ticks = ticks;
        s.dx = 3 + static_cast<std::int32_t>(i % 7 == 0);
        s.dy = static_cast<std::int32_t>(std::lround(2.0 * std::sin(static_cast<double>(i) / 150.0)));
        s.records = 1;
        s.largest_dx = static_cast<std::uint32_t>(std::abs(s.dx));
        s.largest_dy = static_cast<std::uint32_t>(std::abs(s.dy));
    }
    return trace;
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    const int rounds = argc > 1 ? std::max(1, _wtoi(argv[1])) : 40;
    if (FAILED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED))) return 1;
    GraphicsModules modules;
    ComPtr<ID2D1Factory> factory;
    ComPtr<IDWriteFactory> dwrite;
    ComPtr<IWICImagingFactory> wic;
    ComPtr<IWICBitmap> bitmap;
    ComPtr<ID2D1RenderTarget> target;
    PlotBrushes brushes;
    PlotFormats formats;
    HRESULT hr = modules.load();
    if (SUCCEEDED(hr)) {
        hr = modules.d2d1_create_factory()(D2D1_FACTORY_TYPE_SINGLE_THREADED, __uuidof(ID2D1Factory), nullptr,
                                           reinterpret_cast<void**>(factory.GetAddressOf()));
    }
    if (SUCCEEDED(hr)) {
        hr = modules.dwrite_create_factory()(DWRITE_FACTORY_TYPE_SHARED, __uuidof(IDWriteFactory),
                                             reinterpret_cast<IUnknown**>(dwrite.GetAddressOf()));
    }
    if (SUCCEEDED(hr)) hr = CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER, IID_PPV_ARGS(&wic));
    if (SUCCEEDED(hr)) {
        hr = wic->CreateBitmap(kWidth, kHeight, GUID_WICPixelFormat32bppPBGRA, WICBitmapCacheOnDemand, &bitmap);
    }
    if (SUCCEEDED(hr)) {
        hr = factory->CreateWicBitmapRenderTarget(
            bitmap.Get(),
            D2D1::RenderTargetProperties(D2D1_RENDER_TARGET_TYPE_DEFAULT,
                                         D2D1::PixelFormat(DXGI_FORMAT_B8G8R8A8_UNORM, D2D1_ALPHA_MODE_PREMULTIPLIED)),
            &target);
    }
    if (SUCCEEDED(hr)) hr = create_plot_brushes(*target.Get(), brushes);
    if (SUCCEEDED(hr)) hr = create_plot_formats(*dwrite.Get(), formats);
    if (FAILED(hr)) {
        std::printf("cannot set up Direct2D: 0x%08lX\n", static_cast<unsigned long>(hr));
        return 1;
    }

    const std::vector<TraceSample> trace = swipe();
    PlotInputs inputs;
    inputs.trace = trace;
    inputs.ticks_per_second = kTicksPerSecond;
    inputs.duration_ms = 10010.0;
    inputs.median_interval_ms = 1.0;
    std::vector<D2D1_POINT_2F> raw(kSamples);
    for (std::size_t i = 0; i < kSamples; ++i) {
        raw[i] = D2D1::Point2F(static_cast<float>(i) * kWidth / kSamples,
                               static_cast<float>(kHeight) / 2 + static_cast<float>(trace[i].dy) * 20.0f);
    }

    // The baseline: one geometry of every point, made and drawn.
    const auto baseline = [&] {
        ComPtr<ID2D1PathGeometry> geometry;
        ComPtr<ID2D1GeometrySink> sink;
        factory->CreatePathGeometry(&geometry);
        geometry->Open(&sink);
        sink->BeginFigure(raw[0], D2D1_FIGURE_BEGIN_HOLLOW);
        sink->AddLines(raw.data() + 1, static_cast<UINT32>(raw.size() - 1));
        sink->EndFigure(D2D1_FIGURE_END_OPEN);
        sink->Close();
        target->BeginDraw();
        target->Clear(D2D1::ColorF(D2D1::ColorF::White));
        target->DrawGeometry(geometry.Get(), brushes.first_line.Get(), 1.0f);
        return target->EndDraw();
    };
    const auto view = [&](PlotView shown, std::size_t& points) {
        const PlotScene scene = make_plot_scene(shown, L"Pass 1", L"", &inputs, kWidth, kHeight, 1.0f);
        points = scene.points_drawn();
        target->BeginDraw();
        draw_plot(*target.Get(), *factory.Get(), brushes, formats, scene);
        return target->EndDraw();
    };

    static constexpr const char* kNames[kPassPlotViews] = {"Counts over time", "Path", "Intervals"};
    std::vector<double> ratios[kPassPlotViews];
    std::vector<double> baselines;
    std::size_t points[kPassPlotViews] = {};
    for (int round = 0; round < rounds; ++round) {
        for (std::size_t v = 0; v < kPassPlotViews; ++v) {
            // Baseline and view one after the other, so a slow moment of the machine hits both.
            double start = now_ms();
            if (FAILED(baseline())) return 1;
            const double base = now_ms() - start;
            start = now_ms();
            if (FAILED(view(static_cast<PlotView>(v), points[v]))) return 1;
            ratios[v].push_back((now_ms() - start) / base);
            baselines.push_back(base);
        }
    }
    std::printf("baseline: one path geometry of %zu points, median %.2f ms (this renderer; for scale only)\n",
                kSamples, median(baselines));
    for (std::size_t v = 0; v < kPassPlotViews; ++v) {
        std::printf("%-17s median ratio %.2f, points drawn %zu of %zu samples\n", kNames[v], median(ratios[v]),
                    points[v], kSamples);
    }
    CoUninitialize();
    return 0;
}

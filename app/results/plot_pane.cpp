// The plot pane. UI thread only.
#include "app/results/plot_pane.h"

#include <wrl/client.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <new>
#include <string>

#include "app/performance_counter.h"
#include "app/window_dpi.h"
#include "core/calibration_groups.h"
#include "render/calibration_plot.h"
#include "render/plot_picture.h"
#include "render/plot_text.h"
#include "render/plot_view.h"

namespace vantrel {

namespace {

using Microsoft::WRL::ComPtr;

// What of a pass and the settings a scene shows: a pass recorded, deleted or dropped elsewhere
// in the list leaves it as it is. The calibration view shows every group instead: any change of
// the session, the include-flagged choice or the devices' names makes it again.
struct PlotSource {
    // Stays false in the calibration view, which looks no pass up, and for a number the session
    // does not find.
    bool found = false;
    // This and the sample count are copied from the pass, so a change of either makes the scene
    // again.
    TraceKeep trace = TraceKeep::none;
    std::uint32_t samples = 0;
    std::int32_t reference_dpi = 0;
    // Filled in for pass views only. In the calibration view it stays at raw, so choosing another
    // unit does not make that scene again.
    OutputUnit unit = OutputUnit::raw;
    // Stays 0 for pass views, which is why a change elsewhere in the session leaves their scene
    // alone.
    std::uint64_t revision = 0;  // moves with the include-flagged choice too
    std::uint8_t named = 0;
    std::uint8_t restored = 0;

    // Compares member by member, so a field added here takes part in refresh's decision at once,
    // provided source_of fills it in. A field left at its default on both sides counts as
    // unchanged.
    friend bool operator==(const PlotSource&, const PlotSource&) = default;
};

// The state of one pane window: allocated in WM_NCCREATE, held in the window's GWLP_USERDATA and
// deleted in WM_NCDESTROY. make_scene turns the chosen pass and view into `scene`; painting, the
// picture and the queries all read that one scene.
struct PlotPane {
    // A copy of the three pointers, checked for null in WM_NCCREATE, so the other functions use
    // them unchecked. The caller's struct itself need not outlive the creating call.
    PlotPaneInputs in;
    std::uint32_t number = 0;
    PlotView view = PlotView::counts_over_time;
    // What the scene was made from; a difference in any makes it again.
    PlotSource source;
    // The DPI and client size in pixels the scene was laid out for; paint compares both with the
    // window's current ones.
    UINT dpi = 0;
    SIZE size{};
    // False until something needs the scene: the first paint, a call to show a pass, or a query.
    bool scene_ready = false;
    PlotScene scene;
    // Made the first time the calibration view is shown: too large for the stack.
    std::unique_ptr<CalibrationGroups> groups;
    // Drawn into the paint DC: a child window's own swap chain is not shown by every renderer.
    ComPtr<ID2D1DCRenderTarget> target;
    // Made from `target` and released with it by discard_target; the text formats below do not
    // depend on the target and stay.
    PlotBrushes brushes;
    PlotFormats formats;
};

// Null before WM_NCCREATE has stored the state and after WM_NCDESTROY has cleared it, so callers
// check the result.
PlotPane* pane_of(HWND pane) noexcept { return reinterpret_cast<PlotPane*>(GetWindowLongPtrW(pane, GWLP_USERDATA)); }

// Takes a snapshot of just what the current view depends on and leaves the rest at the defaults.
// make_scene stores it, and refresh takes a new one to compare with it.
PlotSource source_of(const PlotPane& pane) noexcept {
    PlotSource source;
    const AppSettings& settings = *pane.in.settings;
    source.reference_dpi = settings.reference_dpi;
    if (!is_pass_view(pane.view)) {
        const PassSession& session = *pane.in.session;
        source.revision = session.revision();
        source.named = session.devices().named;
        source.restored = session.devices().restored;
        return source;
    }
    source.unit = settings.unit;
    // Number 0 stands for no pass and is not looked up.
    const Pass* pass = pane.number != 0 ? pane.in.session->find(pane.number) : nullptr;
    if (pass != nullptr) {
        source.found = true;
        source.trace = pass->trace;
        source.samples = pass->trace_samples;
    }
    return source;
}

// The room the caption takes wrapped at this width, with the upright axis's unit below it: a
// long caption (every reason in the verdict, a narrow window) pushes the plot down rather than
// run into that unit.
float caption_room(PlotPane& pane, const std::wstring& caption, float width) noexcept {
    // The unit sits in the last 14 DIPs of the room, the caption starts 4 DIPs from the top.
    constexpr float kAboveAndBelow = 4.0f + 14.0f;
    IDWriteFactory* factory = pane.in.graphics->dwrite_factory.Get();
    if (caption.empty() || factory == nullptr) return kPlotCaptionHeight;
    // The formats are made on first need, here or in ensure_target, because a caption can be
    // measured before the pane has ever painted.
    if (pane.formats.caption == nullptr && FAILED(create_plot_formats(*factory, pane.formats))) {
        return kPlotCaptionHeight;
    }
    // The layout serves only to measure the wrapped text. Its width is kept to at least 1 DIP,
    // since a pane of no width would give a negative one.
    ComPtr<IDWriteTextLayout> layout;
    DWRITE_TEXT_METRICS metrics{};
    // The caption is drawn 8 DIPs in from each side.
    if (FAILED(factory->CreateTextLayout(caption.c_str(), static_cast<UINT32>(caption.size()),
                                         pane.formats.caption.Get(), std::max(width - 16.0f, 1.0f), 10000.0f,
                                         &layout)) ||
        FAILED(layout->GetMetrics(&metrics))) {
        return kPlotCaptionHeight;
    }
    // A wrapped text 40.3 DIPs high needs 40.3 + 18 = 58.3, rounded up to 59; a result below the
    // standard caption height is raised to it.
    return std::max(kPlotCaptionHeight, std::ceil(metrics.height + kAboveAndBelow));
}

// The calibration view of the whole session; its name, or nothing without memory for the groups.
std::wstring make_calibration(PlotPane& pane, float width, float height) {
    // The groups are kept for the pane's life and built anew in place each time. A failed
    // allocation leaves the pointer null, so the next scene tries again.
    if (pane.groups == nullptr) pane.groups.reset(new (std::nothrow) CalibrationGroups);
    if (pane.groups == nullptr) {
        pane.scene = PlotScene{};
        return {};
    }
    const PassSession& session = *pane.in.session;
    // Reads the reference DPI from `pane.source`, so make_scene has to store the source before it
    // calls this.
    pane.groups->build(session.list(), session.device_labels(), pane.source.reference_dpi, session.include_flagged());
    std::wstring name(calibration_plot_name(*pane.groups, session.device_labels()).view());
    // A copy, because the next step alters the caption for wrapping while the returned name, which
    // becomes the window text, keeps its plain form.
    std::wstring caption = name;
    keep_numbers_with_units(caption);
    // Measured before the caption is moved into the scene below.
    const float room = caption_room(pane, caption, width);
    pane.scene = make_calibration_scene(std::move(caption), *pane.groups, session.device_labels(), width, height, room);
    return name;
}

// Makes the scene for the pane's pass, view, size and DPI; its caption names it for screen
// readers too.
void make_scene(HWND hwnd, PlotPane& pane) noexcept {
    RECT client{};
    GetClientRect(hwnd, &client);
    pane.dpi = window_dpi(hwnd);
    pane.size = SIZE{client.right, client.bottom};
    pane.source = source_of(pane);
    // DIPs per pixel: at 144 DPI it is 96 / 144 = 0.667, so a client 1200 pixels wide is 800 DIPs.
    // The 1.0f / dip passed on below is the inverse, 1.5 pixels per DIP.
    const float dip = 96.0f / static_cast<float>(pane.dpi);
    const float width = static_cast<float>(client.right) * dip;
    const float height = static_cast<float>(client.bottom) * dip;
    const Pass* pass = pane.number != 0 ? pane.in.session->find(pane.number) : nullptr;
    std::wstring name;
    // The strings and scenes allocate and this function is noexcept, so running out of memory has
    // to end here, with an empty scene.
    try {
        if (!is_pass_view(pane.view)) {
            name = make_calibration(pane, width, height);
        } else if (pass == nullptr) {
            name = std::wstring(no_pass_text().view());
            pane.scene = make_plot_scene(pane.view, L"", name, nullptr, width, height, 1.0f / dip);
        } else {
            name = std::wstring(plot_name(pane.view, *pass, pane.source.reference_dpi, pane.source.unit).view());
            PlotInputs inputs;
            inputs.trace = pane.in.session->trace(pass->number);
            inputs.start_ticks = pass->start_ticks;
            inputs.ticks_per_second = counter_frequency();
            inputs.duration_ms = pass->duration_seconds * 1000.0;
            if (const auto figures = mouse_intervals(*pass)) inputs.median_interval_ms = figures->median_ms;
            inputs.judgement = pass->judgement;
            // With a trace the name is the caption above the plot; without one the caption is
            // empty and the same name goes where the plot would be, with no inputs.
            const bool drawn = !inputs.trace.empty();
            std::wstring caption = drawn ? name : L"";
            keep_numbers_with_units(caption);
            const float room = caption_room(pane, caption, width);
            pane.scene = make_plot_scene(pane.view, std::move(caption), drawn ? L"" : name, drawn ? &inputs : nullptr,
                                         width, height, 1.0f / dip, room);
        }
    } catch (const std::bad_alloc&) {
        pane.scene = PlotScene{};
    }
    // Set even when memory ran out, so that paint does not repeat the attempt on each frame; a
    // change of source, size, DPI, pass or view does.
    pane.scene_ready = true;
    wchar_t current[256] = {};
    GetWindowTextW(hwnd, current, static_cast<int>(std::size(current)));
    // Left alone when the text is the same, so that screen readers are not told of a new name for
    // nothing.
    if (name != current) SetWindowTextW(hwnd, name.c_str());
}

void discard_target(PlotPane& pane) noexcept {
    pane.brushes = PlotBrushes{};
    pane.target.Reset();
}

// Makes whatever is missing of the formats, the target and its brushes. Target and brushes exist
// together or not at all: if the brushes fail, the target goes too, and the next paint starts
// over.
HRESULT ensure_target(PlotPane& pane) noexcept {
    const GraphicsResources& graphics = *pane.in.graphics;
    if (graphics.d2d_factory == nullptr || graphics.dwrite_factory == nullptr) return E_FAIL;
    if (pane.formats.caption == nullptr) {
        const HRESULT hr = create_plot_formats(*graphics.dwrite_factory.Get(), pane.formats);
        if (FAILED(hr)) return hr;
    }
    const float dpi = static_cast<float>(pane.dpi);
    if (pane.target == nullptr) {
        const D2D1_RENDER_TARGET_PROPERTIES properties = D2D1::RenderTargetProperties(
            D2D1_RENDER_TARGET_TYPE_DEFAULT, D2D1::PixelFormat(DXGI_FORMAT_B8G8R8A8_UNORM, D2D1_ALPHA_MODE_IGNORE));
        HRESULT hr = graphics.d2d_factory->CreateDCRenderTarget(&properties, &pane.target);
        if (SUCCEEDED(hr)) hr = create_plot_brushes(*pane.target.Get(), pane.brushes);
        if (FAILED(hr)) {
            discard_target(pane);
            return hr;
        }
    }
    // Set on each paint, because the target outlives a move to a monitor of another DPI while the
    // scene is laid out in DIPs.
    pane.target->SetDpi(dpi, dpi);
    return S_OK;
}

void paint(HWND hwnd, PlotPane& pane) noexcept {
    PAINTSTRUCT ps{};
    BeginPaint(hwnd, &ps);
    RECT client{};
    GetClientRect(hwnd, &client);
    // The scene may not exist yet, as WM_SIZE does nothing before the first one is made.
    if (!pane.scene_ready || client.right != pane.size.cx || client.bottom != pane.size.cy ||
        window_dpi(hwnd) != pane.dpi) {
        make_scene(hwnd, pane);
    }
    // A pane is created with no size, and there is nothing to bind or draw then. ensure_target
    // comes before BindDC, which is needed on each paint because the DC is that paint's own.
    if (client.right > 0 && client.bottom > 0 && SUCCEEDED(ensure_target(pane)) &&
        SUCCEEDED(pane.target->BindDC(ps.hdc, &client))) {
        pane.target->BeginDraw();
        draw_plot(*pane.target.Get(), *pane.in.graphics->d2d_factory.Get(), pane.brushes, pane.formats,
                  pane.scene);
        // The device behind the target is lost: everything made from it is dropped, and the
        // invalidated window gets another WM_PAINT that makes it anew.
        if (pane.target->EndDraw() == static_cast<HRESULT>(D2DERR_RECREATE_TARGET)) {
            discard_target(pane);
            InvalidateRect(hwnd, nullptr, FALSE);
        }
    }
    // Reached on every path, also when nothing was drawn, since BeginPaint must be paired with it.
    EndPaint(hwnd, &ps);
}

// A new scene and a frame, only when something it is made from changed.
void refresh(HWND hwnd, PlotPane& pane, bool force) noexcept {
    // `force` stands for what PlotSource does not hold: another view, pass number, size or DPI.
    if (!force && pane.scene_ready && pane.source == source_of(pane)) return;
    pane.scene_ready = false;
    make_scene(hwnd, pane);
    InvalidateRect(hwnd, nullptr, FALSE);
}

LRESULT CALLBACK plot_pane_proc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) noexcept {
    PlotPane* pane = pane_of(hwnd);
    switch (message) {
    case WM_NCCREATE: {
        const auto* create = reinterpret_cast<const CREATESTRUCTW*>(lparam);
        const auto* in = static_cast<const PlotPaneInputs*>(create->lpCreateParams);
        // Returning FALSE here makes CreateWindowExW fail, so create_plot_pane gives null.
        if (in == nullptr || in->session == nullptr || in->settings == nullptr || in->graphics == nullptr) return FALSE;
        auto* made = new (std::nothrow) PlotPane;
        if (made == nullptr) return FALSE;
        made->in = *in;
        SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(made));
        break;
    }
    // Claims the background as erased without touching it, which avoids a flash before each frame.
    case WM_ERASEBKGND: return 1;
    case WM_PAINT:
        if (pane != nullptr) {
            paint(hwnd, *pane);
            return 0;
        }
        break;
    case WM_SIZE:
    case WM_DPICHANGED_AFTERPARENT:
        // Before the first scene there is nothing to renew; paint will make it at the size the
        // window has by then.
        if (pane != nullptr && pane->scene_ready) refresh(hwnd, *pane, true);
        return 0;
    case WM_NCDESTROY:
        // Cleared before the delete, so that a later message or call finds null and not freed
        // state.
        SetWindowLongPtrW(hwnd, GWLP_USERDATA, 0);
        delete pane;
        break;
    default: break;
    }
    return DefWindowProcW(hwnd, message, wparam, lparam);
}

bool register_class(HINSTANCE instance) noexcept {
    WNDCLASSEXW existing{};
    existing.cbSize = sizeof existing;
    // The class outlives the first pane, and registering the same name again would fail.
    if (GetClassInfoExW(instance, kPlotPaneClass, &existing)) return true;
    WNDCLASSEXW window_class{};
    window_class.cbSize = sizeof window_class;
    window_class.lpfnWndProc = plot_pane_proc;
    window_class.hInstance = instance;
    window_class.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    window_class.lpszClassName = kPlotPaneClass;
    return RegisterClassExW(&window_class) != 0;
}

}  // namespace

HWND create_plot_pane(HWND parent, int id, const PlotPaneInputs& inputs) noexcept {
    const auto instance = reinterpret_cast<HINSTANCE>(GetWindowLongPtrW(parent, GWLP_HINSTANCE));
    if (!register_class(instance)) return nullptr;
    // Created at zero size, for the caller to place. The inputs are read in WM_NCCREATE, before
    // this call returns; the cast only fits the API's signature, as the pane reads them as const.
    return CreateWindowExW(0, kPlotPaneClass, L"", WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS, 0, 0, 0, 0, parent,
                           reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), instance, const_cast<PlotPaneInputs*>(&inputs));
}

void show_in_plot_pane(HWND hwnd, std::uint32_t number, PlotView view) noexcept {
    PlotPane* pane = pane_of(hwnd);
    if (pane == nullptr) return;
    // The calibration view is the same whichever pass is chosen.
    const bool changed = pane->view != view || (is_pass_view(view) && pane->number != number);
    // Stored in the calibration view as well, so plot_pane_pass reports it. Going from pass 3 to 5
    // there forces nothing, and the scene is made again only if its source differs.
    pane->number = number;
    pane->view = view;
    refresh(hwnd, *pane, changed);
}

std::uint32_t plot_pane_pass(HWND hwnd) noexcept {
    const PlotPane* pane = pane_of(hwnd);
    return pane != nullptr ? pane->number : 0;
}

PlotView plot_pane_view(HWND hwnd) noexcept {
    const PlotPane* pane = pane_of(hwnd);
    return pane != nullptr ? pane->view : PlotView::counts_over_time;
}

float plot_pane_caption_room(HWND hwnd) noexcept {
    PlotPane* pane = pane_of(hwnd);
    if (pane == nullptr) return 0.0f;
    // Makes the scene now if need be, so the answer is right before the first paint too.
    if (!pane->scene_ready) make_scene(hwnd, *pane);
    return pane->scene.caption_height;
}

bool plot_pane_draws_plot(HWND hwnd) noexcept {
    PlotPane* pane = pane_of(hwnd);
    if (pane == nullptr) return false;
    if (!pane->scene_ready) make_scene(hwnd, *pane);
    return pane->scene.time || pane->scene.path || pane->scene.intervals || pane->scene.calibration;
}

HRESULT plot_pane_picture(HWND hwnd, std::string& png) noexcept {
    PlotPane* pane = pane_of(hwnd);
    if (pane == nullptr) return E_HANDLE;
    if (!pane->scene_ready) make_scene(hwnd, *pane);
    const GraphicsResources& graphics = *pane->in.graphics;
    if (graphics.d2d_factory == nullptr || graphics.dwrite_factory == nullptr) return E_FAIL;
    // Encodes the stored scene at the DPI it was laid out for, without needing the pane to have
    // been painted.
    return encode_plot_png(*graphics.d2d_factory.Get(), *graphics.dwrite_factory.Get(), pane->scene,
                           static_cast<float>(pane->dpi), png);
}

}  // namespace vantrel

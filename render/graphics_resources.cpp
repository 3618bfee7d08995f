// Direct2D and DirectWrite objects of the main window. UI thread only.
#include "render/graphics_resources.h"

#include <utility>

namespace vantrel {

namespace {

// Builds the window's drawing objects in two tiers with different lifetimes.
// create_device_independent_resources loads the libraries, makes both factories and fills the text
// formats from one table; it has to succeed first, because the render target comes from the
// Direct2D factory. create_device_resources then runs before a frame is drawn and either adjusts
// the existing render target or makes a new one with its brushes from the second table.
// discard_device_resources drops only that second tier, so a later frame rebuilds it while
// factories and formats stay.
struct TextFormatSpec {
    Microsoft::WRL::ComPtr<IDWriteTextFormat> GraphicsResources::*member;
    TextStyle style;
};

// Only hint_body_format wraps and starts at the top of its box; a one-line layout made from it
// must turn wrapping off itself. Sizes are in DIPs, so they follow the render target's DPI.
const TextFormatSpec kTextFormats[] = {
    {&GraphicsResources::title_format, {26.0f, DWRITE_FONT_WEIGHT_SEMI_BOLD, DWRITE_TEXT_ALIGNMENT_LEADING,
     DWRITE_PARAGRAPH_ALIGNMENT_CENTER, DWRITE_WORD_WRAPPING_NO_WRAP}},
    {&GraphicsResources::badge_format, {14.0f, DWRITE_FONT_WEIGHT_SEMI_BOLD, DWRITE_TEXT_ALIGNMENT_CENTER,
     DWRITE_PARAGRAPH_ALIGNMENT_CENTER, DWRITE_WORD_WRAPPING_NO_WRAP}},
    {&GraphicsResources::value_format, {48.0f, DWRITE_FONT_WEIGHT_SEMI_BOLD, DWRITE_TEXT_ALIGNMENT_CENTER,
     DWRITE_PARAGRAPH_ALIGNMENT_CENTER, DWRITE_WORD_WRAPPING_NO_WRAP}},
    {&GraphicsResources::label_format, {13.0f, DWRITE_FONT_WEIGHT_SEMI_BOLD, DWRITE_TEXT_ALIGNMENT_CENTER,
     DWRITE_PARAGRAPH_ALIGNMENT_CENTER, DWRITE_WORD_WRAPPING_NO_WRAP}},
    {&GraphicsResources::info_format, {22.0f, DWRITE_FONT_WEIGHT_SEMI_BOLD, DWRITE_TEXT_ALIGNMENT_CENTER,
     DWRITE_PARAGRAPH_ALIGNMENT_CENTER, DWRITE_WORD_WRAPPING_NO_WRAP}},
    {&GraphicsResources::hint_title_format, {17.0f, DWRITE_FONT_WEIGHT_SEMI_BOLD, DWRITE_TEXT_ALIGNMENT_LEADING,
     DWRITE_PARAGRAPH_ALIGNMENT_CENTER, DWRITE_WORD_WRAPPING_NO_WRAP}},
    {&GraphicsResources::hint_body_format, {14.0f, DWRITE_FONT_WEIGHT_NORMAL, DWRITE_TEXT_ALIGNMENT_LEADING,
     DWRITE_PARAGRAPH_ALIGNMENT_NEAR, DWRITE_WORD_WRAPPING_WRAP}},
};

struct BrushSpec {
    Microsoft::WRL::ComPtr<ID2D1SolidColorBrush> DeviceResources::*member;
    Srgb colour;
};

// The badge entries hold starting colours only; draw_header recolours both brushes whenever it
// draws. A brush left out of this table would stay null.
const BrushSpec kBrushes[] = {
    {&DeviceResources::card_fill_brush, kCardFill},
    {&DeviceResources::card_border_brush, kCardBorder},
    {&DeviceResources::card_shadow_brush, kCardShadow},
    {&DeviceResources::primary_text_brush, kPrimaryText},
    {&DeviceResources::secondary_text_brush, kSecondaryText},
    {&DeviceResources::accent_brush, kAccent},
    {&DeviceResources::badge_fill_brush, kBadgeFillInitial},
    {&DeviceResources::badge_text_brush, kBadgeTextInitial},
};

}  // namespace

// Once a step fails the later ones are skipped and that error is returned, but `format` may then
// already hold a partly configured object.
HRESULT create_text_format(IDWriteFactory& factory, const TextStyle& style,
                           Microsoft::WRL::ComPtr<IDWriteTextFormat>& format) noexcept {
    HRESULT hr = factory.CreateTextFormat(L"Segoe UI", nullptr, style.weight, DWRITE_FONT_STYLE_NORMAL,
                                          DWRITE_FONT_STRETCH_NORMAL, style.size, L"en-us",
                                          format.ReleaseAndGetAddressOf());
    if (SUCCEEDED(hr)) hr = format->SetTextAlignment(style.text_alignment);
    if (SUCCEEDED(hr)) hr = format->SetParagraphAlignment(style.paragraph_alignment);
    if (SUCCEEDED(hr)) hr = format->SetWordWrapping(style.word_wrapping);
    return hr;
}

D2D1_COLOR_F to_colour(Srgb colour) noexcept {
    const ColourChannels c = colour_channels(colour);
    return D2D1_COLOR_F{c.r, c.g, c.b, c.a};
}

HRESULT create_device_independent_resources(GraphicsResources& graphics) noexcept {
    // Comes first, as the two factory functions used below are null until load has succeeded.
    HRESULT hr = graphics.modules.load();
    if (FAILED(hr)) {
        return hr;
    }

    D2D1_FACTORY_OPTIONS options{};
    options.debugLevel = D2D1_DEBUG_LEVEL_NONE;
    // Single-threaded: the factory and everything made from it must be used from one thread at a
    // time.
    hr =
        graphics.modules.d2d1_create_factory()(D2D1_FACTORY_TYPE_SINGLE_THREADED, __uuidof(ID2D1Factory), &options,
                                               reinterpret_cast<void**>(graphics.d2d_factory.ReleaseAndGetAddressOf()));
    if (FAILED(hr)) {
        return hr;
    }

    hr = graphics.modules.dwrite_create_factory()(
        DWRITE_FACTORY_TYPE_SHARED, __uuidof(IDWriteFactory),
        reinterpret_cast<IUnknown**>(graphics.dwrite_factory.ReleaseAndGetAddressOf()));
    if (FAILED(hr)) {
        return hr;
    }

    for (const TextFormatSpec& spec : kTextFormats) {
        hr = create_text_format(*graphics.dwrite_factory.Get(), spec.style, graphics.*spec.member);
        if (FAILED(hr)) {
            return hr;
        }
    }
    return hr;
}

HRESULT create_device_resources(GraphicsResources& graphics, HWND hwnd, std::uint32_t dpi_value) noexcept {
    RECT client{};
    if (!GetClientRect(hwnd, &client)) {
        return E_FAIL;
    }
    const LONG width = client.right - client.left > 0 ? client.right - client.left : 0;
    const LONG height = client.bottom - client.top > 0 ? client.bottom - client.top : 0;
    // S_FALSE is a success code, so SUCCEEDED would take it for a usable target; the caller must
    // test for it separately, as render_frame does.
    if (width == 0 || height == 0) {
        return S_FALSE;
    }
    const D2D1_SIZE_U pixel_size{static_cast<UINT32>(width), static_cast<UINT32>(height)};
    const float dpi = static_cast<float>(dpi_value);
    DeviceResources& device = graphics.device;

    if (device.render_target) {
        // Every time, so a DPI change reaches the next frame without recreating anything.
        device.render_target->SetDpi(dpi, dpi);
        // Compared in pixels, not DIPs, because Resize counts in pixels as well. A target 900
        // pixels wide at 144 DPI is only 600 DIPs wide.
        const D2D1_SIZE_U current = device.render_target->GetPixelSize();
        if (current.width == pixel_size.width && current.height == pixel_size.height) {
            return S_OK;
        }
        // Resize can report a lost device too; render_frame treats that like any failure, discards
        // the set and starts anew at the next tick.
        return device.render_target->Resize(&pixel_size);
    }

    D2D1_RENDER_TARGET_PROPERTIES target{};
    target.type = D2D1_RENDER_TARGET_TYPE_DEFAULT;
    target.pixelFormat = D2D1_PIXEL_FORMAT{DXGI_FORMAT_UNKNOWN, D2D1_ALPHA_MODE_UNKNOWN};
    target.dpiX = dpi;
    target.dpiY = dpi;
    target.usage = D2D1_RENDER_TARGET_USAGE_NONE;
    target.minLevel = D2D1_FEATURE_LEVEL_DEFAULT;
    D2D1_HWND_RENDER_TARGET_PROPERTIES window_target{};
    window_target.hwnd = hwnd;
    window_target.pixelSize = pixel_size;
    window_target.presentOptions = D2D1_PRESENT_OPTIONS_NONE;
    HRESULT hr = graphics.d2d_factory->CreateHwndRenderTarget(&target, &window_target,
                                                              device.render_target.ReleaseAndGetAddressOf());
    if (FAILED(hr)) {
        return hr;
    }
    device.render_target->SetAntialiasMode(D2D1_ANTIALIAS_MODE_PER_PRIMITIVE);
    device.render_target->SetTextAntialiasMode(D2D1_TEXT_ANTIALIAS_MODE_CLEARTYPE);

    for (const BrushSpec& spec : kBrushes) {
        const D2D1_COLOR_F colour = to_colour(spec.colour);
        hr = device.render_target->CreateSolidColorBrush(&colour, nullptr,
                                                         (device.*spec.member).ReleaseAndGetAddressOf());
        // The render target is already set at this point. A caller that tried again without
        // discarding would take the reuse branch above, could get S_OK and would draw with null
        // brushes, so a failure must be followed by discard_device_resources.
        if (FAILED(hr)) {
            return hr;
        }
    }
    return hr;
}

void discard_device_resources(GraphicsResources& graphics) noexcept {
    // The set goes out through a temporary, whose destruction releases the members in reverse
    // declaration order: the brushes from the last one back, then the render target.
    DeviceResources released;
    // Leaves a default-constructed set behind, whose null render target sends the next
    // create_device_resources down the creation path; an already empty set simply stays empty.
    std::swap(graphics.device, released);
}

}  // namespace vantrel

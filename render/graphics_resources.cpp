// Direct2D and DirectWrite objects of the main window. UI thread only.
#include "render/graphics_resources.h"

#include <dwrite.h>

#include "app/main_window_state.h"

namespace vantrel {

namespace {

struct TextFormatSpec {
    Microsoft::WRL::ComPtr<IDWriteTextFormat> MainWindowState::*member;
    float size;
    DWRITE_FONT_WEIGHT weight;
    DWRITE_TEXT_ALIGNMENT text_alignment;
    DWRITE_PARAGRAPH_ALIGNMENT paragraph_alignment;
    DWRITE_WORD_WRAPPING word_wrapping;
};

const TextFormatSpec kTextFormats[] = {
    {&MainWindowState::title_format, 26.0f, DWRITE_FONT_WEIGHT_SEMI_BOLD, DWRITE_TEXT_ALIGNMENT_LEADING,
     DWRITE_PARAGRAPH_ALIGNMENT_CENTER, DWRITE_WORD_WRAPPING_NO_WRAP},
    {&MainWindowState::badge_format, 14.0f, DWRITE_FONT_WEIGHT_SEMI_BOLD, DWRITE_TEXT_ALIGNMENT_CENTER,
     DWRITE_PARAGRAPH_ALIGNMENT_CENTER, DWRITE_WORD_WRAPPING_NO_WRAP},
    {&MainWindowState::value_format, 48.0f, DWRITE_FONT_WEIGHT_SEMI_BOLD, DWRITE_TEXT_ALIGNMENT_CENTER,
     DWRITE_PARAGRAPH_ALIGNMENT_CENTER, DWRITE_WORD_WRAPPING_NO_WRAP},
    {&MainWindowState::label_format, 13.0f, DWRITE_FONT_WEIGHT_SEMI_BOLD, DWRITE_TEXT_ALIGNMENT_CENTER,
     DWRITE_PARAGRAPH_ALIGNMENT_CENTER, DWRITE_WORD_WRAPPING_NO_WRAP},
    {&MainWindowState::info_format, 22.0f, DWRITE_FONT_WEIGHT_SEMI_BOLD, DWRITE_TEXT_ALIGNMENT_CENTER,
     DWRITE_PARAGRAPH_ALIGNMENT_CENTER, DWRITE_WORD_WRAPPING_NO_WRAP},
    {&MainWindowState::hint_title_format, 17.0f, DWRITE_FONT_WEIGHT_SEMI_BOLD, DWRITE_TEXT_ALIGNMENT_LEADING,
     DWRITE_PARAGRAPH_ALIGNMENT_CENTER, DWRITE_WORD_WRAPPING_NO_WRAP},
    {&MainWindowState::hint_body_format, 14.0f, DWRITE_FONT_WEIGHT_NORMAL, DWRITE_TEXT_ALIGNMENT_LEADING,
     DWRITE_PARAGRAPH_ALIGNMENT_NEAR, DWRITE_WORD_WRAPPING_WRAP},
};

struct BrushSpec {
    Microsoft::WRL::ComPtr<ID2D1SolidColorBrush> MainWindowState::*member;
    Srgb colour;
};

const BrushSpec kBrushes[] = {
    {&MainWindowState::card_fill_brush, kCardFill},
    {&MainWindowState::card_border_brush, kCardBorder},
    {&MainWindowState::card_shadow_brush, kCardShadow},
    {&MainWindowState::primary_text_brush, kPrimaryText},
    {&MainWindowState::secondary_text_brush, kSecondaryText},
    {&MainWindowState::accent_brush, kAccent},
    {&MainWindowState::badge_fill_brush, kBadgeFillInitial},
    {&MainWindowState::badge_text_brush, kBadgeTextInitial},
};

HRESULT create_text_format(MainWindowState& state, const TextFormatSpec& spec) noexcept {
    Microsoft::WRL::ComPtr<IDWriteTextFormat>& format = state.*spec.member;
    HRESULT hr = state.dwrite_factory->CreateTextFormat(L"Segoe UI", nullptr, spec.weight, DWRITE_FONT_STYLE_NORMAL,
                                                        DWRITE_FONT_STRETCH_NORMAL, spec.size, L"en-us",
                                                        format.ReleaseAndGetAddressOf());
    if (FAILED(hr)) {
        return hr;
    }
    hr = format->SetTextAlignment(spec.text_alignment);
    if (FAILED(hr)) {
        return hr;
    }
    hr = format->SetParagraphAlignment(spec.paragraph_alignment);
    if (FAILED(hr)) {
        return hr;
    }
    return format->SetWordWrapping(spec.word_wrapping);
}

}  // namespace

D2D1_COLOR_F to_colour(Srgb colour) noexcept {
    const ColourChannels c = colour_channels(colour);
    return D2D1_COLOR_F{c.r, c.g, c.b, c.a};
}

HRESULT create_device_independent_resources(MainWindowState& state) noexcept {
    HRESULT hr = state.graphics_modules.load();
    if (FAILED(hr)) {
        return hr;
    }

    D2D1_FACTORY_OPTIONS options{};
    options.debugLevel = D2D1_DEBUG_LEVEL_NONE;
    hr = state.graphics_modules.d2d1_create_factory()(D2D1_FACTORY_TYPE_SINGLE_THREADED, __uuidof(ID2D1Factory),
                                                      &options,
                                                      reinterpret_cast<void**>(state.d2d_factory.ReleaseAndGetAddressOf()));
    if (FAILED(hr)) {
        return hr;
    }

    hr = state.graphics_modules.dwrite_create_factory()(
        DWRITE_FACTORY_TYPE_SHARED, __uuidof(IDWriteFactory),
        reinterpret_cast<IUnknown**>(state.dwrite_factory.ReleaseAndGetAddressOf()));
    if (FAILED(hr)) {
        return hr;
    }

    for (const TextFormatSpec& spec : kTextFormats) {
        hr = create_text_format(state, spec);
        if (FAILED(hr)) {
            return hr;
        }
    }
    return hr;
}

HRESULT create_device_resources(MainWindowState& state) noexcept {
    RECT client{};
    if (!GetClientRect(state.hwnd, &client)) {
        return E_FAIL;
    }
    const LONG width = client.right - client.left > 0 ? client.right - client.left : 0;
    const LONG height = client.bottom - client.top > 0 ? client.bottom - client.top : 0;
    if (width == 0 || height == 0) {
        return S_FALSE;
    }
    const D2D1_SIZE_U pixel_size{static_cast<UINT32>(width), static_cast<UINT32>(height)};
    const float dpi = static_cast<float>(state.dpi);

    if (state.render_target) {
        // Every time, so a DPI change reaches the next frame without recreating anything.
        state.render_target->SetDpi(dpi, dpi);
        const D2D1_SIZE_U current = state.render_target->GetPixelSize();
        if (current.width == pixel_size.width && current.height == pixel_size.height) {
            return S_OK;
        }
        return state.render_target->Resize(&pixel_size);
    }

    D2D1_RENDER_TARGET_PROPERTIES target{};
    target.type = D2D1_RENDER_TARGET_TYPE_DEFAULT;
    target.pixelFormat = D2D1_PIXEL_FORMAT{DXGI_FORMAT_UNKNOWN, D2D1_ALPHA_MODE_UNKNOWN};
    target.dpiX = dpi;
    target.dpiY = dpi;
    target.usage = D2D1_RENDER_TARGET_USAGE_NONE;
    target.minLevel = D2D1_FEATURE_LEVEL_DEFAULT;
    D2D1_HWND_RENDER_TARGET_PROPERTIES window_target{};
    window_target.hwnd = state.hwnd;
    window_target.pixelSize = pixel_size;
    window_target.presentOptions = D2D1_PRESENT_OPTIONS_NONE;
    HRESULT hr = state.d2d_factory->CreateHwndRenderTarget(&target, &window_target,
                                                           state.render_target.ReleaseAndGetAddressOf());
    if (FAILED(hr)) {
        return hr;
    }
    state.render_target->SetAntialiasMode(D2D1_ANTIALIAS_MODE_PER_PRIMITIVE);
    state.render_target->SetTextAntialiasMode(D2D1_TEXT_ANTIALIAS_MODE_CLEARTYPE);

    for (const BrushSpec& spec : kBrushes) {
        const D2D1_COLOR_F colour = to_colour(spec.colour);
        hr = state.render_target->CreateSolidColorBrush(&colour, nullptr, (state.*spec.member).ReleaseAndGetAddressOf());
        if (FAILED(hr)) {
            return hr;
        }
    }
    return hr;
}

void discard_device_resources(MainWindowState& state) noexcept {
    state.badge_text_brush.Reset();
    state.badge_fill_brush.Reset();
    state.accent_brush.Reset();
    state.secondary_text_brush.Reset();
    state.primary_text_brush.Reset();
    state.card_shadow_brush.Reset();
    state.card_border_brush.Reset();
    state.card_fill_brush.Reset();
    state.render_target.Reset();
}

}  // namespace vantrel

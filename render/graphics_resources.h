// Direct2D and DirectWrite objects of the main window: creation, resizing, device loss.
// UI thread only.
#pragma once

#include <cstdint>

#include <windows.h>

#include <d2d1.h>
#include <dwrite.h>
#include <wrl/client.h>

#include "render/graphics_modules.h"
#include "render/page_layout.h"
#include "render/palette.h"
#include "render/text_layout_cache.h"

namespace vantrel {

// The render target and its brushes: lost together with the device, rebuilt by the next frame.
struct DeviceResources {
    Microsoft::WRL::ComPtr<ID2D1HwndRenderTarget> render_target;
    Microsoft::WRL::ComPtr<ID2D1SolidColorBrush> card_fill_brush;
    Microsoft::WRL::ComPtr<ID2D1SolidColorBrush> card_border_brush;
    Microsoft::WRL::ComPtr<ID2D1SolidColorBrush> card_shadow_brush;
    Microsoft::WRL::ComPtr<ID2D1SolidColorBrush> primary_text_brush;
    Microsoft::WRL::ComPtr<ID2D1SolidColorBrush> secondary_text_brush;
    Microsoft::WRL::ComPtr<ID2D1SolidColorBrush> accent_brush;
    Microsoft::WRL::ComPtr<ID2D1SolidColorBrush> badge_fill_brush;
    Microsoft::WRL::ComPtr<ID2D1SolidColorBrush> badge_text_brush;
};

// What the summary line of the passes is placed by: the hint card's heading and sentence,
// measured once, and the last summary laid out on one line.
struct HintTextCache {
    bool hint_measured = false;
    TextExtent title;
    TextExtent sentence;
    SummaryLayoutCache summary;
    TextExtent summary_extent;
};

// Every graphics object of one window. Each COM member holds one reference; declared in this
// order, they are released in reverse: the cached layouts first, then the brushes and the render
// target, the formats, the factories, and last the libraries that made them.
struct GraphicsResources {
    GraphicsResources() noexcept = default;
    GraphicsResources(const GraphicsResources&) = delete;
    GraphicsResources& operator=(const GraphicsResources&) = delete;

    GraphicsModules modules;

    Microsoft::WRL::ComPtr<ID2D1Factory> d2d_factory;
    Microsoft::WRL::ComPtr<IDWriteFactory> dwrite_factory;
    Microsoft::WRL::ComPtr<IDWriteTextFormat> title_format;
    Microsoft::WRL::ComPtr<IDWriteTextFormat> badge_format;
    Microsoft::WRL::ComPtr<IDWriteTextFormat> value_format;
    Microsoft::WRL::ComPtr<IDWriteTextFormat> label_format;
    Microsoft::WRL::ComPtr<IDWriteTextFormat> info_format;
    Microsoft::WRL::ComPtr<IDWriteTextFormat> hint_title_format;
    Microsoft::WRL::ComPtr<IDWriteTextFormat> hint_body_format;
    DeviceResources device;
    ValueLayoutCache measurement_values[2];  // X, then Y
    ValueLayoutCache calibration_values[2];  // calibration distance, then measured distance
    DpiLayoutCache dpi_layout;
    HintTextCache hint_text;
};

// A text format of the program's font, as the views and the plots use it.
struct TextStyle {
    float size;
    DWRITE_FONT_WEIGHT weight;
    DWRITE_TEXT_ALIGNMENT text_alignment;
    DWRITE_PARAGRAPH_ALIGNMENT paragraph_alignment;
    DWRITE_WORD_WRAPPING word_wrapping;
};

// Replaces `format` with one of that style; the first failing call's result.
HRESULT create_text_format(IDWriteFactory& factory, const TextStyle& style,
                           Microsoft::WRL::ComPtr<IDWriteTextFormat>& format) noexcept;

// Loads the graphics libraries, then creates the two factories and the seven text formats.
// Returns the first failure; what was created before it stays.
HRESULT create_device_independent_resources(GraphicsResources& graphics) noexcept;

// Makes the render target match the window's client area and `dpi`, creating it and the eight
// brushes when absent. S_FALSE for an empty client area (nothing created), E_FAIL when the
// client rectangle cannot be read, else the first failing call's result.
HRESULT create_device_resources(GraphicsResources& graphics, HWND hwnd, std::uint32_t dpi) noexcept;

// Releases the eight brushes and the render target; factories, formats and layouts stay.
void discard_device_resources(GraphicsResources& graphics) noexcept;

D2D1_COLOR_F to_colour(Srgb colour) noexcept;

}  // namespace vantrel

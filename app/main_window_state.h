// The main window's per-window record, kept in its user data. UI thread only.
#pragma once

#include <cstdint>

#include <windows.h>

#include <d2d1.h>
#include <dwrite.h>
#include <wrl/client.h>

#include "core/settings.h"
#include "render/graphics_modules.h"
#include "render/text_layout_cache.h"

namespace vantrel {

inline constexpr std::size_t kKeyNameCapacity = 64;

// Owned by window creation until `attached` is set, then by the window, which destroys it at
// WM_NCDESTROY. The COM members hold one reference each; being declared in this order, they
// are released in reverse: the cached layouts first, the factories last, then the graphics
// libraries that made them.
struct MainWindowState {
    MainWindowState() noexcept = default;
    ~MainWindowState();
    MainWindowState(const MainWindowState&) = delete;
    MainWindowState& operator=(const MainWindowState&) = delete;

    HWND hwnd = nullptr;
    HWND about_dialog = nullptr;
    HWND instructions_dialog = nullptr;
    HWND custom_dpi_dialog = nullptr;
    HWND custom_distance_dialog = nullptr;
    HMENU menu = nullptr;  // set only while the record, not yet the window, owns the menu bar
    bool attached = false;
    bool in_size_move = false;
    bool minimized = false;
    bool needs_redraw = true;
    std::uint32_t dpi = 96;
    AppSettings* settings = nullptr;  // not owned
    wchar_t key_name[kKeyNameCapacity] = L"F1";
    std::int32_t key_name_length = 2;
    float key_badge_width = 48.0f;
    std::int32_t reference_dpi = 800;
    std::int32_t reference_dpi_command = 0;
    OutputUnit unit = OutputUnit::cm;
    std::int32_t calibration_distance_cm = 10;
    std::int32_t distance_command = 0;

    GraphicsModules graphics_modules;

    Microsoft::WRL::ComPtr<ID2D1Factory> d2d_factory;
    Microsoft::WRL::ComPtr<IDWriteFactory> dwrite_factory;
    Microsoft::WRL::ComPtr<IDWriteTextFormat> title_format;
    Microsoft::WRL::ComPtr<IDWriteTextFormat> badge_format;
    Microsoft::WRL::ComPtr<IDWriteTextFormat> value_format;
    Microsoft::WRL::ComPtr<IDWriteTextFormat> label_format;
    Microsoft::WRL::ComPtr<IDWriteTextFormat> info_format;
    Microsoft::WRL::ComPtr<IDWriteTextFormat> hint_title_format;
    Microsoft::WRL::ComPtr<IDWriteTextFormat> hint_body_format;
    Microsoft::WRL::ComPtr<ID2D1HwndRenderTarget> render_target;
    Microsoft::WRL::ComPtr<ID2D1SolidColorBrush> card_fill_brush;
    Microsoft::WRL::ComPtr<ID2D1SolidColorBrush> card_border_brush;
    Microsoft::WRL::ComPtr<ID2D1SolidColorBrush> card_shadow_brush;
    Microsoft::WRL::ComPtr<ID2D1SolidColorBrush> primary_text_brush;
    Microsoft::WRL::ComPtr<ID2D1SolidColorBrush> secondary_text_brush;
    Microsoft::WRL::ComPtr<ID2D1SolidColorBrush> accent_brush;
    Microsoft::WRL::ComPtr<ID2D1SolidColorBrush> badge_fill_brush;
    Microsoft::WRL::ComPtr<ID2D1SolidColorBrush> badge_text_brush;
    ValueLayoutCache measurement_values[2];   // X, then Y
    ValueLayoutCache calibration_values[2];   // calibration distance, then measured distance
    DpiLayoutCache dpi_layout;
};

}  // namespace vantrel

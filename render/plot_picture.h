// A plot as a PNG picture, drawn by Direct2D into a WIC bitmap. UI thread only; COM must be
// initialised on it.
#pragma once

#include <string>

#include <windows.h>

#include <d2d1.h>
#include <dwrite.h>
#include <wincodec.h>
#include <wrl/client.h>

#include "render/plot_view.h"

namespace vantrel {

// Draws the scene at `dpi` into a new bitmap of its size in pixels (premultiplied BGRA), as
// pictures are drawn.
HRESULT draw_plot_bitmap(ID2D1Factory& factory, IDWriteFactory& dwrite, IWICImagingFactory& wic,
                         const PlotScene& scene, float dpi, Microsoft::WRL::ComPtr<IWICBitmap>& bitmap) noexcept;

// Draws the scene at `dpi` into a bitmap of its size in pixels and encodes it as PNG into
// `png`. The first failing call's result; `png` is left empty then.
HRESULT encode_plot_png(ID2D1Factory& factory, IDWriteFactory& dwrite, const PlotScene& scene, float dpi,
                        std::string& png) noexcept;

}  // namespace vantrel

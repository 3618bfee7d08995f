// PNG pictures of the plots. UI thread only.
#include "render/plot_picture.h"

#include <objidl.h>
#include <wincodec.h>
#include <wrl/client.h>

#include <cmath>
#include <new>

namespace vantrel {

namespace {

using Microsoft::WRL::ComPtr;

// Unlocks a global memory block on every path out.
class LockedGlobal {
public:
    // If the lock fails, bytes_ stays null, and nothing runs after GlobalLock here that could
    // replace the thread's last error, so encode can still read it.
    explicit LockedGlobal(HGLOBAL memory) noexcept : memory_(memory), bytes_(GlobalLock(memory)) {}
    ~LockedGlobal() {
        // GlobalLock counts its locks, so only a lock that was obtained is given back.
        if (bytes_ != nullptr) GlobalUnlock(memory_);
    }
    // A copy would unlock the same block a second time.
    LockedGlobal(const LockedGlobal&) = delete;
    LockedGlobal& operator=(const LockedGlobal&) = delete;
    const char* bytes() const noexcept { return static_cast<const char*>(bytes_); }

private:
    // Not owned: the block belongs to the stream in encode, which frees it. The lock is declared
    // after the stream there and so ends before it.
    HGLOBAL memory_;
    void* bytes_;
};

// Brushes belong to the render target that made them, so each picture makes its own set and drops
// it together with the target.
HRESULT draw_into(ID2D1Factory& factory, IDWriteFactory& dwrite, IWICBitmap* bitmap, const PlotScene& scene,
                  float dpi) noexcept {
    // The pixel format has to match the 32bppPBGRA bitmap made in draw_plot_bitmap. With the dpi
    // given here, the scene is drawn in DIPs and Direct2D scales it to pixels.
    const D2D1_RENDER_TARGET_PROPERTIES properties = D2D1::RenderTargetProperties(
        D2D1_RENDER_TARGET_TYPE_DEFAULT, D2D1::PixelFormat(DXGI_FORMAT_B8G8R8A8_UNORM, D2D1_ALPHA_MODE_PREMULTIPLIED),
        dpi, dpi);
    ComPtr<ID2D1RenderTarget> target;
    HRESULT hr = factory.CreateWicBitmapRenderTarget(bitmap, properties, &target);
    PlotBrushes brushes;
    PlotFormats formats;
    if (SUCCEEDED(hr)) hr = create_plot_brushes(*target.Get(), brushes);
    if (SUCCEEDED(hr)) hr = create_plot_formats(dwrite, formats);
    if (FAILED(hr)) return hr;
    target->BeginDraw();
    draw_plot(*target.Get(), factory, brushes, formats, scene);
    // Drawing calls return no result of their own; Direct2D keeps their first error until EndDraw,
    // so this is where failed drawing shows.
    return target->EndDraw();
}

HRESULT encode(IWICImagingFactory* wic, IWICBitmap* bitmap, float dpi, std::string& png) noexcept {
    ComPtr<IStream> stream;
    // TRUE makes the last release of the stream free its memory, so no path out of here has to.
    HRESULT hr = CreateStreamOnHGlobal(nullptr, TRUE, &stream);
    ComPtr<IWICBitmapEncoder> encoder;
    ComPtr<IWICBitmapFrameEncode> frame;
    if (SUCCEEDED(hr)) hr = wic->CreateEncoder(GUID_ContainerFormatPng, nullptr, &encoder);
    if (SUCCEEDED(hr)) hr = encoder->Initialize(stream.Get(), WICBitmapEncoderNoCache);
    if (SUCCEEDED(hr)) hr = encoder->CreateNewFrame(&frame, nullptr);
    if (SUCCEEDED(hr)) hr = frame->Initialize(nullptr);
    // Stored in the PNG, so 900 pixels at 144 dpi still measure 600 DIPs.
    if (SUCCEEDED(hr)) hr = frame->SetResolution(dpi, dpi);
    if (SUCCEEDED(hr)) hr = frame->WriteSource(bitmap, nullptr);
    // WIC wants the frame committed before its encoder; the PNG is complete in the stream only
    // after both.
    if (SUCCEEDED(hr)) hr = frame->Commit();
    if (SUCCEEDED(hr)) hr = encoder->Commit();
    HGLOBAL memory = nullptr;
    if (SUCCEEDED(hr)) hr = GetHGlobalFromStream(stream.Get(), &memory);
    STATSTG stat{};
    // The length comes from the stream because the memory block may be larger than what was
    // written to it.
    if (SUCCEEDED(hr)) hr = stream->Stat(&stat, STATFLAG_NONAME);
    if (FAILED(hr)) return hr;
    const LockedGlobal lock(memory);
    if (lock.bytes() == nullptr) return HRESULT_FROM_WIN32(GetLastError());
    // The function is noexcept, so an exception leaving it would end the program; lack of memory
    // becomes a result instead.
    try {
        png.assign(lock.bytes(), static_cast<std::size_t>(stat.cbSize.QuadPart));
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    }
    return S_OK;
}

}  // namespace

HRESULT draw_plot_bitmap(ID2D1Factory& factory, IDWriteFactory& dwrite, IWICImagingFactory& wic,
                         const PlotScene& scene, float dpi, ComPtr<IWICBitmap>& bitmap) noexcept {
    bitmap.Reset();
    // 96 dpi is one pixel per DIP: a scene 600 wide at 144 dpi gives 900 pixels.
    const UINT width = static_cast<UINT>(std::lround(scene.width * dpi / 96.0f));
    const UINT height = static_cast<UINT>(std::lround(scene.height * dpi / 96.0f));
    if (width == 0 || height == 0) return E_INVALIDARG;
    HRESULT hr = wic.CreateBitmap(width, height, GUID_WICPixelFormat32bppPBGRA, WICBitmapCacheOnDemand, &bitmap);
    if (SUCCEEDED(hr)) hr = draw_into(factory, dwrite, bitmap.Get(), scene, dpi);
    // A bitmap whose drawing failed is not handed out: the caller gets a finished one or none.
    if (FAILED(hr)) bitmap.Reset();
    return hr;
}

HRESULT encode_plot_png(ID2D1Factory& factory, IDWriteFactory& dwrite, const PlotScene& scene, float dpi,
                        std::string& png) noexcept {
    png.clear();
    ComPtr<IWICImagingFactory> wic;
    HRESULT hr = CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER, IID_PPV_ARGS(&wic));
    ComPtr<IWICBitmap> bitmap;
    if (SUCCEEDED(hr)) hr = draw_plot_bitmap(factory, dwrite, *wic.Get(), scene, dpi, bitmap);
    if (SUCCEEDED(hr)) hr = encode(wic.Get(), bitmap.Get(), dpi, png);
    if (FAILED(hr)) png.clear();
    return hr;
}

}  // namespace vantrel

// Run-time binding of Direct2D and DirectWrite. UI thread only.
#include "render/graphics_modules.h"

namespace vantrel {

namespace {

HRESULT last_error_hresult() noexcept {
    const DWORD error = GetLastError();
    return error != 0 ? HRESULT_FROM_WIN32(error) : E_FAIL;
}

// Through the generic function pointer type, which converts to any other without a warning.
template <typename Fn>
Fn resolve(HMODULE module, const char* name) noexcept {
    return reinterpret_cast<Fn>(reinterpret_cast<void (*)()>(GetProcAddress(module, name)));
}

}  // namespace

GraphicsModules::~GraphicsModules() { unload(); }

HRESULT GraphicsModules::load(const wchar_t* d2d1_name, const wchar_t* dwrite_name) noexcept {
    if (loaded()) {
        return S_OK;
    }
    unload();
    d2d1_.reset(LoadLibraryExW(d2d1_name, nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32));
    if (!d2d1_) {
        const HRESULT hr = last_error_hresult();
        unload();
        return hr;
    }
    dwrite_.reset(LoadLibraryExW(dwrite_name, nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32));
    if (!dwrite_) {
        const HRESULT hr = last_error_hresult();
        unload();
        return hr;
    }
    d2d1_create_factory_ = resolve<D2D1CreateFactoryFn>(d2d1_.get(), "D2D1CreateFactory");
    dwrite_create_factory_ = resolve<DWriteCreateFactoryFn>(dwrite_.get(), "DWriteCreateFactory");
    if (!loaded()) {
        const HRESULT hr = last_error_hresult();
        unload();
        return hr;
    }
    return S_OK;
}

void GraphicsModules::unload() noexcept {
    d2d1_create_factory_ = nullptr;
    dwrite_create_factory_ = nullptr;
    dwrite_.reset();
    d2d1_.reset();
}

}  // namespace vantrel

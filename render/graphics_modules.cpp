// Run-time binding of Direct2D and DirectWrite. UI thread only.
#include "render/graphics_modules.h"

#include <utility>

namespace vantrel {

GraphicsModules::~GraphicsModules() { unload(); }

HRESULT GraphicsModules::load(const wchar_t* d2d1_name, const wchar_t* dwrite_name) noexcept {
    if (loaded()) {
        return S_OK;
    }
    // Kept only once both libraries and both functions are there: on failure nothing stays.
    UniqueModule d2d1 = load_system_library(d2d1_name);
    if (!d2d1) {
        return last_error_hresult();
    }
    UniqueModule dwrite = load_system_library(dwrite_name);
    if (!dwrite) {
        return last_error_hresult();
    }
    const auto d2d1_create = resolve_export<D2D1CreateFactoryFn>(d2d1.get(), "D2D1CreateFactory");
    const auto dwrite_create = resolve_export<DWriteCreateFactoryFn>(dwrite.get(), "DWriteCreateFactory");
    if (d2d1_create == nullptr || dwrite_create == nullptr) {
        return last_error_hresult();
    }
    d2d1_ = std::move(d2d1);
    dwrite_ = std::move(dwrite);
    d2d1_create_factory_ = d2d1_create;
    dwrite_create_factory_ = dwrite_create;
    return S_OK;
}

void GraphicsModules::unload() noexcept {
    d2d1_create_factory_ = nullptr;
    dwrite_create_factory_ = nullptr;
    dwrite_.reset();
    d2d1_.reset();
}

}  // namespace vantrel

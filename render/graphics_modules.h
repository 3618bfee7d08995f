// Run-time binding of Direct2D and DirectWrite. UI thread only.
#pragma once

#include <windows.h>

#include <d2d1.h>
#include <dwrite.h>

#include "platform/system_library.h"

namespace vantrel {

// The two graphics libraries, loaded from the system folder only: a static import would let a
// planted d2d1.dll or dwrite.dll beside the exe load with administrator rights. Must outlive
// every object made by the factories it hands out.
class GraphicsModules {
public:
    using D2D1CreateFactoryFn = HRESULT(WINAPI*)(D2D1_FACTORY_TYPE, REFIID, const D2D1_FACTORY_OPTIONS*, void**);
    using DWriteCreateFactoryFn = HRESULT(WINAPI*)(DWRITE_FACTORY_TYPE, REFIID, IUnknown**);

    GraphicsModules() noexcept = default;
    ~GraphicsModules();
    GraphicsModules(const GraphicsModules&) = delete;
    GraphicsModules& operator=(const GraphicsModules&) = delete;

    // Loads both libraries (names overridable for tests) and resolves the two factory
    // functions. On failure nothing stays loaded and the Win32 error comes back as HRESULT.
    HRESULT load(const wchar_t* d2d1_name = L"d2d1.dll", const wchar_t* dwrite_name = L"dwrite.dll") noexcept;
    void unload() noexcept;

    bool loaded() const noexcept { return d2d1_create_factory_ != nullptr && dwrite_create_factory_ != nullptr; }
    D2D1CreateFactoryFn d2d1_create_factory() const noexcept { return d2d1_create_factory_; }
    DWriteCreateFactoryFn dwrite_create_factory() const noexcept { return dwrite_create_factory_; }

private:
    UniqueModule d2d1_;
    UniqueModule dwrite_;
    D2D1CreateFactoryFn d2d1_create_factory_ = nullptr;
    DWriteCreateFactoryFn dwrite_create_factory_ = nullptr;
};

}  // namespace vantrel

// Run-time binding of Direct2D and DirectWrite. UI thread only.
#pragma once

#include <windows.h>

#include <d2d1.h>
#include <dwrite.h>

#include "core/unique_handle.h"

namespace vantrel {

// FreeLibrary itself cannot be a template argument: an imported function has no constant address.
inline BOOL free_module(HMODULE module) noexcept { return FreeLibrary(module); }
using UniqueModule = UniqueHandle<HMODULE, 0, free_module>;

// The two graphics libraries, loaded from the system folder only. The program runs elevated
// and is often started from a download folder, so a static import would let a planted
// d2d1.dll or dwrite.dll beside the exe load with administrator rights. Must outlive every
// object made by the factories it hands out.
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

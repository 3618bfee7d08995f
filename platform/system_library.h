// Libraries bound at run time rather than imported. Any thread.
#pragma once

#include <windows.h>

#include "core/unique_handle.h"

namespace vantrel {

// FreeLibrary itself cannot be a template argument: an imported function has no constant address.
inline BOOL free_module(HMODULE module) noexcept { return FreeLibrary(module); }
using UniqueModule = UniqueHandle<HMODULE, 0, free_module>;

// From the system folder only. The program runs elevated and is often started from a download
// folder: a library looked for beside the exe could be a planted copy.
inline UniqueModule load_system_library(const wchar_t* name) noexcept {
    return UniqueModule(LoadLibraryExW(name, nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32));
}

// The thread's last error as an HRESULT; E_FAIL when none was set.
inline HRESULT last_error_hresult() noexcept {
    const DWORD error = GetLastError();
    return error != 0 ? HRESULT_FROM_WIN32(error) : E_FAIL;
}

// An exported function as its own type, or null; through the generic function pointer type,
// which converts to any other without a warning.
template <typename Fn>
Fn resolve_export(HMODULE module, const char* name) noexcept {
    return reinterpret_cast<Fn>(reinterpret_cast<void (*)()>(GetProcAddress(module, name)));
}

}  // namespace vantrel

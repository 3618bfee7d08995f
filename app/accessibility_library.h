// Run-time binding of the accessibility library (oleacc.dll). UI thread only.
#pragma once

#include <windows.h>

#include <oleacc.h>

#include "platform/system_library.h"

namespace vantrel {

// oleacc.dll is no known DLL: imported statically, a planted copy beside the exe would load with
// administrator rights. It is loaded from the system folder the first time a client asks for
// the window's accessible object, and stays loaded for the rest of the run; so is the automation
// library whose strings the object hands out, which oleacc loads anyway.
class AccessibilityLibrary {
public:
    using LresultFromObjectFn = LRESULT(WINAPI*)(REFIID, WPARAM, LPUNKNOWN);
    using AccessibleObjectFromWindowFn = HRESULT(WINAPI*)(HWND, DWORD, REFIID, void**);
    using SysAllocStringLenFn = BSTR(WINAPI*)(const OLECHAR*, UINT);

    HRESULT load(const wchar_t* oleacc_name = L"oleacc.dll", const wchar_t* oleaut_name = L"oleaut32.dll") noexcept;
    bool loaded() const noexcept {
        return lresult_from_object_ != nullptr && object_from_window_ != nullptr && alloc_string_ != nullptr;
    }
    LresultFromObjectFn lresult_from_object() const noexcept { return lresult_from_object_; }
    AccessibleObjectFromWindowFn accessible_object_from_window() const noexcept { return object_from_window_; }
    SysAllocStringLenFn alloc_string() const noexcept { return alloc_string_; }

private:
    UniqueModule oleacc_;
    UniqueModule oleaut_;
    LresultFromObjectFn lresult_from_object_ = nullptr;
    AccessibleObjectFromWindowFn object_from_window_ = nullptr;
    SysAllocStringLenFn alloc_string_ = nullptr;
};

// The process's binding, loaded on first use.
AccessibilityLibrary& process_accessibility_library() noexcept;

}  // namespace vantrel

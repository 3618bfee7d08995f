// Run-time binding of the accessibility library. UI thread only.
#include "app/accessibility_library.h"

#include <utility>

namespace vantrel {

namespace {

template <typename Fn>
Fn resolve(HMODULE module, const char* name) noexcept {
    return reinterpret_cast<Fn>(reinterpret_cast<void (*)()>(GetProcAddress(module, name)));
}

}  // namespace

HRESULT AccessibilityLibrary::load(const wchar_t* oleacc_name, const wchar_t* oleaut_name) noexcept {
    if (loaded()) {
        return S_OK;
    }
    UniqueModule oleacc(LoadLibraryExW(oleacc_name, nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32));
    UniqueModule oleaut(LoadLibraryExW(oleaut_name, nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32));
    if (!oleacc || !oleaut) {
        const DWORD error = GetLastError();
        return error != 0 ? HRESULT_FROM_WIN32(error) : E_FAIL;
    }
    const auto lresult = resolve<LresultFromObjectFn>(oleacc.get(), "LresultFromObject");
    const auto from_window = resolve<AccessibleObjectFromWindowFn>(oleacc.get(), "AccessibleObjectFromWindow");
    const auto alloc = resolve<SysAllocStringLenFn>(oleaut.get(), "SysAllocStringLen");
    if (lresult == nullptr || from_window == nullptr || alloc == nullptr) {
        return E_NOINTERFACE;
    }
    oleacc_ = std::move(oleacc);
    oleaut_ = std::move(oleaut);
    lresult_from_object_ = lresult;
    object_from_window_ = from_window;
    alloc_string_ = alloc;
    return S_OK;
}

AccessibilityLibrary& process_accessibility_library() noexcept {
    static AccessibilityLibrary library;
    return library;
}

}  // namespace vantrel

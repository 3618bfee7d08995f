// Run-time binding of the accessibility library. UI thread only.
#include "app/accessibility_library.h"

#include <utility>

namespace vantrel {

// Loads both libraries into local handles and resolves the three exports before a member changes,
// so a failure leaves the binding unloaded and a later call tries again. Once loaded, further
// calls return S_OK and ignore the names passed. The modules are stored beside the function
// pointers, which are valid only while those modules stay loaded.
HRESULT AccessibilityLibrary::load(const wchar_t* oleacc_name, const wchar_t* oleaut_name) noexcept {
    if (loaded()) {
        return S_OK;
    }
    UniqueModule oleacc = load_system_library(oleacc_name);
    UniqueModule oleaut = load_system_library(oleaut_name);
    if (!oleacc || !oleaut) {
        return last_error_hresult();
    }
    const auto lresult = resolve_export<LresultFromObjectFn>(oleacc.get(), "LresultFromObject");
    const auto from_window =
        resolve_export<AccessibleObjectFromWindowFn>(oleacc.get(), "AccessibleObjectFromWindow");
    const auto alloc = resolve_export<SysAllocStringLenFn>(oleaut.get(), "SysAllocStringLen");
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

// Hands out the binding without loading it: a caller runs load() or checks loaded() before using a
// pointer.
AccessibilityLibrary& process_accessibility_library() noexcept {
    static AccessibilityLibrary library;
    return library;
}

}  // namespace vantrel

// A window's DPI for layout and drawing. UI thread.
#pragma once

#include <windows.h>

namespace vantrel {

// 96 where the system gives none (a window being destroyed, or an invalid handle).
inline UINT window_dpi(HWND window) noexcept {
    const UINT dpi = GetDpiForWindow(window);
    return dpi != 0 ? dpi : 96;
}

}  // namespace vantrel

// What every dialog of the program shares: the Explorer look and a place over its owner. UI
// thread only.
#include "app/dialog_window.h"

#include "app/dialog_logic.h"
#include "platform/system_library.h"

namespace vantrel {

namespace {

using SetWindowThemeFn = HRESULT(WINAPI*)(HWND, LPCWSTR, LPCWSTR);

// Bound once and kept loaded for the life of the process.
SetWindowThemeFn bind_set_window_theme() noexcept {
    // release() detaches the module from its owner, which could otherwise unload the library on
    // return and leave the resolved pointer dangling.
    const HMODULE uxtheme = load_system_library(L"uxtheme.dll").release();
    return uxtheme != nullptr ? resolve_export<SetWindowThemeFn>(uxtheme, "SetWindowTheme") : nullptr;
}

}  // namespace

void set_window_theme(HWND window, const wchar_t* app_name) noexcept {
    // The first call does the binding; a null result is kept too, so a missing library is not
    // searched for again.
    static const SetWindowThemeFn set_theme = bind_set_window_theme();
    if (set_theme != nullptr) {
        set_theme(window, app_name, nullptr);
    }
}

BOOL CALLBACK apply_explorer_theme(HWND child, LPARAM) noexcept {
    wchar_t class_name[16] = {};
    // A longer class name is cut to 15 characters, which still cannot equal "Button" or "Edit"; a
    // return of 0 means the name could not be read.
    if (GetClassNameW(child, class_name, 16) > 0 &&
        (lstrcmpiW(class_name, L"Button") == 0 || lstrcmpiW(class_name, L"Edit") == 0)) {
        set_window_theme(child, L"Explorer");
    }
    return TRUE;
}

void center_on_owner_monitor(HWND dialog, HWND owner) noexcept {
    RECT dialog_rect{};
    RECT owner_rect{};
    // Without both rectangles there is nothing to centre on, so the dialog stays where it is.
    if (!GetWindowRect(dialog, &dialog_rect) || !GetWindowRect(owner, &owner_rect)) {
        return;
    }
    const ScreenRect box{dialog_rect.left, dialog_rect.top, dialog_rect.right, dialog_rect.bottom};
    ScreenPoint position =
        centre_over_owner(box, ScreenRect{owner_rect.left, owner_rect.top, owner_rect.right, owner_rect.bottom});
    // The nearest-monitor flag still yields a monitor when the owner lies off every screen.
    const HMONITOR monitor = MonitorFromWindow(owner, MONITOR_DEFAULTTONEAREST);
    MONITORINFO info{};
    info.cbSize = sizeof(info);
    // If the monitor cannot be queried, the centred position is used unclamped.
    if (monitor != nullptr && GetMonitorInfoW(monitor, &info)) {
        const RECT& work = info.rcWork;
        position = keep_inside_work_area(position, box.right - box.left, box.bottom - box.top,
                                         ScreenRect{work.left, work.top, work.right, work.bottom});
    }
    // SWP_NOSIZE makes the two zeros for width and height ignored.
    SetWindowPos(dialog, nullptr, position.x, position.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

}  // namespace vantrel

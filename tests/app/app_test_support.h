// Helpers shared by the Windows tests of the application shell.
#pragma once

#include <windows.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "support/host_command.h"
#include "support/wait.h"

namespace vantrel::testing {

// Wide text for gtest messages.
inline std::string narrow(const std::wstring& text) {
    std::string out;
    for (const wchar_t c : text) {
        out.push_back(c < 0x80 ? static_cast<char>(c) : '?');
    }
    return out;
}

using test_support::pump_pending;
using test_support::pump_until;
using test_support::wine_path;

// The vantrel.exe that a test of the built file reads or starts: this build's own, or another
// named by VANTREL_EXE_UNDER_TEST (a Unix path), as the release check does with the shipped one.
inline const char* exe_under_test(const char* built) {
    const char* other = std::getenv("VANTREL_EXE_UNDER_TEST");
    return other != nullptr && *other != '\0' ? other : built;
}

inline std::wstring window_text(HWND window) {
    wchar_t text[512] = {};
    GetWindowTextW(window, text, 512);
    return text;
}

struct MenuItem {
    UINT type = 0;    // MFT_* flags
    UINT state = 0;   // MFS_* flags
    UINT id = 0;
    std::wstring text;
    HMENU submenu = nullptr;
};

inline std::vector<MenuItem> menu_items(HMENU menu) {
    std::vector<MenuItem> items;
    const int count = GetMenuItemCount(menu);
    for (int i = 0; i < count; ++i) {
        wchar_t text[128] = {};
        MENUITEMINFOW info{};
        info.cbSize = sizeof(info);
        info.fMask = MIIM_FTYPE | MIIM_STATE | MIIM_ID | MIIM_STRING | MIIM_SUBMENU;
        info.dwTypeData = text;
        info.cch = 128;
        MenuItem item;
        if (GetMenuItemInfoW(menu, static_cast<UINT>(i), TRUE, &info)) {
            item.type = info.fType;
            item.state = info.fState;
            item.id = info.wID;
            item.text = text;
            item.submenu = info.hSubMenu;
        }
        items.push_back(item);
    }
    return items;
}

// True when the item with that command carries a radio check.
inline bool radio_checked(HMENU bar, UINT command) {
    MENUITEMINFOW info{};
    info.cbSize = sizeof(info);
    info.fMask = MIIM_FTYPE | MIIM_STATE;
    if (!GetMenuItemInfoW(bar, command, FALSE, &info)) {
        return false;
    }
    return (info.fState & MFS_CHECKED) != 0 && (info.fType & MFT_RADIOCHECK) != 0;
}

// The checked commands among first..last (by command, searching the submenus).
inline std::vector<UINT> checked_commands(HMENU bar, UINT first, UINT last) {
    std::vector<UINT> checked;
    for (UINT id = first; id <= last; ++id) {
        MENUITEMINFOW info{};
        info.cbSize = sizeof(info);
        info.fMask = MIIM_STATE;
        if (GetMenuItemInfoW(bar, id, FALSE, &info) && (info.fState & MFS_CHECKED) != 0) {
            checked.push_back(id);
        }
    }
    return checked;
}

// A plain top-level window that stands in for the main window as owner and menu holder.
class PlainWindow {
public:
    PlainWindow() {
        const HINSTANCE instance = GetModuleHandleW(nullptr);
        WNDCLASSW window_class{};
        window_class.lpfnWndProc = DefWindowProcW;
        window_class.hInstance = instance;
        window_class.lpszClassName = L"VantrelTestOwner";
        RegisterClassW(&window_class);
        hwnd_ = CreateWindowExW(0, L"VantrelTestOwner", L"owner", WS_OVERLAPPEDWINDOW, 100, 100, 800, 600, nullptr,
                                nullptr, instance, nullptr);
        if (hwnd_ != nullptr) {
            ShowWindow(hwnd_, SW_SHOWNORMAL);
        }
    }
    ~PlainWindow() {
        if (hwnd_ != nullptr && IsWindow(hwnd_)) {
            DestroyWindow(hwnd_);
        }
    }
    PlainWindow(const PlainWindow&) = delete;
    PlainWindow& operator=(const PlainWindow&) = delete;

    HWND get() const { return hwnd_; }

private:
    HWND hwnd_ = nullptr;
};

}  // namespace vantrel::testing

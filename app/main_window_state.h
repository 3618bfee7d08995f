// The main window's per-window record, kept in its user data. UI thread only.
#pragma once

#include <cstdint>

#include <windows.h>

#include <wrl/client.h>

#include "app/accessible_events.h"
#include "app/settings_model.h"
#include "core/recording.h"
#include "core/unique_handle.h"
#include "render/graphics_resources.h"

namespace vantrel {

inline constexpr std::size_t kKeyNameCapacity = 64;

// DestroyMenu itself cannot be a template argument: an imported function has no constant address.
inline BOOL destroy_menu(HMENU menu) noexcept { return DestroyMenu(menu); }

// A menu that no window owns yet. Never hold a menu here after SetMenu: the window destroys it.
using UniqueMenu = UniqueHandle<HMENU, 0, destroy_menu>;

// Owned by window creation until `attached` is set, then by the window, which destroys it at
// WM_NCDESTROY.
class AccessibleWindow;

struct MainWindowState {
    MainWindowState() noexcept;
    ~MainWindowState();
    MainWindowState(const MainWindowState&) = delete;
    MainWindowState& operator=(const MainWindowState&) = delete;

    HWND hwnd = nullptr;
    HWND about_dialog = nullptr;
    HWND instructions_dialog = nullptr;
    HWND custom_dpi_dialog = nullptr;
    HWND custom_distance_dialog = nullptr;
    UniqueMenu menu;  // set only while the record, not yet the window, owns the menu bar
    bool attached = false;
    bool in_size_move = false;
    bool minimized = false;
    bool needs_redraw = true;
    std::uint32_t dpi = 96;
    SettingsModel* settings = nullptr;  // what the window shows; owned by the entry routine
    wchar_t key_name[kKeyNameCapacity] = L"F1";
    std::int32_t key_name_length = 2;
    float key_badge_width = 48.0f;

    GraphicsResources graphics;

    // Made when a screen reader first asks, cut off from its clients at WM_DESTROY.
    Microsoft::WRL::ComPtr<AccessibleWindow> accessible;
    AccessibleWatch accessible_watch;
    const RecordingState* shown_recording = nullptr;  // the loop's state; null: the process's
};

}  // namespace vantrel

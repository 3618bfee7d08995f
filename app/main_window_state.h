// The main window's per-window record, kept in its user data. UI thread only.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

#include <windows.h>

#include <wrl/client.h>

#include "app/accessible_events.h"
#include "app/input_devices.h"
#include "app/settings_model.h"
#include "core/pass_text.h"
#include "core/passes.h"
#include "core/recording.h"
#include "core/settings.h"
#include "core/unique_handle.h"
#include "render/graphics_resources.h"
#include "render/plot_views.h"

namespace vantrel {

inline constexpr std::size_t kKeyNameCapacity = 64;

// DestroyMenu itself cannot be a template argument: an imported function has no constant address.
inline BOOL destroy_menu(HMENU menu) noexcept { return DestroyMenu(menu); }

// A menu that no window owns yet. Never hold a menu here after SetMenu: the window destroys it.
using UniqueMenu = UniqueHandle<HMENU, 0, destroy_menu>;

// What the message loop's recording step works on. The window procedure runs the same step on
// each frame tick, since a modal loop (a menu, moving or sizing) holds the message loop up.
struct RecordingStepParts {
    RecordingState* recording = nullptr;
    InputHandoff* input = nullptr;
    SoundPlayer play = nullptr;
    std::int64_t ticks_per_second = 0;  // of the performance counter, for the passes' times
};

// Writes config.ini; the one function used at the normal exit.
using SaveSettingsFn = bool (*)(const AppSettings& settings) noexcept;

class AccessibleWindow;

// Owned by window creation until `attached` is set, then by the window, which destroys it at
// WM_NCDESTROY.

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
    HWND results_window = nullptr;
    UniqueMenu menu;  // set only while the record, not yet the window, owns the menu bar
    bool attached = false;
    bool in_size_move = false;
    bool minimized = false;
    bool needs_redraw = true;
    bool tick_framed = false;  // the window procedure has had the current frame tick's frame
    std::uint32_t dpi = 96;
    SettingsModel* settings = nullptr;  // what the window shows; owned by the entry routine
    SaveSettingsFn save_settings = nullptr;  // used when the session ends with the window open
    RecordingStepParts step;  // set while the message loop runs
    wchar_t key_name[kKeyNameCapacity] = L"F1";
    std::int32_t key_name_length = 2;
    float key_badge_width = 48.0f;

    // The passes of this run. pass_list is their copy newest first, brought up to date by
    // sync_pass_list whenever pass_revision moves (any add, delete or clear).
    PassStore passes;
    std::uint64_t pass_revision = 0;
    std::uint64_t listed_revision = 0;
    std::array<Pass, PassStore::kCapacity> pass_list{};
    std::size_t pass_list_size = 0;
    // Flagged passes count in the statistics, the summary line and Copy (the Results window's
    // check box; not saved).
    bool include_flagged = false;
    // The names of the input devices the passes came from.
    KnownDevices devices;
    // The summary line as last formatted, and for what.
    SummaryText summary;
    bool summary_absolute = false;  // it said that the last recording saw only absolute input
    std::uint64_t summary_revision = ~std::uint64_t{0};
    AppSettings summary_settings{};
    // What the Results window last showed.
    std::uint64_t results_revision = ~std::uint64_t{0};
    AppSettings results_settings{};
    // Where the Results window was when it last closed: it opens there again in this run.
    WINDOWPLACEMENT results_placement{};
    bool results_placed = false;
    std::uint32_t results_dpi = 96;  // the DPI its list's column widths are for
    PlotView results_view = PlotView::counts_over_time;  // the plot's tab, kept while the program runs
    bool results_filling = false;  // its list is being filled again
    bool com_ready = false;  // COM is initialised on this thread: Export can open its dialog

    GraphicsResources graphics;

    // Made when a screen reader first asks, cut off from its clients at WM_DESTROY.
    Microsoft::WRL::ComPtr<AccessibleWindow> accessible;
    AccessibleWatch accessible_watch;
};

// The listed passes, newest first.
inline std::span<const Pass> listed_passes(const MainWindowState& state) noexcept {
    return std::span<const Pass>(state.pass_list.data(), state.pass_list_size);
}

// The performance counter's frequency, which the passes' times count in.
std::int64_t counter_frequency() noexcept;

// Copies the store into pass_list when it has changed since the last copy.
void sync_pass_list(MainWindowState& state) noexcept;

// Reformats the summary line of the current mode's passes when the passes or settings changed;
// after a recording of absolute input alone, until the next starts, it says so instead.
void refresh_pass_summary(MainWindowState& state) noexcept;

}  // namespace vantrel

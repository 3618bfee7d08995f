// The main window's per-window record, kept in its user data. UI thread only.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include <windows.h>

#include <wrl/client.h>

#include <oleacc.h>

#include "app/accessible_events.h"
#include "app/results/results_window.h"
#include "app/settings_model.h"
#include "core/pass_session.h"
#include "app/session_keeper.h"
#include "core/pass_text.h"
#include "core/recording.h"
#include "core/settings.h"
#include "core/unique_handle.h"
#include "render/graphics_resources.h"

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

    // The passes of this run; the window shows their summary line, the Results window the rest.
    PassSession session;
    // Keeps the session on disk; none in tests that make a window of their own.
    std::unique_ptr<SessionKeeper> keeper;
    // What the hint card says once, in the summary line's place until the next recording starts.
    std::wstring notice;
    bool store_full_said = false;  // the oldest pass first left for a new one, said once a run
    ResultsWindowRecord results;
    bool com_ready = false;  // COM is initialised on this thread: Export can open its dialog

    GraphicsResources graphics;

    // Made when a screen reader first asks (an AccessibleWindow), cut off from its clients at
    // WM_DESTROY.
    Microsoft::WRL::ComPtr<IAccessible> accessible;
    AccessibleWatch accessible_watch;
};

inline constexpr wchar_t kStoreFullNotice[] =
    L"The oldest pass left memory and the session file: Vantrel keeps the last 1,000 passes.";

// The first time a new pass made the oldest leave, the hint card says so; true when it now does.
bool note_store_full(MainWindowState& state);

// The summary line of the current mode's passes; after a recording of absolute input alone,
// until the next starts, what says so instead.
std::wstring_view summary_line(const MainWindowState& state) noexcept;

// Links the Results window's record to the session, the settings and the graphics of this window;
// returns it.
ResultsWindowRecord& link_results_window(MainWindowState& state) noexcept;

}  // namespace vantrel

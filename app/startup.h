// Start-up, window creation, the message loop and the save at exit. UI thread only.
#pragma once

#include <windows.h>

#include <cstdint>

#include "app/settings_model.h"
#include "core/recording.h"
#include "core/settings.h"
#include "handoff/input_handoff.h"

namespace vantrel {

struct MainWindowState;
class StopRequest;

inline constexpr wchar_t kStartupFailureTitle[] = L"Vantrel";
inline constexpr wchar_t kStartupFailureInstruction[] = L"Vantrel could not start.";
inline constexpr wchar_t kStartupFailureContent[] = L"Direct2D or DirectWrite could not be initialized.";

// The settings of config.ini, or the defaults, which then replace whatever file was there.
AppSettings load_settings() noexcept;

// The steps of window creation that tests replace to reach its failure paths.
struct WindowCreationSteps {
    HRESULT (*create_graphics)(MainWindowState& state) noexcept;
    HMENU (*build_menu)() noexcept;
    void (*report_failure)() noexcept;
};

WindowCreationSteps default_window_creation_steps() noexcept;

// The device-independent graphics of the window's record.
HRESULT create_window_graphics(MainWindowState& state) noexcept;

// The main window with its state, menu and graphics, or null when a step failed (reported as
// the design says; nothing is left behind). The window shows and changes `settings`, which must
// outlive it.
HWND create_main_window(HINSTANCE instance, SettingsModel* settings) noexcept;
HWND create_main_window_with(HINSTANCE instance, SettingsModel* settings, const WindowCreationSteps& steps) noexcept;

// Fills key_name and key_name_length with the key's name, or "VK 0x.." when it has no scan code.
void fill_key_name(MainWindowState& state, std::uint16_t virtual_key) noexcept;

// Sets key_badge_width from the laid-out key name; leaves it when the layout fails.
void measure_key_badge(MainWindowState& state) noexcept;

// The start-up failure message: a task dialog, or a message box when that cannot be shown.
void show_startup_failure() noexcept;

// Runs until the stop request is set (exit code 0), WM_QUIT arrives (its wParam's low 32 bits)
// or GetMessageW fails (1). After every message: a recording step and the frame routine. While
// it runs, the window procedure also runs the step on frame ticks, with the same parts.
int run_message_loop(HWND main_window, const SettingsModel& settings) noexcept;
int run_message_loop_with(HWND main_window, const SettingsModel& settings, const StopRequest& stop,
                          RecordingState& recording, InputHandoff& input, SoundPlayer play) noexcept;

// The entry routine's work, from the common controls to the save at exit; returns the exit code.
int run_application(HINSTANCE instance, int show_command) noexcept;

}  // namespace vantrel

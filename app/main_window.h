// The main window's procedure. UI thread only.
#pragma once

#include <windows.h>

namespace vantrel {

inline constexpr wchar_t kMainWindowClassName[] = L"VantrelMainWindow";
inline constexpr wchar_t kMainWindowTitle[] = L"Vantrel";

// Smallest client area, in DIPs; the window's outer minimum follows from it at the window's DPI.
inline constexpr int kMinClientWidth = 640;
inline constexpr int kMinClientHeight = 360;

inline constexpr UINT kFrameTimerPeriodMs = 8;

// Binds the MainWindowState passed as creation parameter at WM_NCCREATE and, once the state is
// attached, destroys it at WM_NCDESTROY. Paints nothing: frames come from render_frame.
LRESULT CALLBACK MainWindowProc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) noexcept;

struct RecordingStepParts;
struct SettingsModel;

// The recording step with what the shell adds to it: the pass a stop leaves, the Results window
// and the screen-reader events. The message loop runs it after every message, the window
// procedure on every frame tick. True when a new frame is needed.
bool run_recording_step(HWND main_window, const SettingsModel& settings, const RecordingStepParts& parts) noexcept;

}  // namespace vantrel

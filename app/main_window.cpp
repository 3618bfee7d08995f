// The main window's procedure. UI thread only.
#include "app/main_window.h"

#include "app/accessible_window.h"
#include "app/dialogs.h"
#include "app/input_devices.h"
#include "app/main_window_frame.h"
#include "app/main_window_state.h"
#include "app/menu_commands.h"
#include "app/stop_request.h"
#include "app/results/results_window.h"
#include "app/window_dpi.h"
#include "render/frame.h"

namespace vantrel {

namespace {

LRESULT on_nccreate(HWND hwnd, WPARAM wparam, LPARAM lparam) noexcept {
    const auto* create = reinterpret_cast<const CREATESTRUCTW*>(lparam);
    auto* state = static_cast<MainWindowState*>(create->lpCreateParams);
    if (state != nullptr) {
        state->hwnd = hwnd;
        state->dpi = window_dpi(hwnd);
    }
    SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(state));
    return DefWindowProcW(hwnd, WM_NCCREATE, wparam, lparam);
}

void on_paint(HWND hwnd, MainWindowState* state) noexcept {
    // Validates the window only; the next frame tick draws with Direct2D.
    PAINTSTRUCT paint;
    if (BeginPaint(hwnd, &paint) != nullptr) {
        EndPaint(hwnd, &paint);
    }
    if (state != nullptr) {
        state->needs_redraw = true;
    }
}

void on_dpi_changed(HWND hwnd, MainWindowState* state, WPARAM wparam, LPARAM lparam) noexcept {
    if (state == nullptr) {
        return;
    }
    state->dpi = HIWORD(wparam);
    const auto* suggested = reinterpret_cast<const RECT*>(lparam);
    SetWindowPos(hwnd, nullptr, suggested->left, suggested->top, suggested->right - suggested->left,
                 suggested->bottom - suggested->top, SWP_NOZORDER | SWP_NOACTIVATE);
    state->needs_redraw = true;
}

void on_get_min_max_info(HWND hwnd, LPARAM lparam) noexcept {
    const UINT dpi = window_dpi(hwnd);
    RECT frame{0, 0, MulDiv(kMinClientWidth, static_cast<int>(dpi), 96),
               MulDiv(kMinClientHeight, static_cast<int>(dpi), 96)};
    const auto style = static_cast<DWORD>(GetWindowLongPtrW(hwnd, GWL_STYLE));
    const auto ex_style = static_cast<DWORD>(GetWindowLongPtrW(hwnd, GWL_EXSTYLE));
    if (AdjustWindowRectExForDpi(&frame, style, GetMenu(hwnd) != nullptr, ex_style, dpi)) {
        auto* info = reinterpret_cast<MINMAXINFO*>(lparam);
        info->ptMinTrackSize.x = frame.right - frame.left;
        info->ptMinTrackSize.y = frame.bottom - frame.top;
    }
}

// Modal loops dispatch the frame ticks but keep the message loop, and its recording step, waiting
// until they end, when a single step would take a stop press before the movement made meanwhile.
// The tick also draws what the step found, so the window shows the truth while a menu, the save
// dialog or a message box is open; the frame rules (news, no move or size, not minimised) hold.
void on_frame_tick(MainWindowState* state) noexcept {
    if (state == nullptr || state->settings == nullptr || state->step.recording == nullptr ||
        state->step.input == nullptr) {
        return;
    }
    if (run_recording_step(state->hwnd, *state->settings, state->step)) {
        state->needs_redraw = true;
    }
    render_tick_frame(state->hwnd, *state->step.recording);
}

LRESULT on_ncdestroy(HWND hwnd, MainWindowState* state, WPARAM wparam, LPARAM lparam) noexcept {
    SetWindowLongPtrW(hwnd, GWLP_USERDATA, 0);
    if (state == nullptr || !state->attached) {
        // Window creation failed half-way: the state still belongs to create_main_window.
        return DefWindowProcW(hwnd, WM_NCDESTROY, wparam, lparam);
    }
    const LRESULT result = DefWindowProcW(hwnd, WM_NCDESTROY, wparam, lparam);
    delete state;
    return result;
}

// Windows may hand raw input less often to a program in the background, which a pass's rate
// should admit to. Any window of this process in front counts.
bool program_in_front() noexcept {
    const HWND front = GetForegroundWindow();
    DWORD process = 0;
    if (front != nullptr) GetWindowThreadProcessId(front, &process);
    return process == GetCurrentProcessId();
}

}  // namespace

bool run_recording_step(HWND main_window, const SettingsModel& settings, const RecordingStepParts& parts) noexcept {
    if (parts.recording == nullptr || parts.input == nullptr) {
        return false;
    }
    MainWindowState* state = nullptr;
    if (main_window != nullptr && IsWindow(main_window)) {
        state = reinterpret_cast<MainWindowState*>(GetWindowLongPtrW(main_window, GWLP_USERDATA));
    }
    RecordingState& recording = *parts.recording;
    const PassCapture capture{state != nullptr ? &state->session.store() : nullptr, settings.values.mode,
                              settings.values.calibration_distance_cm, parts.ticks_per_second,
                              settings.values.reference_dpi, !recording.recording || program_in_front(),
                              wall_clock_now};
    const std::uint64_t passes_before = state != nullptr ? state->session.revision() : 0;
    const bool dirty = recording_step(recording, *parts.input, settings.values.recording_key, parts.play, capture);
    if (state != nullptr) {
        // Named before the list shows a pass of a new device.
        name_new_devices(state->session.devices(), parts.input->devices);
        // The new pass (or an older one's trace dropped to make room) first: a stop's
        // announcement names the summary line that includes it.
        if (state->session.revision() != passes_before) {
            state->needs_redraw = true;
            note_store_full(*state);
            update_results_window(state->results);
        }
        if (state->keeper) {
            // Also the changes the Results window made while the message was handled.
            state->keeper->follow(state->session);
            if (std::optional<std::wstring> message = state->keeper->take_message()) {
                state->notice = std::move(*message);
                state->needs_redraw = true;
            }
        }
        if (recording.recording && !state->notice.empty()) {
            state->notice.clear();
            state->needs_redraw = true;
        }
        announce_accessible_changes(*state, recording);
    }
    return dirty;
}

LRESULT CALLBACK MainWindowProc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) noexcept {
    auto* state = reinterpret_cast<MainWindowState*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    switch (message) {
    case WM_NCCREATE:
        return on_nccreate(hwnd, wparam, lparam);
    case WM_CREATE:
        return SetTimer(hwnd, FRAME_TIMER_ID, kFrameTimerPeriodMs, nullptr) != 0 ? 0 : -1;
    case WM_TIMER:
        if (wparam == FRAME_TIMER_ID) {
            // The tick also keeps the message loop turning; render_frame draws on it.
            on_frame_tick(state);
            return 0;
        }
        break;
    case WM_PAINT:
        on_paint(hwnd, state);
        return 0;
    case WM_ERASEBKGND:
        return 1;
    case WM_SIZE:
        if (state != nullptr) {
            state->needs_redraw = true;
            state->minimized = wparam == SIZE_MINIMIZED;
        }
        return 0;
    case WM_DISPLAYCHANGE:
        if (state != nullptr) {
            state->needs_redraw = true;
        }
        return 0;
    case WM_ENTERSIZEMOVE:
        if (state != nullptr) {
            state->in_size_move = true;
        }
        return 0;
    case WM_EXITSIZEMOVE:
        if (state != nullptr) {
            state->in_size_move = false;
            state->needs_redraw = true;
        }
        return 0;
    case WM_DPICHANGED:
        on_dpi_changed(hwnd, state, wparam, lparam);
        return 0;
    case WM_GETMINMAXINFO:
        on_get_min_max_info(hwnd, lparam);
        return 0;
    case WM_COMMAND:
        // Only menu commands (high word 0); accelerators and control notifications go on.
        if (state != nullptr && HIWORD(wparam) == 0 && handle_menu_command(*state, LOWORD(wparam))) {
            return 0;
        }
        break;
    case WM_QUERYENDSESSION:
        return TRUE;
    case WM_ENDSESSION:
        // The process is ended once this returns; the message loop never reaches its save.
        if (wparam != FALSE && state != nullptr && state->settings != nullptr && state->save_settings != nullptr) {
            state->save_settings(state->settings->values);
        }
        return 0;
    case WM_CLOSE:
        if (state != nullptr) {
            close_dialogs(*state);
        }
        DestroyWindow(hwnd);
        return 0;
    case WM_GETOBJECT:
        if (state != nullptr) {
            LRESULT answer = 0;
            if (answer_get_object(*state, wparam, lparam, answer)) {
                return answer;
            }
        }
        break;
    case WM_DESTROY:
        if (state != nullptr) {
            disconnect_accessible(*state);
            close_dialogs(*state);
            KillTimer(hwnd, FRAME_TIMER_ID);
            process_stop_request().request_stop();
            PostQuitMessage(0);
        }
        return 0;
    case WM_NCDESTROY:
        return on_ncdestroy(hwnd, state, wparam, lparam);
    default:
        break;
    }
    return DefWindowProcW(hwnd, message, wparam, lparam);
}

}  // namespace vantrel

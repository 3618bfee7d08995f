// Paces and draws the main window's frames. UI thread only.
#include "render/frame.h"

#include "app/main_window_state.h"
#include "core/recording.h"
#include "render/calibration_view.h"
#include "render/graphics_resources.h"
#include "render/measurement_view.h"
#include "render/palette.h"

namespace vantrel {

namespace {

// Spelled out because some headers give the code as an unsigned literal.
constexpr HRESULT kRecreateTarget = static_cast<HRESULT>(D2DERR_RECREATE_TARGET);

bool frame_due(HWND hwnd, const MSG& msg, const MainWindowState& state) noexcept {
    return msg.hwnd == hwnd && msg.message == WM_TIMER && msg.wParam == FRAME_TIMER_ID && state.needs_redraw &&
           !state.in_size_move && !state.minimized;
}

}  // namespace

HRESULT end_draw(ID2D1HwndRenderTarget& target) noexcept { return target.EndDraw(nullptr, nullptr); }

FrameSnapshot make_frame_snapshot(const RecordingState& recording) noexcept {
    FrameSnapshot snapshot;
    snapshot.mode = static_cast<std::uint8_t>(recording.active_mode);
    snapshot.recording = recording.recording;
    snapshot.total_x = recording.total_x;
    snapshot.total_y = recording.total_y;
    return snapshot;
}

void render_frame(HWND hwnd, const MSG& msg, bool dirty) noexcept {
    render_frame_with(hwnd, msg, dirty, process_recording_state(), end_draw);
}

void render_frame_with(HWND hwnd, const MSG& msg, bool dirty, const RecordingState& recording,
                       EndDrawFn finish) noexcept {
    if (hwnd == nullptr || !IsWindow(hwnd)) {
        return;
    }
    auto* state = reinterpret_cast<MainWindowState*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    if (state == nullptr) {
        return;
    }
    // Remembered for every message, so news that arrives with any message waits for a tick.
    if (dirty) {
        state->needs_redraw = true;
    }
    if (!frame_due(hwnd, msg, *state)) {
        return;
    }

    HRESULT hr = create_device_resources(*state);
    if (hr == S_FALSE) {
        return;
    }
    if (FAILED(hr)) {
        // Start from scratch at the next tick; needs_redraw stays set.
        discard_device_resources(*state);
        return;
    }

    ID2D1HwndRenderTarget& target = *state->render_target.Get();
    target.BeginDraw();
    const D2D1_MATRIX_3X2_F identity{1.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f};
    target.SetTransform(&identity);
    const D2D1_COLOR_F background = to_colour(kWindowBackground);
    target.Clear(&background);

    const FrameSnapshot snapshot = make_frame_snapshot(recording);
    if (snapshot.mode == kCalibrationModeCode) {
        draw_calibration_view(*state, snapshot);
    } else {
        draw_measurement_view(*state, snapshot);
    }

    hr = (finish != nullptr ? finish : end_draw)(target);
    if (hr == kRecreateTarget) {
        discard_device_resources(*state);
    }
    if (SUCCEEDED(hr)) {
        state->needs_redraw = false;
    }
}

}  // namespace vantrel

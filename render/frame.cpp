// Paces and draws the main window's frames. UI thread only.
#include "render/frame.h"

#include "render/calibration_view.h"
#include "render/measurement_view.h"
#include "render/palette.h"
#include "render/view_texts.h"

namespace vantrel {

namespace {

// Spelled out because some headers give the code as an unsigned literal.
constexpr HRESULT kRecreateTarget = static_cast<HRESULT>(D2DERR_RECREATE_TARGET);

}  // namespace

HRESULT end_draw(ID2D1HwndRenderTarget& target) noexcept { return target.EndDraw(nullptr, nullptr); }

FrameSnapshot make_frame_snapshot(const RecordingState& recording, MeasureMode mode) noexcept {
    FrameSnapshot snapshot;
    snapshot.mode = static_cast<std::uint8_t>(mode);
    snapshot.recording = recording.recording;
    snapshot.total_x = recording.total_x;
    snapshot.total_y = recording.total_y;
    return snapshot;
}

bool frame_due(const FrameWindow& window, const MSG& msg) noexcept {
    return msg.hwnd == window.hwnd && msg.message == WM_TIMER && msg.wParam == FRAME_TIMER_ID &&
           window.needs_redraw && !window.in_size_move && !window.minimized;
}

void render_frame(const FrameWindow& window, const PageInputs& page, const MSG& msg, bool dirty,
                  const RecordingState& recording, EndDrawFn finish) noexcept {
    // Remembered for every message, so news that arrives with any message waits for a tick.
    if (dirty) {
        window.needs_redraw = true;
    }
    if (!frame_due(window, msg)) {
        return;
    }

    GraphicsResources& graphics = window.graphics;
    HRESULT hr = create_device_resources(graphics, window.surface, window.dpi);
    if (hr == S_FALSE) {
        return;
    }
    if (FAILED(hr)) {
        // Start from scratch at the next tick; needs_redraw stays set.
        discard_device_resources(graphics);
        return;
    }

    ID2D1HwndRenderTarget& target = *graphics.device.render_target.Get();
    target.BeginDraw();
    const D2D1_MATRIX_3X2_F identity{1.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f};
    target.SetTransform(&identity);
    const D2D1_COLOR_F background = to_colour(kWindowBackground);
    target.Clear(&background);

    const FrameSnapshot snapshot = make_frame_snapshot(recording, page.settings.mode);
    const MainViewTexts texts = main_view_texts(snapshot, page.settings);
    if (snapshot.mode == kCalibrationModeCode) {
        draw_calibration_view(graphics, page, snapshot, texts);
    } else {
        draw_measurement_view(graphics, page, snapshot, texts);
    }

    hr = (finish != nullptr ? finish : end_draw)(target);
    if (hr == kRecreateTarget) {
        discard_device_resources(graphics);
    }
    if (SUCCEEDED(hr)) {
        window.needs_redraw = false;
    }
}

}  // namespace vantrel

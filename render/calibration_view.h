// The calibration page: calibrated DPI, calibration distance and measured distance. UI thread.
#pragma once

#include "render/frame_snapshot.h"

namespace vantrel {

struct MainWindowState;

// Runs between BeginDraw and EndDraw.
void draw_calibration_view(MainWindowState& state, const FrameSnapshot& snapshot) noexcept;

}  // namespace vantrel

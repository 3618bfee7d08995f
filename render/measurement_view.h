// The measurement page: horizontal and vertical movement, reference DPI and unit. UI thread.
#pragma once

#include "render/frame_snapshot.h"

namespace vantrel {

struct MainWindowState;

// Runs between BeginDraw and EndDraw.
void draw_measurement_view(MainWindowState& state, const FrameSnapshot& snapshot) noexcept;

}  // namespace vantrel

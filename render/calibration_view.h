// The calibration page: calibrated DPI, calibration distance and measured distance. UI thread.
#pragma once

#include "render/drawing_primitives.h"
#include "render/frame_snapshot.h"
#include "render/graphics_resources.h"
#include "render/view_texts.h"

namespace vantrel {

// Runs between BeginDraw and EndDraw.
void draw_calibration_view(GraphicsResources& graphics, const PageInputs& page, const FrameSnapshot& snapshot,
                           const MainViewTexts& texts) noexcept;

}  // namespace vantrel

// The measurement page: horizontal and vertical movement, reference DPI and unit. UI thread.
#pragma once

#include "render/drawing_primitives.h"
#include "render/frame_snapshot.h"
#include "render/graphics_resources.h"
#include "render/view_texts.h"

namespace vantrel {

// Runs between BeginDraw and EndDraw.
void draw_measurement_view(GraphicsResources& graphics, const PageInputs& page, const FrameSnapshot& snapshot,
                           const MainViewTexts& texts) noexcept;

}  // namespace vantrel

// The calibration page. UI thread only, between BeginDraw and EndDraw.
#include "render/calibration_view.h"

#include "render/drawing_primitives.h"
#include "render/view_texts.h"

namespace vantrel {

// Draws the calibration page from the header down: the shared header goes first because its layout
// is the only input of the page geometry, then the DPI value and two distance columns each refresh
// a cached text layout before drawing it.
void draw_calibration_view(GraphicsResources& graphics, const PageInputs& page, const FrameSnapshot& snapshot,
                           const MainViewTexts& texts) noexcept {
    HeaderLayout header;
    if (!draw_header(graphics, page, snapshot, texts, header)) {
        return;
    }
    const CalibrationGeometry g = compute_calibration_geometry(header);

    draw_line(graphics, g.split_line);
    draw_label(graphics, kCalibratedDpiLabel, g.dpi_label);
    // A failed update leaves the value out of this frame; the layout still in the cache may belong
    // to older text.
    if (SUCCEEDED(update_dpi_layout(graphics, texts.calibrated_dpi, g.dpi_value.width(), g.dpi_value.height()))) {
        draw_value_layout(graphics, graphics.dpi_layout.layout.Get(), g.dpi_value);
    }

    draw_line(graphics, g.lower_divider);
    draw_value_column(graphics, g.calibration_column, kCalibrationDistanceLabel, graphics.calibration_values[0],
                      texts.calibration_distance);
    draw_value_column(graphics, g.measured_column, kMeasuredDistanceLabel, graphics.calibration_values[1],
                      texts.measured_distance);
}

}  // namespace vantrel

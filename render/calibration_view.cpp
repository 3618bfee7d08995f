// The calibration page. UI thread only, between BeginDraw and EndDraw.
#include "render/calibration_view.h"

#include "core/measurement_math.h"
#include "render/drawing_primitives.h"
#include "render/view_texts.h"

namespace vantrel {

void draw_calibration_view(GraphicsResources& graphics, const PageInputs& page,
                           const FrameSnapshot& snapshot) noexcept {
    const AppSettings& settings = page.settings;
    HeaderLayout header;
    if (!draw_header(graphics, page, snapshot, kCalibrationTitle, header)) {
        return;
    }
    const double measured_counts = measured_distance_counts(snapshot.total_x, snapshot.total_y);
    const double calibration_counts =
        calibration_distance_counts(settings.calibration_distance_cm, settings.reference_dpi);
    const CalibrationGeometry g = compute_calibration_geometry(header);

    draw_line(graphics, g.split_line);
    draw_label(graphics, kCalibratedDpiLabel, g.dpi_label);
    if (SUCCEEDED(update_dpi_layout(graphics, settings, snapshot, g.dpi_value.width(), g.dpi_value.height()))) {
        draw_value_layout(graphics, graphics.dpi_layout.layout.Get(), g.dpi_value);
    }

    draw_line(graphics, g.lower_divider);
    draw_value_column(graphics, settings, g.calibration_column, kCalibrationDistanceLabel,
                      graphics.calibration_values[0], calibration_counts);
    draw_value_column(graphics, settings, g.measured_column, kMeasuredDistanceLabel, graphics.calibration_values[1],
                      measured_counts);
}

}  // namespace vantrel

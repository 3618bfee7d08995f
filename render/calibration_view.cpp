// The calibration page. UI thread only, between BeginDraw and EndDraw.
#include "render/calibration_view.h"

#include "app/main_window_state.h"
#include "core/measurement_math.h"
#include "render/drawing_primitives.h"

namespace vantrel {

void draw_calibration_view(MainWindowState& state, const FrameSnapshot& snapshot) noexcept {
    HeaderLayout header;
    if (!draw_header(state, snapshot, L"Mouse DPI Calibration", header)) {
        return;
    }
    const double measured_counts = measured_distance_counts(snapshot.total_x, snapshot.total_y);
    const double calibration_counts = calibration_distance_counts(state.calibration_distance_cm, state.reference_dpi);
    const CalibrationGeometry g = compute_calibration_geometry(header);

    draw_line(state, g.split_line);
    draw_label(state, L"CALIBRATED DPI", g.dpi_label);
    if (SUCCEEDED(update_dpi_layout(state, snapshot, g.dpi_value.width(), g.dpi_value.height()))) {
        draw_value_layout(state, state.dpi_layout.layout.Get(), g.dpi_value);
    }

    draw_line(state, g.lower_divider);
    draw_value_column(state, g.calibration_column, L"CALIBRATION DISTANCE", state.calibration_values[0],
                         calibration_counts);
    draw_value_column(state, g.measured_column, L"MEASURED DISTANCE", state.calibration_values[1],
                         measured_counts);
}

}  // namespace vantrel

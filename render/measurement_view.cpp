// The measurement page. UI thread only, between BeginDraw and EndDraw.
#include "render/measurement_view.h"

#include "app/main_window_state.h"
#include "core/measurement_math.h"
#include "render/drawing_primitives.h"

namespace vantrel {

void draw_measurement_view(MainWindowState& state, const FrameSnapshot& snapshot) noexcept {
    HeaderLayout header;
    if (!draw_header(state, snapshot, L"Mouse Sensitivity Meter", header)) {
        return;
    }
    const MeasurementGeometry g = compute_measurement_geometry(header);

    draw_line(state, g.split_line);
    if (g.has_upper_divider) {
        draw_line(state, g.upper_divider);
    }
    draw_value_column(state, g.x_column, L"X / HORIZONTAL", state.measurement_values[0], snapshot.total_x);
    draw_value_column(state, g.y_column, L"Y / VERTICAL", state.measurement_values[1], snapshot.total_y);

    draw_line(state, g.lower_divider);
    draw_label(state, L"REFERENCE DPI", g.reference_dpi_label);
    draw_label(state, L"OUTPUT UNIT", g.output_unit_label);

    const ReferenceDpiText dpi_text = format_reference_dpi(state.reference_dpi);
    if (dpi_text.has_value()) {
        draw_plain_text(state, dpi_text.view(), state.info_format.Get(), state.primary_text_brush.Get(),
                        g.reference_dpi_value);
    }
    draw_plain_text(state, unit_label(state.unit), state.info_format.Get(), state.primary_text_brush.Get(),
                    g.output_unit_value);
}

}  // namespace vantrel

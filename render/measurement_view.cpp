// The measurement page. UI thread only, between BeginDraw and EndDraw.
#include "render/measurement_view.h"

#include "render/drawing_primitives.h"
#include "render/view_texts.h"

namespace vantrel {

// Paints the page from top to bottom in one pass. draw_header comes first because it fills the
// header layout from which compute_measurement_geometry derives the other boxes; when it returns
// false, the function stops with nothing more drawn. The lines, labels and values then go into
// those boxes, with the X column using layout cache slot 0 and the Y column slot 1.
void draw_measurement_view(GraphicsResources& graphics, const PageInputs& page, const FrameSnapshot& snapshot,
                           const MainViewTexts& texts) noexcept {
    HeaderLayout header;
    if (!draw_header(graphics, page, snapshot, texts, header)) {
        return;
    }
    const MeasurementGeometry g = compute_measurement_geometry(header);

    draw_line(graphics, g.split_line);
    if (g.has_upper_divider) {
        draw_line(graphics, g.upper_divider);
    }
    draw_value_column(graphics, g.x_column, kXLabel, graphics.measurement_values[0], texts.x);
    draw_value_column(graphics, g.y_column, kYLabel, graphics.measurement_values[1], texts.y);

    draw_line(graphics, g.lower_divider);
    draw_label(graphics, kReferenceDpiLabel, g.reference_dpi_label);
    draw_label(graphics, kOutputUnitLabel, g.output_unit_label);

    // The label above is drawn either way, so without a reference DPI its value box stays blank.
    if (texts.reference_dpi.has_value()) {
        draw_plain_text(graphics, texts.reference_dpi.view(), graphics.info_format.Get(),
                        graphics.device.primary_text_brush.Get(), g.reference_dpi_value);
    }
    draw_plain_text(graphics, texts.unit, graphics.info_format.Get(), graphics.device.primary_text_brush.Get(),
                    g.output_unit_value);
}

}  // namespace vantrel

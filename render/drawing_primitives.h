// The shared page (title, main card, badge, hint card), cards, and the cached large values.
// UI thread only; the drawing functions run between BeginDraw and EndDraw.
#pragma once

#include <optional>
#include <string_view>

#include <windows.h>

#include <d2d1.h>
#include <dwrite.h>

#include "core/settings.h"
#include "render/frame_snapshot.h"
#include "render/graphics_resources.h"
#include "render/page_layout.h"
#include "render/text_layout_cache.h"
#include "render/view_texts.h"

namespace vantrel {

// What a page shows besides the frame snapshot, handed down by the shell for each frame.
struct PageInputs {
    AppSettings settings;       // reference DPI, unit and calibration distance in use
    std::wstring_view key_name;  // the recording key on the hint card's badge
    float key_badge_width;       // DIPs
    std::wstring_view pass_summary;  // the current mode's passes; empty when it has none
};

// Draws the parts both views share and fills `header`; false when the render target is too
// small to draw on, and then nothing was drawn.
bool draw_header(GraphicsResources& graphics, const PageInputs& page, const FrameSnapshot& snapshot,
                 const MainViewTexts& texts, HeaderLayout& header) noexcept;

void draw_card(GraphicsResources& graphics, const LayoutRect& rect, float radius) noexcept;

// Lays out a distance text of the view for a box of box_width x box_height, reusing the cached
// layout when text and box are unchanged. A text with no value fails; on failure the cache
// keeps what it had.
HRESULT update_value_layout(GraphicsResources& graphics, ValueLayoutCache& cache, const DistanceText& text,
                            float box_width, float box_height) noexcept;

// The same for the calibrated DPI in graphics.dpi_layout; never shrunk.
HRESULT update_dpi_layout(GraphicsResources& graphics, const DpiText& text, float box_width,
                          float box_height) noexcept;

// The extents the summary line is placed by: the hint card's heading and sentence, measured on
// the first call, and `summary`, measured again only when it changes; the summary's layout stays
// in graphics.hint_text for drawing. Nothing when the summary is empty or cannot be measured.
std::optional<HintTextExtents> measure_hint_texts(GraphicsResources& graphics, std::wstring_view summary) noexcept;

// Thin helpers of the views: convert and draw, no arithmetic.
D2D1_RECT_F to_d2d_rect(const LayoutRect& rect) noexcept;
void draw_line(GraphicsResources& graphics, const LayoutLine& line) noexcept;
void draw_plain_text(GraphicsResources& graphics, std::wstring_view text, IDWriteTextFormat* format,
                     ID2D1Brush* brush, const LayoutRect& box) noexcept;
void draw_label(GraphicsResources& graphics, std::wstring_view text, const LayoutRect& box) noexcept;
void draw_value_layout(GraphicsResources& graphics, IDWriteTextLayout* layout, const LayoutRect& box) noexcept;

// A column's label and, when its update succeeds, its value; a failed update leaves the value
// out of this frame even if an older layout is cached.
void draw_value_column(GraphicsResources& graphics, const ValueColumn& column, std::wstring_view label,
                       ValueLayoutCache& cache, const DistanceText& text) noexcept;

}  // namespace vantrel

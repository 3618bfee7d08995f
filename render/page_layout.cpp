// Page geometry of both views. Pure arithmetic; any thread.
#include "render/page_layout.h"

#include <algorithm>

namespace vantrel {

namespace {

// Turns the size of the render target into every rectangle of a page. compute_page_layout sets the
// margins, the main card and the hint card beneath it; the HeaderLayout inside its result then
// feeds the measurement or calibration geometry, which divides the main card below the badge.
// place_hint_summary works separately on a finished PageLayout, since it also needs measured text
// sizes. No state is kept between calls, so equal inputs give equal layouts.
constexpr float kMaxContentWidth = 960.0f;
constexpr float kTitleHeight = 38.0f;
constexpr float kCardGap = 16.0f;
// The least main card that keeps every label and value of either view its line (see
// compute_calibration_geometry); a short, wide window gives up some of its bottom margin for it.
constexpr float kMinMainHeight = 164.0f;
constexpr float kBadgeWidth = 148.0f;
constexpr float kBadgeHeight = 32.0f;
constexpr float kKeyBadgeHeight = 38.0f;

// The label ends at label_end or at the column's bottom, whichever is higher; the value box
// takes the rest of the column.
ValueColumn make_value_column(LayoutRect column, float label_top, float label_end) noexcept {
    ValueColumn c;
    c.column = column;
    // Without this cap a column shorter than its label would give the value box a negative height;
    // with it the box shrinks to zero.
    const float label_bottom = std::min(label_end, column.bottom);
    c.label = LayoutRect{column.left, label_top, column.right, label_bottom};
    c.value = LayoutRect{column.left, label_bottom, column.right, column.bottom};
    return c;
}

}  // namespace

float clamp_dip(float v, float lo, float hi) noexcept {
    if (v > hi) {
        return hi;
    }
    // A NaN fails both comparisons and comes out as lo.
    return v >= lo ? v : lo;
}

std::optional<PageLayout> compute_page_layout(float width, float height, float key_badge_width) noexcept {
    // Written as negated comparisons so that a NaN side is rejected too.
    if (!(width > 1.0f) || !(height > 1.0f)) {
        return std::nullopt;
    }
    PageLayout page;
    HeaderLayout& h = page.header;

    const float mx = clamp_dip(0.055f * width, 20.0f, 56.0f);
    // A width of 1000 gives margins of 55 and content 890 wide; at 1200 the margin stops at 56,
    // the content at 960, and centring puts its left edge at 120.
    h.content_width = std::min(width - 2.0f * mx, kMaxContentWidth);
    const float left = (width - h.content_width) * 0.5f;
    const float right = left + h.content_width;
    const float my = clamp_dip(0.055f * height, 18.0f, 42.0f);

    page.title = LayoutRect{left, my, right, my + kTitleHeight};

    // 54 is kTitleHeight plus kCardGap, so a change to either has to be carried over here.
    const float card_top = my + 54.0f;
    const float hint_height = clamp_dip(0.12f * height, 64.0f, 86.0f);
    const float preferred = clamp_dip(0.5f * height, 180.0f, 360.0f);
    // Below the hint card the page keeps the horizontal margin free, not the vertical one.
    const float room = std::max(height - card_top - kCardGap - hint_height - mx, kMinMainHeight);
    // For a 1000 x 400 target the card starts at 76 and the hint card takes 64, so room is 400 -
    // 76 - 16 - 64 - 55 = 189 and wins over the preferred 200.
    h.main_height = std::min(preferred, room);
    h.main_card = LayoutRect{left, card_top, right, card_top + h.main_height};
    h.inset = clamp_dip(0.04f * h.content_width, 22.0f, 36.0f);

    const float badge_left = h.main_card.left + h.inset;
    const float badge_top = h.main_card.top + std::max(0.055f * h.main_height, 14.0f);
    h.badge = LayoutRect{badge_left, badge_top, badge_left + kBadgeWidth, badge_top + kBadgeHeight};
    page.badge_dot = LayoutPoint{h.badge.left + 17.0f, h.badge.top + 16.0f};
    // The text starts 22 in because the dot, centred at 17 with a radius of 4, reaches to 21.
    page.badge_text = LayoutRect{h.badge.left + 22.0f, h.badge.top, h.badge.right - 7.0f, h.badge.bottom};

    const float hint_top = h.main_card.bottom + kCardGap;
    h.hint_card = LayoutRect{left, hint_top, right, hint_top + hint_height};

    const float key_top = h.hint_card.top + (hint_height - kKeyBadgeHeight) * 0.5f;
    const float key_left = h.hint_card.left + 18.0f;
    page.key_badge = LayoutRect{key_left, key_top, key_left + key_badge_width, key_top + kKeyBadgeHeight};

    const float text_left = page.key_badge.right + 18.0f;
    const float text_right = h.hint_card.right - 16.0f;
    page.hint_heading = LayoutRect{text_left, h.hint_card.top + 8.0f, text_right, h.hint_card.top + 34.0f};
    // Begins exactly where the heading box ends. The least hint card, 64 high, still leaves the
    // sentence 24 DIPs.
    page.hint_sentence = LayoutRect{text_left, h.hint_card.top + 34.0f, text_right, h.hint_card.bottom - 6.0f};
    return page;
}

std::optional<LayoutRect> place_hint_summary(const PageLayout& page, const HintTextExtents& text) noexcept {
    constexpr float kGap = 12.0f;
    const LayoutRect& row = page.hint_heading;
    const TextExtent summary = text.summary;
    if (summary.width <= 0.0f || summary.height <= 0.0f) return std::nullopt;
    const LayoutRect box{row.right - summary.width, row.top, row.right, row.top + summary.height};
    // Tests against the measured extent, not the text's box: the heading box spans the whole row
    // and would collide with any summary. The gap counts only on the summary's left, where the
    // text lies; with the summary starting at 600, a heading may end at 588 at the latest.
    const auto reaches = [&box](const LayoutRect& text_box, TextExtent extent) noexcept {
        const LayoutRect text_rect{text_box.left, text_box.top, text_box.left + extent.width,
                                   text_box.top + extent.height};
        return box.left < text_rect.right + kGap && text_rect.left < box.right && box.top < text_rect.bottom &&
               text_rect.top < box.bottom;
    };
    // The first test catches a summary wider than the row. The sentence starts 26 DIPs below the
    // row's top, so it can only be reached by a summary taller than that.
    if (box.left < row.left || reaches(row, text.title) || reaches(page.hint_sentence, text.sentence)) {
        return std::nullopt;
    }
    return box;
}

MeasurementGeometry compute_measurement_geometry(const HeaderLayout& header) noexcept {
    const LayoutRect& card = header.main_card;
    const float p = header.inset;
    const float b = header.badge.bottom;

    MeasurementGeometry g;
    // On the least card, 164 high, 0.3 of the height is 49.2, so the lower part takes its minimum
    // of 58.
    g.split_y = card.bottom - clamp_dip(0.3f * header.main_height, 58.0f, 82.0f);
    const float s = g.split_y;
    g.split_line = LayoutLine{{card.left + p, s}, {card.right - p, s}};
    g.centre_x = 0.5f * card.left + 0.5f * card.right;
    const float cx = g.centre_x;

    const float upper_top = b + 3.0f;
    const float upper_bottom = s - 2.0f;
    // The divider keeps 8 DIPs clear at each end of the columns; when this is false its ends would
    // meet or cross.
    g.has_upper_divider = s - 10.0f > upper_top + 8.0f;
    if (g.has_upper_divider) {
        g.upper_divider = LayoutLine{{cx, upper_top + 8.0f}, {cx, s - 10.0f}};
    }
    g.x_column = make_value_column(LayoutRect{card.left + p, upper_top, cx - 14.0f, upper_bottom}, upper_top + 1.0f,
                                   upper_top + 19.0f);
    g.y_column = make_value_column(LayoutRect{cx + 14.0f, upper_top, card.right - p, upper_bottom}, upper_top + 1.0f,
                                   upper_top + 19.0f);

    g.lower_divider = LayoutLine{{cx, s + 12.0f}, {cx, card.bottom - 12.0f}};
    g.reference_dpi_label = LayoutRect{card.left + p, s + 7.0f, cx - 12.0f, s + 27.0f};
    g.output_unit_label = LayoutRect{cx + 12.0f, s + 7.0f, card.right - p, s + 27.0f};
    // A short card gives the values 2 DIPs of their bottom margin to keep a whole line.
    const float value_bottom = std::min(card.bottom - 3.0f, std::max(card.bottom - 5.0f, s + 25.0f + kInfoLineHeight));
    // With the split 58 above the card's bottom, the value box runs from 33 to 3 above it, exactly
    // kInfoLineHeight. From a split of 60 upwards the full 5-DIP margin returns.
    g.reference_dpi_value = LayoutRect{card.left + p, s + 25.0f, cx - 12.0f, value_bottom};
    g.output_unit_value = LayoutRect{cx + 12.0f, s + 25.0f, card.right - p, value_bottom};
    return g;
}

CalibrationGeometry compute_calibration_geometry(const HeaderLayout& header) noexcept {
    const LayoutRect& card = header.main_card;
    const float p = header.inset;
    const float b = header.badge.bottom;

    CalibrationGeometry g;
    // At the least card the lower columns keep a label and a value at its least size, and the
    // calibrated DPI above them as much.
    g.split_y = card.bottom - clamp_dip(0.3f * header.main_height, 58.0f, 96.0f);
    const float s = g.split_y;
    g.split_line = LayoutLine{{card.left + p, s}, {card.right - p, s}};

    // The cap keeps the value box from turning inside out when the split comes close to the badge.
    // On a 164-high card, measured from its top, the badge ends at 46, the label at 74 and the
    // value at 104, which leaves exactly kValueLineHeight; a smaller kMinMainHeight would break
    // that.
    const float label_bottom = std::min(b + 28.0f, s - 2.0f);
    g.dpi_label = LayoutRect{card.left + p, b + 6.0f, card.right - p, label_bottom};
    g.dpi_value = LayoutRect{card.left + p, label_bottom, card.right - p, s - 2.0f};

    g.centre_x = 0.5f * card.left + 0.5f * card.right;
    const float cx = g.centre_x;
    g.lower_divider = LayoutLine{{cx, s + 12.0f}, {cx, card.bottom - 12.0f}};
    // With the least split of 58, the value box gets 58 - 24 - 4 = 30 DIPs, again just
    // kValueLineHeight, so enlarging the label or the bottom margin here means raising that
    // minimum.
    g.calibration_column =
        make_value_column(LayoutRect{card.left + p, s + 5.0f, cx - 14.0f, card.bottom - 4.0f}, s + 5.0f, s + 24.0f);
    g.measured_column =
        make_value_column(LayoutRect{cx + 14.0f, s + 5.0f, card.right - p, card.bottom - 4.0f}, s + 5.0f, s + 24.0f);
    return g;
}

}  // namespace vantrel

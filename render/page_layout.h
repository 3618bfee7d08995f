// Page geometry of both views as plain rectangles in DIPs. Pure arithmetic; any thread.
#pragma once

#include <optional>

namespace vantrel {

struct LayoutRect {
    float left = 0.0f;
    float top = 0.0f;
    float right = 0.0f;
    float bottom = 0.0f;

    float width() const noexcept { return right - left; }
    float height() const noexcept { return bottom - top; }
};

struct LayoutPoint {
    float x = 0.0f;
    float y = 0.0f;
};

struct LayoutLine {
    LayoutPoint from;
    LayoutPoint to;
};

// What the views need from the page header to place their content.
struct HeaderLayout {
    float content_width = 0.0f;
    float inset = 0.0f;
    float main_height = 0.0f;
    LayoutRect main_card;
    LayoutRect hint_card;
    LayoutRect badge;
};

inline constexpr float kMainCardRadius = 18.0f;
inline constexpr float kHintCardRadius = 16.0f;
inline constexpr float kBadgeRadius = 16.0f;
inline constexpr float kBadgeDotRadius = 4.0f;
inline constexpr float kKeyBadgeRadius = 10.0f;

// The height of one line of text, at the least size each kind is drawn (the large values shrink
// to fit down to 20 DIPs): what a box needs to hold its text without running into its neighbours.
inline constexpr float kLabelLineHeight = 18.0f;  // 13-DIP labels
inline constexpr float kInfoLineHeight = 30.0f;   // 22-DIP reference DPI and unit
inline constexpr float kValueLineHeight = 30.0f;  // a large value shrunk to 20 DIPs, and its fitting margin

// Everything draw_header places, beyond the HeaderLayout it hands to the view.
struct PageLayout {
    HeaderLayout header;
    LayoutRect title;
    LayoutPoint badge_dot;
    LayoutRect badge_text;
    LayoutRect key_badge;
    LayoutRect hint_heading;
    LayoutRect hint_sentence;
};

// clamp(v, lo, hi): hi above the range, lo below it (lo wins when the bounds cross).
float clamp_dip(float v, float lo, float hi) noexcept;

// Layout of the shared page for a render target of width x height DIPs; nothing when either
// side is 1 DIP or less (too small to draw on).
std::optional<PageLayout> compute_page_layout(float width, float height, float key_badge_width) noexcept;

// Width and height of a text laid out on one line, from the top-left of its box.
struct TextExtent {
    float width = 0.0f;
    float height = 0.0f;
};

// The measured texts the summary line of the passes is placed among.
struct HintTextExtents {
    TextExtent title;     // the hint card's heading
    TextExtent sentence;  // the hint card's sentence
    TextExtent summary;
};

// Where the summary line goes: right-aligned on the hint card's title row, as wide and high as
// its measured text. Nothing when it would reach (or come within a small gap of) the hint's
// title or sentence; then it is neither drawn nor read out.
std::optional<LayoutRect> place_hint_summary(const PageLayout& page, const HintTextExtents& text) noexcept;

// One value column: its label box and the box its large value is laid out in.
struct ValueColumn {
    LayoutRect column;
    LayoutRect label;
    LayoutRect value;
};

struct MeasurementGeometry {
    float split_y = 0.0f;
    float centre_x = 0.0f;
    LayoutLine split_line;
    bool has_upper_divider = false;  // false on a main card too short to separate the values
    LayoutLine upper_divider;
    ValueColumn x_column;
    ValueColumn y_column;
    LayoutLine lower_divider;
    LayoutRect reference_dpi_label;
    LayoutRect output_unit_label;
    LayoutRect reference_dpi_value;
    LayoutRect output_unit_value;
};

MeasurementGeometry compute_measurement_geometry(const HeaderLayout& header) noexcept;

struct CalibrationGeometry {
    float split_y = 0.0f;
    float centre_x = 0.0f;
    LayoutLine split_line;
    LayoutRect dpi_label;
    LayoutRect dpi_value;
    LayoutLine lower_divider;
    ValueColumn calibration_column;
    ValueColumn measured_column;
};

CalibrationGeometry compute_calibration_geometry(const HeaderLayout& header) noexcept;

}  // namespace vantrel

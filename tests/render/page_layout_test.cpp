// Page geometry of both views against the documented numbers.
#include "render/page_layout.h"

#include <algorithm>
#include <vector>

#include <gtest/gtest.h>

namespace vantrel {
namespace {

// The layout multiplies by fractions such as 0.055 in float, so exact equality cannot be expected.
// Near 1120 neighbouring floats lie about 0.00012 apart, which leaves room for several rounding
// steps while still catching a real shift.
constexpr float kTolerance = 1e-3f;

// A failure is reported at a line inside this helper, so what is the only clue to which box was
// wrong.
void expect_rect(const LayoutRect& r, float left, float top, float right, float bottom, const char* what) {
    EXPECT_NEAR(r.left, left, kTolerance) << what;
    EXPECT_NEAR(r.top, top, kTolerance) << what;
    EXPECT_NEAR(r.right, right, kTolerance) << what;
    EXPECT_NEAR(r.bottom, bottom, kTolerance) << what;
}

void expect_line(const LayoutLine& l, float x0, float y0, float x1, float y1, const char* what) {
    EXPECT_NEAR(l.from.x, x0, kTolerance) << what;
    EXPECT_NEAR(l.from.y, y0, kTolerance) << what;
    EXPECT_NEAR(l.to.x, x1, kTolerance) << what;
    EXPECT_NEAR(l.to.y, y1, kTolerance) << what;
}

PageLayout page_at(float w, float h, float key_badge_width = 48.0f) {
    // A missing page is reported as a failure, yet an empty PageLayout is still returned. The
    // caller then goes on to fail on its numbers instead of reading an empty optional.
    const std::optional<PageLayout> page = compute_page_layout(w, h, key_badge_width);
    EXPECT_TRUE(page.has_value()) << w << " x " << h;
    return page.value_or(PageLayout{});
}

TEST(PageLayout, clamp_takes_upper_bound_above_and_lower_bound_below) {
    // 70.4 is 0.055 x 1280, the side margin a 1280-wide page would have without the upper bound of
    // 56.
    EXPECT_EQ(clamp_dip(70.4f, 20.0f, 56.0f), 56.0f);
    EXPECT_EQ(clamp_dip(10.0f, 20.0f, 56.0f), 20.0f);
    EXPECT_EQ(clamp_dip(30.0f, 20.0f, 56.0f), 30.0f);
    // A value equal to a bound comes back unchanged.
    EXPECT_EQ(clamp_dip(20.0f, 20.0f, 56.0f), 20.0f);
}

TEST(PageLayout, header_at_1280_by_720) {
    // The numbers build on one another. The column is centred at (1280 - 960) / 2 = 160.
    // Downwards, the title starts at 39.6 and is 38 high, a gap of 16 leads to the main card at
    // 93.6, its 360 end at 453.6, and another 16 lead to the hint card at 469.6.
    const PageLayout p = page_at(1280.0f, 720.0f);
    EXPECT_NEAR(p.header.content_width, 960.0f, kTolerance);
    expect_rect(p.title, 160.0f, 39.6f, 1120.0f, 77.6f, "title");
    expect_rect(p.header.main_card, 160.0f, 93.6f, 1120.0f, 453.6f, "main card");
    EXPECT_NEAR(p.header.main_height, 360.0f, kTolerance);
    EXPECT_NEAR(p.header.inset, 36.0f, kTolerance);
    // The badge starts one inset inside the card, at 160 + 36 = 196, and 0.055 x 360 = 19.8 below
    // its top. The dot and the badge text are placed relative to this box.
    expect_rect(p.header.badge, 196.0f, 113.4f, 344.0f, 145.4f, "badge");
    EXPECT_NEAR(p.badge_dot.x, 213.0f, kTolerance);
    EXPECT_NEAR(p.badge_dot.y, 129.4f, kTolerance);
    expect_rect(p.badge_text, 218.0f, 113.4f, 337.0f, 145.4f, "badge text");
    expect_rect(p.header.hint_card, 160.0f, 469.6f, 1120.0f, 555.6f, "hint card");
    // The key badge is centred vertically in the hint card: (86 - 38) / 2 = 24 below 469.6. The
    // heading and the sentence start 18 to the right of it and share the right edge at 1104.
    expect_rect(p.key_badge, 178.0f, 493.6f, 226.0f, 531.6f, "key badge");
    expect_rect(p.hint_heading, 244.0f, 477.6f, 1104.0f, 503.6f, "hint heading");
    expect_rect(p.hint_sentence, 244.0f, 503.6f, 1104.0f, 549.6f, "hint sentence");
}

TEST(PageLayout, header_at_smallest_client_area_is_room_limited) {
    // Here no cap on the width applies: 640 - 2 x 35.2 leaves 569.6, and the inset is 0.04 of
    // that. Vertically, 73.8 + 171 + 16 + 64 = 324.8, so the hint card still fits into the 360
    // available.
    const PageLayout p = page_at(640.0f, 360.0f);
    EXPECT_NEAR(p.header.content_width, 569.6f, kTolerance);
    EXPECT_NEAR(p.title.top, 19.8f, kTolerance);
    expect_rect(p.header.main_card, 35.2f, 73.8f, 604.8f, 244.8f, "main card");
    EXPECT_NEAR(p.header.main_height, 171.0f, kTolerance);
    EXPECT_NEAR(p.header.inset, 22.784f, kTolerance);
    EXPECT_NEAR(p.header.hint_card.height(), 64.0f, kTolerance);
    EXPECT_NEAR(p.header.hint_card.top, 260.8f, kTolerance);
}

TEST(PageLayout, column_stays_960_and_centred_at_1920_by_1080) {
    // Doubling the target from 960 to 1920 wide only adds empty space: (1920 - 960) / 2 = 480 on
    // each side. The title would start at 0.055 x 1080 = 59.4 without the bound of 42, and the
    // main card follows at 42 + 38 + 16 = 96.
    const PageLayout p = page_at(1920.0f, 1080.0f);
    EXPECT_NEAR(p.header.content_width, 960.0f, kTolerance);
    EXPECT_NEAR(p.header.main_card.left, 480.0f, kTolerance);
    EXPECT_NEAR(p.header.main_card.right, 1440.0f, kTolerance);
    EXPECT_NEAR(p.title.top, 42.0f, kTolerance);                // vertical margin at its bound
    EXPECT_NEAR(p.header.main_card.top, 96.0f, kTolerance);
    EXPECT_NEAR(p.header.main_height, 360.0f, kTolerance);
    EXPECT_NEAR(p.header.hint_card.height(), 86.0f, kTolerance);
    // Horizontal margin at its bound 56: the column would be 1808 wide without the cap.
    EXPECT_NEAR(p.header.inset, 36.0f, kTolerance);
}

TEST(PageLayout, nothing_is_laid_out_one_dip_wide_or_high) {
    struct Case {
        float w;
        float h;
    };
    // One side of 1 DIP or less is enough to refuse the page, even when the other is ample.
    // Exactly 1 is refused, so the limit is exclusive.
    const Case cases[] = {{1.0f, 720.0f}, {1280.0f, 1.0f}, {1.0f, 1.0f}, {0.0f, 720.0f}, {0.5f, 0.5f}};
    for (const Case& c : cases) {
        EXPECT_FALSE(compute_page_layout(c.w, c.h, 48.0f).has_value()) << c.w << " x " << c.h;
    }
    // Just above the limit a page is produced, however little of it can be seen. Being too small
    // to read is not a reason to return nothing.
    EXPECT_TRUE(compute_page_layout(1.5f, 1.5f, 48.0f).has_value());
}

TEST(PageLayout, short_target_keeps_main_card_floor_and_lets_hint_card_overflow) {
    const PageLayout p = page_at(640.0f, 200.0f);
    // The main card does not shrink below 164 to make room. The title's 38, a gap of 16 and these
    // 164 already add up to 218, so the hint card below has to start past the 200 available.
    EXPECT_NEAR(p.header.main_height, 164.0f, kTolerance);
    EXPECT_GT(p.header.hint_card.bottom, 200.0f);
}

TEST(PageLayout, key_badge_follows_measured_width) {
    const PageLayout p = page_at(1280.0f, 720.0f, 96.5f);
    // The left edge stays at 178 and the badge grows to the right: 178 + 96.5 = 274.5. Both hint
    // texts then begin 18 further on, at 292.5, so a wide key name pushes them instead of covering
    // them.
    expect_rect(p.key_badge, 178.0f, 493.6f, 274.5f, 531.6f, "key badge");
    EXPECT_NEAR(p.hint_heading.left, 292.5f, kTolerance);
    EXPECT_NEAR(p.hint_sentence.left, 292.5f, kTolerance);
}

TEST(MeasurementGeometry, at_1280_by_720) {
    const MeasurementGeometry g = compute_measurement_geometry(page_at(1280.0f, 720.0f).header);
    // The split lies 82 above the card's bottom edge at 453.6. The upper row is measured from the
    // badge's bottom at 145.4 down to this line, and the lower row from the line to the card's
    // bottom.
    EXPECT_NEAR(g.split_y, 371.6f, kTolerance);
    EXPECT_NEAR(g.centre_x, 640.0f, kTolerance);
    expect_line(g.split_line, 196.0f, 371.6f, 1084.0f, 371.6f, "split line");
    ASSERT_TRUE(g.has_upper_divider);
    // The divider keeps clear at both ends: 11 below the badge and 10 above the split. These two
    // gaps decide whether a low card has any room left for it.
    expect_line(g.upper_divider, 640.0f, 156.4f, 640.0f, 361.6f, "upper divider");
    // The columns stop 14 short of the centre line on either side, which gives 626 and 654.
    // Vertically they run from 3 below the badge to 2 above the split.
    expect_rect(g.x_column.column, 196.0f, 148.4f, 626.0f, 369.6f, "X column");
    expect_rect(g.y_column.column, 654.0f, 148.4f, 1084.0f, 369.6f, "Y column");
    expect_rect(g.x_column.label, 196.0f, 149.4f, 626.0f, 167.4f, "X label");
    expect_rect(g.y_column.label, 654.0f, 149.4f, 1084.0f, 167.4f, "Y label");
    expect_rect(g.x_column.value, 196.0f, 167.4f, 626.0f, 369.6f, "X value");
    expect_rect(g.y_column.value, 654.0f, 167.4f, 1084.0f, 369.6f, "Y value");
    EXPECT_NEAR(g.x_column.value.width(), 430.0f, kTolerance);
    EXPECT_NEAR(g.x_column.value.height(), 202.2f, kTolerance);
    expect_line(g.lower_divider, 640.0f, 383.6f, 640.0f, 441.6f, "lower divider");
    expect_rect(g.reference_dpi_label, 196.0f, 378.6f, 628.0f, 398.6f, "REFERENCE DPI");
    expect_rect(g.output_unit_label, 652.0f, 378.6f, 1084.0f, 398.6f, "OUTPUT UNIT");
    // The value begins at 396.6 although its label ends at 398.6. This overlap of 2 is intended
    // and is the amount expect_each_text_keeps_its_line tolerates.
    expect_rect(g.reference_dpi_value, 196.0f, 396.6f, 628.0f, 448.6f, "reference DPI value");
    expect_rect(g.output_unit_value, 652.0f, 396.6f, 1084.0f, 448.6f, "unit value");
}

// Builds a header whose main card has the given height, at the 1280-wide column.
HeaderLayout header_with_main_height(float main_height) {
    HeaderLayout h = page_at(1280.0f, 720.0f).header;
    // The height is stored both here and in the card's edges, so the two have to be changed
    // together. The inset and the hint card keep the values of the 720-high page.
    h.main_height = main_height;
    h.main_card.bottom = h.main_card.top + main_height;
    // This repeats the badge offset of the real layout and must follow it if it changes. At 360 it
    // gives 19.8, as in the header test; at 120 the product is only 6.6, so the floor of 14
    // applies.
    const float badge_top = h.main_card.top + std::max(0.055f * main_height, 14.0f);
    h.badge.top = badge_top;
    h.badge.bottom = badge_top + 32.0f;
    return h;
}

TEST(MeasurementGeometry, upper_divider_only_on_a_main_card_taller_than_125) {
    struct Case {
        float main_height;
        bool divider;
    };
    // On these low cards, with T the card's top, the badge ends at T + 46 and the split lies 58
    // above the bottom. The divider would run from T + 57 to T + height - 68: at 124 that ends
    // above its start, at 126 it is 1 long.
    const Case cases[] = {{120.0f, false}, {124.0f, false}, {126.0f, true}, {171.0f, true}, {360.0f, true}};
    for (const Case& c : cases) {
        const MeasurementGeometry g = compute_measurement_geometry(header_with_main_height(c.main_height));
        EXPECT_EQ(g.has_upper_divider, c.divider) << c.main_height;
        // The lower line is drawn whatever the height.
        EXPECT_LT(g.lower_divider.from.y, g.lower_divider.to.y) << c.main_height;
    }
}

TEST(MeasurementGeometry, floor_height_page_keeps_the_upper_divider_and_the_least_lower_row) {
    const PageLayout p = page_at(640.0f, 300.0f);
    // An assertion, because the rest only makes sense while this page really sits at the minimum
    // card height.
    ASSERT_NEAR(p.header.main_height, 164.0f, kTolerance);
    const MeasurementGeometry g = compute_measurement_geometry(p.header);
    EXPECT_TRUE(g.has_upper_divider);
    EXPECT_NEAR(g.split_y, p.header.main_card.bottom - 58.0f, kTolerance);
    // The value box seen at 1280 x 720 reaches 77 below the split, but here the card ends after
    // 58. The box is therefore cut off 3 above the edge instead of running out of the card.
    EXPECT_NEAR(g.reference_dpi_value.bottom, p.header.main_card.bottom - 3.0f, kTolerance);
}

TEST(MeasurementGeometry, label_box_never_reaches_below_its_column) {
    HeaderLayout h = header_with_main_height(120.0f);
    const MeasurementGeometry g = compute_measurement_geometry(h);
    // u = badge bottom + 3 = T + 49, v = s - 2 = T + 60: the label would end at T + 68.
    EXPECT_NEAR(g.x_column.label.bottom, g.x_column.column.bottom, kTolerance);
    // The value starts where the label ends, which is now the bottom of the column. Its height
    // must come out as zero and not negative, or the box would be upside down.
    EXPECT_NEAR(g.x_column.value.height(), 0.0f, kTolerance);
}

TEST(CalibrationGeometry, at_1280_by_720) {
    const CalibrationGeometry g = compute_calibration_geometry(page_at(1280.0f, 720.0f).header);
    // The lower row would take 0.3 x 360 = 108, but the split is only 96 above the bottom, so an
    // upper bound applies here, just as a floor does on the smallest page.
    EXPECT_NEAR(g.split_y, 357.6f, kTolerance);
    expect_line(g.split_line, 196.0f, 357.6f, 1084.0f, 357.6f, "split line");
    // Unlike the measurement view, the upper part is a single box across the full inner width,
    // 1084 - 196 = 888, so there is no upper divider to check.
    expect_rect(g.dpi_label, 196.0f, 151.4f, 1084.0f, 173.4f, "CALIBRATED DPI");
    expect_rect(g.dpi_value, 196.0f, 173.4f, 1084.0f, 355.6f, "DPI value");
    EXPECT_NEAR(g.dpi_value.width(), 888.0f, kTolerance);
    EXPECT_NEAR(g.dpi_value.height(), 182.2f, kTolerance);
    expect_line(g.lower_divider, 640.0f, 369.6f, 640.0f, 441.6f, "lower divider");
    // The lower columns use the same 14 on either side of the centre as the measurement view. They
    // start 5 below the split and end 4 above the card's bottom, which leaves 87: 19 for the label
    // and 68 for the value.
    expect_rect(g.calibration_column.column, 196.0f, 362.6f, 626.0f, 449.6f, "left column");
    expect_rect(g.measured_column.column, 654.0f, 362.6f, 1084.0f, 449.6f, "right column");
    expect_rect(g.calibration_column.label, 196.0f, 362.6f, 626.0f, 381.6f, "left label");
    expect_rect(g.measured_column.label, 654.0f, 362.6f, 1084.0f, 381.6f, "right label");
    expect_rect(g.calibration_column.value, 196.0f, 381.6f, 626.0f, 449.6f, "left value");
    expect_rect(g.measured_column.value, 654.0f, 381.6f, 1084.0f, 449.6f, "right value");
    EXPECT_NEAR(g.calibration_column.value.height(), 68.0f, kTolerance);
}

TEST(CalibrationGeometry, at_smallest_client_area) {
    const HeaderLayout h = page_at(640.0f, 360.0f).header;
    const CalibrationGeometry g = compute_calibration_geometry(h);
    // 0.3 x 171 = 51.3 is below the floor of 58.
    EXPECT_NEAR(g.split_y, 244.8f - 58.0f, kTolerance);
    EXPECT_NEAR(g.centre_x, 320.0f, kTolerance);
    // b = 73.8 + 14 + 32 = 119.8; the label ends at min(b + 28, s - 2).
    expect_rect(g.dpi_label, 35.2f + 22.784f, 125.8f, 604.8f - 22.784f, 147.8f, "CALIBRATED DPI");
    expect_rect(g.dpi_value, 57.984f, 147.8f, 582.016f, 184.8f, "DPI value");
    // With the split at 186.8 the columns run from 191.8 to 240.8. After the 19 of the label the
    // value keeps 30, less than half of what it has at 1280 x 720.
    expect_rect(g.calibration_column.column, 57.984f, 191.8f, 306.0f, 240.8f, "left column");
    expect_rect(g.measured_column.column, 334.0f, 191.8f, 582.016f, 240.8f, "right column");
    EXPECT_NEAR(g.calibration_column.value.top, 210.8f, kTolerance);
}

// At 1280 x 720 the title row runs from 244 to 1104 at the top 477.6; the sentence starts
// at 503.6.
TEST(PageLayout, hint_summary_sits_right_on_the_title_row_only_where_it_reaches_no_text) {
    const PageLayout p = page_at(1280.0f, 720.0f);
    struct Case {
        float title_width, sentence_width, sentence_height, summary_width, summary_height;
        bool placed;
        const char* what;
    };
    // A 200-wide summary starts at 1104 - 200 = 904. A title of 640 ends at 884 and is accepted;
    // one of 650 ends at 894, only 10 away, and is not. A height of 19 ends at 496.6, above the
    // sentence, while 30 reaches 507.6 and so meets a 900-wide sentence but not one ending at 544.
    // The row itself is 860 wide, so 861 cannot fit.
    const Case cases[] = {
        {180.0f, 330.0f, 19.0f, 200.0f, 19.0f, true, "short texts leave room"},
        {640.0f, 330.0f, 19.0f, 200.0f, 19.0f, true, "title ends 20 DIPs before the summary"},
        {650.0f, 330.0f, 19.0f, 200.0f, 19.0f, false, "title within the gap"},
        {180.0f, 900.0f, 19.0f, 200.0f, 19.0f, true, "a long sentence one row lower is not reached"},
        {180.0f, 900.0f, 19.0f, 200.0f, 30.0f, false, "a summary tall enough to reach the long sentence"},
        {180.0f, 300.0f, 19.0f, 200.0f, 30.0f, true, "tall, but beside a short sentence"},
        {0.0f, 0.0f, 0.0f, 861.0f, 19.0f, false, "wider than the row"},
        {180.0f, 330.0f, 19.0f, 0.0f, 0.0f, false, "no summary text"},
    };
    for (const Case& c : cases) {
        const std::optional<LayoutRect> box =
            place_hint_summary(p, HintTextExtents{TextExtent{c.title_width, 24.0f},
                                                  TextExtent{c.sentence_width, c.sentence_height},
                                                  TextExtent{c.summary_width, c.summary_height}});
        ASSERT_EQ(box.has_value(), c.placed) << c.what;
        // The box has exactly the size of the summary text and hangs from the row's top right
        // corner, so a wider summary grows to the left, towards the title.
        if (box) expect_rect(*box, 1104.0f - c.summary_width, 477.6f, 1104.0f, 477.6f + c.summary_height, c.what);
    }
}

struct TextBox {
    const char* what;
    LayoutRect box;
    float line;  // the height its text needs
};

// The comparison is strict, so boxes that merely touch at an edge do not count as overlapping. The
// left column ending at 626 and the right one starting at 654 are therefore never compared for
// height.
bool across(const LayoutRect& a, const LayoutRect& b) { return a.left < b.right && b.left < a.right; }

// Each box holds its line, stays on the main card below the badge, and meets no other box by
// more than the 2 DIPs a label and its value share by design.
void expect_each_text_keeps_its_line(const HeaderLayout& h, const std::vector<TextBox>& boxes, const char* view) {
    for (std::size_t i = 0; i < boxes.size(); ++i) {
        const TextBox& a = boxes[i];
        SCOPED_TRACE(::testing::Message() << view << ", " << a.what);
        // The tolerance keeps a box that is exactly one line high from failing through rounding.
        EXPECT_GE(a.box.height(), a.line - kTolerance);
        EXPECT_GE(a.box.top, h.badge.bottom);
        EXPECT_LE(a.box.bottom, h.main_card.bottom);
        // Starting at i + 1 visits each pair once and never compares a box with itself.
        for (std::size_t j = i + 1; j < boxes.size(); ++j) {
            const TextBox& b = boxes[j];
            if (!across(a.box, b.box)) continue;
            // The result is negative when there is a gap between the boxes, which passes as well.
            // For REFERENCE DPI at 1280 x 720 it is 398.6 - 396.6 = 2, right at the limit.
            const float shared = std::min(a.box.bottom, b.box.bottom) - std::max(a.box.top, b.box.top);
            EXPECT_LE(shared, 2.0f + kTolerance) << "and " << b.what;
        }
    }
}

// At the least window, a short and wide one, the one it opens with and large ones, no label or
// value of either view is drawn over another.
TEST(PageLayout, every_label_and_value_keeps_its_line_at_every_allowed_size) {
    struct Size {
        float width, height;
    };
    // The extremes are combined on purpose: narrow with tall and wide with low, since the width
    // sets the column and inset while the height sets the rows.
    const Size sizes[] = {{640.0f, 360.0f}, {1018.0f, 360.0f}, {2400.0f, 360.0f}, {640.0f, 1500.0f},
                          {1280.0f, 720.0f}, {2400.0f, 1500.0f}};
    for (const Size size : sizes) {
        SCOPED_TRACE(::testing::Message() << size.width << " x " << size.height);
        const HeaderLayout h = page_at(size.width, size.height).header;
        // At these sizes the hint card has to fit as well, unlike on the 200-high target tested
        // above, where it may run over the bottom.
        EXPECT_LE(page_at(size.width, size.height).header.hint_card.bottom, size.height);
        const CalibrationGeometry c = compute_calibration_geometry(h);
        expect_each_text_keeps_its_line(
            h,
            {{"CALIBRATED DPI", c.dpi_label, kLabelLineHeight},
             {"DPI value", c.dpi_value, kValueLineHeight},
             {"CALIBRATION DISTANCE", c.calibration_column.label, kLabelLineHeight},
             {"calibration distance", c.calibration_column.value, kValueLineHeight},
             {"MEASURED DISTANCE", c.measured_column.label, kLabelLineHeight},
             {"measured distance", c.measured_column.value, kValueLineHeight}},
            "calibration");
        // Both views are computed from the same header, so a change to the badge or the main card
        // affects them together and has to satisfy both lists.
        const MeasurementGeometry m = compute_measurement_geometry(h);
        expect_each_text_keeps_its_line(
            h,
            {{"X / HORIZONTAL", m.x_column.label, kLabelLineHeight},
             {"X value", m.x_column.value, kValueLineHeight},
             {"Y / VERTICAL", m.y_column.label, kLabelLineHeight},
             {"Y value", m.y_column.value, kValueLineHeight},
             {"REFERENCE DPI", m.reference_dpi_label, kLabelLineHeight},
             {"reference DPI", m.reference_dpi_value, kInfoLineHeight},
             {"OUTPUT UNIT", m.output_unit_label, kLabelLineHeight},
             {"unit", m.output_unit_value, kInfoLineHeight}},
            "measurement");
    }
}

}  // namespace
}  // namespace vantrel

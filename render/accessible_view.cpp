// Children of the main window's accessible object. Pure; UI thread.
#include "render/accessible_view.h"

#include <algorithm>
#include <cwchar>

#include "core/measurement_math.h"
#include "render/view_texts.h"

namespace vantrel {

namespace {

// Turns the window's mode, texts and page layout into the flat list of named boxes a screen reader
// walks, and finds the box under a point. describe_accessible_view adds children through ChildList
// in reading order: badge, the mode's values, recording key, hint, then the summary. ChildList
// writes straight into the view being built, joining label and value with append and giving the
// pair one box. accessible_child_at searches the finished list and answers with a 1-based child
// number.
LayoutRect unite(const LayoutRect& a, const LayoutRect& b) noexcept {
    return LayoutRect{std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
                      std::max(a.bottom, b.bottom)};
}

// Appends as much of `text` as fits, always leaving the terminator.
void append(AccessibleName& name, std::wstring_view text) noexcept {
    // Needs name.length below kCapacity, or the unsigned subtraction wraps. With a capacity of 160
    // and 155 characters held, room is 4 and a longer text is cut there.
    const std::size_t room = AccessibleName::kCapacity - 1 - name.length;
    const std::size_t n = std::min(room, text.size());
    std::wmemcpy(name.text + name.length, text.data(), n);
    name.length += static_cast<std::uint32_t>(n);
    name.text[name.length] = L'\0';
}

class ChildList {
public:
    explicit ChildList(AccessibleView& view) noexcept : view_(view) {}

    void add(std::wstring_view label, std::wstring_view value, const LayoutRect& box,
             std::wstring_view separator = L", ") noexcept {
        // A child past the eighth is dropped silently. The fullest view uses all eight: badge,
        // four values, key, hint and summary.
        if (view_.count == kMaxAccessibleChildren) {
            return;
        }
        AccessibleChild& child = view_.children[view_.count++];
        append(child.name, label);
        if (!value.empty()) {
            append(child.name, separator);
            append(child.name, value);
        }
        child.box = box;
    }

private:
    AccessibleView& view_;
};

}  // namespace

AccessibleView describe_accessible_view(const AccessibleViewInputs& in) noexcept {
    const MainViewTexts texts = main_view_texts(in.snapshot, in.settings);

    // Without a drawable page every box stays empty.
    const std::optional<PageLayout> laid_out = compute_page_layout(in.width, in.height, in.key_badge_width);
    const bool drawn = laid_out.has_value();
    // The default page only gives the geometry calls below something to work on; box discards
    // their results when nothing is drawn.
    const PageLayout page = laid_out.value_or(PageLayout{});
    const auto box = [drawn](const LayoutRect& a, const LayoutRect& b) noexcept {
        return drawn ? unite(a, b) : LayoutRect{};
    };

    AccessibleView view;
    ChildList list(view);
    view.title = texts.title;
    list.add(texts.badge, {}, box(page.header.badge, page.header.badge));

    // The three or four children added here must match accessible_value_count and directly follow
    // the badge, since kFirstAccessibleValue is 2.
    if (in.snapshot.mode == kCalibrationModeCode) {
        const CalibrationGeometry g = compute_calibration_geometry(page.header);
        list.add(kCalibratedDpiLabel, texts.calibrated_dpi.view(), box(g.dpi_label, g.dpi_value));
        list.add(kCalibrationDistanceLabel, texts.calibration_distance.view(),
                 box(g.calibration_column.label, g.calibration_column.value));
        list.add(kMeasuredDistanceLabel, texts.measured_distance.view(),
                 box(g.measured_column.label, g.measured_column.value));
    } else {
        const MeasurementGeometry g = compute_measurement_geometry(page.header);
        list.add(kXLabel, texts.x.view(), box(g.x_column.label, g.x_column.value));
        list.add(kYLabel, texts.y.view(), box(g.y_column.label, g.y_column.value));
        list.add(kReferenceDpiLabel, texts.reference_dpi.view(), box(g.reference_dpi_label, g.reference_dpi_value));
        list.add(kOutputUnitLabel, texts.unit, box(g.output_unit_label, g.output_unit_value));
    }

    list.add(L"Recording key", in.key_name, box(page.key_badge, page.key_badge));
    // Heading and sentence read as one item, like a sentence on the card.
    list.add(kHintHeading, kHintSentence, box(page.hint_heading, page.hint_sentence), L". ");
    if (!in.summary.empty()) {
        // A page too small to draw keeps every name, this one too.
        const std::optional<LayoutRect> placed =
            drawn ? place_hint_summary(page, in.hint_text) : std::optional<LayoutRect>(LayoutRect{});
        // Null here means a drawn page without room for the summary, so the line is left out; an
        // undrawn page yields an empty box and keeps the name.
        if (placed) {
            list.add(in.summary, {}, *placed);
        }
    }
    return view;
}

std::size_t accessible_child_at(const AccessibleView& view, float x, float y) noexcept {
    // From the last: the summary line lies on the hint card's text boxes.
    for (std::size_t i = view.count; i > 0; --i) {
        const LayoutRect& r = view.children[i - 1].box;
        // Right and bottom edges are outside, so boxes that merely touch share no point and an
        // empty box holds none.
        if (x >= r.left && x < r.right && y >= r.top && y < r.bottom) {
            return i;
        }
    }
    return 0;
}

}  // namespace vantrel

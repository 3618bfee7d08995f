// What a screen reader is told about each view: names and boxes of the children in reading order.
#include "render/accessible_view.h"

#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "render/view_texts.h"

namespace vantrel {
namespace {

// In DIPs. Edges such as 113.4 have no exact float value, so sums that reach them by different
// steps may differ in the last bits.
constexpr float kTolerance = 1e-3f;
const std::wstring kLongKey(63, L'K');
// The hint's heading and its sentence, read as one name. The last test looks for the two parts
// separately, at the start and at the end of that name.
const std::wstring kHintText = L"Start / stop recording. Starting a new recording resets the measurement.";

// One child as a screen reader should get it. Its place in a vector of these is its place in the
// reading order.
struct ExpectedChild {
    std::wstring name;
    LayoutRect box;
};

// The starting point of the cases here: recording off, movement x and y in counts, 800 DPI,
// centimetres, a calibration distance of 10 cm. The mode goes in twice, as a byte in the snapshot
// and as the enum in the settings, and a case that changes one has to change the other.
AccessibleViewInputs inputs(MeasureMode mode, double x, double y) {
    AccessibleViewInputs in;
    in.snapshot.mode = static_cast<std::uint8_t>(mode);
    in.snapshot.total_x = x;
    in.snapshot.total_y = y;
    in.settings = AppSettings{800, OutputUnit::cm, 10, mode, 0x70};
    in.key_name = L"F1";
    in.key_badge_width = 48.0f;
    in.width = 1280.0f;
    in.height = 720.0f;
    return in;
}

// For failure messages only. Characters beyond one byte lose their high bits, so the dash U+2014
// comes out as the control character 0x14.
std::string narrow(const std::wstring& w) { return std::string(w.begin(), w.end()); }

void expect_children(const AccessibleView& view, const std::vector<ExpectedChild>& expected) {
    // Fatal, because the loop below indexes the view's children by the expected count.
    ASSERT_EQ(view.count, expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        // Counts from 1, the same numbering that accessible_child_at returns.
        SCOPED_TRACE("child " + std::to_string(i + 1) + " " + narrow(expected[i].name));
        EXPECT_EQ(std::wstring(view.children[i].name.view()), expected[i].name);
        // The name must also be null-terminated right behind its length. Comparing view() alone
        // would not show a missing terminator, since a view carries its own length.
        EXPECT_EQ(view.children[i].name.text[view.children[i].name.length], L'\0');
        const LayoutRect& r = view.children[i].box;
        EXPECT_NEAR(r.left, expected[i].box.left, kTolerance);
        EXPECT_NEAR(r.top, expected[i].box.top, kTolerance);
        EXPECT_NEAR(r.right, expected[i].box.right, kTolerance);
        EXPECT_NEAR(r.bottom, expected[i].box.bottom, kTolerance);
    }
}

// Boxes at 1280 x 720 DIPs with a 48-DIP key badge.
constexpr LayoutRect kBadge{196.0f, 113.4f, 344.0f, 145.4f};
// As wide as the measured key badge: 178 + 48 = 226. The hint box starts 18 DIPs to the right of
// it, at 244.
constexpr LayoutRect kKey{178.0f, 493.6f, 226.0f, 531.6f};
constexpr LayoutRect kHintBox{244.0f, 477.6f, 1104.0f, 549.6f};
// X and Y share the row as two columns of 430 DIPs with a gap of 28 between them, from 626 to 654.
// The hit test below probes a point on the edge of that gap.
constexpr LayoutRect kX{196.0f, 149.4f, 626.0f, 369.6f};
constexpr LayoutRect kY{654.0f, 149.4f, 1084.0f, 369.6f};
constexpr LayoutRect kReferenceDpi{196.0f, 378.6f, 628.0f, 448.6f};
constexpr LayoutRect kUnit{652.0f, 378.6f, 1084.0f, 448.6f};
// Spans both columns, from the left edge of X to the right edge of Y, since calibration has a
// single large value where measurement has two.
constexpr LayoutRect kCalibratedDpi{196.0f, 151.4f, 1084.0f, 355.6f};
constexpr LayoutRect kCalibrationDistance{196.0f, 362.6f, 626.0f, 449.6f};
constexpr LayoutRect kMeasured{654.0f, 362.6f, 1084.0f, 449.6f};
constexpr LayoutRect kSummaryBox{700.0f, 477.6f, 1104.0f, 503.6f};
// Measured texts that leave the summary room at the end of the hint's title row: it is drawn
// 404 x 26 DIPs, which is kSummaryBox.
constexpr HintTextExtents kRoomyHint{TextExtent{180.0f, 24.0f}, TextExtent{330.0f, 19.0f}, TextExtent{404.0f, 26.0f}};

// Takes the inputs by value and returns the changed copy. The measured text sizes go with the
// summary because they decide whether there is room to draw it.
AccessibleViewInputs with_summary(AccessibleViewInputs in, std::wstring_view summary,
                                  HintTextExtents measured = kRoomyHint) {
    in.summary = summary;
    in.hint_text = measured;
    return in;
}

// A set of inputs with the title and the full list of children expected from it, in order. An
// extra child fails a case just as a missing one does.
struct ViewCase {
    const char* what;
    AccessibleViewInputs in;
    std::wstring title;
    std::vector<ExpectedChild> children;
};

// What the two views read with the default settings before any movement.
std::vector<ExpectedChild> idle_measurement() {
    return {{L"Recording OFF", kBadge},
            {L"X / HORIZONTAL, 0.000 cm", kX},
            {L"Y / VERTICAL, 0.000 cm", kY},
            {L"REFERENCE DPI, 800", kReferenceDpi},
            {L"OUTPUT UNIT, cm", kUnit},
            {L"Recording key, F1", kKey},
            {kHintText, kHintBox}};
}

// With no movement there is no DPI to work out, so the value is a dash rather than 0. The measured
// distance is a plain 0.000, as nothing has to be divided for it.
std::vector<ExpectedChild> idle_calibration() {
    return {{L"Recording OFF", kBadge},
            {L"CALIBRATED DPI, \u2014 DPI", kCalibratedDpi},
            {L"CALIBRATION DISTANCE, 10.000 cm", kCalibrationDistance},
            {L"MEASURED DISTANCE, 0.000 cm", kMeasured},
            {L"Recording key, F1", kKey},
            {kHintText, kHintBox}};
}

// Works on its own copy of the children, so the idle lists can serve both as they are and with a
// summary as the last child.
std::vector<ExpectedChild> followed_by(std::vector<ExpectedChild> children, ExpectedChild last) {
    children.push_back(std::move(last));
    return children;
}

std::vector<ViewCase> view_cases() {
    std::vector<ViewCase> cases;

    cases.push_back({"measurement, default settings", inputs(MeasureMode::measurement, 0, 0),
                     L"Mouse Sensitivity Meter", idle_measurement()});

    // 1600 counts at 800 DPI are 2 inches, or 5.080 cm; -400 counts are half an inch the other
    // way, -1.270 cm. The sign is part of the text that is read.
    ViewCase running{"measurement, a recording's values", inputs(MeasureMode::measurement, 1600, -400),
                     L"Mouse Sensitivity Meter",
                     {{L"Recording ON", kBadge},
                      {L"X / HORIZONTAL, 5.080 cm", kX},
                      {L"Y / VERTICAL, -1.270 cm", kY},
                      {L"REFERENCE DPI, 800", kReferenceDpi},
                      {L"OUTPUT UNIT, cm", kUnit},
                      {L"Recording key, F1", kKey},
                      {kHintText, kHintBox}}};
    // Changes the badge from OFF to ON; the other names follow from the counts and the settings.
    running.in.snapshot.recording = true;
    cases.push_back(running);

    // In raw the counts are shown as they are, with the unit's name and still three decimals. The
    // reference DPI of 1600 is read out but does not scale them.
    ViewCase raw{"measurement in raw counts at 1600 DPI", inputs(MeasureMode::measurement, 37, -11),
                 L"Mouse Sensitivity Meter",
                 {{L"Recording OFF", kBadge},
                  {L"X / HORIZONTAL, 37.000 raw", kX},
                  {L"Y / VERTICAL, -11.000 raw", kY},
                  {L"REFERENCE DPI, 1600", kReferenceDpi},
                  {L"OUTPUT UNIT, raw", kUnit},
                  {L"Recording key, F1", kKey},
                  {kHintText, kHintBox}}};
    raw.in.settings.unit = OutputUnit::raw;
    raw.in.settings.reference_dpi = 1600;
    cases.push_back(raw);

    cases.push_back({"calibration before any movement", inputs(MeasureMode::calibration, 0, 0),
                     L"Mouse DPI Calibration", idle_calibration()});

    // The stroke's length is the square root of 3000² + 4000², 5000 counts. Over the calibration
    // distance of 10 cm, 3.937 inches, that makes 1270 DPI. The measured distance uses the
    // reference DPI instead: 5000 / 800 = 6.25 inches, 15.875 cm.
    cases.push_back({"calibration after a 3-4-5 stroke", inputs(MeasureMode::calibration, 3000, 4000),
                     L"Mouse DPI Calibration",
                     {{L"Recording OFF", kBadge},
                      {L"CALIBRATED DPI, 1270.00 DPI", kCalibratedDpi},
                      {L"CALIBRATION DISTANCE, 10.000 cm", kCalibrationDistance},
                      {L"MEASURED DISTANCE, 15.875 cm", kMeasured},
                      {L"Recording key, F1", kKey},
                      {kHintText, kHintBox}}});

    // The key badge grows with its name, and the hint text moves right with it.
    ViewCase wide{"a long key name", inputs(MeasureMode::measurement, 0, 0), L"Mouse Sensitivity Meter",
                  {{L"Recording OFF", kBadge},
                   {L"X / HORIZONTAL, 0.000 cm", kX},
                   {L"Y / VERTICAL, 0.000 cm", kY},
                   {L"REFERENCE DPI, 800", kReferenceDpi},
                   {L"OUTPUT UNIT, cm", kUnit},
                   {L"Recording key, " + kLongKey, LayoutRect{178.0f, 493.6f, 478.0f, 531.6f}},
                   {kHintText, LayoutRect{496.0f, 477.6f, 1104.0f, 549.6f}}}};
    wide.in.key_name = kLongKey;
    // The name does not set the badge's width, the measured width does: 178 + 300 = 478. The hint
    // box begins 18 DIPs later at 496 and keeps its right edge at 1104, so it gets narrower.
    wide.in.key_badge_width = 300.0f;
    cases.push_back(wide);

    // A view of a string literal, which lives as long as the program, so the cases can be returned
    // from this function with it.
    const std::wstring_view three_passes = L"3 passes \u00b7 X 30.120 \u00b1 0.121 cm";
    cases.push_back({"measurement with the passes summary",
                     with_summary(inputs(MeasureMode::measurement, 0, 0), three_passes), L"Mouse Sensitivity Meter",
                     followed_by(idle_measurement(), {std::wstring(three_passes), kSummaryBox})});

    // Where the frame leaves the line out, so does the reader: here a title reaching the summary.
    HintTextExtents crowded = kRoomyHint;
    // Counted from the hint box's left edge at 244, a title of 500 DIPs ends at 744, beyond the
    // summary's start at 700. The 180 DIPs of the roomy hint end at 424.
    crowded.title.width = 500.0f;
    cases.push_back({"a summary the hint's title would reach is neither drawn nor read",
                     with_summary(inputs(MeasureMode::measurement, 0, 0), three_passes, crowded),
                     L"Mouse Sensitivity Meter", idle_measurement()});

    // The summary's text is read just as it was handed in, in this mode too; its place is the same
    // because the hint box is.
    cases.push_back({"calibration with the passes summary",
                     with_summary(inputs(MeasureMode::calibration, 0, 0), L"1 pass \u00b7 1598.20 DPI"),
                     L"Mouse DPI Calibration",
                     followed_by(idle_calibration(), {L"1 pass \u00b7 1598.20 DPI", kSummaryBox})});
    return cases;
}

// The exact wording, order and boxes are pinned here, against strings written out by hand. The
// last test compares with main_view_texts instead, so a wrong text there would show up here.
TEST(AccessibleView, children_name_what_the_view_draws_and_where) {
    for (const ViewCase& c : view_cases()) {
        SCOPED_TRACE(c.what);
        const AccessibleView view = describe_accessible_view(c.in);
        EXPECT_EQ(std::wstring(view.title), c.title);
        expect_children(view, c.children);
    }
}

TEST(AccessibleView, value_children_follow_the_badge) {
    const AccessibleView measurement = describe_accessible_view(inputs(MeasureMode::measurement, 0, 0));
    // Children are numbered from 1 but stored from 0, hence the - 1 in the index below. Behind the
    // badge at index 0, measurement has four values and so the key at index 5; calibration has
    // three values and the key at index 4.
    const AccessibleView calibration = describe_accessible_view(inputs(MeasureMode::calibration, 0, 0));
    // The last value child is the one before the recording key.
    EXPECT_EQ(std::wstring(measurement.children[kFirstAccessibleValue - 1 +
                                                accessible_value_count(MeasureMode::measurement)]
                               .name.view()),
              L"Recording key, F1");
    EXPECT_EQ(std::wstring(calibration.children[kFirstAccessibleValue - 1 +
                                                accessible_value_count(MeasureMode::calibration)]
                               .name.view()),
              L"Recording key, F1");
}

TEST(AccessibleView, an_empty_summary_or_a_page_too_small_to_draw) {
    // An empty summary adds no child, not even one without a name: the seven are the badge, four
    // values, the key and the hint.
    EXPECT_EQ(describe_accessible_view(with_summary(inputs(MeasureMode::measurement, 0, 0), L"")).count, 7u);

    // Nothing is drawn, so nothing has a place, but the names stay readable.
    AccessibleViewInputs tiny = with_summary(inputs(MeasureMode::measurement, 1600, 0), L"1 pass \u00b7 X 5.080 cm");
    // A page this narrow has room for nothing. The summary still counts as the eighth child,
    // unlike the one left out because the title reaches it on a page that is drawn.
    tiny.width = 1.0f;
    const AccessibleView view = describe_accessible_view(tiny);
    ASSERT_EQ(view.count, 8u);
    EXPECT_EQ(std::wstring(view.children[1].name.view()), L"X / HORIZONTAL, 5.080 cm");
    // Every box has to collapse, the summary's included, so that no child claims an area of a page
    // on which nothing is drawn.
    for (std::size_t i = 0; i < view.count; ++i) {
        EXPECT_EQ(view.children[i].box.width(), 0.0f) << i;
        EXPECT_EQ(view.children[i].box.height(), 0.0f) << i;
    }
}

// The result is the child's number counted from 1, which leaves 0 free to mean that no child lies
// under the point.
TEST(AccessibleView, hit_test_finds_the_child_under_a_point) {
    const AccessibleView view =
        describe_accessible_view(with_summary(inputs(MeasureMode::measurement, 0, 0), L"1 pass \u00b7 X 5.080 cm"));
    struct Case {
        float x, y;
        std::size_t child;
    };
    // The left and top edges belong to a box and the right edge does not, so boxes that touch
    // would not both claim a point. The point 800, 490 lies in the hint box as well as in the
    // summary's; a search that stopped at the first match would answer 7 there instead of 8.
    const Case cases[] = {
        {200.0f, 120.0f, 1},   // badge
        {196.0f, 149.4f, 2},   // X box, top-left corner belongs to it
        {626.0f, 200.0f, 0},   // X box's right edge does not; the gap between the columns
        {900.0f, 300.0f, 3},   // Y
        {300.0f, 420.0f, 4},   // reference DPI
        {1000.0f, 440.0f, 5},  // unit
        {200.0f, 500.0f, 6},   // key badge
        {300.0f, 520.0f, 7},   // hint sentence
        {800.0f, 490.0f, 8},   // the summary, drawn on the hint's row, is what lies on top there
        {10.0f, 10.0f, 0},     // page margin
        {640.0f, 40.0f, 0},    // title
    };
    for (const Case& c : cases) {
        EXPECT_EQ(accessible_child_at(view, c.x, c.y), c.child) << c.x << ", " << c.y;
    }
}

// The view draws the texts of main_view_texts; each one it draws, a screen reader hears, its value
// in the same child as its label.
TEST(AccessibleView, every_text_the_view_draws_is_read_out) {
    struct State {
        const char* what;
        double x, y;
        bool recording;
    };
    const State states[] = {{"empty", 0, 0, false}, {"recording", 1600, -400, true}, {"stopped", -37, 12345, false}};
    // One text as drawn: the label must begin a child's name and the value must end it. The badge
    // and the summary have no second part, so their value stays empty.
    struct Labelled {
        std::wstring_view label;
        std::wstring_view value;
    };
    const std::wstring_view summary = L"2 passes \u00b7 X 30.120 \u00b1 0.121 cm";
    // Goes through every pairing of 2 modes, 6 units and 3 states, 36 views in all, each with a
    // summary that has room to be drawn.
    for (const MeasureMode mode : {MeasureMode::measurement, MeasureMode::calibration}) {
        for (const OutputUnit unit : {OutputUnit::raw, OutputUnit::inch, OutputUnit::mm, OutputUnit::cm,
                                      OutputUnit::dm, OutputUnit::m}) {
            for (const State& state : states) {
                AccessibleViewInputs in = with_summary(inputs(mode, state.x, state.y), summary);
                in.snapshot.recording = state.recording;
                in.settings.unit = unit;
                in.settings.reference_dpi = 1600;
                SCOPED_TRACE(std::string(state.what) + ", mode " + std::to_string(static_cast<int>(mode)) +
                             ", unit " + std::to_string(static_cast<int>(unit)));
                // The entries of drawn below are views of texts and inputs held elsewhere, so
                // texts and in have to stay alive and unchanged until the loops at the end are
                // done.
                const MainViewTexts texts = main_view_texts(in.snapshot, in.settings);
                // The view's values must stand first in both lists, because the check after the
                // title takes the first accessible_value_count entries for them. The rest may
                // stand in any order, as each is searched for among all children.
                const std::vector<Labelled> drawn =
                    mode == MeasureMode::calibration
                        ? std::vector<Labelled>{{kCalibratedDpiLabel, texts.calibrated_dpi.view()},
                                                {kCalibrationDistanceLabel, texts.calibration_distance.view()},
                                                {kMeasuredDistanceLabel, texts.measured_distance.view()},
                                                {texts.badge, {}},
                                                {L"Recording key", in.key_name},
                                                {kHintHeading, kHintSentence},
                                                {summary, {}}}
                        : std::vector<Labelled>{{kXLabel, texts.x.view()},
                                                {kYLabel, texts.y.view()},
                                                {kReferenceDpiLabel, texts.reference_dpi.view()},
                                                {kOutputUnitLabel, texts.unit},
                                                {texts.badge, {}},
                                                {L"Recording key", in.key_name},
                                                {kHintHeading, kHintSentence},
                                                {summary, {}}};
                const AccessibleView view = describe_accessible_view(in);
                EXPECT_EQ(view.title, texts.title);
                // The view's values come first and have a text in each of these states.
                for (std::size_t v = 0; v < accessible_value_count(mode); ++v) {
                    // Guards the search below: every name ends with an empty string, so a value
                    // that came out empty would pass there unnoticed.
                    EXPECT_FALSE(drawn[v].value.empty()) << v;
                }
                for (const Labelled& text : drawn) {
                    EXPECT_FALSE(text.label.empty());
                    bool heard = false;
                    for (std::size_t i = 0; i < view.count; ++i) {
                        const std::wstring_view name = view.children[i].name.view();
                        // Both ends are tested on the same name. A label in one child with its
                        // value in another does not count, since a screen reader would then read
                        // them apart.
                        heard = heard || (name.starts_with(text.label) && name.ends_with(text.value));
                    }
                    EXPECT_TRUE(heard) << narrow(std::wstring(text.label)) << " " << narrow(std::wstring(text.value));
                }
            }
        }
    }
}

}  // namespace
}  // namespace vantrel

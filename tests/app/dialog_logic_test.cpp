// Placement of a dialog over its owner and the custom dialogs' entry rules.
#include "app/dialog_logic.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <iterator>
#include <optional>
#include <string>

namespace vantrel {
namespace {

// Rectangles list left, top, right, bottom, and expected is the dialog's top-left corner. Owners
// and work areas may have negative coordinates, as a monitor left of the main one does.
struct PlacementCase {
    const char* name;
    ScreenRect dialog;
    ScreenRect owner;
    ScreenRect work_area;
    ScreenPoint expected;
};

// Work area 0,0 - 1600,960 (a taskbar below) unless the case says otherwise.
const PlacementCase kPlacementCases[] = {
    {"centred_inside_the_work_area", {0, 0, 400, 200}, {100, 100, 900, 700}, {0, 0, 1600, 960}, {300, 300}},
    {"odd_difference_truncates", {0, 0, 401, 201}, {100, 100, 900, 700}, {0, 0, 1600, 960}, {299, 299}},
    {"negative_odd_difference_truncates_toward_zero", {0, 0, 301, 301}, {0, 0, 300, 300}, {-500, -500, 1600, 960},
     {0, 0}},
    {"owner_beyond_the_right_edge_is_flush_right", {0, 0, 400, 200}, {1400, 100, 2200, 700}, {0, 0, 1600, 960},
     {1200, 300}},
    {"owner_partly_above_the_monitor_is_flush_top", {0, 0, 400, 200}, {100, -600, 900, 0}, {0, 0, 1600, 960},
     {300, 0}},
    {"owner_beyond_the_left_edge_is_flush_left", {0, 0, 400, 200}, {-700, 100, 100, 700}, {0, 0, 1600, 960},
     {0, 300}},
    {"owner_below_the_work_area_is_flush_bottom", {0, 0, 400, 200}, {100, 900, 900, 1500}, {0, 0, 1600, 960},
     {300, 760}},
    {"dialog_wider_than_the_work_area_sits_at_its_left_edge", {0, 0, 2000, 200}, {100, 100, 900, 700},
     {0, 0, 1600, 960}, {0, 300}},
    {"dialog_taller_than_the_work_area_sits_at_its_top_edge", {0, 0, 400, 1200}, {100, 100, 900, 700},
     {0, 0, 1600, 960}, {300, 0}},
    {"second_monitor_to_the_left", {0, 0, 400, 200}, {-1900, 100, -1100, 700}, {-1920, 0, 0, 1040},
     {-1700, 300}},
    {"second_monitor_owner_across_its_right_edge", {0, 0, 400, 200}, {-300, 100, 500, 700}, {-1920, 0, 0, 1040},
     {-400, 300}},
};

TEST(DialogPlacement, centres_over_the_owner_and_keeps_inside_the_work_area) {
    for (const PlacementCase& c : kPlacementCases) {
        SCOPED_TRACE(c.name);
        // Half the difference in size is added to the owner's corner: for the first case 100 +
        // (800 - 400) / 2 = 300 across and 100 + (600 - 200) / 2 = 300 down. A dialog 401 wide
        // gives 399 / 2 = 199, so 299.
        const ScreenPoint centred = centre_over_owner(c.dialog, c.owner);
        // The second step takes a corner and a size. An owner at 1400 centres the dialog at 1600,
        // which is pulled back to 1600 - 400 = 1200. A dialog 2000 wide would be pulled to -400,
        // but the left edge wins and it stays at 0, so its start remains visible.
        const ScreenPoint placed = keep_inside_work_area(centred, c.dialog.right - c.dialog.left,
                                                         c.dialog.bottom - c.dialog.top, c.work_area);
        EXPECT_EQ(placed, c.expected);
    }
}

// 3000 + (800 - 400) / 2 = 3200 across and -900 + (600 - 200) / 2 = -700 down.
TEST(DialogPlacement, centred_position_stands_without_a_work_area) {
    // The owner reaches far beyond any screen; without monitor information nothing clamps it.
    EXPECT_EQ(centre_over_owner({0, 0, 400, 200}, {3000, -900, 3800, -300}), (ScreenPoint{3200, -700}));
}

TEST(DialogPlacement, extreme_rectangles_do_not_overflow) {
    // The owner is as large as the dialog, so the answer is the owner's own corner. Adding its
    // left and right edges to find the middle would already exceed 32 bits.
    const ScreenPoint centred = centre_over_owner({0, 0, 10, 10}, {INT32_MAX - 10, INT32_MAX - 10, INT32_MAX, INT32_MAX});
    EXPECT_EQ(centred, (ScreenPoint{INT32_MAX - 10, INT32_MAX - 10}));
    // Adding the height of 100 to INT32_MAX would wrap if done in 32 bits. The expected corner is
    // the work area's left edge, 0, and 960 - 100 = 860.
    const ScreenPoint placed = keep_inside_work_area({INT32_MIN, INT32_MAX}, 100, 100, {0, 0, 1600, 960});
    EXPECT_EQ(placed, (ScreenPoint{0, 860}));
}

// A 500 x 400 window opened beside its owner, whose values (keep_clear) fill most of it.
TEST(BesidePlacement, right_else_left_else_below_else_where_it_covers_least) {
    // The expected corner follows from the first side with room for the whole 500 x 400 window.
    // Only when no side has it may the window cover the owner, and then keep_clear decides where.
    struct Case {
        const char* name;
        ScreenRect owner;
        ScreenRect keep_clear;
        ScreenRect work_area;
        ScreenPoint expected;
    };
    const ScreenRect work{0, 0, 1600, 960};
    const Case cases[] = {
        {"room on the right", {0, 0, 800, 600}, {20, 80, 780, 560}, work, {800, 0}},
        {"right, moved up to stay inside", {0, 600, 800, 960}, {20, 680, 780, 940}, work, {800, 560}},
        {"owner off the left edge, room on the right", {-300, 100, 500, 700}, {-280, 180, 480, 680}, work,
         {500, 100}},
        {"at the right edge: left", {1000, 100, 1600, 700}, {1020, 180, 1580, 680}, work, {500, 100}},
        {"left, moved down to stay inside", {900, -200, 1600, 500}, {920, -120, 1580, 480}, work, {400, 0}},
        {"full width at the top: below", {0, 0, 1600, 500}, {20, 80, 1580, 480}, work, {0, 500}},
        {"full width at the bottom: above", {0, 500, 1600, 960}, {20, 580, 1580, 940}, work, {0, 100}},
        {"maximized: below the values", {0, 0, 1600, 960}, {60, 100, 1540, 500}, work, {0, 560}},
        {"maximized, values to the bottom: least on them", {0, 0, 1600, 960}, {60, 100, 1540, 700}, work,
         {0, 560}},
        {"centred, values on its left: at the right edge", {300, 0, 1300, 960}, {300, 0, 700, 960}, work, {1100, 0}},
        {"a monitor to the left", {-1900, 100, -1400, 700}, {-1880, 180, -1420, 680}, {-1920, 0, 0, 1040},
         {-1400, 100}},
        {"a tall work area: below", {0, 0, 1080, 1000}, {20, 80, 1060, 980}, {0, 0, 1080, 1900}, {0, 1000}},
    };
    // With the owner ending at 800, 800 + 500 fits within 1600, so the right side is taken. An
    // owner from 1000 to 1600 leaves 1000 - 500 = 500 on the left. A maximized owner leaves no
    // side: the corner 960 - 400 = 560 clears values ending at 500, and covers only 140 rows of
    // those ending at 700.
    for (const Case& c : cases) {
        EXPECT_EQ(place_beside_owner(500, 400, c.owner, c.keep_clear, c.work_area), c.expected) << c.name;
    }
}

TEST(ResultsQuestions, clear_always_asks_and_delete_asks_for_more_than_one) {
    // An empty question means there is nothing to ask. Clearing a single pass still asks, while
    // deleting a single selected one does not; the wording changes between one and more.
    struct Case {
        Removal removal;
        std::size_t count;
        std::optional<std::wstring> question;
    };
    const Case cases[] = {
        {Removal::clear_all, 0, std::nullopt},
        {Removal::clear_all, 1, L"Remove the pass?"},
        {Removal::clear_all, 2, L"Remove all 2 passes?"},
        {Removal::clear_all, 100, L"Remove all 100 passes?"},
        {Removal::delete_selected, 0, std::nullopt},
        {Removal::delete_selected, 1, std::nullopt},
        {Removal::delete_selected, 2, L"Remove the 2 selected passes?"},
        {Removal::delete_selected, 37, L"Remove the 37 selected passes?"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(removal_question(c.removal, c.count), c.question)
            << static_cast<int>(c.removal) << " " << c.count;
    }
}

// The system's reason arrives with a line end, and sometimes a space before it; both are cut
// before the text is put in the box. An empty reason leaves the first sentence alone, without an
// empty paragraph after it.
TEST(ResultsQuestions, export_error_names_the_file_and_the_reason) {
    EXPECT_EQ(export_error_text(L"C:\\data\\passes.csv", L"Access denied.\r\n"),
              L"Vantrel could not write C:\\data\\passes.csv.\r\n\r\nAccess denied.");
    EXPECT_EQ(export_error_text(L"D:\\p.csv", L"The process cannot access the file. \r\n"),
              L"Vantrel could not write D:\\p.csv.\r\n\r\nThe process cannot access the file.");
    EXPECT_EQ(export_error_text(L"D:\\p.csv", L""), L"Vantrel could not write D:\\p.csv.");
}

TEST(ResultsQuestions, open_session_error_names_the_file_the_line_and_what_was_wrong) {
    // Which inputs reach the text depends on the fault: line and what appear only for a damaged
    // file, system only for an unreadable one. Each text still ends by saying that no pass was
    // added.
    struct Case {
        OpenFault fault;
        std::size_t line;
        const char* what;
        const wchar_t* system;
        const wchar_t* expected;
    };
    const Case cases[] = {
        {OpenFault::damaged, 12, "time runs backwards", L"",
         L"Vantrel could not open C:\\s.vtsession: line 12: time runs backwards.\r\n\r\nNo pass of it was added."},
        {OpenFault::not_session, 1, "", L"",
         L"Vantrel could not open C:\\s.vtsession: it is not a Vantrel session file.\r\n\r\nNo pass of it was added."},
        {OpenFault::newer, 1, "", L"",
         L"Vantrel could not open C:\\s.vtsession: it was saved by a newer version of Vantrel.\r\n\r\nNo pass of it "
         L"was added."},
        {OpenFault::unreadable, 0, "", L"Access denied.\r\n",
         L"Vantrel could not open C:\\s.vtsession.\r\n\r\nAccess denied.\r\n\r\nNo pass of it was added."},
        // A byte the reader quotes from the file never reaches the box as something else.
        {OpenFault::damaged, 3, "bad \xC3\xA9", L"",
         L"Vantrel could not open C:\\s.vtsession: line 3: bad ??.\r\n\r\nNo pass of it was added."},
    };
    for (const Case& c : cases) {
        // In the last case the two bytes C3 A9 come out as two question marks: each byte outside
        // ASCII is replaced on its own, not decoded as one character.
        EXPECT_EQ(open_session_error_text(L"C:\\s.vtsession", c.fault, c.line, c.what, c.system), c.expected);
    }
}

// Zero gives no text at all, one gets the singular sentence without a number, and more are
// counted. The limit is written with a thousands separator, 1000 as 1,000.
TEST(ResultsQuestions, passes_left_out_of_an_opened_file_are_counted_once_any_are) {
    EXPECT_EQ(left_out_text(0, 1000), std::nullopt);
    EXPECT_EQ(left_out_text(1, 1000), L"The oldest pass of the file was left out: Vantrel keeps the last 1,000 passes.");
    EXPECT_EQ(left_out_text(250, 1000),
              L"The 250 oldest passes of the file were left out: Vantrel keeps the last 1,000 passes.");
}

// An expected value of nullopt means the text is refused.
struct EntryCase {
    const wchar_t* text;
    std::optional<std::int32_t> expected;
};

// Leading zeros are allowed but count toward the length, so 0800 is 800 while 0000800 is refused.
// Signs, spaces and digits of other scripts are refused, not skipped or converted.
const EntryCase kReferenceDpiCases[] = {
    {L"1", 1},
    {L"999999", 999999},
    {L"0800", 800},
    {L"800", 800},
    {L"000001", 1},
    {L"0", std::nullopt},
    {L"000000", std::nullopt},
    {L"1000000", std::nullopt},
    {L"0000800", std::nullopt},  // seven characters, though the value is in range
    {L"", std::nullopt},
    {L"-5", std::nullopt},
    {L"+5", std::nullopt},
    {L" 800", std::nullopt},
    {L"800 ", std::nullopt},
    {L"8 00", std::nullopt},
    {L"80.0", std::nullopt},
    {L"12a", std::nullopt},
    {L"\xFF18\xFF10\xFF10", std::nullopt},  // full-width digits, as pasted text may bring
    {L"\x0668\x0660\x0660", std::nullopt},  // Arabic-Indic digits
};

// Length and value are separate tests: 0009 has an allowed length but the value 9, and 01000 has
// the allowed value 1000 but five characters.
const EntryCase kCalibrationDistanceCases[] = {
    {L"10", 10},
    {L"1000", 1000},
    {L"0010", 10},
    {L"25", 25},
    {L"9", std::nullopt},
    {L"1001", std::nullopt},
    {L"0009", std::nullopt},
    {L"01000", std::nullopt},  // five characters
    {L"", std::nullopt},
    {L"0", std::nullopt},
    {L"1e3", std::nullopt},
};

void check_entries(const EntryCase* begin, const EntryCase* end, const EntryRule& rule) {
    for (const EntryCase* c = begin; c != end; ++c) {
        const std::wstring text = c->text;
        // Each wide character is cut to one byte for the trace only; the parser below still gets
        // the full text.
        SCOPED_TRACE(std::string(text.begin(), text.end()));
        EXPECT_EQ(parse_custom_entry(text, rule), c->expected);
    }
}

TEST(CustomEntry, reference_dpi_accepts_one_to_six_digits_from_1_to_999999) {
    check_entries(std::begin(kReferenceDpiCases), std::end(kReferenceDpiCases), kReferenceDpiEntry);
}

TEST(CustomEntry, calibration_distance_accepts_one_to_four_digits_from_10_to_1000) {
    check_entries(std::begin(kCalibrationDistanceCases), std::end(kCalibrationDistanceCases),
                  kCalibrationDistanceEntry);
}

TEST(CustomEntry, reads_only_the_characters_in_the_view) {
    // The dialog reads into a zero-filled buffer and passes the returned count.
    const wchar_t buffer[8] = {L'4', L'2', L'0', L'0', L'0', L'0', L'0', L'\0'};
    // The characters behind the view are digits too, so a parser that ran past its end would read
    // 4200000 instead of 42. The view of all seven is refused.
    EXPECT_EQ(parse_custom_entry(std::wstring_view(buffer, 2), kReferenceDpiEntry), 42);
    EXPECT_EQ(parse_custom_entry(std::wstring_view(buffer, 7), kReferenceDpiEntry), std::nullopt);
}

}  // namespace
}  // namespace vantrel

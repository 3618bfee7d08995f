/*
 * Checks how counts become distances and DPI figures, and how those become text. Most tests give
 * counts, a DPI and a unit to the formatting functions and compare the whole text; a few call the
 * conversions directly and compare doubles exactly, since the order of the operations decides the
 * last bit. The helpers at the top check each text's terminator and length before it is compared.
 * Values that cannot be shown must give an empty text with no value, not a shortened number. The
 * last fixture changes the C locale of the whole process and has to put it back.
 */
#include "core/measurement_math.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <clocale>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>

namespace vantrel {
namespace {

// In the order of the unit codes 0 to 5; the zero band test also uses the code of each unit as an
// index into its own list of factors.
constexpr OutputUnit kAllUnits[] = {OutputUnit::raw, OutputUnit::inch, OutputUnit::mm,
                                    OutputUnit::cm,  OutputUnit::dm,   OutputUnit::m};

// Lets the expected texts be written as plain literals. It copies byte by byte, so it is right for
// ASCII only; texts with an em dash are given as wide literals instead.
std::wstring widen(const char* ascii) {
    std::wstring out;
    while (*ascii != '\0') out.push_back(static_cast<wchar_t>(*ascii++));
    return out;
}

// Every produced text: zero-terminated at its length, exactly one space, within capacity.
template <std::size_t Capacity>
void expect_well_formed(const FixedText<Capacity>& t) {
    // ASSERT, because the next line reads text at this length and must stay inside the array.
    // Comparing wcslen with length also catches a zero in the middle of the text.
    ASSERT_LT(t.length, Capacity);
    EXPECT_EQ(t.text[t.length], L'\0');
    EXPECT_EQ(std::wcslen(t.c_str()), t.length);
}

// Copies the text out for comparison after checking its form. A failed ASSERT in the helper
// returns from the helper only, so the copy is still made and the caller's comparison still
// reports.
template <std::size_t Capacity>
std::wstring text_of(const FixedText<Capacity>& t) {
    expect_well_formed(t);
    return std::wstring(t.view());
}

// An absent value has to look empty in each way a caller may read it: by has_value, by its length
// and as a zero-terminated string.
template <std::size_t Capacity>
void expect_no_value(const FixedText<Capacity>& t) {
    EXPECT_FALSE(t.has_value());
    EXPECT_EQ(t.length, 0u);
    EXPECT_EQ(t.text[0], L'\0');
}

struct DistanceCase {
    double counts;
    std::int32_t dpi;
    OutputUnit unit;
    const char* text;
};

// Runs a list of cases and, besides the text itself, demands a single space, the one between
// number and unit; a grouping space in the digits would be caught here.
void check_distances(const DistanceCase* cases, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i) {
        const DistanceCase& c = cases[i];
        const DistanceText t = format_distance(c.counts, c.dpi, c.unit);
        EXPECT_EQ(text_of(t), widen(c.text))
            << "counts " << c.counts << " dpi " << c.dpi << " unit " << int(c.unit);
        EXPECT_EQ(std::count(t.text, t.text + t.length, L' '), 1);
    }
}

TEST(UnitLabel, names_every_unit_and_reads_raw_above_five) {
    const struct {
        std::uint8_t code;
        const wchar_t* label;
    } cases[] = {{0, L"raw"}, {1, L"inch"}, {2, L"mm"}, {3, L"cm"},   {4, L"dm"},
                 {5, L"m"},   {6, L"raw"},  {9, L"raw"}, {255, L"raw"}};
    for (const auto& c : cases) {
        const std::wstring_view label = unit_label(static_cast<OutputUnit>(c.code));
        EXPECT_EQ(label, c.label) << int(c.code);
        // Reads one place past the view, which is allowed only because the labels are
        // zero-terminated literals; a label cut out of a longer string would fail.
        EXPECT_EQ(label.data()[label.size()], L'\0') << "labels are zero-terminated";
    }
}

TEST(FormatDistance, four_thousand_counts_at_800_dpi_in_every_unit) {
    // 4000 / 800 is 5 inches, and 5 x 25.4 is 127 mm; the remaining metric rows move the decimal
    // point. Raw ignores the DPI.
    const DistanceCase cases[] = {
        {4000, 800, OutputUnit::raw, "4000.000 raw"}, {4000, 800, OutputUnit::inch, "5.000 inch"},
        {4000, 800, OutputUnit::mm, "127.000 mm"},    {4000, 800, OutputUnit::cm, "12.700 cm"},
        {4000, 800, OutputUnit::dm, "1.270 dm"},      {4000, 800, OutputUnit::m, "0.127 m"},
    };
    check_distances(cases, std::size(cases));
}

// A pass's own calibrated DPI need not be whole; cut to 1562 it would read 2.561 inch.
TEST(FormatDistance, at_a_dpi_that_is_not_whole) {
    const struct {
        OutputUnit unit;
        const wchar_t* text;
    } cases[] = {
        {OutputUnit::raw, L"4000.000 raw"}, {OutputUnit::inch, L"2.560 inch"}, {OutputUnit::mm, L"65.024 mm"},
        {OutputUnit::cm, L"6.502 cm"},      {OutputUnit::dm, L"0.650 dm"},     {OutputUnit::m, L"0.065 m"},
    };
    for (const auto& c : cases) EXPECT_EQ(text_of(format_distance(4000.0, 1562.5, c.unit)), c.text) << c.text;
}

TEST(FormatDistance, one_negative_count_shows_sign_only_outside_zero_band) {
    // -1 / 800 is -0.00125 inch, which keeps its sign. In dm it is -0.0003175, less than half of
    // the last decimal, so it is set to zero before formatting and the minus sign goes with it.
    const DistanceCase cases[] = {
        {-1, 800, OutputUnit::raw, "-1.000 raw"}, {-1, 800, OutputUnit::inch, "-0.001 inch"},
        {-1, 800, OutputUnit::mm, "-0.032 mm"},   {-1, 800, OutputUnit::cm, "-0.003 cm"},
        {-1, 800, OutputUnit::dm, "0.000 dm"},    {-1, 800, OutputUnit::m, "0.000 m"},
    };
    check_distances(cases, std::size(cases));
}

TEST(FormatDistance, zero_totals_read_zero_in_every_unit) {
    for (OutputUnit u : kAllUnits) {
        EXPECT_EQ(text_of(format_distance(0.0, 800, u)), L"0.000 " + std::wstring(unit_label(u)));
        EXPECT_EQ(text_of(format_distance(-0.0, 800, u)), L"0.000 " + std::wstring(unit_label(u)));
    }
}

// A code outside the enumeration is treated as raw throughout: the counts pass unchanged, the
// label reads raw, and the zero band still applies, as -0.0004 shows.
TEST(FormatDistance, unit_code_nine_shows_counts_labelled_raw) {
    const DistanceCase cases[] = {
        {4000, 800, static_cast<OutputUnit>(9), "4000.000 raw"},
        {-1, 800, static_cast<OutputUnit>(9), "-1.000 raw"},
        {-0.0004, 800, static_cast<OutputUnit>(9), "0.000 raw"},
    };
    check_distances(cases, std::size(cases));
    EXPECT_EQ(counts_to_unit(4000, 800, static_cast<OutputUnit>(9)), 4000.0);
}

TEST(FormatDistance, calibration_distance_of_10_cm_at_800_dpi_in_every_unit) {
    const double counts = calibration_distance_counts(10, 800);
    EXPECT_NEAR(counts, 3149.6063, 1e-4);
    const DistanceCase cases[] = {
        {counts, 800, OutputUnit::raw, "3149.606 raw"}, {counts, 800, OutputUnit::inch, "3.937 inch"},
        {counts, 800, OutputUnit::mm, "100.000 mm"},    {counts, 800, OutputUnit::cm, "10.000 cm"},
        {counts, 800, OutputUnit::dm, "1.000 dm"},      {counts, 800, OutputUnit::m, "0.100 m"},
    };
    check_distances(cases, std::size(cases));
}

TEST(FormatDistance, fifty_cm_a_hair_below_fifty_still_reads_50_000) {
    const double counts = calibration_distance_counts(50, 800);
    const double cm = counts_to_unit(counts, 800, OutputUnit::cm);
    // Makes sure the case is still worth testing: the value really is below 50, so a text made by
    // cutting off decimals would read 49.999.
    EXPECT_LT(cm, 50.0) << "the conversion chain lands just below 50";
    EXPECT_GT(cm, 49.9999999);
    EXPECT_EQ(text_of(format_distance(counts, 800, OutputUnit::cm)), L"50.000 cm");
}

TEST(CalibrationDistanceCounts, multiplies_inches_per_cm_first_then_dpi) {
    // (d x 1/2.54) x D in that order; other orders can differ in the last bit.
    const struct {
        std::int32_t cm;
        std::int32_t dpi;
    } cases[] = {{10, 800}, {50, 800}, {1000, 999999}, {37, 1600}, {10, 1}};
    for (const auto& c : cases) {
        // Repeats the order of operations with 1/2.54 as a constant. EXPECT_EQ allows no tolerance
        // here, so even a rearrangement that is equal on paper can fail.
        const double expected = (static_cast<double>(c.cm) * 0.39370078740157477) * static_cast<double>(c.dpi);
        EXPECT_EQ(calibration_distance_counts(c.cm, c.dpi), expected) << c.cm << " cm at " << c.dpi;
    }
}

TEST(CountsToUnit, divides_by_dpi_before_applying_the_unit_factor) {
    for (double counts : {1.0, 7.0, 4000.0, -12345.0, 3149.6062992125981}) {
        for (std::int32_t dpi : {1, 3, 800, 999999}) {
            const double inches = counts / static_cast<double>(dpi);
            const struct {
                OutputUnit unit;
                double value;
            } cases[] = {{OutputUnit::inch, inches},       {OutputUnit::mm, inches * 25.4},
                         {OutputUnit::cm, inches * 2.54},  {OutputUnit::dm, inches * 0.254},
                         {OutputUnit::m, inches * 0.0254}, {OutputUnit::raw, counts}};
            for (const auto& c : cases) {
                // The expected value needs the same band as the function: 1 count at 999999 DPI is
                // about 0.000001 inch, which is returned as zero and not as the tiny quotient.
                const double band = std::fabs(c.value) < 0.0005 ? 0.0 : c.value;
                EXPECT_EQ(counts_to_unit(counts, dpi, c.unit), band)
                    << counts << " at " << dpi << " unit " << int(c.unit);
            }
        }
    }
}

TEST(ZeroBand, values_strictly_inside_the_band_become_positive_zero_in_every_unit) {
    // Counts chosen so the unit value is near the given target at 800 DPI.
    const double factor[] = {0.0, 1.0, 25.4, 2.54, 0.254, 0.0254};
    const struct {
        double target;
        bool zero;
    } cases[] = {{-0.0004, true}, {-0.00049, true}, {0.00049, true}, {-0.0006, false}, {0.0006, false}};
    for (OutputUnit u : kAllUnits) {
        const double f = factor[static_cast<int>(u)];
        for (const auto& c : cases) {
            // The conversion run backwards: for 0.0006 mm it gives 0.0006 / 25.4 x 800, about
            // 0.019 counts. The targets keep clear of 0.0005 itself, because this round trip may
            // land a bit to either side; the exact edge is tested in raw below.
            const double counts = f == 0.0 ? c.target : c.target / f * 800.0;
            const double value = counts_to_unit(counts, 800, u);
            if (c.zero) {
                EXPECT_EQ(value, 0.0) << c.target << " " << int(u);
                // -0.0 compares equal to 0.0, so only the sign bit shows that a small negative
                // value has lost its sign.
                EXPECT_FALSE(std::signbit(value)) << c.target << " " << int(u);
            } else {
                EXPECT_NE(value, 0.0) << c.target << " " << int(u);
            }
        }
    }
}

TEST(ZeroBand, edges_of_the_band_in_raw) {
    // The largest double below 0.0005. Together with 0.0005 itself it pins the edge: this one
    // becomes zero, while 0.0005 is kept and rounds to 0.001.
    const double just_inside = std::nextafter(0.0005, 0.0);
    const DistanceCase cases[] = {
        {-0.0004, 800, OutputUnit::raw, "0.000 raw"},
        {-0.0005, 800, OutputUnit::raw, "-0.001 raw"},  // -0.0005 as a double lies just beyond the band
        {0.0005, 800, OutputUnit::raw, "0.001 raw"},
        {-just_inside, 800, OutputUnit::raw, "0.000 raw"},
        {just_inside, 800, OutputUnit::raw, "0.000 raw"},
        {-std::numeric_limits<double>::denorm_min(), 800, OutputUnit::raw, "0.000 raw"},
    };
    check_distances(cases, std::size(cases));
    EXPECT_EQ(counts_to_unit(-0.0005, 800, OutputUnit::raw), -0.0005);
    EXPECT_EQ(counts_to_unit(0.0005, 800, OutputUnit::raw), 0.0005);
}

TEST(ZeroBand, no_distance_text_ever_reads_negative_zero) {
    for (OutputUnit u : kAllUnits) {
        for (std::int32_t dpi : {1, 800, 999999}) {
            for (int k = 0; k <= 4000; ++k) {
                // Walks down from zero in steps fine enough to land several times in the band,
                // ending at -0.5 counts. At 999999 DPI such counts would vanish in most units, so
                // the steps are 4000 times as large and end at -2000.
                const double counts = -static_cast<double>(k) * 0.000125 * (dpi == 999999 ? 4000.0 : 1.0);
                const DistanceText t = format_distance(counts, dpi, u);
                ASSERT_TRUE(t.has_value());
                const std::wstring s(t.view());
                // rfind with position 0 looks only at the start of the text, so this asks whether
                // it begins with "-0.000 ".
                ASSERT_NE(s.rfind(L"-0.000 ", 0), 0u) << s << " from " << counts << " at " << dpi;
            }
        }
    }
}

TEST(FormatDistance, rounds_the_exact_binary_value_half_to_even) {
    // 0.0625 can be stored exactly and lies midway between 0.062 and 0.063, so the even last digit
    // wins; 0.1875 goes up to 0.188 by the same rule. 9.9996 shows the carry into a new integer
    // digit.
    const DistanceCase cases[] = {
        {0.0625, 800, OutputUnit::raw, "0.062 raw"},    // exact tie: even neighbour
        {0.1875, 800, OutputUnit::raw, "0.188 raw"},    // exact tie: even neighbour
        {1.0005, 800, OutputUnit::raw, "1.000 raw"},    // 1.0005 is stored a little below the tie
        {2.675, 800, OutputUnit::raw, "2.675 raw"},
        {-2.0625, 800, OutputUnit::raw, "-2.062 raw"},
        {123456789.125, 800, OutputUnit::raw, "123456789.125 raw"},
        {9.9996, 800, OutputUnit::raw, "10.000 raw"},
    };
    check_distances(cases, std::size(cases));
}

TEST(FormatDistance, text_that_would_not_fit_is_no_value_not_a_truncated_number) {
    // 2e118 has 119 integer digits: "<119 digits>.000 raw" is exactly 127 characters.
    const DistanceText fits = format_distance(2e118, 800, OutputUnit::raw);
    ASSERT_TRUE(fits.has_value());
    EXPECT_EQ(fits.length, 127u);
    expect_well_formed(fits);
    // Checks only that the first 119 characters are digits: 2e118 is not exact as a double, so the
    // later ones are not zeros. With ".000" and " raw" they make 127, and the terminator fills the
    // last place.
    EXPECT_TRUE(std::all_of(fits.text, fits.text + 119, [](wchar_t ch) { return ch >= L'0' && ch <= L'9'; }));
    EXPECT_EQ(fits.view().substr(119), L".000 raw");

    expect_no_value(format_distance(-2e118, 800, OutputUnit::raw));  // the sign makes it 128
    expect_no_value(format_distance(2e119, 800, OutputUnit::raw));
    expect_no_value(format_distance(1e200, 800, OutputUnit::raw));
    expect_no_value(format_distance(-1e200, 800, OutputUnit::raw));
    expect_no_value(format_distance(std::numeric_limits<double>::max(), 800, OutputUnit::raw));
    expect_no_value(format_distance(1e200, 1, OutputUnit::mm));
}

TEST(FormatDistance, values_that_are_not_numbers_give_no_value) {
    // Tried in each unit, because raw skips the division and the factor that the others apply;
    // infinity and NaN have to be refused on both paths.
    for (OutputUnit u : kAllUnits) {
        expect_no_value(format_distance(std::numeric_limits<double>::infinity(), 800, u));
        expect_no_value(format_distance(-std::numeric_limits<double>::infinity(), 800, u));
        expect_no_value(format_distance(std::numeric_limits<double>::quiet_NaN(), 800, u));
    }
}

TEST(MeasuredDistance, is_the_unsigned_straight_line_length) {
    const struct {
        double x, y, length;
    } cases[] = {{3000, 4000, 5000}, {-3000, -4000, 5000}, {-3000, 4000, 5000},
                 {0, 0, 0},          {0, -7, 7},           {-12, 0, 12}};
    for (const auto& c : cases) {
        EXPECT_EQ(measured_distance_counts(c.x, c.y), c.length) << c.x << "," << c.y;
    }
    EXPECT_EQ(text_of(format_distance(measured_distance_counts(-3000, -4000), 800, OutputUnit::raw)),
              L"5000.000 raw");
}

TEST(MeasuredDistance, neither_overflows_nor_underflows_in_between) {
    // Squaring 1e300 would overflow to infinity and squaring 3e-300 would underflow to zero, so a
    // plain root of x*x + y*y fails both halves of this test.
    const double big = measured_distance_counts(1e300, 1e300);
    EXPECT_TRUE(std::isfinite(big));
    EXPECT_NEAR(big / 1e300, std::sqrt(2.0), 1e-15);
    const double small = measured_distance_counts(3e-300, 4e-300);
    EXPECT_NEAR(small / 1e-300, 5.0, 1e-14);
}

TEST(CalibratedDpi, em_dash_without_movement_else_two_decimals_regardless_of_sign) {
    const struct {
        double x, y;
        std::int32_t cm;
        const wchar_t* text;
    } cases[] = {
        {0, 0, 10, L"\u2014 DPI"},       // nothing recorded
        {-0.0, 0, 10, L"\u2014 DPI"},
        {0, 0, 0, L"\u2014 DPI"},        // no movement wins over a bad distance
        {3000, 4000, 10, L"1270.00 DPI"},
        {-3000, -4000, 10, L"1270.00 DPI"},
        {3000, -4000, 10, L"1270.00 DPI"},
        {-4000, 3000, 10, L"1270.00 DPI"},
        {1, 0, 1000, L"0.00 DPI"},       // a single count over 10 m rounds to zero, still a number
        {5000, 0, 0, L"0.00 DPI"},       // distance zero or less: no division
        {5000, 0, -10, L"0.00 DPI"},
        {8000, 0, 20, L"1016.00 DPI"},
        {3149.6062992125981, 0, 10, L"800.00 DPI"},
        // 2.54 / d is taken first: length * 2.54 / d rounds the other way in the last digit here.
        {15, 0, 12, L"3.17 DPI"},
        {-9, 12, 12, L"3.17 DPI"},
        {69, 0, 12, L"14.61 DPI"},
        {105, 0, 12, L"22.23 DPI"},
    };
    for (const auto& c : cases) {
        const DpiText t = format_calibrated_dpi(c.x, c.y, c.cm);
        EXPECT_EQ(text_of(t), c.text) << c.x << "," << c.y << " over " << c.cm << " cm";
        EXPECT_EQ(std::count(t.text, t.text + t.length, L' '), 1);
    }
    // Compares the first character by its code as well, so that the dash cannot be replaced by a
    // hyphen that looks like it.
    EXPECT_EQ(format_calibrated_dpi(0, 0, 10).text[0], static_cast<wchar_t>(0x2014));
}

TEST(CalibratedDpi, too_large_for_its_text_is_no_value) {
    // The first two are finite but have about 200 and 300 integer digits, too many for the text;
    // the last has no digits at all. They end alike, in no value.
    expect_no_value(format_calibrated_dpi(1e200, 0, 10));
    expect_no_value(format_calibrated_dpi(1e300, 1e300, 10));
    expect_no_value(format_calibrated_dpi(std::numeric_limits<double>::infinity(), 0, 10));
}

TEST(ReferenceDpi, plain_decimal_integer) {
    // The extremes of the 32-bit range are included because the smallest has no positive
    // counterpart: code that negated it first and then wrote the digits would overflow.
    const struct {
        std::int32_t dpi;
        const wchar_t* text;
    } cases[] = {{800, L"800"},       {10000, L"10000"}, {999999, L"999999"}, {1, L"1"},
                 {0, L"0"},           {-5, L"-5"},       {2147483647, L"2147483647"},
                 {std::numeric_limits<std::int32_t>::min(), L"-2147483648"}};
    for (const auto& c : cases) {
        EXPECT_EQ(text_of(format_reference_dpi(c.dpi)), c.text) << c.dpi;
    }
}

// Switches the C locale to one with a decimal comma, if the runtime has one, for one test.
class CommaLocale : public ::testing::Test {
protected:
    void SetUp() override {
        const char* previous = std::setlocale(LC_ALL, nullptr);
        // Copied into a string, since the text that setlocale returns may be overwritten by the
        // next call, and several follow.
        saved_ = previous != nullptr ? previous : "C";
        for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "de_DE", "German_Germany.1252", "de-DE", "German"}) {
            // A name that is accepted is not enough: the decimal point in force is checked too,
            // and the first locale that really has a comma is kept.
            if (std::setlocale(LC_ALL, name) != nullptr && std::strcmp(std::localeconv()->decimal_point, ",") == 0) {
                return;
            }
        }
        // An accepted locale without a comma may still be set at this point, so the saved one is
        // put back before the test is skipped.
        std::setlocale(LC_ALL, saved_.c_str());
        GTEST_SKIP() << "no locale with a decimal comma on this runtime";
    }
    // Runs after a skip as well, where setting the saved locale again does no harm. Without it,
    // later tests in the process would run with a decimal comma.
    void TearDown() override { std::setlocale(LC_ALL, saved_.c_str()); }

private:
    std::string saved_;
};

TEST_F(CommaLocale, texts_keep_the_full_stop_and_no_grouping) {
    // 1234567 / 800 x 25.4 is 39197.502, large enough for a thousands separator and with decimals
    // for a comma, so either habit of the locale would show. The integers below are there for the
    // separator alone.
    EXPECT_EQ(text_of(format_distance(1234567, 800, OutputUnit::mm)), L"39197.502 mm");
    EXPECT_EQ(text_of(format_distance(-1, 800, OutputUnit::mm)), L"-0.032 mm");
    EXPECT_EQ(text_of(format_calibrated_dpi(3000, 4000, 10)), L"1270.00 DPI");
    EXPECT_EQ(text_of(format_reference_dpi(999999)), L"999999");
    EXPECT_EQ(text_of(format_reference_dpi(10000)), L"10000");
}

}  // namespace
}  // namespace vantrel

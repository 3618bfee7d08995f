// Passes built by hand for the statistics and text tests, and the texts they give.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <numbers>
#include <string>

#include "core/fixed_text.h"
#include "core/passes.h"

namespace vantrel::test {

// Over 254 cm the DPI is the length in counts / 100, so the cases read in round numbers. The
// totals point the way the direction says (screen y grows downwards), as a recording's would.
inline Pass calibration_pass(double dpi, double direction = 0.0) {
    Pass p;
    p.mode = MeasureMode::calibration;
    p.calibration_distance_cm = 254;
    p.length = dpi * 100.0;
    const double radians = direction * (std::numbers::pi / 180.0);
    p.total_x = p.length * std::cos(radians);
    p.total_y = -p.length * std::sin(radians);
    p.direction_degrees = direction;
    p.report_count = 500;  // enough to be judged
    return p;
}

// The text, once it is checked to end within its capacity.
template <std::size_t Capacity>
std::wstring text_of(const FixedText<Capacity>& t) {
    EXPECT_LT(t.length, Capacity);
    EXPECT_EQ(t.text[t.length], L'\0');
    return std::wstring(t.view());
}

}  // namespace vantrel::test

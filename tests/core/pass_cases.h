// Passes built by hand for the statistics and text tests.
#pragma once

#include "core/passes.h"

namespace vantrel::test {

// Over 254 cm the DPI is the length in counts / 100, so the cases read in round numbers.
inline Pass calibration_pass(double dpi, double direction = 0.0) {
    Pass p;
    p.mode = MeasureMode::calibration;
    p.calibration_distance_cm = 254;
    p.length = dpi * 100.0;
    p.total_x = p.length;
    p.direction_degrees = direction;
    return p;
}

}  // namespace vantrel::test

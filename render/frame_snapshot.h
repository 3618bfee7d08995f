// The per-frame copy of the recording state that the views draw from. Pure; UI thread.
#pragma once

#include <cstdint>

namespace vantrel {

struct FrameSnapshot {
    std::uint8_t mode = 0;  // MeasureMode code; 1 is calibration, anything else measurement
    bool recording = false;
    double total_x = 0.0;  // counts
    double total_y = 0.0;
};

inline constexpr std::uint8_t kCalibrationModeCode = 1;

}  // namespace vantrel

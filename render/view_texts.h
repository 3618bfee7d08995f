// The texts of the main view, shared by the views that draw them and the accessible view that
// reads them out, so the two cannot drift apart. Pure; any thread.
#pragma once

#include <string_view>

#include "core/measurement_math.h"
#include "core/settings.h"
#include "render/frame_snapshot.h"

namespace vantrel {

inline constexpr std::wstring_view kMeasurementTitle = L"Mouse Sensitivity Meter";
inline constexpr std::wstring_view kCalibrationTitle = L"Mouse DPI Calibration";
inline constexpr std::wstring_view kBadgeRecording = L"Recording ON";
inline constexpr std::wstring_view kBadgeIdle = L"Recording OFF";
inline constexpr std::wstring_view kHintHeading = L"Start / stop recording";
inline constexpr std::wstring_view kHintSentence = L"Starting a new recording resets the measurement.";

inline constexpr std::wstring_view kXLabel = L"X / HORIZONTAL";
inline constexpr std::wstring_view kYLabel = L"Y / VERTICAL";
inline constexpr std::wstring_view kReferenceDpiLabel = L"REFERENCE DPI";
inline constexpr std::wstring_view kOutputUnitLabel = L"OUTPUT UNIT";
inline constexpr std::wstring_view kCalibratedDpiLabel = L"CALIBRATED DPI";
inline constexpr std::wstring_view kCalibrationDistanceLabel = L"CALIBRATION DISTANCE";
inline constexpr std::wstring_view kMeasuredDistanceLabel = L"MEASURED DISTANCE";

// What the view shows of the state, each value formatted once for a frame: the views draw these
// strings and the accessible view reads the same ones out. Only the values of the snapshot's
// mode are filled; a value that cannot be written stays empty and is neither drawn nor read.
struct MainViewTexts {
    std::wstring_view title;
    std::wstring_view badge;

    // The measurement view.
    DistanceText x;
    DistanceText y;
    ReferenceDpiText reference_dpi;
    std::wstring_view unit;

    // The calibration view.
    DpiText calibrated_dpi;
    DistanceText calibration_distance;
    DistanceText measured_distance;
};

MainViewTexts main_view_texts(const FrameSnapshot& snapshot, const AppSettings& settings) noexcept;

}  // namespace vantrel

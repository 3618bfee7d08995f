// The fixed texts of the page, shared by the views that draw them and the accessible view that
// reads them out, so the two cannot drift apart. Pure; any thread.
#pragma once

#include <string_view>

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

}  // namespace vantrel

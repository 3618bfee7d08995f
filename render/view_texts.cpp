// The texts of the main view. Pure; any thread.
#include "render/view_texts.h"

namespace vantrel {

// The badge depends on the recording flag alone and is set in both modes. A mode code that is not
// kCalibrationModeCode, whatever it is, gets the measurement view.
MainViewTexts main_view_texts(const FrameSnapshot& snapshot, const AppSettings& settings) noexcept {
    MainViewTexts texts;
    texts.badge = snapshot.recording ? kBadgeRecording : kBadgeIdle;
    if (snapshot.mode == kCalibrationModeCode) {
        texts.title = kCalibrationTitle;
        texts.calibrated_dpi =
            format_calibrated_dpi(snapshot.total_x, snapshot.total_y, settings.calibration_distance_cm);
        // format_distance takes counts, so the setting in centimetres is first turned into counts;
        // both calls get the same reference DPI.
        texts.calibration_distance = format_distance(
            calibration_distance_counts(settings.calibration_distance_cm, settings.reference_dpi),
            settings.reference_dpi, settings.unit);
        // Both axis totals go into one distance here, while the measurement view writes each axis
        // separately.
        texts.measured_distance = format_distance(measured_distance_counts(snapshot.total_x, snapshot.total_y),
                                                  settings.reference_dpi, settings.unit);
    } else {
        texts.title = kMeasurementTitle;
        texts.x = format_distance(snapshot.total_x, settings.reference_dpi, settings.unit);
        texts.y = format_distance(snapshot.total_y, settings.reference_dpi, settings.unit);
        texts.reference_dpi = format_reference_dpi(settings.reference_dpi);
        texts.unit = unit_label(settings.unit);
    }
    return texts;
}

}  // namespace vantrel

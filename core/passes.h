// Passes (the recordings kept), their store and their statistics. Pure; UI thread.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <type_traits>

#include "core/report_rate.h"
#include "core/settings.h"

namespace vantrel {

struct Pass {
    std::uint32_t number = 0;  // from 1 since start or the last clear; given by PassStore::add
    MeasureMode mode = MeasureMode::measurement;
    double total_x = 0.0;            // counts; raw input y grows downwards
    double total_y = 0.0;
    double length = 0.0;             // counts, straight line
    double direction_degrees = 0.0;  // (-180, 180], counter-clockwise on screen, up = +90
    double duration_seconds = 0.0;
    std::uint64_t report_count = 0;
    std::optional<ReportRate> rate;
    std::int32_t calibration_distance_cm = 0;  // in force at the stop
    std::int32_t reference_dpi = 0;            // in force at the stop; 0 when not known
};

static_assert(std::is_trivially_copyable_v<Pass>);

// Degrees in (-180, 180] of the movement as the user saw it on screen.
double direction_degrees(double total_x, double total_y) noexcept;

// The pass a recording leaves (number 0 until stored), or nothing when both totals are zero.
// start/stop are performance-counter ticks; batches are those taken after the start step and
// before the stop step.
std::optional<Pass> make_pass(MeasureMode mode, double total_x, double total_y,
                              std::int64_t start_ticks, std::int64_t stop_ticks,
                              const BatchStamps& batches, std::int64_t ticks_per_second,
                              std::int32_t calibration_distance_cm, std::int32_t reference_dpi) noexcept;

// The pass's own DPI over its calibration distance, computed as the calibration view does;
// 0 for a distance of zero or less.
double calibrated_dpi(const Pass& pass) noexcept;

// (calibrated DPI / reference DPI - 1) in per cent.
double dpi_deviation_percent(const Pass& pass, std::int32_t reference_dpi) noexcept;

// (a DPI, such as the mean of several passes, / reference DPI - 1) in per cent.
double deviation_from_reference_percent(double dpi, std::int32_t reference_dpi) noexcept;

// Within 20 degrees of 0 or 180 (inclusive), or of +-90.
bool is_horizontal(double direction_degrees) noexcept;
bool is_vertical(double direction_degrees) noexcept;

// The last kCapacity passes in fixed storage: adding never allocates, the oldest goes.
class PassStore {
public:
    static constexpr std::size_t kCapacity = 100;

    constexpr PassStore() noexcept = default;

    // Stores a copy numbered after the last one; returns that number.
    std::uint32_t add(const Pass& pass) noexcept;

    std::size_t size() const noexcept { return count_; }
    bool empty() const noexcept { return count_ == 0; }
    // 0 is the newest; index < size().
    const Pass& newest(std::size_t index) const noexcept;
    // Copies up to out.size() passes, newest first; returns how many.
    std::size_t copy_newest_first(std::span<Pass> out) const noexcept;

    // Removes the passes carrying these numbers; returns how many went. Numbering goes on.
    std::size_t remove(std::span<const std::uint32_t> numbers) noexcept;
    // Removes every pass and numbers the next one 1 again.
    void clear() noexcept;

private:
    std::array<Pass, kCapacity> slots_{};
    std::size_t oldest_ = 0;
    std::size_t count_ = 0;
    std::uint32_t next_number_ = 1;
};

// n values with their mean and, from two values on, the sample standard deviation.
struct SampleSummary {
    std::uint32_t n = 0;
    double mean = 0.0;
    std::optional<double> standard_deviation;

    // standard deviation / mean in per cent; nothing with fewer than two values or mean 0.
    std::optional<double> spread_percent() const noexcept;
};

struct CalibrationStatistics {
    SampleSummary all;     // calibrated DPI of every calibration pass
    SampleSummary x_axis;  // horizontal passes
    SampleSummary y_axis;  // vertical passes
    std::optional<double> x_to_y_ratio;
};

struct MeasurementStatistics {
    SampleSummary x;  // in the current unit
    SampleSummary y;
};

// Each looks only at the passes of its own mode.
CalibrationStatistics calibration_statistics(std::span<const Pass> passes) noexcept;
MeasurementStatistics measurement_statistics(std::span<const Pass> passes,
                                             std::int32_t reference_dpi,
                                             OutputUnit unit) noexcept;

}  // namespace vantrel

// Passes (the recordings kept), their store and their statistics. Pure; UI thread.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <type_traits>

#include "core/measurement_math.h"
#include "core/pass_judgement.h"
#include "core/report_rate.h"
#include "core/settings.h"
#include "core/trace_figures.h"
#include "core/trace_store.h"
#include "core/wall_time.h"

namespace vantrel {

struct Pass {
    std::uint32_t number = 0;  // from 1 since start; given by PassStore::add
    MeasureMode mode = MeasureMode::measurement;
    double total_x = 0.0;            // counts; raw input y grows downwards
    double total_y = 0.0;
    double length = 0.0;             // counts, straight line
    double direction_degrees = 0.0;  // (-180, 180], counter-clockwise on screen, up = +90
    double duration_seconds = 0.0;
    std::int64_t start_ticks = 0;  // performance counter at the read that found the start press
    std::int64_t stop_ticks = 0;   // and at the one that found the stop press
    std::int64_t ticks_per_second = 0;
    std::optional<WallTime> stopped;  // the clock on the wall at the stop
    std::uint64_t report_count = 0;
    BatchStamps batches;  // the rate's inputs, which a cut or dropped trace cannot give again
    std::uint64_t reports_timed_singly = 0;  // the only report of their read, read as it came
    std::optional<ReportRate> rate;
    std::int32_t calibration_distance_cm = 0;  // in force at the stop
    std::int32_t reference_dpi = 0;            // in force at the stop; 0 when not known
    TraceKeep trace = TraceKeep::none;
    std::uint32_t trace_samples = 0;  // what the store keeps of it
    std::uint64_t devices = 0;        // bit i: the device of index i (DeviceLabels) moved during the pass
    bool absolute_ignored = false;    // absolute records came too, and were not counted
    bool background = false;          // the window was not in front at some step of the pass
    bool keys_lost = false;           // a key change was dropped: its start or stop may be wrong
    std::optional<IntervalFigures> intervals;  // from the kept trace
    PassJudgement judgement;                   // from the kept trace, and its devices
};

// Not clean: some fault was found in its trace, more than one device moved, or keys were lost.
bool flagged(const Pass& pass) noexcept;

// The reference DPI the pass was recorded with; the current one for a pass that has none.
std::int32_t recorded_reference_dpi(const Pass& pass, std::int32_t current_reference_dpi) noexcept;

// The one conversion of a pass's counts, wherever the pass is shown: at the reference DPI
// recorded with it (the current one for a pass that has none), in the unit chosen now. So a pass
// reads the same in the list, its plots, Copy, Export and the statistics, whatever the reference
// DPI is today.
double pass_distance(const Pass& pass, double counts, std::int32_t current_reference_dpi, OutputUnit unit) noexcept;
DistanceText format_pass_distance(const Pass& pass, double counts, std::int32_t current_reference_dpi,
                                  OutputUnit unit) noexcept;
// Counts per second of a pass as metres per second, at the same DPI.
double pass_speed(const Pass& pass, double counts_per_second, std::int32_t current_reference_dpi) noexcept;

// The pass came back where it started: net distance 0, so it has no line (no direction, no
// calibrated DPI, no distance from a line).
bool no_net_distance(const Pass& pass) noexcept;
// A calibration pass that says nothing of one mouse's DPI (too few reports, no net distance, or
// more than one device moved it): it never enters the calibration statistics and belongs to no
// calibration group, whatever "Include flagged passes" says.
bool never_in_calibration_statistics(const Pass& pass) noexcept;

// How far an out-and-back pass ended from where it started: the net distance as a share of the
// way out (half the distance travelled), given when under kReturnShare of it.
struct ReturnError {
    double net_counts = 0.0;
    double way_out_counts = 0.0;
    double percent = 0.0;
};
inline constexpr double kReturnShare = 0.10;
std::optional<ReturnError> return_error(const Pass& pass) noexcept;

// A pass's intervals are the mouse's only when each report was read on its own, as it came: at
// least this share of its reports timed singly. Below it the figures would be of the reads.
inline constexpr std::uint64_t kTimedSinglyPercentNeeded = 90;
// Per cent of the pass's reports timed singly; 0 for a pass without reports.
double timed_singly_percent(const Pass& pass) noexcept;
// Fewer than kTimedSinglyPercentNeeded per cent of its reports timed singly.
bool read_in_batches(const Pass& pass) noexcept;
// The pass's interval figures where they describe the mouse: nothing when it was read in
// batches (or has none).
std::optional<IntervalFigures> mouse_intervals(const Pass& pass) noexcept;

// More than one device moved during the pass: its figures mix two sensors.
bool mixed_devices(const Pass& pass) noexcept;
// Every PassFlag that applies: those of its trace and those of its recording.
std::uint8_t pass_flags(const Pass& pass) noexcept;
// The device index of a pass that only one device moved.
std::optional<std::uint8_t> only_device(const Pass& pass) noexcept;

static_assert(std::is_trivially_copyable_v<Pass>);

// Degrees in (-180, 180] of the movement as the user saw it on screen.
double direction_degrees(double total_x, double total_y) noexcept;

// What the samples of a recording add up to: its counts, its reports and their stamps (the rate's
// inputs), and whether it moved (some sample had both records and counts).
struct RecordingTotals {
    double total_x = 0.0;
    double total_y = 0.0;
    BatchStamps batches;
    bool moved = false;
    std::uint64_t reports_timed_singly = 0;  // reports of samples marked kSampleTimedSingly
};
RecordingTotals add_up(std::span<const TraceSample> samples) noexcept;

// Every fact of a recording that its kept samples cannot give.
struct RecordingFacts {
    MeasureMode mode = MeasureMode::measurement;
    std::int32_t reference_dpi = 0;            // in force at the stop
    std::int32_t calibration_distance_cm = 0;  // in force at the stop
    // Performance-counter times of the reads that found the start and the stop press, and the
    // counter's frequency.
    std::int64_t start_ticks = 0;
    std::int64_t stop_ticks = 0;
    std::int64_t ticks_per_second = 0;
    std::uint64_t devices = 0;      // bit i: the device of index i moved (a folded read hides the second)
    bool absolute_ignored = false;  // absolute records came too, and were not counted
    bool background = false;        // the window was not in front at some step
    bool keys_lost = false;         // a key change was dropped: its start or stop may be wrong
    std::optional<WallTime> stopped;
    // The totals of the whole recording when the samples are not all of it (a cut trace, or none
    // kept); without them the samples are added up.
    std::optional<RecordingTotals> whole;
};

// The one way a pass is made, by the recording step at a stop and by whatever reads passes back:
// the pass (number 0 until stored) of these samples and facts, or nothing when it never moved,
// whatever its net distance. What its trace says (interval figures, verdict) is added when the
// store keeps the trace.
std::optional<Pass> make_pass(std::span<const TraceSample> samples, const RecordingFacts& facts) noexcept;

// The pass of a recording's totals (see above), without the facts of its devices and window.
// start/stop are the performance-counter times of the reads that found the two key presses;
// batches are the pass's samples with records.
std::optional<Pass> make_pass(MeasureMode mode, bool moved, double total_x, double total_y,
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

// The last kCapacity passes and their traces in fixed storage: only construction allocates; the
// oldest pass goes when a new one needs its place, the oldest traces when a new one needs room.
class PassStore {
public:
    static constexpr std::size_t kCapacity = 1000;
    static_assert(kCapacity <= TraceStore::kMaxTraces);

    explicit PassStore(std::size_t trace_capacity = TraceStore::kDefaultCapacity) noexcept;

    // Stores a copy numbered after the last one, with the open trace when there is one and what
    // that trace says (at this performance-counter frequency); returns that number. A pass that
    // says its trace is cut keeps it cut.
    std::uint32_t add(const Pass& pass, std::int64_t ticks_per_second = 0) noexcept;

    // The trace of the recording in progress: open at its start, fed with each of its samples,
    // kept by add or discarded when the recording leaves no pass.
    void open_trace() noexcept { traces_.open(); }
    void append_trace(const TraceSample& sample) noexcept;
    void discard_trace() noexcept { traces_.discard_open(); }
    std::span<const TraceSample> trace(std::uint32_t number) const noexcept { return traces_.trace(number); }
    const TraceStore& traces() const noexcept { return traces_; }

    // Moves with every change of what the store holds, a trace dropped for a newer one included.
    std::uint64_t revision() const noexcept { return revision_; }

    std::size_t size() const noexcept { return count_; }
    bool empty() const noexcept { return count_ == 0; }
    // 0 is the newest; index < size().
    const Pass& newest(std::size_t index) const noexcept;
    // Copies up to out.size() passes, newest first; returns how many.
    std::size_t copy_newest_first(std::span<Pass> out) const noexcept;

    // How many passes left to make room for a newer one since the store was made.
    std::uint64_t pushed_out() const noexcept { return pushed_out_; }

    // The number the next pass gets; numbering only goes on, so a lower one changes nothing.
    std::uint32_t next_number() const noexcept { return next_number_; }
    void set_next_number(std::uint32_t number) noexcept;

    // Stores a pass read back with its samples (see add), each sample's device index passed
    // through `devices` where it covers it; a pass whose trace was dropped keeps its stored
    // figures.
    std::uint32_t restore(const Pass& pass, std::span<const TraceSample> samples,
                          std::span<const std::uint8_t> devices = {}) noexcept;

    // Removes the passes carrying these numbers; returns how many went. Numbering goes on.
    std::size_t remove(std::span<const std::uint32_t> numbers) noexcept;
    // Removes every pass. Numbering goes on, so two exports of one run never share a number.
    void clear() noexcept;

private:
    Pass* find(std::uint32_t number) noexcept;
    void trace_dropped(std::uint32_t number) noexcept;

    std::array<Pass, kCapacity> slots_{};
    std::size_t oldest_ = 0;
    std::size_t count_ = 0;
    std::uint32_t next_number_ = 1;
    std::uint64_t revision_ = 0;
    std::uint64_t pushed_out_ = 0;
    TraceStore traces_;
    // One entry per sample the budget holds, for the interval figures and then the judging: the
    // two never run at once, so they share it.
    static constexpr std::size_t kScratchBytes =
        sizeof(WeightedInterval) > sizeof(JudgeScratch) ? sizeof(WeightedInterval) : sizeof(JudgeScratch);
    std::unique_ptr<std::byte[]> scratch_;

public:
    // The default budget: 60 s of an 8000 Hz mouse timed singly, in at most 24 MiB with scratch.
    static constexpr std::size_t kBytesPerSample = sizeof(TraceSample) + kScratchBytes;
    static_assert(TraceStore::kDefaultCapacity >= 480'000);
    static_assert(TraceStore::kDefaultCapacity * kBytesPerSample <= 24u * 1024 * 1024);
};

// n values with their mean and, from two values on, the sample standard deviation.
struct SampleSummary {
    std::uint32_t n = 0;
    double mean = 0.0;
    std::optional<double> standard_deviation;

    // standard deviation / mean in per cent; nothing with fewer than two values or mean 0.
    std::optional<double> spread_percent() const noexcept;
    // Half the width of the 95 % confidence interval of the mean (Student's t, n - 1 degrees of
    // freedom); nothing with fewer than two values.
    std::optional<double> interval_95() const noexcept;
    // While the interval is wider than +-0.5 % of the mean: the smallest number of values whose
    // interval would be that narrow at today's standard deviation; beyond kMostPassesNeeded,
    // kMostPassesNeeded + 1, which the texts give as "more than 999,999".
    std::optional<std::uint32_t> passes_needed() const noexcept;
};

inline constexpr std::uint32_t kMostPassesNeeded = 999'999;

// Student's t for a two-sided 95 % interval; between the table's entries (1-30, 40, 60, 120)
// the smaller degrees of freedom, so the wider interval; 1.960 beyond 120.
double student_t_95(std::uint32_t degrees_of_freedom) noexcept;

struct CalibrationStatistics {
    std::uint32_t passes = 0;  // calibration passes, the ones left out included
    SampleSummary all;     // calibrated DPI of every calibration pass counted
    SampleSummary x_axis;  // horizontal passes
    SampleSummary y_axis;  // vertical passes
    std::optional<double> x_to_y_ratio;
    // Least-squares slope of the passes' DPI against their mean speed, in per cent of the mean
    // DPI per m/s; once three or more passes span a 2:1 range of speeds.
    std::optional<double> speed_slope_percent;
};

struct MeasurementStatistics {
    SampleSummary x;  // in the current unit
    SampleSummary y;
};

// Each looks only at the passes of its own mode. Calibration never counts a pass that says
// nothing of one mouse's DPI and, unless told to include them, leaves out flagged passes; it pools
// whatever it is given, so callers hand it one group's passes (core/calibration_groups.h); measurement
// leaves out those that more than one device moved (the shape of a measurement is the user's to
// choose) and converts each pass as it is shown (pass_distance; `reference_dpi` for a pass that
// has none recorded).
CalibrationStatistics calibration_statistics(std::span<const Pass> passes, bool include_flagged = false) noexcept;
// The same over the passes at these indexes of `passes`: a group's passes lie apart in the list.
CalibrationStatistics calibration_statistics(std::span<const Pass> passes, std::span<const std::uint16_t> indexes,
                                             bool include_flagged = false) noexcept;
MeasurementStatistics measurement_statistics(std::span<const Pass> passes, std::int32_t reference_dpi,
                                             OutputUnit unit, bool include_flagged = false) noexcept;

}  // namespace vantrel

// Passes (the recordings kept), their store and their statistics. Pure; UI thread.
#include "core/passes.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <new>
#include <numbers>
#include <type_traits>

#include "core/measurement_math.h"
#include "handoff/input_stream.h"

namespace vantrel {

namespace {

// Both axis tests include this bound, so 20 degrees still counts as horizontal and 70 as vertical,
// while a diagonal pass at 45 belongs to neither axis.
constexpr double kAxisToleranceDegrees = 20.0;

// Welford's running mean and squared deviations: one pass over the values, no buffer, and no
// cancellation when the values are large and close together (DPI figures are).
class RunningSummary {
public:
    // The step uses the distance to the old mean times the distance to the new one, so the mean
    // must move between the two uses. With 800 and then 802, delta is 2, the mean becomes 801 and
    // squares_ grows by 2 * 1 = 2, a standard deviation of sqrt(2 / 1) = 1.41.
    void add(double value) noexcept {
        ++n_;
        const double delta = value - mean_;
        mean_ += delta / static_cast<double>(n_);
        squares_ += delta * (value - mean_);
    }

    // The divisor is n - 1, so a single value gets a mean but no standard deviation; with no
    // values the mean reads 0 and n has to be checked first.
    SampleSummary result() const noexcept {
        SampleSummary s;
        s.n = n_;
        s.mean = mean_;
        if (n_ >= 2) s.standard_deviation = std::sqrt(squares_ / static_cast<double>(n_ - 1));
        return s;
    }

private:
    std::uint32_t n_ = 0;
    double mean_ = 0.0;
    double squares_ = 0.0;
};

}  // namespace

// The result lies above -180 and up to 180, with up as 90: totals of (0, -5) give atan2(5, 0),
// which is 90 degrees.
double direction_degrees(double total_x, double total_y) noexcept {
    // Screen y grows downwards; 0.0 - y keeps a zero y positive so a move left reads 180.
    double degrees = std::atan2(0.0 - total_y, total_x) * (180.0 / std::numbers::pi);
    // A move left with a tiny downward part can round to exactly -180; folding it to 180 gives
    // that direction one value only.
    if (degrees <= -180.0) degrees += 360.0;
    return degrees;
}

// Whether anything moved is passed in separately because totals cannot tell: a mouse moved out and
// exactly back has totals of zero and still makes a pass.
std::optional<Pass> make_pass(MeasureMode mode, bool moved, double total_x, double total_y,
                              std::int64_t start_ticks, std::int64_t stop_ticks,
                              const BatchStamps& batches, std::int64_t ticks_per_second,
                              std::int32_t calibration_distance_cm, std::int32_t reference_dpi) noexcept {
    if (!moved) return std::nullopt;
    Pass pass;
    pass.mode = mode;
    pass.total_x = total_x;
    pass.total_y = total_y;
    pass.length = measured_distance_counts(total_x, total_y);
    pass.direction_degrees = direction_degrees(total_x, total_y);
    // Without a valid clock rate, or with a stop not after the start, the duration keeps its
    // default, which avoids a division by zero or a negative time.
    if (ticks_per_second > 0 && stop_ticks > start_ticks) {
        pass.duration_seconds = static_cast<double>(stop_ticks - start_ticks) /
                                static_cast<double>(ticks_per_second);
    }
    pass.start_ticks = start_ticks;
    pass.stop_ticks = stop_ticks;
    pass.ticks_per_second = ticks_per_second;
    pass.report_count = batches.reports;
    pass.batches = batches;
    pass.rate = estimate_report_rate(batches, ticks_per_second);
    pass.calibration_distance_cm = calibration_distance_cm;
    pass.reference_dpi = reference_dpi;
    return pass;
}

// Rebuilds from the samples the same totals that a recording can hand over in
// RecordingFacts::whole, so both ways into make_pass end in the same calculation.
RecordingTotals add_up(std::span<const TraceSample> samples) noexcept {
    RecordingTotals totals;
    for (const TraceSample& sample : samples) {
        totals.total_x += static_cast<double>(sample.dx);
        totals.total_y += static_cast<double>(sample.dy);
        // A sample with no records adds its movement but no batch, so it cannot disturb the report
        // count or the rate estimate.
        if (sample.records != 0) totals.batches.add_batch(sample.ticks, sample.records);
        if ((sample.flags & kSampleTimedSingly) != 0) totals.reports_timed_singly += sample.records;
        if (moves(sample)) totals.moved = true;
    }
    return totals;
}

// When facts.whole is set, the samples are only part of the recording and their sum would be too
// small, so the ready totals take precedence. The result has no number yet; PassStore::add assigns
// it.
std::optional<Pass> make_pass(std::span<const TraceSample> samples, const RecordingFacts& facts) noexcept {
    const RecordingTotals totals = facts.whole ? *facts.whole : add_up(samples);
    std::optional<Pass> pass =
        make_pass(facts.mode, totals.moved, totals.total_x, totals.total_y, facts.start_ticks, facts.stop_ticks,
                  totals.batches, facts.ticks_per_second, facts.calibration_distance_cm, facts.reference_dpi);
    if (!pass) return std::nullopt;
    pass->devices = facts.devices;
    pass->reports_timed_singly = totals.reports_timed_singly;
    pass->absolute_ignored = facts.absolute_ignored;
    pass->background = facts.background;
    pass->keys_lost = facts.keys_lost;
    pass->stopped = facts.stopped;
    // The samples are not all of it: whatever store keeps them keeps a cut trace.
    if (facts.whole) pass->trace = TraceKeep::cut;
    return pass;
}

// Counts divided by inches: 6300 counts over 10 cm give 6300 * 0.254 = 1600.2 DPI. Without a
// positive calibration distance the result is 0, not an error.
double calibrated_dpi(const Pass& pass) noexcept {
    // Same order as the calibration view: the quotient first, then times the length.
    if (pass.calibration_distance_cm <= 0) return 0.0;
    return pass.length * (2.54 / static_cast<double>(pass.calibration_distance_cm));
}

double dpi_deviation_percent(const Pass& pass, std::int32_t reference_dpi) noexcept {
    return deviation_from_reference_percent(calibrated_dpi(pass), reference_dpi);
}

// Signed, negative when the measured DPI is below the reference: 1598.2 against 1600 gives about
// -0.11. The reference must not be zero, since it is the divisor.
double deviation_from_reference_percent(double dpi, std::int32_t reference_dpi) noexcept {
    return (dpi / static_cast<double>(reference_dpi) - 1.0) * 100.0;
}

// The sign is dropped first, so left and right, slightly up or down, are treated alike: 170 and
// -165 both pass because they are at least 160.
bool is_horizontal(double direction) noexcept {
    const double off = std::fabs(direction);
    return off <= kAxisToleranceDegrees || off >= 180.0 - kAxisToleranceDegrees;
}

bool is_vertical(double direction) noexcept {
    return std::fabs(std::fabs(direction) - 90.0) <= kAxisToleranceDegrees;
}

double timed_singly_percent(const Pass& pass) noexcept {
    if (pass.report_count == 0) return 0.0;
    return 100.0 * static_cast<double>(pass.reports_timed_singly) / static_cast<double>(pass.report_count);
}

// Compares by cross-multiplying, so a pass without reports gives 0 < 0 and does not count as read
// in batches. At 90 %, 899 of 1000 gives 89900 < 90000, which does.
bool read_in_batches(const Pass& pass) noexcept {
    // In integers: 90 % of an odd count is no exact binary fraction.
    return pass.reports_timed_singly * 100 < kTimedSinglyPercentNeeded * pass.report_count;
}

// The figures are withheld, not erased: pass.intervals still holds them for a pass read in
// batches, so callers that want the mouse's own intervals should come through here.
std::optional<IntervalFigures> mouse_intervals(const Pass& pass) noexcept {
    if (read_in_batches(pass)) return std::nullopt;
    return pass.intervals;
}

// The devices field is a bit mask with one bit per device, so more than one set bit means more
// than one device.
bool mixed_devices(const Pass& pass) noexcept { return std::popcount(pass.devices) > 1; }

// The device index is the position of the single set bit: a mask of binary 100 gives 2. An empty
// mask gives no device, the same as a mixed one.
std::optional<std::uint8_t> only_device(const Pass& pass) noexcept {
    if (std::popcount(pass.devices) != 1) return std::nullopt;
    return static_cast<std::uint8_t>(std::countr_zero(pass.devices));
}

// Combines the findings stored by the trace judgement with those read from the pass itself, at
// each call.
std::uint8_t pass_flags(const Pass& pass) noexcept {
    std::uint8_t flags = pass.judgement.flags;
    if (mixed_devices(pass)) flags |= kFlagMixedDevices;
    if (pass.keys_lost) flags |= kFlagKeysLost;
    // This assigns instead of adding a bit: with too few reports, every other reason is discarded,
    // including mixed devices and lost keys. It must therefore stay last.
    if (pass.report_count < kMinRateReports) flags = kFlagTooFewReports;
    return flags;
}

bool flagged(const Pass& pass) noexcept { return pass_flags(pass) != 0; }

// The DPI stored with the pass wins, so changing the setting later does not rescale passes already
// recorded; the current value serves only passes that have none.
std::int32_t recorded_reference_dpi(const Pass& pass, std::int32_t current_reference_dpi) noexcept {
    return pass.reference_dpi > 0 ? pass.reference_dpi : current_reference_dpi;
}

double pass_distance(const Pass& pass, double counts, std::int32_t current_reference_dpi, OutputUnit unit) noexcept {
    return counts_to_unit(counts, recorded_reference_dpi(pass, current_reference_dpi), unit);
}

DistanceText format_pass_distance(const Pass& pass, double counts, std::int32_t current_reference_dpi,
                                  OutputUnit unit) noexcept {
    return format_distance(counts, recorded_reference_dpi(pass, current_reference_dpi), unit);
}

// Counts per second over DPI gives inches per second, and 0.0254 turns that into metres: 16000
// counts/s at 800 DPI is 20 in/s, or 0.508 m/s. With no usable DPI the speed is 0, which
// SpeedSlope takes as a reason to give no slope.
double pass_speed(const Pass& pass, double counts_per_second, std::int32_t current_reference_dpi) noexcept {
    const double dpi = recorded_reference_dpi(pass, current_reference_dpi);
    return dpi > 0.0 ? counts_per_second / dpi * 0.0254 : 0.0;
}

bool no_net_distance(const Pass& pass) noexcept { return pass.total_x == 0.0 && pass.total_y == 0.0; }

// These passes stay out even when flagged ones are included. A pass with no net distance would
// enter the mean as 0 DPI, and its direction would mean nothing.
bool never_in_calibration_statistics(const Pass& pass) noexcept {
    return pass.report_count < kMinRateReports || no_net_distance(pass) || mixed_devices(pass);
}

// Half the distance travelled stands for the way out, so 4000 counts travelled with 12 left over
// gives 12 / 2000 = 0.6 %. PassStore::add sets travelled to 0 for a cut trace, which ends here as
// no value.
std::optional<ReturnError> return_error(const Pass& pass) noexcept {
    const PassJudgement& j = pass.judgement;
    if (!j.judged || !(j.travelled > 0.0)) return std::nullopt;
    ReturnError r;
    r.net_counts = pass.length;
    r.way_out_counts = j.travelled / 2.0;
    // The comparison is strict and relative to the way out, so an ordinary one-way pass, whose net
    // distance is about twice that half, is not reported as a return.
    if (!(r.net_counts < kReturnShare * r.way_out_counts)) return std::nullopt;
    r.percent = r.net_counts / r.way_out_counts * 100.0;
    return r;
}

namespace {

// The shared scratch as `count` objects of T, their lifetimes begun afresh (trivial types: no
// code runs in an optimised build).
template <class T>
std::span<T> scratch_as(std::byte* room, std::size_t count) noexcept {
    // With nothing to destroy, the same bytes can be handed out again as another type without any
    // cleanup. The objects start with indeterminate values, so users must write before they read.
    static_assert(std::is_trivially_default_constructible_v<T> && std::is_trivially_destructible_v<T>);
    static_assert(alignof(T) <= __STDCPP_DEFAULT_NEW_ALIGNMENT__);
    // The room is null when the store has no trace capacity or its allocation failed; the analyses
    // then receive an empty span.
    if (room == nullptr) return {};
    T* first = ::new (static_cast<void*>(room)) T;
    for (std::size_t i = 1; i < count; ++i) ::new (static_cast<void*>(room + i * sizeof(T))) T;
    return std::span<T>(first, count);
}

}  // namespace

// The scratch size is read from traces_, so that member has to be initialised first. A failed
// allocation leaves a null pointer instead of throwing out of a noexcept constructor.
PassStore::PassStore(std::size_t trace_capacity) noexcept
    : traces_(trace_capacity),
      scratch_(traces_.capacity() != 0 ? new (std::nothrow) std::byte[traces_.capacity() * kScratchBytes] : nullptr) {}

Pass* PassStore::find(std::uint32_t number) noexcept {
    for (std::size_t i = 0; i < count_; ++i) {
        Pass& pass = slots_[(oldest_ + i) % kCapacity];
        if (pass.number == number) return &pass;
    }
    return nullptr;
}

// Called by the trace store when it gives up an older trace for room. The pass keeps its totals
// and figures; only its trace state changes, and the revision moves so that readers can notice.
void PassStore::trace_dropped(std::uint32_t number) noexcept {
    if (Pass* pass = find(number)) {
        pass->trace = TraceKeep::dropped;
        pass->trace_samples = 0;
    }
    ++revision_;
}

void PassStore::append_trace(const TraceSample& sample) noexcept {
    traces_.append(sample, [this](std::uint32_t number) noexcept { trace_dropped(number); });
}

// The passes form a ring starting at oldest_. The incoming number and trace state are ignored:
// both are set from this store, and the trace that is open, if there is one, becomes this pass's
// trace.
std::uint32_t PassStore::add(const Pass& pass, std::int64_t ticks_per_second) noexcept {
    std::size_t slot;
    if (count_ < kCapacity) {
        slot = (oldest_ + count_) % kCapacity;
        ++count_;
    } else {
        slot = oldest_;
        oldest_ = (oldest_ + 1) % kCapacity;
        // The trace is removed while the slot still holds the old number; once the slot is
        // overwritten, nothing would lead to that trace.
        traces_.remove(slots_[slot].number);
        ++pushed_out_;
    }
    const std::uint32_t number = next_number_++;
    Pass& stored = slots_[slot];
    stored = pass;
    stored.number = number;
    stored.trace = TraceKeep::none;
    stored.trace_samples = 0;
    if (traces_.is_open()) {
        // The size is taken before close, while the samples are still reachable as the open trace.
        stored.trace_samples = static_cast<std::uint32_t>(traces_.open_trace().size());
        stored.trace = traces_.close(number, [this](std::uint32_t dropped) noexcept { trace_dropped(dropped); });
        // A trace read back whole into this store may have been cut where it was recorded.
        if (pass.trace == TraceKeep::cut) stored.trace = TraceKeep::cut;
        const std::span<const TraceSample> trace = traces_.trace(number);
        // Both analyses borrow the same scratch in turn, so nothing of the first may be needed
        // there once the second starts. Without an open trace neither runs, and the figures that
        // came with the pass stay.
        stored.intervals = interval_figures(
            trace, ticks_per_second, scratch_as<WeightedInterval>(scratch_.get(), trace.size()));
        stored.judgement =
            judge_trace(trace, ticks_per_second, scratch_as<JudgeScratch>(scratch_.get(), trace.size()));
        // Only the whole path tells how far the mouse went.
        if (stored.trace == TraceKeep::cut) stored.judgement.travelled = 0.0;
        if (stored.report_count < kMinRateReports) {
            // Nothing is judged on so few reports; the figures stay, the findings go.
            PassJudgement& j = stored.judgement;
            j.flags = 0;
            j.pause_at = j.spike_at = j.saturated_from = j.saturated_to = -1;
        }
    }
    ++revision_;
    return number;
}

// Moves forward only, so a lower value cannot make a number already given out appear twice, which
// would confuse find and the trace store.
void PassStore::set_next_number(std::uint32_t number) noexcept {
    if (number > next_number_) next_number_ = number;
}

// The pass gets a fresh number from add, not the one it carries. The trace has to be opened and
// filled first, because add closes whatever is open and analyses it.
std::uint32_t PassStore::restore(const Pass& pass, std::span<const TraceSample> samples,
                                 std::span<const std::uint8_t> devices) noexcept {
    if (pass.trace == TraceKeep::kept || pass.trace == TraceKeep::cut) {
        traces_.open();
        for (TraceSample sample : samples) {
            // Translates the device index stored in the sample to the one used here; an index
            // beyond the table is left as it is.
            if (sample.device < devices.size()) sample.device = devices[sample.device];
            append_trace(sample);
        }
    }
    const std::uint32_t number = add(pass, pass.ticks_per_second);
    // No trace was opened for such a pass, so add marked it as having none; the dropped state is
    // put back on the newest slot, which is the one add just filled.
    if (pass.trace == TraceKeep::dropped) {
        Pass& stored = slots_[(oldest_ + count_ - 1) % kCapacity];
        stored.trace = TraceKeep::dropped;
    }
    return number;
}

// Index 0 is the pass added last. The index must be below the number of passes held, as it is not
// checked here.
const Pass& PassStore::newest(std::size_t index) const noexcept {
    return slots_[(oldest_ + count_ - 1 - index) % kCapacity];
}

std::size_t PassStore::copy_newest_first(std::span<Pass> out) const noexcept {
    const std::size_t n = out.size() < count_ ? out.size() : count_;
    for (std::size_t i = 0; i < n; ++i) out[i] = newest(i);
    return n;
}

// Unknown or repeated numbers in the list do no harm, since each stored pass is tested once
// against the whole list. Of A, B, C without A, B moves to the first place and C to the second.
std::size_t PassStore::remove(std::span<const std::uint32_t> numbers) noexcept {
    // Compacts in place, oldest first: the write position never overtakes the read position.
    std::size_t kept = 0;
    for (std::size_t i = 0; i < count_; ++i) {
        const Pass& pass = slots_[(oldest_ + i) % kCapacity];
        bool selected = false;
        for (const std::uint32_t number : numbers) selected = selected || number == pass.number;
        if (selected) {
            traces_.remove(pass.number);
            continue;
        }
        slots_[(oldest_ + kept) % kCapacity] = pass;
        ++kept;
    }
    const std::size_t removed = count_ - kept;
    count_ = kept;
    if (removed != 0) ++revision_;
    return removed;
}

// Numbering is not reset, so passes added afterwards continue with unused numbers.
void PassStore::clear() noexcept {
    oldest_ = 0;
    count_ = 0;
    traces_.clear();
    ++revision_;
}

std::optional<double> SampleSummary::spread_percent() const noexcept {
    if (!standard_deviation || mean == 0.0) return std::nullopt;
    return *standard_deviation / mean * 100.0;
}

// Between table rows up to 120 the row below is used, whose t is larger, so the interval comes out
// slightly wide and not too narrow: 45 degrees of freedom use the value for 40.
double student_t_95(std::uint32_t dof) noexcept {
    static constexpr double kTable[] = {12.706, 4.303, 3.182, 2.776, 2.571, 2.447, 2.365, 2.306, 2.262, 2.228,
                                        2.201,  2.179, 2.160, 2.145, 2.131, 2.120, 2.110, 2.101, 2.093, 2.086,
                                        2.080,  2.074, 2.069, 2.064, 2.060, 2.056, 2.052, 2.048, 2.045, 2.042};
    if (dof == 0) return 0.0;
    if (dof <= 30) return kTable[dof - 1];
    if (dof < 40) return kTable[29];
    if (dof < 60) return 2.021;   // 40
    if (dof < 120) return 2.000;  // 60
    if (dof == 120) return 1.980;
    return 1.960;
}

// This is the half width, to be read as plus or minus: 4 passes with a deviation of 1.45 give
// 3.182 * 1.45 / 2 = 2.31.
std::optional<double> SampleSummary::interval_95() const noexcept {
    if (n < 2 || !standard_deviation) return std::nullopt;
    return student_t_95(n - 1) * *standard_deviation / std::sqrt(static_cast<double>(n));
}

// Gives the total number of passes, not the additional ones, assuming the deviation stays as it
// is. There is no value when the interval is already narrow enough or cannot be formed. A mean of
// 800 allows 4 either side; with a deviation of 5, 8 passes give 4.18 and 9 give 3.84, so the
// answer is 9.
std::optional<std::uint32_t> SampleSummary::passes_needed() const noexcept {
    constexpr double kTarget = 0.005;  // of the mean, either side
    const std::optional<double> half = interval_95();
    if (!half || mean <= 0.0 || *half <= kTarget * mean) return std::nullopt;
    const double s = *standard_deviation;
    const auto narrow_enough = [s, this](std::uint32_t k) noexcept {
        return student_t_95(k - 1) * s / std::sqrt(static_cast<double>(k)) <= kTarget * mean;
    };
    // t(k - 1) / sqrt(k) only falls as k grows, so the first k that is narrow enough is it.
    constexpr std::uint32_t kTableEnd = 121;  // from 121 degrees of freedom on, t stays 1.960
    for (std::uint32_t k = 2; k <= kTableEnd; ++k) {
        if (narrow_enough(k)) return k;
    }
    // Beyond the table, k >= (1.960 s / (0.5 % of the mean))^2; the root's rounding is checked.
    const double root = student_t_95(kTableEnd) * s / (kTarget * mean);
    const double estimate = std::ceil(root * root);
    // One above the limit means more than the limit. The negated test also catches a result that
    // is not a number, and it must precede the cast, which is undefined for a value too large for
    // the integer.
    if (!(estimate <= static_cast<double>(kMostPassesNeeded) + 1.0)) return kMostPassesNeeded + 1;
    std::uint32_t k = std::max(kTableEnd + 1, static_cast<std::uint32_t>(estimate));
    while (k > kTableEnd + 1 && narrow_enough(k - 1)) --k;
    while (!narrow_enough(k)) {
        if (k > kMostPassesNeeded) return kMostPassesNeeded + 1;
        ++k;
    }
    return k > kMostPassesNeeded ? kMostPassesNeeded + 1 : k;
}

namespace {

// Least squares of DPI against speed, as a share of the mean DPI per m/s.
class SpeedSlope {
public:
    void add(double speed, double dpi) noexcept {
        ++n_;
        sum_s_ += speed;
        sum_d_ += dpi;
        sum_ss_ += speed * speed;
        sum_sd_ += speed * dpi;
        lowest_ = n_ == 1 ? speed : std::min(lowest_, speed);
        highest_ = n_ == 1 ? speed : std::max(highest_, speed);
    }
    std::optional<double> percent_per_mps() const noexcept {
        // Three passes at least, and speeds far enough apart to show a trend.
        if (n_ < 3 || lowest_ <= 0.0 || highest_ < 2.0 * lowest_) return std::nullopt;
        const double n = static_cast<double>(n_);
        const double spread = n * sum_ss_ - sum_s_ * sum_s_;
        const double mean = sum_d_ / n;
        if (spread <= 0.0 || mean == 0.0) return std::nullopt;
        // Speeds 0.1, 0.2 and 0.3 m/s with 800, 804 and 808 DPI give 2.4 / 0.06 = 40 DPI per m/s,
        // which is about 5 % of the mean of 804.
        return (n * sum_sd_ - sum_s_ * sum_d_) / spread / mean * 100.0;
    }

private:
    std::uint32_t n_ = 0;
    double sum_s_ = 0.0, sum_d_ = 0.0, sum_ss_ = 0.0, sum_sd_ = 0.0;
    double lowest_ = 0.0, highest_ = 0.0;
};

// `each` calls its argument with every pass to look at.
template <class EachPass>
CalibrationStatistics gather_calibration(const EachPass& each, bool include_flagged) noexcept {
    RunningSummary all, x_axis, y_axis;
    SpeedSlope slope;
    std::uint32_t calibration_passes = 0;
    each([&](const Pass& pass) noexcept {
        if (pass.mode != MeasureMode::calibration) return;
        // Counted before the exclusions, so the difference to the number of values in the summary
        // is how many passes were left out.
        ++calibration_passes;
        if (never_in_calibration_statistics(pass) || (!include_flagged && flagged(pass))) return;
        const double dpi = calibrated_dpi(pass);
        all.add(dpi);
        // The axis tests are independent of the overall summary: a diagonal pass counts in all but
        // in neither axis.
        if (is_horizontal(pass.direction_degrees)) x_axis.add(dpi);
        if (is_vertical(pass.direction_degrees)) y_axis.add(dpi);
        // A recorded pass always has its reference DPI; one without gets no speed (0) and no slope.
        if (pass.judgement.has_mean_speed) slope.add(pass_speed(pass, pass.judgement.mean_speed, 0), dpi);
    });
    CalibrationStatistics s;
    s.passes = calibration_passes;
    s.speed_slope_percent = slope.percent_per_mps();
    s.all = all.result();
    s.x_axis = x_axis.result();
    s.y_axis = y_axis.result();
    // The ratio needs at least one pass along each axis and a mean to divide by; otherwise it
    // keeps its default.
    if (s.x_axis.n > 0 && s.y_axis.n > 0 && s.y_axis.mean != 0.0) {
        s.x_to_y_ratio = s.x_axis.mean / s.y_axis.mean;
    }
    return s;
}

}  // namespace

CalibrationStatistics calibration_statistics(std::span<const Pass> passes, bool include_flagged) noexcept {
    return gather_calibration(
        [passes](const auto& add) noexcept {
            for (const Pass& pass : passes) add(pass);
        },
        include_flagged);
}

CalibrationStatistics calibration_statistics(std::span<const Pass> passes, std::span<const std::uint16_t> indexes,
                                             bool include_flagged) noexcept {
    return gather_calibration(
        [passes, indexes](const auto& add) noexcept {
            for (const std::uint16_t i : indexes) {
                // An index past the end is skipped, so a list made for a longer set of passes
                // cannot read out of range.
                if (i < passes.size()) add(passes[i]);
            }
        },
        include_flagged);
}

// Each pass converts at its own recorded DPI, with the given one as fallback. Totals keep their
// sign, so equal passes left and right average to zero.
MeasurementStatistics measurement_statistics(std::span<const Pass> passes, std::int32_t reference_dpi,
                                             OutputUnit unit, bool include_flagged) noexcept {
    RunningSummary x, y;
    for (const Pass& pass : passes) {
        // Two sensors in one pass say nothing about either.
        if (pass.mode != MeasureMode::measurement || (!include_flagged && mixed_devices(pass))) continue;
        x.add(pass_distance(pass, pass.total_x, reference_dpi, unit));
        y.add(pass_distance(pass, pass.total_y, reference_dpi, unit));
    }
    return MeasurementStatistics{x.result(), y.result()};
}

}  // namespace vantrel

// How a pass went, judged from its trace. Pure; UI thread.
#include "core/pass_judgement.h"

#include "handoff/input_stream.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <optional>

namespace vantrel {

std::wstring_view pass_flag_name(PassFlag flag) noexcept {
    switch (flag) {
    case kFlagNotStraight: return L"Not straight";
    case kFlagPaused: return L"Paused";
    case kFlagReversed: return L"Reversed";
    case kFlagSaturated: return L"Saturated";
    case kFlagSpike: return L"Spike";
    case kFlagMixedDevices: return L"Mixed devices";
    case kFlagKeysLost: return L"Keys lost";
    case kFlagTooFewReports: return L"Too few reports";
    }
    return L"";
}

bool at_report_limit(std::uint32_t magnitude) noexcept {
    switch (magnitude) {
    case 127: case 128: case 2047: case 2048: case 32767: case 32768: return true;
    default: return false;
    }
}

namespace {

// Not std::hypot: it is several times slower, and the squares of counts cannot overflow a double.
double step_length(const TraceSample& s) noexcept {
    const double dx = static_cast<double>(s.dx), dy = static_cast<double>(s.dy);
    return std::sqrt(dx * dx + dy * dy);
}

double per_report(const TraceSample& s) noexcept { return step_length(s) / s.records; }

// The middle value; of an even count, the mean of the two middle ones.
template <class T, class Value>
double median_of(std::span<T> items, Value value) noexcept {
    const auto less = [&value](const T& a, const T& b) noexcept { return value(a) < value(b); };
    const std::size_t half = items.size() / 2;
    std::nth_element(items.begin(), items.begin() + static_cast<std::ptrdiff_t>(half), items.end(), less);
    const double upper = value(items[half]);
    if (items.size() % 2 != 0) return upper;
    const double lower = value(*std::max_element(items.begin(), items.begin() + static_cast<std::ptrdiff_t>(half), less));
    return (lower + upper) * 0.5;
}

struct Judged {
    std::size_t index = 0;
    double x = 0.0, y = 0.0, walked = 0.0;
};

// The fastest window of at least `window_ticks` and two intervals, both ends in the judged part.
// For each end, the best start lies on the lower convex hull of (time, distance travelled) of the
// starts allowed so far, which only grow as the end moves on; the slope to the end point is
// unimodal along that hull, so a binary search finds it.
std::optional<double> fastest_window(std::span<const TraceSample> trace, std::size_t first_moving,
                                     double window_ticks, const auto& inside,
                                     std::span<JudgeScratch> hull) noexcept {
    const std::int64_t origin = trace[first_moving].ticks;
    std::size_t hull_size = 0;
    std::size_t cursor = first_moving, cursor_ordinal = 0;
    double cursor_walked = 0.0;
    std::size_t ordinal = 0;
    double walked = 0.0;
    double best = 0.0;
    bool found = false;
    for (std::size_t i = first_moving; i < trace.size(); ++i) {
        if (!moves(trace[i])) continue;
        walked += step_length(trace[i]);
        const double t = ticks_between(origin, trace[i].ticks);
        for (;;) {
            while (cursor < i && !moves(trace[cursor])) ++cursor;
            if (cursor >= i || cursor_ordinal + 2 > ordinal) break;
            const double start_t = ticks_between(origin, trace[cursor].ticks);
            if (!(t - start_t >= window_ticks)) break;
            cursor_walked += step_length(trace[cursor]);
            ++cursor;
            ++cursor_ordinal;
            if (!inside(cursor_walked)) continue;
            const JudgeScratch c{start_t, cursor_walked};
            if (hull_size != 0 && c.ticks <= hull[hull_size - 1].ticks) continue;  // no lower at that time
            while (hull_size >= 2) {
                const JudgeScratch& a = hull[hull_size - 2];
                const JudgeScratch& b = hull[hull_size - 1];
                if ((b.ticks - a.ticks) * (c.value - a.value) - (b.value - a.value) * (c.ticks - a.ticks) > 0.0) break;
                --hull_size;
            }
            hull[hull_size++] = c;
        }
        if (hull_size != 0 && inside(walked)) {
            std::size_t low = 0, high = hull_size - 1;
            while (low < high) {
                const std::size_t mid = low + (high - low) / 2;
                const JudgeScratch& a = hull[mid];
                const JudgeScratch& b = hull[mid + 1];
                if ((b.value - a.value) * (t - b.ticks) <= (walked - b.value) * (b.ticks - a.ticks)) {
                    low = mid + 1;
                } else {
                    high = mid;
                }
            }
            const double span = t - hull[low].ticks;
            if (span >= window_ticks) {
                const double speed = (walked - hull[low].value) / span;
                if (!found || speed > best) best = speed;
                found = true;
            }
        }
        ++ordinal;
    }
    if (!found) return std::nullopt;
    return best;
}

}  // namespace

PassJudgement judge_trace(std::span<const TraceSample> trace, std::int64_t ticks_per_second,
                          std::span<JudgeScratch> scratch) noexcept {
    PassJudgement j;
    if (ticks_per_second <= 0 || scratch.size() < trace.size()) return j;
    const double ticks_per_second_d = static_cast<double>(ticks_per_second);

    // The line, the distance travelled, and the gaps between moving samples for their median.
    double end_x = 0.0, end_y = 0.0, travelled = 0.0;
    std::size_t gaps = 0;
    std::size_t first_moving = trace.size(), previous = trace.size();
    for (std::size_t i = 0; i < trace.size(); ++i) {
        const TraceSample& s = trace[i];
        if (!moves(s)) continue;
        end_x += static_cast<double>(s.dx);
        end_y += static_cast<double>(s.dy);
        travelled += step_length(s);
        if (previous != trace.size()) scratch[gaps++].value = ticks_between(trace[previous].ticks, s.ticks);
        if (first_moving == trace.size()) first_moving = i;
        previous = i;
    }
    if (first_moving == trace.size()) return j;
    j.judged = true;
    j.travelled = travelled;
    const double median_gap =
        gaps != 0 ? median_of(scratch.first(gaps), [](const JudgeScratch& g) noexcept { return g.value; }) : 0.0;
    const double length = std::hypot(end_x, end_y);
    const double ux = length > 0.0 ? end_x / length : 0.0, uy = length > 0.0 ? end_y / length : 0.0;
    const double edge = kEdgeShare * travelled;
    const auto inside = [edge, travelled](double walked) noexcept {
        return walked >= edge && walked <= travelled - edge;
    };
    const double pause_ticks = kPauseSeconds * ticks_per_second_d;

    // Shape, pauses and saturation along the moving samples, in order.
    double x = 0.0, y = 0.0, walked = 0.0, against = 0.0, longest_pause = 0.0;
    std::optional<Judged> first_judged, last_judged;
    int saturated_run = 0;
    std::int32_t run_start = -1;
    previous = trace.size();
    double previous_walked = 0.0;
    for (std::size_t i = first_moving; i < trace.size(); ++i) {
        const TraceSample& s = trace[i];
        if (!moves(s)) continue;
        const double dx = static_cast<double>(s.dx), dy = static_cast<double>(s.dy);
        x += dx;
        y += dy;
        walked += step_length(s);

        // A sensor fault is one wherever it happens: the whole pass.
        if (at_report_limit(std::max(s.largest_dx, s.largest_dy))) {
            if (saturated_run++ == 0) run_start = static_cast<std::int32_t>(i);
            if (saturated_run >= kSaturatedRun) {
                j.flags |= kFlagSaturated;
                if (j.saturated_from < 0 || j.saturated_from == run_start) {
                    j.saturated_from = run_start;
                    j.saturated_to = static_cast<std::int32_t>(i);
                }
            }
        } else {
            saturated_run = 0;
        }

        // The gap before this sample lies where the one before it ended.
        if (previous != trace.size() && inside(previous_walked)) {
            // A folded sample's time is that of its last read: the gap before it is not real.
            const bool folded = ((s.flags | trace[previous].flags) & kSampleFolded) != 0;
            const double gap = ticks_between(trace[previous].ticks, s.ticks);
            if (!folded && gap > kPauseIntervals * median_gap && gap > pause_ticks) {
                j.flags |= kFlagPaused;
                if (gap > longest_pause) {
                    longest_pause = gap;
                    j.pause_at = static_cast<std::int32_t>(i);
                }
            }
        }

        if (inside(walked)) {
            if (length > 0.0) {
                j.largest_distance = std::max(j.largest_distance, std::fabs(x * uy - y * ux));
                against += std::max(0.0, -(dx * ux + dy * uy));
            }
            last_judged = Judged{i, x, y, walked};
            if (!first_judged) first_judged = last_judged;
        }
        previous = i;
        previous_walked = walked;
    }
    const double straight = first_judged ? std::hypot(last_judged->x - first_judged->x, last_judged->y - first_judged->y)
                                         : 0.0;
    if (length > 0.0 && straight > 0.0) {
        j.has_line = true;
        j.path_ratio = (last_judged->walked - first_judged->walked) / straight;
        if (j.largest_distance > kStraightnessShare * length) j.flags |= kFlagNotStraight;
        if (against > kReversedShare * length) j.flags |= kFlagReversed;
        const double ticks = ticks_between(trace[first_judged->index].ticks, trace[last_judged->index].ticks);
        if (ticks > 0.0) {
            j.has_mean_speed = true;
            const double along = (last_judged->x - first_judged->x) * ux + (last_judged->y - first_judged->y) * uy;
            j.mean_speed = along / (ticks / ticks_per_second_d);
        }
    } else {
        j.largest_distance = 0.0;
    }

    // Spikes: a report far longer than those around it, where the hand was moving steadily.
    // Each moving sample's length per report first, so that each is worked out once.
    std::size_t moving_count = 0;
    for (std::size_t i = first_moving; i < trace.size(); ++i) {
        if (moves(trace[i])) scratch[moving_count++].value = per_report(trace[i]);
    }
    walked = 0.0;
    std::size_t m = 0;
    for (std::size_t i = first_moving; i < trace.size(); ++i) {
        if (!moves(trace[i])) continue;
        walked += step_length(trace[i]);
        const std::size_t here = m++;
        if (!inside(walked)) continue;
        std::array<double, 2 * kSpikeNeighboursEachSide> neighbours;  // only the first n are read
        std::size_t n = 0;
        const std::size_t each_side = static_cast<std::size_t>(kSpikeNeighboursEachSide);
        const std::size_t from = here >= each_side ? here - each_side : 0;
        const std::size_t to = std::min(moving_count, here + each_side + 1);
        for (std::size_t k = from; k < to; ++k) {
            if (k != here) neighbours[n++] = scratch[k].value;
        }
        if (n < static_cast<std::size_t>(kSpikeNeighboursAtLeast)) continue;
        const double typical = median_of(std::span<double>(neighbours.data(), n), [](double v) noexcept { return v; });
        if (typical > 0.0 && scratch[here].value > kSpikeFactor * typical) {
            j.flags |= kFlagSpike;
            if (j.spike_at < 0) j.spike_at = static_cast<std::int32_t>(i);
        }
    }

    if (const std::optional<double> peak =
            fastest_window(trace, first_moving, kPeakWindowSeconds * ticks_per_second_d, inside, scratch)) {
        j.has_peak_speed = true;
        j.peak_speed = *peak * ticks_per_second_d;
    }
    return j;
}

}  // namespace vantrel

// How a pass went, judged from its trace. Pure; UI thread.
#include "core/pass_judgement.h"

#include "handoff/input_stream.h"

#include <algorithm>
#include <array>
#include <cmath>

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

bool moves(const TraceSample& s) noexcept { return s.records != 0 && (s.dx != 0 || s.dy != 0); }

double step_length(const TraceSample& s) noexcept {
    return std::hypot(static_cast<double>(s.dx), static_cast<double>(s.dy));
}

float median_of(std::span<float> values) noexcept {
    const auto middle = values.begin() + static_cast<std::ptrdiff_t>(values.size() / 2);
    std::nth_element(values.begin(), middle, values.end());
    return *middle;
}

}  // namespace

PassJudgement judge_trace(std::span<const TraceSample> trace, std::int64_t ticks_per_second,
                          std::span<float> scratch) noexcept {
    PassJudgement j;
    if (ticks_per_second <= 0 || scratch.size() < trace.size()) return j;
    double end_x = 0.0, end_y = 0.0;
    for (const TraceSample& s : trace) {
        end_x += static_cast<double>(s.dx);
        end_y += static_cast<double>(s.dy);
    }
    const double length = std::hypot(end_x, end_y);
    if (length == 0.0) return j;
    j.judged = true;
    const double ux = end_x / length, uy = end_y / length;
    const double seconds_per_tick = 1.0 / static_cast<double>(ticks_per_second);
    const auto inside = [length](double along) noexcept {
        return along >= kEdgeShare * length && along <= (1.0 - kEdgeShare) * length;
    };

    // One walk for the shape: distance from the line, steps summed, movement against the line.
    double x = 0.0, y = 0.0, arc = 0.0, against = 0.0;
    for (const TraceSample& s : trace) {
        const double dx = static_cast<double>(s.dx), dy = static_cast<double>(s.dy);
        arc += step_length(s);
        against += std::max(0.0, -(dx * ux + dy * uy));
        x += dx;
        y += dy;
        j.largest_distance = std::max(j.largest_distance, std::fabs(x * uy - y * ux));
    }
    j.path_ratio = arc / length;
    if (j.largest_distance > kStraightnessShare * length) j.flags |= kFlagNotStraight;
    if (against > kReversedShare * length) j.flags |= kFlagReversed;

    // The gaps between samples with movement, for their median.
    std::size_t gaps = 0;
    std::int64_t first_moving = -1, last_moving = -1;
    for (std::size_t i = 0; i < trace.size(); ++i) {
        if (!moves(trace[i])) continue;
        if (last_moving >= 0) {
            scratch[gaps++] = static_cast<float>(static_cast<double>(trace[i].ticks - trace[last_moving].ticks) *
                                                 seconds_per_tick);
        }
        if (first_moving < 0) first_moving = static_cast<std::int64_t>(i);
        last_moving = static_cast<std::int64_t>(i);
    }
    const double span = static_cast<double>(trace[last_moving].ticks - trace[first_moving].ticks) * seconds_per_tick;
    if (span > 0.0) j.mean_speed = length / span;
    const double median_gap = gaps != 0 ? median_of(scratch.first(gaps)) : 0.0;

    // Gaps, speeds, spikes and saturation along the moving samples, in order.
    struct Point {
        std::size_t index;
        double seconds;
        double arc;
        double along;
    };
    double longest_pause = 0.0;
    int saturated_run = 0;
    std::int32_t run_start = -1;
    Point previous{0, 0.0, 0.0, 0.0};  // the moving sample before, from the second one on
    // The fastest window: a second cursor trails the newest sample by at least 10 ms and two
    // intervals, as closely as it can.
    const auto projection = [ux, uy](const TraceSample& s) noexcept {
        return static_cast<double>(s.dx) * ux + static_cast<double>(s.dy) * uy;
    };
    const auto seconds_of = [&](std::size_t i) noexcept {
        return static_cast<double>(trace[i].ticks - trace[static_cast<std::size_t>(first_moving)].ticks) *
               seconds_per_tick;
    };
    std::size_t trail = static_cast<std::size_t>(first_moving);
    double trail_arc = step_length(trace[trail]), trail_along = projection(trace[trail]);
    std::size_t trail_ordinal = 0, ordinal = 0;
    arc = 0.0;
    double along = 0.0;
    for (std::size_t i = static_cast<std::size_t>(first_moving); i <= static_cast<std::size_t>(last_moving); ++i) {
        const TraceSample& s = trace[i];
        arc += step_length(s);
        along += projection(s);
        if (!moves(s)) continue;
        const Point here{i, seconds_of(i), arc, along};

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

        if (ordinal != 0) {
            const double gap = here.seconds - previous.seconds;
            // A folded sample's time is that of its last read: the gap before it is not real.
            const bool folded = ((s.flags | trace[previous.index].flags) & kSampleFolded) != 0;
            if (!folded && inside(previous.along) && gap > kPauseIntervals * median_gap && gap > kPauseSeconds) {
                j.flags |= kFlagPaused;
                if (gap > longest_pause) {
                    longest_pause = gap;
                    j.pause_at = static_cast<std::int32_t>(i);
                }
            }
        }

        for (;;) {
            std::size_t next = trail + 1;
            while (next < i && !moves(trace[next])) ++next;
            if (next >= i || here.seconds - seconds_of(next) < kPeakWindowSeconds || ordinal - (trail_ordinal + 1) < 2) {
                break;
            }
            trail = next;
            trail_arc += step_length(trace[next]);
            trail_along += projection(trace[next]);
            ++trail_ordinal;
        }
        const double window = here.seconds - seconds_of(trail);
        if (ordinal - trail_ordinal >= 2 && window >= kPeakWindowSeconds && inside(trail_along) && inside(here.along)) {
            j.peak_speed = std::max(j.peak_speed, (here.arc - trail_arc) / window);
        }
        ++ordinal;
        previous = here;
    }

    // Spikes: a report far longer than those around it, where the hand was moving steadily.
    // Each moving sample's length per report first, so that each is worked out once.
    std::size_t moving_count = 0;
    for (const TraceSample& t : trace) {
        if (moves(t)) scratch[moving_count++] = static_cast<float>(step_length(t) / t.records);
    }
    along = 0.0;
    std::size_t m = 0;
    for (std::size_t i = 0; i < trace.size(); ++i) {
        along += projection(trace[i]);
        if (!moves(trace[i])) continue;
        const std::size_t here = m++;
        if (!inside(along)) continue;
        std::array<float, 2 * kSpikeNeighboursEachSide> neighbours{};
        std::size_t n = 0;
        const std::size_t from = here >= static_cast<std::size_t>(kSpikeNeighboursEachSide) ? here - kSpikeNeighboursEachSide : 0;
        const std::size_t to = std::min(moving_count, here + kSpikeNeighboursEachSide + 1);
        for (std::size_t k = from; k < to; ++k) {
            if (k != here) neighbours[n++] = scratch[k];
        }
        if (n < static_cast<std::size_t>(kSpikeNeighboursAtLeast)) continue;
        const double typical = median_of(std::span<float>(neighbours.data(), n));
        if (typical > 0.0 && scratch[here] > kSpikeFactor * typical) {
            j.flags |= kFlagSpike;
            if (j.spike_at < 0) j.spike_at = static_cast<std::int32_t>(i);
        }
    }
    return j;
}

}  // namespace vantrel

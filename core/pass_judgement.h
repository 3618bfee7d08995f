// How a pass went, judged from its trace: straightness, speed, and the faults a swipe or a
// sensor can have. Pure; UI thread.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "core/trace_store.h"

namespace vantrel {

// Reasons a pass is not clean, as bits, in the order the verdict names them.
enum PassFlag : std::uint8_t {
    kFlagNotStraight = 0x01,
    kFlagPaused = 0x02,
    kFlagReversed = 0x04,
    kFlagSaturated = 0x08,
    kFlagSpike = 0x10,
    kFlagMixedDevices = 0x20,
    kFlagKeysLost = 0x40,
    // A pass of so few reports is judged on nothing else: its verdict names this reason alone,
    // ahead of any other.
    kFlagTooFewReports = 0x80,
};

inline constexpr std::uint8_t kAllPassFlags = 0xFF;

// "Not straight", "Paused", ... for one flag.
std::wstring_view pass_flag_name(PassFlag flag) noexcept;

// The path is the running sum of the moving samples' movement (a sample moves when it has
// records and counts); its line runs from its start to its end, and the length is that line's
// length. The judged part leaves out the first and last kEdgeShare of the distance travelled: a
// sample lies in it when the distance travelled up to and including it does. Counts and counts
// per second: units and metres come later, at the DPI the pass converts at.
struct PassJudgement {
    bool judged = false;                 // the trace moved, with a clock and room to judge it
    // The figures below exist only when their flag says so; an out-and-back pass has no line.
    bool has_line = false;               // largest_distance, path_ratio; Not straight, Reversed
    bool has_mean_speed = false;
    bool has_peak_speed = false;
    double largest_distance = 0.0;       // counts from the line, at most, over the judged part
    double path_ratio = 0.0;             // the judged part's distance travelled over its straight length
    double mean_speed = 0.0;             // counts per second along the line, first to last judged read
    double peak_speed = 0.0;             // counts per second over the fastest judged window
    double travelled = 0.0;              // counts along the whole path, edges included
    std::uint8_t flags = 0;              // PassFlag bits found in the trace
    // Where each finding lies, as sample indexes (first, last) into the trace, -1 when none.
    std::int32_t pause_at = -1;          // the sample after the longest judged gap
    std::int32_t spike_at = -1;
    std::int32_t saturated_from = -1;
    std::int32_t saturated_to = -1;
};

// A gap longer than this many median intervals is a pause...
inline constexpr double kPauseIntervals = 3.0;
// ...if it is also this long: under Wine on a loaded machine paced reports come up to ~40 ms late.
inline constexpr double kPauseSeconds = 0.050;
// The share of the length a swipe may stray from its line or run back before it counts.
inline constexpr double kStraightnessShare = 0.01;
inline constexpr double kReversedShare = 0.01;
// Hand jitter before and after the swipe: this share of the distance travelled at either end is
// not judged for Not straight, Reversed, Paused, Spike and the figures of shape and speed.
inline constexpr double kEdgeShare = 0.02;
// A report this many times longer than its neighbours' median did not come from the hand.
inline constexpr double kSpikeFactor = 8.0;
inline constexpr int kSpikeNeighboursEachSide = 10;  // up to this many on each side,
inline constexpr int kSpikeNeighboursAtLeast = 5;    // and no verdict on fewer in all
// Reports at a size limit this many times in a row: the sensor could not say more.
inline constexpr int kSaturatedRun = 3;
// The fastest window spans at least this long and at least two intervals between moving samples.
inline constexpr double kPeakWindowSeconds = 0.010;

// True when a single report of this size sits at the limit of an 8-, 12- or 16-bit report.
bool at_report_limit(std::uint32_t magnitude) noexcept;

// Room judge_trace works in: a time and a value per sample, for medians and the fastest window.
struct JudgeScratch {
    double ticks;
    double value;
};

// Judges any trace. `scratch` needs room for one entry per sample; with less, or without a
// positive frequency, or with a trace that never moved, nothing is judged. Allocates nothing.
PassJudgement judge_trace(std::span<const TraceSample> trace, std::int64_t ticks_per_second,
                          std::span<JudgeScratch> scratch) noexcept;

}  // namespace vantrel

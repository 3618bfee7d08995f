// Recording state and the per-message step that applies the listener's input stream in order:
// key presses start and stop recordings, samples count while one runs. UI thread only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <limits>
#include <type_traits>

#include "core/passes.h"
#include "core/report_rate.h"
#include "handoff/input_handoff.h"

namespace vantrel {

// UI thread only. Constant-initialised (all zero at load), so the process-wide instance needs
// no constructor ordering.
struct RecordingState {
    constexpr RecordingState() noexcept = default;
    RecordingState(const RecordingState&) = delete;
    RecordingState& operator=(const RecordingState&) = delete;

    bool recording = false;
    double total_x = 0.0;  // counts, summed since the current or last recording started
    double total_y = 0.0;

    // The pass being recorded: its samples with movement, and the time of the read that found
    // its start press (performance-counter ticks).
    BatchStamps batches{};
    std::int64_t start_ticks = 0;
    std::uint16_t devices = 0;  // bit i: the device of index i moved
    bool moved = false;         // some sample had both records and counts
    std::uint64_t samples = 0;  // counted, so a trace that missed some is not taken for whole
    std::uint64_t reports_timed_singly = 0;
    bool absolute_seen = false;
    bool background = false;  // the window was not in front at some step
    // A key change was dropped during this recording, or since the last one stopped (then it
    // counts against the next): its start or stop may be wrong.
    bool keys_lost = false;
    bool keys_lost_pending = false;
    std::uint64_t passes_added = 0;  // grows by one with every pass handed to a store
    std::uint64_t keys_applied = 0;  // key entries taken from the stream
};

// The last recording saw only absolute input (positions, which are never counted), so it left no
// pass; until the next one starts, which clears both.
inline bool stopped_on_absolute_input(const RecordingState& state) noexcept {
    return !state.recording && state.absolute_seen && state.batches.reports == 0;
}

// What a step needs to turn a stopped recording into a pass. Without a store no pass is kept.
struct PassCapture {
    PassStore* store = nullptr;
    MeasureMode mode = MeasureMode::measurement;
    std::int32_t calibration_distance_cm = 0;
    std::int64_t ticks_per_second = 0;  // of the performance counter
    std::int32_t reference_dpi = 0;     // in force at this step
    bool foreground = true;             // the program's window is in front at this step
    // The clock on the wall, asked once at a stop; none without it.
    std::optional<WallTime> (*wall_clock)() noexcept = nullptr;
};

static_assert(std::is_trivially_destructible_v<RecordingState>);

// The trace samples of one stream sample, in order, each passed to append(const TraceSample&):
// one, unless a fold summed more counts than 32 bits hold. Then it becomes several samples of its
// time, each of one report but the last, which takes the rest: one report's counts always fit,
// so no count is lost.
template <class Append>
void trace_samples_of(const InputEntry& sample, Append&& append) noexcept {
    static constexpr std::int64_t kLow = std::numeric_limits<std::int32_t>::min();
    static constexpr std::int64_t kHigh = std::numeric_limits<std::int32_t>::max();
    const auto clamp = [](std::int64_t v) noexcept { return v < kLow ? kLow : (v > kHigh ? kHigh : v); };
    TraceSample piece{sample.ticks, 0, 0, 1, sample.largest_dx, sample.largest_dy, sample.flags, sample.device};
    std::int64_t dx = sample.dx;
    std::int64_t dy = sample.dy;
    std::uint32_t records = sample.records;
    while (records > 1 && (dx != clamp(dx) || dy != clamp(dy))) {
        piece.dx = static_cast<std::int32_t>(clamp(dx));
        piece.dy = static_cast<std::int32_t>(clamp(dy));
        append(piece);
        dx -= piece.dx;
        dy -= piece.dy;
        --records;
    }
    piece.dx = static_cast<std::int32_t>(clamp(dx));
    piece.dy = static_cast<std::int32_t>(clamp(dy));
    piece.records = records;
    append(piece);
}

// The single instance the program uses (constinit, zero at load).
RecordingState& process_recording_state() noexcept;

// Plays a system sound; the Windows build passes a MessageBeep wrapper, tests a recorder.
using SoundPlayer = void (*)(std::uint32_t beep_type) noexcept;

inline constexpr std::uint32_t kStartSound = 0x40;  // MB_ICONASTERISK
inline constexpr std::uint32_t kStopSound = 0x10;   // MB_ICONHAND

// True when a key-down of vkey counts as a press of the configured recording key: the generic
// modifier codes 16, 17 and 18 match both sides, every other code only itself.
bool matches_recording_key(std::uint16_t recording_key, std::uint16_t vkey) noexcept;

// Runs after every message: applies every entry the listener has queued, in stream order. Each
// press of the recording key toggles right there, with its sound (a null player plays nothing):
// a start clears the totals, a stop keeps them and, with a store, a pass. A sample counts when a
// recording runs at its place in the stream, whatever happened to the UI thread meanwhile.
// Returns true when a new frame is needed (a toggle, or movement counted).
bool recording_step(RecordingState& state, InputHandoff& input, std::uint16_t recording_key,
                    SoundPlayer play, const PassCapture& capture = PassCapture{}) noexcept;

}  // namespace vantrel

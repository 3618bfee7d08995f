// Recording state and the per-message step that starts, stops and accumulates recordings.
// UI thread only; the step drains the hand-off record the listener threads fill.
#pragma once

#include <cstddef>
#include <cstdint>
#include <type_traits>

#include "core/passes.h"
#include "core/report_rate.h"
#include "handoff/input_handoff.h"

namespace vantrel {

inline constexpr std::size_t kKeyBatchSize = 1024;

// UI thread only. Constant-initialised (all zero at load), so the process-wide instance needs
// no constructor ordering.
struct RecordingState {
    constexpr RecordingState() noexcept = default;
    RecordingState(const RecordingState&) = delete;
    RecordingState& operator=(const RecordingState&) = delete;

    bool recording = false;
    double total_x = 0.0;  // counts, summed since the current or last recording started
    double total_y = 0.0;

    // The pass being recorded: the batches of the steps after the one that started it, and when
    // that step ran (performance-counter ticks).
    BatchStamps batches{};
    std::int64_t start_ticks = 0;
    std::uint64_t passes_added = 0;  // grows by one with every pass handed to a store

    // Staging area for one step's key events; static storage so a step never allocates.
    KeyEvent key_batch[kKeyBatchSize]{};
};

// What a step needs to turn a stopped recording into a pass. Without a store no pass is kept.
struct PassCapture {
    PassStore* store = nullptr;
    MeasureMode mode = MeasureMode::measurement;
    std::int32_t calibration_distance_cm = 0;
    std::int64_t now_ticks = 0;  // performance counter at this step
    std::int64_t ticks_per_second = 0;
    std::int32_t reference_dpi = 0;
};

static_assert(std::is_trivially_destructible_v<RecordingState>);

// The single instance the program uses (constinit, zero at load).
RecordingState& process_recording_state() noexcept;

// Plays a system sound; the Windows build passes a MessageBeep wrapper, tests a recorder.
using SoundPlayer = void (*)(std::uint32_t beep_type) noexcept;

inline constexpr std::uint32_t kStartSound = 0x40;  // MB_ICONASTERISK
inline constexpr std::uint32_t kStopSound = 0x10;   // MB_ICONHAND

// True when a key-down of vkey counts as a press of the configured recording key: the generic
// modifier codes 16, 17 and 18 match both sides, every other code only itself.
bool matches_recording_key(std::uint16_t recording_key, std::uint16_t vkey) noexcept;

// Pops up to kKeyBatchSize key events from the ring and toggles the recording once per press of
// the recording key, playing the start or stop sound each time (a null player plays nothing).
// Returns true when at least one press toggled.
bool drain_key_events(RecordingState& state, KeyEventRing& ring, std::uint16_t recording_key,
                      SoundPlayer play) noexcept;

// Runs after every message: drains key events, then takes the pending movement and adds it to
// the totals while recording (discarding it otherwise). Returns true when a new frame is needed.
bool recording_step(RecordingState& state, InputHandoff& input, std::uint16_t recording_key,
                    SoundPlayer play) noexcept;

// The same step, storing a pass in capture.store at each stop with movement. The batches the
// listener stamped are taken with the movement: those of the starting step are left out of the
// pass's rate (they arrived before the key press), those of the stopping step out of the pass.
bool recording_step(RecordingState& state, InputHandoff& input, std::uint16_t recording_key,
                    SoundPlayer play, const PassCapture& capture) noexcept;

}  // namespace vantrel

// Recording state and the per-message step. UI thread only.
#include "core/recording.h"

namespace vantrel {

namespace {

// Zero at load; needs no constructor ordering against other static objects.
constinit RecordingState g_recording_state{};

}  // namespace

RecordingState& process_recording_state() noexcept { return g_recording_state; }

bool matches_recording_key(std::uint16_t recording_key, std::uint16_t vkey) noexcept {
    // The listener reports only the sided modifier codes, so a generic code stands for both
    // sides while a sided code stands only for itself.
    switch (recording_key) {
    case 0x10: return vkey == 0xA0 || vkey == 0xA1;  // VK_SHIFT: VK_LSHIFT, VK_RSHIFT
    case 0x11: return vkey == 0xA2 || vkey == 0xA3;  // VK_CONTROL: VK_LCONTROL, VK_RCONTROL
    case 0x12: return vkey == 0xA4 || vkey == 0xA5;  // VK_MENU: VK_LMENU, VK_RMENU
    default: return vkey == recording_key;
    }
}

namespace {

struct StepOutcome {
    bool toggled = false;
    bool moved = false;
};

void start_recording(RecordingState& state, std::int64_t ticks, const PassCapture& capture) noexcept {
    state.recording = true;
    state.total_x = 0.0;
    state.total_y = 0.0;
    state.batches.clear();
    state.start_ticks = ticks;
    state.devices = 0;
    state.moved = false;
    state.samples = 0;
    state.reports_timed_singly = 0;
    state.absolute_seen = false;
    state.background = !capture.foreground;
    state.keys_lost = state.keys_lost_pending;
    state.keys_lost_pending = false;
    if (capture.store != nullptr) capture.store->open_trace();
}

void stop_recording(RecordingState& state, std::int64_t ticks, const PassCapture& capture) noexcept {
    state.recording = false;
    if (capture.store == nullptr) return;
    const TraceStore& traces = capture.store->traces();
    const bool whole_trace =
        traces.is_open() && !traces.open_cut() && traces.open_trace().size() == state.samples;
    RecordingFacts facts;
    facts.mode = capture.mode;
    facts.reference_dpi = capture.reference_dpi;
    facts.calibration_distance_cm = capture.calibration_distance_cm;
    facts.start_ticks = state.start_ticks;
    facts.stop_ticks = ticks;
    facts.ticks_per_second = capture.ticks_per_second;
    facts.devices = state.devices;
    facts.absolute_ignored = state.absolute_seen;
    facts.background = state.background;
    facts.keys_lost = state.keys_lost;
    if (capture.wall_clock != nullptr) facts.stopped = capture.wall_clock();
    // The running totals hold what a cut (or missing) trace no longer can.
    if (!whole_trace) facts.whole = RecordingTotals{state.total_x, state.total_y, state.batches, state.moved,
                                                   state.reports_timed_singly};
    const std::optional<Pass> pass =
        make_pass(whole_trace ? traces.open_trace() : std::span<const TraceSample>{}, facts);
    if (!pass) {
        capture.store->discard_trace();
        return;
    }
    capture.store->add(*pass, capture.ticks_per_second);
    ++state.passes_added;
}

void count_sample(RecordingState& state, const InputEntry& sample, const PassCapture& capture,
                  StepOutcome& outcome) noexcept {
    ++state.samples;
    state.total_x += static_cast<double>(sample.dx);
    state.total_y += static_cast<double>(sample.dy);
    const bool moved = sample.dx != 0 || sample.dy != 0;
    outcome.moved = outcome.moved || moved;
    if (moved) {
        state.devices = static_cast<std::uint16_t>(state.devices | (1u << sample.device));
        if ((sample.flags & kSampleMixedDevices) != 0) {
            state.devices = static_cast<std::uint16_t>(state.devices | (1u << sample.other_device));
        }
    }
    if ((sample.flags & kSampleAbsolute) != 0) state.absolute_seen = true;
    if (sample.records != 0) state.batches.add_batch(sample.ticks, sample.records);
    if ((sample.flags & kSampleTimedSingly) != 0) state.reports_timed_singly += sample.records;
    if (moved && sample.records != 0) state.moved = true;
    if (capture.store != nullptr) {
        trace_samples_of(sample, [&](const TraceSample& piece) noexcept { capture.store->append_trace(piece); });
    }
}

}  // namespace

bool recording_step(RecordingState& state, InputHandoff& input, std::uint16_t recording_key, SoundPlayer play,
                    const PassCapture& capture) noexcept {
    // Lets the listener follow the presses; a store only when the key changed.
    if (input.recording_key.load(std::memory_order_relaxed) != recording_key) {
        input.recording_key.store(recording_key, std::memory_order_relaxed);
    }
    StepOutcome outcome;
    // Before the drain, so a recording that stops in this step has its say too.
    if (state.recording && !capture.foreground) state.background = true;
    // Drained whole at every step, also while idle, so movement made then never reaches a later
    // recording and the ring never fills.
    input.stream.drain([&](const InputEntry& entry) noexcept {
        if (entry.kind == InputKind::key) {
            ++state.keys_applied;
            // Every press toggles, even two in one step, so each press is heard.
            if (entry.key.down != 0 && matches_recording_key(recording_key, entry.key.vkey)) {
                if (!state.recording) {
                    start_recording(state, entry.ticks, capture);
                    if (play != nullptr) play(kStartSound);
                } else {
                    stop_recording(state, entry.ticks, capture);
                    if (play != nullptr) play(kStopSound);
                }
                outcome.toggled = true;
            }
        } else if (state.recording) {
            count_sample(state, entry, capture, outcome);
        }
        // The dropped change came after this entry, so after a toggle it belongs to the new state.
        if ((entry.flags & kEntryKeysLost) != 0) (state.recording ? state.keys_lost : state.keys_lost_pending) = true;
    });
    const std::uint64_t applied = (state.keys_applied << 1) | (state.recording ? 1u : 0u);
    if (input.applied_keys.load(std::memory_order_relaxed) != applied) {
        input.applied_keys.store(applied, std::memory_order_release);
    }
    return outcome.toggled || outcome.moved;
}

}  // namespace vantrel

// Recording state and the per-message step. UI thread only.
#include "core/recording.h"

namespace vantrel {

namespace {

// Zero at load; needs no constructor ordering against other static objects.
constinit RecordingState g_recording_state{};

}  // namespace

RecordingState& process_recording_state() noexcept { return g_recording_state; }

bool matches_recording_key(std::uint16_t recording_key, std::uint16_t vkey) noexcept {
    // The keyboard reader reports only the sided modifier codes, so a generic code stands for
    // both sides while a sided code stands only for itself.
    switch (recording_key) {
    case 0x10: return vkey == 0xA0 || vkey == 0xA1;  // VK_SHIFT: VK_LSHIFT, VK_RSHIFT
    case 0x11: return vkey == 0xA2 || vkey == 0xA3;  // VK_CONTROL: VK_LCONTROL, VK_RCONTROL
    case 0x12: return vkey == 0xA4 || vkey == 0xA5;  // VK_MENU: VK_LMENU, VK_RMENU
    default: return vkey == recording_key;
    }
}

namespace {

void keep_pass(RecordingState& state, const PassCapture& capture) noexcept {
    if (capture.store == nullptr) return;
    const std::optional<Pass> pass =
        make_pass(capture.mode, state.total_x, state.total_y, state.start_ticks, capture.now_ticks, state.batches,
                  capture.ticks_per_second, capture.calibration_distance_cm, capture.reference_dpi);
    if (!pass) return;
    capture.store->add(*pass);
    ++state.passes_added;
}

struct KeyOutcome {
    bool toggled = false;
    bool started = false;  // a recording started in this batch (and may run on)
};

KeyOutcome drain_keys(RecordingState& state, KeyEventRing& ring, std::uint16_t recording_key, SoundPlayer play,
                      const PassCapture& capture) noexcept {
    // pop_batch frees the slots before returning, so the keyboard thread can refill them while
    // this batch is examined from key_batch.
    const std::size_t count = ring.pop_batch(state.key_batch, kKeyBatchSize);
    KeyOutcome outcome;
    for (std::size_t i = 0; i < count; ++i) {
        const KeyEvent& event = state.key_batch[i];
        if (event.down == 0 || !matches_recording_key(recording_key, event.vkey)) continue;
        // Every press toggles, even two in one batch, so each press is heard.
        if (!state.recording) {
            state.recording = true;
            state.total_x = 0.0;
            state.total_y = 0.0;
            state.batches.clear();
            state.start_ticks = capture.now_ticks;
            outcome.started = true;
            if (play != nullptr) play(kStartSound);
        } else {
            state.recording = false;
            keep_pass(state, capture);
            if (play != nullptr) play(kStopSound);
        }
        outcome.toggled = true;
    }
    return outcome;
}

}  // namespace

bool drain_key_events(RecordingState& state, KeyEventRing& ring, std::uint16_t recording_key,
                      SoundPlayer play) noexcept {
    return drain_keys(state, ring, recording_key, play, PassCapture{}).toggled;
}

bool recording_step(RecordingState& state, InputHandoff& input, std::uint16_t recording_key,
                    SoundPlayer play) noexcept {
    return recording_step(state, input, recording_key, play, PassCapture{});
}

bool recording_step(RecordingState& state, InputHandoff& input, std::uint16_t recording_key,
                    SoundPlayer play, const PassCapture& capture) noexcept {
    const KeyOutcome keys = drain_keys(state, input.key_ring, recording_key, play, capture);
    // Taken at every step so movement made while idle never leaks into a later recording.
    const MouseDelta delta = input.mouse_delta.take();
    bool moved = false;
    if (state.recording) {
        state.total_x += static_cast<double>(delta.dx);
        state.total_y += static_cast<double>(delta.dy);
        moved = delta.dx != 0 || delta.dy != 0;
    }
    // Drained at every step too, so the ring never fills while idle.
    BatchStamps taken;
    input.mouse_batches.drain(
        [&taken](const BatchStamp& batch) noexcept { taken.add_batch(batch.stamp, batch.reports); });
    if (state.recording && !keys.started) state.batches.merge(taken);
    return keys.toggled || moved;
}

}  // namespace vantrel

// Long two-thread run of the input stream, for the sanitizer builds of scripts/robustness.sh. A
// listener thread walks a scripted series of raw input batches (mouse records, presses of the
// recording key and of another key) into the stream, as the real listener does, while a UI
// thread runs the recording step with a pass store and now and then stalls until the ring is
// full and the listener folds into its backlog. Every pass must hold exactly the movement the
// script put between its two presses, and neither thread may allocate.
// Usage: handoff_stress [--records N] [--seed N] [--trace-capacity N]
#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <span>
#include <thread>
#include <vector>

#include "core/recording.h"
#include "input/raw_input_records.h"
#include "support/counting_allocator.h"
#include "support/raw_input_batch.h"

namespace {

using namespace vantrel;
using raw_input::kBatchBufferSize;
using test_support::RawInputBatch;

constexpr std::uint16_t kF1 = 0x70;
constexpr std::uint16_t kF1MakeCode = 0x3B;
constexpr std::uint16_t kOtherKey = 0x41;  // A
constexpr std::uint16_t kOtherMakeCode = 0x1E;
constexpr std::int64_t kTicksPerSecond = 1000;  // one tick a read

std::uint64_t splitmix(std::uint64_t& state) noexcept {
    std::uint64_t z = (state += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

// The script: the same seed gives the same batches, once for the oracle and once for the
// listener. Each batch is one read of 1 to 64 records.
class Script {
public:
    Script(std::uint64_t seed, std::uint64_t mouse_records) noexcept : random_(seed), mouse_left_(mouse_records) {
        schedule_after_release();
    }

    // Calls sink.mouse(flags, dx, dy) and sink.key(make_code, flags, vkey) for the records of the
    // next batch in order; false once the script is over.
    template <class Sink>
    bool next_batch(Sink& sink) noexcept {
        if (over_) return false;
        const std::uint64_t records = 1 + next(64);
        for (std::uint64_t i = 0; i < records && !over_; ++i) next_record(sink);
        return true;
    }

private:
    std::uint64_t next(std::uint64_t bound) noexcept { return splitmix(random_) % bound; }

    template <class Sink>
    void next_record(Sink& sink) noexcept {
        if (mouse_left_ == 0) {
            // The end: release a held key, stop a running recording, and nothing more.
            if (f1_down_) {
                key(sink, kF1, kF1MakeCode, false);
                f1_down_ = false;
            } else if (recording_) {
                key(sink, kF1, kF1MakeCode, true);
                f1_down_ = true;
                recording_ = false;
            } else {
                over_ = true;
            }
            return;
        }
        if (until_f1_ == 0) {
            f1_down_ = !f1_down_;
            key(sink, kF1, kF1MakeCode, f1_down_);
            if (f1_down_) {
                recording_ = !recording_;
                until_f1_ = next(20);  // held for a few records
            } else {
                schedule_after_release();
            }
            return;
        }
        // Auto-repeat of the held recording key: no change, no toggle.
        if (f1_down_ && next(8) == 0) {
            key(sink, kF1, kF1MakeCode, true);
            return;
        }
        if (next(400) == 0) {
            other_down_ = !other_down_;
            key(sink, kOtherKey, kOtherMakeCode, other_down_);
            return;
        }
        --mouse_left_;
        --until_f1_;
        const std::uint64_t kind = next(1000);
        if (kind == 0) {
            // A position, never counted, whatever it says.
            sink.mouse(raw_input::kMouseMoveAbsolute, static_cast<std::int32_t>(next(65536)),
                       static_cast<std::int32_t>(next(65536)));
        } else if (kind < 20) {
            sink.mouse(0, 0, 0);  // a button or wheel record
        } else {
            sink.mouse(0, static_cast<std::int32_t>(next(101)) - 50, static_cast<std::int32_t>(next(101)) - 50);
        }
    }

    template <class Sink>
    static void key(Sink& sink, std::uint16_t vkey, std::uint16_t make_code, bool down) noexcept {
        sink.key(make_code, down ? std::uint16_t{0} : raw_input::kKeyBreak, vkey);
    }

    // Mouse records until the next press: mostly a short pass or pause, sometimes none at all
    // (presses back to back, an empty recording), sometimes a long pass that outgrows a trace.
    void schedule_after_release() noexcept {
        const std::uint64_t r = next(100);
        if (r < 5) {
            until_f1_ = 0;
        } else if (r < 7) {
            until_f1_ = 1'000'000 + next(3'000'000);
        } else {
            until_f1_ = 1 + next(3000);
        }
    }

    std::uint64_t random_;
    std::uint64_t mouse_left_;
    std::uint64_t until_f1_ = 0;
    bool f1_down_ = false;
    bool other_down_ = false;
    bool recording_ = false;
    bool over_ = false;
};

// A pass as the script makes it.
struct ExpectedPass {
    std::int64_t dx = 0;
    std::int64_t dy = 0;
    std::uint64_t records = 0;
    std::int64_t start_read = 0;
    std::int64_t stop_read = 0;
};

// Reads the script by what a user expects, independently of the walk: a press of the
// recording key toggles, relative movement between a start and a stop press counts.
struct Oracle {
    std::vector<ExpectedPass> passes;  // stored ones only
    std::uint64_t empty_recordings = 0;
    std::uint64_t presses = 0;
    std::uint64_t key_changes = 0;
    std::uint64_t mouse_records = 0;
    std::uint64_t absolute_records = 0;
    std::uint64_t reads = 0;
    std::int64_t read = 0;  // the number of the read being walked, from 1, as the listener stamps it
    bool f1_down = false;
    bool other_down = false;
    bool recording = false;
    ExpectedPass current;

    void mouse(std::uint16_t flags, std::int32_t dx, std::int32_t dy) {
        ++mouse_records;
        if ((flags & raw_input::kMouseMoveAbsolute) != 0) {
            ++absolute_records;
            return;
        }
        if (!recording || (dx == 0 && dy == 0)) return;
        current.dx += dx;
        current.dy += dy;
        ++current.records;
    }

    void key(std::uint16_t, std::uint16_t flags, std::uint16_t vkey) {
        const bool down = (flags & raw_input::kKeyBreak) == 0;
        bool& held = vkey == kF1 ? f1_down : other_down;
        if (held == down) return;  // auto-repeat
        held = down;
        ++key_changes;
        if (vkey != kF1 || !down) return;
        ++presses;
        recording = !recording;
        if (recording) {
            current = ExpectedPass{};
            current.start_read = read;
        } else {
            current.stop_read = read;
            if (current.dx == 0 && current.dy == 0) {
                ++empty_recordings;
            } else {
                passes.push_back(current);
            }
        }
    }
};

struct BatchSink {
    RawInputBatch& batch;
    std::uint64_t keys = 0;
    void mouse(std::uint16_t flags, std::int32_t dx, std::int32_t dy) noexcept { batch.mouse(flags, dx, dy); }
    void key(std::uint16_t make_code, std::uint16_t flags, std::uint16_t vkey) noexcept {
        batch.key(make_code, flags, vkey);
        ++keys;
    }
};

// What the listener tells the UI thread about its backlog, for the stalls.
struct ListenerSignals {
    std::atomic<std::int64_t> read{0};  // the last read made
    std::atomic<std::size_t> backlog{0};  // the backlog after it
    std::atomic<bool> waiting_for_room{false};
    std::atomic<bool> done{false};
    std::atomic<bool> ui_gave_up{false};  // after an error: nobody drains any more
};

struct ListenerResult {
    std::uint64_t reads = 0;
    std::uint64_t reads_with_backlog = 0;
    std::uint64_t waits_for_room = 0;
    std::size_t backlog_peak = 0;
    std::uint64_t allocations = 0;
    bool overflowed = false;
};

// The listener: each scripted batch is one read through the real fetch loop, stamped with its
// read number. A keyboard cannot fill the backlog with key changes in a stall of a few seconds,
// a script can; so before a batch with key changes it waits, as a human would, until the
// backlog has room for them, and no key change is ever dropped.
void run_listener(std::uint64_t seed, std::uint64_t mouse_records, InputHandoff& input, ListenerSignals& signals,
                  ListenerResult& result) {
    Script script(seed, mouse_records);
    RawInputBatch batch;
    alignas(8) std::array<std::byte, kBatchBufferSize> buffer{};
    raw_input::ListenerView view;
    DeviceTable& devices = input.devices;
    InputStream& stream = input.stream;
    std::int64_t read = 0;
    const std::uint64_t allocations_before = test_support::thread_allocations();
    const auto publish = [&]() noexcept {
        const std::size_t backlog = stream.backlog_size();
        result.backlog_peak = std::max(result.backlog_peak, backlog);
        signals.backlog.store(backlog, std::memory_order_relaxed);
        signals.read.store(read, std::memory_order_relaxed);
    };
    const auto read_nothing = [&]() noexcept {
        raw_input::drain_input(
            buffer, [](std::byte*, std::uint32_t*) noexcept -> std::uint32_t { return 0; },
            [&]() noexcept { return read; }, kF1, view, devices, stream);
        publish();
    };
    for (;;) {
        batch = RawInputBatch{};
        BatchSink sink{batch};
        if (!script.next_batch(sink)) break;
        result.overflowed = result.overflowed || batch.overflowed();
        if (sink.keys != 0 && stream.backlog_size() + 2 * sink.keys + 2 > InputStream::kBacklog) {
            ++result.waits_for_room;
            signals.waiting_for_room.store(true, std::memory_order_relaxed);
            while (stream.backlog_size() + 2 * sink.keys + 2 > InputStream::kBacklog &&
                   !signals.ui_gave_up.load(std::memory_order_relaxed)) {
                read_nothing();
                std::this_thread::yield();
            }
            signals.waiting_for_room.store(false, std::memory_order_relaxed);
        }
        if (stream.backlog_size() != 0) ++result.reads_with_backlog;
        bool fetched = false;
        ++read;
        raw_input::drain_input(
            buffer,
            [&](std::byte* destination, std::uint32_t* size) noexcept -> std::uint32_t {
                if (fetched) return 0;
                fetched = true;
                std::memcpy(destination, batch.bytes().data(), std::min<std::size_t>(*size, kBatchBufferSize));
                return batch.count();
            },
            [&]() noexcept { return read; }, kF1, view, devices, stream);
        publish();
    }
    // Whatever still waits in the backlog goes before the UI thread is told the script is over.
    while (stream.backlog_size() != 0 && !signals.ui_gave_up.load(std::memory_order_relaxed)) {
        read_nothing();
        std::this_thread::yield();
    }
    result.allocations = test_support::thread_allocations() - allocations_before;
    result.reads = static_cast<std::uint64_t>(read);
    signals.done.store(true, std::memory_order_release);
}

std::uint64_t g_sounds = 0;  // UI thread only
void count_sound(std::uint32_t) noexcept { ++g_sounds; }

struct UiResult {
    std::uint64_t steps = 0;
    std::uint64_t stalls = 0;
    std::uint64_t stalls_into_backlog = 0;
    std::uint64_t passes_checked = 0;
    std::uint64_t passes_exact = 0;
    std::uint64_t traces_kept = 0;
    std::uint64_t traces_cut = 0;
    std::uint64_t traces_dropped = 0;
    std::uint64_t folded_samples = 0;  // in the traces checked
    std::uint64_t most_passes_in_a_step = 0;
    std::uint64_t allocations = 0;
    std::uint64_t errors = 0;
};

void report_error(UiResult& result, std::uint64_t pass_index, const char* what) {
    if (result.errors++ < 20) {
        std::fprintf(stderr, "FAILED: pass %llu of the script: %s\n", static_cast<unsigned long long>(pass_index + 1),
                     what);
    }
}

// Holds a stored pass against the script's.
void check_pass(const Pass& pass, const PassStore& store, const ExpectedPass& expected, std::uint64_t index,
                UiResult& result) {
    const std::uint64_t errors_before = result.errors;
    if (pass.total_x != static_cast<double>(expected.dx) || pass.total_y != static_cast<double>(expected.dy)) {
        std::fprintf(stderr, "pass %llu: totals %.0f, %.0f; the script put %lld, %lld between its presses\n",
                     static_cast<unsigned long long>(index + 1), pass.total_x, pass.total_y,
                     static_cast<long long>(expected.dx), static_cast<long long>(expected.dy));
        report_error(result, index, "totals differ from the script");
    }
    if (pass.report_count != expected.records) report_error(result, index, "record count differs from the script");
    const double duration = expected.stop_read > expected.start_read
                                ? static_cast<double>(expected.stop_read - expected.start_read) /
                                      static_cast<double>(kTicksPerSecond)
                                : 0.0;
    if (pass.duration_seconds != duration) report_error(result, index, "duration is not from press to press");

    const std::span<const TraceSample> trace = store.trace(pass.number);
    std::int64_t dx = 0;
    std::int64_t dy = 0;
    std::uint64_t records = 0;
    std::int64_t last_ticks = 0;
    bool in_order = true;
    for (const TraceSample& sample : trace) {
        dx += sample.dx;
        dy += sample.dy;
        records += sample.records;
        in_order = in_order && sample.ticks >= last_ticks && sample.ticks >= expected.start_read &&
                   sample.ticks <= expected.stop_read;
        last_ticks = sample.ticks;
        if ((sample.flags & kSampleFolded) != 0) ++result.folded_samples;
    }
    if (!in_order) report_error(result, index, "trace samples out of order or outside the pass");
    switch (pass.trace) {
    case TraceKeep::kept:
        ++result.traces_kept;
        if (dx != expected.dx || dy != expected.dy || records != expected.records || trace.size() != pass.trace_samples) {
            report_error(result, index, "kept trace does not add up to the pass");
        }
        break;
    case TraceKeep::cut:
        ++result.traces_cut;
        if (records > expected.records || trace.size() != pass.trace_samples) {
            report_error(result, index, "cut trace is not a first part of the pass");
        }
        break;
    case TraceKeep::dropped:
        ++result.traces_dropped;
        if (!trace.empty() || pass.trace_samples != 0) report_error(result, index, "dropped trace still there");
        break;
    case TraceKeep::none: report_error(result, index, "pass kept without its trace"); break;
    }
    if (result.errors == errors_before) ++result.passes_exact;
}

// The UI thread: a step after every "message", now and then held until the listener has filled
// the ring and uses its backlog (or has to wait for room, or is done).
void run_ui(const std::vector<ExpectedPass>& expected, std::size_t trace_capacity, std::uint64_t seed,
            InputHandoff& input, ListenerSignals& signals, UiResult& result) {
    auto state = std::make_unique<RecordingState>();
    auto store = std::make_unique<PassStore>(trace_capacity);
    const PassCapture capture{store.get(), MeasureMode::calibration, 10, kTicksPerSecond};
    std::uint64_t random = seed ^ 0x5555AAAA5555AAAAull;
    std::uint64_t checked = 0;
    std::int64_t next_stall = 1000;
    const std::uint64_t allocations_before = test_support::thread_allocations();
    for (;;) {
        const bool done = signals.done.load(std::memory_order_acquire);
        recording_step(*state, input, kF1, count_sound, capture);
        ++result.steps;
        const std::uint64_t added = state->passes_added - checked;
        result.most_passes_in_a_step = std::max(result.most_passes_in_a_step, added);
        if (added > store->size()) {
            report_error(result, checked, "more passes in one step than the store keeps; cannot check them");
            signals.ui_gave_up.store(true, std::memory_order_relaxed);
            break;
        }
        for (std::uint64_t k = added; k-- > 0;) {
            if (checked >= expected.size()) {
                report_error(result, checked, "a pass the script never made");
                break;
            }
            check_pass(store->newest(static_cast<std::size_t>(k)), *store, expected[checked], checked, result);
            ++checked;
        }
        checked = state->passes_added;
        if (done) break;
        if (result.errors != 0) {
            signals.ui_gave_up.store(true, std::memory_order_relaxed);
            break;
        }
        // Every few thousand reads of the listener a stall; the figures it waits for must come
        // from reads made after it began.
        const std::int64_t read = signals.read.load(std::memory_order_relaxed);
        if (read >= next_stall) {
            next_stall = read + 2000 + static_cast<std::int64_t>(splitmix(random) % 20000);
            ++result.stalls;
            bool filled = false;
            // Bounded so that a slow sanitizer build cannot hang here; the totals are checked
            // however the stall ended.
            for (int waited = 0; waited < 5000; ++waited) {
                filled = signals.read.load(std::memory_order_relaxed) > read + 1 &&
                         signals.backlog.load(std::memory_order_relaxed) >= 64;
                if (filled || signals.waiting_for_room.load(std::memory_order_relaxed) ||
                    signals.done.load(std::memory_order_relaxed)) {
                    break;
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
            if (filled) ++result.stalls_into_backlog;
        }
    }
    result.allocations = test_support::thread_allocations() - allocations_before;
    result.passes_checked = checked;
    if (state->recording) report_error(result, checked, "still recording after the script's last stop");
}

bool read_count(const char* text, std::uint64_t& out) {
    char* end = nullptr;
    const unsigned long long value = std::strtoull(text, &end, 10);
    if (end == text || *end != '\0' || value == 0) return false;
    out = value;
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    std::uint64_t records = 20'000'000;
    std::uint64_t seed = 1;
    std::uint64_t trace_capacity = 16384;
    for (int i = 1; i < argc; ++i) {
        if (i + 1 < argc && std::strcmp(argv[i], "--records") == 0 && read_count(argv[i + 1], records)) {
            ++i;
        } else if (i + 1 < argc && std::strcmp(argv[i], "--seed") == 0 && read_count(argv[i + 1], seed)) {
            ++i;
        } else if (i + 1 < argc && std::strcmp(argv[i], "--trace-capacity") == 0 &&
                   read_count(argv[i + 1], trace_capacity)) {
            ++i;
        } else {
            std::fprintf(stderr, "usage: %s [--records N] [--seed N] [--trace-capacity N]\n", argv[0]);
            return 2;
        }
    }

    Oracle oracle;
    {
        Script script(seed, records);
        for (;;) {
            oracle.read = static_cast<std::int64_t>(oracle.reads) + 1;
            if (!script.next_batch(oracle)) break;
            ++oracle.reads;
        }
    }

    const auto start = std::chrono::steady_clock::now();
    auto input = std::make_unique<InputHandoff>();
    ListenerSignals signals;
    ListenerResult listener;
    UiResult ui;
    std::thread listener_thread([&] { run_listener(seed, records, *input, signals, listener); });
    run_ui(oracle.passes, static_cast<std::size_t>(trace_capacity), seed, *input, signals, ui);
    listener_thread.join();
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();

    std::uint64_t failures = ui.errors;
    const auto fail = [&](bool bad, const char* what) {
        if (!bad) return;
        ++failures;
        std::fprintf(stderr, "FAILED: %s\n", what);
    };
    fail(listener.overflowed, "a scripted batch did not fit the buffer");
    fail(ui.passes_checked != oracle.passes.size(), "the step stored another number of passes than the script made");
    fail(g_sounds != oracle.presses, "not every press of the recording key toggled");
    fail(input->stream.dropped_keys() != 0, "key changes were dropped");
    fail(listener.reads != oracle.reads, "the listener made another number of reads than the script");
    fail(listener.allocations != 0, "the listener thread allocated");
    fail(ui.allocations != 0, "the step allocated");

    std::printf("script: %llu mouse records (%llu absolute) in %llu reads, %llu key changes, %llu presses of the "
                "recording key\n",
                static_cast<unsigned long long>(oracle.mouse_records),
                static_cast<unsigned long long>(oracle.absolute_records), static_cast<unsigned long long>(oracle.reads),
                static_cast<unsigned long long>(oracle.key_changes), static_cast<unsigned long long>(oracle.presses));
    std::printf("passes: %llu of %llu equal the script exactly (traces: %llu kept, %llu cut, %llu dropped by the "
                "time of the check; %llu folded samples in them), %llu empty recordings left none, up to %llu "
                "passes in one step\n",
                static_cast<unsigned long long>(ui.passes_exact),
                static_cast<unsigned long long>(oracle.passes.size()), static_cast<unsigned long long>(ui.traces_kept),
                static_cast<unsigned long long>(ui.traces_cut), static_cast<unsigned long long>(ui.traces_dropped),
                static_cast<unsigned long long>(ui.folded_samples),
                static_cast<unsigned long long>(oracle.empty_recordings),
                static_cast<unsigned long long>(ui.most_passes_in_a_step));
    std::printf("stream: %llu steps, %llu stalls (%llu until the backlog held 64 entries), %llu reads with a "
                "backlog, backlog peak %zu of %zu, %llu waits for room before a key, %llu keys dropped\n",
                static_cast<unsigned long long>(ui.steps), static_cast<unsigned long long>(ui.stalls),
                static_cast<unsigned long long>(ui.stalls_into_backlog),
                static_cast<unsigned long long>(listener.reads_with_backlog), listener.backlog_peak,
                InputStream::kBacklog, static_cast<unsigned long long>(listener.waits_for_room),
                static_cast<unsigned long long>(input->stream.dropped_keys()));
    std::printf("allocations: listener thread %llu, UI thread %llu\n",
                static_cast<unsigned long long>(listener.allocations), static_cast<unsigned long long>(ui.allocations));
    std::printf("result: %llu records, %llu reads, %llu steps, %llu passes, %.1f s: %s\n",
                static_cast<unsigned long long>(oracle.mouse_records), static_cast<unsigned long long>(listener.reads),
                static_cast<unsigned long long>(ui.steps), static_cast<unsigned long long>(ui.passes_checked), seconds,
                failures == 0 ? "ok" : "FAILED");
    std::fflush(stdout);
    return failures == 0 ? 0 : 1;
}

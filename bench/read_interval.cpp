// How often the raw-input listener reads, idle and while a recording runs: the program's own
// listener loop with its real reader, each read stamped with the performance counter. Phases:
//   idle        the idle wait (1 ms time-out, no raw-input wake-ups);
//   recording   the same loop with the 1 ms high-resolution waitable timer in the wait;
//   fallback    recording where no such timer is had: the clock raised to 1 ms instead.
// Prints the median, 99th percentile and largest interval of each phase, in milliseconds.
// Usage: read_interval.exe [seconds per phase] (default 10).
// With --paced SECONDS instead: the CPU time of the listener while paced motion comes, idle, while
// recording with the timer only (the pacing before raw input woke it) and while recording as now.
#include <windows.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "input/input_reader.h"
#include "input/process_wide_handoff.h"
#include "input/raw_input_listener.h"

namespace {

constexpr std::size_t kMaxStamps = 1u << 20;  // 17 minutes of reads a millisecond
std::int64_t g_stamps[kMaxStamps];
std::atomic<std::size_t> g_count{0};
std::atomic<bool> g_recording{false};

std::int64_t now() noexcept {
    LARGE_INTEGER counter;
    QueryPerformanceCounter(&counter);
    return counter.QuadPart;
}

vantrel::BatchRead stamped_reader(std::span<std::byte, vantrel::raw_input::kBatchBufferSize> buffer,
                                  bool stamped_on_arrival) noexcept {
    const std::size_t i = g_count.load(std::memory_order_relaxed);
    if (i < kMaxStamps) {
        g_stamps[i] = now();
        g_count.store(i + 1, std::memory_order_release);
    }
    return vantrel::read_raw_input(buffer, stamped_on_arrival);
}

bool recording() noexcept {
    const bool on = g_recording.load(std::memory_order_relaxed);
    // The reader hands on movement only while it sees a recording: tell it so as the UI thread
    // would, having applied every key (none were pushed here).
    vantrel::process_wide_input_handoff().applied_keys.store(on ? 1u : 0u, std::memory_order_release);
    vantrel::reader_sees_recording();
    return on;
}

HANDLE no_timer() noexcept { return nullptr; }

double ticks_per_ms() {
    LARGE_INTEGER frequency;
    QueryPerformanceFrequency(&frequency);
    return static_cast<double>(frequency.QuadPart) / 1000.0;
}

// The reads of one phase: from the first read after it began to the last before it ended.
void report(const char* phase, std::size_t first, std::size_t last) {
    std::vector<double> intervals;
    const double per_ms = ticks_per_ms();
    for (std::size_t i = first + 1; i < last; ++i) {
        intervals.push_back(static_cast<double>(g_stamps[i] - g_stamps[i - 1]) / per_ms);
    }
    if (intervals.empty()) {
        std::printf("%-10s no reads\n", phase);
        return;
    }
    std::sort(intervals.begin(), intervals.end());
    const auto at = [&](double q) {
        return intervals[std::min(intervals.size() - 1, static_cast<std::size_t>(q * static_cast<double>(intervals.size())))];
    };
    std::printf("%-10s %7zu reads  median %6.3f ms  p99 %6.3f ms  max %7.3f ms\n", phase, intervals.size() + 1,
                at(0.5), at(0.99), intervals.back());
}

// Runs the listener with `pacer` (null: the system's calls) for an idle and a recording phase of
// `seconds` each (a phase without a name is left out), settling 0.5 s after each switch.
void run_phases(const vantrel::PacerCalls* pacer, const char* idle_name, const char* fast_name, DWORD seconds) {
    vantrel::RawInputListenerConfig config = vantrel::kInputListener;
    config.read_batch = stamped_reader;
    config.recording = recording;
    config.pacer = pacer;
    vantrel::RawInputListener listener(config);
    if (!listener.start()) {
        std::printf("the listener did not start\n");
        std::exit(1);
    }
    for (const bool fast : {false, true}) {
        const char* name = fast ? fast_name : idle_name;
        if (name == nullptr) continue;
        g_recording = fast;
        Sleep(500);
        const std::size_t first = g_count.load(std::memory_order_acquire);
        Sleep(seconds * 1000);
        const std::size_t last = g_count.load(std::memory_order_acquire);
        report(name, first, last);
    }
    g_recording = false;
    listener.stop();
}

}  // namespace

double cpu_ms() {
    FILETIME created, exited, kernel, user;
    GetProcessTimes(GetCurrentProcess(), &created, &exited, &kernel, &user);
    const auto ms = [](const FILETIME& t) {
        return static_cast<double>((static_cast<std::uint64_t>(t.dwHighDateTime) << 32) | t.dwLowDateTime) / 1e4;
    };
    return ms(kernel) + ms(user);
}

// One phase of paced motion (sent by the caller from the host once "ready" is printed): the
// process's CPU time, the reads with records, the records and those timed singly, as the
// stream hands them to the UI thread (drained here every millisecond or so).
void paced_phase(const char* name, bool recording, bool raw_input_wakes, DWORD seconds) {
    vantrel::RawInputListenerConfig config = vantrel::kInputListener;
    config.read_batch = stamped_reader;
    config.recording = ::recording;
    config.raw_input_wakes = raw_input_wakes;
    vantrel::RawInputListener listener(config);
    if (!listener.start()) {
        std::printf("the listener did not start\n");
        std::exit(1);
    }
    g_recording = recording;
    vantrel::InputStream& stream = vantrel::process_wide_input_handoff().stream;
    std::uint64_t samples = 0, records = 0, singly = 0;
    const auto drain = [&] {
        stream.drain([&](const vantrel::InputEntry& e) noexcept {
            if (e.kind != vantrel::InputKind::sample || e.records == 0) return;
            ++samples;
            records += e.records;
            if ((e.flags & vantrel::kSampleTimedSingly) != 0) singly += e.records;
        });
    };
    Sleep(300);
    drain();
    samples = records = singly = 0;
    std::printf("ready %s\n", name);
    std::fflush(stdout);
    const double cpu_before = cpu_ms();
    const std::size_t reads_before = g_count.load(std::memory_order_acquire);
    const ULONGLONG end = GetTickCount64() + seconds * 1000ull;
    while (GetTickCount64() < end) {
        drain();
        Sleep(1);
    }
    const double cpu = cpu_ms() - cpu_before;
    drain();
    const std::size_t reads = g_count.load(std::memory_order_acquire) - reads_before;
    std::printf("%-26s cpu %7.1f ms  reads %6zu  samples %6llu  records %6llu  timed singly %5.1f %%\n", name, cpu, reads,
                static_cast<unsigned long long>(samples), static_cast<unsigned long long>(records),
                records != 0 ? 100.0 * static_cast<double>(singly) / static_cast<double>(records) : 0.0);
    std::fflush(stdout);
    g_recording = false;
    listener.stop();
}

int main(int argc, char** argv) {
    if (argc > 2 && std::strcmp(argv[1], "--paced") == 0) {
        // read_interval.exe --paced SECONDS: three phases, each announced with "ready <name>".
        const long paced = std::strtol(argv[2], nullptr, 10);
        const DWORD phase = paced > 0 && paced <= 600 ? static_cast<DWORD>(paced) : 4;
        paced_phase("idle", false, true, phase);
        paced_phase("recording, timer only", true, false, phase);
        paced_phase("recording, raw input wakes", true, true, phase);
        return 0;
    }
    const long seconds = argc > 1 ? std::strtol(argv[1], nullptr, 10) : 10;
    const DWORD phase = seconds > 0 && seconds <= 600 ? static_cast<DWORD>(seconds) : 10;
    run_phases(nullptr, "idle", "recording", phase);
    vantrel::PacerCalls fallback = vantrel::system_pacer_calls();
    fallback.create_timer = no_timer;
    run_phases(&fallback, nullptr, "fallback", phase);
    return 0;
}

// libFuzzer target for what is read out of a trace: the verdict, the interval figures and the
// plot geometry take any samples (huge counts, no records, time running backwards or standing
// still) without a crash or undefined behaviour, and keep their contracts.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <vector>

#include "core/pass_judgement.h"
#include "core/trace_figures.h"
#include "core/trace_store.h"
#include "render/plot_geometry.h"

namespace {

using vantrel::TraceSample;

// Reads little-endian values from the input, zeros once it runs out.
class Bytes {
public:
    Bytes(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
    bool empty() const { return at_ >= size_; }
    // Copies the value byte by byte through raw, so an input that ends partway leaves the
    // remaining bytes zero, and no misaligned read of data_ can happen.
    template <class T>
    T take() {
        T value{};
        unsigned char raw[sizeof(T)]{};
        for (std::size_t i = 0; i < sizeof(T) && at_ < size_; ++i) raw[i] = data_[at_++];
        std::memcpy(&value, raw, sizeof(T));
        return value;
    }

private:
    const std::uint8_t* data_;
    std::size_t size_;
    std::size_t at_ = 0;
};

// Adds in unsigned arithmetic, because signed overflow is undefined behaviour while unsigned sums
// wrap. The largest value plus 1 becomes the smallest, which makes a trace's time jump backwards.
std::int64_t wrapping_add(std::int64_t a, std::int64_t b) {
    return static_cast<std::int64_t>(static_cast<std::uint64_t>(a) + static_cast<std::uint64_t>(b));
}

// A header picks the clock and the scale of counts and times; then either whole raw samples or
// small steps scaled up, so that both plausible passes and extreme values come up.
std::vector<TraceSample> trace_of(Bytes& in, std::int64_t& ticks_per_second) {
    constexpr std::int64_t kClocks[] = {10'000'000, 1, 0, -5, 1000, std::numeric_limits<std::int64_t>::max(), 3'579'545};
    const std::uint8_t clock = in.take<std::uint8_t>();
    // Seven clocks, so a byte of 9 picks 9 % 7 = 2, the zero clock. An empty input picks the
    // first, 10,000,000.
    ticks_per_second = kClocks[clock % (sizeof kClocks / sizeof kClocks[0])];
    const unsigned count_shift = in.take<std::uint8_t>() % 16;  // a 16-bit step times 2^15 still fits 32 bits
    // The shift is at most 47, so the widest step is -32768 * 2^47 = -2^62, which still fits 64
    // bits.
    const unsigned tick_shift = in.take<std::uint8_t>() % 48;
    const std::uint8_t mode = in.take<std::uint8_t>();
    // Bit 0 starts the clock 100,000 ticks below the maximum, so that forward steps soon wrap.
    // Only the other branch consumes four input bytes.
    std::int64_t ticks = (mode & 1) != 0 ? std::numeric_limits<std::int64_t>::max() - 100'000 : in.take<std::int32_t>();
    std::vector<TraceSample> trace;
    // The end of input is tested only between samples: a last sample cut short is completed with
    // zeros and kept. The cap bounds the time one input can take.
    while (!in.empty() && trace.size() < 4096) {
        TraceSample s;
        // Bit 1 takes every field raw, with no relation between neighbouring times or between dx
        // and largest_dx.
        if ((mode & 2) != 0) {
            s.ticks = in.take<std::int64_t>();
            s.dx = in.take<std::int32_t>();
            s.dy = in.take<std::int32_t>();
            s.records = in.take<std::uint32_t>();
            s.largest_dx = in.take<std::uint32_t>();
            s.largest_dy = in.take<std::uint32_t>();
        } else {
            ticks = wrapping_add(ticks, static_cast<std::int64_t>(in.take<std::int16_t>()) * (std::int64_t{1} << tick_shift));
            s.ticks = ticks;
            s.dx = static_cast<std::int32_t>(in.take<std::int16_t>() * (std::int32_t{1} << count_shift));
            s.dy = static_cast<std::int32_t>(in.take<std::int16_t>() * (std::int32_t{1} << count_shift));
            s.records = in.take<std::uint8_t>();
            s.largest_dx = in.take<std::uint16_t>();
            s.largest_dy = in.take<std::uint16_t>();
        }
        s.flags = in.take<std::uint8_t>();
        s.device = in.take<std::uint8_t>();
        trace.push_back(s);
    }
    return trace;
}

// Aborts rather than using assert, so the check also holds in builds with NDEBUG; libFuzzer
// reports the abort as a crash and saves the input.
void require(bool condition) {
    if (!condition) std::abort();
}

// Accepts -1 for "no such sample" or a real position. With an empty trace only -1 passes.
bool index_ok(std::int32_t index, std::size_t size) {
    return index == -1 || (index >= 0 && static_cast<std::size_t>(index) < size);
}

}  // namespace

// Runs one trace through the judgement, the interval figures and the plots in that order, since
// the plots take the results of the first two. An empty input still goes all the way, with an
// empty trace.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Bytes in(data, size);
    std::int64_t ticks_per_second = 0;
    const std::vector<TraceSample> trace = trace_of(in, ticks_per_second);

    std::vector<vantrel::JudgeScratch> judge_scratch(trace.size());
    const vantrel::PassJudgement j = vantrel::judge_trace(trace, ticks_per_second, judge_scratch);
    require((j.flags & ~vantrel::kAllPassFlags) == 0);
    // A trace that was not judged must carry no flags, line or speeds.
    require(j.judged || (j.flags == 0 && !j.has_line && !j.has_mean_speed && !j.has_peak_speed));
    require(index_ok(j.pause_at, trace.size()) && index_ok(j.spike_at, trace.size()));
    require(index_ok(j.saturated_from, trace.size()) && index_ok(j.saturated_to, trace.size()));
    // With -1 for none, this rejects a start without an end: 3 <= -1 fails.
    require(j.saturated_from <= j.saturated_to);
    // Flag and index must agree both ways: no flag without a sample to point at, no index without
    // its flag.
    require(((j.flags & vantrel::kFlagPaused) != 0) == (j.pause_at >= 0));
    require(((j.flags & vantrel::kFlagSpike) != 0) == (j.spike_at >= 0));
    require(std::isfinite(j.largest_distance) && std::isfinite(j.path_ratio) && std::isfinite(j.mean_speed) &&
            std::isfinite(j.peak_speed));
    require(j.largest_distance >= 0.0 && j.peak_speed >= 0.0);
    // Both flags describe the movement relative to a line, so neither may be set without one.
    require(j.has_line || (j.flags & (vantrel::kFlagNotStraight | vantrel::kFlagReversed)) == 0);

    std::vector<vantrel::WeightedInterval> interval_scratch(trace.size());
    const std::optional<vantrel::IntervalFigures> f =
        vantrel::interval_figures(trace, ticks_per_second, interval_scratch);
    if (f) {
        require(std::isfinite(f->median_ms) && std::isfinite(f->p99_ms));
        require(f->within_25_percent >= 0.0 && f->within_25_percent <= 100.0);
        require(f->reports > 0);
    }

    vantrel::PlotInputs inputs;
    inputs.trace = trace;
    inputs.start_ticks = trace.empty() ? 0 : trace.front().ticks;
    inputs.ticks_per_second = ticks_per_second;
    // Each time is converted before subtracting, because the difference of two extreme 64-bit
    // times could overflow. At 10,000,000 ticks a second, 25,000 ticks give 2.5 ms; time running
    // backwards gives a negative duration, which the plots must take too.
    inputs.duration_ms = trace.empty() || ticks_per_second <= 0
                             ? 0.0
                             : (static_cast<double>(trace.back().ticks) - static_cast<double>(inputs.start_ticks)) *
                                   1000.0 / static_cast<double>(ticks_per_second);
    if (f) inputs.median_interval_ms = f->median_ms;
    inputs.judgement = j;
    const vantrel::LayoutRect area{0.0f, 0.0f, 480.0f, 320.0f};
    // The geometry is discarded: these calls only have to return without a crash, at a whole and a
    // fractional scale.
    for (const float pixels_per_dip : {1.0f, 1.75f}) {
        (void)vantrel::time_plot(inputs, area, pixels_per_dip);
        (void)vantrel::path_plot(inputs, area, pixels_per_dip);
        (void)vantrel::interval_plot(inputs, area, pixels_per_dip);
    }
    return 0;
}

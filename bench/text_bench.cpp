// The value texts of a frame and the config.ini reader, each beside the obvious plain-C way of
// doing the same amount of work.
#include <benchmark/benchmark.h>

#include <cstddef>
#include <cstdint>
#include <cmath>
#include <cstring>
#include <cwchar>
#include <string>
#include <string_view>

#include "config/config_format.h"
#include "core/measurement_math.h"

namespace vantrel {
namespace {

// Totals that change every call, so no result can be cached or folded away.
double next_counts(std::uint64_t& i) noexcept {
    ++i;
    return static_cast<double>(static_cast<std::int64_t>(i * 2654435761u % 2000001u) - 1000000);
}

void BM_format_distance(benchmark::State& state) {
    std::uint64_t i = 0;
    for (auto _ : state) {
        const DistanceText text = format_distance(next_counts(i), 800, OutputUnit::cm);
        benchmark::DoNotOptimize(text.length);
    }
}
BENCHMARK(BM_format_distance);

// The obvious way: swprintf with the same format and the same conversion.
void BM_swprintf_distance(benchmark::State& state) {
    std::uint64_t i = 0;
    wchar_t text[128];
    for (auto _ : state) {
        const double value = counts_to_unit(next_counts(i), 800, OutputUnit::cm);
        const int length = std::swprintf(text, 128, L"%.3f %ls", value, L"cm");
        benchmark::DoNotOptimize(length);
        benchmark::DoNotOptimize(text);
    }
}
BENCHMARK(BM_swprintf_distance);

void BM_format_calibrated_dpi(benchmark::State& state) {
    std::uint64_t i = 0;
    for (auto _ : state) {
        const double x = next_counts(i);
        const DpiText text = format_calibrated_dpi(x, 0.75 * x + 1.0, 10);
        benchmark::DoNotOptimize(text.length);
    }
}
BENCHMARK(BM_format_calibrated_dpi);

void BM_swprintf_calibrated_dpi(benchmark::State& state) {
    std::uint64_t i = 0;
    wchar_t text[64];
    for (auto _ : state) {
        const double x = next_counts(i);
        const double dpi = std::hypot(x, 0.75 * x + 1.0) * (2.54 / 10.0);
        const int length = std::swprintf(text, 64, L"%.2f DPI", dpi);
        benchmark::DoNotOptimize(length);
        benchmark::DoNotOptimize(text);
    }
}
BENCHMARK(BM_swprintf_calibrated_dpi);

const std::string& default_config_text() {
    static const std::string text =
        "reference_dpi = 800\r\nunit = cm\r\ncalibration_distance_cm = 10\r\nmode = measurement\r\n"
        "recording_key = 0x70\r\n";
    return text;
}

// The largest file the program reads, 65536 bytes, that still parses: the five settings first,
// then lines a hand-edited file might carry (unknown keys, commented-out settings that keep
// their equals sign, blank and white-space lines), so the reader has to walk every byte.
const std::string& large_config_text() {
    static const std::string text = [] {
        std::string t = default_config_text();
        static constexpr std::string_view kFiller[] = {
            "favourite_colour = blue\r\n", "; reference_dpi = 1600\r\n", "\r\n",
            "  \t  \r\n",                   "window_x=120\n",            "# unit = mm\r\n",
        };
        for (std::size_t i = 0;; ++i) {
            const std::string_view line = kFiller[i % std::size(kFiller)];
            if (t.size() + line.size() > 65536) break;
            t.append(line);
        }
        t.append(65536 - t.size() - 2, ' ');  // a last blank line fills the file exactly
        t.append("\r\n");
        return t;
    }();
    return text;
}

// The same size with long lines: unknown keys whose values run to about 100 bytes, the shape of
// a file where per-line work matters least and scanning speed most.
const std::string& long_line_config_text() {
    static const std::string text = [] {
        std::string t = default_config_text();
        const std::string line =
            "notes = moved the pad, re-measured with the 40 cm ruler, dpi still within half a percent of 800\r\n";
        while (t.size() + line.size() <= 65536) t.append(line);
        t.append(65536 - t.size() - 2, ' ');
        t.append("\r\n");
        return t;
    }();
    return text;
}

void parse_config(benchmark::State& state, const std::string& text) {
    if (!parse_config_text(text)) {
        state.SkipWithError("the benchmark text does not parse");
        return;
    }
    for (auto _ : state) {
        benchmark::DoNotOptimize(text.data());
        const auto settings = parse_config_text(text);
        benchmark::DoNotOptimize(settings);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}

// One memchr over every byte for a byte the text does not hold: the cost of merely reading the
// bytes once, the floor any reader of the whole text has to pay.
void memchr_pass(benchmark::State& state, const std::string& text) {
    for (auto _ : state) {
        benchmark::DoNotOptimize(text.data());
        const void* hit = std::memchr(text.data(), '\0', text.size());
        benchmark::DoNotOptimize(hit);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}

// memchr from one LF to the next: the line cutting the reader's format starts with.
void memchr_lines(benchmark::State& state, const std::string& text) {
    for (auto _ : state) {
        benchmark::DoNotOptimize(text.data());
        const char* p = text.data();
        const char* const end = p + text.size();
        std::size_t lines = 1;
        while (const void* hit = std::memchr(p, '\n', static_cast<std::size_t>(end - p))) {
            p = static_cast<const char*>(hit) + 1;
            ++lines;
        }
        benchmark::DoNotOptimize(lines);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}

void BM_parse_config_default(benchmark::State& state) { parse_config(state, default_config_text()); }
void BM_memchr_pass_default(benchmark::State& state) { memchr_pass(state, default_config_text()); }
void BM_memchr_lines_default(benchmark::State& state) { memchr_lines(state, default_config_text()); }
void BM_parse_config_64k(benchmark::State& state) { parse_config(state, large_config_text()); }
void BM_memchr_pass_64k(benchmark::State& state) { memchr_pass(state, large_config_text()); }
void BM_memchr_lines_64k(benchmark::State& state) { memchr_lines(state, large_config_text()); }

void BM_parse_config_64k_long_lines(benchmark::State& state) { parse_config(state, long_line_config_text()); }
void BM_memchr_pass_64k_long_lines(benchmark::State& state) { memchr_pass(state, long_line_config_text()); }
void BM_memchr_lines_64k_long_lines(benchmark::State& state) { memchr_lines(state, long_line_config_text()); }

BENCHMARK(BM_parse_config_default);
BENCHMARK(BM_memchr_pass_default);
BENCHMARK(BM_memchr_lines_default);
BENCHMARK(BM_parse_config_64k);
BENCHMARK(BM_memchr_pass_64k);
BENCHMARK(BM_memchr_lines_64k);
BENCHMARK(BM_parse_config_64k_long_lines);
BENCHMARK(BM_memchr_pass_64k_long_lines);
BENCHMARK(BM_memchr_lines_64k_long_lines);

}  // namespace
}  // namespace vantrel

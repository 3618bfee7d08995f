// The kept samples of passes as one CSV table. Pure; UI thread.
#include "core/trace_csv.h"

#include <array>
#include <limits>
#include <new>
#include <string_view>
#include <tuple>

#include "core/text_fields.h"
#include "handoff/input_stream.h"

namespace vantrel {

namespace {

using text_fields::append_csv_field;
using text_fields::ascii_or_question_mark;
using text_fields::Field;
using text_fields::integer_field;
using text_fields::number_field;

constexpr std::uint64_t kMicrosecondsPerSecond = 1'000'000;

// Whole microseconds from the exact quotient, so a time on a half reads the same on every
// compiler; a double would round 1.2345 ms either way depending on its nearest binary value.
// Frequencies beyond what a counter has (or times beyond centuries) go through a double.
Field time_ms_field(std::int64_t ticks, std::int64_t start_ticks, std::int64_t ticks_per_second) noexcept {
    if (ticks_per_second <= 0) return Field{};
    const bool negative = ticks < start_ticks;
    // Unsigned, so that even the widest gap between two int64 values does not overflow.
    const std::uint64_t span = negative ? static_cast<std::uint64_t>(start_ticks) - static_cast<std::uint64_t>(ticks)
                                        : static_cast<std::uint64_t>(ticks) - static_cast<std::uint64_t>(start_ticks);
    const auto frequency = static_cast<std::uint64_t>(ticks_per_second);
    const std::uint64_t seconds = span / frequency;
    const std::uint64_t rest = span % frequency;
    constexpr std::uint64_t kMax = std::numeric_limits<std::uint64_t>::max();
    if (frequency > kMax / kMicrosecondsPerSecond || seconds >= kMax / kMicrosecondsPerSecond - 1) {
        const double ms = static_cast<double>(span) / static_cast<double>(ticks_per_second) * 1000.0;
        return number_field(negative ? -ms : ms, 3);
    }
    const std::uint64_t scaled = rest * kMicrosecondsPerSecond;
    std::uint64_t microseconds = seconds * kMicrosecondsPerSecond + scaled / frequency;
    if ((scaled % frequency) * 2 >= frequency) ++microseconds;

    Field f;
    if (negative && microseconds != 0) f.text[f.length++] = '-';
    const Field whole = integer_field(microseconds / 1000);
    for (const char c : whole.view()) f.text[f.length++] = c;
    const auto thousandths = static_cast<unsigned>(microseconds % 1000);
    f.text[f.length++] = '.';
    f.text[f.length++] = static_cast<char>('0' + thousandths / 100);
    f.text[f.length++] = static_cast<char>('0' + thousandths / 10 % 10);
    f.text[f.length++] = static_cast<char>('0' + thousandths % 10);
    return f;
}

const char* flag_bit(std::uint8_t flags, std::uint8_t bit) noexcept { return (flags & bit) != 0 ? "1" : "0"; }

// The device names as the file writes them, once per export rather than once per row.
using AsciiNames = std::array<std::string, std::tuple_size_v<decltype(DeviceLabels::names)>>;

AsciiNames ascii_names(const DeviceLabels& labels) {
    AsciiNames names;
    for (std::size_t i = 0; i < names.size(); ++i) {
        std::string ascii;
        for (const wchar_t c : labels.names[i].view()) ascii.push_back(ascii_or_question_mark(c));
        append_csv_field(names[i], std::string_view(ascii));
    }
    return names;
}

// What a row is written from.
struct SampleRow {
    const Pass& pass;
    const TraceSample& sample;
    std::int64_t ticks_per_second;
    const AsciiNames& names;
};

struct TraceColumn {
    std::string_view header;
    void (*append)(std::string& out, const SampleRow& row);
};

using R = const SampleRow&;

const TraceColumn kTraceColumns[] = {
    {"Pass", [](std::string& out, R r) { out.append(integer_field(r.pass.number).view()); }},
    {"Time (ms)",
     [](std::string& out, R r) {
         out.append(time_ms_field(r.sample.ticks, r.pass.start_ticks, r.ticks_per_second).view());
     }},
    {"dx", [](std::string& out, R r) { out.append(integer_field(r.sample.dx).view()); }},
    {"dy", [](std::string& out, R r) { out.append(integer_field(r.sample.dy).view()); }},
    {"Records", [](std::string& out, R r) { out.append(integer_field(r.sample.records).view()); }},
    {"Largest dx", [](std::string& out, R r) { out.append(integer_field(r.sample.largest_dx).view()); }},
    {"Largest dy", [](std::string& out, R r) { out.append(integer_field(r.sample.largest_dy).view()); }},
    // An index the labels do not cover names no device, as in the Device cell of a pass.
    {"Device",
     [](std::string& out, R r) {
         if ((r.sample.flags & kSampleMixedDevices) != 0) {
             out.append("Mixed devices");
         } else if (r.sample.device < r.names.size()) {
             out.append(r.names[r.sample.device]);
         }
     }},
    {"Folded", [](std::string& out, R r) { out.append(flag_bit(r.sample.flags, kSampleFolded)); }},
    {"Absolute", [](std::string& out, R r) { out.append(flag_bit(r.sample.flags, kSampleAbsolute)); }},
};

void append_header(std::string& out) {
    for (const TraceColumn& column : kTraceColumns) {
        if (&column != kTraceColumns) out.push_back(',');
        out.append(column.header);
    }
    out.append("\r\n");
}

void append_sample_row(std::string& out, const SampleRow& row) {
    for (const TraceColumn& column : kTraceColumns) {
        if (&column != kTraceColumns) out.push_back(',');
        column.append(out, row);
    }
    out.append("\r\n");
}

}  // namespace

std::optional<std::string> format_trace_csv(std::span<const Pass> passes, const PassStore& store,
                                            std::int64_t ticks_per_second, const DeviceLabels& labels) noexcept {
    try {
        const AsciiNames names = ascii_names(labels);
        std::string csv;
        append_header(csv);
        for (const Pass& pass : passes) {
            if (pass.trace != TraceKeep::kept && pass.trace != TraceKeep::cut) continue;
            for (const TraceSample& sample : store.trace(pass.number)) {
                append_sample_row(csv, SampleRow{pass, sample, ticks_per_second, names});
            }
        }
        return csv;
    } catch (const std::bad_alloc&) {
        return std::nullopt;
    }
}

}  // namespace vantrel

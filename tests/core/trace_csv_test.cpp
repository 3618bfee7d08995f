/*
 * Checks the CSV text of recorded traces, either whole or one field at a time. Samples go through
 * record() into a PassStore, which numbers the passes from 1 and drops old traces once its sample
 * budget is spent; format_trace_csv then takes the passes, the store holding their samples, the
 * tick rate and the device labels. Two helpers cut a single field out of a one-row text for the
 * tables of names and times. They rely on kHeader matching the header written, as its length marks
 * where the row begins.
 */
#include "core/trace_csv.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "handoff/input_stream.h"

namespace vantrel {
namespace {

// One tick is 0.1 us, so 10'000 ticks make a millisecond and half a microsecond, where rounding is
// decided, is a whole 5 ticks.
constexpr std::int64_t kTicksPerSecond = 10'000'000;
constexpr const char* kHeader = "Pass,Time (ms),dx,dy,Records,Largest dx,Largest dy,Device,Folded,Absolute\r\n";

TraceSample sample(std::int64_t ticks, std::int64_t dx, std::int64_t dy, std::uint32_t records,
                   std::uint32_t largest_dx, std::uint32_t largest_dy, std::uint8_t flags, std::uint8_t device) {
    return TraceSample{ticks, static_cast<std::int32_t>(dx), static_cast<std::int32_t>(dy), records, largest_dx,
                       largest_dy, flags, device};
}

// Records a pass into the store as the recording step does: its samples into the open trace,
// then the pass, started at start_ticks.
void record(PassStore& store, std::int64_t start_ticks, const std::vector<TraceSample>& samples) {
    store.open_trace();
    for (const TraceSample& s : samples) store.append_trace(s);
    store.add(*make_pass(MeasureMode::measurement, true, 10, 0, start_ticks, start_ticks + kTicksPerSecond, {},
                         kTicksPerSecond, 0, 800),
              kTicksPerSecond);
}

// Looks a pass up by number, newest first. ADD_FAILURE marks the test as failed but lets it run
// on, so a miss still needs a reference to return: the newest pass, which means the store must
// hold at least one.
const Pass& numbered(const PassStore& store, std::uint32_t number) {
    for (std::size_t i = 0; i < store.size(); ++i) {
        if (store.newest(i).number == number) return store.newest(i);
    }
    ADD_FAILURE() << "no pass " << number;
    return store.newest(0);
}

// Index 2 gets no name at all and shows up as "Injected input" in the rows below, while index 1
// brings a comma, quotes and a letter outside ASCII.
DeviceLabels labels() {
    DeviceLabels l;
    l.names[0] = device_label(1, L"Wine HID mouse", L"");
    l.names[1] = device_label(2, L"Maus, \u00E9dition \"Pro\"", L"");
    l.names[2] = device_label(0, L"", L"");
    l.names[kOtherDevices] = device_label(9, kOtherDevicesName, L"");
    return l;
}

// Room for four samples: pass 3's first sample takes pass 1's. Pass 4 is stored with no trace.
TEST(TraceCsv, one_row_per_kept_sample_of_each_pass_in_the_order_given) {
    auto store = std::make_unique<PassStore>(4);
    record(*store, 10'000'000, {sample(10'010'000, 1, 0, 1, 1, 0, 0, 0), sample(10'020'000, 1, 0, 1, 1, 0, 0, 0)});
    // Counted from the start press, 12'345 ticks are 1234.5 us and give 1.235; 20'004 are 2000.4
    // us and give 2.000.
    record(*store, 50'000'000,
           {sample(50'012'345, 3, -1, 1, 3, 1, 0, 0), sample(50'020'004, -250, 7, 2, 200, 6, kSampleFolded, 1)});
    record(*store, 90'000'000,
           {sample(89'999'995, 0, 0, 0, 0, 0, kSampleAbsolute, 2),
            sample(90'000'004, 1, 1, 1, 1, 1, kSampleFolded | kSampleAbsolute, kOtherDevices)});
    store->add(*make_pass(MeasureMode::measurement, true, 5, 0, 0, 1, {}, kTicksPerSecond, 0, 800), kTicksPerSecond);
    ASSERT_EQ(numbered(*store, 1).trace, TraceKeep::dropped);
    ASSERT_EQ(numbered(*store, 4).trace, TraceKeep::none);

    // The order is neither by number nor by age, and the rows must follow it; passes 4 and 1, with
    // no samples kept, add no row.
    const std::vector<Pass> passes{numbered(*store, 3), numbered(*store, 4), numbered(*store, 1), numbered(*store, 2)};
    const std::optional<std::string> csv = format_trace_csv(passes, *store, kTicksPerSecond, labels());
    ASSERT_TRUE(csv);
    EXPECT_EQ(*csv, std::string(kHeader) +
                        // 0.5 us before the start press rounds away from zero.
                        "3,-0.001,0,0,0,0,0,Injected input,0,1\r\n"
                        "3,0.000,1,1,1,1,1,Other devices,1,1\r\n"
                        // 1234.5 us: a half that a double of 1.2345 would round down.
                        "2,1.235,3,-1,1,3,1,Wine HID mouse,0,0\r\n"
                        "2,2.000,-250,7,2,200,6,\"Maus, ?dition \"\"Pro\"\"\",1,0\r\n");

    // No passes still gives a text, the header alone, rather than an empty optional.
    const std::optional<std::string> none = format_trace_csv({}, *store, kTicksPerSecond, labels());
    ASSERT_TRUE(none);
    EXPECT_EQ(*none, kHeader);
}

// Index 0 has a name in labels(), but kSampleMixedDevices wins over it: the movement came from
// more than one device, so the row reads "Mixed devices".
TEST(TraceCsv, a_read_folded_together_with_another_device_names_no_single_device) {
    auto store = std::make_unique<PassStore>(4);
    record(*store, 0, {sample(10'000, 4, 0, 2, 2, 0, kSampleFolded | kSampleMixedDevices, 0)});
    const std::optional<std::string> csv = format_trace_csv(std::vector<Pass>{numbered(*store, 1)}, *store,
                                                            kTicksPerSecond, labels());
    ASSERT_TRUE(csv);
    EXPECT_EQ(*csv, std::string(kHeader) + "1,1.000,4,0,2,2,0,Mixed devices,1,0\r\n");
}

// The Device field of a one-sample pass whose device index 0 carries this name.
std::string device_field(const wchar_t* name) {
    auto store = std::make_unique<PassStore>(4);
    record(*store, 0, {sample(0, 1, 0, 1, 1, 0, 0, 0)});
    DeviceLabels l;
    l.names[0] = device_label(1, name, L"");
    const std::optional<std::string> csv = format_trace_csv(std::span(&store->newest(0), 1), *store, kTicksPerSecond, l);
    if (!csv) return "(no text)";
    const std::string row = csv->substr(std::string(kHeader).size());
    const std::string before = "1,0.000,1,0,1,1,0,";
    const std::string after = ",0,0\r\n";
    // The size test comes before the tail comparison: it keeps row.size() - after.size() from
    // wrapping below zero and makes sure that the two fixed parts do not overlap.
    if (row.rfind(before, 0) != 0 || row.size() < before.size() + after.size() ||
        row.compare(row.size() - after.size(), after.size(), after) != 0) {
        // A row of another shape comes back whole in brackets, so the failed comparison prints it.
        return "(row " + row + ")";
    }
    return row.substr(before.size(), row.size() - before.size() - after.size());
}

// Each character outside ASCII turns into one '?', which needs no quotes itself: in the last case
// it is the comma that brings them.
TEST(TraceCsv, device_names_are_quoted_where_they_must_be_and_stay_ascii) {
    struct Case {
        const wchar_t* name;
        std::string field;
    };
    const Case cases[] = {
        {L"Wine HID mouse", "Wine HID mouse"},
        {L"Maus, Funk", "\"Maus, Funk\""},
        {L"The \"Pro\" one", "\"The \"\"Pro\"\" one\""},
        {L"two\r\nlines", "\"two\r\nlines\""},
        {L"\u00E9dition \u00E0 part", "?dition ? part"},
        {L"\u30DE\u30A6\u30B9, \u00E9", "\"???, ?\""},
    };
    for (const Case& c : cases) EXPECT_EQ(device_field(c.name), c.field) << c.field;
}

// The Time field of a sample `after` ticks from its pass's start press.
std::string time_field(std::int64_t ticks_per_second, std::int64_t after) {
    constexpr std::int64_t kStart = 123'456'789'012;  // the counter runs long before a pass starts
    auto store = std::make_unique<PassStore>(4);
    // record() works with kTicksPerSecond whatever the case; only format_trace_csv gets
    // ticks_per_second, so a rate of 0 still has a pass to print.
    record(*store, kStart, {sample(kStart + after, 1, 0, 1, 1, 0, 0, 0)});
    const std::optional<std::string> csv =
        format_trace_csv(std::span(&store->newest(0), 1), *store, ticks_per_second, DeviceLabels{});
    if (!csv) return "(no text)";
    // The 2 skips "1,", the pass number and its comma.
    const std::size_t from = std::string(kHeader).size() + 2;
    return csv->substr(from, csv->find(',', from) - from);
}

// Covers rates that do and do not divide evenly into microseconds: 3'579'545 * 60 + 1 ticks are
// 60'000'000.279 us, so the lone tick rounds away and leaves 60000.000.
TEST(TraceCsv, times_are_ms_rounded_to_three_decimals_from_the_exact_ticks) {
    struct Case {
        std::int64_t ticks_per_second;
        std::int64_t after;
        const char* time;
    };
    const Case cases[] = {
        {10'000'000, 0, "0.000"},
        {10'000'000, 4, "0.000"},            // 0.4 us
        {10'000'000, 5, "0.001"},            // 0.5 us: halves round away from zero
        {10'000'000, 12'345, "1.235"},
        {10'000'000, 10'000'000, "1000.000"},
        {10'000'000, -4, "0.000"},           // never "-0.000"
        {10'000'000, -12'345, "-1.235"},
        {3'579'545, 1, "0.000"},             // 0.279 us
        {3'579'545, 10, "0.003"},            // 2.794 us
        {3'579'545, 1'790, "0.500"},         // 500.064 us
        {3'579'545, 1'234'567, "344.895"},   // 344894.952 us
        {3'579'545, 3'579'545 * 60 + 1, "60000.000"},
        {3'579'545, -3'580, "-1.000"},       // -1000.127 us
        {0, 12'345, ""},                     // no frequency, no time
    };
    for (const Case& c : cases) {
        EXPECT_EQ(time_field(c.ticks_per_second, c.after), c.time) << c.after << " at " << c.ticks_per_second;
    }
}

}  // namespace
}  // namespace vantrel

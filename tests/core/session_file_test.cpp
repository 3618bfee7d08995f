/*
 * Checks that recorded passes survive being written as session text and read back, and what
 * happens when that text is cut short, damaged, appended to or opened beside other passes. The
 * round trips share one path: record() fills a PassStore, write_session makes the text,
 * read_session turns it into contents and an error, and PassSession::add_read puts the contents
 * into a session. Passes refer to devices by index, so labels go along with the store when it is
 * written or exported. The bad inputs are mostly one small valid text with a piece changed.
 * Shorter tests cover when to compact, the name of a file set aside, StoreFollower and the
 * wall-time texts.
 */
#include "core/session_file.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "core/pass_cases.h"
#include "core/pass_session.h"
#include "core/pass_text.h"
#include "core/trace_csv.h"
#include "handoff/input_stream.h"

namespace vantrel {
namespace {

constexpr std::int64_t kTicksPerSecond = 10'000'000;
constexpr std::size_t kBudget = 64;  // samples: small, so traces are cut and dropped

// A recording of `count` reads one millisecond apart, as the recording step keeps it: samples
// appended to the open trace, then the pass made from them and stored.
struct Recording {
    std::size_t count = 30;
    std::int32_t dx = 7;
    std::int32_t dy = -2;
    std::uint8_t device = 0;
    // The same index as `device` means that there is no second one.
    std::uint8_t other_device = 0;  // a second device on every fifth read
    RecordingFacts facts{};
};

// Keeps the order of a recording: open_trace, append_trace for each sample, make_pass, then add.
// It returns void because ASSERT_TRUE needs that; a failure there leaves this function before add,
// but not the test that called it.
void record(PassStore& store, const Recording& r) {
    std::vector<TraceSample> samples;
    std::int64_t ticks = r.facts.start_ticks;
    for (std::size_t i = 0; i < r.count; ++i) {
        // Moved on before use, so the first read comes 1 ms after the start and 30 reads end
        // 300'000 ticks after it.
        ticks += kTicksPerSecond / 1000;
        const bool other = r.other_device != r.device && i % 5 == 4;
        const auto magnitude = [](std::int32_t v) {
            // Widened before the sign is turned: the lowest int32 has no positive int32
            // counterpart, but its magnitude, 2147483648, fits in uint32.
            return static_cast<std::uint32_t>(v < 0 ? -static_cast<std::int64_t>(v) : v);
        };
        // Read 3 alone is marked folded and every even read timed singly, so both flags and their
        // absence pass through the file.
        const auto flags = static_cast<std::uint8_t>((i == 3 ? kSampleFolded : 0) | (i % 2 == 0 ? kSampleTimedSingly : 0));
        samples.push_back(TraceSample{ticks, r.dx, r.dy, 1, magnitude(r.dx), magnitude(r.dy), flags,
                                      other ? r.other_device : r.device});
    }
    RecordingFacts facts = r.facts;
    // Five ticks after the last sample, so that a stop time taken from the last sample would not
    // match.
    facts.stop_ticks = ticks + 5;
    facts.ticks_per_second = kTicksPerSecond;
    store.open_trace();
    for (const TraceSample& s : samples) store.append_trace(s);
    // A recording longer than the budget does not have all its samples in the open trace. Its sums
    // are then taken from the full list: 104 reads of -127 must total -13208, however many samples
    // the store kept.
    const bool whole = !store.traces().open_cut() && store.traces().open_trace().size() == samples.size();
    if (!whole) facts.whole = add_up(samples);
    // The pass is made either from the samples or, with an empty span, from the sums in
    // facts.whole.
    const std::optional<Pass> pass = make_pass(whole ? std::span<const TraceSample>(samples) : std::span<const TraceSample>{}, facts);
    ASSERT_TRUE(pass.has_value());
    store.add(*pass, kTicksPerSecond);
}

DeviceLabels two_devices() {
    DeviceLabels labels;
    labels.names[0] = DeviceText{};
    // An accented letter, a character beyond 16 bits, a tab and a backslash. The tab also
    // separates fields in the file and the backslash starts an escape, so both must be escaped on
    // writing and come back unchanged.
    const std::wstring_view a = L"G\u00e9nial mouse \U0001F5B1\ttab\\";
    const std::wstring_view b = L"Injected input";
    for (const wchar_t c : a) labels.names[0].text[labels.names[0].length++] = c;
    for (const wchar_t c : b) labels.names[1].text[labels.names[1].length++] = c;
    // The second device gets no interface name, so an empty field is written and read as well.
    const std::wstring_view ia = L"\\\\?\\HID#VID_046D&PID_C08B#7&1";
    for (const wchar_t c : ia) labels.interfaces[0].text[labels.interfaces[0].length++] = c;
    return labels;
}

// Passes with every kind of trace, extremes in each field a file keeps, oldest first:
// 1 dropped (its trace gave way to 2), 2 kept, 3 kept with int32 and int64 extremes; and with a
// fourth, longer than the whole budget, so cut, every other trace dropped.
void fill(PassStore& store, int passes) {
    Recording first;
    first.facts.mode = MeasureMode::calibration;
    first.facts.reference_dpi = std::numeric_limits<std::int32_t>::max();
    first.facts.calibration_distance_cm = 10;
    first.facts.start_ticks = 1'000'000;
    first.facts.stopped = WallTime{1'797'000'000'123, 60};
    // One bit for each device index; it has to agree with the devices that record() puts into the
    // samples.
    first.facts.devices = 0b1;
    record(store, first);

    Recording second;
    second.count = 50;
    second.dx = 0;
    second.dy = 40;
    // Reads 4, 9, 14 and so on come from device 1: 10 of the 50.
    second.other_device = 1;
    second.facts.start_ticks = 9'000'000;
    second.facts.background = true;
    second.facts.devices = 0b11;
    // One millisecond before 1970 and 570 minutes behind UTC: both signs must survive.
    second.facts.stopped = WallTime{-1, -(9 * 60 + 30)};
    record(store, second);

    Recording extreme;
    // Three reads end before index 4, where record() would switch to other_device, still 0 here.
    // With five or more, device 0 would turn up in a pass whose mask names device 1 alone.
    extreme.count = 3;
    extreme.dx = std::numeric_limits<std::int32_t>::max();
    extreme.dy = std::numeric_limits<std::int32_t>::min();
    extreme.device = 1;
    // Three reads take 30'000 ticks and the stop adds 5, so the last time stays below the int64
    // limit. A much longer recording would overflow.
    extreme.facts.start_ticks = std::numeric_limits<std::int64_t>::max() - 1'000'000;
    extreme.facts.calibration_distance_cm = std::numeric_limits<std::int32_t>::max();
    extreme.facts.reference_dpi = 1;
    extreme.facts.devices = 0b10;
    extreme.facts.stopped = WallTime{kMaxUnixMs, kMaxOffsetMinutes};
    record(store, extreme);
    if (passes < 4) return;
    Recording cut;
    // 104 samples against a budget of 64.
    cut.count = kBudget + 40;
    cut.dx = -127;
    cut.dy = 0;
    cut.facts.mode = MeasureMode::calibration;
    cut.facts.calibration_distance_cm = std::numeric_limits<std::int32_t>::min();
    cut.facts.reference_dpi = std::numeric_limits<std::int32_t>::min();
    // Far earlier than the ticks of the pass before it: passes follow each other by number, and
    // their ticks need not rise from one to the next.
    cut.facts.start_ticks = 20'000'000;
    cut.facts.absolute_ignored = true;
    cut.facts.keys_lost = true;
    cut.facts.devices = 0b1;
    record(store, cut);

}

std::string csv_of(const PassSession& session) {
    return format_csv(session.list(), 800, OutputUnit::cm, session.device_labels()).value_or("");
}

// The labels and the count of named devices are set before the passes are recorded. Callers that
// need samples of passes 2 and 3 ask for three passes, since the fourth pushes those traces out.
std::unique_ptr<PassSession> session_with_passes(int passes = 4) {
    auto session = std::make_unique<PassSession>(kBudget);
    session->devices().labels = two_devices();
    session->devices().named = 2;
    fill(session->store(), passes);
    return session;
}

TEST(SessionFile, what_it_writes_reads_back_the_same_passes_traces_and_texts) {
  for (const int passes : {3, 4}) {
    SCOPED_TRACE(passes);
    const auto original = session_with_passes(passes);
    const PassStore& store = original->store();
    // Newest first. After three passes: 30 + 50 samples exceed 64, so the first trace went; 50 + 3
    // = 53 fit, so the next two stayed. The fourth, at 104, fills the budget alone.
    const std::vector<TraceKeep> keeps =
        passes == 3 ? std::vector<TraceKeep>{TraceKeep::kept, TraceKeep::kept, TraceKeep::dropped}
                    : std::vector<TraceKeep>{TraceKeep::cut, TraceKeep::dropped, TraceKeep::dropped, TraceKeep::dropped};
    ASSERT_EQ(store.size(), keeps.size());
    for (std::size_t i = 0; i < keeps.size(); ++i) EXPECT_EQ(store.newest(i).trace, keeps[i]) << i;

    const std::string text = write_session(store, original->device_labels());
    const SessionRead read = read_session(text);
    ASSERT_EQ(read.error.fault, SessionFault::none) << read.error.line << ": " << read.error.what;
    EXPECT_FALSE(read.contents.torn_tail);
    ASSERT_EQ(read.contents.passes.size(), keeps.size());
    ASSERT_EQ(read.contents.devices.size(), 2u);
    EXPECT_EQ(read.contents.devices[0].label, std::wstring(original->device_labels().names[0].view()));

    const auto restored = std::make_unique<PassSession>(kBudget);
    // add_read returns how many passes it left out; four fit easily.
    EXPECT_EQ(restored->add_read(read.contents, PassSession::Numbers::keep), 0u);
    ASSERT_EQ(restored->store().size(), keeps.size());
    for (std::size_t i = 0; i < keeps.size(); ++i) {
        const Pass& a = store.newest(i);
        const Pass& b = restored->store().newest(i);
        SCOPED_TRACE(a.number);
        EXPECT_EQ(b.number, a.number);
        EXPECT_EQ(b.mode, a.mode);
        EXPECT_EQ(b.total_x, a.total_x);
        EXPECT_EQ(b.total_y, a.total_y);
        // Compared for equality and not nearness, here and for the other floating-point values: no
        // digit may be lost on the way through text.
        EXPECT_EQ(b.length, a.length);
        EXPECT_EQ(b.duration_seconds, a.duration_seconds);
        EXPECT_EQ(b.start_ticks, a.start_ticks);
        EXPECT_EQ(b.stop_ticks, a.stop_ticks);
        EXPECT_EQ(b.stopped, a.stopped);
        EXPECT_EQ(b.report_count, a.report_count);
        EXPECT_EQ(b.reports_timed_singly, a.reports_timed_singly);
        EXPECT_EQ(b.rate.has_value(), a.rate.has_value());
        if (a.rate && b.rate) {
            EXPECT_EQ(b.rate->hertz, a.rate->hertz);
        }
        EXPECT_EQ(b.calibration_distance_cm, a.calibration_distance_cm);
        EXPECT_EQ(b.reference_dpi, a.reference_dpi);
        EXPECT_EQ(b.trace, a.trace);
        EXPECT_EQ(b.trace_samples, a.trace_samples);
        EXPECT_EQ(b.absolute_ignored, a.absolute_ignored);
        EXPECT_EQ(b.background, a.background);
        EXPECT_EQ(b.keys_lost, a.keys_lost);
        // Just the number of bits is compared, because a session gives the devices it reads its
        // own indices, which need not be those of the original.
        EXPECT_EQ(std::popcount(b.devices), std::popcount(a.devices));
        EXPECT_EQ(b.intervals.has_value(), a.intervals.has_value());
        if (a.intervals && b.intervals) {
            EXPECT_EQ(b.intervals->median_ms, a.intervals->median_ms);
        }
        EXPECT_EQ(b.judgement.flags, a.judgement.flags);
        EXPECT_EQ(b.judgement.travelled, a.judgement.travelled);
        EXPECT_EQ(b.judgement.largest_distance, a.judgement.largest_distance);
        const std::span<const TraceSample> ta = original->trace(a.number);
        const std::span<const TraceSample> tb = restored->trace(b.number);
        ASSERT_EQ(tb.size(), ta.size());
        for (std::size_t k = 0; k < ta.size(); ++k) {
            EXPECT_EQ(tb[k].ticks, ta[k].ticks);
            EXPECT_EQ(tb[k].dx, ta[k].dx);
            EXPECT_EQ(tb[k].dy, ta[k].dy);
            EXPECT_EQ(tb[k].flags, ta[k].flags);
        }
    }
    // What the user sees of them, and the file written again, byte for byte.
    EXPECT_EQ(csv_of(*restored), csv_of(*original));
    const std::optional<std::string> trace_a =
        format_trace_csv(original->list(), original->store(), kTicksPerSecond, original->device_labels());
    const std::optional<std::string> trace_b =
        format_trace_csv(restored->list(), restored->store(), kTicksPerSecond, restored->device_labels());
    EXPECT_EQ(trace_b, trace_a);
    // Writing the restored passes must give the same text, so repeated loading and saving does not
    // make a session drift.
    EXPECT_EQ(write_session(restored->store(), restored->device_labels()), text);
    EXPECT_EQ(restored->store().next_number(), store.next_number());
  }
}

TEST(SessionFile, a_record_cut_short_anywhere_is_dropped_and_every_record_before_it_kept) {
    const auto original = session_with_passes();
    const std::string text = write_session(original->store(), original->device_labels());
    // Where each pass record ends: at the first line after its pass line that is not a sample.
    std::vector<std::size_t> pass_ends;
    bool in_pass = false;
    // Steps from line start to line start and stops when the last newline is also the end of the
    // text. It relies on the text ending in a newline: without one, find gives npos and the + 1
    // would wrap back to 0.
    for (std::size_t at = 0; at < text.size(); at = text.find('\n', at) + 1) {
        const bool sample = text.compare(at, 2, "s\t") == 0;
        if (in_pass && !sample) pass_ends.push_back(at), in_pass = false;
        if (text.compare(at, 5, "pass\t") == 0) in_pass = true;
    }
    // The last record has no line after it to mark its end, so it ends with the text.
    if (in_pass) pass_ends.push_back(text.size());
    ASSERT_EQ(pass_ends.size(), 4u);
    // The start of the line after "next". Shorter cuts, inside the head, are not tried here.
    const std::size_t header_end = text.find('\n', text.find("\nnext\t") + 1) + 1;
    // One cut for every byte from there on, so cuts fall within numbers, names and escapes as well
    // as between lines.
    for (std::size_t cut = header_end; cut <= text.size(); ++cut) {
        const SessionRead read = read_session(std::string_view(text).substr(0, cut));
        ASSERT_EQ(read.error.fault, SessionFault::none) << "cut at " << cut << ": " << read.error.what;
        std::size_t whole = 0;
        // A pass counts as soon as its last line is complete, newline included.
        for (const std::size_t end : pass_ends) whole += end <= cut ? 1 : 0;
        ASSERT_EQ(read.contents.passes.size(), whole) << "cut at " << cut;
        // A cut just after a newline is still torn if the following line was a sample, for then
        // the pass has fewer samples than it announced. At any other line start nothing is
        // missing.
        const bool at_boundary = text[cut - 1] == '\n' && (cut == text.size() || text.compare(cut, 2, "s\t") != 0);
        EXPECT_EQ(read.contents.torn_tail, !at_boundary) << "cut at " << cut;
    }
}

TEST(SessionFile, delete_clear_and_next_reach_the_file_and_numbers_never_go_back) {
    const auto original = session_with_passes();
    std::string text = write_session(original->store(), original->device_labels());
    const std::uint32_t gone[] = {2, 4};
    // Deleting adds to the end of the text and leaves the records in place; the reader applies it
    // to the passes read so far.
    SessionWriter::append_delete(text, gone);
    SessionRead read = read_session(text);
    ASSERT_EQ(read.error.fault, SessionFault::none) << read.error.what;
    ASSERT_EQ(read.contents.passes.size(), 2u);
    EXPECT_EQ(read.contents.passes[0].pass.number, 1u);
    EXPECT_EQ(read.contents.passes[1].pass.number, 3u);
    // Pass 4 is gone, but its number stays used: the next one is 5, not 4.
    EXPECT_EQ(read.contents.next_number, 5u);

    // The clear carries the next number itself, as no pass is left from which it could be worked
    // out.
    SessionWriter::append_clear(text, 5);
    read = read_session(text);
    ASSERT_EQ(read.error.fault, SessionFault::none) << read.error.what;
    EXPECT_TRUE(read.contents.passes.empty());
    EXPECT_EQ(read.contents.next_number, 5u);

    const auto session = std::make_unique<PassSession>(kBudget);
    session->add_read(read.contents, PassSession::Numbers::keep);
    EXPECT_EQ(session->store().next_number(), 5u);
}

TEST(SessionFile, a_file_read_back_is_appended_to_with_its_own_device_list) {
    const auto original = session_with_passes(3);
    std::string text = write_session(original->store(), original->device_labels());
    const SessionRead first = read_session(text);
    ASSERT_EQ(first.error.fault, SessionFault::none);
    // The next run: the passes read back, then one more of the second device appended.
    const auto session = std::make_unique<PassSession>(kBudget);
    session->add_read(first.contents, PassSession::Numbers::keep);
    // Maps each device index of the file to the index this session gave the same device, in file
    // order.
    std::vector<std::uint8_t> slots;
    for (const SessionDevice& d : first.contents.devices) {
        slots.push_back(restored_device(session->devices(), d.label, d.interface_name));
    }
    SessionWriter writer;
    // Tells the writer which session devices the file already lists. Without it the writer could
    // not know that slots[1] is device 1 in the text, and would list the device again.
    writer.adopt(slots);
    Recording more;
    more.facts.start_ticks = 90'000'000;
    // The second device of the file, as this run knows it: a restored index.
    more.device = slots[1];
    // The same as `device`, so that all 30 reads come from the one device that the mask names.
    more.other_device = slots[1];
    // The 1 is made 64 bits wide before the shift, since a slot may lie beyond the range of an
    // int.
    more.facts.devices = std::uint64_t{1} << slots[1];
    record(session->store(), more);
    const Pass& added = session->store().newest(0);
    writer.append_pass(text, added, session->trace(added.number), session->device_labels());
    EXPECT_EQ(text.find("device\t2"), std::string::npos) << "no device listed twice";
    const SessionRead second = read_session(text);
    ASSERT_EQ(second.error.fault, SessionFault::none) << second.error.what;
    ASSERT_EQ(second.contents.passes.size(), 4u);
    // Masks that come out of read_session use the file's indices: bit 1 here, whatever slots[1] is
    // in the session.
    EXPECT_EQ(second.contents.passes[3].pass.devices, 0b10u);
    EXPECT_EQ(second.contents.passes[3].pass.number, 4u);
}

TEST(SessionFile, an_opened_file_is_numbered_after_the_passes_there_and_only_its_newest_that_fit_come) {
    const auto original = session_with_passes();
    const SessionRead read = read_session(write_session(original->store(), original->device_labels()));
    ASSERT_EQ(read.error.fault, SessionFault::none);
    const auto session = std::make_unique<PassSession>(kBudget);
    session->store().set_next_number(7);
    Pass there;
    there.mode = MeasureMode::measurement;
    // Leaves exactly two places free. Written as i + 2 so that nothing unsigned is subtracted.
    for (std::size_t i = 0; i + 2 < PassStore::kCapacity; ++i) session->store().add(there);
    // Two of the four passes are left out: the ones already there are not pushed out to make room
    // for those of a file.
    EXPECT_EQ(session->add_read(read.contents, PassSession::Numbers::renumber), 2u);
    ASSERT_EQ(session->store().size(), PassStore::kCapacity);
    // The newest two of the file (3 and 4), numbered on after the last pass there.
    const std::uint32_t last_there = 7 + static_cast<std::uint32_t>(PassStore::kCapacity) - 3;
    EXPECT_EQ(session->store().newest(1).number, last_there + 1);
    EXPECT_EQ(session->store().newest(0).number, last_there + 2);
    EXPECT_EQ(session->store().newest(0).trace, TraceKeep::cut);
    EXPECT_EQ(session->store().newest(0).total_x, original->store().newest(0).total_x);
    // Its own device's name, whatever devices this session has.
    EXPECT_EQ(std::wstring(device_cell(session->store().newest(1), session->device_labels()).view()), L"Injected input");
}

// Save session of some passes, Clear, Open session: the same rows, numbered on after the clear.
TEST(SessionFile, chosen_passes_saved_and_opened_after_a_clear_read_the_same_under_new_numbers) {
    const auto session = session_with_passes();
    const std::uint32_t chosen[] = {2, 4};
    // Names the passes by number; the rest of the store stays out of the file.
    const std::string file = write_session(session->store(), session->device_labels(), chosen);
    // Pass 4 was moved by the first device alone: a file of it lists that device only.
    const std::uint32_t fourth[] = {4};
    const SessionRead alone = read_session(write_session(session->store(), session->device_labels(), fourth));
    ASSERT_EQ(alone.error.fault, SessionFault::none) << alone.error.what;
    EXPECT_EQ(alone.contents.passes.size(), 1u);
    EXPECT_EQ(alone.contents.devices.size(), 1u);
    const SessionRead read = read_session(file);
    ASSERT_EQ(read.error.fault, SessionFault::none) << read.error.what;
    ASSERT_EQ(read.contents.passes.size(), 2u);
    // Pass 2 has reads from both devices, so here both are listed.
    EXPECT_EQ(read.contents.devices.size(), 2u);

    // The CSV covers a whole session, and the original still holds passes 1 and 3. The expected
    // rows therefore come from a second session that holds the chosen two alone, under their old
    // numbers 2 and 4.
    const auto before = std::make_unique<PassSession>(kBudget);
    before->devices().labels = session->device_labels();
    before->add_read(read_session(write_session(session->store(), session->device_labels(), chosen)).contents,
                     PassSession::Numbers::keep);
    const std::string expected = csv_of(*before);

    // The clear empties the store but does not restart the count, so the two passes that come back
    // get 5 and 6.
    session->store().clear();
    EXPECT_EQ(session->add_read(read.contents, PassSession::Numbers::renumber), 0u);
    ASSERT_EQ(session->store().size(), 2u);
    EXPECT_EQ(session->store().newest(1).number, 5u);
    EXPECT_EQ(session->store().newest(0).number, 6u);
    // Numbers are taken out of both texts, as 2 and 4 became 5 and 6; the other cells must agree.
    EXPECT_EQ(test::csv_rows_without_numbers(csv_of(*session)), test::csv_rows_without_numbers(expected));
    EXPECT_EQ(session->store().trace(6).size(), before->store().trace(4).size());
}

// Three lines: the version, the next number and one device, index 0, without an interface name.
// The pass and its samples are put after it.
constexpr std::string_view kHead = "Vantrel session\t1\nnext\t1\ndevice\t0\tMouse\t\n";
constexpr std::string_view kPass =
    "pass\tnumber=1\tmode=measurement\treference_dpi=800\tcalibration_cm=10\tstart_ticks=0\tstop_ticks=100\t"
    "ticks_per_second=1000\tdevices=0\tabsolute_ignored=0\tbackground=0\tkeys_lost=0\ttrace=kept\tsamples=2\n";
// Exactly the two samples that `samples=2` in the pass announces; the reader holds a pass to that
// count.
constexpr std::string_view kSamples = "s\t1\t5\t0\t1\t5\t0\t0\t0\ns\t1\t5\t0\t1\t5\t0\t0\t0\n";

std::string session_text(std::string_view pass, std::string_view samples, std::string_view after = {}) {
    return std::string(kHead) + std::string(pass) + std::string(samples) + std::string(after);
}

// Changes the first match. A `from` that is not in the text fails the test, as otherwise a case
// would run on the valid text it meant to spoil. EXPECT is used because ASSERT cannot stand in a
// function that returns a value.
std::string replaced(std::string_view text, std::string_view from, std::string_view to) {
    std::string out(text);
    const std::size_t at = out.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos) out.replace(at, from.size(), to);
    return out;
}

TEST(SessionFile, the_base_case_of_the_error_table_reads) {
    const SessionRead read = read_session(session_text(kPass, kSamples));
    ASSERT_EQ(read.error.fault, SessionFault::none) << read.error.what;
    ASSERT_EQ(read.contents.passes.size(), 1u);
    // Two samples of 5 each.
    EXPECT_EQ(read.contents.passes[0].pass.total_x, 10.0);
    // The head says 1, but the file holds a pass with that number, so the next must lie above it.
    EXPECT_EQ(read.contents.next_number, 2u);
}

// Several values sit just outside what a field can hold: 2147483648 is one more than the highest
// int32, and 1e19 exceeds the highest int64, about 9.22e18. In the bad UTF-8 name, C3 opens a
// two-byte character and 28 cannot continue it. A short trace at the very end of a file is merely
// dropped, but once another record follows it, it counts as damage.
TEST(SessionFile, a_bad_file_names_its_line_and_what_was_wrong_and_gives_no_pass) {
    struct Case {
        const char* name;
        std::string text;
        SessionFault fault;
        std::size_t line;
        const char* what;  // a part of the message
    };
    // The other fields of the device line are well formed, so its length is the one thing wrong
    // with it.
    const std::string long_line = "device\t0\t" + std::string(1 << 20, 'x') + "\t\n";
    const Case cases[] = {
        {"empty", "", SessionFault::not_session, 0, "not a session"},
        {"another file", "Number,Mode\n1,calibration\n", SessionFault::not_session, 1, "not a session"},
        {"newer", "Vantrel session\t2\n", SessionFault::newer, 1, "version 2"},
        {"unknown line", session_text(kPass, kSamples, "hello\n"), SessionFault::damaged, 7, "unknown line"},
        {"longer trace than its header", session_text(kPass, kSamples, "s\t1\t5\t0\t1\t5\t0\t0\t0\n"),
         SessionFault::damaged, 7, "without its pass"},
        {"shorter trace than its header, then a pass",
         session_text(replaced(kPass, "samples=2", "samples=3"), kSamples,
                      replaced(kPass, "number=1", "number=2")),
         SessionFault::damaged, 7, "2 of the 3 samples"},
        {"time runs backwards", session_text(kPass, "s\t1\t5\t0\t1\t5\t0\t0\t0\ns\t-1\t5\t0\t1\t5\t0\t0\t0\n"),
         SessionFault::damaged, 6, "backwards"},
        {"stop before start", session_text(replaced(kPass, "stop_ticks=100", "stop_ticks=-1"), kSamples),
         SessionFault::damaged, 4, "backwards"},
        {"a total beyond the int64 sums the program keeps",
         session_text(replaced(replaced(kPass, "trace=kept", "trace=dropped"), "samples=2",
                               "samples=0\ttotal_x=1e19\ttotal_y=0\tbatches=1\treports=1\tfirst_reports=1\t"
                               "first_stamp=1\tlast_stamp=1\tlargest_gap=0\ttimed_singly=0"),
                      ""),
         SessionFault::damaged, 4, "beyond"},
        {"a count beyond what a sample holds",
         session_text(kPass, "s\t1\t2147483648\t0\t1\t5\t0\t0\t0\ns\t1\t1\t0\t1\t5\t0\t0\t0\n"),
         SessionFault::damaged, 5, "no valid value"},
        {"device index out of range in a pass", session_text(replaced(kPass, "devices=0", "devices=1"), kSamples),
         SessionFault::damaged, 4, "device 1"},
        {"device index out of range in a sample", session_text(kPass, "s\t1\t5\t0\t1\t5\t0\t0\t3\ns\t1\t5\t0\t1\t5\t0\t0\t0\n"),
         SessionFault::damaged, 5, "device 3"},
        {"a line of 1 MB", std::string(kHead.substr(0, kHead.find("device"))) + long_line + std::string(kPass) +
                               std::string(kSamples),
         SessionFault::damaged, 3, "longer than"},
        {"unknown field", session_text(replaced(kPass, "keys_lost=0", "keys_lost=0\tcolour=red"), kSamples),
         SessionFault::damaged, 4, "colour"},
        {"a field twice", session_text(replaced(kPass, "keys_lost=0", "keys_lost=0\tkeys_lost=1"), kSamples),
         SessionFault::damaged, 4, "twice"},
        {"a missing field", session_text(replaced(kPass, "\tbackground=0", ""), kSamples), SessionFault::damaged, 4,
         "background"},
        {"a number out of order", session_text(kPass, kSamples, std::string(kPass) + std::string(kSamples)),
         SessionFault::damaged, 7, "comes after"},
        {"a pass that never moved", session_text(kPass, "s\t1\t0\t0\t1\t0\t0\t0\t0\ns\t1\t0\t0\t1\t0\t0\t0\t0\n"),
         SessionFault::damaged, 6, "never moved"},
        {"a sample with a field too many", session_text(kPass, "s\t1\t5\t0\t1\t5\t0\t0\t0\t9\n" + std::string(kSamples)),
         SessionFault::damaged, 5, "too many"},
        {"a device name of bad UTF-8", "Vantrel session\t1\ndevice\t0\tM\xC3\x28\t\n", SessionFault::damaged, 2,
         "not valid text"},
        {"an unknown escape", "Vantrel session\t1\ndevice\t0\tM\\q\t\n", SessionFault::damaged, 2, "not valid text"},
        {"no valid stop time", session_text(replaced(kPass, "keys_lost=0", "keys_lost=0\tstopped_ms=1\tutc_offset_min=5000"), kSamples),
         SessionFault::damaged, 4, "stop time"},
        {"a torn record followed by more", session_text(replaced(kPass, "samples=2", "samples=3"), kSamples, "next\t9\n"),
         SessionFault::damaged, 7, "2 of the 3"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const SessionRead read = read_session(c.text);
        EXPECT_EQ(read.error.fault, c.fault);
        EXPECT_EQ(read.error.line, c.line);
        EXPECT_NE(read.error.what.find(c.what), std::string::npos) << read.error.what;
        // No passes come with an error, even where a sound one was read before the bad line, as
        // with "unknown line".
        EXPECT_TRUE(read.contents.passes.empty());
    }
}

TEST(SessionFile, a_sample_takes_under_fifty_bytes) {
    // Room for all 10'000 samples. With a smaller budget the trace would be cut and the text would
    // be short for the wrong reason.
    PassStore store(20'000);
    Recording r;
    r.count = 10'000;
    r.dx = 1234;
    r.dy = -321;
    r.facts.start_ticks = 123'456'789'012;
    record(store, r);
    const std::string text = write_session(store, DeviceLabels{});
    // The head and the pass line count too: the whole text must stay below 500'000 bytes.
    EXPECT_LT(text.size(), 50u * r.count);
}

TEST(SessionFile, the_file_is_written_whole_again_when_torn_or_twice_its_size) {
    struct Case {
        std::uint64_t file_bytes;
        std::uint64_t compacted_bytes;
        bool torn;
        bool compact;
    };
    // A torn file is written again whatever its size. Otherwise it must be larger than twice the
    // compacted size plus kCompactSlack: exactly that much is left alone, one byte more is not.
    const Case cases[] = {
        {100, 100, true, true},
        {100, 100, false, false},
        {2 * 1000 + kCompactSlack, 1000, false, false},
        {2 * 1000 + kCompactSlack + 1, 1000, false, true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(should_compact(c.file_bytes, c.compacted_bytes, c.torn), c.compact) << c.file_bytes;
    }
}

TEST(SessionFile, a_file_set_aside_keeps_its_extension_and_gains_the_local_time) {
    // 14:40 UTC plus 60 minutes. The time is written with hyphens because Windows file names
    // cannot hold colons.
    EXPECT_EQ(aside_file_name(L"session.vtsession", WallTime{1'797'000'000'000, 60}),
              L"session 2026-12-11 15-40-00.unreadable.vtsession");
    EXPECT_EQ(aside_file_name(L"session", WallTime{0, 0}), L"session 1970-01-01 00-00-00.unreadable");
}

// The steps share one store and one follower, so each builds on the numbers left by the one before
// and their order matters. follow() also takes the store's present state as the new starting
// point, which is why changed() is false right after it.
TEST(StoreFollower, each_look_gives_the_numbers_gone_and_the_numbers_new_since_the_last) {
    // No room for samples: this test is about pass numbers alone.
    PassStore store(0);
    Pass pass;
    pass.mode = MeasureMode::measurement;
    StoreFollower follower;
    follower.reset(store);
    EXPECT_FALSE(follower.changed(store));
    struct Step {
        const char* name;
        // A plain function pointer is enough, as the lambdas capture nothing and get the store and
        // the pass handed to them.
        void (*change)(PassStore&, const Pass&);
        std::vector<std::uint32_t> removed;
        std::vector<std::uint32_t> added;
        bool cleared;
    };
    // After the second step the store holds 1, 3 and 4; after the third, 5 alone. The last adds
    // kCapacity passes, 6 onwards, which pushes 5 out.
    const Step steps[] = {
        {"three added", [](PassStore& s, const Pass& p) { for (int i = 0; i < 3; ++i) s.add(p); }, {}, {1, 2, 3}, false},
        {"the middle one deleted, one added",
         [](PassStore& s, const Pass& p) {
             const std::uint32_t gone[] = {2};
             s.remove(gone);
             s.add(p);
         },
         {2}, {4}, false},
        {"cleared, then one added",
         [](PassStore& s, const Pass& p) {
             s.clear();
             s.add(p);
         },
         {1, 3, 4}, {5}, true},
        // The one pass known before is gone: as a clear would have it.
        {"the store full: the oldest pushed out",
         [](PassStore& s, const Pass& p) {
             for (std::size_t i = 0; i < PassStore::kCapacity; ++i) s.add(p);
         },
         {5}, {}, true},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        step.change(store, pass);
        ASSERT_TRUE(follower.changed(store));
        const StoreFollower::Changes changes = follower.follow(store);
        EXPECT_EQ(changes.removed, step.removed);
        // The full step would need a list of kCapacity numbers, so its `added` is left empty in
        // the table and the size and first number are checked instead.
        if (std::string(step.name).find("full") == std::string::npos) {
            EXPECT_EQ(changes.added, step.added);
        } else {
            EXPECT_EQ(changes.added.size(), PassStore::kCapacity);
            EXPECT_EQ(changes.added.front(), 6u);
        }
        EXPECT_EQ(changes.cleared, step.cleared);
        EXPECT_FALSE(follower.changed(store));
    }
}

// The offset is added to the UTC time before the date is split up, so the day can change: midnight
// on 29 February less 330 minutes is 18:30 on the 28th.
TEST(WallTime, the_stop_reads_as_local_time_and_in_iso_8601_with_its_offset) {
    struct Case {
        WallTime time;
        const wchar_t* iso;
        const wchar_t* local;
    };
    // Milliseconds are dropped downwards, also before 1970: -1 ms belongs to 23:59:59 of the day
    // before, where rounding towards zero would give 00:00:00. An offset one minute past the limit
    // gives empty texts.
    const Case cases[] = {
        {{0, 0}, L"1970-01-01T00:00:00+00:00", L"1970-01-01 00:00:00"},
        {{1'797'000'000'999, 60}, L"2026-12-11T15:40:00+01:00", L"2026-12-11 15:40:00"},
        {{951'782'400'000, -330}, L"2000-02-28T18:30:00-05:30", L"2000-02-28 18:30:00"},  // 2000-02-29 UTC
        {{-1, 0}, L"1969-12-31T23:59:59+00:00", L"1969-12-31 23:59:59"},
        {{kMaxUnixMs, 0}, L"9999-12-31T23:59:59+00:00", L"9999-12-31 23:59:59"},
        {{kMinUnixMs, 0}, L"0000-01-01T00:00:00+00:00", L"0000-01-01 00:00:00"},
        {{0, kMaxOffsetMinutes + 1}, L"", L""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(std::wstring(iso8601_text(c.time).view()), c.iso);
        EXPECT_EQ(std::wstring(local_text(c.time).view()), c.local);
    }
}

}  // namespace
}  // namespace vantrel

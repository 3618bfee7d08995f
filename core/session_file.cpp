// The session file. Pure; any thread.
#include "core/session_file.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <optional>
#include <system_error>

namespace vantrel {

namespace {

// --- writing -------------------------------------------------------------------------------

void put_int(std::string& out, std::int64_t value) {
    // The longest 64-bit value, -9223372036854775808, takes 20 characters, so 24 are enough and
    // the error code of to_chars needs no check. There is no terminating zero: result.ptr marks
    // the end.
    char buffer[24];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    out.append(buffer, result.ptr);
}

void put_uint(std::string& out, std::uint64_t value) {
    char buffer[24];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    out.append(buffer, result.ptr);
}

// The shortest text that reads back as the same double.
void put_double(std::string& out, double value) {
    // The shortest form of a double needs at most 24 characters, as in -2.2250738585072014e-308,
    // so this cannot run out of room. to_chars ignores the locale, so the decimal point stays a
    // dot wherever the file is written.
    char buffer[32];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    out.append(buffer, result.ptr);
}

// Writes one code point as one to four UTF-8 bytes: the lead byte says how many, and each
// following byte carries six bits. U+20AC takes the three-byte branch: 0xE0 | 2, 0x80 | 0x02, 0x80
// | 0x2C, which is E2 82 AC. The caller must already have replaced surrogates and values above
// U+10FFFF, since nothing here checks for them.
void put_code_point(std::string& out, char32_t c) {
    if (c < 0x80) {
        out.push_back(static_cast<char>(c));
    } else if (c < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (c >> 6)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (c >> 12)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (c >> 18)));
        out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
}

// UTF-8 of a wide text (UTF-16 or UTF-32 by the platform); a tab, a line end and the backslash
// escaped, so a field never splits its line. A lone surrogate becomes U+FFFD.
void put_text(std::string& out, std::wstring_view text) {
    for (std::size_t i = 0; i < text.size(); ++i) {
        char32_t c = static_cast<char32_t>(text[i]);
        if constexpr (sizeof(wchar_t) == 2) {
            if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size()) {
                const auto low = static_cast<char32_t>(text[i + 1]);
                if (low >= 0xDC00 && low <= 0xDFFF) {
                    // Joins a surrogate pair into one code point. D83D DE00 gives 0x10000 + (0x3D
                    // << 10) + 0x200 = 0x1F600. The extra ++i below steps over the low half, which
                    // would otherwise be seen again as a lone surrogate.
                    c = 0x10000 + ((c - 0xD800) << 10) + (low - 0xDC00);
                    ++i;
                }
            }
        }
        // Must come after the pairing above: a surrogate still here has no partner, or stands in
        // 32-bit text where it has no place. parse_text refuses both surrogates and values above
        // U+10FFFF, so without the replacement one odd device name would make the whole file
        // unreadable.
        if ((c >= 0xD800 && c <= 0xDFFF) || c > 0x10FFFF) c = 0xFFFD;
        switch (c) {
        case U'\\': out.append("\\\\"); break;
        case U'\t': out.append("\\t"); break;
        case U'\n': out.append("\\n"); break;
        case U'\r': out.append("\\r"); break;
        default: put_code_point(out, c);
        }
    }
}

// The tab goes before the key, so a line starts with its bare tag and ends without a stray
// separator. Key and value are not escaped on this path: neither may hold a tab or a line end, and
// a key may not hold '=', because the reader splits at the first one.
void put_key(std::string& out, std::string_view key) {
    out.push_back('\t');
    out.append(key);
    out.push_back('=');
}

void field_int(std::string& out, std::string_view key, std::int64_t value) {
    put_key(out, key);
    put_int(out, value);
}

void field_uint(std::string& out, std::string_view key, std::uint64_t value) {
    put_key(out, key);
    put_uint(out, value);
}

void field_double(std::string& out, std::string_view key, double value) {
    put_key(out, key);
    put_double(out, value);
}

void field_word(std::string& out, std::string_view key, std::string_view value) {
    put_key(out, key);
    out.append(value);
}

// The order is tied to the numeric values of TraceKeep: append_pass indexes this table with the
// enum value, and pass_line casts the index it finds back to the enum. The words themselves are
// part of the file format, so changing one makes existing files unreadable.
constexpr std::string_view kTraceWords[] = {"none", "kept", "cut", "dropped"};
constexpr std::string_view kModeWords[] = {"measurement", "calibration"};

}  // namespace

// Writes the two opening lines, the format line and the next pass number. It does not reset the
// device numbering; write_passes assigns a fresh writer before calling it.
void SessionWriter::begin(std::string& out, std::uint32_t next_number) {
    out.append(kSessionMagic);
    out.push_back('\t');
    put_uint(out, kSessionVersion);
    out.push_back('\n');
    out.append("next\t");
    put_uint(out, next_number);
    out.push_back('\n');
}

// Gives the number under which the file knows a device slot, and first writes the device line if
// the slot has none yet. file_index_ holds that number plus one, so that 0 can mean "not listed".
// For the first device the line says 0, listed_ becomes 1, 1 is stored and 0 is returned. The slot
// must be below kDeviceSlots.
std::uint8_t SessionWriter::file_index(std::string& out, std::size_t slot, const DeviceLabels& labels) {
    if (file_index_[slot] == 0) {
        out.append("device\t");
        put_uint(out, listed_);
        out.push_back('\t');
        put_text(out, labels.names[slot].view());
        out.push_back('\t');
        put_text(out, labels.interfaces[slot].view());
        out.push_back('\n');
        file_index_[slot] = static_cast<std::uint8_t>(++listed_);
    }
    return static_cast<std::uint8_t>(file_index_[slot] - 1);
}

// Appends one pass as a block: device lines not yet in the file, then the pass line, then one line
// per sample. The reader depends on this order, since it refuses a device number it has not met
// and takes nothing but samples between a pass line and its last sample.
void SessionWriter::append_pass(std::string& out, const Pass& pass, std::span<const TraceSample> samples,
                                const DeviceLabels& labels) {
    const bool with_samples = pass.trace == TraceKeep::kept || pass.trace == TraceKeep::cut;
    // Samples handed over for a pass whose trace is none or dropped are ignored. The samples field
    // then says 0, which the reader insists on for such a pass.
    if (!with_samples) samples = {};
    // Every device the pass or its samples name, listed first.
    std::array<std::uint8_t, kDeviceSlots> index{};
    for (std::size_t slot = 0; slot < kDeviceSlots; ++slot) {
        if ((pass.devices >> slot) & 1u) index[slot] = file_index(out, slot, labels);
    }
    for (const TraceSample& s : samples) {
        // A device number outside the slots is counted under kOtherDevices. The sample loop at the
        // end maps it the same way; if the two differed, a sample could name a device that was
        // never listed.
        const std::size_t slot = s.device < kDeviceSlots ? s.device : kOtherDevices;
        index[slot] = file_index(out, slot, labels);
    }

    out.append("pass");
    field_uint(out, "number", pass.number);
    field_word(out, "mode", kModeWords[pass.mode == MeasureMode::calibration ? 1 : 0]);
    field_int(out, "reference_dpi", pass.reference_dpi);
    field_int(out, "calibration_cm", pass.calibration_distance_cm);
    field_int(out, "start_ticks", pass.start_ticks);
    field_int(out, "stop_ticks", pass.stop_ticks);
    field_int(out, "ticks_per_second", pass.ticks_per_second);
    // Both fields are written or neither is, and the reader refuses one without the other.
    if (pass.stopped) {
        field_int(out, "stopped_ms", pass.stopped->unix_ms);
        field_int(out, "utc_offset_min", pass.stopped->offset_minutes);
    }
    // The devices field lists file numbers, not slots, separated by commas. If slot 3 was listed
    // first and slot 1 second, a pass with both writes "1,0", as the slots are walked upward. A
    // pass without devices writes "-", so the value is never empty.
    put_key(out, "devices");
    bool first = true;
    for (std::size_t slot = 0; slot < kDeviceSlots; ++slot) {
        if (((pass.devices >> slot) & 1u) == 0) continue;
        if (!first) out.push_back(',');
        put_uint(out, index[slot]);
        first = false;
    }
    if (first) out.push_back('-');
    field_uint(out, "absolute_ignored", pass.absolute_ignored ? 1 : 0);
    field_uint(out, "background", pass.background ? 1 : 0);
    field_uint(out, "keys_lost", pass.keys_lost ? 1 : 0);
    field_word(out, "trace", kTraceWords[static_cast<std::size_t>(pass.trace)]);
    field_uint(out, "samples", samples.size());
    if (pass.trace != TraceKeep::kept) {
        // What a cut or missing trace cannot give again: the recording's totals and rate inputs.
        field_double(out, "total_x", pass.total_x);
        field_double(out, "total_y", pass.total_y);
        field_uint(out, "batches", pass.batches.batches);
        field_uint(out, "reports", pass.batches.reports);
        field_uint(out, "first_reports", pass.batches.first_reports);
        field_int(out, "first_stamp", pass.batches.first_stamp);
        field_int(out, "last_stamp", pass.batches.last_stamp);
        field_int(out, "largest_gap", pass.batches.largest_gap);
        field_uint(out, "timed_singly", pass.reports_timed_singly);
    }
    if (!with_samples) {
        // What its trace said, kept since the trace is gone.
        const PassJudgement& j = pass.judgement;
        field_uint(out, "stored_judged", j.judged ? 1 : 0);
        field_uint(out, "stored_has_line", j.has_line ? 1 : 0);
        field_uint(out, "stored_has_mean_speed", j.has_mean_speed ? 1 : 0);
        field_uint(out, "stored_has_peak_speed", j.has_peak_speed ? 1 : 0);
        field_double(out, "stored_largest_distance", j.largest_distance);
        field_double(out, "stored_path_ratio", j.path_ratio);
        field_double(out, "stored_mean_speed", j.mean_speed);
        field_double(out, "stored_peak_speed", j.peak_speed);
        field_double(out, "stored_travelled", j.travelled);
        field_uint(out, "stored_flags", j.flags);
        field_int(out, "stored_pause_at", j.pause_at);
        field_int(out, "stored_spike_at", j.spike_at);
        field_int(out, "stored_saturated_from", j.saturated_from);
        field_int(out, "stored_saturated_to", j.saturated_to);
        // The four interval fields go together. The reader takes stored_median_ms as the sign that
        // the other three must be there too.
        if (pass.intervals) {
            field_double(out, "stored_median_ms", pass.intervals->median_ms);
            field_double(out, "stored_p99_ms", pass.intervals->p99_ms);
            field_double(out, "stored_within_25", pass.intervals->within_25_percent);
            field_uint(out, "stored_interval_reports", pass.intervals->reports);
        }
    }
    out.push_back('\n');

    // Each sample: its time after the one before (the first: after the start press), then its
    // fields in a fixed order; a newer version adds fields at the end.
    std::int64_t previous = pass.start_ticks;
    for (const TraceSample& s : samples) {
        out.push_back('s');
        out.push_back('\t');
        // The difference is taken in unsigned arithmetic, where it wraps, because signed overflow
        // would be undefined. A first sample before the start press comes out negative: with a
        // start at 1000 and samples at 990 and 1010, the lines hold -10 and 20.
        put_int(out, static_cast<std::int64_t>(static_cast<std::uint64_t>(s.ticks) - static_cast<std::uint64_t>(previous)));
        previous = s.ticks;
        out.push_back('\t');
        put_int(out, s.dx);
        out.push_back('\t');
        put_int(out, s.dy);
        out.push_back('\t');
        put_uint(out, s.records);
        out.push_back('\t');
        put_uint(out, s.largest_dx);
        out.push_back('\t');
        put_uint(out, s.largest_dy);
        out.push_back('\t');
        put_uint(out, s.flags);
        out.push_back('\t');
        put_uint(out, index[s.device < kDeviceSlots ? s.device : kOtherDevices]);
        out.push_back('\n');
    }
}

// Prepares the writer to go on with a file that already lists devices; slots[i] is the slot that
// the file's device i belongs to here. When two file devices share a slot the first one is used.
// With {3, 3, 5}, slot 3 gets file number 0, slot 5 gets 2, and the next new device will be number
// 3.
void SessionWriter::adopt(std::span<const std::uint8_t> slots) noexcept {
    *this = SessionWriter{};
    for (std::size_t i = 0; i < slots.size() && i < kSessionMaxDevices; ++i) {
        if (slots[i] < kDeviceSlots && file_index_[slots[i]] == 0) file_index_[slots[i]] = static_cast<std::uint8_t>(i + 1);
    }
    // Counts the file's device lines, including those whose slot was skipped above. The reader
    // wants the next device line to carry exactly this number, so counting just the adopted slots
    // would break the file.
    listed_ = static_cast<std::uint8_t>(slots.size() < kSessionMaxDevices ? slots.size() : kSessionMaxDevices);
}

// Writes the numbers in groups of 64. With up to ten digits and a tab for each, a line is at most
// 6 + 64 * 11 + 1 = 711 bytes long. An empty list writes nothing, which matters because the reader
// refuses a delete line without a number.
void SessionWriter::append_delete(std::string& out, std::span<const std::uint32_t> numbers) {
    // Short lines, so none comes near the longest a reader takes.
    for (std::size_t i = 0; i < numbers.size(); i += 64) {
        out.append("delete");
        for (std::size_t k = i; k < numbers.size() && k < i + 64; ++k) {
            out.push_back('\t');
            put_uint(out, numbers[k]);
        }
        out.push_back('\n');
    }
}

// The next line has to follow: a clear empties the list of passes, and this carries on the
// numbering, so that a number used before the clear is not given out again.
void SessionWriter::append_clear(std::string& out, std::uint32_t next_number) {
    out.append("clear\n");
    out.append("next\t");
    put_uint(out, next_number);
    out.push_back('\n');
}

// --- reading -------------------------------------------------------------------------------

namespace {

// Takes the text only if all of it is one number that fits Int. "256" read as an 8-bit value gives
// nothing rather than 0, and so do "12x", an empty field, a leading '+' or blank, and a minus sign
// for an unsigned type.
template <class Int>
std::optional<Int> parse_int(std::string_view text) noexcept {
    Int value{};
    if (text.empty() || text.front() == '+') return std::nullopt;
    const auto result = std::from_chars(text.data(), text.data() + text.size(), value);
    if (result.ec != std::errc{} || result.ptr != text.data() + text.size()) return std::nullopt;
    return value;
}

// Reads both the plain and the exponent form, since put_double writes whichever is shorter. The
// general format also lets through the words for infinity and not-a-number, so a caller that needs
// a finite value must check the range itself.
std::optional<double> parse_double(std::string_view text) noexcept {
    double value = 0.0;
    if (text.empty() || text.front() == '+') return std::nullopt;
    const auto result = std::from_chars(text.data(), text.data() + text.size(), value, std::chars_format::general);
    if (result.ec != std::errc{} || result.ptr != text.data() + text.size()) return std::nullopt;
    return value;
}

// Back from put_text; nothing for bad UTF-8 or an unknown escape.
std::optional<std::wstring> parse_text(std::string_view text) {
    std::wstring out;
    // The loop head does not advance i, because each branch moves it by the length of what it
    // read: one byte, two for an escape, or two to four for a longer UTF-8 sequence.
    for (std::size_t i = 0; i < text.size();) {
        const auto byte = static_cast<unsigned char>(text[i]);
        char32_t c = 0;
        if (byte == '\\') {
            if (i + 1 >= text.size()) return std::nullopt;
            switch (text[i + 1]) {
            case '\\': c = U'\\'; break;
            case 't': c = U'\t'; break;
            case 'n': c = U'\n'; break;
            case 'r': c = U'\r'; break;
            default: return std::nullopt;
            }
            i += 2;
        } else if (byte < 0x80) {
            c = byte;
            ++i;
        } else {
            std::size_t length = 0;
            char32_t least = 0;
            // The lead byte fixes the length and gives the top bits of the code point. least is
            // the smallest value that needs that many bytes, kept for the check after the loop.
            if ((byte & 0xE0) == 0xC0) {
                length = 2, c = byte & 0x1F, least = 0x80;
            } else if ((byte & 0xF0) == 0xE0) {
                length = 3, c = byte & 0x0F, least = 0x800;
            } else if ((byte & 0xF8) == 0xF0) {
                length = 4, c = byte & 0x07, least = 0x10000;
            } else {
                return std::nullopt;
            }
            // Has to come before the loop below, which reads the following bytes without a bounds
            // check of its own.
            if (i + length > text.size()) return std::nullopt;
            for (std::size_t k = 1; k < length; ++k) {
                const auto next = static_cast<unsigned char>(text[i + k]);
                if ((next & 0xC0) != 0x80) return std::nullopt;
                c = (c << 6) | (next & 0x3F);
            }
            // Refuses values written with more bytes than they need, values above U+10FFFF and
            // encoded surrogates. The bytes C0 80, for example, give c = 0 with least = 0x80 and
            // are turned down, so a character has a single accepted UTF-8 form.
            if (c < least || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return std::nullopt;
            i += length;
        }
        // The reverse of the pairing in put_text, needed where wchar_t has 16 bits. For 0x1F600
        // the offset is 0xF600, whose upper bits 0x3D give D83D and whose lower ten bits 0x200
        // give DE00. The continue skips the single push below, which would add a truncated third
        // unit.
        if constexpr (sizeof(wchar_t) == 2) {
            if (c >= 0x10000) {
                out.push_back(static_cast<wchar_t>(0xD800 + ((c - 0x10000) >> 10)));
                out.push_back(static_cast<wchar_t>(0xDC00 + ((c - 0x10000) & 0x3FF)));
                continue;
            }
        }
        out.push_back(static_cast<wchar_t>(c));
    }
    return out;
}

// The tab-separated fields of a line.
class Fields {
public:
    explicit Fields(std::string_view line) noexcept : rest_(line) {}
    // Hands out the fields from left to right as views into the line, so the line's text must
    // outlive them. Empty fields count: "a" followed by a tab gives "a" and then an empty field,
    // and an empty line gives one empty field.
    std::optional<std::string_view> next() noexcept {
        if (done_) return std::nullopt;
        const std::size_t tab = rest_.find('\t');
        std::string_view field = rest_.substr(0, tab);
        if (tab == std::string_view::npos) {
            // Set while the last field is being handed out, not on the call after it. So at_end()
            // is already true once the last field is taken, and the parsers can use it to refuse
            // surplus fields.
            done_ = true;
        } else {
            rest_.remove_prefix(tab + 1);
        }
        return field;
    }
    bool at_end() const noexcept { return done_; }

private:
    std::string_view rest_;
    bool done_ = false;
};

// What went wrong, without the place. Reader::run adds the line number when it turns this into the
// error it returns.
struct Failure {
    SessionFault fault;
    std::string what;
};

// The key=value fields of a pass line, each taken once.
class PassLine {
public:
    explicit PassLine(std::string_view line) : fields_(line) {}

    // Must run once before any lookup. It records the fields without judging their values. A key
    // that appears twice is refused, as it would be unclear which value counts.
    std::optional<Failure> split() {
        fields_.next();  // "pass"
        while (const std::optional<std::string_view> field = fields_.next()) {
            const std::size_t eq = field->find('=');
            if (eq == std::string_view::npos) return Failure{SessionFault::damaged, "a field without '='"};
            const std::string_view key = field->substr(0, eq);
            for (const Entry& e : entries_) {
                if (e.key == key) return Failure{SessionFault::damaged, "the field " + std::string(key) + " twice"};
            }
            // Keeps the repeated search through entries_ short. The writer puts at most 42 fields
            // on a pass line: 15 common ones including the stop time, 9 totals, 14 stored
            // judgement fields and 4 interval fields.
            if (entries_.size() >= 64) return Failure{SessionFault::damaged, "too many fields"};
            entries_.push_back(Entry{key, field->substr(eq + 1), false});
        }
        return std::nullopt;
    }

    // Looking a key up also marks it as used, which is what unused() relies on later. Look up only
    // fields that belong to the pass at hand. The pointer stays good because entries_ no longer
    // grows after split().
    const std::string_view* find(std::string_view key) {
        for (Entry& e : entries_) {
            if (e.key == key) {
                e.used = true;
                return &e.value;
            }
        }
        return nullptr;
    }

    // The first field no one asked for.
    std::optional<std::string_view> unused() const noexcept {
        for (const Entry& e : entries_) {
            if (!e.used) return e.key;
        }
        return std::nullopt;
    }

    // The getters share one contract: on success they set out and return true; on failure they
    // leave out alone, describe the fault in what and return false. That lets pass_line chain them
    // with &&, so the message is about the first field that failed.
    template <class Int>
    bool get_int(std::string_view key, Int& out, std::string& what) {
        const std::string_view* value = find(key);
        if (value == nullptr) return missing(key, what);
        const std::optional<Int> parsed = parse_int<Int>(*value);
        if (!parsed) return bad(key, what);
        out = *parsed;
        return true;
    }

    // Goes through an 8-bit integer so that exactly 0 and 1 are accepted; a 2 is damage, not
    // another way to say true.
    bool get_flag(std::string_view key, bool& out, std::string& what) {
        std::uint8_t value = 0;
        if (!get_int(key, value, what)) return false;
        if (value > 1) return bad(key, what);
        out = value == 1;
        return true;
    }

    bool get_double(std::string_view key, double& out, std::string& what) {
        const std::string_view* value = find(key);
        if (value == nullptr) return missing(key, what);
        const std::optional<double> parsed = parse_double(*value);
        if (!parsed) return bad(key, what);
        out = *parsed;
        return true;
    }

    // Gives the position of the word in the table, so a successful result is below N and can be
    // used as an index or cast to the matching enum.
    template <std::size_t N>
    bool get_word(std::string_view key, const std::string_view (&words)[N], std::size_t& out, std::string& what) {
        const std::string_view* value = find(key);
        if (value == nullptr) return missing(key, what);
        for (std::size_t i = 0; i < N; ++i) {
            if (*value == words[i]) {
                out = i;
                return true;
            }
        }
        return bad(key, what);
    }

    static bool missing(std::string_view key, std::string& what) {
        what = "the field " + std::string(key) + " is missing";
        return false;
    }
    static bool bad(std::string_view key, std::string& what) {
        what = "the field " + std::string(key) + " has no valid value";
        return false;
    }

private:
    // Both views point into the text given to read_session; nothing is copied, so an entry is of
    // use only while that text lives.
    struct Entry {
        std::string_view key;
        std::string_view value;
        bool used;
    };
    Fields fields_;
    std::vector<Entry> entries_;
};

// A pass between its own line and its last sample. It stays apart from the contents until it is
// complete, so a file that ends in the middle of a pass leaves no half pass behind.
struct PendingPass {
    RecordingFacts facts;
    TraceKeep trace = TraceKeep::kept;
    std::uint32_t number = 0;
    std::uint32_t samples_expected = 0;
    std::optional<IntervalFigures> intervals;
    PassJudgement judgement;
    std::vector<TraceSample> samples;
    std::int64_t previous_ticks = 0;
    std::int64_t sum_x = 0;
    std::int64_t sum_y = 0;
    std::uint64_t sum_records = 0;
};

// Tests before adding, because signed overflow is undefined and could not be detected afterwards.
// With sum at the maximum minus 5, adding 6 is refused, as the sum is above the maximum minus 6. A
// refused addition leaves sum as it was.
bool checked_add(std::int64_t& sum, std::int64_t value) noexcept {
    if ((value > 0 && sum > std::numeric_limits<std::int64_t>::max() - value) ||
        (value < 0 && sum < std::numeric_limits<std::int64_t>::min() - value)) {
        return false;
    }
    sum += value;
    return true;
}

// Reads the file line by line, with pending_ as its state. While it holds a pass, only sample
// lines are accepted; while it is empty, any record but a sample is. run() also treats an empty
// pending_ as the sign that the last record is complete.
class Reader {
public:
    SessionRead run(std::string_view text);

private:
    std::optional<Failure> header(std::string_view line);
    std::optional<Failure> record(std::string_view line);
    std::optional<Failure> pass_line(std::string_view line);
    std::optional<Failure> sample_line(std::string_view line);
    std::optional<Failure> finish_pass();
    std::optional<Failure> remove(std::string_view line);

    SessionContents contents_;
    std::optional<PendingPass> pending_;
    // The highest pass number read so far. Deleting or clearing passes does not lower it, so a
    // number cannot come back later in the same file.
    std::uint32_t last_number_ = 0;
    std::uint64_t total_samples_ = 0;
};

Failure damaged(std::string what) { return Failure{SessionFault::damaged, std::move(what)}; }

std::optional<Failure> Reader::header(std::string_view line) {
    Fields fields(line);
    const std::optional<std::string_view> magic = fields.next();
    const std::optional<std::string_view> version = fields.next();
    // A first line of the wrong shape means another kind of file, not a damaged session, so these
    // checks report not_session. Only a well-formed line with a higher version is reported as
    // newer.
    if (magic != kSessionMagic || !version || !fields.at_end()) {
        return Failure{SessionFault::not_session, "this is not a session file"};
    }
    const std::optional<std::uint32_t> v = parse_int<std::uint32_t>(*version);
    if (!v || *v == 0) return Failure{SessionFault::not_session, "this is not a session file"};
    if (*v > kSessionVersion) {
        return Failure{SessionFault::newer, "the file is of format version " + std::to_string(*v) +
                                                ", newer than this program reads (" +
                                                std::to_string(kSessionVersion) + ")"};
    }
    contents_.version = *v;
    return std::nullopt;
}

// Checks a whole pass line before anything is kept: first the fields required of every pass, then
// the optional stop time and the devices, then the groups that depend on the trace. Only after
// that does the pass become pending_, or go straight to finish_pass() if it has no samples.
std::optional<Failure> Reader::pass_line(std::string_view line) {
    PassLine fields(line);
    if (std::optional<Failure> f = fields.split()) return f;
    PendingPass p;
    std::string what;
    RecordingFacts& facts = p.facts;
    std::size_t mode = 0;
    std::size_t trace = 0;
    bool ok = fields.get_int("number", p.number, what) && fields.get_word("mode", kModeWords, mode, what) &&
              fields.get_int("reference_dpi", facts.reference_dpi, what) &&
              fields.get_int("calibration_cm", facts.calibration_distance_cm, what) &&
              fields.get_int("start_ticks", facts.start_ticks, what) &&
              fields.get_int("stop_ticks", facts.stop_ticks, what) &&
              fields.get_int("ticks_per_second", facts.ticks_per_second, what) &&
              fields.get_flag("absolute_ignored", facts.absolute_ignored, what) &&
              fields.get_flag("background", facts.background, what) &&
              fields.get_flag("keys_lost", facts.keys_lost, what) &&
              fields.get_word("trace", kTraceWords, trace, what) &&
              fields.get_int("samples", p.samples_expected, what);
    if (!ok) return damaged(what);
    facts.mode = mode == 1 ? MeasureMode::calibration : MeasureMode::measurement;
    // The cast is in range because get_word returned a position in kTraceWords.
    p.trace = static_cast<TraceKeep>(trace);
    if (p.number == 0) return damaged("the pass number is 0");
    // Pass numbers must rise strictly through the file. This rules out duplicates and also a pass
    // that reuses the number of a deleted one.
    if (p.number <= last_number_) return damaged("pass " + std::to_string(p.number) + " comes after pass " +
                                                 std::to_string(last_number_));
    // finish_pass() stores the number plus one as the next number, which would wrap to 0 for the
    // largest value.
    if (p.number == std::numeric_limits<std::uint32_t>::max()) return damaged("the pass number is too large");
    if (facts.ticks_per_second <= 0) return damaged("the field ticks_per_second is not above 0");
    if (facts.stop_ticks < facts.start_ticks) return damaged("the time runs backwards: the stop comes before the start");

    const std::string_view* stopped = fields.find("stopped_ms");
    const std::string_view* offset = fields.find("utc_offset_min");
    if ((stopped == nullptr) != (offset == nullptr)) return damaged("stopped_ms and utc_offset_min come only together");
    if (stopped != nullptr) {
        const std::optional<std::int64_t> ms = parse_int<std::int64_t>(*stopped);
        const std::optional<std::int32_t> minutes = parse_int<std::int32_t>(*offset);
        if (!ms || !minutes || !valid_wall_time(WallTime{*ms, *minutes})) {
            return damaged("the stop time is no valid time");
        }
        facts.stopped = WallTime{*ms, *minutes};
    }

    const std::string_view* devices = fields.find("devices");
    if (devices == nullptr) return damaged("the field devices is missing");
    if (*devices != "-") {
        std::string_view rest = *devices;
        // Takes one item per round, up to the next comma or the end. "0,2" sets bits 0 and 2, so
        // the mask is 5. An empty item, as in "0,,2" or after a trailing comma, fails in
        // parse_int.
        while (true) {
            const std::size_t comma = rest.find(',');
            const std::optional<std::uint8_t> index = parse_int<std::uint8_t>(rest.substr(0, comma));
            if (!index) return damaged("the field devices has no valid value");
            if (*index >= contents_.devices.size()) {
                return damaged("device " + std::to_string(*index) + " is not in the file's device list");
            }
            // These bits stand for the file's own device numbers, not for the slots the writer
            // started from. The check above must come first, as it bounds the shift.
            facts.devices |= std::uint64_t{1} << *index;
            if (comma == std::string_view::npos) break;
            rest.remove_prefix(comma + 1);
        }
    }

    const bool with_samples = p.trace == TraceKeep::kept || p.trace == TraceKeep::cut;
    if (!with_samples && p.samples_expected != 0) return damaged("a pass without a trace lists samples");
    if (with_samples && p.samples_expected == 0) return damaged("a kept trace without samples");
    if (p.samples_expected > kSessionMaxSamples) return damaged("the pass lists more samples than a trace holds");
    // Adds up the samples over the whole file, and a later delete or clear gives nothing back. The
    // limit is thus on what is read, not on what remains at the end.
    total_samples_ += p.samples_expected;
    if (total_samples_ > kSessionMaxSamples) return damaged("the file lists more samples than a session holds");

    // Only a fully kept trace can give its totals again from its samples. For the others the
    // figures come from these fields, and the checks below make sure that they agree with each
    // other.
    if (p.trace != TraceKeep::kept) {
        RecordingTotals whole;
        BatchStamps& b = whole.batches;
        ok = fields.get_double("total_x", whole.total_x, what) && fields.get_double("total_y", whole.total_y, what) &&
             fields.get_int("batches", b.batches, what) && fields.get_int("reports", b.reports, what) &&
             fields.get_int("first_reports", b.first_reports, what) &&
             fields.get_int("first_stamp", b.first_stamp, what) && fields.get_int("last_stamp", b.last_stamp, what) &&
             fields.get_int("largest_gap", b.largest_gap, what) &&
             fields.get_int("timed_singly", whole.reports_timed_singly, what);
        if (!ok) return damaged(what);
        if (whole.reports_timed_singly > b.reports) return damaged("more reports timed singly than reports");
        if (b.last_stamp < b.first_stamp || b.largest_gap < 0) return damaged("the time runs backwards in the batch stamps");
        if (b.first_reports > b.reports || b.batches > b.reports) return damaged("the report counts disagree");
        // Written as "not within" rather than "beyond", so that a not-a-number, for which each
        // comparison is false, is refused as well.
        if (!(std::fabs(whole.total_x) <= 0x1p63) || !(std::fabs(whole.total_y) <= 0x1p63)) {
            return damaged("a total is beyond what the program adds up");
        }
        whole.moved = true;
        facts.whole = whole;
    }
    if (!with_samples) {
        PassJudgement& j = p.judgement;
        ok = fields.get_flag("stored_judged", j.judged, what) && fields.get_flag("stored_has_line", j.has_line, what) &&
             fields.get_flag("stored_has_mean_speed", j.has_mean_speed, what) &&
             fields.get_flag("stored_has_peak_speed", j.has_peak_speed, what) &&
             fields.get_double("stored_largest_distance", j.largest_distance, what) &&
             fields.get_double("stored_path_ratio", j.path_ratio, what) &&
             fields.get_double("stored_mean_speed", j.mean_speed, what) &&
             fields.get_double("stored_peak_speed", j.peak_speed, what) &&
             fields.get_double("stored_travelled", j.travelled, what) &&
             fields.get_int("stored_flags", j.flags, what) && fields.get_int("stored_pause_at", j.pause_at, what) &&
             fields.get_int("stored_spike_at", j.spike_at, what) &&
             fields.get_int("stored_saturated_from", j.saturated_from, what) &&
             fields.get_int("stored_saturated_to", j.saturated_to, what);
        if (!ok) return damaged(what);
        if (fields.find("stored_median_ms") != nullptr) {
            IntervalFigures f;
            ok = fields.get_double("stored_median_ms", f.median_ms, what) &&
                 fields.get_double("stored_p99_ms", f.p99_ms, what) &&
                 fields.get_double("stored_within_25", f.within_25_percent, what) &&
                 fields.get_int("stored_interval_reports", f.reports, what);
            if (!ok) return damaged(what);
            p.intervals = f;
        }
    }
    // Must stay behind all the lookups, since it reports the first field that none of them asked
    // for. It also catches known fields in the wrong place, such as total_x on a pass with a kept
    // trace or stored_p99_ms without stored_median_ms.
    if (const std::optional<std::string_view> key = fields.unused()) {
        return damaged("unknown field " + std::string(*key));
    }
    last_number_ = p.number;
    p.previous_ticks = facts.start_ticks;
    // The count is so far only what the line claims, so no more than 65536 places are set aside at
    // once. A longer trace lets the vector grow as its samples really arrive.
    p.samples.reserve(p.samples_expected < 65536 ? p.samples_expected : 65536);
    pending_ = std::move(p);
    // No sample line will follow to complete this pass, so it is completed here. finish_pass()
    // takes it from pending_, which therefore has to be filled first.
    if (pending_->samples_expected == 0) return finish_pass();
    return std::nullopt;
}

std::optional<Failure> Reader::sample_line(std::string_view line) {
    if (!pending_) return damaged("a sample without its pass");
    PendingPass& p = *pending_;
    Fields fields(line);
    fields.next();  // "s"
    std::string_view f[8];
    for (std::string_view& field : f) {
        const std::optional<std::string_view> next = fields.next();
        if (!next) return damaged("a sample line with too few fields");
        field = *next;
    }
    // header() has already refused a file of a higher version, so a ninth field is damage here and
    // not an extension.
    if (!fields.at_end()) return damaged("a sample line with too many fields");
    const auto delta = parse_int<std::int64_t>(f[0]);
    const auto dx = parse_int<std::int32_t>(f[1]);
    const auto dy = parse_int<std::int32_t>(f[2]);
    const auto records = parse_int<std::uint32_t>(f[3]);
    const auto largest_dx = parse_int<std::uint32_t>(f[4]);
    const auto largest_dy = parse_int<std::uint32_t>(f[5]);
    const auto flags = parse_int<std::uint8_t>(f[6]);
    const auto device = parse_int<std::uint8_t>(f[7]);
    if (!delta || !dx || !dy || !records || !largest_dx || !largest_dy || !flags || !device) {
        return damaged("a sample field has no valid value");
    }
    if (*device >= contents_.devices.size()) {
        return damaged("device " + std::to_string(*device) + " is not in the file's device list");
    }
    TraceSample s;
    // previous_ticks begins as the start press, so the first difference may be negative and is
    // added with wrapping, mirroring append_pass. Later ones may be zero but not negative. From a
    // start at 1000, the differences -10 and 20 give samples at 990 and 1010.
    if (p.samples.empty()) {
        // The first read may come before the start press was seen; any difference is its own.
        s.ticks = static_cast<std::int64_t>(static_cast<std::uint64_t>(p.previous_ticks) + static_cast<std::uint64_t>(*delta));
    } else {
        if (*delta < 0) return damaged("the time runs backwards");
        s.ticks = p.previous_ticks;
        if (!checked_add(s.ticks, *delta)) return damaged("the time runs beyond the counter's range");
    }
    if (!checked_add(p.sum_x, *dx) || !checked_add(p.sum_y, *dy)) {
        return damaged("the counts add up beyond what the program keeps");
    }
    p.sum_records += *records;  // below 2^24 samples of 2^32 records: no overflow
    s.dx = *dx;
    s.dy = *dy;
    s.records = *records;
    s.largest_dx = *largest_dx;
    s.largest_dy = *largest_dy;
    s.flags = *flags;
    s.device = *device;
    p.previous_ticks = s.ticks;
    p.samples.push_back(s);
    // The pass is completed with its last expected sample, not at the line after it, so a file
    // that ends right here counts as whole. One sample too many then finds no pending pass and is
    // refused.
    if (p.samples.size() == p.samples_expected) return finish_pass();
    return std::nullopt;
}

// Turns the pending pass into a finished one. pending_ is emptied before anything can fail, so the
// reader is back between records whichever way this returns.
std::optional<Failure> Reader::finish_pass() {
    PendingPass p = std::move(*pending_);
    pending_.reset();
    if (p.facts.whole && p.trace == TraceKeep::cut) {
        // A cut trace is the first part of its recording: it cannot hold more than the whole.
        if (p.sum_records > p.facts.whole->batches.reports) {
            return damaged("the trace holds more reports than its pass");
        }
    }
    std::optional<Pass> pass = make_pass(p.samples, p.facts);
    if (!pass) return damaged("pass " + std::to_string(p.number) + " never moved");
    pass->number = p.number;
    pass->trace = p.trace;
    // Without samples these results cannot be worked out again, so the stored ones take the place
    // of whatever make_pass set. For a kept or cut trace the values from make_pass stand.
    if (p.trace == TraceKeep::dropped || p.trace == TraceKeep::none) {
        pass->judgement = p.judgement;
        pass->intervals = p.intervals;
    }
    // The count has to be read before the next line moves the samples away.
    pass->trace_samples = static_cast<std::uint32_t>(p.samples.size());
    contents_.passes.push_back(SessionPass{*pass, std::move(p.samples)});
    if (p.number >= contents_.next_number) contents_.next_number = p.number + 1;
    return std::nullopt;
}

// Removes the named passes from what has been read so far. A number that no pass has is not an
// error. If a later field on the line is bad, the passes already removed do not matter, because
// run() then throws away the whole contents.
std::optional<Failure> Reader::remove(std::string_view line) {
    Fields fields(line);
    fields.next();  // "delete"
    std::size_t n = 0;
    while (const std::optional<std::string_view> field = fields.next()) {
        const std::optional<std::uint32_t> number = parse_int<std::uint32_t>(*field);
        if (!number || *number == 0) return damaged("a delete line with no valid pass number");
        std::erase_if(contents_.passes, [&](const SessionPass& p) { return p.pass.number == *number; });
        ++n;
    }
    if (n == 0) return damaged("a delete line without a pass number");
    return std::nullopt;
}

std::optional<Failure> Reader::record(std::string_view line) {
    const std::string_view tag = line.substr(0, line.find('\t'));
    // Samples are sorted out before the check for a pending pass. In that order, any other line
    // that comes while samples are still due is reported with the count reached and the count
    // promised.
    if (tag == "s") return sample_line(line);
    if (pending_) {
        return damaged("pass " + std::to_string(pending_->number) + " has " + std::to_string(pending_->samples.size()) +
                       " of the " + std::to_string(pending_->samples_expected) + " samples its line said");
    }
    if (tag == "pass") {
        // Counted before the pass is complete; run() takes the count back if the file ends before
        // the last sample. Device and next lines are not counted.
        ++contents_.records;
        return pass_line(line);
    }
    if (tag == "device") {
        Fields fields(line);
        fields.next();
        const std::optional<std::string_view> index = fields.next();
        const std::optional<std::string_view> label = fields.next();
        const std::optional<std::string_view> interface = fields.next();
        if (!index || !label || !interface || !fields.at_end()) return damaged("a device line needs three fields");
        // The number must equal the count of devices read so far, so a device's number is also its
        // position in the list. A number that cannot be parsed compares unequal and is refused by
        // the same test.
        if (parse_int<std::size_t>(*index) != contents_.devices.size()) {
            return damaged("the device lines are not numbered in order from 0");
        }
        if (contents_.devices.size() >= kSessionMaxDevices) return damaged("more than 64 devices");
        std::optional<std::wstring> l = parse_text(*label);
        std::optional<std::wstring> i = parse_text(*interface);
        if (!l || !i) return damaged("a device name that is not valid text");
        contents_.devices.push_back(SessionDevice{std::move(*l), std::move(*i)});
        return std::nullopt;
    }
    if (tag == "delete") {
        ++contents_.records;
        return remove(line);
    }
    if (tag == "clear") {
        // The tag ends at the first tab, so a clear line with something after it still arrives
        // here and has to be refused.
        if (line != "clear") return damaged("a clear line with fields");
        ++contents_.records;
        // Only the passes go. The devices stay listed, since later passes may still refer to them,
        // and the numbering is not set back.
        contents_.passes.clear();
        return std::nullopt;
    }
    if (tag == "next") {
        Fields fields(line);
        fields.next();
        const std::optional<std::string_view> value = fields.next();
        const std::optional<std::uint32_t> number = value ? parse_int<std::uint32_t>(*value) : std::nullopt;
        if (!number || *number == 0 || !fields.at_end()) return damaged("a next line with no valid number");
        // The number only ever rises. After pass 7 it stands at 8, and a line saying 5 leaves it
        // there.
        if (*number > contents_.next_number) contents_.next_number = *number;
        return std::nullopt;
    }
    return damaged("an unknown line");
}

// Walks the lines, the first through header() and the others through record(). The result is
// either an error with empty contents or the contents up to the last complete record. A file that
// merely stops early is not an error: it is reported as a torn tail, so an interrupted write does
// not cost the passes before it.
SessionRead Reader::run(std::string_view text) {
    SessionRead read;
    std::size_t line_number = 0;
    std::size_t last_whole_end = 0;      // where the last complete record ended
    std::size_t passes_at_whole = 0;
    std::size_t records_at_whole = 0;
    std::uint32_t next_at_whole = 1;
    // Drops everything read so far, so a caller never sees part of a damaged file. The line number
    // is captured by reference and is the one current at the failure.
    const auto fail = [&](Failure f) {
        read.error = SessionError{f.fault, line_number, std::move(f.what)};
        read.contents = SessionContents{};
        return read;
    };
    std::size_t at = 0;
    while (at < text.size()) {
        ++line_number;
        const std::size_t end = text.find('\n', at);
        if (end == std::string_view::npos) {
            // A last line without its end: a write cut short (or a file cut, if it is too long).
            if (text.size() - at >= kSessionMaxLine) return fail(damaged("a line longer than 4096 bytes"));
            // With the format line itself cut short, nothing shows that this is a session, so it
            // is not treated as a torn tail.
            if (line_number == 1) return fail(Failure{SessionFault::not_session, "this is not a session file"});
            break;
        }
        if (end - at + 1 > kSessionMaxLine) {
            if (line_number == 1) return fail(Failure{SessionFault::not_session, "this is not a session file"});
            return fail(damaged("a line longer than 4096 bytes"));
        }
        std::string_view line = text.substr(at, end - at);
        // Removed after the length check, so the carriage return counts towards the limit.
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);  // a file an editor saved
        at = end + 1;
        const std::optional<Failure> failure = line_number == 1 ? header(line) : record(line);
        if (failure) return fail(*failure);
        // The state is noted only between records. While a pass waits for samples the mark stays
        // in front of its line, and that is the place to fall back to if the file ends there.
        if (!pending_) {
            last_whole_end = at;
            passes_at_whole = contents_.passes.size();
            records_at_whole = contents_.records;
            next_at_whole = contents_.next_number;
        }
    }
    if (line_number == 0) return fail(Failure{SessionFault::not_session, "this is not a session file"});
    // True both for a last line without its end and for a pass with samples missing. If a pass
    // line starts at byte 100, promises three samples and the text ends after two, last_whole_end
    // is still 100. Device lines that came whole before it stay in the list.
    if (last_whole_end != text.size()) {
        contents_.torn_tail = true;
        // A pass record without all its samples never reached contents_; a torn other line was
        // never read. Nothing to undo but the counts of a pass line already counted.
        contents_.records = records_at_whole;
        contents_.next_number = next_at_whole;
        if (contents_.passes.size() != passes_at_whole) contents_.passes.resize(passes_at_whole);
    }
    read.contents = std::move(contents_);
    return read;
}

}  // namespace

// Checks the size before any parsing. The line number 0 in the error says that the fault belongs
// to no single line.
SessionRead read_session(std::string_view text) {
    if (text.size() > kSessionMaxBytes) {
        SessionRead read;
        read.error = SessionError{SessionFault::damaged, 0, "the file is larger than a session can be"};
        return read;
    }
    Reader reader;
    return reader.run(text);
}

namespace {

// The store's passes, oldest first, that `wanted` takes, after the file's first line.
template <class Wanted>
void write_passes(std::string& out, SessionWriter& writer, const PassStore& store, const DeviceLabels& labels,
                  Wanted&& wanted) {
    // A new file numbers its devices from 0, so the numbering of an earlier file has to go. The
    // writer belongs to the caller, who can then append further passes to the same file with the
    // numbering that was begun here.
    writer = SessionWriter{};
    writer.begin(out, store.next_number());
    // newest(0) is the latest pass, so the index runs down to give the oldest first; the reader
    // needs rising numbers. For three passes i takes 2, 1 and 0, and for an empty store the body
    // does not run.
    for (std::size_t i = store.size(); i-- > 0;) {
        const Pass& pass = store.newest(i);
        if (wanted(pass.number)) writer.append_pass(out, pass, store.trace(pass.number), labels);
    }
}

}  // namespace

// Appends to out without clearing it, so out should be empty for the result to be a file of its
// own.
void write_session(std::string& out, SessionWriter& writer, const PassStore& store, const DeviceLabels& labels) {
    write_passes(out, writer, store, labels, [](std::uint32_t) { return true; });
}

std::string write_session(const PassStore& store, const DeviceLabels& labels,
                          std::span<const std::uint32_t> numbers) {
    std::string out;
    SessionWriter writer;
    // The file keeps the store's order whatever the order of the list. Numbers the store does not
    // hold are ignored, and if none match, the result has just the two opening lines.
    write_passes(out, writer, store, labels, [numbers](std::uint32_t number) {
        return std::find(numbers.begin(), numbers.end(), number) != numbers.end();
    });
    return out;
}

std::string write_session(const PassStore& store, const DeviceLabels& labels) {
    std::string out;
    SessionWriter writer;
    write_session(out, writer, store, labels);
    return out;
}

// Takes the present passes as already known, so a follow() right after it reports nothing to add
// or remove. known_ is kept oldest first, which follow() relies on.
void StoreFollower::reset(const PassStore& store) {
    known_.clear();
    for (std::size_t i = store.size(); i-- > 0;) known_.push_back(store.newest(i).number);
    seen_revision_ = store.revision();
}

// Compares the store with the passes known at the last call and then takes over the new state.
// With 1, 2, 3 known and 2, 3, 4 in the store, 1 is removed and 4 is added. A pass that came and
// went between two calls is in neither list and is not reported.
StoreFollower::Changes StoreFollower::follow(const PassStore& store) {
    Changes changes;
    seen_revision_ = store.revision();
    std::vector<std::uint32_t> live;
    live.reserve(store.size());
    for (std::size_t i = store.size(); i-- > 0;) live.push_back(store.newest(i).number);
    for (const std::uint32_t n : known_) {
        // The binary search needs live in ascending order, which it has because it was filled
        // oldest first and pass numbers rise.
        if (!std::binary_search(live.begin(), live.end(), n)) changes.removed.push_back(n);
    }
    // Numbers rise, so whatever lies above the last known one is new. An empty known_ gives 0, and
    // since pass numbers start above 0 the whole store then counts as added.
    const std::uint32_t last_known = known_.empty() ? 0 : known_.back();
    for (const std::uint32_t n : live) {
        if (n > last_known) changes.added.push_back(n);
    }
    // The first test is needed because with nothing known both sizes are 0 and would look like a
    // clear. Passes may be added in the same step: from 1, 2 to 3 alone, cleared is true and 3 is
    // in added.
    changes.cleared = !known_.empty() && changes.removed.size() == known_.size();
    known_ = std::move(live);
    return changes;
}

std::wstring aside_file_name(std::wstring_view file_name, const WallTime& now) {
    std::wstring stem(file_name);
    std::wstring extension;
    const std::size_t dot = stem.rfind(L'.');
    // Splits at the last dot, so "a.b.txt" gives "a.b" and ".txt"; a name that starts with its
    // only dot is kept whole. It expects a bare file name: in a path, a dot in a folder name could
    // be taken for the extension.
    if (dot != std::wstring::npos && dot != 0) {
        extension = stem.substr(dot);
        stem.resize(dot);
    }
    std::wstring when(local_text(now).view());
    for (wchar_t& c : when) {
        if (c == L':') c = L'-';  // no colon in a Windows file name
    }
    // The extension goes back to the end, so "notes.txt" becomes "notes", a space, the time and
    // then ".unreadable.txt".
    return stem + L" " + when + L".unreadable" + extension;
}

bool should_compact(std::uint64_t file_bytes, std::uint64_t compacted_bytes, bool torn_tail) noexcept {
    // A torn file is rewritten whatever its size, because text appended to it would run on from
    // the cut line or land among the missing samples, and the next read would refuse the file.
    if (torn_tail) return true;
    // The file may grow to twice its compacted size plus a fixed allowance. The allowance matters
    // for small files, where the doubling alone would call for a rewrite after a few added lines.
    return file_bytes > 2 * compacted_bytes + kCompactSlack;
}

}  // namespace vantrel

// The session file: the passes, their traces and their devices as UTF-8 text, written as whole
// records appended to a log and read back through make_pass, so whatever the samples can give is
// worked out again. Pure; any thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/device_names.h"
#include "core/passes.h"

namespace vantrel {

inline constexpr std::string_view kSessionMagic = "Vantrel session";
inline constexpr std::uint32_t kSessionVersion = 1;
inline constexpr std::size_t kSessionMaxLine = 4096;        // bytes, its line end included
inline constexpr std::size_t kSessionMaxDevices = 64;
inline constexpr std::size_t kSessionMaxBytes = 64u << 20;  // what a reader takes at most
inline constexpr std::uint32_t kSessionMaxSamples = 1u << 22;  // in one file

// Builds the records of one file. Remembers which devices the file has listed, so each device
// line comes once, before the first pass that needs it.
class SessionWriter {
public:
    // The first line (the format and its version) and the next pass number.
    void begin(std::string& out, std::uint32_t next_number);
    // One pass record: its device lines where new, its pass line and one line per kept sample.
    // Its devices are indexes of `labels`.
    void append_pass(std::string& out, const Pass& pass, std::span<const TraceSample> samples,
                     const DeviceLabels& labels);
    static void append_delete(std::string& out, std::span<const std::uint32_t> numbers);
    // Goes on appending to a file read back: its device i is the labels' index slots[i].
    void adopt(std::span<const std::uint8_t> slots) noexcept;
    static void append_clear(std::string& out, std::uint32_t next_number);

private:
    std::uint8_t file_index(std::string& out, std::size_t slot, const DeviceLabels& labels);

    std::array<std::uint8_t, kDeviceSlots> file_index_{};  // + 1; 0 = not listed yet
    std::uint8_t listed_ = 0;
};

struct SessionDevice {
    std::wstring label;
    std::wstring interface_name;
};

// A pass as read: devices and sample devices are indexes of the file's device list.
struct SessionPass {
    Pass pass;
    std::vector<TraceSample> samples;
};

struct SessionContents {
    std::uint32_t version = 0;
    std::uint32_t next_number = 1;  // above every number the file ever gave
    std::vector<SessionDevice> devices;
    std::vector<SessionPass> passes;  // oldest first, those no later record removed
    bool torn_tail = false;          // a record cut short at the end was dropped
    std::size_t records = 0;         // pass, delete and clear records in the file
};

enum class SessionFault : std::uint8_t {
    none,
    not_session,  // the first line names no session
    newer,        // a version this program does not know
    damaged,      // a line before the end that is wrong
};

struct SessionError {
    SessionFault fault = SessionFault::none;
    std::size_t line = 0;  // from 1
    std::string what;
};

struct SessionRead {
    SessionContents contents;
    SessionError error;  // fault none when it was read
};

// Reads a whole file. A record cut short at the end (a write that never finished) is dropped
// and the passes before it kept; anything else wrong is an error naming its line, and nothing
// of the file is taken.
SessionRead read_session(std::string_view text);

// The whole file of a store's passes (oldest first) and its next number, through `writer`, which
// then goes on appending to it.
void write_session(std::string& out, SessionWriter& writer, const PassStore& store, const DeviceLabels& labels);
std::string write_session(const PassStore& store, const DeviceLabels& labels);
// A file of only the passes of these numbers (in the store's order, oldest first), with their
// traces and just the devices they name: what Save session writes.
std::string write_session(const PassStore& store, const DeviceLabels& labels, std::span<const std::uint32_t> numbers);

// What changed in a store since it was last looked at, for whatever copies its passes elsewhere:
// the numbers gone (deleted, cleared, or pushed out by a newer pass) and the numbers new.
class StoreFollower {
public:
    struct Changes {
        std::vector<std::uint32_t> removed;  // oldest first
        std::vector<std::uint32_t> added;    // oldest first
        bool cleared = false;                // every pass known before is gone
    };
    // Takes what the store holds now as known.
    void reset(const PassStore& store);
    bool changed(const PassStore& store) const noexcept { return store.revision() != seen_revision_; }
    Changes follow(const PassStore& store);

private:
    std::vector<std::uint32_t> known_;  // oldest first, so ascending
    std::uint64_t seen_revision_ = ~std::uint64_t{0};
};

// The session file's own extension, and its name beside config.ini.
inline constexpr std::wstring_view kSessionExtension = L".vtsession";
inline constexpr std::wstring_view kSessionFileName = L"session.vtsession";

// The name a file that could not be read is set aside under, in its folder, with the local time
// in it: "session.vtsession" at 2026-12-18 03:08:15 gives "session 2026-12-18 03-08-15.unreadable.vtsession".
std::wstring aside_file_name(std::wstring_view file_name, const WallTime& now);

// The pure decision of the file's keeper: rewrite the file whole when its end was torn (appends
// must not follow a torn record), or when it has grown to more than twice what it was when last
// written whole (removed passes and traces the store has dropped since), and a little more.
inline constexpr std::uint64_t kCompactSlack = 1u << 20;
bool should_compact(std::uint64_t file_bytes, std::uint64_t compacted_bytes, bool torn_tail) noexcept;

}  // namespace vantrel

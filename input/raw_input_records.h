// Walks the raw input records that GetRawInputBuffer leaves in a listener's batch buffer (64-bit
// layout) and turns them into the ordered stream of samples and key changes. No Windows header: the offsets are
// spelled out here and checked against the Windows structures in the Windows build. Called on
// the listener threads; tests call it anywhere.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <span>

#include "handoff/device_table.h"
#include "handoff/input_stream.h"

namespace vantrel::raw_input {

// The listener's batch buffer: 64 mouse or 76 keyboard records per fetch.
inline constexpr std::size_t kBatchBufferSize = 3072;
// What the fetch returns on failure, (UINT)-1.
inline constexpr std::uint32_t kFetchFailed = 0xFFFFFFFFu;

// RAWINPUTHEADER: dwType, dwSize, hDevice, wParam.
inline constexpr std::uint32_t kHeaderSize = 24;
inline constexpr std::size_t kTypeOffset = 0;
inline constexpr std::size_t kSizeOffset = 4;
inline constexpr std::size_t kDeviceOffset = 8;
inline constexpr std::uint32_t kTypeMouse = 0;     // RIM_TYPEMOUSE
inline constexpr std::uint32_t kTypeKeyboard = 1;  // RIM_TYPEKEYBOARD
// Records start on 8-byte boundaries (NEXTRAWINPUTBLOCK in a 64-bit process).
inline constexpr std::size_t kRecordAlignment = 8;

// RAWMOUSE after the header; offsets from the start of the record.
inline constexpr std::uint32_t kMouseRecordSize = 48;
inline constexpr std::size_t kMouseFlagsOffset = 24;  // usFlags
inline constexpr std::size_t kMouseLastXOffset = 36;  // lLastX
inline constexpr std::size_t kMouseLastYOffset = 40;  // lLastY
inline constexpr std::uint16_t kMouseMoveAbsolute = 0x0001;

// RAWKEYBOARD after the header; offsets from the start of the record.
inline constexpr std::uint32_t kKeyboardRecordSize = 40;
inline constexpr std::size_t kKeyMakeCodeOffset = 24;  // MakeCode
inline constexpr std::size_t kKeyFlagsOffset = 26;     // Flags
inline constexpr std::size_t kKeyVKeyOffset = 30;      // VKey
inline constexpr std::uint16_t kKeyBreak = 0x01;       // RI_KEY_BREAK
inline constexpr std::uint16_t kKeyE0 = 0x02;          // RI_KEY_E0

// One record of a batch: its type, its device handle and its dwSize bytes, header included.
struct Record {
    std::uint32_t type;
    std::span<const std::byte> bytes;
    std::uint64_t device;
};

// Steps through the first `count` records of a batch. Stops early, rather than read outside the
// buffer, at a record whose header or dwSize does not fit in what is left of it.
class RecordCursor {
public:
    RecordCursor(std::span<const std::byte> batch, std::uint32_t count) noexcept
        : batch_(batch), remaining_(count) {}

    std::optional<Record> next() noexcept;

private:
    std::span<const std::byte> batch_;
    std::uint32_t remaining_;
    std::size_t offset_ = 0;
};

struct MouseMotion {
    std::int32_t dx;
    std::int32_t dy;
    bool absolute;  // a position, not a movement: never counted
};

// What a mouse record moves, or nothing for another type or a record without motion (button
// and wheel records).
std::optional<MouseMotion> mouse_motion(const Record& record) noexcept;

// 1 when the key of that (resolved) virtual-key code was last seen down. Keyboard listener only.
using KeyDownTable = std::array<std::uint8_t, 256>;

// The change of key state a keyboard record reports, with Shift, Ctrl and Alt resolved to their
// left or right codes, or nothing for a record that changes nothing (another type, VKey 0xFF,
// auto-repeat, the release of a key never seen down). Updates `key_is_down` for every change,
// whether or not the caller then manages to queue the event.
std::optional<KeyEvent> key_change(const Record& record, KeyDownTable& key_is_down) noexcept;

// What the listener keeps between reads: which keys are down, and whether by its own count of
// the recording key's presses a recording runs (it reads often only then). Listener only.
struct ListenerView {
    KeyDownTable key_is_down{};
    bool recording = false;
    std::uint64_t keys_pushed = 0;  // key entries handed to the stream
};

// Takes the UI thread's word on whether a recording runs whenever it has applied every key the
// listener pushed (`applied_keys` as InputHandoff publishes it): a press made before the UI
// thread published the recording key, or a key change the stream dropped, would otherwise leave
// the listener's count out of step for good.
void follow_applied_keys(ListenerView& view, std::uint64_t applied_keys) noexcept;

// Walks a batch in record order into `stream`: each run of mouse records that no key change
// interrupts becomes one sample per device (in the order the devices first appear in it), each
// change of key state one key entry, all stamped with `ticks`, the time of this read. Device
// handles become indexes of `devices`. Absolute records never count as movement; a sample whose
// records held one says so. With `timed_singly` (the caller knows the batch holds the only mouse
// record of its wake, stamped when it came), a sample of one report is marked kSampleTimedSingly.
// Returns the number of entries pushed.
std::uint32_t walk_input_records(std::span<const std::byte> batch, std::uint32_t count, std::int64_t ticks,
                                 std::uint16_t recording_key, ListenerView& view, DeviceTable& devices,
                                 InputStream& stream, bool timed_singly = false) noexcept;

// How many of a batch's first `count` records are mouse records, and how many bytes they all
// span from the start of the batch.
struct BatchShape {
    std::uint32_t mouse_records = 0;
    std::size_t bytes = 0;
};
BatchShape batch_shape(std::span<const std::byte> batch, std::uint32_t count) noexcept;

// The fetch loop of a batch reader. `fetch(buffer, &size)` behaves as
// GetRawInputBuffer(buffer, &size, kHeaderSize): it returns the number of records it left in the
// buffer, 0 when the queue is empty, or kFetchFailed. `walk(batch, count)` consumes each batch.
// Returns false as soon as a fetch fails; what earlier fetches delivered stays delivered.
template <class Fetch, class Walk>
bool drain_batches(std::span<std::byte, kBatchBufferSize> buffer, Fetch&& fetch, Walk&& walk) noexcept {
    for (;;) {
        // The fetch may shrink or grow the size it is given, so it starts from the whole buffer
        // every time.
        std::uint32_t size = static_cast<std::uint32_t>(kBatchBufferSize);
        const std::uint32_t count = fetch(buffer.data(), &size);
        if (count == 0) return true;
        if (count == kFetchFailed) return false;
        walk(std::span<const std::byte>(buffer), count);
    }
}

// What one wake's reads came to: false (ok) when a fetch failed, and whether any record came.
struct DrainOutcome {
    bool ok = true;
    bool found = false;
    explicit operator bool() const noexcept { return ok; }
};

// The whole reader of one wake: every fetch of it stamped with one call of `now()`, made before
// the first fetch (the caller runs right after its wait returned). With `stamped_on_arrival` the
// wait also ended on raw input, so a wake that finds exactly one mouse record found it as it
// came: that record's sample is timed singly. Whether it is the only one shows only when the
// next fetch comes back empty, so a first batch holding one mouse record waits on the stack
// (no allocation) until that fetch has been made.
template <class Fetch, class Clock>
DrainOutcome drain_input(std::span<std::byte, kBatchBufferSize> buffer, Fetch&& fetch, Clock&& now,
                         std::uint16_t recording_key, ListenerView& view, DeviceTable& devices,
                         InputStream& stream, bool stamped_on_arrival = false) noexcept {
    const std::int64_t ticks = now();
    const auto fetch_whole = [&]() noexcept {
        // The fetch may shrink or grow the size it is given, so it starts from the whole buffer
        // every time.
        std::uint32_t size = static_cast<std::uint32_t>(kBatchBufferSize);
        return fetch(buffer.data(), &size);
    };
    const auto walk = [&](std::span<const std::byte> batch, std::uint32_t count, bool alone) noexcept {
        walk_input_records(batch, count, ticks, recording_key, view, devices, stream, alone);
    };
    DrainOutcome outcome;
    std::uint32_t count = fetch_whole();
    if (count != 0 && count != kFetchFailed) {
        outcome.found = true;
        if (stamped_on_arrival) {
            if (const BatchShape shape = batch_shape(buffer, count); shape.mouse_records == 1) {
                alignas(kRecordAlignment) std::array<std::byte, kBatchBufferSize> aside;
                std::memcpy(aside.data(), buffer.data(), shape.bytes);
                const std::uint32_t first = count;
                count = fetch_whole();
                walk(std::span<const std::byte>(aside.data(), shape.bytes), first, count == 0);
            }
        }
        while (count != 0 && count != kFetchFailed) {
            walk(std::span<const std::byte>(buffer), count, false);
            count = fetch_whole();
        }
    }
    outcome.ok = count != kFetchFailed;
    // Also when nothing new came: what waited for room goes as soon as there is some.
    stream.flush();
    return outcome;
}

}  // namespace vantrel::raw_input

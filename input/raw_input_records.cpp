// Raw input record walking: movement and key changes out of a batch buffer. Listener threads.
#include "input/raw_input_records.h"

#include <algorithm>
#include <cstring>

#include "core/recording.h"

namespace vantrel::raw_input {
namespace {

// Records are only byte-aligned as far as the language knows, so fields are copied out.
template <class T>
T field(std::span<const std::byte> bytes, std::size_t offset) noexcept {
    T value;
    std::memcpy(&value, bytes.data() + offset, sizeof value);
    return value;
}

constexpr std::uint16_t kVkShift = 0x10;
constexpr std::uint16_t kVkControl = 0x11;
constexpr std::uint16_t kVkMenu = 0x12;
constexpr std::uint16_t kVkLShift = 0xA0;
constexpr std::uint16_t kVkRShift = 0xA1;
constexpr std::uint16_t kVkLControl = 0xA2;
constexpr std::uint16_t kVkRControl = 0xA3;
constexpr std::uint16_t kVkLMenu = 0xA4;
constexpr std::uint16_t kVkRMenu = 0xA5;
constexpr std::uint16_t kVkNone = 0xFF;  // keyboard overrun and keys without a code
constexpr std::uint16_t kRightShiftMakeCode = 0x36;

// Shift says its side only through the scan code; Ctrl and Alt through the E0 prefix.
std::uint16_t resolve_side(std::uint16_t vkey, std::uint16_t make_code, std::uint16_t flags) noexcept {
    const bool e0 = (flags & kKeyE0) != 0;
    switch (vkey) {
    case kVkShift: return make_code == kRightShiftMakeCode ? kVkRShift : kVkLShift;
    case kVkControl: return e0 ? kVkRControl : kVkLControl;
    case kVkMenu: return e0 ? kVkRMenu : kVkLMenu;
    default: return vkey;
    }
}

}  // namespace

std::optional<Record> RecordCursor::next() noexcept {
    if (remaining_ == 0) return std::nullopt;
    const std::size_t left = batch_.size() - offset_;
    if (left < kHeaderSize) {
        remaining_ = 0;
        return std::nullopt;
    }
    const std::span<const std::byte> rest = batch_.subspan(offset_);
    const std::uint32_t size = field<std::uint32_t>(rest, kSizeOffset);
    if (size < kHeaderSize || size > left) {
        remaining_ = 0;
        return std::nullopt;
    }
    --remaining_;
    const std::size_t end = offset_ + size;
    const std::size_t aligned = (end + kRecordAlignment - 1) & ~(kRecordAlignment - 1);
    offset_ = aligned < batch_.size() ? aligned : batch_.size();
    return Record{field<std::uint32_t>(rest, kTypeOffset), rest.first(size), field<std::uint64_t>(rest, kDeviceOffset)};
}

std::optional<MouseMotion> mouse_motion(const Record& record) noexcept {
    if (record.type != kTypeMouse || record.bytes.size() < kMouseRecordSize) return std::nullopt;
    const std::int32_t dx = field<std::int32_t>(record.bytes, kMouseLastXOffset);
    const std::int32_t dy = field<std::int32_t>(record.bytes, kMouseLastYOffset);
    // The other flag bits (virtual desktop, attributes changed, no coalescing) leave a relative
    // move relative.
    if ((field<std::uint16_t>(record.bytes, kMouseFlagsOffset) & kMouseMoveAbsolute) != 0) {
        return MouseMotion{dx, dy, true};
    }
    if (dx == 0 && dy == 0) return std::nullopt;
    return MouseMotion{dx, dy, false};
}

std::optional<KeyEvent> key_change(const Record& record, KeyDownTable& key_is_down) noexcept {
    if (record.type != kTypeKeyboard || record.bytes.size() < kKeyboardRecordSize) return std::nullopt;
    const std::uint16_t raw_vkey = field<std::uint16_t>(record.bytes, kKeyVKeyOffset);
    if (raw_vkey == kVkNone) return std::nullopt;
    const std::uint16_t make_code = field<std::uint16_t>(record.bytes, kKeyMakeCodeOffset);
    const std::uint16_t flags = field<std::uint16_t>(record.bytes, kKeyFlagsOffset);
    const std::uint16_t vkey = resolve_side(raw_vkey, make_code, flags);
    if (vkey >= key_is_down.size()) return std::nullopt;
    const std::uint8_t down = (flags & kKeyBreak) == 0 ? 1 : 0;
    // Auto-repeat of a held key, or the release of a key pressed before we were listening.
    if (key_is_down[vkey] == down) return std::nullopt;
    // Recorded before the caller queues the event: if the ring is full and the press is lost,
    // the auto-repeat that follows must not bring it back late.
    key_is_down[vkey] = down;
    return KeyEvent{vkey, make_code, flags, down};
}

namespace {

std::uint32_t magnitude(std::int32_t value) noexcept {
    // Through 64 bits so that -2^31 has a magnitude too.
    const std::int64_t wide = value;
    return static_cast<std::uint32_t>(wide < 0 ? -wide : wide);
}

}  // namespace

namespace {

// The samples of one run, one per device, in the order the devices first appear in it.
class RunSamples {
public:
    RunSamples(std::int64_t ticks, bool timed_singly) noexcept : ticks_(ticks), timed_singly_(timed_singly) {}

    InputEntry& of(std::uint8_t device) noexcept {
        if ((open_ & (1u << device)) == 0) {
            open_ |= 1u << device;
            order_[opened_++] = device;
            samples_[device] = InputEntry{};
            samples_[device].ticks = ticks_;
            samples_[device].device = device;
        }
        return samples_[device];
    }

    std::uint32_t push(InputStream& stream) noexcept {
        const std::uint32_t pushed = opened_;
        for (std::uint8_t i = 0; i < opened_; ++i) {
            InputEntry& sample = samples_[order_[i]];
            if (timed_singly_ && sample.records == 1) sample.flags |= kSampleTimedSingly;
            stream.push_sample(sample);
        }
        open_ = 0;
        opened_ = 0;
        return pushed;
    }

private:
    static constexpr std::size_t kDevices = kMaxNamedDevices + 1;
    std::int64_t ticks_;
    bool timed_singly_;
    std::uint32_t open_ = 0;
    std::uint8_t opened_ = 0;
    std::uint8_t order_[kDevices];
    InputEntry samples_[kDevices];  // only the opened ones are ever read
};
static_assert(kMaxNamedDevices + 1 <= 32);

}  // namespace

BatchShape batch_shape(std::span<const std::byte> batch, std::uint32_t count) noexcept {
    BatchShape shape;
    RecordCursor cursor(batch, count);
    while (const std::optional<Record> record = cursor.next()) {
        if (record->type == kTypeMouse) ++shape.mouse_records;
        shape.bytes = static_cast<std::size_t>(record->bytes.data() + record->bytes.size() - batch.data());
    }
    return shape;
}

void follow_applied_keys(ListenerView& view, std::uint64_t applied_keys) noexcept {
    if ((applied_keys >> 1) == view.keys_pushed) view.recording = (applied_keys & 1u) != 0;
}

std::uint32_t walk_input_records(std::span<const std::byte> batch, std::uint32_t count, std::int64_t ticks,
                                 std::uint16_t recording_key, ListenerView& view, DeviceTable& devices,
                                 InputStream& stream, bool timed_singly) noexcept {
    std::uint32_t pushed = 0;
    RunSamples run(ticks, timed_singly);
    RecordCursor cursor(batch, count);
    while (const std::optional<Record> record = cursor.next()) {
        if (const std::optional<MouseMotion> motion = mouse_motion(*record)) {
            InputEntry& sample = run.of(devices.index_of(record->device));
            if (motion->absolute) {
                sample.flags |= kSampleAbsolute;
                continue;
            }
            sample.dx += motion->dx;
            sample.dy += motion->dy;
            ++sample.records;
            sample.largest_dx = std::max(sample.largest_dx, magnitude(motion->dx));
            sample.largest_dy = std::max(sample.largest_dy, magnitude(motion->dy));
        } else if (const std::optional<KeyEvent> event = key_change(*record, view.key_is_down)) {
            // The movement before the key stays before it in the stream.
            pushed += run.push(stream);
            if (!stream.push_key(ticks, *event)) continue;
            ++pushed;
            ++view.keys_pushed;
            if (event->down != 0 && matches_recording_key(recording_key, event->vkey)) {
                view.recording = !view.recording;
            }
        }
    }
    pushed += run.push(stream);
    return pushed;
}

}  // namespace vantrel::raw_input

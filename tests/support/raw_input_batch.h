// Raw-input batch buffers made by hand, laid out as GetRawInputBuffer leaves them: each record at
// an 8-byte boundary, its dwSize not rounded. For tests and benchmarks of the record walkers;
// portable, so it builds on the host too.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>

#include "input/raw_input_records.h"

namespace vantrel::test_support {

class RawInputBatch {
public:
    static constexpr std::size_t kCapacity = raw_input::kBatchBufferSize;

    RawInputBatch& mouse(std::uint16_t flags, std::int32_t dx, std::int32_t dy, std::uint16_t button_flags = 0,
                         std::uint16_t button_data = 0) {
        using namespace raw_input;
        std::byte* r = begin(kTypeMouse, kMouseRecordSize);
        put(r, kMouseFlagsOffset, flags);
        put(r, kMouseFlagsOffset + 4, button_flags);  // usButtonFlags
        put(r, kMouseFlagsOffset + 6, button_data);   // usButtonData
        put(r, kMouseLastXOffset, dx);
        put(r, kMouseLastYOffset, dy);
        return *this;
    }

    RawInputBatch& key(std::uint16_t make_code, std::uint16_t flags, std::uint16_t vkey) {
        using namespace raw_input;
        std::byte* r = begin(kTypeKeyboard, kKeyboardRecordSize);
        put(r, kKeyMakeCodeOffset, make_code);
        put(r, kKeyFlagsOffset, flags);
        put(r, kKeyVKeyOffset, vkey);
        put(r, kKeyVKeyOffset + 2, std::uint32_t{(flags & kKeyBreak) != 0 ? 0x101u : 0x100u});  // Message
        return *this;
    }

    // A record of another type (HID) whose size need not be a multiple of 8, filled with a
    // pattern that would read as motion or a key if a walker landed inside it.
    RawInputBatch& other(std::uint32_t type, std::uint32_t size) {
        std::byte* r = begin(type, size);
        std::fill(r + raw_input::kHeaderSize, r + size, std::byte{0x41});
        return *this;
    }

    // A lone header claiming any size, for malformed batches.
    RawInputBatch& header(std::uint32_t type, std::uint32_t size) {
        std::byte* r = begin(type, raw_input::kHeaderSize);
        put(r, raw_input::kSizeOffset, size);
        return *this;
    }

    // The device handle of the records made from now on (0x1234 until set).
    RawInputBatch& from(std::uint64_t device) {
        device_ = device;
        return *this;
    }

    // Whether a record of `size` bytes still fits behind the ones made so far.
    bool fits(std::uint32_t size) const { return aligned(used_) + size <= kCapacity; }
    // A record that did not fit was left out; the batch holds the ones before it.
    bool overflowed() const { return overflowed_; }

    std::span<std::byte, kCapacity> buffer() { return bytes_; }
    std::span<const std::byte, kCapacity> bytes() const { return bytes_; }
    std::uint32_t count() const { return count_; }

private:
    static constexpr std::size_t aligned(std::size_t offset) {
        return (offset + raw_input::kRecordAlignment - 1) & ~(raw_input::kRecordAlignment - 1);
    }

    template <class T>
    static void put(std::byte* at, std::size_t offset, T value) {
        std::memcpy(at + offset, &value, sizeof value);
    }

    std::byte* begin(std::uint32_t type, std::uint32_t size) {
        if (!fits(size) || size > scratch_.size()) {
            overflowed_ = true;
            return scratch_.data();
        }
        used_ = aligned(used_);
        std::byte* r = bytes_.data() + used_;
        std::memset(r, 0, size);
        put(r, raw_input::kTypeOffset, type);
        put(r, raw_input::kSizeOffset, size);
        put(r, raw_input::kDeviceOffset, device_);
        used_ += size;
        ++count_;
        return r;
    }

    alignas(8) std::array<std::byte, kCapacity> bytes_{};
    alignas(8) std::array<std::byte, kCapacity> scratch_{};  // where a record that does not fit goes
    std::size_t used_ = 0;
    std::uint32_t count_ = 0;
    std::uint64_t device_ = 0x1234;
    bool overflowed_ = false;
};

}  // namespace vantrel::test_support

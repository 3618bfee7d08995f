// Which raw input device each device index of the stream stands for. The listener thread assigns
// indexes (publish); the UI thread reads them (handle) to name the devices.
#pragma once

#include <atomic>
#include <cstdint>

namespace vantrel {

inline constexpr std::uint8_t kMaxNamedDevices = 8;
// Every device after the eighth shares this index.
inline constexpr std::uint8_t kOtherDevices = kMaxNamedDevices;

class DeviceTable {
public:
    constexpr DeviceTable() noexcept = default;
    DeviceTable(const DeviceTable&) = delete;
    DeviceTable& operator=(const DeviceTable&) = delete;

    // Listener thread only: the index of a record's device handle, assigning the next free one
    // to a handle not seen before. The handle is published before any sample can name its index.
    std::uint8_t index_of(std::uint64_t handle) noexcept {
        if (handle == last_handle_ && last_index_ != kNone) return last_index_;
        std::uint8_t index = kOtherDevices;
        // Relaxed: this thread is the only one that writes them.
        for (std::uint8_t i = 0; i < assigned_; ++i) {
            if (handles_[i].load(std::memory_order_relaxed) == handle) {
                index = i;
                break;
            }
        }
        if (index == kOtherDevices && assigned_ < kMaxNamedDevices) {
            index = assigned_++;
            handles_[index].store(handle, std::memory_order_relaxed);
            count_.store(assigned_, std::memory_order_release);
        }
        last_handle_ = handle;
        last_index_ = index;
        return index;
    }

    // UI thread: how many indexes are assigned, and the handle behind one of them. A sample
    // handed over through the stream's acquire already makes its index's handle visible.
    std::uint8_t count() const noexcept { return count_.load(std::memory_order_acquire); }
    std::uint64_t handle(std::uint8_t index) const noexcept {
        return index < kMaxNamedDevices ? handles_[index].load(std::memory_order_relaxed) : 0;
    }

private:
    static constexpr std::uint8_t kNone = 0xFF;

    std::atomic<std::uint64_t> handles_[kMaxNamedDevices]{};
    std::atomic<std::uint8_t> count_{0};
    // Listener only.
    std::uint8_t assigned_ = 0;
    std::uint64_t last_handle_ = 0;
    std::uint8_t last_index_ = kNone;
};

}  // namespace vantrel

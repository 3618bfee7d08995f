// What the listener thread hands the UI thread, as one record. Written by the listener thread,
// read by the UI thread; each member keeps its own rules.
#pragma once

#include <atomic>
#include <cstdint>
#include <type_traits>

#include "handoff/device_table.h"
#include "handoff/input_stream.h"

namespace vantrel {

struct InputHandoff {
    constexpr InputHandoff() noexcept = default;
    InputHandoff(const InputHandoff&) = delete;
    InputHandoff& operator=(const InputHandoff&) = delete;

    InputStream stream;  // listener pushes, UI thread drains
    DeviceTable devices;  // listener assigns, UI thread names
    // The recording key as the UI thread last used it (0 until its first step). The listener
    // follows the key's presses with it to read often only while a recording runs; nothing
    // else rests on it, so relaxed loads and stores do.
    std::atomic<std::uint16_t> recording_key{0};
    // How many key entries the UI thread has applied (bits 1-63) and whether a recording runs
    // after them (bit 0). When the listener has pushed no key since, this is the truth, and its
    // own count of presses (which may have used a key not yet published) follows it.
    std::atomic<std::uint64_t> applied_keys{0};
};

static_assert(std::atomic<std::uint16_t>::is_always_lock_free);

// The process-wide instance is used before main and after it returns; that is only safe while
// it needs neither a constructor nor a destructor to run.
static_assert(std::is_trivially_destructible_v<InputHandoff>);

}  // namespace vantrel

// The listener's reader: raw keyboard and mouse records into the process-wide input stream, in
// the order Windows received them. Listener thread only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "input/raw_input_records.h"

namespace vantrel {

// What a read of one wake came to.
enum class BatchRead : std::uint8_t { failed, empty, found };

// Drains the thread's raw input with GetRawInputBuffer into `buffer`, stamping every fetch of
// this wake with one read of the performance counter, and pushes its samples and key changes
// onto process_wide_input_handoff().stream. `stamped_on_arrival`: the wait that ended before this
// read also ended on raw input, so a report alone in it is timed singly. failed when
// GetRawInputBuffer failed, which ends the listener's loop.
BatchRead read_raw_input(std::span<std::byte, raw_input::kBatchBufferSize> buffer, bool stamped_on_arrival) noexcept;

// Reads the report of one WM_INPUT taken off the queue (its lParam) the same way, with a stamp of
// its own; found when it held one. A message without a report (GetRawInputData refuses it) reads
// as empty, never as failed.
BatchRead read_raw_input_message(std::span<std::byte, raw_input::kBatchBufferSize> buffer,
                                 std::uintptr_t message_input) noexcept;

// Whether a recording runs, as the reader counts the recording key's presses, set right by the
// UI thread whenever it has caught up with every key.
bool reader_sees_recording() noexcept;

}  // namespace vantrel

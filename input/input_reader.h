// The listener's reader: raw keyboard and mouse records into the process-wide input stream, in
// the order Windows received them. Listener thread only.
#pragma once

#include <cstddef>
#include <span>

#include "input/raw_input_records.h"

namespace vantrel {

// Drains the thread's raw input with GetRawInputBuffer into `buffer`, stamping each fetch with
// the performance counter, and pushes its samples and key changes onto
// process_wide_input_handoff().stream. False when GetRawInputBuffer failed, which ends the
// listener's loop.
bool read_raw_input(std::span<std::byte, raw_input::kBatchBufferSize> buffer) noexcept;

// Whether a recording runs, as the reader counts the recording key's presses, set right by the
// UI thread whenever it has caught up with every key.
bool reader_sees_recording() noexcept;

}  // namespace vantrel

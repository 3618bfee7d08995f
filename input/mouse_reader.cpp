// The mouse listener's batch reader. Mouse listener thread only.
#include "input/mouse_reader.h"

#include <windows.h>

#include "input/input_handoff.h"
#include "input/raw_input_fetch.h"

namespace vantrel {

bool read_mouse_batch(std::span<std::byte, raw_input::kBatchBufferSize> buffer) noexcept {
    InputHandoff& handoff = process_input_handoff();
    return raw_input::drain_mouse_input(buffer, raw_input::fetch_raw_input, handoff.mouse_delta,
                                        [&handoff](std::uint32_t reports) noexcept {
                                            LARGE_INTEGER now;
                                            QueryPerformanceCounter(&now);
                                            handoff.mouse_batches.push(now.QuadPart, reports);
                                        });
}

}  // namespace vantrel

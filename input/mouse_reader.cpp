// The mouse listener's batch reader. Mouse listener thread only.
#include "input/mouse_reader.h"

#include "input/input_handoff.h"
#include "input/raw_input_fetch.h"

namespace vantrel {

bool read_mouse_batch(std::span<std::byte, raw_input::kBatchBufferSize> buffer) noexcept {
    return raw_input::drain_mouse_input(buffer, raw_input::fetch_raw_input, process_input_handoff().mouse_delta);
}

}  // namespace vantrel

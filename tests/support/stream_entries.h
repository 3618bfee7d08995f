// Entries put on an input stream by hand, as the listener would push them, for tests that drive
// the UI thread's step without real input. Portable.
#pragma once

#include <cstdint>
#include <cstdlib>

#include "handoff/input_stream.h"

namespace vantrel::test_support {

inline void push_press(InputStream& stream, std::uint16_t vkey, std::uint16_t make_code, std::int64_t ticks = 0) {
    stream.push_key(ticks, KeyEvent{vkey, make_code, 0, 1});
}

// One mouse record's movement, as one sample.
inline void push_motion(InputStream& stream, std::int32_t dx, std::int32_t dy, std::int64_t ticks = 0) {
    InputEntry sample;
    sample.ticks = ticks;
    sample.dx = dx;
    sample.dy = dy;
    sample.records = 1;
    sample.largest_dx = static_cast<std::uint32_t>(std::abs(dx));
    sample.largest_dy = static_cast<std::uint32_t>(std::abs(dy));
    stream.push_sample(sample);
}

inline void discard_queued(InputStream& stream) {
    stream.drain([](const InputEntry&) noexcept {});
}

}  // namespace vantrel::test_support

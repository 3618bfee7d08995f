// Key transitions handed from the keyboard listener thread (push) to the UI thread (pop_batch).
#pragma once

#include <cstdint>

#include "handoff/spsc_ring.h"

namespace vantrel {

struct KeyEvent {
    std::uint16_t vkey;       // after left/right resolution; never 0x10-0x12 or 0xFF
    std::uint16_t make_code;  // scan code as received
    std::uint16_t flags;      // RI_KEY_* flags as received
    std::uint16_t down;       // 1 = went down, 0 = came up
};
static_assert(sizeof(KeyEvent) == 8);

// Keyboard listener thread pushes (an event is dropped when the ring is full), UI thread pops.
using KeyEventRing = SpscRing<KeyEvent, 2049>;

}  // namespace vantrel

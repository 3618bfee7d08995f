// The two hand-off structures the listener threads write and the UI thread drains, as one record.
// Written by the listener threads, read by the UI thread; each member keeps its own rules.
#pragma once

#include <type_traits>

#include "handoff/batch_stamp_ring.h"
#include "handoff/key_event_ring.h"
#include "handoff/mouse_delta_accumulator.h"

namespace vantrel {

struct InputHandoff {
    constexpr InputHandoff() noexcept = default;
    InputHandoff(const InputHandoff&) = delete;
    InputHandoff& operator=(const InputHandoff&) = delete;

    MouseDeltaAccumulator mouse_delta;  // mouse listener adds, UI thread takes
    KeyEventRing key_ring;              // keyboard listener pushes, UI thread pops
    BatchStampRing mouse_batches;       // mouse listener pushes, UI thread drains
};

// The process-wide instance is used before main and after it returns; that is only safe while
// it needs neither a constructor nor a destructor to run.
static_assert(std::is_trivially_destructible_v<InputHandoff>);

}  // namespace vantrel

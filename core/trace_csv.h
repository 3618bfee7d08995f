// The kept samples of passes as one CSV table, for a look at a pass read by read. Pure; UI thread.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "core/device_names.h"
#include "core/passes.h"

namespace vantrel {

// A header row, then one row per kept sample of each pass in the given order, samples in trace
// order:
//   Pass,Time (ms),dx,dy,Records,Largest dx,Largest dy,Device,Folded,Absolute
// Time is ms since the read that found the pass's start press, three decimals, rounded half away
// from zero from the exact tick count (empty without a positive frequency); dx and dy are raw
// counts as recorded (screen y grows downwards); Device is the name `labels` gives the sample's
// device index ("Mixed devices" for a read that a stall folded together with another device's);
// Folded and Absolute are 0 or 1. CR LF, ASCII with any other character as '?',
// fields quoted where they must be (RFC 4180). A pass whose trace was dropped or never kept adds
// no row; a cut trace adds the part that was kept. Nothing when memory runs out.
std::optional<std::string> format_trace_csv(std::span<const Pass> passes, const PassStore& store,
                                            std::int64_t ticks_per_second, const DeviceLabels& labels) noexcept;

}  // namespace vantrel

// The plots a pass can be shown as, in the order of the Results window's tabs. Pure; any thread.
#pragma once

#include <cstddef>
#include <cstdint>

namespace vantrel {

enum class PlotView : std::uint8_t { counts_over_time, path, intervals };

inline constexpr std::size_t kPlotViews = 3;

}  // namespace vantrel

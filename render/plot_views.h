// The plots of the Results window, in the order of its tabs. Pure; any thread.
#pragma once

#include <cstddef>
#include <cstdint>

namespace vantrel {

// The first three draw one pass's trace; calibration draws the groups of the whole session.
enum class PlotView : std::uint8_t { counts_over_time, path, intervals, calibration };

inline constexpr std::size_t kPlotViews = 4;
inline constexpr std::size_t kPassPlotViews = 3;

inline constexpr bool is_pass_view(PlotView view) noexcept {
    return static_cast<std::size_t>(view) < kPassPlotViews;
}

}  // namespace vantrel

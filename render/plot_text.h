// The words of the plot pane: its tab titles, its accessible name (what a screen reader says of
// the plot shown) and tick labels. Pure; UI thread.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "core/fixed_text.h"
#include "core/measurement_math.h"
#include "core/passes.h"
#include "core/settings.h"
#include "render/plot_views.h"

namespace vantrel {

using PlotText = FixedText<192>;

// "Counts over time", "Path", "Intervals" or "Calibration": the tab texts. Static, zero-terminated.
std::wstring_view plot_view_title(PlotView view) noexcept;

// What the plot of a pass shows, also the words drawn in place of a plot that cannot be drawn:
//   Counts over time of pass 4: X 30.120 cm, Y -0.040 cm in 1.234 s, Clean
//   Path of pass 4: 30.120 cm right, 0.210 cm from the line at most, Clean
//   Path of pass 4: 30.120 cm at 36.9°, 0.210 cm from the line at most, Not straight
//   Intervals of pass 4: median 1.00 ms, 99 % within 1.25 ms, Clean
//   Intervals of pass 4: too few reports, Clean
//   Intervals of pass 4: reports read in batches: intervals are of the reads, not the mouse, Clean
// (the last when under 90 % of its reports were timed singly: the figures would be the reads').
// A pass that came back near its start gives its return instead of its line:
//   Path of pass 4: Back within 12 counts (0.6 % of 2000), Clean
// Distances convert as everywhere a pass is shown (pass_distance) and read as the list writes distances
// ("30.120 cm"). In the raw unit they read as counts instead: whole counts for X, Y and the
// length ("X 9449, Y -12 counts", "9449 counts right"), one decimal for the distance from the
// line ("3.2 counts from the line at most"), as Copy writes its counts columns.
// The direction is a word within 20° of an axis (right, up, left, down), else "at" and the
// Direction column's angle. The duration has three decimals, the intervals two.
// The distance from the line is left out of a pass that was not judged, the verdict when it is
// empty. A cut trace adds ", trace cut" before the verdict. Whatever the view:
//   Pass 4: its trace was dropped to make room for newer passes.
//   Pass 4: no trace was kept.
// No value when a number cannot be written or the text would not fit, and for the calibration
// view, which shows no one pass (calibration_plot_name names it).
PlotText plot_name(PlotView view, const Pass& pass, std::int32_t reference_dpi, OutputUnit unit) noexcept;

// The caption as drawn: each space between a number and the unit or word after it ("2.612 s",
// "99 %", "12 counts") becomes a no-break space, so a wrapped caption never leaves a unit alone at
// the start of a line. The pane's name keeps plain spaces.
void keep_numbers_with_units(std::wstring& caption) noexcept;

using PictureName = FixedText<64>;

// What Save picture names the file: "vantrel-pass-4-path.png" for a view of pass 4,
// "vantrel-calibration.png" for the calibration view, whatever the pass.
PictureName plot_picture_name(PlotView view, std::uint32_t number) noexcept;

// "No passes.": the pane's name and words while the list is empty.
PlotText no_pass_text() noexcept;

// A tick label with as many decimals as the step needs, the same for every tick of an axis:
// step 500 -> "1500", step 0.5 -> "1.0", "1.5", step 0.02 -> "0.04". A value a step's rounding
// error away from its tick reads as the tick (0.30000000000000004 at step 0.1 -> "0.3"); '-' for
// negatives, never "-0". No value when the value or step is not finite, or the step not positive.
FixedText<32> format_tick(double value, double step) noexcept;

}  // namespace vantrel

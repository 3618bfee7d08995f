// Counts to distances and DPI, and the texts the views show. Pure; any thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "core/fixed_text.h"
#include "core/settings.h"

namespace vantrel {

// 1 / 2.54 rounded to double; stored, never computed, so every build uses the same bits.
inline constexpr double kInchesPerCentimetre = 0.39370078740157477;

using DistanceText = FixedText<128>;
using DpiText = FixedText<64>;
using ReferenceDpiText = FixedText<16>;

// "raw", "inch", "mm", "cm", "dm" or "m"; any code above 5 reads "raw". Static, zero-terminated.
std::wstring_view unit_label(OutputUnit unit) noexcept;

// counts / dpi in the unit (counts unchanged for raw and codes above 5), with values strictly
// inside (-0.0005, +0.0005) replaced by +0.0 so no text ever shows "-0.000". The DPI need not be
// whole: a pass's own calibrated DPI converts too.
double counts_to_unit(double counts, double dpi, OutputUnit unit) noexcept;

// "<value with 3 decimals> <label>", e.g. "12.700 cm". No value when the number is not finite
// or the text would not fit.
DistanceText format_distance(double counts, double dpi, OutputUnit unit) noexcept;

// Straight-line length of the recorded movement in counts (hypot: no intermediate overflow).
double measured_distance_counts(double total_x, double total_y) noexcept;

// Counts that a mouse of exactly reference_dpi reports over the calibration distance.
double calibration_distance_counts(std::int32_t calibration_distance_cm,
                                   std::int32_t reference_dpi) noexcept;

// "<dpi with 2 decimals> DPI", or "\u2014 DPI" when no movement was recorded; 0.00 DPI for a
// distance of zero or less. No value when the number is not finite or would not fit.
DpiText format_calibrated_dpi(double total_x, double total_y,
                              std::int32_t calibration_distance_cm) noexcept;

// The reference DPI as a plain decimal integer, e.g. "800".
ReferenceDpiText format_reference_dpi(std::int32_t reference_dpi) noexcept;

}  // namespace vantrel

// Texts of the passes: list columns, summary line, Copy text and CSV export. Pure; UI thread.
// Numbers never depend on the locale: '.' as decimal separator, no grouping.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "core/calibration_groups.h"
#include "core/fixed_text.h"
#include "core/device_names.h"
#include "core/measurement_math.h"
#include "core/passes.h"
#include "core/wall_time.h"
#include "core/settings.h"

namespace vantrel {

using PassText = FixedText<64>;
using VerdictText = FixedText<96>;
using SummaryText = FixedText<128>;

// "Measurement" or "Calibration".
std::wstring_view mode_name(MeasureMode mode) noexcept;

// One row of the passes list as shown on screen; the DPI, deviation and rate cells stay empty
// where the pass has none.
struct PassRowTexts {
    PassText number;
    PassText mode;
    DistanceText x;
    DistanceText y;
    DistanceText length;
    PassText direction;       // "90.0°"
    PassText calibrated_dpi;  // "1598.20 DPI"
    PassText deviation;       // "-0.1 %"
    PassText rate;            // "998 Hz ± 0.4 % (1000 Hz)"
    DeviceText device;        // "Wine HID mouse", "Mixed devices"
    PassText trace;           // "1024 samples", "cut", "dropped"
    VerdictText verdict;      // "Clean", "Not straight, Paused"
    PassText return_error;    // "Back within 12 counts (0.6 % of 2000)"
    WallTimeText stopped;     // "2026-12-18 03:08:15"
};

// What a list cell shows for a figure that a pass cannot have (a direction with no net distance).
inline constexpr std::wstring_view kNoValue = L"\u2014";

// "Clean", or the reasons the pass is flagged in their order, joined by ", "; empty for a pass
// whose trace was not there to judge (unless more than one device moved).
VerdictText format_verdict(const Pass& pass) noexcept;

// The devices of no name, for texts that have no resolved names at hand.
inline const DeviceLabels& unnamed_devices() noexcept {
    static const DeviceLabels none{};
    return none;
}

// The rate cell: "998 Hz ± 0.4 % (1000 Hz)", without the common rate when the measured one is
// not within 15 % of it; "too few reports" or "too short" when the pass has no rate.
PassText format_rate_cell(const Pass& pass) noexcept;

// The Return cell of a pass that came back near its start: "Back within 12 counts (0.6 % of
// 2000)", its net distance in whole counts and as a share of the way out (half the distance
// travelled); empty for any other pass.
PassText format_return(const Pass& pass) noexcept;

// The Trace cell: "1024 samples" for a kept trace, "cut" for one longer than the budget (its
// first part kept), "dropped" for one that gave its room to newer passes.
PassText format_trace_cell(const Pass& pass) noexcept;

PassRowTexts format_pass_row(const Pass& pass, std::int32_t reference_dpi, OutputUnit unit,
                             const DeviceLabels& devices = unnamed_devices()) noexcept;

// The summary of the given mode's passes: in calibration mode format_calibration_summary
// (core/calibration_text.h) at this reference DPI; in measurement mode "3 passes · X 30.120 ±
// 0.121 cm" (the axis that moved more). No value when the mode has no pass.
SummaryText format_summary(std::span<const Pass> passes, MeasureMode mode, std::int32_t reference_dpi,
                           OutputUnit unit, bool include_flagged = false,
                           const DeviceLabels& devices = unnamed_devices()) noexcept;

// What the summary line says after a recording that saw only absolute input (positions, as a
// remote session or a virtual machine's pointer sends them), which is never counted.
SummaryText absolute_input_summary() noexcept;

// The statistics as the Results window shows them, one line each (CR LF between lines): of one
// calibration group (shown_calibration_group: the chosen one, else the newest), its deviation
// taken against its own reference DPI, and how many calibration passes belong to no group, e.g.
//   Calibration, Wine HID mouse at 800 DPI: 4 passes, mean 812.40 DPI, SD 1.45 DPI, spread 0.2 %
//   ...
//   Left out: 1 flagged calibration pass, 2 in no group (too few reports, no net distance or mixed devices)
// then the measurement passes'; only the lines the passes have; "No passes." for none.
using StatisticsText = FixedText<1536>;
StatisticsText format_statistics_text(std::span<const Pass> passes, std::int32_t reference_dpi, OutputUnit unit,
                                      bool include_flagged = false, const DeviceLabels& devices = unnamed_devices(),
                                      std::optional<CalibrationGroupKey> chosen = std::nullopt) noexcept;

// Tab-separated, CR LF: a header row and one row per pass in the given order, then an empty
// line and the statistics of these passes (those of the text above: one calibration group, the
// chosen one or the newest), then, when they have calibration groups, an empty line and the
// calibration table of their groups. Each row converts at the reference DPI the pass was recorded
// with and names it; the measurement statistics use the reference DPI given. Nothing when memory
// runs out.
std::optional<std::wstring> format_copy_text(std::span<const Pass> passes, std::int32_t reference_dpi,
                                             OutputUnit unit, const DeviceLabels& devices = unnamed_devices(),
                                             bool include_flagged = false,
                                             std::optional<CalibrationGroupKey> chosen = std::nullopt) noexcept;

// The passes as one CSV table (header row, CR LF, ASCII, no byte-order mark), same columns as
// the Copy text; an empty field where a pass has no value, a text field quoted where it must be
// (RFC 4180), and any character outside ASCII as '?'. Nothing when memory runs out.
std::optional<std::string> format_csv(std::span<const Pass> passes, std::int32_t reference_dpi, OutputUnit unit,
                                      const DeviceLabels& devices = unnamed_devices()) noexcept;

}  // namespace vantrel

// Texts of the passes: list columns, summary line, Copy text and CSV export. Pure; UI thread.
#include "core/pass_text.h"

#include <array>
#include <cmath>
#include <memory>
#include <type_traits>

#include "core/calibration_text.h"
#include "core/pass_columns.h"
#include "core/text_fields.h"

namespace vantrel {

namespace {

using text_fields::append_table_field;
using text_fields::ascii_or_question_mark;
using text_fields::ascii_text;
using text_fields::direction_field;
using text_fields::Field;
using text_fields::integer_field;
using text_fields::number_field;
using text_fields::WideBuilder;
using text_fields::word_field;

// Narrows each character by a plain cast, so it is right only for ASCII input. The statistics use
// it for the unit's label, because their row names are built as narrow strings.
std::string ascii_of(std::wstring_view ascii_wide) {
    std::string out;
    out.reserve(ascii_wide.size());
    for (const wchar_t c : ascii_wide) out.push_back(static_cast<char>(c));
    return out;
}

// Widens the text first because append_table_field takes wide text and applies the rules of the
// table's form to it.
void append_ascii_field(std::wstring& out, std::string_view ascii, TableForm form) {
    std::wstring wide(ascii.begin(), ascii.end());
    append_table_field(out, wide, form);
}

// One row of ASCII fields.
template <class Strings>
void append_line(std::wstring& out, const Strings& fields) {
    bool first = true;
    for (const auto& field : fields) {
        if (!first) out.push_back(L'\t');
        first = false;
        std::string_view ascii;
        // A Field is read through its view; the other rows, such as the headers, hold texts that
        // convert to a string_view by themselves. An empty Field still gets its tab, which keeps
        // the later cells in their columns.
        if constexpr (std::is_same_v<std::decay_t<decltype(field)>, Field>) {
            ascii = field.view();
        } else {
            ascii = field;
        }
        // Characters are widened one by one with no treatment of separators, so the fields must be
        // ASCII without tabs or line breaks. Text that may hold more, such as a device's name,
        // goes through append_table_field instead.
        out.append(ascii.begin(), ascii.end());
    }
    out.append(L"\r\n");
}

// Header and rows both walk the span from file_columns(), so a column added there appears in both
// at the same place. Copy and CSV differ only in the separator and in the form passed on for each
// field.
void append_passes_table(std::wstring& out, std::span<const Pass> passes, std::int32_t reference_dpi,
                         OutputUnit unit, const DeviceLabels& devices, TableForm form) {
    const wchar_t separator = form == TableForm::csv ? L',' : L'\t';
    const std::span<const FileColumn> columns = file_columns();
    bool first = true;
    for (const FileColumn& column : columns) {
        if (!first) out.push_back(separator);
        first = false;
        append_ascii_field(out, file_column_header(column, unit), form);
    }
    out.append(L"\r\n");
    // Holds the device labels by reference, so it must not outlive this call.
    const ColumnSettings settings{reference_dpi, unit, devices};
    for (const Pass& pass : passes) {
        first = true;
        for (const FileColumn& column : columns) {
            if (!first) out.push_back(separator);
            first = false;
            // The cell is a temporary that lives until the end of this statement; its view must
            // not be kept beyond that.
            append_table_field(out, column.field(pass, settings).view(), form);
        }
        out.append(L"\r\n");
    }
}

// The statistics below the passes in the Copy text: a table of its own, one header per column.
enum StatisticColumn : std::size_t {
    kStatisticName,
    kPassCount,
    kMean,
    kStandardDeviation,
    kSpread,
    // Not a column but their number: it sizes StatisticRow and is checked against the headers, so
    // new columns go before it.
    kStatisticColumns
};
constexpr std::string_view kStatisticHeaders[] = {"Statistic", "Passes", "Mean", "Standard deviation", "Spread (%)"};
static_assert(std::size(kStatisticHeaders) == kStatisticColumns, "a header for every column of the statistics");

using StatisticRow = std::array<Field, kStatisticColumns>;

// Cells without a value stay empty instead of showing 0: the standard deviation when the summary
// has none, and the spread when there is none or the caller does not want it.
StatisticRow statistic_row(std::string_view name, const SampleSummary& s, int decimals,
                           bool with_spread) noexcept {
    StatisticRow row;
    row[kStatisticName] = word_field(name);
    row[kPassCount] = integer_field(s.n);
    row[kMean] = number_field(s.mean, decimals);
    if (s.standard_deviation) row[kStandardDeviation] = number_field(*s.standard_deviation, decimals);
    if (const std::optional<double> spread = s.spread_percent(); with_spread && spread) {
        row[kSpread] = number_field(*spread, 1);
    }
    return row;
}

// Writes the table from the top down: the shown calibration group, the calibration passes that
// belong to no group, then the measurement means. Each part is left out when it has nothing to
// count. The figures come from the same functions format_statistics_text calls, so a change to
// what is counted belongs in those, not here.
void append_statistics(std::wstring& out, std::span<const Pass> passes, std::int32_t reference_dpi,
                       OutputUnit unit, const DeviceLabels& devices, bool include_flagged,
                       std::optional<CalibrationGroupKey> chosen) {
    const std::optional<CalibrationGroup> group =
        shown_calibration_group(passes, devices, reference_dpi, include_flagged, chosen);
    const std::uint32_t in_no_group = calibration_passes_in_no_group(passes);
    const MeasurementStatistics m = measurement_statistics(passes, reference_dpi, unit, include_flagged);
    // Puts one value under the chosen column and leaves the rest empty. With kMean the line is the
    // name, two tabs, the value and two more tabs, so it still has five cells.
    const auto value_row = [&out](std::string_view name, StatisticColumn column, const Field& value) {
        StatisticRow row;
        row[kStatisticName] = word_field(name);
        row[column] = value;
        append_line(out, row);
    };
    // The half-width stands under Mean in a row of its own; without an interval no row is written.
    const auto interval_row = [&value_row](std::string_view name, const SampleSummary& s) {
        if (const std::optional<double> half = s.interval_95()) value_row(name, kMean, number_field(*half, 2));
    };
    const std::string label = ascii_of(unit_label(unit));
    append_line(out, kStatisticHeaders);
    if (group) {
        const CalibrationStatistics& c = group->statistics;
        // The device's name may be longer than a field and outside ASCII: written as it is.
        out.append(L"Device\t\t");
        // The two tabs before the name and the two after it put it under Mean, the same shape
        // value_row gives. The local variable keeps the text alive while its view is written.
        const DeviceText name = calibration_group_label(*group, devices);
        append_table_field(out, name.view(), TableForm::tab_separated);
        out.append(L"\t\t\r\n");
        value_row("Reference DPI", kMean, integer_field(group->key.reference_dpi));
        // A group can exist with no pass counted; then only its device, its reference DPI and the
        // passes left out are written.
        if (c.all.n > 0) {
            append_line(out, statistic_row("Calibrated DPI", c.all, 2, true));
            interval_row("Calibrated DPI 95 % interval (+/-)", c.all);
            if (group->deviation_percent) {
                value_row("Deviation of the mean (%)", kMean, number_field(*group->deviation_percent, 1));
            }
            // Above kMostPassesNeeded the cell holds words instead of a number, so whoever reads
            // this column must expect both.
            if (const std::optional<std::uint32_t> needed = c.all.passes_needed()) {
                value_row("Passes needed for +/-0.5 %", kPassCount,
                          *needed > kMostPassesNeeded ? word_field(std::string_view("more than 999,999"))
                                                      : integer_field(*needed));
            }
            if (c.speed_slope_percent) {
                value_row("Speed dependence (% per m/s)", kMean, number_field(*c.speed_slope_percent, 2));
            }
        }
        // The comparison also guards the unsigned subtraction: 12 passes with 10 counted give 2,
        // and equal numbers give no row.
        if (c.all.n < c.passes) value_row("Flagged passes left out", kPassCount, integer_field(c.passes - c.all.n));
        if (c.x_axis.n > 0) {
            append_line(out, statistic_row("X-axis DPI", c.x_axis, 2, true));
            interval_row("X-axis DPI 95 % interval (+/-)", c.x_axis);
        }
        if (c.y_axis.n > 0) {
            append_line(out, statistic_row("Y-axis DPI", c.y_axis, 2, true));
            interval_row("Y-axis DPI 95 % interval (+/-)", c.y_axis);
        }
        if (c.x_to_y_ratio) value_row("X/Y DPI ratio", kMean, number_field(*c.x_to_y_ratio, 4));
    }
    // Outside the group's block, so these passes are reported even when no group is shown.
    if (in_no_group > 0) value_row("Calibration passes in no group", kPassCount, integer_field(in_no_group));
    // The count of X decides for both axes, so the two rows appear or stay away together.
    if (m.x.n > 0) {
        append_line(out, statistic_row("X (" + label + ")", m.x, 3, false));
        append_line(out, statistic_row("Y (" + label + ")", m.y, 3, false));
    }
}

}  // namespace

std::wstring_view mode_name(MeasureMode mode) noexcept {
    return mode == MeasureMode::calibration ? L"Calibration" : L"Measurement";
}

// Without a rate the cell tells why, with only two reasons told apart: too few reports, or else a
// recording that is too short.
PassText format_rate_cell(const Pass& pass) noexcept {
    WideBuilder<PassText::kCapacity> out;
    if (!pass.rate) {
        return out
            .add(missing_rate_reason(pass.report_count) == MissingRate::too_few_reports ? "too few reports"
                                                                                          : "too short")
            .result();
    }
    // With a rate of 124 Hz, an uncertainty of 1.2 % and a common rate of 125 the cell reads "124
    // Hz ± 1.2 % (125 Hz)". Without a common rate the brackets are left out.
    out.add(number_field(pass.rate->hertz, 0)).add(L" Hz \u00B1 ").add(number_field(pass.rate->uncertainty_percent, 1));
    out.add(" %");
    if (const std::optional<std::uint32_t> common = named_common_rate(*pass.rate)) {
        out.add(" (").add(integer_field(*common)).add(" Hz)");
    }
    return out.result();
}

// Names the reasons in the order of their bits, so the values of PassFlag decide the order in the
// text. Flags 0x06 give "Paused, Reversed".
VerdictText format_verdict(const Pass& pass) noexcept {
    WideBuilder<VerdictText::kCapacity> out;
    const std::uint8_t flags = pass_flags(pass);
    // No flags is not enough for "Clean": a pass whose trace was not judged gets an empty verdict,
    // since nothing was looked for.
    if (flags == 0) return pass.judgement.judged ? out.add("Clean").result() : VerdictText{};
    bool first = true;
    // The shift is cut back to 8 bits, so 0x80 is followed by 0, and the test for 0 ends the loop.
    // The comparison with kAllPassFlags, 0xFF, could not end it, as no 8-bit value is larger.
    for (std::uint8_t bit = 1; bit != 0 && bit <= kAllPassFlags; bit = static_cast<std::uint8_t>(bit << 1)) {
        if ((flags & bit) == 0) continue;
        if (!first) out.add(", ");
        first = false;
        out.add(pass_flag_name(static_cast<PassFlag>(bit)));
    }
    return out.result();
}

// Empty when the pass has no return error. A net of 12 counts after a way out of 800 reads "Back
// within 12 counts (1.5 % of 800)".
PassText format_return(const Pass& pass) noexcept {
    const std::optional<ReturnError> back = return_error(pass);
    if (!back) return {};
    return WideBuilder<PassText::kCapacity>{}
        .add("Back within ")
        .add(number_field(back->net_counts, 0))
        .add(" counts (")
        .add(number_field(back->percent, 1))
        .add(" % of ")
        .add(number_field(back->way_out_counts, 0))
        .add(")")
        .result();
}

PassText format_trace_cell(const Pass& pass) noexcept {
    WideBuilder<PassText::kCapacity> out;
    // Only a kept trace shows a number of samples; a pass that has no trace leaves the cell empty.
    switch (pass.trace) {
    case TraceKeep::kept:
        out.add(integer_field(pass.trace_samples)).add(pass.trace_samples == 1 ? " sample" : " samples");
        break;
    case TraceKeep::cut: out.add("cut"); break;
    case TraceKeep::dropped: out.add("dropped"); break;
    case TraceKeep::none: break;
    }
    return out.result();
}

// Two kinds of missing value are kept apart: kNoValue where a figure applies to the pass but
// cannot be worked out, and an empty text where it does not apply, such as the calibrated DPI of a
// measurement pass.
PassRowTexts format_pass_row(const Pass& pass, std::int32_t reference_dpi, OutputUnit unit,
                             const DeviceLabels& devices) noexcept {
    PassRowTexts row;
    row.number = WideBuilder<PassText::kCapacity>{}.add(integer_field(pass.number)).result();
    row.mode = WideBuilder<PassText::kCapacity>{}.add(mode_name(pass.mode)).result();
    row.x = format_pass_distance(pass, pass.total_x, reference_dpi, unit);
    row.y = format_pass_distance(pass, pass.total_y, reference_dpi, unit);
    row.length = format_pass_distance(pass, pass.length, reference_dpi, unit);
    // Direction, calibrated DPI and deviation all need a net distance, so this one test guards the
    // three of them.
    const bool line = !no_net_distance(pass);
    const PassText none = WideBuilder<PassText::kCapacity>{}.add(kNoValue).result();
    row.direction = line ? WideBuilder<PassText::kCapacity>{}
                               .add(direction_field(pass.direction_degrees))
                               .add(L"\u00B0")
                               .result()
                         : none;
    if (pass.mode == MeasureMode::calibration) {
        row.calibrated_dpi = line ? WideBuilder<PassText::kCapacity>{}
                                        .add(number_field(calibrated_dpi(pass), 2))
                                        .add(" DPI")
                                        .result()
                                  : none;
        // Compared with the reference DPI recorded with the pass, so choosing another one later
        // does not change the deviation of a pass that has its own.
        row.deviation =
            line ? WideBuilder<PassText::kCapacity>{}
                       .add(number_field(dpi_deviation_percent(pass, recorded_reference_dpi(pass, reference_dpi)), 1))
                       .add(" %")
                       .result()
                 : none;
    }
    row.return_error = format_return(pass);
    if (pass.stopped) row.stopped = local_text(*pass.stopped);
    row.rate = format_rate_cell(pass);
    row.device = device_cell(pass, devices);
    row.trace = format_trace_cell(pass);
    row.verdict = format_verdict(pass);
    return row;
}

// In calibration mode the whole line comes from format_calibration_summary. In measurement mode
// only one axis is shown, the one with the larger mean, and the line is empty when no pass counts.
SummaryText format_summary(std::span<const Pass> passes, MeasureMode mode, std::int32_t reference_dpi,
                           OutputUnit unit, bool include_flagged, const DeviceLabels& devices) noexcept {
    if (mode == MeasureMode::calibration) {
        return format_calibration_summary(passes, devices, reference_dpi, include_flagged);
    }
    WideBuilder<SummaryText::kCapacity> out;
    const MeasurementStatistics m = measurement_statistics(passes, reference_dpi, unit, include_flagged);
    if (m.x.n == 0) return {};
    // Compares sizes without the sign but prints the mean with it: X at 0.125 and Y at -10.25 show
    // Y as -10.250. Equal sizes show X.
    const bool y_larger = std::fabs(m.y.mean) > std::fabs(m.x.mean);
    const SampleSummary& s = y_larger ? m.y : m.x;
    // Wide literals, because the middle dot is not ASCII; the same goes for the plus-minus sign
    // below.
    out.add(integer_field(s.n)).add(s.n == 1 ? L" pass \u00B7 " : L" passes \u00B7 ");
    out.add(y_larger ? "Y " : "X ").add(number_field(s.mean, 3));
    if (s.standard_deviation) out.add(L" \u00B1 ").add(number_field(*s.standard_deviation, 3));
    out.add(" ").add(unit_label(unit));
    return out.result();
}

// PassSession::summary shows this in place of the figures when its absolute_only is set.
SummaryText absolute_input_summary() noexcept {
    return WideBuilder<SummaryText::kCapacity>{}
        .add("This input reports positions, not movement: it cannot be measured.")
        .result();
}

namespace {

// `unit` brings its own leading space, as nothing is put between number and unit here. With L"
// DPI" and 2 decimals the text reads like "5 passes, mean 801.25 DPI, SD 3.12 DPI". Standard
// deviation and spread are dropped when the summary has none.
template <std::size_t Capacity>
void add_summary(WideBuilder<Capacity>& out, const SampleSummary& s, int decimals, std::wstring_view unit,
                 bool with_spread) noexcept {
    out.add(integer_field(s.n)).add(s.n == 1 ? L" pass, mean " : L" passes, mean ");
    out.add(number_field(s.mean, decimals)).add(unit);
    if (s.standard_deviation) out.add(", SD ").add(number_field(*s.standard_deviation, decimals)).add(unit);
    if (const std::optional<double> spread = s.spread_percent(); with_spread && spread) {
        out.add(", spread ").add(number_field(*spread, 1)).add(" %");
    }
}

// ", 95 % interval ± 2.31 DPI" for two values or more.
template <std::size_t Capacity>
void add_interval(WideBuilder<Capacity>& out, const SampleSummary& s) noexcept {
    if (const std::optional<double> half = s.interval_95()) {
        out.add(L", 95 % interval \u00B1 ").add(number_field(*half, 2)).add(" DPI");
    }
}

}  // namespace

// Gives the figures of append_statistics as sentences, one line per figure, in a text of fixed
// capacity. The optional figures decide which lines appear, so a new line needs its own test for a
// value as well as room in StatisticsText.
StatisticsText format_statistics_text(std::span<const Pass> passes, std::int32_t reference_dpi, OutputUnit unit,
                                      bool include_flagged, const DeviceLabels& devices,
                                      std::optional<CalibrationGroupKey> chosen) noexcept {
    WideBuilder<StatisticsText::kCapacity> out;
    const std::optional<CalibrationGroup> group =
        shown_calibration_group(passes, devices, reference_dpi, include_flagged, chosen);
    const std::uint32_t in_no_group = calibration_passes_in_no_group(passes);
    const MeasurementStatistics m = measurement_statistics(passes, reference_dpi, unit, include_flagged);
    // Calibration passes in no group keep this from applying: they alone still give a "Left out"
    // line.
    if (!group && in_no_group == 0 && m.x.n == 0) {
        return WideBuilder<StatisticsText::kCapacity>{}.add("No passes.").result();
    }
    bool first = true;
    // The break goes before each line except the first, so the text does not end with one. Every
    // new line must start through here, or it runs on from the one before.
    const auto line = [&out, &first](std::string_view heading) noexcept {
        if (!first) out.add("\r\n");
        first = false;
        out.add(heading);
    };
    // Joins both kinds of passes left out in one line. 2 flagged and 1 in no group read "2 flagged
    // calibration passes, 1 in no group", followed by the reasons; with neither, no line is
    // started.
    const auto add_left_out = [&](std::uint32_t flagged_passes) noexcept {
        if (flagged_passes == 0 && in_no_group == 0) return;
        line("Left out: ");
        if (flagged_passes > 0) {
            out.add(integer_field(flagged_passes))
                .add(flagged_passes == 1 ? " flagged calibration pass" : " flagged calibration passes");
            if (in_no_group > 0) out.add(", ").add(integer_field(in_no_group)).add(" in no group");
        } else {
            out.add(integer_field(in_no_group))
                .add(in_no_group == 1 ? " calibration pass in no group" : " calibration passes in no group");
        }
        // These reasons explain only the passes in no group, so they are left out when just
        // flagged ones are counted.
        if (in_no_group > 0) out.add(" (too few reports, no net distance or mixed devices)");
    };
    if (group) {
        const CalibrationStatistics& c = group->statistics;
        // The group names the heading, so the text keeps one line per figure.
        line("Calibration, ");
        out.add(calibration_group_label(*group, devices))
            .add(" at ")
            .add(integer_field(group->key.reference_dpi))
            .add(" DPI: ");
        // Happens when each pass of the group is left out; the heading still names the device and
        // the reference DPI.
        if (c.all.n == 0) {
            out.add("no pass counted");
        } else {
            add_summary(out, c.all, 2, L" DPI", true);
            // Written as mean and half-width, so the mean is repeated here to let the line be read
            // alone.
            if (const std::optional<double> half = c.all.interval_95()) {
                line("95 % interval of the mean: ");
                out.add(number_field(c.all.mean, 2)).add(L" \u00B1 ").add(number_field(*half, 2)).add(" DPI");
            }
            if (group->deviation_percent) {
                line("Deviation of the mean: ");
                out.add(number_field(*group->deviation_percent, 1))
                    .add(" % (reference DPI ")
                    .add(integer_field(group->key.reference_dpi))
                    .add(")");
            }
            if (const std::optional<std::uint32_t> needed = c.all.passes_needed()) {
                line("Passes needed for ");
                out.add(L"\u00B10.5 %: ");
                if (*needed > kMostPassesNeeded) {
                    out.add("more than 999,999");
                } else {
                    // The number in brackets is what is still to be recorded: 12 needed with 5
                    // counted read "12 (7 more)".
                    out.add(integer_field(*needed)).add(" (").add(integer_field(*needed - c.all.n)).add(" more)");
                }
            }
            if (c.speed_slope_percent) {
                line("Speed dependence: ");
                // A negative slope brings its own minus sign, so only the plus is added; zero gets
                // one too.
                if (*c.speed_slope_percent >= 0.0) out.add("+");
                out.add(number_field(*c.speed_slope_percent, 2)).add(" % of the DPI per m/s");
            }
        }
        // All passes of the group less those counted are the flagged ones.
        add_left_out(c.passes - c.all.n);
        if (c.x_axis.n > 0) {
            line("X axis (horizontal passes): ");
            add_summary(out, c.x_axis, 2, L" DPI", true);
            add_interval(out, c.x_axis);
        }
        if (c.y_axis.n > 0) {
            line("Y axis (vertical passes): ");
            add_summary(out, c.y_axis, 2, L" DPI", true);
            add_interval(out, c.y_axis);
        }
        if (c.x_to_y_ratio) {
            line("X / Y DPI ratio: ");
            out.add(number_field(*c.x_to_y_ratio, 4));
        }
    }
    // The call above is inside the group's block; without a group only the passes in no group
    // remain to be told, hence 0 flagged.
    if (!group) add_left_out(0);
    if (m.x.n > 0) {
        // The leading space is part of the label because add_summary sets the unit directly after
        // the number.
        WideBuilder<16> label;
        label.add(" ").add(unit_label(unit));
        // Named rather than used as a temporary, because both lines below take a view of it.
        const FixedText<16> unit_text = label.result();
        line("Measurement X: ");
        add_summary(out, m.x, 3, unit_text.view(), false);
        line("Measurement Y: ");
        add_summary(out, m.y, 3, unit_text.view(), false);
    }
    return out.result();
}

// Builds three parts with an empty line between them: the passes, the statistics and the table of
// calibration groups. The function is noexcept, so an exception, such as one for lack of memory,
// is caught here and becomes nullopt; the caller never gets half a text.
std::optional<std::wstring> format_copy_text(std::span<const Pass> passes, std::int32_t reference_dpi,
                                             OutputUnit unit, const DeviceLabels& devices, bool include_flagged,
                                             std::optional<CalibrationGroupKey> chosen) noexcept {
    try {
        std::wstring text;
        append_passes_table(text, passes, reference_dpi, unit, devices, TableForm::tab_separated);
        text.append(L"\r\n");
        append_statistics(text, passes, reference_dpi, unit, devices, include_flagged, chosen);
        // Allocated inside the try block, so a failure here also ends as nullopt.
        const auto groups = std::make_unique<CalibrationGroups>();
        groups->build(passes, devices, reference_dpi, include_flagged);
        // The empty line belongs to the table and is written only with it.
        if (!groups->empty()) {
            text.append(L"\r\n");
            append_calibration_table(text, *groups, devices, TableForm::tab_separated);
        }
        return text;
    } catch (...) {
        return std::nullopt;
    }
}

// Writes only the passes table, without the statistics of the Copy text, so each line after the
// header is one pass. As in format_copy_text, a failure gives nullopt and not a partial file.
std::optional<std::string> format_csv(std::span<const Pass> passes, std::int32_t reference_dpi, OutputUnit unit,
                                      const DeviceLabels& devices) noexcept {
    try {
        std::wstring wide;
        append_passes_table(wide, passes, reference_dpi, unit, devices, TableForm::csv);
        // The table is finished in wide text first and converted once at the end, so both forms
        // share the code that builds it.
        return ascii_text(wide);
    } catch (...) {
        return std::nullopt;
    }
}

}  // namespace vantrel

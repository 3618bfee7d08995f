// The columns of the passes in the files and the Results list. Pure; UI thread.
#include "core/pass_columns.h"

#include <optional>

#include "core/text_fields.h"

namespace vantrel {

namespace {

using text_fields::direction_field;
using text_fields::Field;
using text_fields::integer_field;
using text_fields::number_field;
using text_fields::word_field;

// Widens through unsigned char so that a byte above 127 cannot turn into a negative value first.
// The copy does not check the capacity, so a Field's text has to be shorter than a FileCell.
FileCell cell(const Field& field) noexcept {
    FileCell out;
    for (const char c : field.view()) out.text[out.length++] = static_cast<wchar_t>(static_cast<unsigned char>(c));
    return out;
}

template <std::size_t Capacity>
FileCell cell(const FixedText<Capacity>& text) noexcept {
    // The loop below copies without a bounds check; this turns a text type too large for a cell
    // into a build error. The Device column passes a DeviceText, so FileCell cannot shrink below
    // 128.
    static_assert(Capacity <= FileCell::kCapacity);
    FileCell out;
    for (const wchar_t c : text.view()) out.text[out.length++] = c;
    return out;
}

// A pass that came back to its start has no direction and gives no DPI.
bool has_line(const Pass& p) noexcept { return !no_net_distance(p); }
// Guards both Calibrated DPI and Deviation, so the two cells are filled or empty together.
bool gives_dpi(const Pass& p) noexcept { return p.mode == MeasureMode::calibration && has_line(p); }

// The batch test comes first, so such a pass reads "batched" even when it has interval figures.
// Otherwise a pass without intervals gets an empty cell, and the value handed in is ignored.
FileCell interval_cell(const Pass& p, double value, int decimals) noexcept {
    if (read_in_batches(p)) return cell(word_field(std::string_view("batched")));
    return p.intervals ? cell(number_field(value, decimals)) : FileCell{};
}

// The cell holds the bare number with three decimals; its unit stands in the header. A column that
// uses this therefore needs in_unit set to true, or the file would not say which unit its numbers
// are in.
FileCell distance(const Pass& p, double counts, const ColumnSettings& s) noexcept {
    return cell(number_field(pass_distance(p, counts, s.reference_dpi, s.unit), 3));
}

using S = const ColumnSettings&;

// The order here is the order file_columns hands out. The flag after the name is in_unit. An empty
// cell means the pass has no such figure, which keeps it apart from a measured zero. The lambdas
// capture nothing, so all that depends on the settings has to come in through S.
constexpr FileColumn kFileColumns[] = {
    {"Number", false, [](const Pass& p, S) noexcept { return cell(integer_field(p.number)); }},
    {"Mode", false, [](const Pass& p, S) noexcept { return cell(word_field(mode_name(p.mode))); }},
    {"X", true, [](const Pass& p, S s) noexcept { return distance(p, p.total_x, s); }},
    {"Y", true, [](const Pass& p, S s) noexcept { return distance(p, p.total_y, s); }},
    {"Length", true, [](const Pass& p, S s) noexcept { return distance(p, p.length, s); }},
    {"Direction (deg)", false,
     [](const Pass& p, S) noexcept { return has_line(p) ? cell(direction_field(p.direction_degrees)) : FileCell{}; }},
    {"Duration (s)", false, [](const Pass& p, S) noexcept { return cell(number_field(p.duration_seconds, 3)); }},
    {"Reports", false, [](const Pass& p, S) noexcept { return cell(integer_field(p.report_count)); }},
    {"Calibration distance (cm)", false,
     [](const Pass& p, S) noexcept {
         return p.mode == MeasureMode::calibration ? cell(integer_field(p.calibration_distance_cm)) : FileCell{};
     }},
    {"Calibrated DPI", false,
     [](const Pass& p, S) noexcept { return gives_dpi(p) ? cell(number_field(calibrated_dpi(p), 2)) : FileCell{}; }},
    {"Deviation (%)", false,
     [](const Pass& p, S s) noexcept {
         // Measured against the reference DPI recorded for the pass, the same one the Reference
         // DPI column shows, so the two cells of a row agree.
         return gives_dpi(p)
                    ? cell(number_field(dpi_deviation_percent(p, recorded_reference_dpi(p, s.reference_dpi)), 1))
                    : FileCell{};
     }},
    {"Rate (Hz)", false,
     [](const Pass& p, S) noexcept { return p.rate ? cell(number_field(p.rate->hertz, 0)) : FileCell{}; }},
    {"Rate uncertainty (%)", false,
     [](const Pass& p, S) noexcept {
         return p.rate ? cell(number_field(p.rate->uncertainty_percent, 1)) : FileCell{};
     }},
    {"Nearest common rate (Hz)", false,
     [](const Pass& p, S) noexcept {
         // Empty in two cases: the pass has no rate, or named_common_rate finds no common rate to
         // name for it.
         const std::optional<std::uint32_t> common = p.rate ? named_common_rate(*p.rate) : std::nullopt;
         return common ? cell(integer_field(*common)) : FileCell{};
     }},
    // The pass's own, so that the row still converts back after the setting has changed.
    {"Reference DPI", false,
     [](const Pass& p, S s) noexcept { return cell(integer_field(recorded_reference_dpi(p, s.reference_dpi))); }},
    {"X (counts)", false, [](const Pass& p, S) noexcept { return cell(number_field(p.total_x, 0)); }},
    {"Y (counts)", false, [](const Pass& p, S) noexcept { return cell(number_field(p.total_y, 0)); }},
    {"Device", false, [](const Pass& p, S s) noexcept { return cell(device_cell(p, s.devices)); }},
    // Figures of the reads, not of the mouse, are not given for a pass read in batches.
    {"Median interval (ms)", false,
     [](const Pass& p, S) noexcept { return interval_cell(p, p.intervals ? p.intervals->median_ms : 0.0, 3); }},
    {"99th percentile interval (ms)", false,
     [](const Pass& p, S) noexcept { return interval_cell(p, p.intervals ? p.intervals->p99_ms : 0.0, 3); }},
    {"Intervals within 25 % (%)", false,
     [](const Pass& p, S) noexcept {
         // The test keeps an empty optional from being read; the 0.0 put in its place is never
         // shown, because interval_cell then returns an empty cell or "batched".
         return interval_cell(p, p.intervals ? p.intervals->within_25_percent : 0.0, 1);
     }},
    {"Background", false,
     [](const Pass& p, S) noexcept { return cell(word_field(std::string_view(p.background ? "yes" : "no"))); }},
    {"Largest distance from line (counts)", false,
     [](const Pass& p, S) noexcept {
         // This has_line is the judgement's own flag, not the has_line function above, which looks
         // at the net distance.
         return p.judgement.has_line ? cell(number_field(p.judgement.largest_distance, 1)) : FileCell{};
     }},
    {"Largest distance from line", true,
     [](const Pass& p, S s) noexcept {
         // The same figure as the column before, converted to the chosen unit.
         return p.judgement.has_line ? distance(p, p.judgement.largest_distance, s) : FileCell{};
     }},
    {"Path ratio", false,
     [](const Pass& p, S) noexcept {
         return p.judgement.has_line ? cell(number_field(p.judgement.path_ratio, 4)) : FileCell{};
     }},
    {"Mean speed (m/s)", false,
     [](const Pass& p, S s) noexcept {
         // Always in metres per second, whatever unit is chosen for the distances, so the name
         // carries the unit and in_unit is false.
         return p.judgement.has_mean_speed
                    ? cell(number_field(pass_speed(p, p.judgement.mean_speed, s.reference_dpi), 3))
                    : FileCell{};
     }},
    {"Peak speed (m/s)", false,
     [](const Pass& p, S s) noexcept {
         // Has its own flag, apart from the mean's, so either speed can be given without the
         // other.
         return p.judgement.has_peak_speed
                    ? cell(number_field(pass_speed(p, p.judgement.peak_speed, s.reference_dpi), 3))
                    : FileCell{};
     }},
    {"Verdict", false, [](const Pass& p, S) noexcept { return cell(format_verdict(p)); }},
    {"Return X (counts)", false,
     [](const Pass& p, S) noexcept { return return_error(p) ? cell(number_field(p.total_x, 0)) : FileCell{}; }},
    {"Return Y (counts)", false,
     [](const Pass& p, S) noexcept { return return_error(p) ? cell(number_field(p.total_y, 0)) : FileCell{}; }},
    {"Return (%)", false,
     [](const Pass& p, S) noexcept {
         // The two columns before test the same optional, so the three return cells are filled or
         // empty together.
         const std::optional<ReturnError> back = return_error(p);
         return back ? cell(number_field(back->percent, 1)) : FileCell{};
     }},
    {"Reports timed singly (%)", false,
     [](const Pass& p, S) noexcept {
         // Without reports there is nothing to take a percentage of, so the cell stays empty.
         return p.report_count != 0 ? cell(number_field(timed_singly_percent(p), 1)) : FileCell{};
     }},
    {"Stopped", false,
     [](const Pass& p, S) noexcept { return p.stopped ? cell(iso8601_text(*p.stopped)) : FileCell{}; }},
};

using Row = const PassRowTexts&;

// After the title come the width and whether the text is right-aligned. Unlike the file columns
// these format nothing: they pick a finished text of the row and return a view of it, so the row
// has to outlive the view.
constexpr ListColumn kListColumns[] = {
    {L"#", 36, true, [](Row r) noexcept { return r.number.view(); }},
    {L"Mode", 86, false, [](Row r) noexcept { return r.mode.view(); }},
    {L"X", 96, true, [](Row r) noexcept { return r.x.view(); }},
    {L"Y", 96, true, [](Row r) noexcept { return r.y.view(); }},
    {L"Length", 96, true, [](Row r) noexcept { return r.length.view(); }},
    {L"Direction", 70, true, [](Row r) noexcept { return r.direction.view(); }},
    {L"Calibrated DPI", 100, true, [](Row r) noexcept { return r.calibrated_dpi.view(); }},
    {L"Deviation", 70, true, [](Row r) noexcept { return r.deviation.view(); }},
    {L"Report rate", 170, false, [](Row r) noexcept { return r.rate.view(); }},
    {L"Device", 150, false, [](Row r) noexcept { return r.device.view(); }},
    {L"Trace", 90, false, [](Row r) noexcept { return r.trace.view(); }},
    {L"Verdict", 150, false, [](Row r) noexcept { return r.verdict.view(); }},
    {L"Return", 90, false, [](Row r) noexcept { return r.return_error.view(); }},
    {L"Stopped", 130, false, [](Row r) noexcept { return r.stopped.view(); }},
};

}  // namespace

// The table has static storage, so the span stays valid for the whole run.
std::span<const FileColumn> file_columns() noexcept { return kFileColumns; }

// With mm chosen, "X" becomes "X (mm)", while "X (counts)" stays as it is because its flag is
// false. Building the string can throw std::bad_alloc, hence no noexcept.
std::string file_column_header(const FileColumn& column, OutputUnit unit) {
    std::string header(column.name);
    if (column.in_unit) {
        header.append(" (");
        // Narrowing loses nothing, since the labels of unit_label are plain ASCII.
        for (const wchar_t c : unit_label(unit)) header.push_back(static_cast<char>(c));
        header.push_back(')');
    }
    return header;
}

std::span<const ListColumn> list_columns() noexcept { return kListColumns; }

}  // namespace vantrel

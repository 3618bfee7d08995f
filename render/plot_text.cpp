// The words of the plot pane. Pure; UI thread.
#include "render/plot_text.h"

#include <cmath>

#include "core/pass_text.h"
#include "core/text_fields.h"
#include "render/calibration_plot.h"

namespace vantrel {

namespace {

using text_fields::direction_field;
using text_fields::integer_field;
using text_fields::number_field;
using text_fields::WideBuilder;

using PlotBuilder = WideBuilder<PlotText::kCapacity>;

// The raw unit (and any code above the known ones) converts nothing: its values are counts.
bool counts_unit(OutputUnit unit) noexcept { return unit_label(unit) == unit_label(OutputUnit::raw); }

// A distance as the list writes it; in counts with `count_decimals`, the unit word left to the
// caller, since "X 9449, Y -12 counts" names it once for both.
void add_distance(PlotBuilder& out, const Pass& pass, double counts, std::int32_t reference_dpi, OutputUnit unit,
                  int count_decimals) noexcept {
    // Counts need no conversion and get no unit here, so each caller follows up with
    // add_counts_word. In any other unit the formatted distance brings its own unit and
    // count_decimals has no effect.
    if (counts_unit(unit)) {
        out.add(number_field(counts, count_decimals));
        return;
    }
    out.add(format_pass_distance(pass, counts, reference_dpi, unit));
}

void add_counts_word(PlotBuilder& out, OutputUnit unit) noexcept {
    // The other half of add_distance: it tests the same condition, so a text gets its unit from
    // exactly one of the two.
    if (counts_unit(unit)) out.add(" counts");
}

void add_direction(PlotBuilder& out, double degrees) noexcept {
    // Angles near an axis become a word; only the rest are written as a number.
    if (is_horizontal(degrees)) {
        // Angles are taken as signed about zero: 10 and -10 read "right", 170 and -170 "left".
        out.add(std::fabs(degrees) < 90.0 ? " right" : " left");
    } else if (is_vertical(degrees)) {
        // Positive angles point up on screen: 90 reads "up", -90 "down".
        out.add(degrees > 0.0 ? " up" : " down");
    } else {
        out.add(" at ").add(direction_field(degrees)).add(L"\u00B0");
    }
}

void add_path(PlotBuilder& out, const Pass& pass, std::int32_t reference_dpi, OutputUnit unit) noexcept {
    // Out and back, its line says little: where it ended against the way out says more.
    if (const PassText back = format_return(pass); back.has_value()) {
        out.add(back);
        return;
    }
    // Raw counts give "9449 counts right, 3.2 counts from the line at most": whole counts for the
    // length, one decimal for the distance from the line, which is often small.
    add_distance(out, pass, pass.length, reference_dpi, unit, 0);
    add_counts_word(out, unit);
    add_direction(out, pass.direction_degrees);
    // Without a line there is no largest distance to report, and the text ends after the
    // direction.
    if (pass.judgement.has_line) {
        out.add(", ");
        add_distance(out, pass, pass.judgement.largest_distance, reference_dpi, unit, 1);
        add_counts_word(out, unit);
        out.add(" from the line at most");
    }
}

void add_counts_over_time(PlotBuilder& out, const Pass& pass, std::int32_t reference_dpi, OutputUnit unit) noexcept {
    out.add("X ");
    add_distance(out, pass, pass.total_x, reference_dpi, unit, 0);
    out.add(", Y ");
    // The counts word follows Y only and serves both values, as in "X 9449, Y -12 counts in 1.234
    // s"; converted distances each carry their unit.
    add_distance(out, pass, pass.total_y, reference_dpi, unit, 0);
    add_counts_word(out, unit);
    out.add(" in ").add(number_field(pass.duration_seconds, 3)).add(" s");
}

void add_intervals(PlotBuilder& out, const Pass& pass) noexcept {
    // Tested before the figures are looked at: a batched pass may have a median too, but it would
    // describe the reads.
    if (read_in_batches(pass)) {
        out.add("reports read in batches: intervals are of the reads, not the mouse");
        return;
    }
    if (!pass.intervals) {
        out.add("too few reports");
        return;
    }
    out.add("median ").add(number_field(pass.intervals->median_ms, 2)).add(" ms");
    out.add(", 99 % within ").add(number_field(pass.intervals->p99_ms, 2)).add(" ms");
}

}  // namespace

// A value outside the enum falls through to an empty title, which plot_name turns into no text.
std::wstring_view plot_view_title(PlotView view) noexcept {
    switch (view) {
    case PlotView::counts_over_time: return L"Counts over time";
    case PlotView::path: return L"Path";
    case PlotView::intervals: return L"Intervals";
    case PlotView::calibration: return kCalibrationPlotTitle;
    }
    return {};
}

PlotText plot_name(PlotView view, const Pass& pass, std::int32_t reference_dpi, OutputUnit unit) noexcept {
    if (!is_pass_view(view)) return {};
    PlotBuilder out;
    // A pass without a trace has no plot to describe, so these two cases answer with a whole
    // sentence, without title or verdict. A cut trace still has a plot and goes on below.
    switch (pass.trace) {
    case TraceKeep::dropped:
        return out.add("Pass ").add(integer_field(pass.number)).add(": its trace was dropped to make room for newer passes.").result();
    case TraceKeep::none: return out.add("Pass ").add(integer_field(pass.number)).add(": no trace was kept.").result();
    case TraceKeep::kept:
    case TraceKeep::cut: break;
    }
    const std::wstring_view title = plot_view_title(view);
    if (title.empty()) return {};
    out.add(title).add(" of pass ").add(integer_field(pass.number)).add(": ");
    switch (view) {
    case PlotView::counts_over_time: add_counts_over_time(out, pass, reference_dpi, unit); break;
    case PlotView::path: add_path(out, pass, reference_dpi, unit); break;
    case PlotView::intervals: add_intervals(out, pass); break;
    case PlotView::calibration: return {};
    }
    // The figures come from the pass itself, so a cut trace is only mentioned after them, ahead of
    // the verdict.
    if (pass.trace == TraceKeep::cut) out.add(", trace cut");
    if (const VerdictText verdict = format_verdict(pass); verdict.has_value()) out.add(", ").add(verdict);
    // No step above checks whether its text was written or fitted; a failure shows only in this
    // result, as no value.
    return out.result();
}

void keep_numbers_with_units(std::wstring& caption) noexcept {
    const auto digit = [](wchar_t c) noexcept { return c >= L'0' && c <= L'9'; };
    // Starting at 1 and stopping before the last character keeps both neighbours inside the
    // string. Writing i + 1 on the left avoids subtracting from the size, which would wrap for an
    // empty caption.
    for (std::size_t i = 1; i + 1 < caption.size(); ++i) {
        // A digit, a minus or a bracket after the space starts something new, not a unit, so the
        // line may still break there. In "12 counts (0.6 % of 2000)" the spaces after 12 and 0.6
        // are replaced, the others stay.
        if (caption[i] == L' ' && digit(caption[i - 1]) && !digit(caption[i + 1]) && caption[i + 1] != L'-' &&
            caption[i + 1] != L'(') {
            // One character replaces another, so the length stays and nothing is allocated.
            caption[i] = L'\u00A0';
        }
    }
}

PictureName plot_picture_name(PlotView view, std::uint32_t number) noexcept {
    WideBuilder<PictureName::kCapacity> out;
    switch (view) {
    case PlotView::counts_over_time: out.add("vantrel-pass-").add(integer_field(number)).add("-counts-over-time.png"); break;
    case PlotView::path: out.add("vantrel-pass-").add(integer_field(number)).add("-path.png"); break;
    case PlotView::intervals: out.add("vantrel-pass-").add(integer_field(number)).add("-intervals.png"); break;
    // The number is ignored here, since this view belongs to no single pass.
    case PlotView::calibration: out.add(kCalibrationPictureName); break;
    }
    return out.result();
}

PlotText no_pass_text() noexcept { return PlotBuilder{}.add("No passes.").result(); }

FixedText<32> format_tick(double value, double step) noexcept {
    // Rejected first, because the loop below finds decimals only for a positive, finite step.
    if (!std::isfinite(value) || !std::isfinite(step) || !(step > 0.0)) return {};
    // Steps are 1, 2 or 5 x 10^k: the first power of ten that makes the step whole (within its
    // own rounding error) gives the decimals.
    constexpr int kMaxDecimals = 15;
    int decimals = 0;
    // Step 0.02 goes 0.02, 0.2, 2 and stops at two decimals; step 500 is whole at once and gets
    // none. The tolerance grows with the scaled step, so a very small step is not taken for zero,
    // and the limit ends the search if no power fits.
    for (double scaled = step; decimals < kMaxDecimals; ++decimals, scaled *= 10.0) {
        if (std::fabs(scaled - std::round(scaled)) <= 1e-9 * scaled) break;
    }
    // Decimals follow the step and not the value, which also rounds away the error a tick gathers.
    return WideBuilder<32>{}.add(number_field(value, decimals)).result();
}

}  // namespace vantrel

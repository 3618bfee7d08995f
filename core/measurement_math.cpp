// Counts to distances and DPI, and the texts the views show. Pure; any thread.
#include "core/measurement_math.h"

#include <charconv>
#include <cmath>
#include <system_error>

namespace vantrel {

namespace {

constexpr double kZeroBand = 0.0005;

// Number formatting goes through std::to_chars, never printf: to_chars ignores the C locale
// and rounds the exact binary value the same way on every runtime (glibc and the Windows C
// runtimes disagree on ties and honour the locale's decimal separator).

// Appends ASCII text; false (nothing written past the capacity) when it does not fit.
template <std::size_t Capacity>
bool append_ascii(FixedText<Capacity>& out, const char* first, const char* last) noexcept {
    const std::size_t count = static_cast<std::size_t>(last - first);
    if (count > Capacity - 1 - out.length) return false;
    for (std::size_t i = 0; i < count; ++i) {
        out.text[out.length + i] = static_cast<wchar_t>(static_cast<unsigned char>(first[i]));
    }
    out.length += static_cast<std::uint32_t>(count);
    out.text[out.length] = L'\0';
    return true;
}

template <std::size_t Capacity>
bool append_wide(FixedText<Capacity>& out, std::wstring_view piece) noexcept {
    if (piece.size() > Capacity - 1 - out.length) return false;
    for (std::size_t i = 0; i < piece.size(); ++i) out.text[out.length + i] = piece[i];
    out.length += static_cast<std::uint32_t>(piece.size());
    out.text[out.length] = L'\0';
    return true;
}

// "<value with `decimals` decimals> <unit>", or no value when the number is not finite or the
// whole text would not fit: a truncated number would be a wrong number.
template <std::size_t Capacity>
FixedText<Capacity> format_fixed(double value, int decimals, std::wstring_view unit) noexcept {
    FixedText<Capacity> out;
    if (!std::isfinite(value)) return out;
    char digits[Capacity];
    const std::to_chars_result r =
        std::to_chars(digits, digits + (Capacity - 1), value, std::chars_format::fixed, decimals);
    if (r.ec != std::errc{} || r.ptr == digits) return out;
    const char space = ' ';
    if (!append_ascii(out, digits, r.ptr) || !append_ascii(out, &space, &space + 1) ||
        !append_wide(out, unit)) {
        return FixedText<Capacity>{};
    }
    return out;
}

}  // namespace

std::wstring_view unit_label(OutputUnit unit) noexcept {
    switch (unit) {
    case OutputUnit::inch: return L"inch";
    case OutputUnit::mm: return L"mm";
    case OutputUnit::cm: return L"cm";
    case OutputUnit::dm: return L"dm";
    case OutputUnit::m: return L"m";
    case OutputUnit::raw:
    default: return L"raw";
    }
}

double counts_to_unit(double counts, double dpi, OutputUnit unit) noexcept {
    // Each factor applies to the inches directly; mm, dm and m are not derived from cm.
    double factor = 0.0;
    switch (unit) {
    case OutputUnit::inch: factor = 1.0; break;
    case OutputUnit::mm: factor = 25.4; break;
    case OutputUnit::cm: factor = 2.54; break;
    case OutputUnit::dm: factor = 0.254; break;
    case OutputUnit::m: factor = 0.0254; break;
    case OutputUnit::raw:
    default: break;
    }
    double value = counts;
    if (factor != 0.0) value = (counts / dpi) * factor;
    if (value > -kZeroBand && value < kZeroBand) value = 0.0;
    return value;
}

DistanceText format_distance(double counts, double dpi, OutputUnit unit) noexcept {
    return format_fixed<DistanceText::kCapacity>(counts_to_unit(counts, dpi, unit), 3, unit_label(unit));
}

double measured_distance_counts(double total_x, double total_y) noexcept {
    return std::hypot(total_x, total_y);
}

double calibration_distance_counts(std::int32_t calibration_distance_cm,
                                   std::int32_t reference_dpi) noexcept {
    return static_cast<double>(calibration_distance_cm) * kInchesPerCentimetre *
           static_cast<double>(reference_dpi);
}

DpiText format_calibrated_dpi(double total_x, double total_y,
                              std::int32_t calibration_distance_cm) noexcept {
    const double length = std::hypot(total_x, total_y);
    if (!(length > 0.0)) {
        DpiText out;
        append_wide(out, L"\u2014 DPI");
        return out;
    }
    const double dpi = calibration_distance_cm > 0
                           ? length * (2.54 / static_cast<double>(calibration_distance_cm))
                           : 0.0;
    return format_fixed<DpiText::kCapacity>(dpi, 2, L"DPI");
}

ReferenceDpiText format_reference_dpi(std::int32_t reference_dpi) noexcept {
    ReferenceDpiText out;
    char digits[ReferenceDpiText::kCapacity];
    const std::to_chars_result r =
        std::to_chars(digits, digits + (ReferenceDpiText::kCapacity - 1), reference_dpi);
    if (r.ec != std::errc{}) return out;
    append_ascii(out, digits, r.ptr);
    return out;
}

}  // namespace vantrel

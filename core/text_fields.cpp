// Number fields shared by the texts of the passes, their traces and their plots. Pure; any thread.
#include "core/text_fields.h"

#include <cmath>

namespace vantrel::text_fields {

// Turns numbers and words into fixed-size fields without allocating, and appends finished fields
// to table text. The signed and direction forms start from number_field and adjust its text, so
// they judge the rounded digits rather than the value. A number that cannot be written leaves
// length 0, which they pass on.
Field number_field(double value, int decimals) noexcept {
    Field f;
    if (!std::isfinite(value)) return f;
    const std::to_chars_result r = std::to_chars(f.text, f.text + sizeof f.text - 1, value,
                                                 std::chars_format::fixed, decimals);
    if (r.ec != std::errc{}) return f;
    f.length = static_cast<std::size_t>(r.ptr - f.text);
    // With one decimal, -0.04 comes out as "-0.0"; having no nonzero digit, it shifts left to
    // "0.0".
    if (f.text[0] == '-' && f.view().find_first_of("123456789") == std::string_view::npos) {
        for (std::size_t i = 1; i < f.length; ++i) f.text[i - 1] = f.text[i];
        --f.length;
    }
    return f;
}

Field signed_number_field(double value, int decimals) noexcept {
    Field f = number_field(value, decimals);
    if (f.length == 0 || f.length + 1 >= sizeof f.text || f.text[0] == '-' ||
        f.view().find_first_of("123456789") == std::string_view::npos) {
        return f;
    }
    // Moves from the end, so no character is overwritten before it is copied.
    for (std::size_t i = f.length; i > 0; --i) f.text[i] = f.text[i - 1];
    f.text[0] = '+';
    ++f.length;
    return f;
}

Field direction_field(double degrees) noexcept {
    Field f = number_field(degrees, 1);
    // -179.96 rounds to "-180.0", the excluded end, and becomes "180.0".
    if (f.view() == "-180.0") f = number_field(180.0, 1);
    return f;
}

Field word_field(std::string_view ascii) noexcept {
    Field f;
    for (const char c : ascii) {
        // A longer word is cut at 47 characters.
        if (f.length + 1 >= sizeof f.text) break;
        f.text[f.length++] = c;
    }
    return f;
}

Field word_field(std::wstring_view ascii_wide) noexcept {
    Field f;
    for (const wchar_t c : ascii_wide) {
        if (f.length + 1 >= sizeof f.text) break;
        f.text[f.length++] = static_cast<char>(c);
    }
    return f;
}

void append_table_field(std::wstring& out, std::wstring_view field, TableForm form) {
    if (form == TableForm::csv) {
        append_csv_field(out, field);
        return;
    }
    // Each break character becomes its own space, so "\r\n" gives two.
    for (const wchar_t c : field) out.push_back(c == L'\t' || c == L'\r' || c == L'\n' ? L' ' : c);
}

}  // namespace vantrel::text_fields

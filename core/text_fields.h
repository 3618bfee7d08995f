// Number fields and fixed-text building shared by the texts of the passes, their traces and
// their plots. Pure; any thread.
// Numbers never depend on the locale: '.' as decimal separator, no grouping.
#pragma once

#include <charconv>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <system_error>

#include "core/fixed_text.h"

namespace vantrel::text_fields {

// A number (or a short ASCII word) as bare ASCII; length 0 means "empty field".
struct Field {
    char text[48]{};
    std::size_t length = 0;

    std::string_view view() const noexcept { return std::string_view(text, length); }
};

// Fixed decimals through std::to_chars (locale-free, exact rounding of the binary value). A
// value that rounds to zero loses its minus sign: "-0.0" would read as a direction or a
// deviation that is not there. Empty when the value is not finite or does not fit.
Field number_field(double value, int decimals) noexcept;

template <class Integer>
Field integer_field(Integer value) noexcept {
    Field f;
    const std::to_chars_result r = std::to_chars(f.text, f.text + sizeof f.text - 1, value);
    if (r.ec == std::errc{}) f.length = static_cast<std::size_t>(r.ptr - f.text);
    return f;
}

// As number_field, with '+' before a positive value that does not round to zero: a deviation
// reads by its sign ("+1.6", "-0.4", "0.0").
Field signed_number_field(double value, int decimals) noexcept;

// One decimal, kept inside (-180, 180]: rounding must not carry a direction to the excluded end.
Field direction_field(double degrees) noexcept;

// Words here are the program's own ASCII names and labels, all far shorter than a field.
Field word_field(std::string_view ascii) noexcept;
Field word_field(std::wstring_view ascii_wide) noexcept;

// Appends to a fixed wide text; a text that would not fit becomes no value at the end.
template <std::size_t Capacity>
class WideBuilder {
public:
    WideBuilder& add(std::string_view ascii) noexcept {
        if (ascii.size() > Capacity - 1 - out_.length) {
            overflow_ = true;
            return *this;
        }
        for (const char c : ascii) {
            out_.text[out_.length++] = static_cast<wchar_t>(static_cast<unsigned char>(c));
        }
        out_.text[out_.length] = L'\0';
        return *this;
    }
    WideBuilder& add(std::wstring_view wide) noexcept {
        if (wide.size() > Capacity - 1 - out_.length) {
            overflow_ = true;
            return *this;
        }
        for (const wchar_t c : wide) out_.text[out_.length++] = c;
        out_.text[out_.length] = L'\0';
        return *this;
    }
    WideBuilder& add(const Field& f) noexcept {
        if (f.length == 0) missing_ = true;
        return add(f.view());
    }
    // Another fixed text, such as a distance, that may have no value.
    template <std::size_t Other>
    WideBuilder& add(const FixedText<Other>& t) noexcept {
        if (!t.has_value()) missing_ = true;
        return add(t.view());
    }
    // A name cut to leave `reserved` characters for what follows, its end given up to "…"; left
    // out when not even a letter and the ellipsis fit. Says whether it went in.
    template <std::size_t Other>
    bool add_fitted(const FixedText<Other>& name, std::size_t reserved) noexcept {
        const std::size_t used = out_.length + reserved;
        const std::size_t room = used < Capacity - 1 ? Capacity - 1 - used : 0;
        if (name.length <= room) {
            add(name);
            return true;
        }
        if (room < 2) return false;
        add(name.view().substr(0, room - 1)).add(L"\u2026");
        return true;
    }
    FixedText<Capacity> result() const noexcept {
        return overflow_ || missing_ ? FixedText<Capacity>{} : out_;
    }

private:
    FixedText<Capacity> out_;
    bool overflow_ = false;
    bool missing_ = false;  // a number that could not be written: show none rather than half
};

// The exported files stay ASCII: a name in another script reads as question marks.
inline char ascii_or_question_mark(wchar_t c) noexcept { return c < 0x80 ? static_cast<char>(c) : '?'; }

// The text as ASCII bytes, '?' for anything else, as the CSV files are written. Throws
// std::bad_alloc.
inline std::string ascii_text(std::wstring_view wide) {
    std::string out;
    out.reserve(wide.size());
    for (const wchar_t c : wide) out.push_back(ascii_or_question_mark(c));
    return out;
}

// A CSV field as RFC 4180 wants it: quoted when it holds a comma, a quote or a line break,
// quotes doubled.
template <class Char>
void append_csv_field(std::basic_string<Char>& out, std::basic_string_view<Char> field) {
    const Char specials[] = {Char(','), Char('"'), Char('\r'), Char('\n')};
    if (field.find_first_of(std::basic_string_view<Char>(specials, 4)) == std::basic_string_view<Char>::npos) {
        out.append(field);
        return;
    }
    out.push_back(Char('"'));
    for (const Char c : field) {
        if (c == Char('"')) out.push_back(Char('"'));
        out.push_back(c);
    }
    out.push_back(Char('"'));
}

// How a table's fields are written: tab-separated for a spreadsheet's paste, or CSV.
enum class TableForm : std::uint8_t { tab_separated, csv };

// Tab-separated: tabs and line breaks would split the row, so they become spaces. CSV: as
// append_csv_field. Throws std::bad_alloc.
void append_table_field(std::wstring& out, std::wstring_view field, TableForm form);

}  // namespace vantrel::text_fields

// CSV fields: quoted exactly when they hold a comma, a quote or a line break of either kind.
#include "core/text_fields.h"

#include <gtest/gtest.h>

#include <string>

namespace vantrel::text_fields {
namespace {

// Runs each case as narrow and as wide text, so both character types keep the same rule: inner
// quotes are doubled and the field is wrapped, while an empty field and a tab pass through bare.
TEST(TextFields, a_csv_field_is_quoted_for_a_comma_a_quote_or_any_line_break) {
    struct Case {
        const char* field;
        const char* written;
    };
    const Case cases[] = {
        {"plain", "plain"},
        {"", ""},
        {"a,b", "\"a,b\""},
        {"say \"hi\"", "\"say \"\"hi\"\"\""},
        {"two\r\nlines", "\"two\r\nlines\""},
        {"lone\rreturn", "\"lone\rreturn\""},
        {"lone\nfeed", "\"lone\nfeed\""},
        {"tab\there", "tab\there"},
    };
    for (const Case& c : cases) {
        std::string narrow;
        append_csv_field(narrow, std::string_view(c.field));
        EXPECT_EQ(narrow, c.written) << c.field;
        std::wstring wide;
        // Widening char by char is enough because the cases are ASCII; the length leaves out the
        // terminating zero, so "a,b" becomes three wide characters.
        const std::wstring field(c.field, c.field + std::char_traits<char>::length(c.field));
        append_csv_field(wide, std::wstring_view(field));
        EXPECT_EQ(wide, std::wstring(c.written, c.written + std::char_traits<char>::length(c.written))) << c.field;
    }
}

}  // namespace
}  // namespace vantrel::text_fields

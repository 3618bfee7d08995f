// With the test kit's counting allocator, which can also make allocations fail.
#include "config/config_format.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "config/config_text_cases.h"
#include "support/counting_allocator.h"

namespace vantrel {
namespace {

// `text` is declared outside the inner block so that `failing` is gone before the checks run. The
// second call then shows that the same record is written once allocation works again.
TEST(ConfigFormatAllocation, failed_allocation_gives_nothing_instead_of_throwing) {
    std::optional<std::string> text;
    {
        const test_support::FailingAllocations failing;
        text = format_config_text(default_settings());
    }
    EXPECT_FALSE(text.has_value());

    EXPECT_TRUE(format_config_text(default_settings()).has_value());
}

// Rejected texts are counted as well as accepted ones, so the error paths must not allocate
// either.
TEST(ConfigFormatAllocation, parser_never_allocates) {
    for (const auto& c : test::kConfigTextCases) {
        std::optional<AppSettings> parsed;
        EXPECT_EQ(test_support::thread_allocations_during([&] { parsed = parse_config_text(c.text); }), 0u) << c.name;
        EXPECT_EQ(parsed.has_value(), c.expected.has_value()) << c.name;
    }
}

}  // namespace
}  // namespace vantrel

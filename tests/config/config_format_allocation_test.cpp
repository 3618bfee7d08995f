// Replaces the global allocation functions to count allocations and to make them fail on demand.
#include "config/config_format.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <new>

#include "config/config_text_cases.h"

namespace {
bool g_fail_allocations = false;
std::size_t g_allocations = 0;

void* allocate(std::size_t size) {
    if (g_fail_allocations) {
        throw std::bad_alloc();
    }
    ++g_allocations;
    if (void* p = std::malloc(size == 0 ? 1 : size)) {
        return p;
    }
    throw std::bad_alloc();
}
}  // namespace

void* operator new(std::size_t size) { return allocate(size); }
void* operator new[](std::size_t size) { return allocate(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    try {
        return allocate(size);
    } catch (...) {
        return nullptr;
    }
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
    try {
        return allocate(size);
    } catch (...) {
        return nullptr;
    }
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }

namespace vantrel {
namespace {

TEST(ConfigFormatAllocation, failed_allocation_gives_nothing_instead_of_throwing) {
    g_fail_allocations = true;
    const auto text = format_config_text(default_settings());
    g_fail_allocations = false;
    EXPECT_FALSE(text.has_value());

    EXPECT_TRUE(format_config_text(default_settings()).has_value());
}

TEST(ConfigFormatAllocation, parser_never_allocates) {
    for (const auto& c : test::kConfigTextCases) {
        const std::size_t before = g_allocations;
        const auto parsed = parse_config_text(c.text);
        const std::size_t after = g_allocations;
        EXPECT_EQ(after, before) << c.name;
        EXPECT_EQ(parsed.has_value(), c.expected.has_value()) << c.name;
    }
}

}  // namespace
}  // namespace vantrel

// A text held by value in a fixed array. Pure; any thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace vantrel {

// A text of at most Capacity - 1 wide characters held by value, so the UI thread formats
// without allocating. Always zero-terminated; length 0 means "no value" (nothing to draw).
// Number texts have exactly one space, between the number and the unit.
template <std::size_t Capacity>
struct FixedText {
    static constexpr std::size_t kCapacity = Capacity;

    wchar_t text[Capacity]{};
    std::uint32_t length = 0;

    bool has_value() const noexcept { return length != 0; }
    std::wstring_view view() const noexcept { return std::wstring_view(text, length); }
    const wchar_t* c_str() const noexcept { return text; }
};

}  // namespace vantrel

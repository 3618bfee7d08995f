// Text form of config.ini: the canonical writer and the all-or-nothing reader. Pure; any thread.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "core/settings.h"

namespace vantrel {

// Longest text the writer can produce (six-digit DPI, "inch", four-digit distance).
inline constexpr std::size_t kMaxConfigTextLength = 111;

// The word config.ini uses for a unit; empty for a code that names no unit.
std::string_view unit_config_word(OutputUnit unit) noexcept;

// Five CR LF lines in fixed order; nothing when any field is out of range or memory runs out.
std::optional<std::string> format_config_text(const AppSettings& settings) noexcept;

// A complete, validated record or nothing. Reads only inside the view, needs no terminator,
// never allocates.
std::optional<AppSettings> parse_config_text(std::string_view text) noexcept;

}  // namespace vantrel

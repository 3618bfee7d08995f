// The performance counter's frequency, which the passes' times count in. Any thread.
#pragma once

#include <cstdint>

#include <windows.h>

namespace vantrel {

inline std::int64_t counter_frequency() noexcept {
    LARGE_INTEGER frequency{};
    return QueryPerformanceFrequency(&frequency) ? frequency.QuadPart : 0;
}

}  // namespace vantrel

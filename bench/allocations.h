// Allocations made in a benchmark's timed loop, counted by the test kit's replacement of
// operator new that the benchmark executable links.
#pragma once

#include <benchmark/benchmark.h>

#include <cstdint>

#include "tests/support/counting_allocator.h"

namespace vantrel {

// Made just before the timed loop, reported just after it: the loop runs on this thread alone.
class AllocationCount {
public:
    AllocationCount() noexcept : start_(test_support::thread_allocations()) {}

    void report(benchmark::State& state) const {
        state.counters["allocations"] = static_cast<double>(test_support::thread_allocations() - start_);
    }

private:
    std::uint64_t start_;
};

}  // namespace vantrel

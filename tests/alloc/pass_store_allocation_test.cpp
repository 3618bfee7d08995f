// Keeping a pass at the stop of a recording allocates nothing: the batch stamps, the pass, the
// store (also once full) and the summary line the main window redraws after each pass.
#include "support/counting_allocator.h"
#include "core/pass_text.h"
#include "core/passes.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>

namespace vantrel {
namespace {

using test_support::thread_allocations_during;

// Drives the path a finished pass takes, from batch stamps through make_pass and the store to the
// summary and row texts, inside one counted block. Three times the store's capacity goes in, so
// adding to a full store is counted as well.
constexpr std::int64_t kTicksPerSecond = 10'000'000;

TEST(PassStoreAllocations, none_while_passes_are_captured_stored_and_summarised) {
    // The store and the copy buffer are allocated before the counted block, which would otherwise
    // see them.
    auto store = std::make_unique<PassStore>();
    auto newest = std::make_unique<Pass[]>(PassStore::kCapacity);
    std::uint32_t last_number = 0;
    std::uint32_t summary_length = 0;
    const std::uint64_t count = thread_allocations_during([&] {
        for (int i = 1; i <= 3 * static_cast<int>(PassStore::kCapacity); ++i) {
            BatchStamps batches;
            // Stamps lie 10,000 ticks apart, which is 1 ms: 301 batches from 0 to 3,000,000 ticks.
            for (int b = 0; b <= 300; ++b) batches.add_batch(b * kTicksPerSecond / 1000, 1);
            const MeasureMode mode = i % 2 == 0 ? MeasureMode::calibration : MeasureMode::measurement;
            const std::optional<Pass> pass =
                make_pass(mode, true, 4000.0 + i, -i, 0, kTicksPerSecond, batches, kTicksPerSecond, 10, 800);
            if (pass) last_number = store->add(*pass);
            const std::size_t n =
                store->copy_newest_first(std::span<Pass>(newest.get(), PassStore::kCapacity));
            const std::span<const Pass> kept(newest.get(), n);
            summary_length += format_summary(kept, mode, 800, OutputUnit::cm).length;
            summary_length += format_pass_row(store->newest(0), 800, OutputUnit::cm).rate.length;
        }
        // Modes alternate with i, so the newest pass and the one two before it share a mode.
        const std::uint32_t selected[] = {last_number, last_number - 2};
        store->remove(selected);
        store->clear();
    });
    EXPECT_EQ(count, 0u);
    // A single make_pass without a result would leave this number short.
    EXPECT_EQ(last_number, 3 * PassStore::kCapacity);
    EXPECT_GT(summary_length, 0u);
    EXPECT_TRUE(store->empty());
}

}  // namespace
}  // namespace vantrel

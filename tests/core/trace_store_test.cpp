// The trace budget: traces kept side by side, the oldest dropped for a newer one, a trace longer
// than the budget cut, room freed by removing and clearing, and the pass store keeping its
// passes' figures while their traces go.
#include "core/passes.h"
#include "core/trace_store.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <vector>

namespace vantrel {
namespace {

// dx follows from ticks and records is fixed, so the tick value alone tells which sample this was.
TraceSample at(std::int64_t ticks) {
    TraceSample s;
    s.ticks = ticks;
    s.dx = ticks * 10;
    s.records = 1;
    return s;
}

// Passed by reference as the drop callback, so the numbers of the dropped passes pile up in drop
// order over a whole test.
struct Drops {
    std::vector<std::uint32_t> numbers;
    void operator()(std::uint32_t number) { numbers.push_back(number); }
};

// Records `count` samples starting at `first` as pass `number`'s trace.
TraceKeep record(TraceStore& store, std::uint32_t number, std::int64_t first, std::size_t count, Drops& drops) {
    // Drops can already happen in append, as samples arrive; close then files the open trace under
    // its number and tells whether it was kept, cut or absent.
    store.open();
    for (std::size_t i = 0; i < count; ++i) store.append(at(first + static_cast<std::int64_t>(i)), drops);
    return store.close(number, drops);
}

std::vector<std::int64_t> ticks_of(std::span<const TraceSample> trace) {
    std::vector<std::int64_t> out;
    for (const TraceSample& s : trace) out.push_back(s.ticks);
    return out;
}

TEST(TraceStore, keeps_each_trace_whole_while_the_budget_lasts) {
    TraceStore store(10);
    Drops drops;
    EXPECT_EQ(record(store, 1, 100, 3, drops), TraceKeep::kept);
    EXPECT_EQ(record(store, 2, 200, 4, drops), TraceKeep::kept);
    EXPECT_EQ(ticks_of(store.trace(1)), (std::vector<std::int64_t>{100, 101, 102}));
    EXPECT_EQ(ticks_of(store.trace(2)), (std::vector<std::int64_t>{200, 201, 202, 203}));
    EXPECT_TRUE(store.trace(3).empty());
    EXPECT_EQ(store.used(), 7u);
    EXPECT_TRUE(drops.numbers.empty());
}

TEST(TraceStore, a_new_trace_drops_the_oldest_ones_as_it_needs_their_room) {
    TraceStore store(10);
    Drops drops;
    record(store, 1, 100, 4, drops);
    record(store, 2, 200, 3, drops);
    record(store, 3, 300, 2, drops);
    // Needs 6: 1 sample of room left, then pass 1's 4, then pass 2's 3 only once it is still short.
    EXPECT_EQ(record(store, 4, 400, 6, drops), TraceKeep::kept);
    EXPECT_EQ(drops.numbers, (std::vector<std::uint32_t>{1, 2}));
    EXPECT_TRUE(store.trace(1).empty());
    EXPECT_TRUE(store.trace(2).empty());
    // Pass 1's 4 samples and the 1 left make 5, so pass 2 had to go too; the 2 of pass 3 and the 6
    // new ones then fit in 10.
    EXPECT_EQ(ticks_of(store.trace(3)), (std::vector<std::int64_t>{300, 301}));
    EXPECT_EQ(ticks_of(store.trace(4)), (std::vector<std::int64_t>{400, 401, 402, 403, 404, 405}));
}

// Of the 9 samples, 3 take the free room, the 4th drops pass 1 and the 5th fills the budget; with
// no other trace to drop, the last 4 are not stored.
TEST(TraceStore, a_trace_longer_than_the_budget_is_cut_and_keeps_its_first_part) {
    TraceStore store(5);
    Drops drops;
    record(store, 1, 100, 2, drops);
    EXPECT_EQ(record(store, 2, 200, 9, drops), TraceKeep::cut);
    EXPECT_EQ(drops.numbers, (std::vector<std::uint32_t>{1}));
    EXPECT_EQ(ticks_of(store.trace(2)), (std::vector<std::int64_t>{200, 201, 202, 203, 204}));
    // The next trace takes the cut one's room again.
    EXPECT_EQ(record(store, 3, 300, 1, drops), TraceKeep::kept);
    EXPECT_EQ(drops.numbers, (std::vector<std::uint32_t>{1, 2}));
}

TEST(TraceStore, removing_a_trace_frees_its_room_for_the_open_one_without_touching_the_others) {
    TraceStore store(8);
    Drops drops;
    record(store, 1, 100, 3, drops);
    record(store, 2, 200, 3, drops);
    store.open();
    store.append(at(300), drops);
    EXPECT_TRUE(store.remove(1));
    EXPECT_FALSE(store.remove(1));
    EXPECT_EQ(ticks_of(store.trace(2)), (std::vector<std::int64_t>{200, 201, 202}));
    EXPECT_EQ(ticks_of(store.open_trace()), (std::vector<std::int64_t>{300}));
    // Pass 2's 3 samples and the open trace's 1 + 4 fill the 8 exactly; without the removal, the
    // second of these appends would have needed a drop.
    for (int i = 1; i < 5; ++i) store.append(at(300 + i), drops);
    EXPECT_EQ(store.close(3, drops), TraceKeep::kept);
    EXPECT_TRUE(drops.numbers.empty()) << "the freed room sufficed";
    EXPECT_EQ(store.trace(3).size(), 5u);
}

TEST(TraceStore, clearing_frees_every_kept_trace_but_keeps_a_recording_in_progress) {
    TraceStore store(6);
    Drops drops;
    record(store, 1, 100, 4, drops);
    store.open();
    store.append(at(200), drops);
    store.append(at(201), drops);
    // Only closed traces go: the 2 open samples stay in use, and 4 more bring the trace to the
    // full budget of 6.
    store.clear();
    EXPECT_TRUE(store.trace(1).empty());
    EXPECT_EQ(store.used(), 2u);
    for (int i = 2; i < 6; ++i) store.append(at(200 + i), drops);
    EXPECT_EQ(store.close(2, drops), TraceKeep::kept);
    EXPECT_EQ(ticks_of(store.trace(2)), (std::vector<std::int64_t>{200, 201, 202, 203, 204, 205}));
    EXPECT_TRUE(drops.numbers.empty());
}

// append and close both accept having no open trace: the sample is ignored and close returns none,
// so a recording can be abandoned without upsetting later calls.
TEST(TraceStore, a_discarded_open_trace_leaves_nothing_behind) {
    TraceStore store(4);
    Drops drops;
    store.open();
    store.append(at(1), drops);
    store.discard_open();
    store.append(at(2), drops);  // no open trace: ignored
    EXPECT_EQ(store.used(), 0u);
    EXPECT_EQ(store.close(1, drops), TraceKeep::none);
}

// x goes into the figures so that a test can tell passes apart by total_x after their traces are
// gone.
Pass moved(double x) {
    Pass pass;
    pass.total_x = x;
    pass.length = x;
    return pass;
}

// The number of traces is limited as well as the samples: kMaxTraces traces of 2 use half of the
// budget, so each of the 3 that follow drops one trace for its place in the table, not for room.
TEST(TraceStore, a_trace_beyond_the_table_of_traces_pushes_out_the_oldest) {
    TraceStore store(4 * TraceStore::kMaxTraces);
    Drops drops;
    for (std::uint32_t n = 1; n <= TraceStore::kMaxTraces; ++n) {
        ASSERT_EQ(record(store, n, n * 1000, 2, drops), TraceKeep::kept);
    }
    EXPECT_TRUE(drops.numbers.empty()) << "the table is full, the budget is not";
    for (std::uint32_t n = TraceStore::kMaxTraces + 1; n <= TraceStore::kMaxTraces + 3; ++n) {
        ASSERT_EQ(record(store, n, n * 1000, 3, drops), TraceKeep::kept);
    }
    EXPECT_EQ(drops.numbers, (std::vector<std::uint32_t>{1, 2, 3}));
    EXPECT_TRUE(store.trace(1).empty());
    EXPECT_TRUE(store.trace(3).empty());
    EXPECT_EQ(ticks_of(store.trace(4)), (std::vector<std::int64_t>{4000, 4001}));
    const std::uint32_t newest = TraceStore::kMaxTraces + 3;
    EXPECT_EQ(ticks_of(store.trace(newest)), (std::vector<std::int64_t>{newest * 1000, newest * 1000 + 1, newest * 1000 + 2}));
    EXPECT_EQ(store.used(), (TraceStore::kMaxTraces - 3) * 2 + 3 * 3);
}

TEST(PassStoreTraces, passes_keep_their_figures_when_their_traces_are_dropped_and_say_so) {
    auto store = std::make_unique<PassStore>(6);
    const std::uint64_t before = store->revision();
    for (std::uint32_t n = 1; n <= 3; ++n) {
        store->open_trace();
        for (int i = 0; i < 3; ++i) store->append_trace(at(n * 100 + i));
        store->add(moved(n));
    }
    // Pass 3 needed pass 1's room.
    ASSERT_EQ(store->size(), 3u);
    // newest(0) is pass 3, so newest(2) is pass 1; it stays in the list with its movement, but its
    // sample count goes to 0.
    EXPECT_EQ(store->newest(2).trace, TraceKeep::dropped);
    EXPECT_EQ(store->newest(2).trace_samples, 0u);
    EXPECT_EQ(store->newest(2).total_x, 1.0);
    EXPECT_EQ(store->newest(1).trace, TraceKeep::kept);
    EXPECT_EQ(store->newest(0).trace_samples, 3u);
    EXPECT_GT(store->revision(), before);

    // A drop while recording moves the revision at once, so the list can show it.
    store->open_trace();
    // Passes 2 and 3 fill the budget, so the first of these samples drops pass 2 and the three
    // take its place.
    for (int i = 0; i < 3; ++i) store->append_trace(at(400 + i));
    const std::uint64_t mid = store->revision();
    // The 4th sample finds no room again and drops pass 3; the open trace is not yet a pass, so
    // newest(1) below is still pass 2.
    store->append_trace(at(403));
    EXPECT_GT(store->revision(), mid);
    EXPECT_EQ(store->newest(1).trace, TraceKeep::dropped);
}

TEST(PassStoreTraces, removing_and_clearing_passes_frees_their_traces) {
    auto store = std::make_unique<PassStore>(4);
    for (std::uint32_t n = 1; n <= 2; ++n) {
        store->open_trace();
        store->append_trace(at(n));
        store->append_trace(at(n));
        store->add(moved(n));
    }
    const std::uint32_t first = 1;
    // Two passes of 2 samples fill the budget of 4; removing pass 1 leaves 2 in use, just enough
    // room for pass 3's 2.
    store->remove(std::span<const std::uint32_t>(&first, 1));
    EXPECT_EQ(store->traces().used(), 2u);
    store->open_trace();
    store->append_trace(at(3));
    store->append_trace(at(3));
    store->add(moved(3));
    EXPECT_EQ(store->newest(1).trace, TraceKeep::kept) << "pass 2 kept its trace: pass 1's room was free";
    store->clear();
    EXPECT_EQ(store->traces().used(), 0u);
}

// The budget holds one sample more than kCapacity, so it does not run out here: pass 1 leaves
// because the list of passes is full, and its trace goes with it.
TEST(PassStoreTraces, the_pass_that_leaves_the_store_takes_its_trace_along) {
    auto store = std::make_unique<PassStore>(PassStore::kCapacity + 1);
    for (std::uint32_t n = 1; n <= PassStore::kCapacity + 1; ++n) {
        store->open_trace();
        store->append_trace(at(n));
        store->add(moved(n));
    }
    EXPECT_TRUE(store->trace(1).empty());
    EXPECT_EQ(store->trace(PassStore::kCapacity + 1).size(), 1u);
    EXPECT_EQ(store->traces().used(), PassStore::kCapacity);
}

}  // namespace
}  // namespace vantrel

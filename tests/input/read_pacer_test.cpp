// The read pacer through recorders of its timer and clock calls: a 1 ms timer joins the wait only
// while fast; where no timer can be had or started, the clock runs at 1 ms exactly while fast;
// whatever was started or raised is undone, also by the destructor.
#include "input/read_pacer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vantrel {
namespace {

struct FakeSystem {
    bool have_timer = true;
    bool timer_starts = true;
    HANDLE timer = nullptr;  // the last one handed out; the pacer owns and closes it
    std::vector<std::string> calls;
};
FakeSystem g_system;

// An event stands in for the timer: a real handle, so that closing it can be seen.
HANDLE fake_create_timer() noexcept {
    g_system.calls.push_back("create");
    g_system.timer = g_system.have_timer ? CreateEventW(nullptr, TRUE, FALSE, nullptr) : nullptr;
    return g_system.timer;
}
BOOL fake_start_timer(HANDLE timer) noexcept {
    g_system.calls.push_back(timer == g_system.timer ? "start" : "start another");
    return g_system.timer_starts ? TRUE : FALSE;
}
BOOL fake_cancel_timer(HANDLE timer) noexcept {
    g_system.calls.push_back(timer == g_system.timer ? "cancel" : "cancel another");
    return TRUE;
}
void fake_begin_period() noexcept { g_system.calls.push_back("begin"); }
void fake_end_period() noexcept { g_system.calls.push_back("end"); }

constexpr PacerCalls kFakeCalls{fake_create_timer, fake_start_timer, fake_cancel_timer, fake_begin_period,
                                fake_end_period};

bool handle_open(HANDLE handle) {
    DWORD flags = 0;
    return GetHandleInformation(handle, &flags) != FALSE;
}

TEST(ReadPacer, waits_on_its_timer_only_while_fast_or_raises_the_clock_exactly_while_fast) {
    struct Case {
        const char* what;
        bool have_timer;
        bool timer_starts;
        // After each set_fast of kSteps, and after the destructor.
        std::vector<std::vector<std::string>> calls;
        std::vector<DWORD> handle_counts;
        bool timer_kept;  // the timer stays open for the pacer's life
    };
    const bool kSteps[] = {true, true, false, false, true};
    const Case cases[] = {
        {"high-resolution timer",
         true,
         true,
         {{"start"}, {}, {"cancel"}, {}, {"start"}, {"cancel"}},
         {1, 1, 0, 0, 1},
         true},
        {"no timer: the clock at 1 ms",
         false,
         true,
         {{"begin"}, {}, {"end"}, {}, {"begin"}, {"end"}},
         {0, 0, 0, 0, 0},
         false},
        {"timer refused to start: the clock at 1 ms, the timer given up",
         true,
         false,
         {{"start", "begin"}, {}, {"end"}, {}, {"begin"}, {"end"}},
         {0, 0, 0, 0, 0},
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        g_system = FakeSystem{};
        g_system.have_timer = c.have_timer;
        g_system.timer_starts = c.timer_starts;
        HANDLE timer = nullptr;
        {
            ReadPacer pacer(kFakeCalls);
            timer = g_system.timer;
            EXPECT_EQ(g_system.calls, std::vector<std::string>{"create"}) << "created once, not started";
            EXPECT_FALSE(pacer.fast());
            EXPECT_EQ(pacer.handle_count(), 0u);
            EXPECT_EQ(pacer.handles(), nullptr);
            for (std::size_t i = 0; i < std::size(kSteps); ++i) {
                SCOPED_TRACE(i);
                g_system.calls.clear();
                pacer.set_fast(kSteps[i]);
                EXPECT_EQ(pacer.fast(), kSteps[i]);
                EXPECT_EQ(g_system.calls, c.calls[i]);
                EXPECT_EQ(pacer.handle_count(), c.handle_counts[i]);
                if (pacer.handle_count() != 0) {
                    ASSERT_NE(pacer.handles(), nullptr);
                    EXPECT_EQ(pacer.handles()[0], timer) << "the wait gets the pacer's timer";
                } else {
                    EXPECT_EQ(pacer.handles(), nullptr);
                }
                if (timer != nullptr) {
                    EXPECT_EQ(handle_open(timer), c.timer_kept);
                }
            }
            g_system.calls.clear();
        }
        EXPECT_EQ(g_system.calls, c.calls.back()) << "what the destructor undid";
        if (timer != nullptr) {
            EXPECT_FALSE(handle_open(timer)) << "the timer is closed";
        }
    }
}

TEST(ReadPacer, raw_input_joins_the_wake_mask_only_while_fast_and_leaves_it_for_one_turn_after_a_wake_for_nothing) {
    // Each step: set_fast, then after_turn with the turn's outcome; the mask of the wait that
    // follows the set_fast and of the one after the turn.
    struct Step {
        bool fast;
        bool woke_for_nothing;
        DWORD mask;
        DWORD mask_after_turn;
    };
    constexpr DWORD kIdle = 0x18FF;
    constexpr DWORD kRecording = 0x18FF | 0x0400;  // QS_RAWINPUT
    const Step steps[] = {
        {false, false, kIdle, kIdle},           // idle: nothing changes
        {false, true, kIdle, kIdle},            // idle, a wake for nothing: still the idle mask
        {true, false, kIdle, kRecording},       // the turn after it waits for the timer, then wakes on raw input
        {true, false, kRecording, kRecording},  // a wake that found something keeps it
        {true, true, kRecording, kIdle},        // a wake for nothing: one turn on the timer alone
        {true, false, kIdle, kRecording},
        {false, false, kIdle, kIdle},           // idle again
    };
    for (const bool have_timer : {true, false}) {
        SCOPED_TRACE(have_timer ? "timer" : "no timer");
        g_system = FakeSystem{};
        g_system.have_timer = have_timer;
        ReadPacer pacer(kFakeCalls);
        EXPECT_EQ(pacer.wake_mask(), kIdle);
        for (std::size_t i = 0; i < std::size(steps); ++i) {
            SCOPED_TRACE(i);
            pacer.set_fast(steps[i].fast);
            EXPECT_EQ(pacer.wake_mask(), steps[i].mask);
            pacer.after_turn(steps[i].woke_for_nothing);
            EXPECT_EQ(pacer.wake_mask(), steps[i].mask_after_turn);
        }
    }
    static_assert(kIdleWakeMask == kIdle && kRecordingWakeMask == kRecording);
}

TEST(ReadPacer, wakes_of_the_timer_leave_the_queue_to_the_next_wait_but_never_more_than_seven_in_a_row) {
    // Each turn's wake ('t' the timer, 'i' input or the time-out) and whether it looks ('+').
    struct Case {
        const char* wakes;
        const char* looks;
    };
    const Case cases[] = {
        {"iiii", "++++"},
        {"tttttttt", "-------+"},                  // the eighth timer wake in a row looks
        {"tttttttttttttttt", "-------+-------+"},  // and so does every eighth after it
        {"tttitttttttt", "---+-------+"},          // a look on any other wake starts the count again
        {"tittttttttt", "-+-------+-"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.wakes);
        g_system = FakeSystem{};
        ReadPacer pacer(kFakeCalls);
        std::string looks;
        for (const char* wake = c.wakes; *wake != '\0'; ++wake) looks += pacer.looks_at_queue(*wake == 't') ? '+' : '-';
        EXPECT_EQ(looks, c.looks);
    }
}

TEST(ReadPacer, an_idle_pacer_starts_nothing_and_undoes_nothing) {
    g_system = FakeSystem{};
    HANDLE timer = nullptr;
    {
        ReadPacer pacer(kFakeCalls);
        timer = g_system.timer;
        pacer.set_fast(false);
        EXPECT_EQ(pacer.handle_count(), 0u);
    }
    EXPECT_EQ(g_system.calls, std::vector<std::string>{"create"});
    EXPECT_FALSE(handle_open(timer));
}

TEST(ReadPacer, the_system_calls_give_a_timer_that_fires_every_millisecond_while_fast) {
    // Wine 8 grants the high-resolution flag; Windows 10 1803 and later do too.
    ReadPacer pacer(system_pacer_calls());
    pacer.set_fast(true);
    ASSERT_EQ(pacer.handle_count(), 1u);
    // Periodic: it signals again and again. (How often is measured in bench/, not asserted.)
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(WaitForSingleObject(pacer.handles()[0], 1000), WAIT_OBJECT_0) << i;
    }
    pacer.set_fast(false);
    EXPECT_EQ(pacer.handle_count(), 0u);
}

}  // namespace
}  // namespace vantrel

// How often the listener reads: at the clock tick while idle, about once a millisecond while a
// recording runs. Listener thread only.
#pragma once

#include <windows.h>

#include "core/unique_handle.h"

namespace vantrel {

// The system calls the pacer makes; tests put recorders here.
struct PacerCalls {
    HANDLE (*create_timer)() noexcept;  // a high-resolution waitable timer, or null
    BOOL (*start_timer)(HANDLE timer) noexcept;  // periodic, 1 ms
    BOOL (*cancel_timer)(HANDLE timer) noexcept;
    void (*begin_period)() noexcept;  // timeBeginPeriod(1)
    void (*end_period)() noexcept;    // timeEndPeriod(1)
};

PacerCalls system_pacer_calls() noexcept;

inline BOOL close_timer(HANDLE timer) noexcept { return CloseHandle(timer); }
using UniqueTimer = UniqueHandle<HANDLE, 0, close_timer>;

// While idle, QS_ALLINPUT without QS_RAWINPUT: raw input never wakes the listener, so a game
// that moves the mouse all the time costs one read per clock tick, not one per report.
inline constexpr DWORD kIdleWakeMask = 0x18FF;
static_assert(kIdleWakeMask == (QS_ALLINPUT & ~QS_RAWINPUT));
// While a recording runs, raw input wakes it too: Windows gives a report no time of its own, so
// the only time it can have is that of a read made as it arrives.
inline constexpr DWORD kRecordingWakeMask = kIdleWakeMask | QS_RAWINPUT;
static_assert(kRecordingWakeMask == QS_ALLINPUT);

// A wait of the listener ends at its 1 ms time-out, which Windows rounds up to the next clock
// tick (15.6 ms unless some program asked for finer), or on input other than raw input. While
// fast (a recording runs), raw input ends it as well, and a 1 ms periodic high-resolution timer
// joins the wait; where Windows refuses such a timer, the clock itself ticks every millisecond
// (timeBeginPeriod) for as long as it is fast.
class ReadPacer {
public:
    explicit ReadPacer(const PacerCalls& calls) noexcept;
    ~ReadPacer();
    ReadPacer(const ReadPacer&) = delete;
    ReadPacer& operator=(const ReadPacer&) = delete;

    void set_fast(bool fast) noexcept;
    bool fast() const noexcept { return fast_; }

    // What the next wait waits on besides messages: the timer while fast, nothing otherwise.
    DWORD handle_count() const noexcept { return fast_ && timer_ ? 1 : 0; }
    const HANDLE* handles() const noexcept { return handle_count() != 0 ? &timer_handle_ : nullptr; }
    // The next wait's wake mask: kRecordingWakeMask while fast, except for one turn after a wake
    // that input caused found nothing at all, not even a stray WM_INPUT (see after_turn);
    // kIdleWakeMask otherwise.
    DWORD wake_mask() const noexcept { return fast_ && !timer_turn_ ? kRecordingWakeMask : kIdleWakeMask; }

    // After each turn: whether input ended the wait (its result was WAIT_OBJECT_0 plus the
    // handle count) and the turn found neither a record, nor a message, nor a stray WM_INPUT to
    // take off. With MWMO_INPUTAVAILABLE a wait returns at once for as long as the queue holds
    // input, read or not; should something unknown stay behind, the next turn waits for the
    // timer instead of spinning a core.
    void after_turn(bool woke_on_input_for_nothing) noexcept { timer_turn_ = woke_on_input_for_nothing; }

    // Whether the turn after a wait looks at the thread's queue for messages. A wake of the
    // timer leaves them to the next wait, which returns at once while any is queued: every look
    // costs a system call (under Wine a server round trip), and a report that arrives meanwhile
    // is read only after the turn, its time that much late. Where the timer is due at every wait
    // (turns longer than its period), one turn in kTimerTurnsWithoutLook + 1 looks all the same,
    // so a message, the quit among them, waits some milliseconds at most.
    static constexpr int kTimerTurnsWithoutLook = 7;
    bool looks_at_queue(bool timer_woke) noexcept {
        if (!timer_woke || timer_turns_without_look_ >= kTimerTurnsWithoutLook) {
            timer_turns_without_look_ = 0;
            return true;
        }
        ++timer_turns_without_look_;
        return false;
    }

private:
    PacerCalls calls_;
    UniqueTimer timer_;
    HANDLE timer_handle_ = nullptr;
    bool fast_ = false;
    bool period_raised_ = false;
    bool timer_turn_ = false;
    int timer_turns_without_look_ = 0;
};

}  // namespace vantrel

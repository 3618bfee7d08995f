// How often the listener reads. Listener thread only.
#include "input/read_pacer.h"

#include <mmsystem.h>

namespace vantrel {
namespace {

// mingw-w64 10 lacks the name.
constexpr DWORD kCreateWaitableTimerHighResolution = 0x00000002;

HANDLE create_high_resolution_timer() noexcept {
    return CreateWaitableTimerExW(nullptr, nullptr, kCreateWaitableTimerHighResolution, TIMER_ALL_ACCESS);
}

BOOL start_millisecond_timer(HANDLE timer) noexcept {
    LARGE_INTEGER due;
    due.QuadPart = -10000;  // 1 ms from now, in 100 ns units
    return SetWaitableTimer(timer, &due, 1, nullptr, nullptr, FALSE);
}

BOOL cancel(HANDLE timer) noexcept { return CancelWaitableTimer(timer); }
void begin_millisecond_period() noexcept { timeBeginPeriod(1); }
void end_millisecond_period() noexcept { timeEndPeriod(1); }

}  // namespace

PacerCalls system_pacer_calls() noexcept {
    return PacerCalls{create_high_resolution_timer, start_millisecond_timer, cancel, begin_millisecond_period,
                      end_millisecond_period};
}

ReadPacer::ReadPacer(const PacerCalls& calls) noexcept : calls_(calls), timer_(calls.create_timer()) {
    timer_handle_ = timer_.get();
}

ReadPacer::~ReadPacer() { set_fast(false); }

void ReadPacer::set_fast(bool fast) noexcept {
    if (fast == fast_) return;
    fast_ = fast;
    if (fast) {
        if (timer_ && calls_.start_timer(timer_.get())) return;
        // No timer, or it would not start: a finer clock makes the 1 ms time-out itself fine.
        timer_.reset();
        timer_handle_ = nullptr;
        calls_.begin_period();
        period_raised_ = true;
        return;
    }
    if (timer_) calls_.cancel_timer(timer_.get());
    if (period_raised_) {
        calls_.end_period();
        period_raised_ = false;
    }
}

}  // namespace vantrel

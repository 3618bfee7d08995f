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

// A wait of the listener ends at its 1 ms time-out, which Windows rounds up to the next clock
// tick (15.6 ms unless some program asked for finer), or on input other than raw input. While
// fast, a 1 ms periodic high-resolution timer joins the wait; where Windows refuses such a
// timer, the clock itself ticks every millisecond (timeBeginPeriod) for as long as it is fast.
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

private:
    PacerCalls calls_;
    UniqueTimer timer_;
    HANDLE timer_handle_ = nullptr;
    bool fast_ = false;
    bool period_raised_ = false;
};

}  // namespace vantrel

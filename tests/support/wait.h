// Waiting with a deadline instead of a fixed sleep: under Wine and Mesa a first frame or another
// process can take seconds, and a test that sleeps a fixed time is either slow or flaky.
#pragma once

#include <windows.h>

namespace vantrel::test_support {

// Runs the messages that are waiting for the calling thread's windows.
inline void pump_messages() {
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
}

// Polls until the condition holds or the time is up; true when it held. For threads that own no
// windows (or whose windows may wait).
template <typename Condition>
bool wait_until(Condition condition, DWORD timeout_ms = 5000) {
    const ULONGLONG end = GetTickCount64() + timeout_ms;
    for (;;) {
        if (condition()) return true;
        if (GetTickCount64() >= end) return false;
        Sleep(2);
    }
}

// The same, running the calling thread's messages meanwhile so that its windows stay responsive.
template <typename Condition>
bool pump_until(Condition condition, DWORD timeout_ms = 5000) {
    const ULONGLONG end = GetTickCount64() + timeout_ms;
    for (;;) {
        pump_messages();
        if (condition()) return true;
        if (GetTickCount64() >= end) return false;
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 5, QS_ALLINPUT);
    }
}

inline void pump_pending() { pump_messages(); }

}  // namespace vantrel::test_support

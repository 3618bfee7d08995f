// A thread of the program held still from this process (SuspendThread) for a scope's life, as a
// starved UI thread is, or to keep its work off the CPUs while its listener is measured.
#pragma once

#include <windows.h>

#include "support/handles.h"

namespace vantrel::e2e {

class HeldThread {
public:
    explicit HeldThread(DWORD thread_id) : thread_(OpenThread(THREAD_SUSPEND_RESUME, FALSE, thread_id)) {
        held_ = thread_ && SuspendThread(thread_.get()) != static_cast<DWORD>(-1);
    }
    ~HeldThread() {
        if (held_) ResumeThread(thread_.get());
    }
    HeldThread(const HeldThread&) = delete;
    HeldThread& operator=(const HeldThread&) = delete;

    bool held() const { return held_; }

private:
    test_support::UniqueObject thread_;
    bool held_ = false;
};

}  // namespace vantrel::e2e

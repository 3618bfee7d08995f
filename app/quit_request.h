// The process-wide flag that ends the message loop. Any thread may set or read it.
#pragma once

#include <atomic>

namespace vantrel {

class QuitRequest {
public:
    constexpr QuitRequest() noexcept = default;
    QuitRequest(const QuitRequest&) = delete;
    QuitRequest& operator=(const QuitRequest&) = delete;

    // Once set the flag stays set; setting it again changes nothing.
    void request_quit() noexcept { requested_.exchange(true, std::memory_order_acq_rel); }
    bool quit_requested() const noexcept { return requested_.load(std::memory_order_acquire); }

private:
    std::atomic<bool> requested_{false};
};

static_assert(std::atomic<bool>::is_always_lock_free);

// The program's single instance: constant-initialised, so it exists before any code runs.
QuitRequest& process_quit_request() noexcept;

}  // namespace vantrel

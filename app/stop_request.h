// The process-wide flag that ends the message loop. Any thread may set or read it.
#pragma once

#include <atomic>

namespace vantrel {

class StopRequest {
public:
    constexpr StopRequest() noexcept = default;
    StopRequest(const StopRequest&) = delete;
    StopRequest& operator=(const StopRequest&) = delete;

    // Once set the flag stays set; setting it again changes nothing.
    void request_stop() noexcept { stopped_.exchange(true, std::memory_order_acq_rel); }
    bool stop_requested() const noexcept { return stopped_.load(std::memory_order_acquire); }

private:
    std::atomic<bool> stopped_{false};
};

static_assert(std::atomic<bool>::is_always_lock_free);

// The program's single instance: constant-initialised, so it exists before any code runs.
StopRequest& process_stop_request() noexcept;

}  // namespace vantrel

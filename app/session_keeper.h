// The session kept on disk: the file beside config.ini read at start-up, held open with no
// sharing until the program ends, and every change of the session appended to it by a thread of
// its own. The UI thread only compares and hands over.
#pragma once

#include <windows.h>

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "core/pass_session.h"
#include "core/session_file.h"
#include "core/wall_time.h"
#include "platform/held_file.h"

namespace vantrel {

// The clock on the wall now, with the local offset in force.
std::optional<WallTime> wall_clock_now() noexcept;

class SessionKeeper {
public:
    SessionKeeper() noexcept;
    ~SessionKeeper();  // writes whatever is handed over, then stops
    SessionKeeper(const SessionKeeper&) = delete;
    SessionKeeper& operator=(const SessionKeeper&) = delete;

    // At start-up, before any recording: opens the file at `path` (creating it), reads it into
    // the session and starts the writer. A file that cannot be read is renamed aside and a new
    // one begun; a file that cannot be opened is left alone and the passes stay in memory.
    // Returns what the hint card says once, or nothing.
    std::optional<std::wstring> start(const std::wstring& path, PassSession& session) noexcept;

    // UI thread, after anything that may have changed the session: hands the passes added and
    // the numbers removed since the last call to the writer. Cheap when nothing changed.
    void follow(const PassSession& session) noexcept;

    // A write that failed, said once; then nothing.
    std::optional<std::wstring> take_message() noexcept;

private:
    struct Job;
    void run() noexcept;
    void apply(Job& job);
    bool compact();
    void fail_once(const std::wstring& message);
    void push(std::unique_ptr<Job> job) noexcept;

    std::wstring path_;
    bool started_ = false;
    StoreFollower follower_;  // UI thread: what was handed over

    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<std::unique_ptr<Job>> jobs_;
    bool stopping_ = false;
    std::optional<std::wstring> message_;
    bool failed_ = false;

    // Writer thread only, once started.
    HeldFile file_;
    std::unique_ptr<PassSession> mirror_;  // the session as the file has it
    SessionWriter writer_;
    std::uint64_t compacted_bytes_ = 0;
    std::uint64_t file_bytes_ = 0;
    std::thread thread_;
};

}  // namespace vantrel

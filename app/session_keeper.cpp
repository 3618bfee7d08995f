// The session kept on disk. UI thread and the writer thread, as each member says.
#include "app/session_keeper.h"

#include <algorithm>
#include <new>
#include <utility>

#include "platform/whole_file.h"

namespace vantrel {

namespace {

// Carries session changes from the UI thread to one writer thread through a locked queue of jobs.
// start reads the file, launches the thread and queues a begin job with what was read; follow then
// queues a job for removals or a clear, and one for each added pass. run takes the jobs in order,
// and apply repeats each on mirror_, a second session, before it appends the matching text to the
// file. The mirror lets compact write the file whole without reading the UI thread's session.
constexpr wchar_t kWriteFailed[] = L"Session file could not be written: passes kept in memory.";

std::wstring file_name_of(const std::wstring& path) {
    const std::size_t slash = path.find_last_of(L"\\/");
    return slash == std::wstring::npos ? path : path.substr(slash + 1);
}

// Keeps the trailing slash, so a file name can be joined on directly: C:\a\b.txt gives C:\a\. A
// path without a separator gives an empty folder, and the joined name stays relative.
std::wstring folder_of(const std::wstring& path) {
    const std::size_t slash = path.find_last_of(L"\\/");
    return slash == std::wstring::npos ? std::wstring{} : path.substr(0, slash + 1);
}

}  // namespace

std::optional<WallTime> wall_clock_now() noexcept {
    FILETIME utc{};
    GetSystemTimeAsFileTime(&utc);
    const std::uint64_t hundreds = (std::uint64_t{utc.dwHighDateTime} << 32) | utc.dwLowDateTime;
    // FILETIME counts from 1601; 11644473600 s lie between then and 1970.
    const std::int64_t unix_ms = static_cast<std::int64_t>(hundreds / 10'000) - 11'644'473'600'000;
    FILETIME local{};
    if (!FileTimeToLocalFileTime(&utc, &local)) return WallTime{unix_ms, 0};
    const std::uint64_t local_hundreds = (std::uint64_t{local.dwHighDateTime} << 32) | local.dwLowDateTime;
    // Both counts are in 100 ns steps, 600,000,000 to the minute. They are made signed before the
    // subtraction because local time can be behind UTC: five hours behind gives -180,000,000,000,
    // which is -300 minutes.
    const auto offset_minutes = static_cast<std::int32_t>(
        (static_cast<std::int64_t>(local_hundreds) - static_cast<std::int64_t>(hundreds)) / 600'000'000);
    return WallTime{unix_ms, offset_minutes};
}

// Owns copies of all it carries, so the writer never reads the UI thread's session. begin uses
// contents and next_number; add uses pass, samples and labels; remove uses numbers and
// next_number; clear needs only next_number.
struct SessionKeeper::Job {
    enum class Kind : std::uint8_t { begin, add, remove, clear };
    Kind kind = Kind::add;
    Pass pass{};
    std::vector<TraceSample> samples;
    std::vector<std::uint32_t> numbers;
    std::uint32_t next_number = 0;
    std::unique_ptr<DeviceLabels> labels;
    SessionContents contents;
};

SessionKeeper::SessionKeeper() noexcept = default;

SessionKeeper::~SessionKeeper() {
    {
        // Set under the lock: otherwise the writer could test the flag, miss the wake-up and sleep
        // on while join waits for it.
        const std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    if (thread_.joinable()) thread_.join();
}

std::optional<std::wstring> SessionKeeper::start(const std::wstring& path, PassSession& session) noexcept {
    try {
        path_ = path;
        const std::wstring name = file_name_of(path);
        const DWORD opened = file_.open(path);
        if (opened != ERROR_SUCCESS) {
            return opened == ERROR_SHARING_VIOLATION || opened == ERROR_LOCK_VIOLATION
                       ? L"Session file in use by another program: passes kept in memory only."
                       : L"Session file could not be opened: passes kept in memory only.";
        }
        FileContent content = file_.read_all(kSessionMaxBytes);
        std::optional<std::wstring> message;
        auto job = std::make_unique<Job>();
        job->kind = Job::Kind::begin;
        bool fresh = content.read() && content.bytes.empty();
        // A file over the size limit goes on to be renamed aside below. Any other read error
        // leaves the file where it is and starts no writer.
        if (!content.read() && content.error != ERROR_FILE_TOO_LARGE) {
            file_.close();
            return L"Session file could not be read: passes kept in memory only.";
        }
        if (!fresh) {
            SessionRead read;
            if (content.read()) read = read_session(content.bytes);
            if (!content.read() || read.error.fault != SessionFault::none) {
                // Never replaced: renamed aside, with the time in its name.
                file_.close();
                const std::wstring aside = aside_file_name(name, wall_clock_now().value_or(WallTime{}));
                // With no flags the move fails when the target name exists, so a file set aside
                // earlier is not overwritten.
                if (!MoveFileExW(path.c_str(), (folder_of(path) + aside).c_str(), 0)) {
                    return L"Unreadable session file could not be renamed: passes kept in memory only.";
                }
                if (file_.open(path) != ERROR_SUCCESS) {
                    return L"Session file could not be created: passes kept in memory only.";
                }
                message = (read.error.fault == SessionFault::newer ? L"Newer session file renamed "
                                                                    : L"Unreadable session file renamed ") +
                          aside;
                fresh = true;
            } else {
                // The session must take the contents before the next line moves them into the job.
                session.add_read(read.contents, PassSession::Numbers::keep);
                job->contents = std::move(read.contents);
            }
        }
        job->next_number = session.store().next_number();
        // From here on the follower counts the passes just read as handed over. It and the mirror
        // are set up before the thread starts, and started_ stays false on every earlier return,
        // which keeps follow idle.
        follower_.reset(session.store());
        mirror_.reset(new PassSession());
        thread_ = std::thread([this] { run(); });
        started_ = true;
        push(std::move(job));
        return message;
    } catch (...) {
        file_.close();
        return L"Session file could not be read: passes kept in memory only.";
    }
}

void SessionKeeper::follow(const PassSession& session) noexcept {
    if (!started_ || !follower_.changed(session.store())) return;
    try {
        StoreFollower::Changes changes = follower_.follow(session.store());
        // Removals are queued before additions. If the session was cleared and pass 5 then added
        // between two calls, the clear must reach the writer first or it would wipe pass 5 from
        // the mirror.
        if (!changes.removed.empty()) {
            auto job = std::make_unique<Job>();
            job->kind = changes.cleared ? Job::Kind::clear : Job::Kind::remove;
            job->numbers = std::move(changes.removed);
            job->next_number = session.store().next_number();
            push(std::move(job));
        }
        for (const std::uint32_t n : changes.added) {
            const Pass* pass = session.find(n);
            if (pass == nullptr) continue;
            auto job = std::make_unique<Job>();
            job->pass = *pass;
            const std::span<const TraceSample> trace = session.trace(n);
            job->samples.assign(trace.begin(), trace.end());
            job->labels = std::make_unique<DeviceLabels>(session.device_labels());
            push(std::move(job));
        }
    } catch (...) {
        fail_once(kWriteFailed);
    }
}

std::optional<std::wstring> SessionKeeper::take_message() noexcept {
    const std::lock_guard lock(mutex_);
    // Empties the message as it is taken. failed_ stays set, so a later failure does not bring it
    // back.
    return std::exchange(message_, std::nullopt);
}

void SessionKeeper::push(std::unique_ptr<Job> job) noexcept {
    {
        const std::lock_guard lock(mutex_);
        jobs_.push_back(std::move(job));
    }
    wake_.notify_one();
}

// Called from both threads, hence the lock. Only the first failure in the life of the keeper
// leaves a message.
void SessionKeeper::fail_once(const std::wstring& message) {
    const std::lock_guard lock(mutex_);
    if (failed_) return;
    failed_ = true;
    message_ = message;
}

void SessionKeeper::run() noexcept {
    for (;;) {
        std::unique_ptr<Job> job;
        {
            std::unique_lock lock(mutex_);
            wake_.wait(lock, [this] { return stopping_ || !jobs_.empty(); });
            // The wait ends with an empty queue only when stopping, so jobs still queued at
            // shutdown are applied first.
            if (jobs_.empty()) break;
            job = std::move(jobs_.front());
            jobs_.pop_front();
        }
        try {
            // Runs with the lock released, so a slow disk does not hold up push on the UI thread.
            // A job that throws is reported and the loop goes on.
            apply(*job);
        } catch (...) {
            fail_once(kWriteFailed);
        }
    }
    file_.close();
}

// Changes the mirror first, even when the file is closed, and gathers the record in text for the
// single append at the end. The returns inside begin skip that append.
void SessionKeeper::apply(Job& job) {
    PassStore& store = mirror_->store();
    std::string text;
    switch (job.kind) {
    case Job::Kind::begin: {
        mirror_->add_read(job.contents, PassSession::Numbers::keep);
        store.set_next_number(job.next_number);
        file_bytes_ = file_.size();
        compacted_bytes_ = file_bytes_;
        // An empty file has no content to continue, so the writer's opening text goes through the
        // append below.
        if (file_bytes_ == 0) {
            writer_.begin(text, job.next_number);
            break;
        }
        // Nothing may follow a torn end: without the file written whole, nothing is appended.
        if (job.contents.torn_tail || job.contents.records > job.contents.passes.size()) {
            // After a failed rewrite the file is closed, and later jobs change only the mirror.
            // Besides a torn end, more records than passes leads here too: 12 records for 9
            // passes, say.
            if (!compact()) file_.close();
            return;
        }
        // Appends go on after what the file has, its devices where it lists them.
        std::vector<std::uint8_t> slots;
        // slots follows the order of the file's device list: entry i is what restored_device
        // returns for the file's device i.
        for (const SessionDevice& d : job.contents.devices) {
            slots.push_back(restored_device(mirror_->devices(), d.label, d.interface_name));
        }
        writer_.adopt(slots);
        return;
    }
    case Job::Kind::add:
        // Must come before append_pass, which is given the mirror's labels.
        mirror_->devices().labels = *job.labels;
        store.set_next_number(job.pass.number);
        store.restore(job.pass, job.samples);
        writer_.append_pass(text, job.pass, job.samples, mirror_->device_labels());
        break;
    case Job::Kind::remove:
        store.remove(job.numbers);
        store.set_next_number(job.next_number);
        SessionWriter::append_delete(text, job.numbers);
        break;
    case Job::Kind::clear:
        store.clear();
        store.set_next_number(job.next_number);
        SessionWriter::append_clear(text, job.next_number);
        break;
    }
    if (!file_.is_open()) return;
    const DWORD error = file_.append(text);
    if (error != ERROR_SUCCESS) {
        fail_once(kWriteFailed);
        return;
    }
    file_bytes_ += text.size();
    if (should_compact(file_bytes_, compacted_bytes_, false)) compact();
}

// Writes the mirror out as a whole new file. Returns false if either the replacement or the
// reopening failed; when the reopening failed, the file stays closed and apply stops before its
// append.
bool SessionKeeper::compact() {
    std::string text;
    write_session(text, writer_, mirror_->store(), mirror_->device_labels());
    // The held file must be let go for the rename that replaces it whole.
    file_.close();
    const DWORD error = replace_file_reporting(path_, text);
    // Tried even when the replacement failed, so that the old file is held again.
    const DWORD reopened = file_.open(path_);
    if (error != ERROR_SUCCESS || reopened != ERROR_SUCCESS) {
        fail_once(kWriteFailed);
        if (error != ERROR_SUCCESS && reopened == ERROR_SUCCESS) {
            // The old file stays whole; appends go on after it.
            file_bytes_ = file_.size();
            // Moves the starting point for should_compact to the present size after a failed try
            // as well.
            compacted_bytes_ = file_bytes_;
        }
        return false;
    }
    file_bytes_ = text.size();
    compacted_bytes_ = file_bytes_;
    return true;
}

}  // namespace vantrel

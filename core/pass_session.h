// The run's passes and what is derived from them. Pure; UI thread.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

#include "core/device_names.h"
#include "core/pass_text.h"
#include "core/passes.h"
#include "core/session_file.h"
#include "core/settings.h"
#include "core/trace_store.h"

namespace vantrel {

// Owns the passes of one run: the store with their traces, the include-flagged choice and the
// names of the devices they came from. One revision moves with every change a figure depends on,
// and each derived value (the list newest first, the summary line) is recomputed from it and the
// settings it is asked with, so no reader can see a stale one or has to be told of a change.
class PassSession {
public:
    explicit PassSession(std::size_t trace_capacity = TraceStore::kDefaultCapacity) noexcept;
    PassSession(const PassSession&) = delete;
    PassSession& operator=(const PassSession&) = delete;

    // Where the recording step adds passes and their traces; whatever changes it moves the
    // revision.
    PassStore& store() noexcept { return store_; }
    const PassStore& store() const noexcept { return store_; }

    // Both counters only grow, so their sum moves whenever either does.
    std::uint64_t revision() const noexcept { return store_.revision() + choice_changes_; }

    // The passes, newest first.
    std::span<const Pass> list() const noexcept;
    // The listed pass of that number; null when there is none.
    const Pass* find(std::uint32_t number) const noexcept;
    std::span<const TraceSample> trace(std::uint32_t number) const noexcept { return store_.trace(number); }

    // Flagged passes count in the statistics, the summary line and Copy (not saved).
    bool include_flagged() const noexcept { return include_flagged_; }
    void set_include_flagged(bool include) noexcept;

    // Adds the passes of a file read back, oldest first, their devices named as the file names
    // them. As the session's own (at start): each keeps its number, and numbering goes on after
    // the file's. Else (a file opened): numbered after the passes there are, and only the newest
    // that fit beside them; returns how many were left out.
    enum class Numbers : std::uint8_t { keep, renumber };
    std::size_t add_read(const SessionContents& contents, Numbers numbers) noexcept;

    KnownDevices& devices() noexcept { return devices_; }
    const KnownDevices& devices() const noexcept { return devices_; }
    const DeviceLabels& device_labels() const noexcept { return devices_.labels; }

    // The summary line of the settings' mode (in calibration mode of one group, see
    // format_calibration_summary); `absolute_only` after a recording of absolute input alone,
    // which left no pass: the line says so instead.
    const SummaryText& summary(const AppSettings& settings, bool absolute_only) const noexcept;

private:
    PassStore store_;
    std::uint64_t choice_changes_ = 0;
    bool include_flagged_ = false;
    KnownDevices devices_;

    mutable std::array<Pass, PassStore::kCapacity> list_{};
    mutable std::size_t list_size_ = 0;
    mutable std::uint64_t listed_revision_ = ~std::uint64_t{0};
    mutable SummaryText summary_;
    mutable std::uint64_t summary_revision_ = ~std::uint64_t{0};
    mutable AppSettings summary_settings_{};
    mutable bool summary_absolute_ = false;
    mutable std::uint16_t summary_names_ = 0;
};

}  // namespace vantrel

// The run's passes and what is derived from them. Pure; UI thread.
#include "core/pass_session.h"

namespace vantrel {

PassSession::PassSession(std::size_t trace_capacity) noexcept : store_(trace_capacity) {}

// The filled list_ is reused until the store's revision moves; listed_revision_ starts with all
// bits set so that the first call fills it. The include-flagged choice changes no pass, so only
// the store's own revision is compared. The span points into list_, and a call after a change to
// the store overwrites what it shows.
std::span<const Pass> PassSession::list() const noexcept {
    if (listed_revision_ != store_.revision()) {
        list_size_ = store_.copy_newest_first(list_);
        listed_revision_ = store_.revision();
    }
    return std::span<const Pass>(list_.data(), list_size_);
}

// The pointer leads into the cached list, not the store: use it before the store changes and the
// list is filled again.
const Pass* PassSession::find(std::uint32_t number) const noexcept {
    for (const Pass& pass : list()) {
        if (pass.number == number) return &pass;
    }
    return nullptr;
}

std::size_t PassSession::add_read(const SessionContents& contents, Numbers numbers) noexcept {
    const std::size_t room = numbers == Numbers::keep ? PassStore::kCapacity : PassStore::kCapacity - store_.size();
    const std::size_t total = contents.passes.size();
    // The passes come oldest first, so skipping from the front drops the oldest: 5 passes with
    // room for 3 skip 2, and the loop starts at index 2.
    const std::size_t skipped = total > room ? total - room : 0;
    std::array<std::uint8_t, kSessionMaxDevices> index{};
    for (std::size_t i = 0; i < contents.devices.size() && i < index.size(); ++i) {
        index[i] = restored_device(devices_, contents.devices[i].label, contents.devices[i].interface_name);
    }
    for (std::size_t i = skipped; i < total; ++i) {
        const SessionPass& read = contents.passes[i];
        Pass pass = read.pass;
        // Device bits count in the file's own order and are moved to this session's: if index[0]
        // is 2, bit 0 becomes bit 2. Two file devices with the same index merge into one bit.
        std::uint64_t devices = 0;
        for (std::size_t bit = 0; bit < index.size(); ++bit) {
            if ((pass.devices >> bit) & 1u) devices |= std::uint64_t{1} << index[bit];
        }
        pass.devices = devices;
        if (numbers == Numbers::keep) store_.set_next_number(pass.number);
        store_.restore(pass, read.samples, index);
    }
    // Set after the loop, and also for a file without passes, so numbering goes on from the file's
    // counter rather than from its last pass.
    if (numbers == Numbers::keep) store_.set_next_number(contents.next_number);
    return skipped;
}

void PassSession::set_include_flagged(bool include) noexcept {
    // Setting the same value again leaves the revision alone, so the cached summary stays usable.
    if (include == include_flagged_) return;
    include_flagged_ = include;
    ++choice_changes_;
}

const SummaryText& PassSession::summary(const AppSettings& settings, bool absolute_only) const noexcept {
    const std::uint64_t now = revision();
    // Device names come without a revision of their own; the calibration line may name one.
    const std::uint16_t names = static_cast<std::uint16_t>(devices_.named + devices_.restored * 256u);
    // Everything the line is made from is part of this comparison; a new input to the text must be
    // added here and stored below, or an old line would be returned. For the names, 2 named and 1
    // restored device give 2 + 256 = 258.
    if (summary_revision_ != now || !(summary_settings_ == settings) || summary_absolute_ != absolute_only ||
        summary_names_ != names) {
        summary_ = absolute_only ? absolute_input_summary()
                                 : format_summary(list(), settings.mode, settings.reference_dpi, settings.unit,
                                                  include_flagged_, devices_.labels);
        summary_revision_ = now;
        summary_settings_ = settings;
        summary_absolute_ = absolute_only;
        summary_names_ = names;
    }
    return summary_;
}

}  // namespace vantrel

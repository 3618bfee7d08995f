// The run's passes and what is derived from them. Pure; UI thread.
#include "core/pass_session.h"

namespace vantrel {

PassSession::PassSession(std::size_t trace_capacity) noexcept : store_(trace_capacity) {}

std::span<const Pass> PassSession::list() const noexcept {
    if (listed_revision_ != store_.revision()) {
        list_size_ = store_.copy_newest_first(list_);
        listed_revision_ = store_.revision();
    }
    return std::span<const Pass>(list_.data(), list_size_);
}

const Pass* PassSession::find(std::uint32_t number) const noexcept {
    for (const Pass& pass : list()) {
        if (pass.number == number) return &pass;
    }
    return nullptr;
}

void PassSession::set_include_flagged(bool include) noexcept {
    if (include == include_flagged_) return;
    include_flagged_ = include;
    ++choice_changes_;
}

const SummaryText& PassSession::summary(const AppSettings& settings, bool absolute_only) const noexcept {
    const std::uint64_t now = revision();
    if (summary_revision_ != now || !(summary_settings_ == settings) || summary_absolute_ != absolute_only) {
        summary_ = absolute_only ? absolute_input_summary()
                                 : format_summary(list(), settings.mode, settings.reference_dpi, settings.unit,
                                                  include_flagged_);
        summary_revision_ = now;
        summary_settings_ = settings;
        summary_absolute_ = absolute_only;
    }
    return summary_;
}

}  // namespace vantrel

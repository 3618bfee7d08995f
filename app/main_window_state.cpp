// The main window's per-window record. UI thread only.
#include "app/main_window_state.h"

namespace vantrel {

MainWindowState::MainWindowState() noexcept = default;

MainWindowState::~MainWindowState() {
    // The menu first, as teardown always went; the graphics then go in reverse member order.
    menu.reset();
}

std::wstring_view summary_line(const MainWindowState& state) noexcept {
    if (state.settings == nullptr) return {};
    if (!state.notice.empty()) return state.notice;
    const bool absolute_only = state.step.recording != nullptr && stopped_on_absolute_input(*state.step.recording);
    return state.session.summary(state.settings->values, absolute_only).view();
}

bool note_store_full(MainWindowState& state) {
    if (state.store_full_said || state.session.store().pushed_out() == 0) return false;
    state.store_full_said = true;
    state.notice = kStoreFullNotice;
    return true;
}

ResultsWindowRecord& link_results_window(MainWindowState& state) noexcept {
    ResultsWindowRecord& record = state.results;
    record.session = &state.session;
    record.settings = state.settings != nullptr ? &state.settings->values : nullptr;
    record.graphics = &state.graphics;
    record.owner = state.hwnd;
    record.owner_key_badge_width = state.key_badge_width;
    record.com_ready = state.com_ready;
    return record;
}

}  // namespace vantrel

// The main window's per-window record. UI thread only.
#include "app/main_window_state.h"

#include "app/accessible_window.h"

namespace vantrel {

// Both out of line: the accessible object's type is complete only here.
MainWindowState::MainWindowState() noexcept = default;

MainWindowState::~MainWindowState() {
    // The menu first, as teardown always went; the graphics then go in reverse member order.
    menu.reset();
}

void sync_pass_list(MainWindowState& state) noexcept {
    if (state.listed_revision == state.pass_revision) return;
    state.pass_list_size = state.passes.copy_newest_first(state.pass_list);
    state.listed_revision = state.pass_revision;
}

void refresh_pass_summary(MainWindowState& state) noexcept {
    if (state.settings == nullptr) return;
    const AppSettings& settings = state.settings->values;
    sync_pass_list(state);
    const bool absolute = state.step.recording != nullptr && stopped_on_absolute_input(*state.step.recording);
    if (state.summary_revision == state.pass_revision && state.summary_settings == settings &&
        state.summary_absolute == absolute) {
        return;
    }
    state.summary = absolute ? absolute_input_summary()
                             : format_summary(listed_passes(state), settings.mode, settings.reference_dpi, settings.unit,
                                              state.include_flagged);
    state.summary_revision = state.pass_revision;
    state.summary_settings = settings;
    state.summary_absolute = absolute;
}

std::int64_t counter_frequency() noexcept {
    LARGE_INTEGER frequency{};
    return QueryPerformanceFrequency(&frequency) ? frequency.QuadPart : 0;
}

}  // namespace vantrel

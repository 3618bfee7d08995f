// Makes a new set of settings the one the window shows. UI thread only.
#include "app/settings_change.h"

#include "app/main_menu.h"
#include "app/main_window_state.h"
#include "app/results/results_window.h"
#include "app/settings_model.h"

namespace vantrel {

void apply_settings(MainWindowState& state, const SettingsModel& next) noexcept {
    const bool changed = next != *state.settings;
    *state.settings = next;
    refresh_menu_checks(state);
    if (changed) {
        state.needs_redraw = true;
        update_results_window(state.results);
    }
}

}  // namespace vantrel

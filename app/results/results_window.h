// The Results window: the passes of this run, their calibration table and statistics, a plot of
// the selected pass, and Copy, Export, Export table, Export trace, Save and Open session, Save
// picture, Delete and Clear. A modeless, resizable dialog owned by the main window. UI thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>

#include <windows.h>

#include "core/calibration_groups.h"
#include "core/pass_session.h"
#include "core/settings.h"
#include "render/graphics_resources.h"
#include "render/plot_geometry.h"

namespace vantrel {

// What the Results window works on and what it keeps of itself until the program ends. Its
// opener links the session, the settings and the graphics, which outlive the window.
struct ResultsWindowRecord {
    PassSession* session = nullptr;
    const AppSettings* settings = nullptr;
    const GraphicsResources* graphics = nullptr;
    HWND owner = nullptr;
    float owner_key_badge_width = 48.0f;  // lays out the owner's page, to keep clear of its values
    bool com_ready = false;  // COM is initialised on this thread: Export can open its dialog

    HWND window = nullptr;
    // Where it was when it last closed: it opens there again in this run.
    WINDOWPLACEMENT placement{};
    bool placed = false;
    std::uint32_t dpi = 96;  // the DPI its list's column widths are for
    PlotView view = PlotView::counts_over_time;  // the plot's tab
    bool filling = false;  // its lists are being filled again, or their selection set from here
    // The calibration table's rows as last shown (on the heap: it is large), whether it is shown,
    // and the group chosen in it, whose statistics the window shows (the newest when none).
    std::unique_ptr<CalibrationGroups> groups;
    bool groups_shown = false;
    std::optional<CalibrationGroupKey> chosen_group;
    // What it last showed.
    std::uint64_t shown_revision = ~std::uint64_t{0};
    AppSettings shown_settings{};
};

// Takes the record (a ResultsWindowRecord*) as its creation parameter.
INT_PTR CALLBACK ResultsDialogProc(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam) noexcept;

// Ctrl+Tab and Ctrl+Shift+Tab anywhere in the open Results window turn to the next or the
// previous plot view, as in any tabbed window, and Ctrl+A selects every pass; true when it took
// the message. Before the dialog manager sees it, which would move the focus instead.
bool results_window_key(HWND dialog, const MSG& msg) noexcept;

// Refills the open Results window when the session or the settings it shows have changed since.
void update_results_window(ResultsWindowRecord& record) noexcept;

}  // namespace vantrel

// The Results window's plot pane: a child window that draws one view of one pass and saves it as
// a picture. Its window text says what it shows; screen readers read it as its name. UI thread
// only.
#pragma once

#include <cstdint>
#include <string>

#include <windows.h>

#include "core/pass_session.h"
#include "core/settings.h"
#include "render/graphics_resources.h"
#include "render/plot_views.h"

namespace vantrel {

// What a pane reads: the passes, the settings they are shown with and the graphics factories,
// all of which outlive it.
struct PlotPaneInputs {
    const PassSession* session = nullptr;
    const AppSettings* settings = nullptr;
    const GraphicsResources* graphics = nullptr;
};

inline constexpr wchar_t kPlotPaneClass[] = L"VantrelPlotPane";

// A pane of this id, child of `parent`; null on failure.
HWND create_plot_pane(HWND parent, int id, const PlotPaneInputs& inputs) noexcept;

// Shows `view` of pass `number` (0: none); the calibration view shows the session's groups
// whatever the pass. The pane is drawn again only when the pass, the view, the pass's data or the
// settings differ from what it shows, or its size changes; the calibration view also when the
// session, the include-flagged choice or the devices' names change.
void show_in_plot_pane(HWND pane, std::uint32_t number, PlotView view) noexcept;

// The pass and view the pane shows.
std::uint32_t plot_pane_pass(HWND pane) noexcept;
PlotView plot_pane_view(HWND pane) noexcept;

// The room above the plot its caption takes now, in DIPs, and whether a plot (not words in its
// place) is drawn below it.
float plot_pane_caption_room(HWND pane) noexcept;
bool plot_pane_draws_plot(HWND pane) noexcept;

// The picture of what the pane shows, at its size and DPI, as PNG bytes.
HRESULT plot_pane_picture(HWND pane, std::string& png) noexcept;

}  // namespace vantrel

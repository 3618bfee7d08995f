// Direct2D and DirectWrite objects of the main window: creation, resizing, device loss.
// UI thread only.
#pragma once

#include <windows.h>

#include <d2d1.h>

#include "render/palette.h"

namespace vantrel {

struct MainWindowState;

// Loads the graphics libraries, then creates the two factories and the seven text formats.
// Returns the first failure; what was created before it stays in the state.
HRESULT create_device_independent_resources(MainWindowState& state) noexcept;

// Makes the render target match the client area and the state's DPI, creating it and the eight
// brushes when absent. S_FALSE for an empty client area (nothing created), E_FAIL when the
// client rectangle cannot be read, else the first failing call's result.
HRESULT create_device_resources(MainWindowState& state) noexcept;

// Releases the eight brushes and the render target; factories, formats and layouts stay.
void discard_device_resources(MainWindowState& state) noexcept;

D2D1_COLOR_F to_colour(Srgb colour) noexcept;

}  // namespace vantrel

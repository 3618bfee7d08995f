// Names of the raw input devices the listener has met, resolved once each. UI thread only.
#pragma once

#include "core/device_names.h"
#include "handoff/device_table.h"

namespace vantrel {

// Names every device the table has assigned since the last call: its product string through
// the HID interface where Windows gives one, else what its interface name says. Cheap when
// nothing is new (one atomic load).
void name_new_devices(KnownDevices& known, const DeviceTable& table) noexcept;

}  // namespace vantrel

// Names of the raw input devices the listener has met, resolved once each. UI thread only.
#pragma once

#include <cstdint>

#include "core/device_names.h"
#include "handoff/device_table.h"

namespace vantrel {

// What the listener's device table had when it was last looked at, and those devices' names.
struct KnownDevices {
    DeviceLabels labels;
    std::uint8_t named = 0;  // indexes below this have their names
};

// Names every device the table has assigned since the last call: its product string through
// the HID interface where Windows gives one, else what its interface name says. Cheap when
// nothing is new (one atomic load).
void name_new_devices(KnownDevices& known, const DeviceTable& table) noexcept;

}  // namespace vantrel

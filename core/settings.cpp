// Settings defaults. Pure; any thread.
#include "core/settings.h"

namespace vantrel {

AppSettings default_settings() noexcept {
    return AppSettings{800, OutputUnit::cm, 10, MeasureMode::measurement, 0x70};
}

}  // namespace vantrel

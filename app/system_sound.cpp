// The sounds of the recording step. UI thread.
#include "app/system_sound.h"

#include <windows.h>

namespace vantrel {

void play_system_sound(std::uint32_t beep_type) noexcept { MessageBeep(beep_type); }

}  // namespace vantrel

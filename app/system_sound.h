// The sounds of the recording step. UI thread.
#pragma once

#include <cstdint>

namespace vantrel {

// Plays a system sound with MessageBeep; its result is ignored.
void play_system_sound(std::uint32_t beep_type) noexcept;

}  // namespace vantrel

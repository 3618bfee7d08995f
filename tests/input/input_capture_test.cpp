// The pair of listeners the program runs: which starts and which stops first, seen through the
// order of their device registrations.
#include "input/input_capture.h"

#include <gtest/gtest.h>

#include <mutex>
#include <string>
#include <vector>

namespace vantrel {
namespace {

std::mutex g_lock;
std::vector<std::string> g_registrations;

BOOL WINAPI recording_registrar(const RAWINPUTDEVICE* devices, UINT count, UINT size) {
    {
        const std::lock_guard<std::mutex> lock(g_lock);
        for (UINT i = 0; i < count; ++i) {
            const char* kind = devices[i].usUsage == 0x06 ? "keyboard" : devices[i].usUsage == 0x02 ? "mouse" : "other";
            g_registrations.push_back(std::string(kind) + ((devices[i].dwFlags & RIDEV_REMOVE) != 0 ? " off" : " on"));
        }
    }
    return RegisterRawInputDevices(devices, count, size);
}

TEST(InputCapture, starts_the_keyboard_first_and_stops_the_mouse_first) {
    g_registrations.clear();
    RawInputListenerConfig keyboard = kKeyboardListener;
    RawInputListenerConfig mouse = kMouseListener;
    keyboard.register_devices = recording_registrar;
    mouse.register_devices = recording_registrar;
    {
        InputCapture capture(keyboard, mouse);
        EXPECT_TRUE(capture.status().keyboard_started);
        EXPECT_TRUE(capture.status().mouse_started);
        const std::lock_guard<std::mutex> lock(g_lock);
        EXPECT_EQ(g_registrations, (std::vector<std::string>{"keyboard on", "mouse on"}));
    }
    const std::lock_guard<std::mutex> lock(g_lock);
    EXPECT_EQ(g_registrations, (std::vector<std::string>{"keyboard on", "mouse on", "mouse off", "keyboard off"}));
}

}  // namespace
}  // namespace vantrel

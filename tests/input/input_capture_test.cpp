// The program's listener as start-up makes it: both kinds registered in one call to its window
// and removed together when the capture ends; a refused registration leaves it not started.
#include "input/input_capture.h"

#include <gtest/gtest.h>

#include <mutex>
#include <string>
#include <vector>

namespace vantrel {
namespace {

std::mutex g_lock;
std::vector<std::string> g_registrations;  // one line per call
bool g_refuse = false;

// Logs each call, then either fails as the system would, with an error code set, or passes the
// call on so that the devices really are registered. The refusal flag is copied under the lock,
// which is released before the system call.
BOOL WINAPI recording_registrar(const RAWINPUTDEVICE* devices, UINT count, UINT size) {
    bool refuse = false;
    {
        const std::lock_guard<std::mutex> lock(g_lock);
        refuse = g_refuse;
        // The first device's flags decide the prefix for the whole call. Usages 0x06 and 0x02
        // without RIDEV_REMOVE give "on: keyboard mouse".
        std::string call = count > 0 && (devices[0].dwFlags & RIDEV_REMOVE) != 0 ? "off:" : "on:";
        for (UINT i = 0; i < count; ++i) {
            call += devices[i].usUsage == 0x06 ? " keyboard" : devices[i].usUsage == 0x02 ? " mouse" : " other";
        }
        g_registrations.push_back(call);
    }
    if (refuse) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    return RegisterRawInputDevices(devices, count, size);
}

// Returns a copy made under the lock, so the caller can compare it while further calls are logged.
std::vector<std::string> registrations() {
    const std::lock_guard<std::mutex> lock(g_lock);
    return g_registrations;
}

TEST(InputCapture, registers_keyboard_and_mouse_together_and_removes_them_together) {
    struct Case {
        const char* what;
        bool refuse;
        bool started;
        std::vector<std::string> while_running;
        std::vector<std::string> after;
    };
    // A refused registration leaves nothing to remove, so its row expects no "off:" line even
    // after the capture has ended.
    const Case cases[] = {
        {"granted", false, true, {"on: keyboard mouse"}, {"on: keyboard mouse", "off: keyboard mouse"}},
        {"refused", true, false, {"on: keyboard mouse"}, {"on: keyboard mouse"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        {
            const std::lock_guard<std::mutex> lock(g_lock);
            g_registrations.clear();
            g_refuse = c.refuse;
        }
        RawInputListenerConfig config = kInputListener;
        config.register_devices = recording_registrar;
        {
            // The inner scope destroys the capture before the last check, which needs the removal
            // to be logged already.
            const InputCapture capture(config);
            EXPECT_EQ(capture.status().started, c.started);
            EXPECT_EQ(registrations(), c.while_running);
        }
        EXPECT_EQ(registrations(), c.after);
    }
}

}  // namespace
}  // namespace vantrel

// The program's own message loop, on the process-wide stop request, recording state and hand-off,
// with the sounds it plays observed where they leave the program: the MessageBeep import.
// Its own executable, since other shell tests set the process-wide stop request for good.
#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <vector>

#include "app/app_test_support.h"
#include "app/settings_model.h"
#include "app/startup.h"
#include "app/stop_request.h"
#include "core/recording.h"
#include "core/settings.h"
#include "input/process_wide_handoff.h"
#include "support/import_patch.h"

namespace vantrel {
namespace {

std::vector<UINT> g_beeps;

BOOL WINAPI record_message_beep(UINT type) {
    g_beeps.push_back(type);
    return TRUE;
}

// Pushes the key presses, then lets the program's loop take one message and the quit.
int run_with_keys(HWND hwnd, const SettingsModel& settings, std::initializer_list<KeyEvent> keys) {
    for (const KeyEvent& key : keys) process_wide_input_handoff().stream.push_key(0, key);
    PostMessageW(hwnd, WM_APP, 0, 0);  // WM_QUIT alone would end the loop before any step
    PostThreadMessageW(GetCurrentThreadId(), WM_QUIT, 0, 0);
    return run_message_loop(hwnd, settings);
}

TEST(ProgramLoop, plays_the_start_and_the_stop_sound_through_message_beep) {
    const test_support::ImportPatch patch("user32.dll", "MessageBeep", reinterpret_cast<void*>(&record_message_beep));
    ASSERT_TRUE(patch.active());
    ASSERT_FALSE(process_stop_request().stop_requested());
    SettingsModel settings = make_settings_model(default_settings());
    const HWND hwnd = create_main_window(GetModuleHandleW(nullptr), &settings);
    ASSERT_NE(hwnd, nullptr);
    testing::pump_pending();
    g_beeps.clear();

    const KeyEvent f1{0x70, 0x3B, 0, 1};
    EXPECT_EQ(run_with_keys(hwnd, settings, {f1}), 0);
    EXPECT_TRUE(process_recording_state().recording);
    EXPECT_EQ(g_beeps, std::vector<UINT>{0x40});  // MB_ICONASTERISK
    EXPECT_EQ(run_with_keys(hwnd, settings, {f1}), 0);
    EXPECT_FALSE(process_recording_state().recording);
    EXPECT_EQ(g_beeps, (std::vector<UINT>{0x40, 0x10}));  // then MB_ICONHAND

    DestroyWindow(hwnd);
    testing::pump_pending();
}

}  // namespace
}  // namespace vantrel

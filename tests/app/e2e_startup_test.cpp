// The real vantrel.exe under Wine: what it reads and writes in config.ini at start-up, on menu
// commands and at each way of ending it.
#include "app/e2e_support.h"

namespace vantrel::e2e {
namespace {

TEST_F(EndToEnd, first_start_writes_the_104_byte_default_config_before_the_window_exists) {
    Vantrel app;
    const HWND hwnd = app.wait_for_main_window();
    ASSERT_NE(hwnd, nullptr);
    // Read the moment the window exists: the file was written before window creation began (the
    // session file is opened after it).
    EXPECT_EQ(read_config(), std::string(kDefaultConfig));
    EXPECT_EQ(std::string(kDefaultConfig).size(), 104u);
    PostMessageW(hwnd, WM_CLOSE, 0, 0);
    EXPECT_EQ(app.wait_for_exit(), 0u);
    EXPECT_EQ(read_config(), std::string(kDefaultConfig));
    EXPECT_EQ(config_folder_names(), kKeptFiles);
}

TEST_F(EndToEnd, config_with_one_invalid_value_is_replaced_by_the_defaults) {
    write_config(
        "reference_dpi = 0\r\nunit = mm\r\ncalibration_distance_cm = 20\r\nmode = calibration\r\nrecording_key = 0x71\r\n");
    Vantrel app;
    const HWND hwnd = app.wait_for_main_window();
    ASSERT_NE(hwnd, nullptr);
    EXPECT_EQ(read_config(), std::string(kDefaultConfig));
    PostMessageW(hwnd, WM_CLOSE, 0, 0);
    EXPECT_EQ(app.wait_for_exit(), 0u);
    EXPECT_EQ(read_config(), std::string(kDefaultConfig));
}

TEST_F(EndToEnd, menu_commands_change_the_settings_saved_at_exit_in_canonical_form) {
    const std::string hand_written =
        "unit=inch\nmode = measurement\n\treference_dpi = 0800 \nfavourite_colour = blue\n"
        "calibration_distance_cm=0020\nrecording_key = 112\n";
    write_config(hand_written);
    Vantrel app;
    const HWND hwnd = app.wait_for_main_window();
    ASSERT_NE(hwnd, nullptr);
    EXPECT_EQ(read_config(), hand_written);  // a valid file is not written at start
    for (const WORD command : {901, 1005, 1100, 1122, 1101, 1100}) {
        PostMessageW(hwnd, WM_COMMAND, MAKEWPARAM(command, 0), 0);
    }
    PostMessageW(hwnd, WM_CLOSE, 0, 0);
    EXPECT_EQ(app.wait_for_exit(), 0u);
    EXPECT_EQ(read_config(), std::string("reference_dpi = 3200\r\nunit = raw\r\ncalibration_distance_cm = 50\r\n"
                                         "mode = calibration\r\nrecording_key = 0x70\r\n"));
}

TEST_F(EndToEnd, exit_the_close_box_and_alt_f4_end_with_code_0_and_save_the_settings) {
    enum class Way { exit_command, close_box, alt_f4 };
    for (const Way way : {Way::exit_command, Way::close_box, Way::alt_f4}) {
        SCOPED_TRACE(static_cast<int>(way));
        remove_config_folder();
        Vantrel app;
        const HWND hwnd = app.wait_until_shown();
        ASSERT_NE(hwnd, nullptr);
        PostMessageW(hwnd, WM_COMMAND, MAKEWPARAM(1102, 0), 0);  // mm, in memory only
        // Edited by hand while the program runs: the save at exit writes the settings in memory.
        write_config("reference_dpi = 1600\r\nunit = inch\r\ncalibration_distance_cm = 20\r\n"
                     "mode = calibration\r\nrecording_key = 0x71\r\n");
        switch (way) {
        case Way::exit_command:
            PostMessageW(hwnd, WM_COMMAND, MAKEWPARAM(1202, 0), 0);
            break;
        case Way::close_box:
            PostMessageW(hwnd, WM_SYSCOMMAND, SC_CLOSE, 0);
            break;
        case Way::alt_f4:
            SetForegroundWindow(hwnd);
            ASSERT_TRUE(wait_until([&] { return GetForegroundWindow() == hwnd; }, 5000));
            ASSERT_TRUE(xdotool("key alt+F4"));
            break;
        }
        EXPECT_EQ(app.wait_for_exit(), 0u);
        EXPECT_EQ(read_config(), std::string("reference_dpi = 800\r\nunit = mm\r\ncalibration_distance_cm = 10\r\n"
                                             "mode = measurement\r\nrecording_key = 0x70\r\n"));
        EXPECT_EQ(config_folder_names(), kKeptFiles);
    }
}

}  // namespace
}  // namespace vantrel::e2e

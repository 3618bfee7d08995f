// The real vantrel.exe under Wine: a recording made with the recording key and real pointer
// motion from the X server, judged from screenshots.
#include "app/e2e_support.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace vantrel::e2e {
namespace {

// How different the ink of two equally sized boxes is, 0 for the same picture; the best of small
// shifts, since two boxes need not sit on the same sub-pixel phase. Boxes without text (a frame
// not drawn yet, say) never count as the same: the result is then 1.
double ink_difference(const Screenshot& shot, const PixelBox& a, const PixelBox& b) {
    const int width = std::min(a.width, b.width);
    const int height = std::min(a.height, b.height);
    auto ink = [&](int x, int y) {
        const Rgb c = shot.at(x, y);
        return c.r < 0 ? 0 : 255 - (c.r + c.g + c.b) / 3;
    };
    // Text is dark on the white card: a box with text has a good share of strongly inked pixels.
    auto has_text = [&](const PixelBox& box) {
        int dark = 0;
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                dark += ink(box.left + x, box.top + y) > 128 ? 1 : 0;
            }
        }
        const Rgb corner = shot.at(box.left + 1, box.top + 1);
        return dark > width * height / 100 && similar(corner, Rgb{0xFF, 0xFF, 0xFF}, 8);
    };
    if (!has_text(a) || !has_text(b)) {
        return 1.0;
    }
    double best = 1e9;
    for (int dy = -2; dy <= 2; ++dy) {
        for (int dx = -2; dx <= 2; ++dx) {
            double difference = 0.0;
            double total = 0.0;
            for (int y = 2; y < height - 2; ++y) {
                for (int x = 2; x < width - 2; ++x) {
                    const int p = ink(a.left + x, a.top + y);
                    const int q = ink(b.left + x + dx, b.top + y + dy);
                    difference += std::abs(p - q);
                    total += p + q;
                }
            }
            best = std::min(best, total > 0.0 ? difference / total : 0.0);
        }
    }
    return best;
}

// The two lower cards of the calibration view: the calibration distance and the measured one.
struct CalibrationCards {
    PixelBox calibration;
    PixelBox measured;
};

CalibrationCards calibration_cards(const ClientGeometry& g) {
    const CalibrationGeometry c = compute_calibration_geometry(g.page.header);
    return {to_pixels(g, c.calibration_column.value), to_pixels(g, c.measured_column.value)};
}

// The screen where the badge and the two cards are, once no other window is in front of them.
std::optional<Screenshot> capture_cards(HWND hwnd, const ClientGeometry& g, const CalibrationCards& cards,
                                        const std::string& name) {
    if (!wait_until(
            [&] {
                return uncovered(hwnd, {screen_point(g, g.page.badge_dot), centre_of(cards.calibration),
                                        centre_of(cards.measured)});
            },
            kScreenTimeoutMs)) {
        return std::nullopt;
    }
    return take_screenshot(name);
}

// The same text in both boxes reads 0 at the right shift; one glyph in seven that differs
// already reads several hundredths.
constexpr double kSameText = 0.02;
constexpr double kOtherText = 0.3;

TEST_F(EndToEnd, f1_records_a_known_movement_and_f1_stops_with_the_value_kept) {
    // 1000 counts at a reference DPI of 254 are exactly 10 cm: the measured card must then show
    // the very text of the calibration card (10.000 cm); a count more or less would read 9.99x
    // or 10.00x.
    write_config("reference_dpi = 254\r\nunit = cm\r\ncalibration_distance_cm = 10\r\nmode = calibration\r\n"
                 "recording_key = 0x70\r\n");
    Vantrel app;
    const HWND hwnd = app.wait_until_shown();
    ASSERT_NE(hwnd, nullptr);
    const std::optional<ClientGeometry> geometry = client_geometry(hwnd);
    ASSERT_TRUE(geometry.has_value());
    const CalibrationCards cards = calibration_cards(*geometry);
    auto capture = [&](const std::string& name) { return capture_cards(hwnd, *geometry, cards, name); };

    // Screens are polled: a window of another test can be drawn over this one for a while.
    std::optional<Screenshot> shot;
    double before = 0.0;  // 10.000 cm against 0.000 cm
    EXPECT_TRUE(wait_until(
        [&] {
            shot = capture("recording-0-idle");
            before = shot ? ink_difference(*shot, cards.calibration, cards.measured) : 0.0;
            return shot && similar(badge_dot(*shot, *geometry), kBadgeDotIdle) && before > kOtherText &&
                   before < 1.0;  // both cards show a value, and different ones
        },
        kScreenTimeoutMs))
        << "before the recording: " << before;

    // Wine derives the counts it reports from pointer positions, and when some process of the
    // shared session makes it read the pointer while motion is still queued, a stroke can count
    // backwards. A recording spoilt that way is stopped and made again, at most three times; every
    // attempt must still read exactly 10.000 cm to pass.
    bool measured = false;
    double last_difference = 0.0;
    for (int attempt = 1; attempt <= 3 && !measured; ++attempt) {
        SCOPED_TRACE(attempt);
        // To the start of the stroke while idle: Wine may have put the pointer back where it last
        // knew it when the window appeared, and this jump is discarded as idle movement. The
        // stroke then stays clear of the screen's edges, where Wine would clip the motion.
        ASSERT_TRUE(park_pointer(1100, 120));

        // From the key press on, nothing touches the window or asks for the cursor: either can
        // make Wine read the pointer.
        ASSERT_TRUE(xdotool("key F1"));
        ASSERT_TRUE(wait_until(
            [&] {
                shot = capture("recording-1-started");
                return shot && similar(badge_dot(*shot, *geometry), kBadgeDotRecording);
            },
            kScreenTimeoutMs));

        // Ten strokes, a fifth of a second apart.
        std::string strokes;
        for (int i = 0; i < 10; ++i) {
            strokes += " mousemove_relative -- -60 80 sleep 0.2";
        }
        ASSERT_TRUE(xdotool(strokes));
        measured = wait_until(
            [&] {
                shot = capture("recording-2-moved");
                last_difference = shot ? ink_difference(*shot, cards.calibration, cards.measured) : 1.0;
                return last_difference < kSameText;
            },
            10000);
        if (!measured && attempt < 3) {
            ASSERT_TRUE(xdotool("key F1"));
            ASSERT_TRUE(wait_until(
                [&] {
                    shot = capture("recording-spoilt-" + std::to_string(attempt));
                    return shot && similar(badge_dot(*shot, *geometry), kBadgeDotIdle);
                },
                kScreenTimeoutMs));
        }
    }
    ASSERT_TRUE(measured) << "measured card differs from the calibration card: " << last_difference;

    // Stopped, with the measured card reading the calibration card's text.
    const auto stopped_at_ten_cm = [&](const std::string& name) {
        return wait_until(
            [&] {
                shot = capture(name);
                return shot && similar(badge_dot(*shot, *geometry), kBadgeDotIdle) &&
                       ink_difference(*shot, cards.calibration, cards.measured) < kSameText;
            },
            kScreenTimeoutMs);
    };
    ASSERT_TRUE(xdotool("key F1"));
    EXPECT_TRUE(stopped_at_ten_cm("recording-3-stopped")) << "after the stop the measured card reads otherwise";

    // Movement after the stop is not recorded; the result stays.
    ASSERT_TRUE(xdotool("mousemove_relative -- 150 -200"));
    Sleep(500);
    EXPECT_TRUE(stopped_at_ten_cm("recording-4-kept")) << "movement after the stop changed the result";

    PostMessageW(hwnd, WM_CLOSE, 0, 0);
    EXPECT_EQ(app.wait_for_exit(), 0u);
}

// True while the thread of the window runs a menu's modal loop.
bool in_menu_mode(HWND hwnd) {
    GUITHREADINFO info{};
    info.cbSize = sizeof(info);
    return GetGUIThreadInfo(GetWindowThreadProcessId(hwnd, nullptr), &info) && (info.flags & GUI_INMENUMODE) != 0;
}

std::string strokes(int count) {
    std::string text;
    for (int i = 0; i < count; ++i) {
        text += " mousemove_relative -- -60 80 sleep 0.2";
    }
    return text;
}

TEST_F(EndToEnd, a_menu_entered_by_the_keyboard_during_a_recording_loses_no_count) {
    // The menu bar's modal loop holds the message loop up until the menu is left; the recording
    // must keep every count all the same. 1000 counts at 254 DPI: exactly the 10.000 cm of the
    // calibration card, as in the test above.
    struct Case {
        const char* name;
        const char* recording_key;
        const char* start;  // with the pointer idle
        const char* menu;   // after half the strokes; empty when the start key enters the menu
        const char* stop;
        const char* leave;  // what leaves the menu after the stop, if it is still open
    };
    const Case cases[] = {
        {"alt-alt", "0x12", "key alt", "", "key alt", ""},
        {"f1-alt-f1", "0x70", "key F1", "key alt", "key F1", "key Escape"},
        {"f1-f10-f1", "0x70", "key F1", "key F10", "key F1", "key Escape"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        write_config(std::string("reference_dpi = 254\r\nunit = cm\r\ncalibration_distance_cm = 10\r\n") +
                     "mode = calibration\r\nrecording_key = " + c.recording_key + "\r\n");
        Vantrel app;
        const HWND hwnd = app.wait_until_shown();
        ASSERT_NE(hwnd, nullptr);
        const std::optional<ClientGeometry> geometry = client_geometry(hwnd);
        ASSERT_TRUE(geometry.has_value());
        const CalibrationCards cards = calibration_cards(*geometry);
        auto capture = [&](const std::string& name) { return capture_cards(hwnd, *geometry, cards, name); };
        // The menu keys reach the window's menu bar only while it has the keyboard.
        SetForegroundWindow(hwnd);
        ASSERT_TRUE(wait_until([&] { return GetForegroundWindow() == hwnd; }, 10000));

        // Retried as in the test above, for strokes Wine spoils; each attempt must be exact.
        bool measured = false;
        double last_difference = 0.0;
        std::optional<Screenshot> shot;
        for (int attempt = 1; attempt <= 3 && !measured; ++attempt) {
            SCOPED_TRACE(attempt);
            ASSERT_TRUE(park_pointer(1100, 120));

            ASSERT_TRUE(xdotool(c.start));
            if (*c.menu == '\0') {
                ASSERT_TRUE(wait_until([&] { return in_menu_mode(hwnd); }, 5000)) << "the start key opened no menu";
                ASSERT_TRUE(xdotool(strokes(10)));
            } else {
                Sleep(300);
                ASSERT_TRUE(xdotool(strokes(5)));
                ASSERT_TRUE(xdotool(c.menu));
                ASSERT_TRUE(wait_until([&] { return in_menu_mode(hwnd); }, 5000)) << "no menu entered";
                ASSERT_TRUE(xdotool(strokes(5)));
            }
            Sleep(300);  // a few frame ticks, so the last stroke is taken before the stop
            ASSERT_TRUE(xdotool(c.stop));
            if (*c.leave != '\0') {
                Sleep(300);
                ASSERT_TRUE(in_menu_mode(hwnd)) << "the menu closed before it was left";
                ASSERT_TRUE(xdotool(c.leave));
            }
            ASSERT_TRUE(wait_until([&] { return !in_menu_mode(hwnd); }, 5000)) << "the menu stayed open";

            measured = wait_until(
                [&] {
                    shot = capture(std::string("menu-recording-") + c.name);
                    last_difference = shot ? ink_difference(*shot, cards.calibration, cards.measured) : 1.0;
                    return shot && similar(badge_dot(*shot, *geometry), kBadgeDotIdle) &&
                           last_difference < kSameText;
                },
                10000);
            if (!measured && shot && similar(badge_dot(*shot, *geometry), kBadgeDotRecording)) {
                // The stop press was lost: stop, and leave a menu that press may have opened.
                ASSERT_TRUE(xdotool(c.stop));
                Sleep(300);
                if (in_menu_mode(hwnd)) {
                    ASSERT_TRUE(xdotool("key Escape"));
                }
            }
        }
        EXPECT_TRUE(measured) << "measured card differs from the calibration card: " << last_difference;

        PostMessageW(hwnd, WM_CLOSE, 0, 0);
        EXPECT_EQ(app.wait_for_exit(), 0u);
    }
}

}  // namespace
}  // namespace vantrel::e2e

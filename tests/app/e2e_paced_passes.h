// Passes made with paced pointer motion under Wine, over a window of the test (where Wine hands
// reports over about as they were sent, not merged as over the program's own window), with an
// independent listener in the test that hears what each pass got.
#pragma once

#include "app/e2e_support.h"

#include <wrl/client.h>

#include <optional>
#include <string>

#include "app/e2e_raw_listener.h"
#include "app/e2e_screen_reader.h"
#include "support/front_window.h"

namespace vantrel::e2e {

using Microsoft::WRL::ComPtr;
using test_support::pump_until;

inline constexpr DWORD kStepTimeoutMs = 10000;

// 125 Hz: slow enough that Wine merging the reports a late thread let pile up (about 40 ms on a
// loaded machine) stays well under the spike factor.
inline constexpr char kPace[] = "0.008";

// A chain of paced relative moves for one xdotool process, and where it ends.
struct Stroke {
    std::string chain;
    Totals sent;

    Stroke& then(int count, int dx, int dy) {
        for (int i = 0; i < count; ++i) {
            chain += " mousemove_relative -- " + std::to_string(dx) + " " + std::to_string(dy) + " sleep " + kPace;
        }
        sent.dx += static_cast<std::int64_t>(count) * dx;
        sent.dy += static_cast<std::int64_t>(count) * dy;
        return *this;
    }
    Stroke& hold(const char* seconds) {
        chain += std::string(" sleep ") + seconds;
        return *this;
    }
};

class PacedPasses : public EndToEnd {
protected:
    void SetUp() override {
        EndToEnd::SetUp();
        ASSERT_TRUE(apartment_.joined());
        ASSERT_TRUE(listener_.listening());
        write_config(kRawCountsConfig);
        app_.emplace();
        hwnd_ = app_->wait_until_shown();
        ASSERT_NE(hwnd_, nullptr);
        program_ = client_object(hwnd_);
        ASSERT_NE(program_, nullptr);
        // A game's stand-in over the whole screen, in front: the motion is handed over by this
        // process's thread, which pumps whenever it waits.
        front_.emplace(L"VantrelPacedFront", RECT{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)},
                       static_cast<HBRUSH>(GetStockObject(DKGRAY_BRUSH)));
        ASSERT_TRUE(pump_until([&] { return GetForegroundWindow() == front_->get(); }, kStepTimeoutMs));
    }

    bool shows_recording(bool on) const { return badge_reads(*program_.Get(), on, kStepTimeoutMs); }

    // From `start`, the start press, the stroke, the stop press; what the listener heard between.
    ListenerStretch record(POINT start, const Stroke& stroke) {
        const ListenerStretch heard = record_moved(start, [&] { EXPECT_TRUE(xdotool(stroke.chain + " sleep 0.1")); });
        EXPECT_EQ(heard.totals.dx, stroke.sent.dx) << "the stroke stayed inside the screen";
        EXPECT_EQ(heard.totals.dy, stroke.sent.dy);
        return heard;
    }

    // From `start`, the start press, whatever `move` sends, the stop press; what the listener heard
    // between.
    template <class Move>
    ListenerStretch record_moved(POINT start, Move&& move) {
        EXPECT_TRUE(park_pointer(start.x, start.y));
        const int presses = listener_.presses();
        EXPECT_TRUE(xdotool("key F1"));
        EXPECT_TRUE(shows_recording(true));
        EXPECT_TRUE(pump_until([&] { return listener_.presses() == presses + 1; }, kStepTimeoutMs));
        move();
        EXPECT_TRUE(xdotool("key F1"));
        EXPECT_TRUE(pump_until([&] { return listener_.presses() == presses + 2; }, kStepTimeoutMs));
        EXPECT_TRUE(shows_recording(false));
        return listener_.after(presses + 1);
    }

    void close_program() {
        EXPECT_EQ(listener_.failed_reads(), 0);
        PostMessageW(hwnd_, WM_CLOSE, 0, 0);
        EXPECT_EQ(app_->wait_for_exit(), 0u);
    }

    const ClientApartment apartment_;
    const IndependentListener listener_;
    std::optional<Vantrel> app_;
    HWND hwnd_ = nullptr;
    ComPtr<IAccessible> program_;
    std::optional<test_support::FrontWindow> front_;
};

}  // namespace vantrel::e2e

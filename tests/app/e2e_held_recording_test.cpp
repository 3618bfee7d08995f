// The real vantrel.exe under Wine against an independent raw-input listener in this process:
// what the listener saw between the two presses of the recording key is what the program shows
// and keeps as the pass, also when the program's UI thread is held while the movement and the
// stop press arrive (as a game at full load in front starves it), and when a brisk move over
// the program's own window ends just before the stop press. Seven tries of each in one run;
// every one must agree exactly.
#include "app/e2e_support.h"

#include <wrl/client.h>

#include <optional>

#include "app/e2e_raw_listener.h"
#include "app/e2e_remote_list.h"
#include "app/e2e_screen_reader.h"
#include "resources/resource.h"
#include "support/front_window.h"
#include "app/e2e_held_thread.h"
#include "support/handles.h"

namespace vantrel::e2e {
namespace {

using Microsoft::WRL::ComPtr;
using test_support::pump_until;

constexpr int kTries = 7;
constexpr DWORD kStepTimeoutMs = 10000;

// The program as a screen reader in this process reads it.
class ProgramView {
public:
    explicit ProgramView(HWND hwnd) : client_(client_object(hwnd)) {}
    bool readable() const { return client_ != nullptr; }
    std::wstring x() const { return name_of(*client_.Get(), 2); }
    std::wstring y() const { return name_of(*client_.Get(), 3); }
    bool shows_recording(bool on) const { return badge_reads(*client_.Get(), on, kStepTimeoutMs); }

private:
    ComPtr<IAccessible> client_;
};

// The program's values after a try against what the listener saw between its presses.
void expect_shown(const ProgramView& view, const Totals& seen) {
    EXPECT_NE(seen.dx, 0) << "the listener saw the movement";
    EXPECT_EQ(view.x(), L"X / HORIZONTAL, " + counts_text(seen.dx)) << "the listener saw " << seen.dx;
    EXPECT_EQ(view.y(), L"Y / VERTICAL, " + counts_text(seen.dy)) << "the listener saw " << seen.dy;
}

// One pass per try, newest first in the Results list, each with the listener's totals.
void expect_passes(HWND hwnd, DWORD process_id, const std::vector<Totals>& tries) {
    const HWND dialog = open_results(process_id, hwnd);
    ASSERT_NE(dialog, nullptr) << describe_windows(process_id);
    const RemoteList list(GetDlgItem(dialog, IDC_RESULTS_LIST), process_id);
    ASSERT_TRUE(list.valid());
    ASSERT_EQ(list.count(), static_cast<int>(tries.size()));
    for (std::size_t i = 0; i < tries.size(); ++i) {
        SCOPED_TRACE(i + 1);
        const int row = static_cast<int>(tries.size() - 1 - i);
        EXPECT_EQ(list.cell(row, 0), std::to_wstring(i + 1));
        EXPECT_EQ(list.cell(row, 2), counts_text(tries[i].dx));
        EXPECT_EQ(list.cell(row, 3), counts_text(tries[i].dy));
    }
}

// `count` relative moves of (dx, dy), `pause` apart (an xdotool sleep argument).
std::string moves(int count, int dx, int dy, const char* pause) {
    std::string text;
    for (int i = 0; i < count; ++i) {
        text += " mousemove_relative -- " + std::to_string(dx) + " " + std::to_string(dy) + " sleep " + pause;
    }
    return text;
}

// Each test starts the program with raw counts as its unit, reads it as a screen reader does
// and listens beside it.
class HeldRecording : public EndToEnd {
protected:
    void SetUp() override {
        EndToEnd::SetUp();
        ASSERT_TRUE(apartment_.joined());
        write_config(kRawCountsConfig);
        app_.emplace();
        hwnd_ = app_->wait_until_shown();
        ASSERT_NE(hwnd_, nullptr);
        view_.emplace(hwnd_);
        ASSERT_TRUE(view_->readable());
        ASSERT_TRUE(listener_.listening());
    }

    // Seven recordings from `park`: the start press, then `move_and_stop(attempt, stop_press)`
    // sends the movement and the stop press, the listener's press number `stop_press`. After each the program's values, at the end its passes,
    // must be what the listener saw between the presses.
    template <class MoveAndStop>
    void record_tries(POINT park, MoveAndStop&& move_and_stop) {
        std::vector<Totals> tries;
        for (int attempt = 1; attempt <= kTries; ++attempt) {
            SCOPED_TRACE(attempt);
            ASSERT_TRUE(park_pointer(park.x, park.y));
            const int presses = listener_.presses();
            ASSERT_TRUE(xdotool("key F1"));
            ASSERT_TRUE(view_->shows_recording(true));
            ASSERT_TRUE(pump_until([&] { return listener_.presses() == presses + 1; }, kStepTimeoutMs));
            move_and_stop(attempt, presses + 2);
            if (HasFatalFailure()) return;
            ASSERT_TRUE(pump_until([&] { return listener_.presses() == presses + 2; }, kStepTimeoutMs));
            ASSERT_TRUE(view_->shows_recording(false));
            const Totals seen = listener_.after_press(presses + 1);
            expect_shown(*view_, seen);
            tries.push_back(seen);
        }
        EXPECT_EQ(listener_.failed_reads(), 0);
        expect_passes(hwnd_, app_->id(), tries);

        PostMessageW(hwnd_, WM_CLOSE, 0, 0);
        EXPECT_EQ(app_->wait_for_exit(), 0u);
    }

    const ClientApartment apartment_;
    std::optional<Vantrel> app_;
    HWND hwnd_ = nullptr;
    std::optional<ProgramView> view_;
    const IndependentListener listener_;
};

TEST_F(HeldRecording, a_ui_thread_held_while_the_movement_and_the_stop_press_arrive_keeps_every_count) {
    const DWORD ui_thread = GetWindowThreadProcessId(hwnd_, nullptr);
    const test_support::FrontWindow game(L"VantrelGameStandIn",
                                         RECT{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)},
                                         static_cast<HBRUSH>(GetStockObject(DKGRAY_BRUSH)));
    ASSERT_TRUE(pump_until([&] { return GetForegroundWindow() == game.get(); }, kStepTimeoutMs));
    // Over the game's stand-in, which takes the keys too: this process hands both over.
    record_tries(POINT{700, 500}, [&](int attempt, int stop_press) {
        // Held for 2.5 s: the movement, about (300, -40), and the stop press all arrive
        // meanwhile. Nothing may ask the program anything until it runs again.
        const HeldThread held(ui_thread);
        ASSERT_TRUE(held.held());
        const ULONGLONG since = GetTickCount64();
        ASSERT_TRUE(xdotool(moves(10, 30 + attempt, -4, "0.05") + " key F1"));
        EXPECT_TRUE(pump_until([&] { return listener_.presses() == stop_press; }, 2000))
            << "the stop press came while the program was held";
        pump_until([&] { return GetTickCount64() - since >= 2500; }, 5000);
    });
}

TEST_F(HeldRecording, a_brisk_move_over_the_program_ending_just_before_the_stop_press_is_kept_whole) {
    SetForegroundWindow(hwnd_);
    ASSERT_TRUE(pump_until([&] { return GetForegroundWindow() == hwnd_; }, kStepTimeoutMs));
    // Over the program's window at its default size: Wine hands motion over through its UI
    // thread, bunched with the key.
    RECT client{};
    ASSERT_TRUE(GetClientRect(hwnd_, &client));
    ASSERT_GE(client.right, 600);
    POINT start{200, client.bottom / 2};
    ASSERT_TRUE(ClientToScreen(hwnd_, &start));
    record_tries(start, [](int attempt, int) {
        // About (200 to 280, -40) in a fifth of a second or so, the stop press 0.2 s after.
        ASSERT_TRUE(xdotool(moves(40, 5 + attempt % 3, -1, "0.005") + " sleep 0.2 key F1"));
    });
}

}  // namespace
}  // namespace vantrel::e2e

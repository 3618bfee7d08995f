// The real vantrel.exe under Wine read from a second process as a screen reader reads it: the
// client object and its children through AccessibleObjectFromWindow, the start, stop and
// mode-switch events through an out-of-context event hook.
#include "app/e2e_support.h"

#include <wrl/client.h>

#include <vector>

#include "app/e2e_screen_reader.h"
#include "app/settings_model.h"

namespace vantrel::e2e {
namespace {

using Microsoft::WRL::ComPtr;

struct HeardEvent {
    DWORD event;
    LONG child;
};

// Events for the client object of one window; the hook's thread must pump messages to get them.
std::vector<HeardEvent>* g_heard = nullptr;
HWND g_watched = nullptr;

void CALLBACK on_event(HWINEVENTHOOK, DWORD event, HWND hwnd, LONG object, LONG child, DWORD, DWORD) {
    if (g_heard != nullptr && hwnd == g_watched && object == OBJID_CLIENT) {
        g_heard->push_back(HeardEvent{event, child});
    }
}

class EventHook {
public:
    EventHook(HWND hwnd, DWORD process_id) {
        g_heard = &heard_;
        g_watched = hwnd;
        hook_ = SetWinEventHook(EVENT_OBJECT_REORDER, EVENT_OBJECT_NAMECHANGE, nullptr, on_event, process_id, 0,
                                WINEVENT_OUTOFCONTEXT);
    }
    ~EventHook() {
        if (hook_ != nullptr) {
            UnhookWinEvent(hook_);
        }
        g_heard = nullptr;
        g_watched = nullptr;
    }
    EventHook(const EventHook&) = delete;
    EventHook& operator=(const EventHook&) = delete;

    bool installed() const { return hook_ != nullptr; }
    // The program's own events about its children and its reordering, in order; the system's
    // focus events for the window itself (child 0) are left out.
    std::vector<HeardEvent> ours() const {
        std::vector<HeardEvent> out;
        for (const HeardEvent& e : heard_) {
            const bool about_child = (e.event == EVENT_OBJECT_FOCUS || e.event == EVENT_OBJECT_NAMECHANGE) &&
                                     e.child > 0;
            const bool reorder = e.event == EVENT_OBJECT_REORDER && e.child == CHILDID_SELF;
            if (about_child || reorder) {
                out.push_back(e);
            }
        }
        return out;
    }

private:
    std::vector<HeardEvent> heard_;
    HWINEVENTHOOK hook_ = nullptr;
};

// wait_until that also delivers the hook's events to this thread.
template <typename Condition>
bool pump_until(Condition condition, DWORD timeout_ms) {
    return wait_until(
        [&] {
            MSG msg;
            while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
                DispatchMessageW(&msg);
            }
            return condition();
        },
        timeout_ms);
}

LONG focused_child(IAccessible& object) {
    VARIANT v;
    VariantInit(&v);
    if (object.get_accFocus(&v) != S_OK || v.vt != VT_I4) {
        return -1;
    }
    return v.lVal;
}

std::string describe(const std::vector<std::wstring>& names) {
    std::string text;
    for (const std::wstring& n : names) {
        text += "\n  " + narrow(n);
    }
    return text;
}

std::vector<HeardEvent> events_from(const std::vector<HeardEvent>& all, std::size_t first) {
    return std::vector<HeardEvent>(all.begin() + static_cast<std::ptrdiff_t>(std::min(first, all.size())),
                                   all.end());
}

bool same_events(const std::vector<HeardEvent>& a, const std::vector<HeardEvent>& b) {
    if (a.size() != b.size()) {
        return false;
    }
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (a[i].event != b[i].event || a[i].child != b[i].child) {
            return false;
        }
    }
    return true;
}

std::string describe(const std::vector<HeardEvent>& events) {
    std::string text;
    for (const HeardEvent& e : events) {
        text += " " + std::to_string(e.event - EVENT_OBJECT_CREATE) + "/" + std::to_string(e.child);
    }
    return text.empty() ? " none" : text;
}

const std::wstring kHint = L"Start / stop recording. Starting a new recording resets the measurement.";

class ScreenReader : public EndToEnd {
protected:
    ClientApartment apartment_;
};

TEST_F(ScreenReader, reads_every_value_before_during_and_after_a_recording_and_after_a_mode_switch) {
    ASSERT_TRUE(apartment_.joined());
    write_config(kDefaultConfig);
    Vantrel app;
    const HWND hwnd = app.wait_until_shown();
    ASSERT_NE(hwnd, nullptr) << describe_windows(app.id());
    if (GetForegroundWindow() != hwnd) {
        SetForegroundWindow(hwnd);
    }
    ASSERT_TRUE(wait_until([&] { return GetForegroundWindow() == hwnd; }, 5000));

    EventHook hook(hwnd, app.id());
    ASSERT_TRUE(hook.installed());

    const ComPtr<IAccessible> client = client_object(hwnd);
    ASSERT_NE(client, nullptr);

    // Before: the client object named by the view, its children as drawn.
    EXPECT_EQ(role_of(*client.Get(), CHILDID_SELF), ROLE_SYSTEM_CLIENT);
    EXPECT_EQ(role_of(*client.Get(), 2), ROLE_SYSTEM_STATICTEXT);
    EXPECT_EQ(name_of(*client.Get(), CHILDID_SELF), L"Mouse Sensitivity Meter");
    const std::vector<std::wstring> idle{L"Recording OFF",      L"X / HORIZONTAL, 0.000 cm",
                                         L"Y / VERTICAL, 0.000 cm", L"REFERENCE DPI, 800",
                                         L"OUTPUT UNIT, cm",    L"Recording key, F1",
                                         kHint};
    std::vector<std::wstring> names = child_names(*client.Get());
    EXPECT_EQ(names, idle) << describe(names);

    // Where the badge is drawn, in screen pixels; the point at its centre hits it, and reading
    // order goes from it to the X value.
    const std::optional<ClientGeometry> geometry = client_geometry(hwnd);
    ASSERT_TRUE(geometry.has_value());
    expect_child_drawn_at(*client.Get(), 1, to_pixels(*geometry, geometry->page.header.badge));
    VARIANT next;
    VariantInit(&next);
    ASSERT_EQ(client->accNavigate(NAVDIR_NEXT, child_id(1), &next), S_OK);
    EXPECT_EQ(next.lVal, 2);

    // Start: the badge takes the focus and is renamed.
    ASSERT_TRUE(park_pointer(1100, 120));
    const std::size_t before_start = hook.ours().size();
    ASSERT_TRUE(xdotool("key F1"));
    const std::vector<HeardEvent> start_events{{EVENT_OBJECT_FOCUS, 1}, {EVENT_OBJECT_NAMECHANGE, 1}};
    EXPECT_TRUE(pump_until([&] { return events_from(hook.ours(), before_start).size() >= 2; }, 10000));
    EXPECT_TRUE(same_events(events_from(hook.ours(), before_start), start_events))
        << describe(events_from(hook.ours(), before_start));
    EXPECT_EQ(name_of(*client.Get(), 1), L"Recording ON");
    EXPECT_EQ(focused_child(*client.Get()), 1);

    // During: 600 counts to the right are 0.75 inch at 800 DPI. The values follow, silently.
    std::string strokes;
    for (int i = 0; i < 10; ++i) {
        strokes += " mousemove_relative -- -60 0 sleep 0.05";
    }
    ASSERT_TRUE(xdotool(strokes));
    EXPECT_TRUE(pump_until([&] { return name_of(*client.Get(), 2) == L"X / HORIZONTAL, -1.905 cm"; }, 10000))
        << narrow(name_of(*client.Get(), 2));
    EXPECT_EQ(name_of(*client.Get(), 3), L"Y / VERTICAL, 0.000 cm");
    EXPECT_TRUE(same_events(events_from(hook.ours(), before_start), start_events))
        << "values changing during a recording raised" << describe(events_from(hook.ours(), before_start));

    // Stop: the X value takes the focus, and every value is renamed once; the first pass adds
    // the summary line: the child list is reordered and the new child named.
    const std::size_t before_stop = hook.ours().size();
    ASSERT_TRUE(xdotool("key F1"));
    const std::vector<HeardEvent> stop_events{{EVENT_OBJECT_FOCUS, 2},
                                              {EVENT_OBJECT_NAMECHANGE, 2},
                                              {EVENT_OBJECT_NAMECHANGE, 3},
                                              {EVENT_OBJECT_NAMECHANGE, 4},
                                              {EVENT_OBJECT_NAMECHANGE, 5},
                                              {EVENT_OBJECT_REORDER, CHILDID_SELF},
                                              {EVENT_OBJECT_NAMECHANGE, 8}};
    EXPECT_TRUE(pump_until([&] { return events_from(hook.ours(), before_stop).size() >= 7; }, 10000));
    EXPECT_TRUE(same_events(events_from(hook.ours(), before_stop), stop_events))
        << describe(events_from(hook.ours(), before_stop));
    EXPECT_EQ(focused_child(*client.Get()), 2);
    names = child_names(*client.Get());
    // The recording is now a pass: its summary line, drawn at the end of the hint's title row,
    // is the last child, read from where it is drawn.
    const std::vector<std::wstring> after{L"Recording OFF",       L"X / HORIZONTAL, -1.905 cm",
                                          L"Y / VERTICAL, 0.000 cm", L"REFERENCE DPI, 800",
                                          L"OUTPUT UNIT, cm",     L"Recording key, F1",
                                          kHint,                  L"1 pass \u00b7 X -1.905 cm"};
    EXPECT_EQ(names, after) << describe(names);
    const PixelBox row = to_pixels(*geometry, geometry->page.hint_heading);
    const std::optional<PixelBox> summary = location_of(*client.Get(), 8);
    ASSERT_TRUE(summary.has_value());
    EXPECT_NEAR(summary->left + summary->width, row.left + row.width, 2);
    EXPECT_NEAR(summary->top, row.top, 1);
    EXPECT_GT(summary->width, 40);
    EXPECT_GT(summary->height, 10);
    EXPECT_EQ(child_at(*client.Get(), centre_of(*summary)), 8);

    // Mode switch: the client object is reordered and names the calibration view, which has no
    // passes and so no summary line.
    const std::size_t before_switch = hook.ours().size();
    ASSERT_TRUE(PostMessageW(hwnd, WM_COMMAND, CMD_MODE_CALIBRATION, 0));
    EXPECT_TRUE(pump_until(
        [&] {
            const std::vector<HeardEvent> heard = events_from(hook.ours(), before_switch);
            return !heard.empty();
        },
        10000));
    EXPECT_TRUE(same_events(events_from(hook.ours(), before_switch), {{EVENT_OBJECT_REORDER, CHILDID_SELF}}))
        << describe(events_from(hook.ours(), before_switch));
    EXPECT_EQ(name_of(*client.Get(), CHILDID_SELF), L"Mouse DPI Calibration");
    names = child_names(*client.Get());
    const std::vector<std::wstring> calibration{L"Recording OFF",
                                                L"CALIBRATED DPI, 152.40 DPI",
                                                L"CALIBRATION DISTANCE, 10.000 cm",
                                                L"MEASURED DISTANCE, 1.905 cm",
                                                L"Recording key, F1",
                                                kHint};
    EXPECT_EQ(names, calibration) << describe(names);

    PostMessageW(hwnd, WM_CLOSE, 0, 0);
    EXPECT_EQ(app.wait_for_exit(), 0u);
    // The program is gone: its object answers no more.
    long count = 0;
    EXPECT_FALSE(SUCCEEDED(client->get_accChildCount(&count)));
}

}  // namespace
}  // namespace vantrel::e2e

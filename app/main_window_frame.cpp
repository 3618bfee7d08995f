// Hands the main window's record to the frame routine. UI thread only.
#include "app/main_window_frame.h"

#include <string_view>

#include "app/main_window_state.h"

namespace vantrel {

// Collects what the main window's record holds and passes it to render_frame, both for the message
// loop and for the window procedure's frame tick. Each path first finds the record through the
// window handle, which is why page_inputs can read the settings unchecked. The paths share
// tick_framed: the tick path draws and sets it, and the loop path clears it on that tick instead
// of drawing again. The key name is a view into the record, a negative length counting as zero.
PageInputs page_inputs(const MainWindowState& state) noexcept {
    const std::size_t key_length = state.key_name_length > 0 ? static_cast<std::size_t>(state.key_name_length) : 0;
    return PageInputs{state.settings->values, std::wstring_view(state.key_name, key_length), state.key_badge_width,
                      summary_line(state)};
}

namespace {

// User data is zeroed at WM_NCDESTROY, so a window that far into its teardown gives null too.
MainWindowState* record_of(HWND main_window) noexcept {
    if (main_window == nullptr || !IsWindow(main_window)) {
        return nullptr;
    }
    auto* state = reinterpret_cast<MainWindowState*>(GetWindowLongPtrW(main_window, GWLP_USERDATA));
    return state != nullptr && state->settings != nullptr ? state : nullptr;
}

void frame(MainWindowState& state, HWND main_window, const MSG& msg, bool dirty, const RecordingState& recording,
           EndDrawFn finish) noexcept {
    const FrameWindow window{main_window, state.hwnd, state.dpi, state.in_size_move, state.minimized,
                             state.needs_redraw, state.graphics};
    render_frame(window, page_inputs(state), msg, dirty, recording, finish);
}

}  // namespace

void render_main_window_frame(HWND main_window, const MSG& msg, bool dirty, const RecordingState& recording,
                              EndDrawFn finish) noexcept {
    MainWindowState* state = record_of(main_window);
    if (state == nullptr) {
        return;
    }
    if (state->tick_framed && msg.hwnd == main_window && msg.message == WM_TIMER && msg.wParam == FRAME_TIMER_ID) {
        // At most one frame a tick: news the loop's step found after it waits for the next.
        state->tick_framed = false;
        // Returning drops the dirty argument, so the news must be kept in the record.
        if (dirty) {
            state->needs_redraw = true;
        }
        return;
    }
    frame(*state, main_window, msg, dirty, recording, finish);
}

void render_tick_frame(HWND main_window, const RecordingState& recording, EndDrawFn finish) noexcept {
    MainWindowState* state = record_of(main_window);
    if (state == nullptr) {
        return;
    }
    MSG tick{};
    tick.hwnd = main_window;
    tick.message = WM_TIMER;
    tick.wParam = FRAME_TIMER_ID;
    // Not dirty, because on_frame_tick has already put the step's news into needs_redraw.
    frame(*state, main_window, tick, false, recording, finish);
    state->tick_framed = true;
}

}  // namespace vantrel

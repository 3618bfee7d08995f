// Hands the main window's record to the frame routine. UI thread only.
#include "app/main_window_frame.h"

#include <string_view>

#include "app/main_window_state.h"

namespace vantrel {

PageInputs page_inputs(const MainWindowState& state) noexcept {
    const std::size_t key_length = state.key_name_length > 0 ? static_cast<std::size_t>(state.key_name_length) : 0;
    return PageInputs{state.settings->values, std::wstring_view(state.key_name, key_length), state.key_badge_width,
                      state.summary.view()};
}

void render_main_window_frame(HWND main_window, const MSG& msg, bool dirty, const RecordingState& recording,
                              EndDrawFn finish) noexcept {
    if (main_window == nullptr || !IsWindow(main_window)) {
        return;
    }
    auto* state = reinterpret_cast<MainWindowState*>(GetWindowLongPtrW(main_window, GWLP_USERDATA));
    if (state == nullptr || state->settings == nullptr) {
        return;
    }
    refresh_pass_summary(*state);
    const FrameWindow window{main_window, state->hwnd, state->dpi, state->in_size_move, state->minimized,
                             state->needs_redraw, state->graphics};
    render_frame(window, page_inputs(*state), msg, dirty, recording, finish);
}

}  // namespace vantrel

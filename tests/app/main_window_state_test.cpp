// The main window's state record and the process-wide stop request.
#include "app/main_window_state.h"

#include <iterator>
#include <memory>
#include <string_view>

#include <windows.h>

#include <gtest/gtest.h>

#include "app/stop_request.h"

namespace vantrel {
namespace {

// These tests drive the state record without a window: first its defaults, then the summary text
// as passes, a recording and a notice change it, then its ownership of the menu. Each of them
// builds a fresh record, so nothing carries over between them. The process-wide stop request at
// the end is different, being shared by the whole process.
TEST(MainWindowState, starts_with_its_initial_values) {
    const auto state = std::make_unique<MainWindowState>();
    EXPECT_EQ(state->hwnd, nullptr);
    EXPECT_EQ(state->about_dialog, nullptr);
    EXPECT_EQ(state->instructions_dialog, nullptr);
    EXPECT_EQ(state->custom_dpi_dialog, nullptr);
    EXPECT_EQ(state->custom_distance_dialog, nullptr);
    EXPECT_FALSE(state->menu);
    EXPECT_FALSE(state->attached);
    EXPECT_FALSE(state->in_size_move);
    EXPECT_FALSE(state->minimized);
    EXPECT_TRUE(state->needs_redraw);
    EXPECT_EQ(state->dpi, 96u);
    EXPECT_EQ(state->settings, nullptr);
    // The length leaves out the terminator, so it must agree with the name: two for "F1". The
    // width of 48 is the floor that key_badge_width_for gives for any text up to 24 wide.
    EXPECT_EQ(std::wstring_view(state->key_name), L"F1");
    EXPECT_EQ(state->key_name_length, 2);
    EXPECT_EQ(std::size(state->key_name), 64u);
    EXPECT_EQ(state->key_badge_width, 48.0f);

    EXPECT_FALSE(state->graphics.modules.loaded());
    EXPECT_FALSE(state->graphics.d2d_factory);
    EXPECT_FALSE(state->graphics.dwrite_factory);
    EXPECT_FALSE(state->graphics.title_format);
    EXPECT_FALSE(state->graphics.hint_body_format);
    EXPECT_FALSE(state->graphics.device.render_target);
    EXPECT_FALSE(state->graphics.device.card_fill_brush);
    EXPECT_FALSE(state->graphics.device.badge_text_brush);
    // An empty cache has to be consistent in all its parts: no layout, length 0 and a terminator
    // in the first place, so its text already reads as an empty string.
    for (const ValueLayoutCache* cache : {&state->graphics.measurement_values[0], &state->graphics.measurement_values[1],
                                          &state->graphics.calibration_values[0], &state->graphics.calibration_values[1]}) {
        EXPECT_FALSE(cache->layout);
        EXPECT_EQ(cache->length, 0u);
        EXPECT_EQ(cache->text[0], L'\0');
        EXPECT_EQ(cache->max_width, 0.0f);
        EXPECT_EQ(cache->max_height, 0.0f);
    }
    EXPECT_FALSE(state->graphics.dpi_layout.layout);
    EXPECT_EQ(std::size(state->graphics.dpi_layout.text), 64u);
    EXPECT_EQ(std::size(state->graphics.measurement_values[0].text), 128u);
}

// After a recording of absolute input alone the summary line says why nothing was kept, until
// the next recording starts; then the passes' summary is back.
TEST(MainWindowState, the_summary_line_explains_a_recording_of_absolute_input_alone) {
    // The state only borrows the settings and the recording declared after it. Both are destroyed
    // before it, so its destructor must not reach through those pointers.
    const auto state = std::make_unique<MainWindowState>();
    SettingsModel settings = make_settings_model(default_settings());
    settings.values.mode = MeasureMode::measurement;
    state->settings = &settings;
    const auto recording = std::make_unique<RecordingState>();
    state->step.recording = recording.get();
    Pass pass;
    pass.total_x = 800.0;
    pass.length = 800.0;
    pass.devices = 0b1;
    state->session.store().add(pass);

    // A copy of its own keeps the first text for the comparison at the end, after the state has
    // changed twice. The search from position 0 accepts "1 pass" only as a prefix.
    const std::wstring passes_summary(summary_line(*state));
    EXPECT_EQ(passes_summary.rfind(L"1 pass", 0), 0u) << std::string(passes_summary.begin(), passes_summary.end());

    // One pass is still stored, so the explanation must take precedence over a summary that would
    // otherwise have something to show.
    recording->absolute_seen = true;  // a stopped recording that saw only absolute input
    EXPECT_EQ(summary_line(*state), absolute_input_summary().view());

    recording->absolute_seen = false;
    EXPECT_EQ(std::wstring(summary_line(*state)), passes_summary);
}

// The store full, each new pass makes the oldest leave: the hint card says so the first time only.
TEST(MainWindowState, the_hint_card_says_once_that_the_oldest_pass_left) {
    const auto state = std::make_unique<MainWindowState>();
    SettingsModel settings = make_settings_model(default_settings());
    state->settings = &settings;
    Pass pass;
    pass.total_x = 800.0;
    pass.length = 800.0;
    for (std::size_t i = 0; i < PassStore::kCapacity; ++i) state->session.store().add(pass);
    // Reaching capacity drops nothing. This early call must return false without using up the
    // single notice, or the check after the next pass would fail.
    EXPECT_FALSE(note_store_full(*state)) << "full, but nothing left yet";

    state->session.store().add(pass);
    EXPECT_TRUE(note_store_full(*state));
    EXPECT_EQ(summary_line(*state), std::wstring_view(kStoreFullNotice));

    // With the notice emptied, a second pass pushed out must not bring it back. That the user has
    // been told is therefore remembered apart from the notice text, while the store stays at
    // capacity.
    state->notice.clear();  // a recording started
    state->session.store().add(pass);
    EXPECT_FALSE(note_store_full(*state));
    EXPECT_TRUE(state->notice.empty());
    EXPECT_EQ(state->session.store().size(), PassStore::kCapacity);
}

TEST(MainWindowState, destroys_the_menu_it_still_owns) {
    HMENU menu = CreateMenu();
    ASSERT_NE(menu, nullptr);
    ASSERT_TRUE(AppendMenuW(menu, MF_STRING, 1, L"item"));
    {
        // The inner scope ends the record's life before the handle is tested; after reset the menu
        // belongs to the record, so the test must not destroy it itself.
        auto state = std::make_unique<MainWindowState>();
        state->menu.reset(menu);
    }
    EXPECT_FALSE(IsMenu(menu));
}

TEST(StopRequest, starts_clear_and_stays_set) {
    StopRequest stop;
    EXPECT_FALSE(stop.stop_requested());
    stop.request_stop();
    EXPECT_TRUE(stop.stop_requested());
    stop.request_stop();
    EXPECT_TRUE(stop.stop_requested());
}

// The second lookup shows that both calls reach the same object. The request is still set when
// this test ends, so whatever runs later in the process finds it that way.
TEST(StopRequest, process_wide_request_exists_before_main_and_starts_clear) {
    StopRequest& stop = process_stop_request();
    EXPECT_FALSE(stop.stop_requested());
    stop.request_stop();
    EXPECT_TRUE(process_stop_request().stop_requested());
}

}  // namespace
}  // namespace vantrel

// Factories, text formats, render target and brushes of the main window, on a real window.
#include <cctype>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include <windows.h>

#include <gtest/gtest.h>

#include "expected_colours.h"
#include "render/graphics_modules.h"
#include "render/graphics_resources.h"
#include "render_fixture.h"
#include "support/handles.h"

namespace vantrel {
namespace {

using test::make_state;
using test::TestWindow;

// Names of the DLLs this executable imports at load time.
std::vector<std::string> imported_dlls() {
    std::vector<std::string> names;
    // The module handle of the running executable is also the address its image is mapped at.
    // Every offset in the headers is relative to that address, so adding it to base gives a
    // readable pointer without any translation of file offsets.
    auto* base = reinterpret_cast<const std::uint8_t*>(GetModuleHandleW(nullptr));
    const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(base);
    const auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS*>(base + dos->e_lfanew);
    const IMAGE_DATA_DIRECTORY& dir = nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
    // An image without an import directory yields an empty list rather than a walk from the base
    // address itself. The caller has to tell that apart from a list in which nothing was found.
    if (dir.VirtualAddress == 0) {
        return names;
    }
    // The descriptor table carries no count; it ends at an entry whose Name is 0. Delay-loaded
    // libraries are listed in another data directory, so they do not show up here.
    for (auto* d = reinterpret_cast<const IMAGE_IMPORT_DESCRIPTOR*>(base + dir.VirtualAddress); d->Name != 0; ++d) {
        std::string name = reinterpret_cast<const char*>(base + d->Name);
        for (char& c : name) {
            // Import names keep whatever case the linker recorded, so they are folded before being
            // compared with lower-case literals. The cast to unsigned char matters because tolower
            // is undefined for negative values other than EOF.
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        }
        names.push_back(name);
    }
    return names;
}

TEST(GraphicsModules, nothing_links_d2d1_or_dwrite_statically) {
    const std::vector<std::string> dlls = imported_dlls();
    // Without this an empty list would skip the loop and the test would pass having checked
    // nothing.
    ASSERT_FALSE(dlls.empty());
    for (const std::string& name : dlls) {
        EXPECT_NE(name, "d2d1.dll");
        EXPECT_NE(name, "dwrite.dll");
    }
}

// Each case pairs one name that does not exist with one real system library, so both halves of the
// load are made to fail in turn. In the second case d2d1 can be found, and the object must still
// end up reporting nothing as loaded.
TEST(GraphicsModules, a_missing_library_fails_and_leaves_nothing_loaded) {
    struct Case {
        const wchar_t* d2d1;
        const wchar_t* dwrite;
    };
    const Case cases[] = {{L"vantrel-missing-d2d1.dll", L"dwrite.dll"}, {L"d2d1.dll", L"vantrel-missing-dwrite.dll"}};
    for (const Case& c : cases) {
        GraphicsModules modules;
        const HRESULT hr = modules.load(c.d2d1, c.dwrite);
        EXPECT_TRUE(FAILED(hr));
        // The failure has to carry the loader's own reason: Win32 error 126 wrapped as 0x8007007E.
        // A generic E_FAIL would satisfy the check above but not this one.
        EXPECT_EQ(hr, HRESULT_FROM_WIN32(ERROR_MOD_NOT_FOUND));
        EXPECT_FALSE(modules.loaded());
        // The factory entry point must be null as well, because an address taken from a library
        // that has since been released would point into unmapped memory.
        EXPECT_EQ(modules.d2d1_create_factory(), nullptr);
    }
}

TEST(GraphicsModules, a_library_beside_the_executable_is_never_loaded) {
    wchar_t exe[MAX_PATH];
    ASSERT_GT(GetModuleFileNameW(nullptr, exe, MAX_PATH), 0u);
    std::wstring planted = exe;
    // Adding 1 to the position of the last separator keeps that separator, so the new file name
    // can be appended directly. Both slash styles are accepted.
    planted = planted.substr(0, planted.find_last_of(L"\\/") + 1) + L"vantrel-planted.dll";
    // The executable serves as the planted library because it is certain to exist and to be a
    // valid image. FALSE lets the copy replace one left behind by an interrupted run.
    ASSERT_TRUE(CopyFileW(exe, planted.c_str(), FALSE));

    // The ordinary search finds it in the application folder...
    EXPECT_TRUE(test_support::UniqueModule(LoadLibraryExW(L"vantrel-planted.dll", nullptr, LOAD_LIBRARY_AS_DATAFILE)));
    // ...the graphics libraries are looked up in the system folder only.
    GraphicsModules modules;
    // The second name is a real library, so the failure can only come from the first. The check
    // above has already shown that the planted file exists and can be found by the ordinary
    // search, which rules out a bad copy as the cause.
    EXPECT_TRUE(FAILED(modules.load(L"vantrel-planted.dll", L"dwrite.dll")));
    EXPECT_FALSE(modules.loaded());
    // The only assertions that can leave the test early come before or at the copy, so once the
    // file exists this line is reached even when an expectation has failed.
    DeleteFileW(planted.c_str());
}

std::wstring family_name(IDWriteTextFormat* format) {
    // The buffer is zeroed so that a failed call returns an empty string and the comparison in the
    // caller fails cleanly. The 64 characters include the terminator; a longer name makes the call
    // fail instead of being cut short.
    wchar_t name[64]{};
    EXPECT_EQ(format->GetFontFamilyName(name, 64), S_OK);
    return name;
}

std::wstring locale_name(IDWriteTextFormat* format) {
    // Same scheme as family_name: room for 63 characters and a terminator, and an empty result on
    // failure.
    wchar_t name[64]{};
    EXPECT_EQ(format->GetLocaleName(name, 64), S_OK);
    return name;
}

// All formats are read straight after make_state, with no window created, which shows that they
// depend on neither a window nor a render target.
TEST(DeviceIndependentResources, seven_formats_with_their_sizes_weights_and_alignments) {
    auto state = make_state();
    ASSERT_TRUE(state);
    EXPECT_TRUE(state->graphics.d2d_factory);
    EXPECT_TRUE(state->graphics.dwrite_factory);
    EXPECT_TRUE(state->graphics.modules.loaded());

    // The format pointers are borrowed from state, so the table must not outlive it. The name only
    // labels failure messages.
    struct Case {
        const char* name;
        IDWriteTextFormat* format;
        float size;
        DWRITE_FONT_WEIGHT weight;
        DWRITE_TEXT_ALIGNMENT text;
        DWRITE_PARAGRAPH_ALIGNMENT paragraph;
        DWRITE_WORD_WRAPPING wrapping;
    };
    // Six rows describe single-line text: semi-bold, centred vertically and never wrapped. Hint
    // body is the exception, with normal weight, text starting at the top of its box, and wrapping
    // allowed.
    const Case cases[] = {
        {"title", state->graphics.title_format.Get(), 26.0f, DWRITE_FONT_WEIGHT_SEMI_BOLD, DWRITE_TEXT_ALIGNMENT_LEADING,
         DWRITE_PARAGRAPH_ALIGNMENT_CENTER, DWRITE_WORD_WRAPPING_NO_WRAP},
        {"badge", state->graphics.badge_format.Get(), 14.0f, DWRITE_FONT_WEIGHT_SEMI_BOLD, DWRITE_TEXT_ALIGNMENT_CENTER,
         DWRITE_PARAGRAPH_ALIGNMENT_CENTER, DWRITE_WORD_WRAPPING_NO_WRAP},
        {"value", state->graphics.value_format.Get(), 48.0f, DWRITE_FONT_WEIGHT_SEMI_BOLD, DWRITE_TEXT_ALIGNMENT_CENTER,
         DWRITE_PARAGRAPH_ALIGNMENT_CENTER, DWRITE_WORD_WRAPPING_NO_WRAP},
        {"label", state->graphics.label_format.Get(), 13.0f, DWRITE_FONT_WEIGHT_SEMI_BOLD, DWRITE_TEXT_ALIGNMENT_CENTER,
         DWRITE_PARAGRAPH_ALIGNMENT_CENTER, DWRITE_WORD_WRAPPING_NO_WRAP},
        {"info", state->graphics.info_format.Get(), 22.0f, DWRITE_FONT_WEIGHT_SEMI_BOLD, DWRITE_TEXT_ALIGNMENT_CENTER,
         DWRITE_PARAGRAPH_ALIGNMENT_CENTER, DWRITE_WORD_WRAPPING_NO_WRAP},
        {"hint title", state->graphics.hint_title_format.Get(), 17.0f, DWRITE_FONT_WEIGHT_SEMI_BOLD,
         DWRITE_TEXT_ALIGNMENT_LEADING, DWRITE_PARAGRAPH_ALIGNMENT_CENTER, DWRITE_WORD_WRAPPING_NO_WRAP},
        {"hint body", state->graphics.hint_body_format.Get(), 14.0f, DWRITE_FONT_WEIGHT_NORMAL, DWRITE_TEXT_ALIGNMENT_LEADING,
         DWRITE_PARAGRAPH_ALIGNMENT_NEAR, DWRITE_WORD_WRAPPING_WRAP},
    };
    for (const Case& c : cases) {
        // This one is an assertion because the following lines call through the pointer.
        ASSERT_NE(c.format, nullptr) << c.name;
        // Exact comparison of floats works here because the sizes are whole numbers, which a float
        // holds without rounding.
        EXPECT_EQ(c.format->GetFontSize(), c.size) << c.name;
        EXPECT_EQ(c.format->GetFontWeight(), c.weight) << c.name;
        EXPECT_EQ(c.format->GetFontStyle(), DWRITE_FONT_STYLE_NORMAL) << c.name;
        EXPECT_EQ(c.format->GetFontStretch(), DWRITE_FONT_STRETCH_NORMAL) << c.name;
        EXPECT_EQ(c.format->GetTextAlignment(), c.text) << c.name;
        EXPECT_EQ(c.format->GetParagraphAlignment(), c.paragraph) << c.name;
        EXPECT_EQ(c.format->GetWordWrapping(), c.wrapping) << c.name;
        EXPECT_EQ(family_name(c.format), L"Segoe UI") << c.name;
        EXPECT_EQ(locale_name(c.format), L"en-us") << c.name;
    }
}

bool same_colour(const D2D1_COLOR_F& a, const D2D1_COLOR_F& b) {
    // The comparison is bit for bit, with no tolerance. The structure is four floats with no
    // padding, so no stray bytes can spoil it, but a colour reached by a slightly different
    // calculation would count as different.
    return std::memcmp(&a, &b, sizeof a) == 0;
}

TEST(DeviceResources, render_target_and_eight_brushes_in_their_colours) {
    auto state = make_state();
    ASSERT_TRUE(state);
    TestWindow window(state.get(), 400, 300);
    ASSERT_EQ(create_device_resources(state->graphics, state->hwnd, state->dpi), S_OK);
    ASSERT_TRUE(state->graphics.device.render_target);
    // The pixel size is taken from the target itself, so it shows that the 400 x 300 client area
    // was used and not some default size.
    const D2D1_SIZE_U pixels = state->graphics.device.render_target->GetPixelSize();
    EXPECT_EQ(pixels.width, 400u);
    EXPECT_EQ(pixels.height, 300u);
    float dpi_x = 0.0f;
    float dpi_y = 0.0f;
    state->graphics.device.render_target->GetDpi(&dpi_x, &dpi_y);
    // At 96 DPI one DIP is one pixel, so in this test sizes in either unit agree.
    EXPECT_EQ(dpi_x, 96.0f);
    EXPECT_EQ(dpi_y, 96.0f);
    EXPECT_EQ(state->graphics.device.render_target->GetAntialiasMode(), D2D1_ANTIALIAS_MODE_PER_PRIMITIVE);
    EXPECT_EQ(state->graphics.device.render_target->GetTextAntialiasMode(), D2D1_TEXT_ANTIALIAS_MODE_CLEARTYPE);

    // The expected colour is kept as Srgb and goes through to_colour before the comparison, since
    // the brush reports a D2D1_COLOR_F.
    struct Case {
        const char* name;
        ID2D1SolidColorBrush* brush;
        Srgb colour;
    };
    const Case cases[] = {
        {"card fill", state->graphics.device.card_fill_brush.Get(), expected::kCardFill},
        {"card border", state->graphics.device.card_border_brush.Get(), expected::kCardBorder},
        {"card shadow", state->graphics.device.card_shadow_brush.Get(), expected::kCardShadow},
        {"primary text", state->graphics.device.primary_text_brush.Get(), expected::kPrimaryText},
        {"secondary text", state->graphics.device.secondary_text_brush.Get(), expected::kSecondaryText},
        {"accent", state->graphics.device.accent_brush.Get(), expected::kAccent},
        {"badge fill", state->graphics.device.badge_fill_brush.Get(), expected::kBadgeFillInitial},
        {"badge text", state->graphics.device.badge_text_brush.Get(), expected::kBadgeTextInitial},
    };
    for (const Case& c : cases) {
        ASSERT_NE(c.brush, nullptr) << c.name;
        EXPECT_TRUE(same_colour(c.brush->GetColor(), to_colour(c.colour))) << c.name;
        // Brush opacity multiplies the colour's own alpha. Holding it at 1 means that any
        // transparency has to come from the colour alone.
        EXPECT_EQ(c.brush->GetOpacity(), 1.0f) << c.name;
    }
    // The alpha is checked against a literal too, so an edit to the expected constant cannot
    // silently change how strong the shadow is.
    EXPECT_EQ(state->graphics.device.card_shadow_brush->GetColor().a, 0.72f);
}

TEST(DeviceResources, target_follows_client_size_and_dpi_without_being_recreated) {
    auto state = make_state();
    ASSERT_TRUE(state);
    TestWindow window(state.get(), 400, 300);
    ASSERT_EQ(create_device_resources(state->graphics, state->hwnd, state->dpi), S_OK);
    // These addresses are kept only for comparison. If a later call replaced the target or the
    // brush, the pointer held by state would differ from the one noted here.
    ID2D1HwndRenderTarget* const target = state->graphics.device.render_target.Get();
    ID2D1SolidColorBrush* const brush = state->graphics.device.card_fill_brush.Get();

    // Already matching: success, nothing replaced.
    EXPECT_EQ(create_device_resources(state->graphics, state->hwnd, state->dpi), S_OK);
    EXPECT_EQ(state->graphics.device.render_target.Get(), target);
    EXPECT_EQ(state->graphics.device.card_fill_brush.Get(), brush);

    window.resize(500, 360);
    // Any success code is accepted at this point. The size checks below are what prove that the
    // resize took effect.
    EXPECT_TRUE(SUCCEEDED(create_device_resources(state->graphics, state->hwnd, state->dpi)));
    EXPECT_EQ(state->graphics.device.render_target.Get(), target);
    EXPECT_EQ(state->graphics.device.render_target->GetPixelSize().width, 500u);
    EXPECT_EQ(state->graphics.device.render_target->GetPixelSize().height, 360u);

    // A DPI change reaches the existing target, so the page keeps its size in DIPs.
    state->dpi = 144;
    EXPECT_EQ(create_device_resources(state->graphics, state->hwnd, state->dpi), S_OK);
    float dpi_x = 0.0f;
    float dpi_y = 0.0f;
    state->graphics.device.render_target->GetDpi(&dpi_x, &dpi_y);
    EXPECT_EQ(dpi_x, 144.0f);
    EXPECT_EQ(dpi_y, 144.0f);
    // The pixel size stays at 500 x 360 while the scale rises to 144 / 96 = 1.5, so the size in
    // DIPs shrinks to 333.33 x 240. The tolerance covers the division that has no exact float
    // result.
    EXPECT_NEAR(state->graphics.device.render_target->GetSize().width, 500.0f / 1.5f, 1e-3);
    EXPECT_NEAR(state->graphics.device.render_target->GetSize().height, 240.0f, 1e-3);
    EXPECT_EQ(state->graphics.device.render_target.Get(), target);
}

// S_FALSE is itself a success code, so SUCCEEDED could not tell "nothing to draw on" from S_OK.
// That is why the results here are compared exactly.
TEST(DeviceResources, empty_client_area_is_s_false_and_touches_nothing) {
    struct Case {
        int width;
        int height;
    };
    // Either side being zero is enough on its own, so each is tried alone before both together.
    const Case cases[] = {{0, 300}, {400, 0}, {0, 0}};
    for (const Case& c : cases) {
        // A new state for each case guarantees that no target exists yet when the empty window is
        // first tried.
        auto state = make_state();
        ASSERT_TRUE(state);
        TestWindow window(state.get(), c.width, c.height);
        EXPECT_EQ(create_device_resources(state->graphics, state->hwnd, state->dpi), S_FALSE) << c.width << " x " << c.height;
        EXPECT_FALSE(state->graphics.device.render_target);
        EXPECT_FALSE(state->graphics.device.card_fill_brush);

        // With a target from before, it stays exactly as it was.
        window.resize(320, 200);
        ASSERT_EQ(create_device_resources(state->graphics, state->hwnd, state->dpi), S_OK);
        ID2D1HwndRenderTarget* const target = state->graphics.device.render_target.Get();
        window.resize(c.width, c.height);
        EXPECT_EQ(create_device_resources(state->graphics, state->hwnd, state->dpi), S_FALSE);
        EXPECT_EQ(state->graphics.device.render_target.Get(), target);
        // The old size must survive too: a target resized to 0 x 0 or to a one-pixel minimum would
        // keep its address but fail here.
        EXPECT_EQ(state->graphics.device.render_target->GetPixelSize().width, 320u);
        EXPECT_EQ(state->graphics.device.render_target->GetPixelSize().height, 200u);
    }
}

TEST(DeviceResources, unreadable_client_rectangle_is_e_fail) {
    auto state = make_state();
    ASSERT_TRUE(state);
    HWND dead = nullptr;
    {
        TestWindow window(state.get(), 200, 100);
        dead = window.hwnd();
    }
    // The window went away with the inner scope, so the saved handle no longer names one. It is
    // written back because the test needs this stale value in state, whatever the teardown left
    // there.
    state->hwnd = dead;
    // Failing to read the client rectangle must stay distinct from reading an empty one, which
    // gives S_FALSE.
    EXPECT_EQ(create_device_resources(state->graphics, state->hwnd, state->dpi), E_FAIL);
    EXPECT_FALSE(state->graphics.device.render_target);
}

TEST(DeviceResources, discard_releases_the_nine_device_objects_only) {
    auto state = make_state();
    ASSERT_TRUE(state);
    TestWindow window(state.get(), 640, 360);
    static RecordingState recording;
    // Each view fills its own cached text layouts when it is drawn, so one frame per mode is
    // needed before all five exist. The settings are shared, so the order also leaves them at
    // measurement.
    test::shown_settings().values.mode = MeasureMode::calibration;
    ASSERT_TRUE(test::draw_one_frame(window.hwnd(), recording));
    test::shown_settings().values.mode = MeasureMode::measurement;
    ASSERT_TRUE(test::draw_one_frame(window.hwnd(), recording));

    // The order of this array is relied on below, where each entry is matched by index against the
    // member it came from.
    IDWriteTextLayout* const layouts[] = {state->graphics.measurement_values[0].layout.Get(),
                                          state->graphics.measurement_values[1].layout.Get(),
                                          state->graphics.calibration_values[0].layout.Get(),
                                          state->graphics.calibration_values[1].layout.Get(), state->graphics.dpi_layout.layout.Get()};
    // Without this check, layouts that were never created would compare equal as null before and
    // after the discard.
    for (IDWriteTextLayout* layout : layouts) {
        ASSERT_NE(layout, nullptr);
    }
    IDWriteTextFormat* const value_format = state->graphics.value_format.Get();

    discard_device_resources(state->graphics);
    EXPECT_TRUE(test::device_objects_released(*state));

    EXPECT_TRUE(state->graphics.d2d_factory);
    EXPECT_TRUE(state->graphics.dwrite_factory);
    // Comparing addresses shows that the format was left alone, which a plain non-null check could
    // not tell from one released and created again.
    EXPECT_EQ(state->graphics.value_format.Get(), value_format);
    EXPECT_TRUE(state->graphics.title_format && state->graphics.badge_format && state->graphics.label_format && state->graphics.info_format &&
                state->graphics.hint_title_format && state->graphics.hint_body_format);
    EXPECT_EQ(state->graphics.measurement_values[0].layout.Get(), layouts[0]);
    EXPECT_EQ(state->graphics.measurement_values[1].layout.Get(), layouts[1]);
    EXPECT_EQ(state->graphics.calibration_values[0].layout.Get(), layouts[2]);
    EXPECT_EQ(state->graphics.calibration_values[1].layout.Get(), layouts[3]);
    EXPECT_EQ(state->graphics.dpi_layout.layout.Get(), layouts[4]);

    // Absent members are skipped.
    discard_device_resources(state->graphics);
    EXPECT_FALSE(state->graphics.device.render_target);
}

}  // namespace
}  // namespace vantrel

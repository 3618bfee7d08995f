// Draws each view on the virtual display, captures the screen and checks colours at points the
// page geometry gives. The captures are kept as test artifacts.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include <windows.h>

#include <gtest/gtest.h>

#include "render/page_layout.h"
#include "expected_colours.h"
#include "render/palette.h"
#include "render_fixture.h"
#include "support/handles.h"

namespace vantrel {
namespace {

using test::make_state;
using test::TestWindow;

struct Pixel {
    int r;
    int g;
    int b;
};

// Holds one capture at a time, as one 32-bit value per pixel, row by row from the top. Both at and
// save_bmp rely on that order. Coordinates are not range-checked, so they must lie inside the size
// last grabbed.
class ScreenCapture {
public:
    // The top-left width x height pixels of the screen.
    bool grab(int width, int height) {
        width_ = width;
        height_ = height;
        // Zeroed first, so a failed grab leaves black pixels of the new size instead of an older
        // picture.
        pixels_.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), 0);
        HDC screen = GetDC(nullptr);
        HDC memory = CreateCompatibleDC(screen);
        BITMAPINFO info{};
        info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
        info.bmiHeader.biWidth = width;
        info.bmiHeader.biHeight = -height;  // top-down
        info.bmiHeader.biPlanes = 1;
        // At 32 bits a row is width * 4 bytes and needs no padding, which lets one memcpy take the
        // whole image.
        info.bmiHeader.biBitCount = 32;
        info.bmiHeader.biCompression = BI_RGB;
        void* bits = nullptr;
        // The bitmap owns the memory behind bits, so the pixels must be copied out before
        // DeleteObject.
        HBITMAP bitmap = CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
        bool ok = bitmap != nullptr;
        if (ok) {
            HGDIOBJ old = SelectObject(memory, bitmap);
            ok = BitBlt(memory, 0, 0, width, height, screen, 0, 0, SRCCOPY) != 0;
            // GDI may batch the BitBlt; the flush makes sure it has finished before the memory is
            // read directly.
            GdiFlush();
            if (ok) {
                std::memcpy(pixels_.data(), bits, pixels_.size() * sizeof(std::uint32_t));
            }
            // A bitmap cannot be deleted while selected into a device context, so the old one goes
            // back first.
            SelectObject(memory, old);
            DeleteObject(bitmap);
        }
        DeleteDC(memory);
        ReleaseDC(nullptr, screen);
        return ok;
    }

    Pixel at(int x, int y) const {
        // Blue is the lowest byte and red the third: 0x00112233 gives r = 17, g = 34, b = 51.
        const std::uint32_t v = pixels_[static_cast<std::size_t>(y) * static_cast<std::size_t>(width_) +
                                        static_cast<std::size_t>(x)];
        return Pixel{static_cast<int>((v >> 16) & 0xFF), static_cast<int>((v >> 8) & 0xFF),
                     static_cast<int>(v & 0xFF)};
    }

    // 32-bit top-down BMP.
    bool save_bmp(const std::wstring& path) const {
        const DWORD data_size = static_cast<DWORD>(pixels_.size() * sizeof(std::uint32_t));
        BITMAPFILEHEADER header{};
        header.bfType = 0x4D42;
        // Pixels follow directly after the two headers, 14 + 40 = 54 bytes. A 1280 x 720 capture
        // has 3,686,400 bytes of pixels, so bfSize is 3,686,454.
        header.bfOffBits = sizeof(BITMAPFILEHEADER) + sizeof(BITMAPINFOHEADER);
        header.bfSize = header.bfOffBits + data_size;
        BITMAPINFOHEADER info{};
        info.biSize = sizeof info;
        info.biWidth = width_;
        info.biHeight = -height_;
        info.biPlanes = 1;
        info.biBitCount = 32;
        info.biCompression = BI_RGB;

        test_support::UniqueFile file(
            CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
        if (!file) {
            return false;
        }
        const auto write = [&file](const void* data, DWORD size) {
            DWORD written = 0;
            // A short write counts as a failure, even when WriteFile itself reports success.
            return WriteFile(file.get(), data, size, &written, nullptr) && written == size;
        };
        const bool ok = write(&header, sizeof header) && write(&info, sizeof info) && write(pixels_.data(), data_size);
        // close comes first in the condition so that it runs even after a failed write, and its
        // own result counts too.
        return file.close() && ok;
    }

private:
    int width_ = 0;
    int height_ = 0;
    std::vector<std::uint32_t> pixels_;
};

bool near_colour(Pixel p, Srgb c, int tolerance) {
    // Each channel is compared on its own and the limit is inclusive: with tolerance 2, a channel
    // of 100 accepts 98 to 102.
    return std::abs(p.r - c.r) <= tolerance && std::abs(p.g - c.g) <= tolerance && std::abs(p.b - c.b) <= tolerance;
}

std::string describe(Pixel p) {
    char text[32];
    std::snprintf(text, sizeof text, "#%02X%02X%02X", p.r, p.g, p.b);
    return text;
}

// Where artifacts go: the harness's folder (a Unix path, reached through drive Z:), else the
// executable's folder.
std::wstring artifact_path(const wchar_t* name) {
    std::wstring folder;
    wchar_t unix_dir[MAX_PATH]{};
    const DWORD length = GetEnvironmentVariableW(L"VANTREL_ARTIFACTS", unix_dir, MAX_PATH);
    // The length is 0 when the variable is unset or empty, and the required buffer size when the
    // value does not fit. Both cases, and a value that does not start with a slash, fall back to
    // the executable's folder.
    if (length > 0 && length < MAX_PATH && unix_dir[0] == L'/') {
        folder = L"Z:";
        for (const wchar_t* c = unix_dir; *c != L'\0'; ++c) {
            // For example, /tmp/out becomes Z:\tmp\out.
            folder += *c == L'/' ? L'\\' : *c;
        }
        // The result is ignored because the folder may already exist. Only the last level is
        // created; if a parent is missing, save reports the failure when the file cannot be
        // opened.
        CreateDirectoryW(folder.c_str(), nullptr);
    } else {
        wchar_t exe[MAX_PATH];
        GetModuleFileNameW(nullptr, exe, MAX_PATH);
        folder = exe;
        folder = folder.substr(0, folder.find_last_of(L"\\/"));
    }
    return folder + L"\\" + name;
}

// A single-point check: the position is in DIPs, and what names the point in the failure message.
struct Probe {
    const char* what;
    LayoutPoint dip;
    Srgb colour;
};

// A drawn view on screen, with DIP -> pixel conversion for the window's DPI.
class DrawnView {
public:
    // Adding 0.5 before the cast rounds to the nearest pixel: 1024 DIPs at 144 DPI are 1024 * 1.5
    // = 1536 pixels. If make_state fails there is no window, which is why each test asserts
    // state() before drawing.
    DrawnView(std::uint32_t dpi, float width_dips, float height_dips)
        : scale_(static_cast<float>(dpi) / 96.0f),
          width_px_(static_cast<int>(width_dips * scale_ + 0.5f)),
          height_px_(static_cast<int>(height_dips * scale_ + 0.5f)),
          state_(make_state()) {
        if (state_) {
            // Set before the window exists, so creation and the first frame already see the
            // intended DPI.
            state_->dpi = dpi;
            window_ = std::make_unique<TestWindow>(state_.get(), width_px_, height_px_);
        }
    }

    MainWindowState* state() { return state_.get(); }

    // Draws one frame and waits, with a deadline, until it is on screen: the software renderer
    // can take seconds over a new window's first frame.
    bool draw(const RecordingState& recording, LayoutPoint background_dip) {
        // False here means that the frame routine never reached EndDraw, so waiting for the screen
        // would be pointless.
        if (!window_ || !test::draw_one_frame(window_->hwnd(), recording)) {
            return false;
        }
        const ULONGLONG deadline = GetTickCount64() + 30000;
        while (GetTickCount64() < deadline) {
            test::pump_messages();
            // A match at background_dip is taken as the sign that the frame has arrived, so the
            // caller must pick a point on bare window background.
            if (capture_.grab(width_px_, height_px_) && near_colour(pixel(background_dip), expected::kWindowBackground, 2)) {
                // Let any partial presentation settle, then take the final capture.
                Sleep(200);
                // This last grab replaces the polled one and is what pixel, expect and save then
                // use.
                return capture_.grab(width_px_, height_px_);
            }
            Sleep(50);
        }
        return false;
    }

    Pixel pixel(LayoutPoint dip) const {
        // Truncates to the pixel containing the point: (10, 10) DIPs at 144 DPI is pixel (15, 15).
        // The point must lie inside the captured client area.
        return capture_.at(static_cast<int>(dip.x * scale_), static_cast<int>(dip.y * scale_));
    }

    void expect(const Probe& probe, int tolerance = 2) const {
        const Pixel p = pixel(probe.dip);
        EXPECT_TRUE(near_colour(p, probe.colour, tolerance))
            << probe.what << " at (" << probe.dip.x << ", " << probe.dip.y << ") DIPs is " << describe(p);
    }

    // Along a short run of pixels across a 1-DIP line, the one nearest the line's colour.
    void expect_line_across(const char* what, LayoutPoint from_dip, LayoutPoint to_dip, Srgb colour,
                            int tolerance) const {
        const int x0 = static_cast<int>(from_dip.x * scale_);
        const int y0 = static_cast<int>(from_dip.y * scale_);
        const int x1 = static_cast<int>(to_dip.x * scale_);
        const int y1 = static_cast<int>(to_dip.y * scale_);
        // The longer axis sets the number of steps, so no pixel along it is skipped. A run from x
        // = 37 to x = 43 has 6 steps and reads 7 pixels, both ends included.
        const int steps = std::max(std::abs(x1 - x0), std::abs(y1 - y0));
        // Larger than any channel difference, which is at most 255, so the first pixel read always
        // replaces it.
        int best = 1 << 30;
        Pixel best_pixel{};
        for (int i = 0; i <= steps; ++i) {
            // When both ends fall on the same pixel, steps is 0; the test avoids dividing by it
            // and that one pixel is read.
            const int x = steps == 0 ? x0 : x0 + (x1 - x0) * i / steps;
            const int y = steps == 0 ? y0 : y0 + (y1 - y0) * i / steps;
            const Pixel p = capture_.at(x, y);
            // The largest difference among the three channels, the same measure near_colour
            // applies: (200, 10, 10) against (198, 13, 10) is 3.
            const int d = std::max({std::abs(p.r - colour.r), std::abs(p.g - colour.g), std::abs(p.b - colour.b)});
            if (d < best) {
                best = d;
                best_pixel = p;
            }
        }
        // One pixel close enough is sufficient; neither the line's thickness nor its exact place
        // in the run is checked.
        EXPECT_LE(best, tolerance) << what << ": nearest pixel " << describe(best_pixel);
    }

    void save(const wchar_t* name) const { EXPECT_TRUE(capture_.save_bmp(artifact_path(name))) << "saving capture"; }

private:
    // Must stay declared before the pixel sizes, since members are initialised in declaration
    // order and both sizes are computed from it.
    float scale_;
    int width_px_;
    int height_px_;
    // Declared before window_, so it is destroyed after it: the window keeps a raw pointer to this
    // state until it goes.
    std::unique_ptr<MainWindowState> state_;
    std::unique_ptr<TestWindow> window_;
    ScreenCapture capture_;
};

// Wine's Direct2D draws 1-DIP lines and text cores unblended, so the pixel nearest the colour
// holds it; a little slack covers rounding in the software renderer.
constexpr int kLineTolerance = 2;

// Checks what the measurement and calibration views share. The page must be computed for the size
// and key badge width of the drawn view, and recording must match the state that was drawn.
void check_page(const DrawnView& view, const PageLayout& page, bool recording) {
    const HeaderLayout& h = page.header;
    view.expect({"window background", {10.0f, 10.0f}, expected::kWindowBackground});
    view.expect({"window background right of the column", {h.main_card.right + 10.0f, h.main_card.top + 40.0f},
                 expected::kWindowBackground});
    view.expect({"main card body", {h.main_card.left + 8.0f, h.main_card.top + h.main_height * 0.5f}, expected::kCardFill});
    view.expect({"hint card body", {h.hint_card.right - 6.0f, h.hint_card.top + h.hint_card.height() * 0.5f},
                 expected::kCardFill});
    // The run goes from 3 DIPs outside the card's left edge to 3 DIPs inside, so it finds the
    // outline whichever pixel beside the edge holds it.
    view.expect_line_across("main card outline",
                            {h.main_card.left - 3.0f, h.main_card.top + h.main_height * 0.5f},
                            {h.main_card.left + 3.0f, h.main_card.top + h.main_height * 0.5f}, expected::kCardBorder,
                            kLineTolerance);
    view.expect({recording ? "badge while recording" : "badge when idle",
                 {h.badge.right - 6.0f, h.badge.top + 16.0f},
                 recording ? expected::kBadgeFillRecording : expected::kBadgeFillIdle});
    view.expect({"badge dot", page.badge_dot, recording ? expected::kBadgeTextRecording : expected::kBadgeTextIdle}, 8);
    view.expect({"key badge", {page.key_badge.left + 4.0f, page.key_badge.top + 19.0f}, expected::kAccent});
}

// The mode goes into the shared settings, not into the returned state. Call this after
// constructing the DrawnView, because make_state resets those settings. The returned object is
// reused, so the next call overwrites it.
RecordingState& recording_state(bool recording, MeasureMode mode, double x, double y) {
    static RecordingState state;
    state.recording = recording;
    test::shown_settings().values.mode = mode;
    state.total_x = x;
    state.total_y = y;
    return state;
}

TEST(Screenshot, idle_measurement_view_at_96_dpi) {
    DrawnView view(96, 1280.0f, 720.0f);
    ASSERT_TRUE(view.state());
    ASSERT_TRUE(view.draw(recording_state(false, MeasureMode::measurement, 0.0, 0.0), {10.0f, 10.0f}));
    view.save(L"measurement-idle-96dpi.bmp");

    // Computed from the same DIP size as the window, so the probes below fall where the frame
    // placed its parts.
    const PageLayout page = *compute_page_layout(1280.0f, 720.0f, view.state()->key_badge_width);
    check_page(view, page, false);
    const MeasurementGeometry g = compute_measurement_geometry(page.header);
    view.expect_line_across("split line", {g.x_column.column.left + 40.0f, g.split_y - 3.0f},
                            {g.x_column.column.left + 40.0f, g.split_y + 3.0f}, expected::kCardBorder, kLineTolerance);
    // Probed 30 DIPs above the split line, clear of the crossing, so the split line itself cannot
    // satisfy the check.
    view.expect_line_across("upper divider", {g.centre_x - 3.0f, g.split_y - 30.0f},
                            {g.centre_x + 3.0f, g.split_y - 30.0f}, expected::kCardBorder, kLineTolerance);
    // Value text is drawn in the primary text colour somewhere in the X value box.
    const LayoutRect& box = g.x_column.value;
    // Scans the full width of the box at mid-height, since where the glyphs fall within it is not
    // known here.
    view.expect_line_across("X value text", {box.left, box.top + box.height() * 0.5f},
                            {box.right, box.top + box.height() * 0.5f}, expected::kPrimaryText, kLineTolerance);
}

TEST(Screenshot, measurement_view_while_recording_shows_the_green_badge) {
    DrawnView view(96, 1280.0f, 720.0f);
    ASSERT_TRUE(view.state());
    // Changed after construction, which reset the settings, and before draw, so that the frame
    // shows it.
    view.state()->settings->values.unit = OutputUnit::mm;
    ASSERT_TRUE(view.draw(recording_state(true, MeasureMode::measurement, 4000.0, -1520.0), {10.0f, 10.0f}));
    view.save(L"measurement-recording-96dpi.bmp");
    check_page(view, *compute_page_layout(1280.0f, 720.0f, view.state()->key_badge_width), true);
}

TEST(Screenshot, calibration_view_with_a_result_at_96_dpi) {
    DrawnView view(96, 1280.0f, 720.0f);
    ASSERT_TRUE(view.state());
    // The totals form a 3-4-5 triangle with a length of 5000. The text expected below fits a
    // distance of 100 mm: 5000 / (100 / 25.4) = 1270.
    ASSERT_TRUE(view.draw(recording_state(false, MeasureMode::calibration, 3000.0, 4000.0), {10.0f, 10.0f}));
    view.save(L"calibration-result-96dpi.bmp");

    const PageLayout page = *compute_page_layout(1280.0f, 720.0f, view.state()->key_badge_width);
    check_page(view, page, false);
    const CalibrationGeometry g = compute_calibration_geometry(page.header);
    view.expect_line_across("split line", {g.dpi_value.left + 40.0f, g.split_y - 3.0f},
                            {g.dpi_value.left + 40.0f, g.split_y + 3.0f}, expected::kCardBorder, kLineTolerance);
    view.expect_line_across("lower divider", {g.centre_x - 3.0f, g.split_y + 30.0f},
                            {g.centre_x + 3.0f, g.split_y + 30.0f}, expected::kCardBorder, kLineTolerance);
    // Compares the text stored with the layout, so a wrong number fails even where the pixel
    // checks would pass.
    EXPECT_EQ(std::wstring(view.state()->graphics.dpi_layout.text), L"1270.00 DPI");
}

// The render path takes the DPI from the state alone, as the window procedure keeps it; a
// 144-DPI window is a 1.5x larger pixel client area with the same page in DIPs. 1024 x 640 DIPs
// keep the 1536 x 960 pixels on the 1600 x 1000 virtual screen.
TEST(Screenshot, idle_measurement_view_at_144_dpi) {
    DrawnView view(144, 1024.0f, 640.0f);
    ASSERT_TRUE(view.state());
    ASSERT_TRUE(view.draw(recording_state(false, MeasureMode::measurement, 0.0, 0.0), {10.0f, 10.0f}));
    view.save(L"measurement-idle-144dpi.bmp");

    // GetSize reports DIPs, so the 1536 x 960 pixel target must read 1024 x 640. A target left at
    // 96 DPI would report 1536 x 960 here.
    EXPECT_NEAR(view.state()->graphics.device.render_target->GetSize().width, 1024.0f, 1e-3);
    EXPECT_NEAR(view.state()->graphics.device.render_target->GetSize().height, 640.0f, 1e-3);
    const PageLayout page = *compute_page_layout(1024.0f, 640.0f, view.state()->key_badge_width);
    check_page(view, page, false);
    const MeasurementGeometry g = compute_measurement_geometry(page.header);
    view.expect_line_across("split line", {g.x_column.column.left + 40.0f, g.split_y - 3.0f},
                            {g.x_column.column.left + 40.0f, g.split_y + 3.0f}, expected::kCardBorder, kLineTolerance);
}

}  // namespace
}  // namespace vantrel

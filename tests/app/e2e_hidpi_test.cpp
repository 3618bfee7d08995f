// The real vantrel.exe where the system DPI is 144 (a prefix of its own, on a 2400 x 1500
// screen): the window opens at 1.5 times its size in pixels and keeps 1.5 times its minimum, and
// tells screen readers where its items are in those pixels.
#include "app/e2e_support.h"

#include "app/e2e_screen_reader.h"

namespace vantrel::e2e {
namespace {

TEST_F(EndToEnd, at_a_system_dpi_of_144_the_client_area_starts_at_1920_by_1080_and_keeps_960_by_540) {
    // Unaware, this thread would be told 96 and see the window's sizes scaled down.
    ASSERT_NE(SetThreadDpiAwarenessContext(DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE), nullptr);
    ASSERT_EQ(GetDpiForSystem(), 144u) << "runs only in the 144-DPI session";
    RECT screen{};
    ASSERT_TRUE(GetWindowRect(GetDesktopWindow(), &screen));
    ASSERT_GE(screen.right - screen.left, 2400);
    ASSERT_GE(screen.bottom - screen.top, 1500);

    Vantrel app;
    const HWND hwnd = app.wait_until_shown();
    ASSERT_NE(hwnd, nullptr);
    EXPECT_EQ(GetDpiForWindow(hwnd), 144u);
    RECT client{};
    ASSERT_TRUE(GetClientRect(hwnd, &client));
    EXPECT_EQ(client.right, 1920);
    EXPECT_EQ(client.bottom, 1080);

    {
        const ClientApartment apartment;
        ASSERT_TRUE(apartment.joined());
        const Microsoft::WRL::ComPtr<IAccessible> object = client_object(hwnd);
        ASSERT_NE(object, nullptr);
        const std::optional<ClientGeometry> geometry = client_geometry(hwnd);
        ASSERT_TRUE(geometry.has_value());
        expect_child_drawn_at(*object.Get(), 1, to_pixels(*geometry, geometry->page.header.badge));
    }

    SetWindowPos(hwnd, nullptr, 0, 0, 200, 150, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    ASSERT_TRUE(GetClientRect(hwnd, &client));
    EXPECT_EQ(client.right, 960);
    EXPECT_EQ(client.bottom, 540);

    PostMessageW(hwnd, WM_CLOSE, 0, 0);
    EXPECT_EQ(app.wait_for_exit(), 0u);
}

}  // namespace
}  // namespace vantrel::e2e

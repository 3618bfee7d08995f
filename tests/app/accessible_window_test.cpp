// The main window's accessible object in this process: it answers while the window lives, and
// once the window is destroyed every call fails instead of reading the freed record.
#include <gtest/gtest.h>

#include <objbase.h>
#include <oleacc.h>
#include <wrl/client.h>

#include "app/app_test_support.h"
#include "app/main_window_state.h"
#include "app/startup.h"
#include "core/settings.h"

namespace vantrel {
namespace {

using Microsoft::WRL::ComPtr;

VARIANT child_id(LONG child) {
    VARIANT v;
    VariantInit(&v);
    v.vt = VT_I4;
    v.lVal = child;
    return v;
}

bool gone(HRESULT hr) { return hr == RPC_E_DISCONNECTED || hr == E_FAIL || hr == CO_E_OBJNOTCONNECTED; }

TEST(AccessibleWindow, every_call_fails_once_the_window_is_destroyed_and_the_host_runs_on) {
    ASSERT_TRUE(SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)));
    SettingsModel settings = make_settings_model(default_settings());
    HWND hwnd = create_main_window(GetModuleHandleW(nullptr), &settings);
    ASSERT_NE(hwnd, nullptr);

    ComPtr<IAccessible> client;
    ASSERT_HRESULT_SUCCEEDED(AccessibleObjectFromWindow(hwnd, static_cast<DWORD>(OBJID_CLIENT),
                                                        __uuidof(IAccessible),
                                                        reinterpret_cast<void**>(client.GetAddressOf())));
    long count = 0;
    ASSERT_HRESULT_SUCCEEDED(client->get_accChildCount(&count));
    EXPECT_EQ(count, 7);
    BSTR name = nullptr;
    ASSERT_HRESULT_SUCCEEDED(client->get_accName(child_id(4), &name));
    EXPECT_EQ(std::wstring(name, SysStringLen(name)), L"REFERENCE DPI, 800");
    SysFreeString(name);
    // A second ask gets the same object, not one per ask.
    ComPtr<IAccessible> again;
    ASSERT_HRESULT_SUCCEEDED(AccessibleObjectFromWindow(hwnd, static_cast<DWORD>(OBJID_CLIENT),
                                                        __uuidof(IAccessible),
                                                        reinterpret_cast<void**>(again.GetAddressOf())));
    EXPECT_NE(reinterpret_cast<MainWindowState*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA))->accessible, nullptr);

    ASSERT_TRUE(DestroyWindow(hwnd));
    testing::pump_pending();  // the quit message the window posts

    // The record is freed; the object the client holds must not read it.
    count = -1;
    EXPECT_TRUE(gone(client->get_accChildCount(&count)));
    name = nullptr;
    EXPECT_TRUE(gone(client->get_accName(child_id(CHILDID_SELF), &name)));
    EXPECT_EQ(name, nullptr);
    long left = 0, top = 0, width = 0, height = 0;
    EXPECT_TRUE(gone(client->accLocation(&left, &top, &width, &height, child_id(1))));
    VARIANT v;
    VariantInit(&v);
    EXPECT_TRUE(gone(client->get_accFocus(&v)));
    EXPECT_TRUE(gone(client->accHitTest(0, 0, &v)));
    EXPECT_TRUE(gone(client->accNavigate(NAVDIR_NEXT, child_id(1), &v)));
    EXPECT_TRUE(gone(again->get_accRole(child_id(2), &v)));

    // The host goes on: a new window answers with a new object.
    hwnd = create_main_window(GetModuleHandleW(nullptr), &settings);
    ASSERT_NE(hwnd, nullptr);
    ComPtr<IAccessible> fresh;
    ASSERT_HRESULT_SUCCEEDED(AccessibleObjectFromWindow(hwnd, static_cast<DWORD>(OBJID_CLIENT),
                                                        __uuidof(IAccessible),
                                                        reinterpret_cast<void**>(fresh.GetAddressOf())));
    EXPECT_HRESULT_SUCCEEDED(fresh->get_accChildCount(&count));
    EXPECT_TRUE(gone(client->get_accChildCount(&count)));
    DestroyWindow(hwnd);
    testing::pump_pending();
    client.Reset();
    again.Reset();
    fresh.Reset();
    CoUninitialize();
}

}  // namespace
}  // namespace vantrel

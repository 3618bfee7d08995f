// The main window's accessible object in this process: it answers while the window lives, and
// once the window is destroyed every call fails instead of reading the freed record.
#include <gtest/gtest.h>

#include <objbase.h>
#include <oleacc.h>
#include <wrl/client.h>

#include <atomic>
#include <thread>

#include "app/accessible_window.h"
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

// The object's own answer once its window is gone.
bool gone(HRESULT hr) { return hr == E_FAIL; }

// A proxy's answer once the object is cut off: COM's error, not the object's. Windows says
// RPC_E_DISCONNECTED; Wine finds no interface behind the proxy any more.
bool cut_off(HRESULT hr) {
    return hr == RPC_E_DISCONNECTED || hr == CO_E_OBJNOTCONNECTED || hr == HRESULT_FROM_WIN32(RPC_S_UNKNOWN_IF);
}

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
    const MainWindowState* record = reinterpret_cast<MainWindowState*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    ASSERT_NE(record->accessible, nullptr);
    // Compared as COM compares objects: by the IUnknown each answers for.
    ComPtr<IUnknown> first_identity;
    ComPtr<IUnknown> second_identity;
    ComPtr<IUnknown> kept_identity;
    ASSERT_HRESULT_SUCCEEDED(client.As(&first_identity));
    ASSERT_HRESULT_SUCCEEDED(again.As(&second_identity));
    ASSERT_HRESULT_SUCCEEDED(record->accessible->QueryInterface(IID_PPV_ARGS(&kept_identity)));
    EXPECT_EQ(first_identity.Get(), second_identity.Get());
    EXPECT_EQ(first_identity.Get(), kept_identity.Get());
    first_identity.Reset();
    second_identity.Reset();
    kept_identity.Reset();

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

// A client in another apartment holds a proxy, as a screen reader in another process does: the
// window's destruction cuts it off, and its calls come back with the error instead of reaching
// the freed record.
TEST(AccessibleWindow, a_client_in_another_apartment_is_cut_off_when_the_window_is_destroyed) {
    ASSERT_TRUE(SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)));
    SettingsModel settings = make_settings_model(default_settings());
    const HWND hwnd = create_main_window(GetModuleHandleW(nullptr), &settings);
    ASSERT_NE(hwnd, nullptr);

    std::atomic<int> phase{0};  // 1: the client holds the object, 2: the window is gone, 3: done
    HRESULT alive = E_UNEXPECTED;
    HRESULT after = S_OK;
    HRESULT name_after = S_OK;
    long count = 0;
    std::thread client([&] {
        const bool com = SUCCEEDED(CoInitializeEx(nullptr, COINIT_MULTITHREADED));
        {
            ComPtr<IAccessible> object;
            if (SUCCEEDED(AccessibleObjectFromWindow(hwnd, static_cast<DWORD>(OBJID_CLIENT),
                                                     __uuidof(IAccessible),
                                                     reinterpret_cast<void**>(object.GetAddressOf())))) {
                alive = object->get_accChildCount(&count);
            }
            phase = 1;
            while (phase.load() != 2) {
                Sleep(5);
            }
            if (object != nullptr) {
                after = object->get_accChildCount(&count);
                BSTR name = nullptr;
                name_after = object->get_accName(child_id(1), &name);
                if (name != nullptr) {
                    SysFreeString(name);
                }
            }
        }
        if (com) {
            CoUninitialize();
        }
        phase = 3;
    });
    // The calls reach the window's thread as messages: keep pumping while the client works.
    const bool asked = testing::pump_until([&] { return phase.load() == 1; }, 20000);
    EXPECT_TRUE(asked);
    EXPECT_HRESULT_SUCCEEDED(alive);
    EXPECT_EQ(count, 7);
    DestroyWindow(hwnd);
    testing::pump_pending();
    phase = 2;
    EXPECT_TRUE(testing::pump_until([&] { return phase.load() == 3; }, 20000));
    client.join();
    EXPECT_TRUE(cut_off(after)) << std::hex << after;
    EXPECT_TRUE(cut_off(name_after)) << std::hex << name_after;
    CoUninitialize();
}

}  // namespace
}  // namespace vantrel

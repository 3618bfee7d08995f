// The client side of the accessibility library, as a screen reader in another process uses it:
// an object for a window's client area, and the names, roles and children it answers with.
#pragma once

#include <windows.h>

#include <objbase.h>
#include <oleacc.h>
#include <wrl/client.h>

#include <optional>
#include <string>
#include <vector>

#include "app/e2e_support.h"

namespace vantrel::e2e {

// Objects of another process come through COM: the reading thread joins an apartment first.
class ClientApartment {
public:
    ClientApartment() : joined_(SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED))) {}
    ~ClientApartment() {
        if (joined_) CoUninitialize();
    }
    ClientApartment(const ClientApartment&) = delete;
    ClientApartment& operator=(const ClientApartment&) = delete;

    bool joined() const { return joined_; }

private:
    bool joined_;
};

inline VARIANT child_id(LONG child) {
    VARIANT v;
    VariantInit(&v);
    v.vt = VT_I4;
    v.lVal = child;
    return v;
}

// Null when the window gives no object.
inline Microsoft::WRL::ComPtr<IAccessible> client_object(HWND hwnd) {
    Microsoft::WRL::ComPtr<IAccessible> object;
    if (FAILED(AccessibleObjectFromWindow(hwnd, static_cast<DWORD>(OBJID_CLIENT), __uuidof(IAccessible),
                                          reinterpret_cast<void**>(object.GetAddressOf())))) {
        object.Reset();
    }
    return object;
}

inline std::wstring name_of(IAccessible& object, LONG child) {
    BSTR name = nullptr;
    if (FAILED(object.get_accName(child_id(child), &name)) || name == nullptr) {
        return L"<no name>";
    }
    std::wstring text(name, SysStringLen(name));
    SysFreeString(name);
    return text;
}

// True once the program's badge (its first item) reads "Recording ON" (or OFF); the calling
// thread's messages run meanwhile.
inline bool badge_reads(IAccessible& client, bool recording, DWORD timeout_ms) {
    const std::wstring wanted = recording ? L"Recording ON" : L"Recording OFF";
    return test_support::pump_until([&] { return name_of(client, 1) == wanted; }, timeout_ms);
}

// The role's number, or -1 when none is given as one.
inline LONG role_of(IAccessible& object, LONG child) {
    VARIANT role;
    VariantInit(&role);
    if (FAILED(object.get_accRole(child_id(child), &role)) || role.vt != VT_I4) {
        return -1;
    }
    return role.lVal;
}

inline std::vector<std::wstring> child_names(IAccessible& object) {
    long count = 0;
    std::vector<std::wstring> names;
    if (SUCCEEDED(object.get_accChildCount(&count))) {
        for (long i = 1; i <= count; ++i) {
            names.push_back(name_of(object, i));
        }
    }
    return names;
}

// Where the object says a child is, in screen pixels.
inline std::optional<PixelBox> location_of(IAccessible& object, LONG child) {
    long left = 0, top = 0, width = 0, height = 0;
    if (FAILED(object.accLocation(&left, &top, &width, &height, child_id(child)))) {
        return std::nullopt;
    }
    return PixelBox{static_cast<int>(left), static_cast<int>(top), static_cast<int>(width),
                    static_cast<int>(height)};
}

// The child the object finds at a screen point: 0 for itself, -1 for none.
inline LONG child_at(IAccessible& object, POINT point) {
    VARIANT hit;
    VariantInit(&hit);
    if (object.accHitTest(point.x, point.y, &hit) != S_OK || hit.vt != VT_I4) {
        return -1;
    }
    return hit.lVal;
}

// The child is reported where it is drawn (to a pixel of rounding), and found at its centre.
inline void expect_child_drawn_at(IAccessible& object, LONG child, const PixelBox& drawn) {
    const std::optional<PixelBox> told = location_of(object, child);
    ASSERT_TRUE(told.has_value()) << "child " << child;
    EXPECT_NEAR(told->left, drawn.left, 1);
    EXPECT_NEAR(told->top, drawn.top, 1);
    EXPECT_NEAR(told->width, drawn.width, 2);
    EXPECT_NEAR(told->height, drawn.height, 2);
    EXPECT_EQ(child_at(object, centre_of(drawn)), child);
}

}  // namespace vantrel::e2e

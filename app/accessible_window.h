// The main window's accessible object: what screen readers read of the drawn views. UI thread
// only (clients in other processes reach it through COM, which calls it on this thread).
#pragma once

#include <windows.h>

#include <oleacc.h>

#include "core/recording.h"
#include "render/accessible_view.h"

namespace vantrel {

struct MainWindowState;

// Reads the window's record at every call and keeps nothing of it: once the window is gone
// (disconnect), every call fails: E_FAIL for a caller holding the object, COM's disconnection
// error for clients through a proxy.
class AccessibleWindow final : public IAccessible {
public:
    // With one reference, held by the caller; null when memory runs out.
    static AccessibleWindow* create(HWND hwnd) noexcept;

    // Called as the window is destroyed: forgets it and cuts off the clients.
    void disconnect() noexcept;

    // IUnknown
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) noexcept override;
    ULONG STDMETHODCALLTYPE AddRef() noexcept override;
    ULONG STDMETHODCALLTYPE Release() noexcept override;

    // IDispatch: no type information; clients use the IAccessible methods.
    HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* count) noexcept override;
    HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT, LCID, ITypeInfo** info) noexcept override;
    HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) noexcept override;
    HRESULT STDMETHODCALLTYPE Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*,
                                     UINT*) noexcept override;

    // IAccessible
    HRESULT STDMETHODCALLTYPE get_accParent(IDispatch** parent) noexcept override;
    HRESULT STDMETHODCALLTYPE get_accChildCount(long* count) noexcept override;
    HRESULT STDMETHODCALLTYPE get_accChild(VARIANT child, IDispatch** object) noexcept override;
    HRESULT STDMETHODCALLTYPE get_accName(VARIANT child, BSTR* name) noexcept override;
    HRESULT STDMETHODCALLTYPE get_accValue(VARIANT child, BSTR* value) noexcept override;
    HRESULT STDMETHODCALLTYPE get_accDescription(VARIANT child, BSTR* description) noexcept override;
    HRESULT STDMETHODCALLTYPE get_accRole(VARIANT child, VARIANT* role) noexcept override;
    HRESULT STDMETHODCALLTYPE get_accState(VARIANT child, VARIANT* state) noexcept override;
    HRESULT STDMETHODCALLTYPE get_accHelp(VARIANT child, BSTR* help) noexcept override;
    HRESULT STDMETHODCALLTYPE get_accHelpTopic(BSTR* file, VARIANT child, long* topic) noexcept override;
    HRESULT STDMETHODCALLTYPE get_accKeyboardShortcut(VARIANT child, BSTR* shortcut) noexcept override;
    HRESULT STDMETHODCALLTYPE get_accFocus(VARIANT* child) noexcept override;
    HRESULT STDMETHODCALLTYPE get_accSelection(VARIANT* children) noexcept override;
    HRESULT STDMETHODCALLTYPE get_accDefaultAction(VARIANT child, BSTR* action) noexcept override;
    HRESULT STDMETHODCALLTYPE accSelect(long flags, VARIANT child) noexcept override;
    HRESULT STDMETHODCALLTYPE accLocation(long* left, long* top, long* width, long* height,
                                          VARIANT child) noexcept override;
    HRESULT STDMETHODCALLTYPE accNavigate(long direction, VARIANT start, VARIANT* end) noexcept override;
    HRESULT STDMETHODCALLTYPE accHitTest(long left, long top, VARIANT* child) noexcept override;
    HRESULT STDMETHODCALLTYPE accDoDefaultAction(VARIANT child) noexcept override;
    HRESULT STDMETHODCALLTYPE put_accName(VARIANT child, BSTR name) noexcept override;
    HRESULT STDMETHODCALLTYPE put_accValue(VARIANT child, BSTR value) noexcept override;

private:
    explicit AccessibleWindow(HWND hwnd) noexcept : hwnd_(hwnd) {}
    ~AccessibleWindow() = default;

    // The record of a live window, or null once it is gone.
    MainWindowState* state() const noexcept;
    // The view as the window shows it now; false once the window is gone.
    bool view(AccessibleView& out) const noexcept;
    // 0 for the object itself, 1..count for a child, -1 for anything else.
    static long child_index(const VARIANT& child, const AccessibleView& view) noexcept;
    // The view and the child's index; the error a method returns when the window is gone or the
    // child is not one of its own.
    HRESULT view_child(const VARIANT& child, AccessibleView& out, long& index) const noexcept;
    // For the texts the object has none of: `while_live` (S_FALSE or DISP_E_MEMBERNOTFOUND) with
    // no string, or the error once the window is gone.
    HRESULT no_text(BSTR* out, HRESULT while_live) const noexcept;

    LONG references_ = 1;
    HWND hwnd_;
};

// The inputs of the accessible view for the window's record, the recording state and the
// window's client area. Brings the summary line and its measured extents up to date first, as
// the next frame would.
AccessibleViewInputs accessible_inputs(MainWindowState& state, HWND hwnd) noexcept;

// Answers WM_GETOBJECT for the client area with the window's accessible object, made on first
// ask; false when the message is for something else or the object cannot be handed out.
bool answer_get_object(MainWindowState& state, WPARAM wparam, LPARAM lparam, LRESULT& result) noexcept;

// Cuts the window's accessible object, if one was made, off from its clients (see disconnect).
void disconnect_accessible(MainWindowState& state) noexcept;

// After each recording step: moves the accessible focus and raises the events of a start, a stop
// or a mode switch (see watch_accessible_changes).
void announce_accessible_changes(MainWindowState& state, const RecordingState& recording) noexcept;

}  // namespace vantrel

// The main window's accessible object. UI thread only.
#include "app/accessible_window.h"

#include <cmath>
#include <cstring>
#include <new>

#include "app/accessibility_library.h"
#include "app/accessible_events.h"
#include "app/main_window_state.h"
#include "app/window_dpi.h"
#include "render/drawing_primitives.h"
#include "render/frame.h"

namespace vantrel {

namespace {

// How a gone window answers a caller that holds the object itself; clients through COM are cut
// off at WM_DESTROY and get COM's own error without reaching the object.
constexpr HRESULT kGone = E_FAIL;

// At 144 DPI this gives 96 / 144, about 0.667 DIP per pixel. accLocation takes the reciprocal,
// 1.5, to go from DIPs to pixels.
float dips_per_pixel(HWND hwnd) noexcept { return 96.0f / static_cast<float>(window_dpi(hwnd)); }

// GetForegroundWindow can return null, so without the first test a forgotten window (null handle)
// could pass as the foreground one.
bool is_foreground(HWND hwnd) noexcept { return hwnd != nullptr && GetForegroundWindow() == hwnd; }

// The object is handed out only once the library is loaded, so its string allocator is there.
HRESULT give_string(std::wstring_view text, BSTR* out) noexcept {
    const AccessibilityLibrary& library = process_accessibility_library();
    if (!library.loaded()) {
        return E_FAIL;
    }
    *out = library.alloc_string()(text.data(), static_cast<UINT>(text.size()));
    // An empty text still yields a non-null BSTR of length zero, so null here means that the
    // allocation failed.
    return *out != nullptr ? S_OK : E_OUTOFMEMORY;
}

// What VariantInit does, without importing the automation library for it.
void set_empty(VARIANT* v) noexcept {
    // Nothing the VARIANT held before is released, so this fits only out parameters, whose
    // incoming content is undefined.
    std::memset(v, 0, sizeof(*v));
    v->vt = VT_EMPTY;
}

// Roles and state flags go out through this too, since they are VT_I4 values just as child indexes
// are.
void set_child(VARIANT* v, long child) noexcept {
    set_empty(v);
    v->vt = VT_I4;
    v->lVal = child;
}

}  // namespace

// The nothrow form turns exhausted memory into a null result; an exception could not leave this
// noexcept function and would end the process.
AccessibleWindow* AccessibleWindow::create(HWND hwnd) noexcept { return new (std::nothrow) AccessibleWindow(hwnd); }

void AccessibleWindow::disconnect() noexcept {
    // Cleared before the clients are cut off, so a call that still gets through finds no window in
    // state() and fails. The object itself lives on until its last reference is released.
    hwnd_ = nullptr;
    CoDisconnectObject(static_cast<IAccessible*>(this), 0);
}

MainWindowState* AccessibleWindow::state() const noexcept {
    if (hwnd_ == nullptr || !IsWindow(hwnd_)) {
        return nullptr;
    }
    // The record is looked up in the window's user data on each call instead of being stored here.
    // A record without settings counts as gone, which lets accessible_inputs dereference settings
    // without a check.
    auto* state = reinterpret_cast<MainWindowState*>(GetWindowLongPtrW(hwnd_, GWLP_USERDATA));
    return state != nullptr && state->settings != nullptr ? state : nullptr;
}

bool AccessibleWindow::view(AccessibleView& out) const noexcept {
    MainWindowState* s = state();
    if (s == nullptr) {
        return false;
    }
    // The view is built anew on each call, so the child count can differ between two calls. A
    // method therefore checks its index against the same view it then reads from.
    out = describe_accessible_view(accessible_inputs(*s, hwnd_));
    return true;
}

HRESULT AccessibleWindow::view_child(const VARIANT& child, AccessibleView& out, long& index) const noexcept {
    if (!view(out)) {
        return kGone;
    }
    index = child_index(child, out);
    return index < 0 ? E_INVALIDARG : S_OK;
}

HRESULT AccessibleWindow::no_text(BSTR* out, HRESULT while_live) const noexcept {
    if (out == nullptr) {
        return E_POINTER;
    }
    *out = nullptr;
    // The callers do not pass their child on, so an index the view does not have gets the same
    // answer as a valid one.
    return state() != nullptr ? while_live : kGone;
}

long AccessibleWindow::child_index(const VARIANT& child, const AccessibleView& view) noexcept {
    // The type is tested first because lVal has a meaning only for VT_I4. Children are 1-based, so
    // an index equal to count is valid: with 6 children, 0 to 6 pass and 7 gives -1. Callers read
    // children[i - 1] and must handle 0 before that.
    if (child.vt != VT_I4 || child.lVal < 0 || static_cast<std::size_t>(child.lVal) > view.count) {
        return -1;
    }
    return child.lVal;
}

HRESULT AccessibleWindow::QueryInterface(REFIID iid, void** object) noexcept {
    if (object == nullptr) {
        return E_POINTER;
    }
    // All three interfaces are answered with the same pointer, which also keeps COM's identity
    // rule that asking for IUnknown gives one fixed address.
    if (iid == __uuidof(IUnknown) || iid == __uuidof(IDispatch) || iid == __uuidof(IAccessible)) {
        *object = static_cast<IAccessible*>(this);
        AddRef();
        return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
}

ULONG AccessibleWindow::AddRef() noexcept { return static_cast<ULONG>(InterlockedIncrement(&references_)); }

ULONG AccessibleWindow::Release() noexcept {
    // The count is kept in a local because references_ no longer exists after delete this, yet the
    // result is still returned below.
    const LONG left = InterlockedDecrement(&references_);
    if (left == 0) {
        delete this;
    }
    return static_cast<ULONG>(left);
}

// A count of 0 tells clients that there is no type information, in line with GetTypeInfo,
// GetIDsOfNames and Invoke, which answer E_NOTIMPL.
HRESULT AccessibleWindow::GetTypeInfoCount(UINT* count) noexcept {
    if (count == nullptr) {
        return E_POINTER;
    }
    *count = 0;
    return S_OK;
}

HRESULT AccessibleWindow::GetTypeInfo(UINT, LCID, ITypeInfo** info) noexcept {
    if (info != nullptr) {
        *info = nullptr;
    }
    return E_NOTIMPL;
}

HRESULT AccessibleWindow::GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) noexcept { return E_NOTIMPL; }

HRESULT AccessibleWindow::Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) noexcept {
    return E_NOTIMPL;
}

HRESULT AccessibleWindow::get_accParent(IDispatch** parent) noexcept {
    if (parent == nullptr) {
        return E_POINTER;
    }
    *parent = nullptr;
    if (state() == nullptr) {
        return kGone;
    }
    // The window's own frame object, made by the system.
    AccessibilityLibrary& library = process_accessibility_library();
    // load() returns at once when the library is bound. Should it fail, the parent stays null and
    // S_FALSE reports that there is none to give.
    if (FAILED(library.load())) {
        return S_FALSE;
    }
    return library.accessible_object_from_window()(hwnd_, static_cast<DWORD>(OBJID_WINDOW), __uuidof(IDispatch),
                                                   reinterpret_cast<void**>(parent));
}

HRESULT AccessibleWindow::get_accChildCount(long* count) noexcept {
    if (count == nullptr) {
        return E_POINTER;
    }
    AccessibleView v;
    if (!view(v)) {
        return kGone;
    }
    *count = static_cast<long>(v.count);
    return S_OK;
}

// S_FALSE with a null object tells the client to keep asking this object, passing the child's
// index. Index 0, the object itself, is refused here just as an unknown one is.
HRESULT AccessibleWindow::get_accChild(VARIANT child, IDispatch** object) noexcept {
    if (object == nullptr) {
        return E_POINTER;
    }
    *object = nullptr;
    AccessibleView v;
    if (!view(v)) {
        return kGone;
    }
    // The children are simple elements, answered by this object.
    return child_index(child, v) > 0 ? S_FALSE : E_INVALIDARG;
}

HRESULT AccessibleWindow::get_accName(VARIANT child, BSTR* name) noexcept {
    if (name == nullptr) {
        return E_POINTER;
    }
    *name = nullptr;
    AccessibleView v;
    long i = 0;
    if (const HRESULT hr = view_child(child, v, i); FAILED(hr)) {
        return hr;
    }
    // The view is a local, so a child's name has to be copied into the BSTR before this method
    // returns. The client frees that string.
    return give_string(i == 0 ? v.title : v.children[i - 1].name.view(), name);
}

HRESULT AccessibleWindow::get_accValue(VARIANT, BSTR* value) noexcept {
    return no_text(value, DISP_E_MEMBERNOTFOUND);
}

HRESULT AccessibleWindow::get_accDescription(VARIANT, BSTR* description) noexcept {
    return no_text(description, S_FALSE);
}

HRESULT AccessibleWindow::get_accRole(VARIANT child, VARIANT* role) noexcept {
    if (role == nullptr) {
        return E_POINTER;
    }
    set_empty(role);
    AccessibleView v;
    long i = 0;
    if (const HRESULT hr = view_child(child, v, i); FAILED(hr)) {
        return hr;
    }
    set_child(role, i == 0 ? ROLE_SYSTEM_CLIENT : ROLE_SYSTEM_STATICTEXT);
    return S_OK;
}

HRESULT AccessibleWindow::get_accState(VARIANT child, VARIANT* result) noexcept {
    if (result == nullptr) {
        return E_POINTER;
    }
    set_empty(result);
    AccessibleView v;
    long i = 0;
    if (const HRESULT hr = view_child(child, v, i); FAILED(hr)) {
        return hr;
    }
    // state() is called again because view_child returns only the view, while the focus is kept in
    // the window's record.
    const MainWindowState* s = state();  // live: the view was just read from it
    long flags = STATE_SYSTEM_FOCUSABLE;
    if (i > 0) {
        flags |= STATE_SYSTEM_READONLY;
    }
    // focus_child keeps its value while the window is in the background, so the foreground test
    // decides whether it counts. With focus_child 3 and the window in front, child 3 reports
    // focusable, read-only and focused.
    if (is_foreground(hwnd_) && s->accessible_watch.focus_child == i) {
        flags |= STATE_SYSTEM_FOCUSED;
    }
    set_child(result, flags);
    return S_OK;
}

HRESULT AccessibleWindow::get_accHelp(VARIANT, BSTR* help) noexcept {
    return no_text(help, S_FALSE);
}

// Unlike in the other getters, either pointer may be null here and is then skipped. A topic of -1
// goes with the null file name.
HRESULT AccessibleWindow::get_accHelpTopic(BSTR* file, VARIANT, long* topic) noexcept {
    if (file != nullptr) {
        *file = nullptr;
    }
    if (topic != nullptr) {
        *topic = -1;
    }
    return state() != nullptr ? S_FALSE : kGone;
}

HRESULT AccessibleWindow::get_accKeyboardShortcut(VARIANT, BSTR* shortcut) noexcept {
    return no_text(shortcut, S_FALSE);
}

HRESULT AccessibleWindow::get_accFocus(VARIANT* child) noexcept {
    if (child == nullptr) {
        return E_POINTER;
    }
    set_empty(child);
    const MainWindowState* s = state();
    if (s == nullptr) {
        return kGone;
    }
    // In the background the answer is S_FALSE with an empty VARIANT, which agrees with
    // get_accState leaving out the focused flag.
    if (!is_foreground(hwnd_)) {
        return S_FALSE;
    }
    // A focus_child of 0 goes out as CHILDID_SELF, which a client reads as the object itself
    // having the focus.
    set_child(child, s->accessible_watch.focus_child);
    return S_OK;
}

HRESULT AccessibleWindow::get_accSelection(VARIANT* children) noexcept {
    if (children == nullptr) {
        return E_POINTER;
    }
    set_empty(children);
    return state() != nullptr ? S_FALSE : kGone;
}

HRESULT AccessibleWindow::get_accDefaultAction(VARIANT, BSTR* action) noexcept {
    return no_text(action, S_FALSE);
}

// Changes only the focus noted in the record: the keyboard focus stays where it is and no event is
// raised here. The child is checked before the flags, so a bad index gives E_INVALIDARG whatever
// the flags are. Flags that come together with SELFLAG_TAKEFOCUS are ignored. The choice holds
// until the next selection, start, stop or mode switch sets the focus anew.
HRESULT AccessibleWindow::accSelect(long flags, VARIANT child) noexcept {
    AccessibleView v;
    long i = 0;
    if (const HRESULT hr = view_child(child, v, i); FAILED(hr)) {
        return hr;
    }
    MainWindowState* s = state();  // live: the view was just read from it
    if ((flags & SELFLAG_TAKEFOCUS) == 0) {
        return DISP_E_MEMBERNOTFOUND;
    }
    // A screen reader's review cursor moving the focus along the values.
    s->accessible_watch.focus_child = static_cast<std::int32_t>(i);
    return S_OK;
}

HRESULT AccessibleWindow::accLocation(long* left, long* top, long* width, long* height, VARIANT child) noexcept {
    if (left == nullptr || top == nullptr || width == nullptr || height == nullptr) {
        return E_POINTER;
    }
    *left = *top = *width = *height = 0;
    AccessibleView v;
    long i = 0;
    if (const HRESULT hr = view_child(child, v, i); FAILED(hr)) {
        return hr;
    }
    RECT client{};
    GetClientRect(hwnd_, &client);
    POINT origin{0, 0};
    // Maps the client area's top left corner to the screen, since clients expect screen pixels
    // while the boxes are relative to the client area.
    ClientToScreen(hwnd_, &origin);
    if (i == 0) {
        *left = origin.x;
        *top = origin.y;
        *width = client.right - client.left;
        *height = client.bottom - client.top;
        return S_OK;
    }
    // Edges are rounded outward, so the pixel rectangle covers the whole box. At 144 DPI a box
    // from 10.5 to 20.5 DIP spans 15.75 to 30.75 pixels: l is 15, the right edge rounds up to 31
    // and the width is 16. Rounding the width by itself would give 15 and cut the last pixel off.
    const float scale = 1.0f / dips_per_pixel(hwnd_);
    const LayoutRect& box = v.children[i - 1].box;
    const long l = static_cast<long>(std::floor(box.left * scale));
    const long t = static_cast<long>(std::floor(box.top * scale));
    *left = origin.x + l;
    *top = origin.y + t;
    *width = static_cast<long>(std::ceil(box.right * scale)) - l;
    *height = static_cast<long>(std::ceil(box.bottom * scale)) - t;
    return S_OK;
}

HRESULT AccessibleWindow::accNavigate(long direction, VARIANT start, VARIANT* end) noexcept {
    if (end == nullptr) {
        return E_POINTER;
    }
    set_empty(end);
    AccessibleView v;
    long i = 0;
    if (const HRESULT hr = view_child(start, v, i); FAILED(hr)) {
        return hr;
    }
    const long count = static_cast<long>(v.count);
    // 0 stands for no target. It can serve as that mark because no direction handled here leads to
    // the object itself.
    long to = 0;
    switch (direction) {
    case NAVDIR_FIRSTCHILD:
        to = i == 0 && count > 0 ? 1 : 0;
        break;
    case NAVDIR_LASTCHILD:
        to = i == 0 ? count : 0;
        break;
    case NAVDIR_NEXT:
    case NAVDIR_DOWN:
        // Moves among siblings start from a child only, so from the object itself they find
        // nothing. With 6 children, next from 5 gives 6 and next from 6 gives nothing; the list
        // does not wrap round.
        to = i > 0 && i < count ? i + 1 : 0;
        break;
    case NAVDIR_PREVIOUS:
    case NAVDIR_UP:
        to = i > 1 ? i - 1 : 0;
        break;
    default:
        // Directions not listed above, left and right among them, get the same answer as a move
        // past the end.
        return S_FALSE;
    }
    if (to == 0) {
        return S_FALSE;
    }
    set_child(end, to);
    return S_OK;
}

HRESULT AccessibleWindow::accHitTest(long left, long top, VARIANT* child) noexcept {
    if (child == nullptr) {
        return E_POINTER;
    }
    set_empty(child);
    AccessibleView v;
    if (!view(v)) {
        return kGone;
    }
    POINT point{left, top};
    RECT client{};
    // PtInRect leaves out the right and bottom edges, so in a client area 300 pixels wide the last
    // x that hits is 299. A failed conversion is treated like a point outside.
    if (!ScreenToClient(hwnd_, &point) || !GetClientRect(hwnd_, &client) || !PtInRect(&client, point)) {
        return S_FALSE;
    }
    const float dips = dips_per_pixel(hwnd_);
    // The half pixel tests the pixel's centre instead of its corner: at 144 DPI, pixel 15 becomes
    // 15.5 * 0.667, about 10.33 DIP. A result of 0 goes out as the object itself.
    const std::size_t hit = accessible_child_at(v, (static_cast<float>(point.x) + 0.5f) * dips,
                                                (static_cast<float>(point.y) + 0.5f) * dips);
    set_child(child, static_cast<long>(hit));
    return S_OK;
}

HRESULT AccessibleWindow::accDoDefaultAction(VARIANT) noexcept {
    return state() != nullptr ? DISP_E_MEMBERNOTFOUND : kGone;
}

HRESULT AccessibleWindow::put_accName(VARIANT, BSTR) noexcept { return E_NOTIMPL; }

HRESULT AccessibleWindow::put_accValue(VARIANT, BSTR) noexcept { return E_NOTIMPL; }

AccessibleViewInputs accessible_inputs(MainWindowState& state, HWND hwnd) noexcept {
    AccessibleViewInputs in;
    const AppSettings& settings = state.settings->values;
    // The message loop's state while it runs, else the process's (the one the program's loop uses).
    const RecordingState& recording = state.step.recording != nullptr ? *state.step.recording
                                                                      : process_recording_state();
    in.snapshot = make_frame_snapshot(recording, settings.mode);
    in.settings = settings;
    // A length of zero or below gives an empty name; cast directly, a negative one would become a
    // huge size. The view points into the record's own buffer, so the inputs must be used before
    // that buffer changes.
    const std::size_t key_length = state.key_name_length > 0 ? static_cast<std::size_t>(state.key_name_length) : 0;
    in.key_name = std::wstring_view(state.key_name, key_length);
    in.key_badge_width = state.key_badge_width;
    // Set before the measuring below, which takes this text as its input.
    in.summary = summary_line(state);
    if (const std::optional<HintTextExtents> measured = measure_hint_texts(state.graphics, in.summary)) {
        in.hint_text = *measured;
    }
    RECT client{};
    // If the size cannot be read, width and height keep the defaults of AccessibleViewInputs.
    // Otherwise they are converted to DIPs, the unit accLocation and accHitTest assume for the
    // boxes.
    if (GetClientRect(hwnd, &client)) {
        const float dips = dips_per_pixel(hwnd);
        in.width = static_cast<float>(client.right - client.left) * dips;
        in.height = static_cast<float>(client.bottom - client.top) * dips;
    }
    return in;
}

bool answer_get_object(MainWindowState& state, WPARAM wparam, LPARAM lparam, LRESULT& result) noexcept {
    // The object id arrives as a 32-bit value, sign-extended or not.
    if (static_cast<LONG>(static_cast<DWORD>(lparam)) != OBJID_CLIENT || state.hwnd == nullptr) {
        return false;
    }
    AccessibilityLibrary& library = process_accessibility_library();
    if (FAILED(library.load())) {
        return false;
    }
    // Made once and kept in the record, so later requests hand out the same object. Attach takes
    // over the one reference create returns without adding another; a plain assignment would leave
    // one too many and the object would never be freed.
    if (state.accessible == nullptr) {
        state.accessible.Attach(AccessibleWindow::create(state.hwnd));
        if (state.accessible == nullptr) {
            return false;
        }
    }
    const LRESULT answer =
        library.lresult_from_object()(__uuidof(IAccessible), wparam, static_cast<IAccessible*>(state.accessible.Get()));
    // The value carries either a failure code or the answer to the message, so it is tested as an
    // HRESULT first. On failure result is left untouched.
    if (FAILED(static_cast<HRESULT>(answer))) {
        return false;
    }
    result = answer;
    return true;
}

void disconnect_accessible(MainWindowState& state) noexcept {
    // The record holds no accessible object but the one answer_get_object made.
    if (state.accessible != nullptr) static_cast<AccessibleWindow*>(state.accessible.Get())->disconnect();
}

void announce_accessible_changes(MainWindowState& window_state, const RecordingState& recording) noexcept {
    MainWindowState* state = &window_state;
    const HWND main_window = state->hwnd;
    if (state->settings == nullptr || main_window == nullptr) {
        return;
    }
    const MeasureMode mode = state->settings->values.mode;
    // A reference into the record, not a copy: watch_accessible_changes updates the same object
    // further down.
    const AccessibleWatch& seen = state->accessible_watch;
    // After every message: nothing more than this comparison while nothing starts, stops or switches.
    if (seen.seen && seen.recording == recording.recording && seen.mode == mode) {
        return;
    }
    const AccessibleValueChildren values{static_cast<std::int32_t>(kFirstAccessibleValue),
                                         static_cast<std::int32_t>(accessible_value_count(mode))};
    // The summary line is the child after the badge, the values, the key and the hint, if any.
    const AccessibleView view = describe_accessible_view(accessible_inputs(*state, main_window));
    // The index of the last child when no summary line is shown. With the first value at 2 and
    // four values, the badge is 1, the values are 2 to 5, the key is 6 and the hint 7, so fixed is
    // 2 + 4 + 1 = 7 and a summary line would be child 8.
    const std::size_t fixed = kFirstAccessibleValue + accessible_value_count(mode) + 1;
    AccessibleSummaryItem summary;
    if (view.count > fixed) {
        summary.child = static_cast<std::int32_t>(view.count);
        // Points into the local view, which lasts until this function ends; the watch keeps its
        // own copy.
        summary.name = view.children[view.count - 1].name.view();
    }
    // The record is updated before the first event goes out, so a client that asks for the focus
    // in reply to one gets the new child.
    const AccessibleAnnouncement news =
        watch_accessible_changes(state->accessible_watch, recording.recording, mode, values, summary,
                                 is_foreground(main_window));
    for (std::size_t i = 0; i < news.count; ++i) {
        const AccessibleEvent& e = news.events[i];
        const DWORD event = e.kind == AccessibleEventKind::focus         ? EVENT_OBJECT_FOCUS
                            : e.kind == AccessibleEventKind::name_change ? EVENT_OBJECT_NAMECHANGE
                                                                         : EVENT_OBJECT_REORDER;
        NotifyWinEvent(event, main_window, OBJID_CLIENT, e.child == 0 ? CHILDID_SELF : e.child);
    }
}

}  // namespace vantrel

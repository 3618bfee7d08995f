// The four modeless dialogs of the main window. UI thread only.
#include "app/dialogs.h"

#include <cstddef>
#include <cstdint>
#include <optional>

#include "app/dialog_logic.h"
#include "app/main_window_state.h"
#include "app/dialog_window.h"
#include "app/settings_change.h"
#include "app/results/results_window.h"
#include "app/settings_model.h"
#include "resources/resource.h"

namespace vantrel {

namespace {

using HandleField = HWND MainWindowState::*;

// What sets the two custom-value dialogs apart, so that CustomDialogProc and accept_entry can
// serve both. The handle is a pointer to member: it names the field, and the state it is applied
// to comes from the dialog itself.
struct CustomDialog {
    int edit_id;
    WPARAM text_limit;
    EntryRule rule;
    HandleField handle;
    CustomValue value;
};

// The edit takes one character more than the rule's six digits, so 1234567 can be typed in full
// and is then refused on OK.
constexpr CustomDialog kCustomDpi{IDC_CUSTOM_DPI_EDIT,
                                  7,
                                  kReferenceDpiEntry,
                                  &MainWindowState::custom_dpi_dialog,
                                  CustomValue::reference_dpi};

// Here the typing limit equals the rule's four digits, but the range still has to be checked: 9999
// can be typed and is above 1000.
constexpr CustomDialog kCustomDistance{IDC_CUSTOM_DISTANCE_EDIT,
                                       4,
                                       kCalibrationDistanceEntry,
                                       &MainWindowState::custom_distance_dialog,
                                       CustomValue::calibration_distance};

// The buffer accept_entry reads the edit into: the longest accepted entry, one character more
// (so that a longer text still reads as too long) and the terminator.
constexpr std::size_t kEntryBufferSize = 8;
// The DPI rule fills the buffer exactly (6 + 2 = 8); a rule with more digits stops the build until
// the buffer grows.
static_assert(kCustomDpi.rule.max_digits + 2 <= kEntryBufferSize &&
              kCustomDistance.rule.max_digits + 2 <= kEntryBufferSize);

// A null handle field marks the dialog whose window handle is kept outside the main window's own
// fields; show_or_open_dialog tests for it.
struct DialogEntry {
    int template_id;
    HandleField handle;
    DLGPROC procedure;
};

// The last kind breaks out to the final return, so every path yields a complete entry.
DialogEntry dialog_entry(DialogKind kind) noexcept {
    switch (kind) {
    case DialogKind::about:
        return {IDD_ABOUT, &MainWindowState::about_dialog, AboutDialogProc};
    case DialogKind::instructions:
        return {IDD_INSTRUCTIONS, &MainWindowState::instructions_dialog, InstructionsDialogProc};
    case DialogKind::custom_reference_dpi:
        return {IDD_CUSTOM_DPI, &MainWindowState::custom_dpi_dialog, CustomDpiDialogProc};
    case DialogKind::results:
        return {IDD_RESULTS, nullptr, ResultsDialogProc};  // its handle is in its own record
    case DialogKind::custom_calibration_distance:
        break;
    }
    return {IDD_CUSTOM_DISTANCE, &MainWindowState::custom_distance_dialog, CustomDistanceDialogProc};
}

// Null before prepare_dialog has run and again after forget_dialog, so callers must test it.
MainWindowState* stored_state(HWND dialog) noexcept {
    return reinterpret_cast<MainWindowState*>(GetWindowLongPtrW(dialog, DWLP_USER));
}

// Icons, the Explorer look for the dialog and its buttons and edits, and the state in DWLP_USER.
void prepare_dialog(HWND dialog, LPARAM state) noexcept {
    // From here on stored_state works. A dialog destroyed before this point leaves the handle
    // field alone, because forget_dialog then reads a null state.
    SetWindowLongPtrW(dialog, DWLP_USER, state);
    const auto instance = reinterpret_cast<HINSTANCE>(GetWindowLongPtrW(dialog, GWLP_HINSTANCE));
    // LoadIconW returns shared icons, so nothing has to destroy them when the dialog closes.
    const HICON large_icon = LoadIconW(instance, MAKEINTRESOURCEW(IDI_VANTREL_LARGE));
    const HICON small_icon = LoadIconW(instance, MAKEINTRESOURCEW(IDI_VANTREL_SMALL));
    SendMessageW(dialog, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(large_icon));
    SendMessageW(dialog, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(small_icon));
    set_window_theme(dialog, L"Explorer");
    EnumChildWindows(dialog, apply_explorer_theme, 0);
}

// Clears the state's handle field on the way out, but only if it still names this dialog.
void forget_dialog(HWND dialog, HandleField handle) noexcept {
    // Read before the slot is cleared, since the pointer is still needed for the comparison below.
    MainWindowState* state = stored_state(dialog);
    SetWindowLongPtrW(dialog, DWLP_USER, 0);
    if (state != nullptr && state->*handle == dialog) {
        state->*handle = nullptr;
    }
}

void select_entry(HWND dialog, int edit_id) noexcept {
    const HWND edit = GetDlgItem(dialog, edit_id);
    if (edit != nullptr) {
        SetFocus(edit);
        // The range 0 to -1 selects the whole text, so the next key typed replaces it.
        SendMessageW(edit, EM_SETSEL, 0, -1);
    }
}

// Shared by About and Instructions; the handle argument tells which state field to clear at the
// end. The dialogs are modeless, so they end with DestroyWindow, as EndDialog is for modal ones.
INT_PTR InfoDialogProc(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam, HandleField handle) noexcept {
    switch (message) {
    case WM_INITDIALOG:
        prepare_dialog(dialog, lparam);
        if (lparam != 0) {
            center_on_owner_monitor(dialog, reinterpret_cast<MainWindowState*>(lparam)->hwnd);
        }
        return TRUE;
    case WM_COMMAND:
        if (LOWORD(wparam) == IDOK || LOWORD(wparam) == IDCANCEL) {
            DestroyWindow(dialog);
            return TRUE;
        }
        return FALSE;
    case WM_CLOSE:
        DestroyWindow(dialog);
        return TRUE;
    case WM_NCDESTROY:
        // WM_NCDESTROY comes last on every way out, including destruction by close_dialogs or
        // along with the owner, so the field is cleared here and not in the close branches.
        forget_dialog(dialog, handle);
        return FALSE;
    default:
        return FALSE;
    }
}

// Reads, checks and applies the entry. The dialog closes only once a value is accepted; a refusal
// leaves it open for another try.
void accept_entry(HWND dialog, const CustomDialog& kind) noexcept {
    MainWindowState* state = stored_state(dialog);
    if (state == nullptr || state->settings == nullptr) {
        return;
    }
    // Another program can set a text longer than typing allows: it is refused whole, never cut
    // down to an entry the user did not make.
    const int length = GetWindowTextLengthW(GetDlgItem(dialog, kind.edit_id));
    wchar_t text[kEntryBufferSize] = {};
    const UINT read = GetDlgItemTextW(dialog, kind.edit_id, text, static_cast<int>(kEntryBufferSize));
    // A text of 12 characters has length 12 but only 7 are read, so it is refused before parsing.
    // Seven digits give 7 and 7 and are left to the rule's digit limit. The sign test must precede
    // the cast to unsigned.
    const std::optional<std::int32_t> value =
        length >= 0 && static_cast<UINT>(length) == read
            ? parse_custom_entry(std::wstring_view(text, read), kind.rule)
            : std::nullopt;
    if (!value) {
        // Refused silently: the entry gets the focus back, all of it selected.
        select_entry(dialog, kind.edit_id);
        return;
    }
    apply_settings(*state, with_custom_value(*state->settings, kind.value, *value));
    DestroyWindow(dialog);
}

INT_PTR CustomDialogProc(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam, const CustomDialog& kind) noexcept {
    switch (message) {
    case WM_INITDIALOG: {
        const auto* state = reinterpret_cast<const MainWindowState*>(lparam);
        // Without settings there is no value to show or change, so the dialog ends before it is
        // prepared.
        if (state == nullptr || state->settings == nullptr) {
            DestroyWindow(dialog);
            return TRUE;
        }
        prepare_dialog(dialog, lparam);
        SetDlgItemInt(dialog, kind.edit_id, static_cast<UINT>(custom_value(*state->settings, kind.value)), FALSE);
        // The limit binds what the user enters, not text set by a message, which is why
        // accept_entry measures the length again.
        SendDlgItemMessageW(dialog, kind.edit_id, EM_LIMITTEXT, kind.text_limit, 0);
        center_on_owner_monitor(dialog, state->hwnd);
        // TRUE lets the system choose the focus when there is no edit to give it to.
        if (GetDlgItem(dialog, kind.edit_id) == nullptr) {
            return TRUE;
        }
        select_entry(dialog, kind.edit_id);
        return FALSE;  // the focus is set already
    }
    case WM_COMMAND:
        switch (LOWORD(wparam)) {
        case IDOK:
            // Counts as handled even when the entry is refused.
            accept_entry(dialog, kind);
            return TRUE;
        case IDCANCEL:
            DestroyWindow(dialog);
            return TRUE;
        default:
            return FALSE;
        }
    case WM_CLOSE:
        DestroyWindow(dialog);
        return TRUE;
    case WM_NCDESTROY:
        forget_dialog(dialog, kind.handle);
        return FALSE;
    default:
        return FALSE;
    }
}

}  // namespace

void show_or_open_dialog(MainWindowState& state, DialogKind kind) noexcept {
    const DialogEntry entry = dialog_entry(kind);
    // A reference to the field itself, so the assignment after creation lands in the right record
    // for Results as well.
    HWND& handle = entry.handle != nullptr ? state.*entry.handle : state.results.window;
    // IsWindow guards against a stale handle; in that case a new dialog is created and overwrites
    // it.
    if (handle != nullptr && IsWindow(handle)) {
        ShowWindow(handle, IsIconic(handle) ? SW_RESTORE : SW_SHOWNORMAL);
        SetForegroundWindow(handle);
        return;
    }
    LPARAM record = reinterpret_cast<LPARAM>(&state);
    // The Results procedure receives its own record as its parameter, while the other procedures
    // cast theirs to MainWindowState.
    if (entry.handle == nullptr) record = reinterpret_cast<LPARAM>(&link_results_window(state));
    const auto instance = reinterpret_cast<HINSTANCE>(GetWindowLongPtrW(state.hwnd, GWLP_HINSTANCE));
    const HWND dialog = CreateDialogParamW(instance, MAKEINTRESOURCEW(entry.template_id), state.hwnd,
                                           entry.procedure, record);
    // Set only after WM_INITDIALOG has run inside the call above. On failure it becomes null, so
    // the next request tries again.
    handle = dialog;
    if (dialog != nullptr) {
        ShowWindow(dialog, SW_SHOWNORMAL);
    }
}

void close_dialogs(MainWindowState& state) noexcept {
    for (HWND* handle : {&state.about_dialog, &state.instructions_dialog, &state.custom_dpi_dialog,
                         &state.custom_distance_dialog, &state.results.window}) {
        // A copy, because DestroyWindow runs the dialog's WM_NCDESTROY before it returns, and that
        // handler may clear the same field.
        const HWND dialog = *handle;
        if (dialog != nullptr && IsWindow(dialog)) {
            DestroyWindow(dialog);
        }
        *handle = nullptr;
    }
}

// A DLGPROC has no room for a fifth argument, so each dialog gets a thin procedure that supplies
// its own handle field.
INT_PTR CALLBACK AboutDialogProc(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam) noexcept {
    return InfoDialogProc(dialog, message, wparam, lparam, &MainWindowState::about_dialog);
}

INT_PTR CALLBACK InstructionsDialogProc(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam) noexcept {
    return InfoDialogProc(dialog, message, wparam, lparam, &MainWindowState::instructions_dialog);
}

// Binds the shared procedure to its constant description in the same way.
INT_PTR CALLBACK CustomDpiDialogProc(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam) noexcept {
    return CustomDialogProc(dialog, message, wparam, lparam, kCustomDpi);
}

INT_PTR CALLBACK CustomDistanceDialogProc(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam) noexcept {
    return CustomDialogProc(dialog, message, wparam, lparam, kCustomDistance);
}

}  // namespace vantrel

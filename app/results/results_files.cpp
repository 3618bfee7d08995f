// Export, Export trace and Save picture. UI thread only.
#include "app/results/results_files.h"

#include <shobjidl.h>
#include <wrl/client.h>

#include <array>
#include <memory>
#include <new>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "app/dialog_logic.h"
#include "app/performance_counter.h"
#include "app/results/plot_pane.h"
#include "core/calibration_text.h"
#include "core/pass_text.h"
#include "core/session_file.h"
#include "core/trace_csv.h"
#include "platform/whole_file.h"
#include "render/plot_text.h"

namespace vantrel {

namespace {

// Owns a string the shell allocated with the COM allocator, and frees it on each way out of
// ask_path, also when copying it throws. Null, when no path was obtained, is harmless to
// CoTaskMemFree.
struct CoTaskString {
    PWSTR text = nullptr;
    ~CoTaskString() { CoTaskMemFree(text); }
};

// Type name and pattern make the dialog's one filter; the extension, without its dot, is what the
// dialog adds to a name typed without one.
struct FileKind {
    const wchar_t* type_name;
    const wchar_t* pattern;
    const wchar_t* extension;
    const wchar_t* caption;  // of the boxes that say what went wrong
};

// The three CSV kinds differ only in their caption, which tells the user which command a message
// box belongs to.
constexpr FileKind kCsv{L"CSV (comma-separated values)", L"*.csv", L"csv", L"Export"};
constexpr FileKind kTableCsv{L"CSV (comma-separated values)", L"*.csv", L"csv", L"Export table"};
constexpr FileKind kTraceCsv{L"CSV (comma-separated values)", L"*.csv", L"csv", L"Export trace"};
constexpr FileKind kPng{L"PNG picture", L"*.png", L"png", L"Save picture"};
constexpr FileKind kSaveSession{L"Vantrel session", L"*.vtsession", L"vtsession", L"Save session"};
constexpr FileKind kOpenSession{L"Vantrel session", L"*.vtsession", L"vtsession", L"Open session"};

enum class Purpose : std::uint8_t { save, open };

// The path the user chose, or nothing when the dialog failed (error set) or was cancelled.
std::optional<std::wstring> ask_path(HWND owner, Purpose purpose, const FileKind& kind, const wchar_t* file_name,
                                     HRESULT& error) noexcept {
    error = S_OK;
    Microsoft::WRL::ComPtr<IFileDialog> dialog;
    // Both dialogs are used through their common interface, so all that follows is the same for
    // opening and saving.
    error = CoCreateInstance(purpose == Purpose::open ? CLSID_FileOpenDialog : CLSID_FileSaveDialog, nullptr,
                             CLSCTX_INPROC_SERVER, IID_PPV_ARGS(&dialog));
    if (FAILED(error)) return std::nullopt;
    const COMDLG_FILTERSPEC types[] = {{kind.type_name, kind.pattern}};
    dialog->SetFileTypes(1, types);
    dialog->SetDefaultExtension(kind.extension);
    if (file_name != nullptr) dialog->SetFileName(file_name);
    const HRESULT shown = dialog->Show(owner);
    // Cancelling comes back as a failure code, so it is told apart before the FAILED test. `error`
    // is still S_OK here, which is how ask knows to stay quiet.
    if (shown == HRESULT_FROM_WIN32(ERROR_CANCELLED)) return std::nullopt;
    Microsoft::WRL::ComPtr<IShellItem> item;
    CoTaskString path;
    // Each step runs only if the one before succeeded, and `error` keeps the first failure. An
    // item without a file system path fails in the second step.
    error = FAILED(shown) ? shown : dialog->GetResult(&item);
    if (SUCCEEDED(error)) error = item->GetDisplayName(SIGDN_FILESYSPATH, &path.text);
    if (FAILED(error)) return std::nullopt;
    try {
        // The copy can throw and the function is noexcept, so lack of memory is turned into an
        // error code.
        return std::wstring(path.text);
    } catch (...) {
        error = E_OUTOFMEMORY;
        return std::nullopt;
    }
}

void show_error(HWND dialog, const FileKind& kind, const wchar_t* text) noexcept {
    MessageBoxW(dialog, text, kind.caption, MB_ICONERROR | MB_OK);
}

// The system's words for an error code.
struct SystemReason {
    // Zeroed first, so it reads as an empty string if the system has no words for the code.
    wchar_t text[512] = {};
    explicit SystemReason(DWORD error) noexcept {
        // Inserts are ignored because some system messages hold placeholders and no arguments are
        // passed to fill them.
        FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, error, 0, text,
                       static_cast<DWORD>(std::size(text)), nullptr);
    }
};

// Which file, then the system's reason.
void show_write_error(HWND dialog, const FileKind& kind, const std::wstring& path, DWORD error) noexcept {
    // Made before the try and without the heap, so that the reason can still be shown alone when
    // there is no memory for the full text.
    const SystemReason reason(error);
    try {
        const std::wstring text = export_error_text(path, reason.text);
        show_error(dialog, kind, text.c_str());
    } catch (...) {
        show_error(dialog, kind, reason.text);
    }
}

// The path, or nothing when there is nothing more to do (cancelled, failed and said so, or the
// window went meanwhile).
std::optional<std::wstring> ask(HWND dialog, bool com_ready, const FileKind& kind, const wchar_t* file_name,
                                Purpose purpose = Purpose::save) noexcept {
    const wchar_t* cannot = purpose == Purpose::open ? kCannotOpenOpenDialog : kCannotOpenSaveDialog;
    if (!com_ready) {
        show_error(dialog, kind, cannot);
        return std::nullopt;
    }
    HRESULT error = S_OK;
    std::optional<std::wstring> path = ask_path(dialog, purpose, kind, file_name, error);
    // Checked before any error box, since the dialog ran a message loop in which the window may
    // have gone. A path chosen in a window that no longer stands is dropped, so callers may use
    // the session once they have a path.
    if (!results_window_open(dialog)) return std::nullopt;
    if (!path && FAILED(error)) show_error(dialog, kind, cannot);
    return path;
}

// While a file dialog was open passes may have gone, and after a Clear a new pass may carry an
// old number: a pass asked about counts only while the session keeps it, by number and start.
const Pass* still_kept(const PassSession& session, const Pass& asked) noexcept {
    // If pass 3 was asked about and the session was then cleared, a new pass 3 is found by number
    // but has another start, so the result is null.
    const Pass* listed = session.find(asked.number);
    return listed != nullptr && listed->start_ticks == asked.start_ticks ? listed : nullptr;
}

// Empty `bytes` means the content could not be made for lack of memory: that is reported, and the
// file on disk is not touched.
void write(HWND dialog, const FileKind& kind, const std::wstring& path, const std::optional<std::string>& bytes) noexcept {
    const DWORD written = bytes ? replace_file_reporting(path, *bytes) : static_cast<DWORD>(ERROR_NOT_ENOUGH_MEMORY);
    if (written != ERROR_SUCCESS) show_write_error(dialog, kind, path, written);
}

}  // namespace

bool results_window_open(HWND dialog) noexcept {
    // The window can still exist while its user value is already 0; that counts as closed too.
    return IsWindow(dialog) && GetWindowLongPtrW(dialog, DWLP_USER) != 0;
}

bool answered_yes(HWND dialog, const wchar_t* question, const wchar_t* caption) noexcept {
    // The window is checked after the box returns, because the box runs a message loop as well.
    return MessageBoxW(dialog, question, caption, MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2) == IDYES &&
           results_window_open(dialog);
}

void export_passes(HWND dialog, bool com_ready, const PassSession& session, const AppSettings& settings) noexcept {
    const std::optional<std::wstring> path = ask(dialog, com_ready, kCsv, L"vantrel-passes.csv");
    if (!path) return;
    // Formatted after the dialog has closed, so the table holds the passes and settings as they
    // are then.
    write(dialog, kCsv, *path,
          format_csv(session.list(), settings.reference_dpi, settings.unit, session.device_labels()));
}

void export_calibration_table(HWND dialog, bool com_ready, const PassSession& session,
                              const AppSettings& settings) noexcept {
    const std::optional<std::wstring> path = ask(dialog, com_ready, kTableCsv, L"vantrel-calibration-table.csv");
    if (!path) return;
    // On the heap because of its size. If the allocation fails `bytes` stays empty, and write
    // reports too little memory.
    const std::unique_ptr<CalibrationGroups> groups(new (std::nothrow) CalibrationGroups);
    std::optional<std::string> bytes;
    if (groups) {
        groups->build(session.list(), session.device_labels(), settings.reference_dpi, session.include_flagged());
        bytes = format_calibration_table_csv(*groups, session.device_labels());
    }
    write(dialog, kTableCsv, *path, bytes);
}

void export_traces(HWND dialog, bool com_ready, const PassSession& session, std::span<const Pass> passes) noexcept {
    if (passes.empty()) return;
    bool any = false;
    // Looks for one pass that still has samples before asking for a path, so the user is not made
    // to choose a file for nothing.
    for (const Pass& pass : passes) any = any || !session.trace(pass.number).empty();
    if (!any) {
        MessageBoxW(dialog, kNoTraceToExport, kTraceCsv.caption, MB_ICONINFORMATION | MB_OK);
        return;
    }
    wchar_t name[64] = L"vantrel-traces.csv";
    // One pass gets its number in the suggested name: pass 7 gives vantrel-pass-7-trace.csv.
    // Several share the general name.
    if (passes.size() == 1) swprintf(name, std::size(name), L"vantrel-pass-%u-trace.csv", passes[0].number);
    const std::optional<std::wstring> path = ask(dialog, com_ready, kTraceCsv, name);
    if (!path) return;
    std::vector<Pass> kept(PassStore::kCapacity);  // too large for the stack
    std::size_t count = 0;
    for (const Pass& asked : passes) {
        // Takes the session's current copy and not the one asked about, as the pass may have
        // changed during the dialog. The count is held to the room in `kept`.
        if (const Pass* listed = still_kept(session, asked); listed != nullptr && count < kept.size()) {
            kept[count++] = *listed;
        }
    }
    write(dialog, kTraceCsv, *path,
          format_trace_csv(std::span<const Pass>(kept.data(), count), session.store(), counter_frequency(),
                           session.device_labels()));
}

void save_session(HWND dialog, bool com_ready, const PassSession& session, std::span<const Pass> passes) noexcept {
    if (passes.empty()) return;
    const std::optional<std::wstring> path = ask(dialog, com_ready, kSaveSession, L"vantrel-session.vtsession");
    if (!path) return;
    std::vector<std::uint32_t> numbers;
    std::optional<std::string> bytes;
    try {
        for (const Pass& asked : passes) {
            // Only numbers are collected, as write_session reads the passes themselves from the
            // store. They are checked after the dialog, so a number taken over by a newer pass is
            // not saved.
            if (still_kept(session, asked) != nullptr) numbers.push_back(asked.number);
        }
        bytes = write_session(session.store(), session.device_labels(), numbers);
    } catch (...) {
        // Leaves nothing half made to be written; write then reports too little memory.
        bytes.reset();
    }
    write(dialog, kSaveSession, *path, bytes);
}

bool open_session(HWND dialog, bool com_ready, PassSession& session) noexcept {
    const std::optional<std::wstring> path = ask(dialog, com_ready, kOpenSession, nullptr, Purpose::open);
    if (!path) return false;
    try {
        const FileContent file = read_whole_file(*path, kSessionMaxBytes);
        std::wstring problem;
        if (!file.read()) {
            // The temporary SystemReason lives until the end of this full statement, so its text
            // is valid throughout the call.
            problem = open_session_error_text(*path, OpenFault::unreadable, 0, {}, SystemReason(file.error).text);
        } else {
            const SessionRead read = read_session(file.bytes);
            // The session is touched only after the whole file has been read without a fault, so a
            // bad file adds no passes.
            if (read.error.fault == SessionFault::none) {
                // Renumbered, because the file's numbers may already belong to passes in the
                // session.
                const std::size_t left_out = session.add_read(read.contents, PassSession::Numbers::renumber);
                if (const std::optional<std::wstring> said = left_out_text(left_out, PassStore::kCapacity)) {
                    MessageBoxW(dialog, said->c_str(), kOpenSession.caption, MB_ICONINFORMATION | MB_OK);
                }
                // The box ran a message loop of its own: the window (and its record) may be gone.
                return results_window_open(dialog);
            }
            // A fault that is neither `newer` nor `damaged` is told as a file that is not a
            // session.
            const OpenFault fault = read.error.fault == SessionFault::newer     ? OpenFault::newer
                                    : read.error.fault == SessionFault::damaged ? OpenFault::damaged
                                                                                : OpenFault::not_session;
            problem = open_session_error_text(*path, fault, read.error.line, read.error.what);
        }
        show_error(dialog, kOpenSession, problem.c_str());
    } catch (...) {
        // A fixed text, since building one would need the memory that has just run out.
        show_error(dialog, kOpenSession, L"Vantrel has too little memory to open this file.");
    }
    return false;
}

void save_plot_picture(HWND dialog, bool com_ready, HWND pane) noexcept {
    const std::uint32_t number = plot_pane_pass(pane);
    const PlotView view = plot_pane_view(pane);
    // With no pass chosen a pass view has no plot to save; the calibration view does not depend on
    // the number.
    if (number == 0 && is_pass_view(view)) return;
    const PictureName name = plot_picture_name(view, number);
    const std::optional<std::wstring> path = ask(dialog, com_ready, kPng, name.c_str());
    if (!path) return;
    std::string png;
    const HRESULT drawn = plot_pane_picture(pane, png);
    if (FAILED(drawn)) {
        // The system's message lookup takes HRESULTs as well as Win32 codes, so the failure can be
        // passed on as it is.
        show_write_error(dialog, kPng, *path, static_cast<DWORD>(drawn));
        return;
    }
    write(dialog, kPng, *path, png);
}

}  // namespace vantrel

// Start-up, window creation, the message loop and the save at exit. UI thread only.
#include "app/startup.h"

#include <commctrl.h>
#include <objbase.h>
#include <dwrite.h>
#include <wrl/client.h>

#include <algorithm>
#include <memory>
#include <new>

#include "app/accessible_window.h"
#include "app/key_name.h"
#include "app/main_menu.h"
#include "app/main_window.h"
#include "app/main_window_frame.h"
#include "app/main_window_state.h"
#include "app/performance_counter.h"
#include "app/results/results_window.h"
#include "app/stop_request.h"
#include "app/results/results_window.h"
#include "app/system_sound.h"
#include "config/config_format.h"
#include "config/config_storage.h"
#include "core/unique_handle.h"
#include "input/process_wide_handoff.h"
#include "render/graphics_resources.h"
#include "resources/resource.h"

namespace vantrel {

namespace {

// Takes the program from its entry to its exit code on the UI thread. run_application makes sure
// no other copy runs, loads the settings, creates the window still hidden, brings back the last
// session and then stays in the message loop; only a run that got as far as the loop writes its
// settings back at the end. The window's state record ties the parts together: creation hands it
// over to the window, and later code finds it again through the window's user data, so a lookup
// must allow for a window that is already gone.
constexpr int kInitialClientWidth = 1280;
constexpr int kInitialClientHeight = 720;
// The box, in device-independent units, in which measure_key_badge lays out the key name. It is
// not the badge's size: the width comes from the measured text.
constexpr FLOAT kKeyBadgeLayoutWidth = 512.0f;
constexpr FLOAT kKeyBadgeLayoutHeight = 38.0f;

bool register_main_window_class(HINSTANCE instance) noexcept {
    WNDCLASSEXW window_class{};
    window_class.cbSize = sizeof(window_class);
    window_class.lpfnWndProc = MainWindowProc;
    window_class.hInstance = instance;
    window_class.hIcon = LoadIconW(instance, MAKEINTRESOURCEW(IDI_VANTREL_LARGE));
    window_class.hIconSm = LoadIconW(instance, MAKEINTRESOURCEW(IDI_VANTREL_SMALL));
    window_class.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    window_class.lpszClassName = kMainWindowClassName;
    // A class left registered by an earlier call counts as success, so a second window can be
    // created in the same process.
    return RegisterClassExW(&window_class) != 0 || GetLastError() == ERROR_CLASS_ALREADY_EXISTS;
}

// Offers the message to each open dialog in turn; true when one of them has handled it.
bool offer_to_dialogs(HWND main_window, MSG& msg) noexcept {
    if (main_window == nullptr || !IsWindow(main_window)) {
        return false;
    }
    const auto* state = reinterpret_cast<const MainWindowState*>(GetWindowLongPtrW(main_window, GWLP_USERDATA));
    if (state == nullptr) {
        return false;
    }
    const HWND dialogs[] = {state->about_dialog, state->instructions_dialog, state->custom_dpi_dialog,
                            state->custom_distance_dialog, state->results.window};
    // The results window sees its keys before the loop below, because IsDialogMessageW would take
    // keys such as Tab, Enter and the arrows for dialog navigation.
    if (state->results.window != nullptr && results_window_key(state->results.window, msg)) {
        return true;
    }
    for (const HWND dialog : dialogs) {
        if (dialog != nullptr && IsWindow(dialog) && IsDialogMessageW(dialog, &msg)) {
            return true;
        }
    }
    return false;
}

// Null for a null handle, a destroyed window or one that holds no state. The pointer is good only
// while the window lives, so look it up again after anything that may have destroyed the window.
MainWindowState* live_state(HWND main_window) noexcept {
    if (main_window == nullptr || !IsWindow(main_window)) {
        return nullptr;
    }
    return reinterpret_cast<MainWindowState*>(GetWindowLongPtrW(main_window, GWLP_USERDATA));
}

// Lends the loop's recording step to the window procedure for as long as the loop runs.
class LentRecordingStep {
public:
    LentRecordingStep(HWND main_window, const RecordingStepParts& parts) noexcept : window_(main_window) {
        if (MainWindowState* state = window_state()) {
            state->step = parts;
        }
    }
    ~LentRecordingStep() {
        if (MainWindowState* state = window_state()) {
            state->step = RecordingStepParts{};
        }
    }
    // Destroying a copy would clear the lent step while the loop still runs.
    LentRecordingStep(const LentRecordingStep&) = delete;
    LentRecordingStep& operator=(const LentRecordingStep&) = delete;

private:
    // Looked up at both ends rather than kept: the state goes at WM_NCDESTROY, which usually comes
    // before the loop ends, and the destructor must then write nothing.
    MainWindowState* window_state() const noexcept { return live_state(window_); }

    HWND window_;
};

// Initialised apartment-threaded for the save dialog; the program runs on without it.
class ComApartment {
public:
    // S_FALSE, for a thread that already has such an apartment, counts as success and needs its
    // own CoUninitialize. A failed call must not be balanced by one, hence the flag.
    ComApartment() noexcept
        : ready_(SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE))) {}
    ~ComApartment() {
        if (ready_) CoUninitialize();
    }
    ComApartment(const ComApartment&) = delete;
    ComApartment& operator=(const ComApartment&) = delete;
    bool ready() const noexcept { return ready_; }

private:
    bool ready_;
};

}  // namespace

AppSettings load_settings() noexcept {
    if (const std::optional<std::wstring> path = config_file_path()) {
        if (const std::optional<std::string> bytes = read_config_file(*path)) {
            if (const std::optional<AppSettings> parsed = parse_config_text(*bytes)) {
                return *parsed;
            }
        }
    }
    // Missing, unreadable or invalid: one bad value costs all five, and the file is replaced.
    const AppSettings defaults = default_settings();
    // The defaults are returned whether or not this write works.
    save_config(defaults);
    return defaults;
}

WindowCreationSteps default_window_creation_steps() noexcept {
    return WindowCreationSteps{create_window_graphics, build_main_menu, show_startup_failure};
}

HRESULT create_window_graphics(MainWindowState& state) noexcept {
    return create_device_independent_resources(state.graphics);
}

HWND create_main_window(HINSTANCE instance, SettingsModel* settings) noexcept {
    return create_main_window_with(instance, settings, default_window_creation_steps());
}

// The order matters: the badge is measured with the text format the graphics step makes and the
// name fill_key_name writes, and the menu must exist before the window can take it. Only a
// graphics failure is reported to the user; the other failures just return null.
HWND create_main_window_with(HINSTANCE instance, SettingsModel* settings, const WindowCreationSteps& steps) noexcept {
    if (settings == nullptr || !register_main_window_class(instance)) {
        return nullptr;
    }
    // Owned here until the window has taken it over (attached); every failure below frees it.
    std::unique_ptr<MainWindowState> state(new (std::nothrow) MainWindowState());
    if (state == nullptr) {
        return nullptr;
    }
    state->settings = settings;
    state->save_settings = save_config;

    if (FAILED(steps.create_graphics(*state))) {
        steps.report_failure();
        return nullptr;
    }
    fill_key_name(*state, settings->values.recording_key);
    measure_key_badge(*state);

    state->menu.reset(steps.build_menu());
    if (!state->menu) {
        return nullptr;
    }

    UINT dpi = GetDpiForSystem();
    if (dpi == 0) {
        dpi = 96;
    }
    // The client size is meant at 96 DPI and scaled: at 144 DPI, 1280 by 720 becomes 1920 by 1080.
    // AdjustWindowRectExForDpi then adds borders, caption and one menu row (the TRUE), which moves
    // left and top below zero, so the outer size has to be taken as differences.
    RECT frame{0, 0, MulDiv(kInitialClientWidth, static_cast<int>(dpi), 96),
               MulDiv(kInitialClientHeight, static_cast<int>(dpi), 96)};
    if (!AdjustWindowRectExForDpi(&frame, WS_OVERLAPPEDWINDOW, TRUE, 0, dpi)) {
        return nullptr;
    }

    // The window procedure gets the state pointer in the creation messages, before this call
    // returns and while the unique_ptr still owns the state. Without WS_VISIBLE the window stays
    // hidden until run_application shows it.
    const HWND hwnd = CreateWindowExW(0, kMainWindowClassName, kMainWindowTitle, WS_OVERLAPPEDWINDOW, CW_USEDEFAULT,
                                      CW_USEDEFAULT, frame.right - frame.left, frame.bottom - frame.top, nullptr,
                                      nullptr, instance, state.get());
    if (hwnd == nullptr) {
        return nullptr;
    }
    if (!SetMenu(hwnd, state->menu.get())) {
        // Destroyed while the state is still alive, since its last messages are handled inside
        // this call. The menu was not taken over and is freed with the state.
        DestroyWindow(hwnd);
        return nullptr;
    }
    state->menu.release();  // the window destroys the menu bar from now on
    refresh_menu_checks(*state);
    state->attached = true;
    state.release();        // and the state, at WM_NCDESTROY
    return hwnd;
}

// The scan code carries its E0 or E1 prefix in the high byte, which tells the right arrow (0xE04D)
// from the numeric keypad key 0x4D. No scan code and no name both end in the fallback text, so the
// length is set on every path.
void fill_key_name(MainWindowState& state, std::uint16_t virtual_key) noexcept {
    const UINT scan_code = MapVirtualKeyW(virtual_key, MAPVK_VK_TO_VSC_EX);
    int length = 0;
    if (scan_code != 0) {
        length = GetKeyNameTextW(static_cast<LONG>(key_name_parameter(virtual_key, scan_code)), state.key_name,
                                 static_cast<int>(kKeyNameCapacity));
    }
    if (scan_code == 0 || length <= 0) {
        length = format_virtual_key_fallback(state.key_name, kKeyNameCapacity, virtual_key);
    }
    state.key_name_length = length;
}

void measure_key_badge(MainWindowState& state) noexcept {
    const GraphicsResources& graphics = state.graphics;
    // A replaced graphics step may succeed without making these; the badge then keeps the width it
    // had.
    if (graphics.dwrite_factory == nullptr || graphics.badge_format == nullptr) {
        return;
    }
    Microsoft::WRL::ComPtr<IDWriteTextLayout> layout;
    // A negative length would turn into a huge unsigned count: -1 would become 4294967295.
    const auto length = static_cast<UINT32>(std::max(state.key_name_length, 0));
    if (FAILED(graphics.dwrite_factory->CreateTextLayout(state.key_name, length, graphics.badge_format.Get(),
                                                         kKeyBadgeLayoutWidth, kKeyBadgeLayoutHeight, &layout))) {
        return;
    }
    DWRITE_TEXT_METRICS metrics{};
    if (FAILED(layout->GetMetrics(&metrics))) {
        return;
    }
    state.key_badge_width = key_badge_width_for(metrics.widthIncludingTrailingWhitespace);
}

void show_startup_failure() noexcept {
    TASKDIALOGCONFIG config{};
    config.cbSize = sizeof(config);
    config.dwFlags = TDF_ALLOW_DIALOG_CANCELLATION | TDF_SIZE_TO_CONTENT;
    config.dwCommonButtons = TDCBF_CLOSE_BUTTON;
    config.pszWindowTitle = kStartupFailureTitle;
    config.pszMainIcon = TD_ERROR_ICON;
    config.pszMainInstruction = kStartupFailureInstruction;
    config.pszContent = kStartupFailureContent;
    if (FAILED(TaskDialogIndirect(&config, nullptr, nullptr, nullptr))) {
        MessageBoxW(nullptr, kStartupFailureContent, kStartupFailureTitle, MB_ICONERROR);
    }
}

int run_message_loop(HWND main_window, const SettingsModel& settings) noexcept {
    return run_message_loop_with(main_window, settings, process_stop_request(), process_recording_state(),
                                 process_wide_input_handoff(), play_system_sound);
}

int run_message_loop_with(HWND main_window, const SettingsModel& settings, const StopRequest& stop,
                          RecordingState& recording, InputHandoff& input, SoundPlayer play) noexcept {
    const RecordingStepParts parts{&recording, &input, play, counter_frequency()};
    const LentRecordingStep lent(main_window, parts);
    MSG msg{};
    for (;;) {
        // Tested before each wait. Setting the flag does not wake GetMessageW, so a loop that is
        // already waiting sees it only after its next message.
        if (stop.stop_requested()) {
            return 0;
        }
        // Despite its type the result has three cases: -1 for failure, 0 for WM_QUIT, otherwise a
        // message. The null filter also fetches messages for the dialogs, which are windows of
        // their own.
        const BOOL got = GetMessageW(&msg, nullptr, 0, 0);
        if (got == -1) {
            return 1;
        }
        if (got == 0) {
            // Keeps the low 32 bits, so a negative exit code survives: 0xFFFFFFFF comes back as
            // -1.
            return static_cast<int>(static_cast<std::uint32_t>(msg.wParam));
        }
        // IsDialogMessageW has already translated and dispatched what it takes; doing so again
        // would deliver the message twice.
        if (!offer_to_dialogs(main_window, msg)) {
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
        // Whatever the message was, also when a dialog took it: the key is read afresh each time.
        const bool dirty = run_recording_step(main_window, settings, parts);
        // Comes after the step, so the frame is given the recording state this message led to.
        render_main_window_frame(main_window, msg, dirty, recording, end_draw);
    }
}

namespace {

// Held for the life of the process: the first copy's mark.
BOOL close_mutex(HANDLE mutex) noexcept { return CloseHandle(mutex); }
using UniqueMutex = UniqueHandle<HANDLE, 0, close_mutex>;

// One copy per user session: one writer of the session file, one listener for the recording key.
constexpr wchar_t kSingleInstanceName[] = L"Local\\Vantrel.Running";

// Brings the running copy's main window to the front; waits a little for one that is still
// starting.
void bring_running_copy_forward() noexcept {
    // At most 50 tries 100 ms apart, about five seconds, then it gives up silently.
    for (int attempt = 0; attempt < 50; ++attempt) {
        if (const HWND running = FindWindowW(kMainWindowClassName, nullptr)) {
            // Only when minimised: SW_RESTORE would also shrink a maximised window to its normal
            // size.
            if (IsIconic(running)) ShowWindow(running, SW_RESTORE);
            SetForegroundWindow(running);
            return;
        }
        Sleep(100);
    }
}

}  // namespace

int run_application(HINSTANCE instance, int show_command) noexcept {
    // The mutex is never locked; that it exists is the mark. It lasts as long as a handle to it is
    // open, so this one must stay in scope until the settings are saved.
    const UniqueMutex single(CreateMutexW(nullptr, FALSE, kSingleInstanceName));
    // CreateMutexW returns a valid handle for an existing mutex too, so only the last error tells,
    // and no other call may come in between. When no mutex could be made at all, the program
    // starts anyway.
    if (single && GetLastError() == ERROR_ALREADY_EXISTS) {
        bring_running_copy_forward();
        return 0;
    }
    INITCOMMONCONTROLSEX controls{};
    controls.dwSize = sizeof(controls);
    controls.dwICC = ICC_STANDARD_CLASSES | ICC_LISTVIEW_CLASSES;
    InitCommonControlsEx(&controls);

    // The window works on this very object through a pointer, so the save at the end writes what
    // was changed during the run.
    SettingsModel settings = make_settings_model(load_settings());

    StopRequest& stop = process_stop_request();
    const ComApartment com;
    const HWND window = create_main_window(instance, &settings);
    // A stop requested during creation also counts as a failed start and gives 1, while the same
    // request seen by the loop gives 0.
    if (window == nullptr || stop.stop_requested()) {
        // Settings are not saved when start-up fails.
        stop.request_stop();
        return 1;
    }
    if (auto* state = live_state(window)) {
        state->com_ready = com.ready();
        // The passes of the last run come back before the first frame shows the summary line.
        state->keeper.reset(new (std::nothrow) SessionKeeper());
        // Without memory for the keeper the program runs on without it and sets no notice.
        if (state->keeper) {
            const std::optional<std::wstring> path = session_file_path();
            std::optional<std::wstring> message =
                path ? state->keeper->start(*path, state->session)
                     : std::optional<std::wstring>(L"Session file could not be opened: passes kept in memory only.");
            if (message) state->notice = std::move(*message);
        }
    }
    // 0 is SW_HIDE, which would leave the program running unseen.
    ShowWindow(window, show_command != 0 ? show_command : SW_SHOWDEFAULT);

    const int exit_code = run_message_loop(window, settings);
    // A loop ended by WM_QUIT or an error has not set the flag, so it is set here for whoever
    // reads it.
    stop.request_stop();
    // Reached however the loop ended, also after a GetMessageW failure.
    save_config(settings.values);
    return exit_code;
}

}  // namespace vantrel

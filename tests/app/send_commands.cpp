// Waits for vantrel.exe's main window and sends it menu commands, as choosing them would.
//   send_commands <command id>...
// Exits 0 once every command has been handled, 1 when the window did not appear in a minute
// or a command was not delivered.
#include <windows.h>

#include <cwchar>

int wmain(int argc, wchar_t** argv) {
    HWND window = nullptr;
    for (int waited = 0; window == nullptr && waited < 60000; waited += 100) {
        window = FindWindowW(L"VantrelMainWindow", nullptr);
        if (window == nullptr) {
            Sleep(100);
        }
    }
    if (window == nullptr) {
        return 1;
    }
    for (int i = 1; i < argc; ++i) {
        const auto id = static_cast<WORD>(std::wcstoul(argv[i], nullptr, 10));
        DWORD_PTR result = 0;
        // Sent, not posted: the command is handled before this returns, so before the session ends.
        if (SendMessageTimeoutW(window, WM_COMMAND, MAKEWPARAM(id, 0), 0, SMTO_ABORTIFHUNG, 10000, &result) == 0) {
            return 1;
        }
    }
    return 0;
}

// The real vantrel.exe under Wine: which libraries it loads, and its start-up failure when
// Direct2D is missing.
#include "app/e2e_support.h"

#include <objbase.h>
#include <oleacc.h>
#include <wrl/client.h>

namespace vantrel::e2e {
namespace {

// A byte-for-byte copy of vantrel.exe under another name, for which Wine's per-application
// settings disable d2d1.dll: the program then cannot load Direct2D. The real name keeps its
// settings untouched, so nothing else in the prefix is affected.
class CopyWithoutDirect2d {
public:
    CopyWithoutDirect2d() : path_(wine_path(artifacts_folder()) + L"\\vantrel-without-d2d1.exe") {
        if (!CopyFileW(wine_path(VANTREL_EXE_PATH).c_str(), path_.c_str(), FALSE)) {
            ADD_FAILURE() << "cannot copy vantrel.exe";
        }
    }
    ~CopyWithoutDirect2d() { DeleteFileW(path_.c_str()); }
    CopyWithoutDirect2d(const CopyWithoutDirect2d&) = delete;
    CopyWithoutDirect2d& operator=(const CopyWithoutDirect2d&) = delete;

    const std::wstring& path() const { return path_; }

private:
    std::wstring path_;
    LibraryOverrides overrides_{L"vantrel-without-d2d1.exe", {L"d2d1"}, L""};
};

std::vector<std::wstring> child_texts(HWND window) {
    std::vector<std::wstring> texts;
    EnumChildWindows(
        window,
        [](HWND child, LPARAM parameter) -> BOOL {
            reinterpret_cast<std::vector<std::wstring>*>(parameter)->push_back(text_of(child));
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&texts));
    return texts;
}

TEST_F(EndToEnd, missing_direct2d_is_a_start_up_failure_with_its_message_and_exit_code_1) {
    const std::string valid = "reference_dpi=1600\nunit=mm\ncalibration_distance_cm=20\nmode=calibration\nrecording_key=0x71\n";
    write_config(valid);
    const CopyWithoutDirect2d copy;
    Vantrel app(copy.path());
    HWND message = nullptr;
    ASSERT_TRUE(wait_until(
        [&] { return (message = find_top_level(app.id(), L"#32770", L"Vantrel")) != nullptr || !app.running(); },
        kWindowTimeoutMs))
        << describe_windows(app.id());
    ASSERT_NE(message, nullptr);
    auto shows = [&](const std::wstring& text) {
        for (const std::wstring& t : child_texts(message)) {
            if (t.find(text) != std::wstring::npos) {
                return true;
            }
        }
        return false;
    };
    // The window can be found before its controls are made: wait for the texts.
    EXPECT_TRUE(wait_until([&] { return shows(L"Vantrel could not start."); }, 10000));
    EXPECT_TRUE(shows(L"Direct2D or DirectWrite could not be initialized."));
    EXPECT_EQ(find_top_level(app.id(), L"VantrelMainWindow", nullptr), nullptr);
    PostMessageW(message, WM_CLOSE, 0, 0);
    EXPECT_EQ(app.wait_for_exit(), 1u);
    EXPECT_EQ(read_config(), valid);  // no save when start-up fails
}

TEST_F(EndToEnd, libraries_planted_beside_the_exe_are_never_loaded) {
    // The program runs elevated; a d2d1.dll, dwrite.dll or oleacc.dll in its folder (a downloads
    // folder, say) must not be loaded in place of the system's. Wine normally prefers its own libraries
    // whatever the search finds, so it is told to prefer the ones found for these copies.
    // (uxtheme.dll is left out: the common controls import it while the process is loaded, before
    // any code of the program runs, and Wine ignores the load configuration that guards that.)
    const std::wstring folder = wine_path(artifacts_folder()) + L"\\planted";
    CreateDirectoryW(folder.c_str(), nullptr);
    const std::wstring exe = folder + L"\\vantrel-planted.exe";
    const std::wstring control = folder + L"\\planted-control.exe";
    ASSERT_TRUE(CopyFileW(wine_path(VANTREL_EXE_PATH).c_str(), exe.c_str(), FALSE));
    ASSERT_TRUE(CopyFileW(wine_path(VANTREL_PLANTED_CONTROL_PATH).c_str(), control.c_str(), FALSE));
    const wchar_t* const names[] = {L"d2d1", L"dwrite", L"oleacc"};
    const LibraryOverrides exe_overrides(L"vantrel-planted.exe", {L"d2d1", L"dwrite", L"oleacc"}, L"native,builtin");
    const LibraryOverrides control_overrides(L"planted-control.exe", {L"d2d1", L"dwrite", L"oleacc"},
                                             L"native,builtin");
    for (const wchar_t* name : names) {
        const std::wstring library = folder + L"\\" + name + L".dll";
        ASSERT_TRUE(CopyFileW(wine_path(VANTREL_PLANTED_LIBRARY_PATH).c_str(), library.c_str(), FALSE));
        DeleteFileW((library + L".loaded").c_str());
    }
    auto loaded = [&](const wchar_t* name) {
        return GetFileAttributesW((folder + L"\\" + name + L".dll.loaded").c_str()) != INVALID_FILE_ATTRIBUTES;
    };

    // The control, with the same settings but no protection, does load the planted library.
    {
        Vantrel unprotected(control);
        EXPECT_EQ(unprotected.wait_for_exit(), 0u);
    }
    EXPECT_TRUE(loaded(L"d2d1"));
    EXPECT_TRUE(loaded(L"oleacc"));
    DeleteFileW((folder + L"\\d2d1.dll.loaded").c_str());
    DeleteFileW((folder + L"\\oleacc.dll.loaded").c_str());

    {
        Vantrel app(exe);
        const HWND hwnd = app.wait_until_shown();
        EXPECT_NE(hwnd, nullptr) << "no frame drawn with the system's Direct2D and DirectWrite";
        if (hwnd != nullptr) {
            // The accessibility library loads only when a client asks, as a screen reader does.
            const bool com = SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED));
            {
                Microsoft::WRL::ComPtr<IAccessible> client;
                EXPECT_HRESULT_SUCCEEDED(AccessibleObjectFromWindow(
                    hwnd, static_cast<DWORD>(OBJID_CLIENT), __uuidof(IAccessible),
                    reinterpret_cast<void**>(client.GetAddressOf())));
                long count = 0;
                EXPECT_TRUE(client != nullptr && SUCCEEDED(client->get_accChildCount(&count)) && count == 7)
                    << "the system's oleacc.dll did not answer: " << count;
            }
            if (com) {
                CoUninitialize();
            }
            SendMessageW(hwnd, WM_COMMAND, MAKEWPARAM(1200, 0), 0);  // a dialog takes the Explorer theme
            EXPECT_NE(find_top_level(app.id(), L"#32770", L"About Vantrel", hwnd), nullptr);
            PostMessageW(hwnd, WM_COMMAND, MAKEWPARAM(1202, 0), 0);
            EXPECT_EQ(app.wait_for_exit(), 0u);
        }
    }
    for (const wchar_t* name : names) {
        EXPECT_FALSE(loaded(name)) << narrow(name);
        DeleteFileW((folder + L"\\" + name + L".dll").c_str());
        DeleteFileW((folder + L"\\" + name + L".dll.loaded").c_str());
    }
    DeleteFileW(exe.c_str());
    DeleteFileW(control.c_str());
    RemoveDirectoryW(folder.c_str());
}

}  // namespace
}  // namespace vantrel::e2e

// The control for the planted-library test: a program without vantrel.exe's protection, which
// loads d2d1.dll and oleacc.dll by the ordinary search. Exit code 0 when both could be loaded.
#include <windows.h>

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
    const bool d2d1 = LoadLibraryW(L"d2d1.dll") != nullptr;
    const bool oleacc = LoadLibraryW(L"oleacc.dll") != nullptr;
    return d2d1 && oleacc ? 0 : 1;
}

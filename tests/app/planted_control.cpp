// The control for the planted-library test: a program without vantrel.exe's protection, which
// loads d2d1.dll by the ordinary search. Exit code 0 when the library could be loaded.
#include <windows.h>

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) { return LoadLibraryW(L"d2d1.dll") != nullptr ? 0 : 1; }

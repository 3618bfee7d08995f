// Owners for the Windows handles that tests hold. The close functions go through plain inline
// wrappers, since a dllimport function's address is no constant a template argument can take.
#pragma once

#include <windows.h>

#include "core/unique_handle.h"

namespace vantrel::test_support {

inline BOOL close_handle(HANDLE handle) noexcept { return CloseHandle(handle); }
inline BOOL close_find(HANDLE search) noexcept { return FindClose(search); }
inline BOOL free_library(HMODULE module) noexcept { return FreeLibrary(module); }
inline BOOL destroy_menu(HMENU menu) noexcept { return DestroyMenu(menu); }
inline bool close_key(HKEY key) noexcept { return RegCloseKey(key) == ERROR_SUCCESS; }

// What CreateFileW returns: INVALID_HANDLE_VALUE for none.
using UniqueFile = UniqueHandle<HANDLE, -1, close_handle>;
// Processes, threads, events: null for none.
using UniqueObject = UniqueHandle<HANDLE, 0, close_handle>;
using UniqueFind = UniqueHandle<HANDLE, -1, close_find>;
using UniqueModule = UniqueHandle<HMODULE, 0, free_library>;
// A menu that no window owns yet.
using UniqueMenu = UniqueHandle<HMENU, 0, destroy_menu>;
using UniqueKey = UniqueHandle<HKEY, 0, close_key>;

}  // namespace vantrel::test_support

# Cross toolchain: 64-bit Windows with MinGW-w64 (posix thread model), statically linked.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(CMAKE_C_COMPILER x86_64-w64-mingw32-gcc-posix)
set(CMAKE_CXX_COMPILER x86_64-w64-mingw32-g++-posix)
set(CMAKE_RC_COMPILER x86_64-w64-mingw32-windres)
set(CMAKE_FIND_ROOT_PATH /usr/x86_64-w64-mingw32)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")
# GNU ld leaves the PE load-configuration directory empty, so the gcc driver hands every link to
# ld.lld instead (its MinGW mode takes the same arguments), without the plugin that only GNU ld
# understands. Applied by CMakeLists.txt as link options, not cached flags, so that a build folder
# configured before keeps no GNU ld link.
set(VANTREL_LINK_WITH_LLD -specs=${CMAKE_CURRENT_LIST_DIR}/lld-link.specs -fno-use-linker-plugin)

# Runs the Windows test executables through Wine: a private prefix, a virtual X display and a
# persistent wineserver, all under the build directory. The state of one run lives in wine/state.
set(VANTREL_WINE_DIR ${CMAKE_BINARY_DIR}/wine)
set(VANTREL_WINE_SCRIPTS ${PROJECT_SOURCE_DIR}/tests/wine)
configure_file(${VANTREL_WINE_SCRIPTS}/emulator.sh.in ${CMAKE_BINARY_DIR}/wine-emulator.sh
               @ONLY FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE
               WORLD_READ WORLD_EXECUTE)
set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_BINARY_DIR}/wine-emulator.sh)

// The image's load-configuration directory (MinGW builds; the MSVC runtime brings its own).
// Its only setting: libraries that the loader pulls in for our static imports come from the
// system folder, never from the folder of this elevated exe.
#include <windows.h>

namespace {

constexpr IMAGE_LOAD_CONFIG_DIRECTORY64 make_load_config() {
    IMAGE_LOAD_CONFIG_DIRECTORY64 config{};
    config.Size = sizeof config;
    // DependentLoadFlags; the mingw-w64 10 headers still call the field Reserved1.
    config.Reserved1 = LOAD_LIBRARY_SEARCH_SYSTEM32;
    return config;
}

}  // namespace

// The linker looks the directory up by this name.
extern "C" const IMAGE_LOAD_CONFIG_DIRECTORY64 _load_config_used;
extern "C" const IMAGE_LOAD_CONFIG_DIRECTORY64 _load_config_used = make_load_config();

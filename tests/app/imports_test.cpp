// The shipped vantrel.exe as a file: one statically linked image that loads only system
// libraries (and none of the three it binds at run time from the system folder), with the
// loader's hardening switched on.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "app/app_test_support.h"
#include "support/files.h"

namespace vantrel {
namespace {

using testing::wine_path;

std::vector<char> read_file(const std::wstring& path) {
    const std::string bytes = test_support::read_file(path).value_or(std::string());
    return {bytes.begin(), bytes.end()};
}

class PeFile {
public:
    explicit PeFile(std::vector<char> bytes) : bytes_(std::move(bytes)) {
        IMAGE_DOS_HEADER dos{};
        if (!copy(0, dos) || dos.e_magic != IMAGE_DOS_SIGNATURE) {
            return;
        }
        if (!copy(static_cast<std::size_t>(dos.e_lfanew), nt_) || nt_.Signature != IMAGE_NT_SIGNATURE ||
            nt_.OptionalHeader.Magic != IMAGE_NT_OPTIONAL_HDR64_MAGIC) {
            return;
        }
        const std::size_t sections = static_cast<std::size_t>(dos.e_lfanew) + offsetof(IMAGE_NT_HEADERS64, OptionalHeader) +
                                     nt_.FileHeader.SizeOfOptionalHeader;
        for (WORD i = 0; i < nt_.FileHeader.NumberOfSections; ++i) {
            IMAGE_SECTION_HEADER section{};
            if (!copy(sections + i * sizeof(IMAGE_SECTION_HEADER), section)) {
                return;
            }
            sections_.push_back(section);
        }
        valid_ = true;
    }

    bool valid() const { return valid_; }
    const IMAGE_NT_HEADERS64& headers() const { return nt_; }

    // Names of the libraries in the import directory, lower case.
    std::optional<std::vector<std::string>> imports() const {
        const IMAGE_DATA_DIRECTORY& directory = nt_.OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
        std::vector<std::string> names;
        if (directory.VirtualAddress == 0) {
            return names;
        }
        for (DWORD rva = directory.VirtualAddress;; rva += sizeof(IMAGE_IMPORT_DESCRIPTOR)) {
            IMAGE_IMPORT_DESCRIPTOR descriptor{};
            const std::optional<std::size_t> at = offset_of(rva);
            if (!at || !copy(*at, descriptor)) {
                return std::nullopt;
            }
            if (descriptor.Name == 0) {
                return names;
            }
            const std::optional<std::string> name = string_at(descriptor.Name);
            if (!name) {
                return std::nullopt;
            }
            names.push_back(*name);
        }
    }

    const IMAGE_DATA_DIRECTORY& directory(int entry) const { return nt_.OptionalHeader.DataDirectory[entry]; }

    // The load-configuration directory's leading bytes, as many as the image's own Size field
    // claims and the structure holds; zero-filled past that.
    std::optional<IMAGE_LOAD_CONFIG_DIRECTORY64> load_config() const {
        const IMAGE_DATA_DIRECTORY& entry = directory(IMAGE_DIRECTORY_ENTRY_LOAD_CONFIG);
        const std::optional<std::size_t> at = offset_of(entry.VirtualAddress);
        DWORD size = 0;
        if (entry.VirtualAddress == 0 || !at || !copy(*at, size)) {
            return std::nullopt;
        }
        IMAGE_LOAD_CONFIG_DIRECTORY64 config{};
        const std::size_t take = std::min<std::size_t>(size, sizeof config);
        if (*at + take > bytes_.size()) {
            return std::nullopt;
        }
        std::memcpy(&config, bytes_.data() + *at, take);
        return config;
    }

    DWORD delay_import_size() const {
        return nt_.OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_DELAY_IMPORT].Size;
    }

private:
    template <typename T>
    bool copy(std::size_t offset, T& out) const {
        if (offset + sizeof(T) > bytes_.size()) {
            return false;
        }
        std::memcpy(&out, bytes_.data() + offset, sizeof(T));
        return true;
    }

    std::optional<std::size_t> offset_of(DWORD rva) const {
        for (const IMAGE_SECTION_HEADER& s : sections_) {
            const DWORD size = std::max(s.Misc.VirtualSize, s.SizeOfRawData);
            if (rva >= s.VirtualAddress && rva < s.VirtualAddress + size) {
                return static_cast<std::size_t>(rva - s.VirtualAddress) + s.PointerToRawData;
            }
        }
        return std::nullopt;
    }

    std::optional<std::string> string_at(DWORD rva) const {
        std::optional<std::size_t> at = offset_of(rva);
        if (!at) {
            return std::nullopt;
        }
        std::string text;
        for (std::size_t i = *at; i < bytes_.size() && bytes_[i] != '\0'; ++i) {
            text.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(bytes_[i]))));
        }
        return text;
    }

    std::vector<char> bytes_;
    IMAGE_NT_HEADERS64 nt_{};
    std::vector<IMAGE_SECTION_HEADER> sections_;
    bool valid_ = false;
};

bool is_system_library(const std::string& name) {
    // winmm.dll for the 1 ms clock tick where no high-resolution timer is had; like the others it
    // is found in the system folder only, by the loader flags checked below.
    static const char* const kSystem[] = {"kernel32.dll", "user32.dll",   "gdi32.dll",    "shell32.dll",
                                          "ole32.dll",    "comctl32.dll", "advapi32.dll", "winmm.dll",
                                          "msvcrt.dll",   "ucrtbase.dll"};
    if (std::find(std::begin(kSystem), std::end(kSystem), name) != std::end(kSystem)) {
        return true;
    }
    return name.rfind("api-ms-win-", 0) == 0;  // the universal C runtime's API sets
}

const char* exe_under_test() { return testing::exe_under_test(VANTREL_EXE_PATH); }

TEST(VantrelExeImports, are_system_libraries_only_and_never_the_run_time_bound_ones) {
    const PeFile exe(read_file(wine_path(exe_under_test())));
    ASSERT_TRUE(exe.valid()) << exe_under_test();
    EXPECT_EQ(exe.headers().OptionalHeader.Subsystem, IMAGE_SUBSYSTEM_WINDOWS_GUI);
    EXPECT_EQ(exe.delay_import_size(), 0u);

    const std::optional<std::vector<std::string>> imports = exe.imports();
    ASSERT_TRUE(imports.has_value());
    ASSERT_FALSE(imports->empty());
    for (const std::string& name : *imports) {
        SCOPED_TRACE(name);
        // Loaded by name from the folder of an elevated exe, these could be planted there.
        EXPECT_NE(name, "d2d1.dll");
        EXPECT_NE(name, "dwrite.dll");
        EXPECT_NE(name, "uxtheme.dll");
        EXPECT_NE(name, "oleacc.dll");
        // Statically linked: no MinGW runtime libraries to ship beside it.
        EXPECT_EQ(name.find("libstdc++"), std::string::npos);
        EXPECT_EQ(name.find("libgcc"), std::string::npos);
        EXPECT_EQ(name.find("libwinpthread"), std::string::npos);
        EXPECT_TRUE(is_system_library(name));
    }
    // The run's own calls are there: user32 for windows, kernel32 for everything else.
    EXPECT_NE(std::find(imports->begin(), imports->end(), "user32.dll"), imports->end());
    EXPECT_NE(std::find(imports->begin(), imports->end(), "kernel32.dll"), imports->end());
    // COM for the save dialog of the Results window's Export.
    EXPECT_NE(std::find(imports->begin(), imports->end(), "ole32.dll"), imports->end());
}

TEST(VantrelExeHardening, loads_dependent_libraries_from_system32_and_sets_the_loader_flags) {
    const PeFile exe(read_file(wine_path(exe_under_test())));
    ASSERT_TRUE(exe.valid()) << exe_under_test();

    // uxtheme.dll, imported by the common controls while the process loads, must not come from
    // the exe's folder: only the directory's DependentLoadFlags reaches the loader that early.
    constexpr std::size_t kFlagsEnd = offsetof(IMAGE_LOAD_CONFIG_DIRECTORY64, Reserved1) + sizeof(WORD);
    const IMAGE_DATA_DIRECTORY& entry = exe.directory(IMAGE_DIRECTORY_ENTRY_LOAD_CONFIG);
    const std::optional<IMAGE_LOAD_CONFIG_DIRECTORY64> config = exe.load_config();
    ASSERT_TRUE(config.has_value()) << "no load-configuration directory";
    EXPECT_GE(config->Size, kFlagsEnd);
    EXPECT_EQ(config->Size, sizeof(IMAGE_LOAD_CONFIG_DIRECTORY64));
    EXPECT_EQ(entry.Size, config->Size);
    EXPECT_EQ(config->Reserved1, 0x800) << "DependentLoadFlags";
    // Nothing else set: no cookie, handler table or guard feature that the image does not have.
    IMAGE_LOAD_CONFIG_DIRECTORY64 rest = *config;
    rest.Size = 0;
    rest.Reserved1 = 0;
    const IMAGE_LOAD_CONFIG_DIRECTORY64 zero{};
    EXPECT_EQ(std::memcmp(&rest, &zero, sizeof rest), 0);

    const WORD flags = exe.headers().OptionalHeader.DllCharacteristics;
    struct Flag {
        WORD bit;
        const char* name;
    };
    const Flag required[] = {
        {IMAGE_DLLCHARACTERISTICS_DYNAMIC_BASE, "DYNAMIC_BASE"},
        {IMAGE_DLLCHARACTERISTICS_NX_COMPAT, "NX_COMPAT"},
        {IMAGE_DLLCHARACTERISTICS_HIGH_ENTROPY_VA, "HIGH_ENTROPY_VA"},
        {IMAGE_DLLCHARACTERISTICS_TERMINAL_SERVER_AWARE, "TERMINAL_SERVER_AWARE"},
    };
    for (const Flag& flag : required) {
        EXPECT_EQ(flags & flag.bit, flag.bit) << flag.name;
    }
}

}  // namespace
}  // namespace vantrel

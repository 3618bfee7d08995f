// Swaps one imported function of this executable for a test's own, through the import address
// table, so that production code calling a system function can be observed without a seam.
// The original entry comes back when the patch goes out of scope. Test thread only.
#pragma once

#include <windows.h>

#include <cstring>

namespace vantrel::test_support {

class ImportPatch {
public:
    // `module_name` is compared without regard to case (e.g. "user32.dll").
    ImportPatch(const char* module_name, const char* function_name, void* replacement) noexcept {
        slot_ = find_slot(module_name, function_name);
        if (slot_ != nullptr) {
            original_ = *slot_;
            write(replacement);
        }
    }
    ~ImportPatch() {
        if (slot_ != nullptr) write(original_);
    }
    ImportPatch(const ImportPatch&) = delete;
    ImportPatch& operator=(const ImportPatch&) = delete;

    bool active() const noexcept { return slot_ != nullptr; }

private:
    static void** find_slot(const char* module_name, const char* function_name) noexcept {
        auto* base = reinterpret_cast<BYTE*>(GetModuleHandleW(nullptr));
        const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(base);
        const auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS*>(base + dos->e_lfanew);
        const IMAGE_DATA_DIRECTORY& dir = nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
        if (dir.VirtualAddress == 0) return nullptr;
        for (auto* desc = reinterpret_cast<const IMAGE_IMPORT_DESCRIPTOR*>(base + dir.VirtualAddress);
             desc->Name != 0; ++desc) {
            if (lstrcmpiA(reinterpret_cast<const char*>(base + desc->Name), module_name) != 0) continue;
            // The name table survives binding; the address table holds what the loader resolved.
            const DWORD names_rva = desc->OriginalFirstThunk != 0 ? desc->OriginalFirstThunk : desc->FirstThunk;
            auto* names = reinterpret_cast<const IMAGE_THUNK_DATA*>(base + names_rva);
            auto* slots = reinterpret_cast<void**>(base + desc->FirstThunk);
            for (; names->u1.AddressOfData != 0; ++names, ++slots) {
                if (IMAGE_SNAP_BY_ORDINAL(names->u1.Ordinal)) continue;
                const auto* by_name = reinterpret_cast<const IMAGE_IMPORT_BY_NAME*>(base + names->u1.AddressOfData);
                if (std::strcmp(reinterpret_cast<const char*>(by_name->Name), function_name) == 0) return slots;
            }
        }
        return nullptr;
    }

    void write(void* value) noexcept {
        DWORD old_protection = 0;
        if (VirtualProtect(slot_, sizeof(void*), PAGE_READWRITE, &old_protection)) {
            *slot_ = value;
            VirtualProtect(slot_, sizeof(void*), old_protection, &old_protection);
            FlushInstructionCache(GetCurrentProcess(), slot_, sizeof(void*));
        }
    }

    void** slot_ = nullptr;
    void* original_ = nullptr;
};

}  // namespace vantrel::test_support

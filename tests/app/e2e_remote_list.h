// A list view of another process read and driven from the test: the item record and the text
// buffer that LVM_GETITEMTEXTW and LVM_SETITEMSTATE read or fill must live in the list's process.
#pragma once

#include <windows.h>

#include <commctrl.h>

#include <cstddef>
#include <string>

namespace vantrel::e2e {

class RemoteList {
public:
    RemoteList(HWND list, DWORD process_id)
        : list_(list), process_(OpenProcess(PROCESS_VM_OPERATION | PROCESS_VM_READ | PROCESS_VM_WRITE, FALSE,
                                            process_id)) {
        if (process_ != nullptr) {
            memory_ = static_cast<std::byte*>(
                VirtualAllocEx(process_, nullptr, kSize, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE));
        }
    }
    ~RemoteList() {
        if (memory_ != nullptr) VirtualFreeEx(process_, memory_, 0, MEM_RELEASE);
        if (process_ != nullptr) CloseHandle(process_);
    }
    RemoteList(const RemoteList&) = delete;
    RemoteList& operator=(const RemoteList&) = delete;

    bool valid() const { return memory_ != nullptr; }
    int count() const { return static_cast<int>(SendMessageW(list_, LVM_GETITEMCOUNT, 0, 0)); }

    std::wstring cell(int item, int column) const {
        LVITEMW record{};
        record.iSubItem = column;
        record.pszText = reinterpret_cast<wchar_t*>(memory_ + sizeof(LVITEMW));
        record.cchTextMax = 256;
        if (!WriteProcessMemory(process_, memory_, &record, sizeof record, nullptr)) return L"<unwritable>";
        const auto length = static_cast<int>(
            SendMessageW(list_, LVM_GETITEMTEXTW, static_cast<WPARAM>(item), reinterpret_cast<LPARAM>(memory_)));
        std::wstring text(static_cast<std::size_t>(length > 0 ? length : 0), L'\0');
        if (length > 0 && !ReadProcessMemory(process_, memory_ + sizeof(LVITEMW), text.data(),
                                             text.size() * sizeof(wchar_t), nullptr)) {
            return L"<unreadable>";
        }
        return text;
    }

    bool select_also(int item) const {
        LVITEMW record{};
        record.stateMask = LVIS_SELECTED;
        record.state = LVIS_SELECTED;
        if (!WriteProcessMemory(process_, memory_, &record, sizeof record, nullptr)) return false;
        return SendMessageW(list_, LVM_SETITEMSTATE, static_cast<WPARAM>(item), reinterpret_cast<LPARAM>(memory_));
    }

    bool select_only(int item) const {
        LVITEMW record{};
        record.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
        record.state = 0;
        if (!WriteProcessMemory(process_, memory_, &record, sizeof record, nullptr)) return false;
        SendMessageW(list_, LVM_SETITEMSTATE, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(memory_));
        record.state = LVIS_SELECTED | LVIS_FOCUSED;
        if (!WriteProcessMemory(process_, memory_, &record, sizeof record, nullptr)) return false;
        return SendMessageW(list_, LVM_SETITEMSTATE, static_cast<WPARAM>(item), reinterpret_cast<LPARAM>(memory_));
    }

private:
    static constexpr SIZE_T kSize = sizeof(LVITEMW) + 256 * sizeof(wchar_t);
    HWND list_;
    HANDLE process_;
    std::byte* memory_ = nullptr;
};

}  // namespace vantrel::e2e

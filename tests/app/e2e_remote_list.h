// Common controls of another process read and driven from the test: the records and text
// buffers that their messages read or fill must live in the control's process.
#pragma once

#include <windows.h>

#include <commctrl.h>

#include <cstddef>
#include <optional>
#include <string>

namespace vantrel::e2e {

// Memory in another process for one message's records.
class RemoteBuffer {
public:
    // A failed open or allocation throws nothing: memory_ stays null, and valid() is how the owner
    // finds out.
    RemoteBuffer(DWORD process_id, SIZE_T size)
        : process_(OpenProcess(PROCESS_VM_OPERATION | PROCESS_VM_READ | PROCESS_VM_WRITE, FALSE, process_id)) {
        if (process_ != nullptr) {
            memory_ = static_cast<std::byte*>(
                VirtualAllocEx(process_, nullptr, size, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE));
        }
    }
    ~RemoteBuffer() {
        // The memory goes before the handle, since freeing it needs the handle. MEM_RELEASE
        // requires a size of 0 and gives back the whole allocation.
        if (memory_ != nullptr) VirtualFreeEx(process_, memory_, 0, MEM_RELEASE);
        if (process_ != nullptr) CloseHandle(process_);
    }
    // A copy would free the same memory and close the same handle a second time.
    RemoteBuffer(const RemoteBuffer&) = delete;
    RemoteBuffer& operator=(const RemoteBuffer&) = delete;

    bool valid() const { return memory_ != nullptr; }
    // The address has meaning only in the other process: pass it in a message or to read(), never
    // dereference it here.
    std::byte* at(std::size_t offset = 0) const { return memory_ + offset; }
    // Writes from the start of the buffer; the size is not checked against what was allocated.
    bool write(const void* bytes, SIZE_T size) const {
        return WriteProcessMemory(process_, memory_, bytes, size, nullptr) != FALSE;
    }
    bool read(std::size_t offset, void* bytes, SIZE_T size) const {
        return ReadProcessMemory(process_, memory_ + offset, bytes, size, nullptr) != FALSE;
    }

private:
    HANDLE process_;
    std::byte* memory_ = nullptr;
};

// A tab control of another process: where its tabs are, to click them as a user does.
class RemoteTabs {
public:
    RemoteTabs(HWND tabs, DWORD process_id) : tabs_(tabs), buffer_(process_id, sizeof(RECT)) {}

    bool valid() const { return buffer_.valid(); }
    int selected() const { return static_cast<int>(SendMessageW(tabs_, TCM_GETCURSEL, 0, 0)); }

    // The tab's rectangle on the screen.
    std::optional<RECT> tab_on_screen(int index) const {
        RECT r{};
        // The control fills the rectangle in its own process, so it is fetched only once the
        // message has succeeded; an index without a tab gives nullopt.
        if (!SendMessageW(tabs_, TCM_GETITEMRECT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(buffer_.at())) ||
            !buffer_.read(0, &r, sizeof r)) {
            return std::nullopt;
        }
        // A RECT is converted as two points, its top left and bottom right corners; the null
        // target window means screen coordinates.
        MapWindowPoints(tabs_, nullptr, reinterpret_cast<POINT*>(&r), 2);
        return r;
    }

private:
    HWND tabs_;
    RemoteBuffer buffer_;
};

// A list view of another process. Its methods share one buffer and overwrite it on each use, so
// calls on one object must not overlap. SendMessageW returns after the control has answered, so
// the results can be read at once.
class RemoteList {
public:
    RemoteList(HWND list, DWORD process_id) : list_(list), buffer_(process_id, kSize) {}

    bool valid() const { return buffer_.valid(); }
    int count() const { return static_cast<int>(SendMessageW(list_, LVM_GETITEMCOUNT, 0, 0)); }

    // Failed memory access yields a marker text that shows up in a failed comparison; an empty
    // cell and a failed message both yield an empty string.
    std::wstring cell(int item, int column) const {
        LVITEMW record{};
        record.iSubItem = column;
        // The control writes through this pointer, so it must be an address in its process: the
        // space right behind the record.
        record.pszText = reinterpret_cast<wchar_t*>(buffer_.at(sizeof(LVITEMW)));
        // Counts the terminator, so at most 255 characters come back. Must not exceed the text
        // space in kSize.
        record.cchTextMax = 256;
        if (!buffer_.write(&record, sizeof record)) return L"<unwritable>";
        const auto length = static_cast<int>(
            SendMessageW(list_, LVM_GETITEMTEXTW, static_cast<WPARAM>(item), reinterpret_cast<LPARAM>(buffer_.at())));
        std::wstring text(static_cast<std::size_t>(length > 0 ? length : 0), L'\0');
        if (length > 0 && !buffer_.read(sizeof(LVITEMW), text.data(), text.size() * sizeof(wchar_t))) {
            return L"<unreadable>";
        }
        return text;
    }

    // The row's rectangle on the screen.
    std::optional<RECT> item_on_screen(int item) const {
        RECT r{};
        // The message reads from left which part of the row is wanted, so the record is written
        // before sending; otherwise leftovers of an earlier call would choose.
        r.left = LVIR_BOUNDS;
        if (!buffer_.write(&r, sizeof r) ||
            !SendMessageW(list_, LVM_GETITEMRECT, static_cast<WPARAM>(item), reinterpret_cast<LPARAM>(buffer_.at())) ||
            !buffer_.read(0, &r, sizeof r)) {
            return std::nullopt;
        }
        MapWindowPoints(list_, nullptr, reinterpret_cast<POINT*>(&r), 2);
        return r;
    }

    // Only the bits in stateMask change, so the focus stays where it is.
    bool select_also(int item) const {
        LVITEMW record{};
        record.stateMask = LVIS_SELECTED;
        record.state = LVIS_SELECTED;
        if (!buffer_.write(&record, sizeof record)) return false;
        return SendMessageW(list_, LVM_SETITEMSTATE, static_cast<WPARAM>(item), reinterpret_cast<LPARAM>(buffer_.at()));
    }

    bool select_only(int item) const {
        LVITEMW record{};
        record.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
        record.state = 0;
        if (!buffer_.write(&record, sizeof record)) return false;
        // Item -1 applies the state to every row, clearing the old selection and focus.
        SendMessageW(list_, LVM_SETITEMSTATE, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(buffer_.at()));
        // The control sees only the remote copy, which still holds state 0, so the changed record
        // is written again.
        record.state = LVIS_SELECTED | LVIS_FOCUSED;
        if (!buffer_.write(&record, sizeof record)) return false;
        return SendMessageW(list_, LVM_SETITEMSTATE, static_cast<WPARAM>(item), reinterpret_cast<LPARAM>(buffer_.at()));
    }

private:
    // One item record followed by 256 UTF-16 units, 512 bytes, for the cell's text.
    static constexpr SIZE_T kSize = sizeof(LVITEMW) + 256 * sizeof(wchar_t);
    HWND list_;
    RemoteBuffer buffer_;
};

}  // namespace vantrel::e2e

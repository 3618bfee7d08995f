// One move-only owner for every kind of handle: files, modules, a menu not yet owned by a
// window. Any thread; an instance belongs to whoever holds it.
#pragma once

#include <cstdint>
#include <type_traits>
#include <utility>

namespace vantrel {

// Handle: the handle type (a pointer or an integer). Invalid: the value that means "none",
// as an integer so that pointer sentinels such as INVALID_HANDLE_VALUE (-1) can be named
// without a Windows header. Close: a function taking the handle; its result, if any, is what
// close() reports.
template <typename Handle, std::intptr_t Invalid, auto Close>
class UniqueHandle {
public:
    UniqueHandle() noexcept = default;
    explicit UniqueHandle(Handle handle) noexcept : handle_(handle) {}
    UniqueHandle(UniqueHandle&& other) noexcept : handle_(other.release()) {}
    UniqueHandle& operator=(UniqueHandle&& other) noexcept {
        if (this != &other) {
            reset(other.release());
        }
        return *this;
    }
    UniqueHandle(const UniqueHandle&) = delete;
    UniqueHandle& operator=(const UniqueHandle&) = delete;
    ~UniqueHandle() { close(); }

    static Handle invalid() noexcept {
        if constexpr (std::is_pointer_v<Handle>) {
            return reinterpret_cast<Handle>(Invalid);
        } else {
            return static_cast<Handle>(Invalid);
        }
    }

    Handle get() const noexcept { return handle_; }
    bool valid() const noexcept { return handle_ != invalid(); }
    explicit operator bool() const noexcept { return valid(); }

    // Gives the handle up without closing it.
    Handle release() noexcept { return std::exchange(handle_, invalid()); }

    // Closes the held handle (if any) and takes the new one.
    void reset(Handle handle = invalid()) noexcept {
        const Handle old = std::exchange(handle_, handle);
        if (old != invalid()) {
            Close(old);
        }
    }

    // Closes the held handle and reports whether the close succeeded (true when there was
    // none); the handle is gone either way.
    bool close() noexcept {
        if (!valid()) {
            return true;
        }
        const Handle old = release();
        if constexpr (std::is_void_v<decltype(Close(old))>) {
            Close(old);
            return true;
        } else {
            return Close(old) != 0;
        }
    }

    // For functions that hand out a handle through a pointer: releases the held one first.
    Handle* put() noexcept {
        reset();
        return &handle_;
    }

private:
    Handle handle_ = invalid();
};

}  // namespace vantrel

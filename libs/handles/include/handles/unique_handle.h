// One owner for every Win32 handle: a move-only wrapper with one traits struct
// per close function, each naming its own invalid value.
#pragma once

#include <windows.h>

// Holds one handle and closes it through Traits::Close when the wrapper is destroyed, assigned
// over or reset. Traits::Invalid() marks the empty state, which a default-constructed, moved-from
// or released wrapper holds and which reset never passes to Close. Both moves take the handle with
// release, and closing happens only in reset, which the destructor and move assignment call. The
// traits must fit the function that made the handle, since emptiness is a comparison with that
// single value.
template <class Traits> class UniqueHandle {
  public:
    using pointer = typename Traits::pointer;

    UniqueHandle() noexcept : m_h(Traits::Invalid()) {}
    explicit UniqueHandle(pointer h) noexcept : m_h(h) {}
    UniqueHandle(UniqueHandle&& other) noexcept : m_h(other.release()) {}
    UniqueHandle& operator=(UniqueHandle&& other) noexcept {
        // release empties other before reset closes the old handle, so the moved handle never has
        // two owners.
        if (this != &other)
            reset(other.release());
        return *this;
    }
    UniqueHandle(const UniqueHandle&) = delete;
    UniqueHandle& operator=(const UniqueHandle&) = delete;
    ~UniqueHandle() { reset(); }

    pointer get() const noexcept { return m_h; }
    // Gives up ownership without closing; from here on the caller must close the returned handle.
    pointer release() noexcept {
        pointer h = m_h;
        m_h = Traits::Invalid();
        return h;
    }
    void reset(pointer h = Traits::Invalid()) noexcept {
        // Passing the handle already held leaves it open, so reset(get()) changes nothing instead
        // of storing a closed handle.
        if (m_h != Traits::Invalid() && m_h != h)
            Traits::Close(m_h);
        m_h = h;
    }
    explicit operator bool() const noexcept { return m_h != Traits::Invalid(); }

  private:
    pointer m_h;
};

// Files and pipes fail with INVALID_HANDLE_VALUE.
struct FileHandleTraits {
    using pointer = HANDLE;
    // A null stored under these traits counts as held, because only INVALID_HANDLE_VALUE is empty.
    static pointer Invalid() noexcept { return INVALID_HANDLE_VALUE; }
    static void Close(pointer h) noexcept { ::CloseHandle(h); }
};

// Search handles of FindFirstFileW fail with INVALID_HANDLE_VALUE too.
struct FindHandleTraits {
    using pointer = HANDLE;
    static pointer Invalid() noexcept { return INVALID_HANDLE_VALUE; }
    static void Close(pointer h) noexcept { ::FindClose(h); }
};

// Processes, threads and events fail with null.
struct KernelHandleTraits {
    using pointer = HANDLE;
    static pointer Invalid() noexcept { return nullptr; }
    static void Close(pointer h) noexcept { ::CloseHandle(h); }
};

struct ModuleHandleTraits {
    using pointer = HMODULE;
    static pointer Invalid() noexcept { return nullptr; }
    // FreeLibrary drops one reference, so hold only a module whose reference was added, as
    // LoadLibrary does and plain GetModuleHandle does not.
    static void Close(pointer h) noexcept { ::FreeLibrary(h); }
};

struct RegKeyTraits {
    using pointer = HKEY;
    static pointer Invalid() noexcept { return nullptr; }
    static void Close(pointer h) noexcept { ::RegCloseKey(h); }
};

template <class T> struct GdiObjectTraits {
    using pointer = T;
    static pointer Invalid() noexcept { return nullptr; }
    // The object must no longer be selected into a device context by this point.
    static void Close(pointer h) noexcept { ::DeleteObject(h); }
};

struct IconHandleTraits {
    using pointer = HICON;
    static pointer Invalid() noexcept { return nullptr; }
    static void Close(pointer h) noexcept { ::DestroyIcon(h); }
};

// Memory that the system hands out with LocalAlloc (CommandLineToArgvW, FormatMessage).
template <class T> struct LocalMemoryTraits {
    using pointer = T;
    static pointer Invalid() noexcept { return nullptr; }
    static void Close(pointer p) noexcept { ::LocalFree(reinterpret_cast<HLOCAL>(p)); }
};

using UniqueFile = UniqueHandle<FileHandleTraits>;
using UniqueFind = UniqueHandle<FindHandleTraits>;
using UniqueKernelHandle = UniqueHandle<KernelHandleTraits>;
using UniqueModule = UniqueHandle<ModuleHandleTraits>;
using UniqueRegKey = UniqueHandle<RegKeyTraits>;
using UniqueFont = UniqueHandle<GdiObjectTraits<HFONT>>;
using UniqueBrush = UniqueHandle<GdiObjectTraits<HBRUSH>>;
using UniqueBitmap = UniqueHandle<GdiObjectTraits<HBITMAP>>;
using UniqueIcon = UniqueHandle<IconHandleTraits>;

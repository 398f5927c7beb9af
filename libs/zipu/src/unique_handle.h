// One owner for each Win32 handle; traits name the close call and the
// invalid value of each kind.
#pragma once

#include <windows.h>

#include <utility>

namespace zipu {

template <class Traits> class UniqueHandle {
  public:
    using Handle = typename Traits::Handle;

    UniqueHandle() = default;
    // Takes ownership: the handle is closed when this object is destroyed or reset.
    explicit UniqueHandle(Handle h) : m_h(h) {}
    ~UniqueHandle() { reset(); }
    UniqueHandle(UniqueHandle&& other) noexcept : m_h(other.release()) {}
    UniqueHandle& operator=(UniqueHandle&& other) noexcept {
        // Moving an object onto itself keeps the handle: release empties m_h first, so reset finds
        // nothing to close and puts it back.
        reset(other.release());
        return *this;
    }
    UniqueHandle(const UniqueHandle&) = delete;
    UniqueHandle& operator=(const UniqueHandle&) = delete;

    Handle get() const { return m_h; }
    // Hands the handle to the caller, who must now close it.
    Handle release() { return std::exchange(m_h, Traits::Invalid()); }
    void reset(Handle h = Traits::Invalid()) {
        if (m_h != Traits::Invalid())
            Traits::Close(m_h);
        m_h = h;
    }
    explicit operator bool() const { return m_h != Traits::Invalid(); }

  private:
    Handle m_h = Traits::Invalid();
};

struct CFileHandleTraits {
    using Handle = HANDLE;
    // CreateFile reports failure with this value, not null, so a null handle would count as held.
    static Handle Invalid() { return INVALID_HANDLE_VALUE; }
    static void Close(Handle h) { ::CloseHandle(h); }
};

struct CFindHandleTraits {
    using Handle = HANDLE;
    static Handle Invalid() { return INVALID_HANDLE_VALUE; }
    // Search handles from FindFirstFile must be closed with FindClose, not CloseHandle.
    static void Close(Handle h) { ::FindClose(h); }
};

using CUniqueFile = UniqueHandle<CFileHandleTraits>;
using CUniqueFind = UniqueHandle<CFindHandleTraits>;

} // namespace zipu

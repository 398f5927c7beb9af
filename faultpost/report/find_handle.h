#pragma once
// Owner of a search handle of FindFirstFileW.

#include "framework/unique_handle.h"

struct FindHandleTraits {
    using pointer = HANDLE;
    static pointer Invalid() noexcept { return INVALID_HANDLE_VALUE; }
    static void Close(pointer h) noexcept { ::FindClose(h); }
};

using UniqueFind = UniqueHandle<FindHandleTraits>;

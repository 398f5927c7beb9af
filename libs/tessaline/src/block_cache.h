// Memory for the engine's big arrays. A merge makes and frees hundreds of
// megabytes of them, step after step, and the system heap hands every large
// block out as fresh pages that fault in one by one (under Windows and Wine
// always, natively above glibc's mmap threshold). While an engine lives,
// the memory its merges' arrays free is handed to the next ones instead.
#pragma once

#include <cstddef>
#include <new>
#include <utility>
#include <vector>

namespace tessaline {

// Blocks of this many bytes and more go through the cache; smaller ones
// are the heap's business, which reuses them well.
const size_t kCachedBlockFrom = size_t(256) << 10;
// Blocks above this size come from the heap as well: the system's limits
// on one allocation then hold for them as for any other. An array this big
// holds 13 million input edges, beyond any board.
const size_t kCachedBlockTo = size_t(256) << 20;

// While at least one scope lives (on any thread), big blocks come from
// memory that the blocks freed before them have touched; when the last
// scope ends, that memory goes back to the system.
class CBlockCacheScope {
  public:
    CBlockCacheScope();
    ~CBlockCacheScope();
    CBlockCacheScope(const CBlockCacheScope&) = delete;
    CBlockCacheScope& operator=(const CBlockCacheScope&) = delete;
};

// nBytes of memory aligned for any type; throws std::bad_alloc.
void* AllocateBlock(size_t nBytes);
// Frees a block from AllocateBlock with the size it was asked for.
void FreeBlock(void* p, size_t nBytes) noexcept;

// What the cache holds, for tests and benchmarks.
struct CBlockCacheStats {
    bool bHoldsMemory;
    size_t nTouchedBytes; // memory that blocks have used
    size_t nLiveBytes;    // in blocks in use, rounded up
};
CBlockCacheStats BlockCacheStats();
// pfnCommitted (null: none) gets the change in the memory the cache holds
// each time it takes or returns some, for a benchmark's accounting.
void SetBlockCacheObserver(void (*pfnCommitted)(ptrdiff_t nChange));

template <class T> struct CBlockAllocator {
    using value_type = T;

    CBlockAllocator() noexcept = default;
    template <class U> CBlockAllocator(const CBlockAllocator<U>&) noexcept {}

    T* allocate(size_t n) {
        if (n > size_t(-1) / sizeof(T))
            throw std::bad_alloc();
        return static_cast<T*>(AllocateBlock(n * sizeof(T)));
    }
    void deallocate(T* p, size_t n) noexcept { FreeBlock(p, n * sizeof(T)); }

    // Elements made without a value are left as new U leaves them, unset
    // for plain data: every array the engine sizes is written in full by
    // the step that sizes it, and a clearing pass first would touch the
    // fresh pages alone, one by one, before the step (which may run in
    // parts) writes them.
    template <class U> void construct(U* p) noexcept(noexcept(U())) { ::new (static_cast<void*>(p)) U; }
    template <class U, class... Args> void construct(U* p, Args&&... args) {
        ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
    }

    template <class U> bool operator==(const CBlockAllocator<U>&) const noexcept { return true; }
    template <class U> bool operator!=(const CBlockAllocator<U>&) const noexcept { return false; }
};

// An array of the engine: a vector whose big blocks come from the cache.
template <class T> using CArray = std::vector<T, CBlockAllocator<T>>;

} // namespace tessaline

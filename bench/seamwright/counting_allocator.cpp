/*
 * Replaces the global operator new and delete so that heap use is tallied as it happens. The
 * throwing and nothrow forms both end in Allocate, which stores the requested size ahead of the
 * caller's memory, and the delete forms end in Free, which reads it back. Two atomics shared by
 * all threads hold the current total and its peak.
 */
#include "counting_allocator.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace {

std::atomic<size_t> g_nCurrent{0};
std::atomic<size_t> g_nPeak{0};

// Each block carries its size in front, kept at the strictest alignment.
const size_t kHeader = alignof(std::max_align_t) > sizeof(size_t) ? alignof(std::max_align_t)
                                                                  : sizeof(size_t);

void Count(size_t nBytes) {
    const size_t nNow = g_nCurrent.fetch_add(nBytes) + nBytes;
    size_t nPeak = g_nPeak.load();
    // A failed exchange reloads nPeak, so the loop ends once this total is stored or another
    // thread has stored one at least as high.
    while (nNow > nPeak && !g_nPeak.compare_exchange_weak(nPeak, nNow)) {
    }
}

void* Allocate(size_t nBytes) noexcept {
    void* p = std::malloc(nBytes + kHeader);
    if (!p) {
        return nullptr;
    }
    *static_cast<size_t*>(p) = nBytes;
    // Counts the requested bytes only, without the header.
    Count(nBytes);
    return static_cast<char*>(p) + kHeader;
}

void Free(void* p) noexcept {
    if (!p) {
        return;
    }
    // p must come from Allocate, or the size read here is garbage.
    char* pBlock = static_cast<char*>(p) - kHeader;
    g_nCurrent.fetch_sub(*reinterpret_cast<size_t*>(pBlock));
    std::free(pBlock);
}

void* AllocateOrThrow(size_t nBytes) {
    void* p = Allocate(nBytes);
    if (!p) {
        throw std::bad_alloc();
    }
    return p;
}

} // namespace

namespace counting_allocator {

size_t CurrentBytes() {
    return g_nCurrent.load();
}
size_t PeakBytes() {
    return g_nPeak.load();
}
void ResetPeak() {
    g_nPeak.store(g_nCurrent.load());
}
void AddOutsideBytes(ptrdiff_t nChange) {
    if (nChange >= 0) {
        Count(size_t(nChange));
    } else {
        // A change of -4096 takes 4096 off the total and leaves the peak alone.
        g_nCurrent.fetch_sub(size_t(-nChange));
    }
}

} // namespace counting_allocator

void* operator new(size_t nBytes) {
    return AllocateOrThrow(nBytes);
}
void* operator new[](size_t nBytes) {
    return AllocateOrThrow(nBytes);
}
void* operator new(size_t nBytes, const std::nothrow_t&) noexcept {
    return Allocate(nBytes);
}
void* operator new[](size_t nBytes, const std::nothrow_t&) noexcept {
    return Allocate(nBytes);
}
void operator delete(void* p) noexcept {
    Free(p);
}
void operator delete[](void* p) noexcept {
    Free(p);
}
void operator delete(void* p, size_t) noexcept {
    Free(p);
}
void operator delete[](void* p, size_t) noexcept {
    Free(p);
}
void operator delete(void* p, const std::nothrow_t&) noexcept {
    Free(p);
}
void operator delete[](void* p, const std::nothrow_t&) noexcept {
    Free(p);
}

#include "block_cache.h"

#include <algorithm>
#include <cstdint>
#include <mutex>

#ifdef _WIN32
#include <windows.h>
#else
#include <sys/mman.h>
#endif

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define TESSALINE_ASAN 1
#endif
#elif defined(__SANITIZE_ADDRESS__)
#define TESSALINE_ASAN 1
#endif
#ifdef TESSALINE_ASAN
#include <sanitizer/asan_interface.h>
#define POISON(p, n) ASAN_POISON_MEMORY_REGION(p, n)
#define UNPOISON(p, n) ASAN_UNPOISON_MEMORY_REGION(p, n)
#else
#define POISON(p, n) ((void)(p), (void)(n))
#define UNPOISON(p, n) ((void)(p), (void)(n))
#endif

namespace tessaline {

namespace {

// Address space for the blocks of the running merges: reserved, and made
// usable from its start as far as they reach. Blocks freed go back to a list
// of free ranges, joined with their free neighbours, so that an array can
// take the memory of several smaller ones before it, pages that have been
// touched already. A 64-bit process has room to spare for it; a 32-bit one
// does not, and its blocks come from the heap.
const size_t kRegionBytes = sizeof(void*) >= 8 ? size_t(1) << 36 : 0;
// Blocks are whole multiples of this, the granularity of reserving under
// Windows.
const size_t kGrain = size_t(64) << 10;

#if defined(_WIN32)
char* ReserveRegion(size_t nBytes) {
    return static_cast<char*>(VirtualAlloc(nullptr, nBytes, MEM_RESERVE, PAGE_NOACCESS));
}
bool CommitRegion(char* p, size_t nBytes) {
    return VirtualAlloc(p, nBytes, MEM_COMMIT, PAGE_READWRITE) != nullptr;
}
void ReleaseRegion(char* p, size_t) {
    VirtualFree(p, 0, MEM_RELEASE);
}
#else
char* ReserveRegion(size_t nBytes) {
    void* p = mmap(nullptr, nBytes, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    return p == MAP_FAILED ? nullptr : static_cast<char*>(p);
}
bool CommitRegion(char* p, size_t nBytes) {
    return mprotect(p, nBytes, PROT_READ | PROT_WRITE) == 0;
}
void ReleaseRegion(char* p, size_t nBytes) {
    munmap(p, nBytes);
}
#endif

struct CRange {
    size_t nStart; // from the region's base
    size_t nBytes;
};

std::mutex g_lock;
int g_nScopes = 0;
char* g_pRegion = nullptr;
bool g_bNoRegion = false; // reserving failed: the heap until the scopes end
size_t g_nTop = 0;        // usable below, untouched from here on
void (*g_pfnObserver)(ptrdiff_t) = nullptr;
size_t g_nLiveBlocks = 0; // blocks handed out
size_t g_nLiveBytes = 0;
std::vector<CRange> g_free; // below g_nTop, by start, none touching another

size_t Grains(size_t nBytes) {
    return (nBytes + kGrain - 1) / kGrain * kGrain;
}

bool InRegion(const void* p) {
    const char* c = static_cast<const char*>(p);
    return g_pRegion && c >= g_pRegion && c < g_pRegion + kRegionBytes;
}

// nBytes (whole grains) from the region, or null when it has no room.
char* TakeFromRegion(size_t nBytes) {
    if (!g_pRegion) {
        if (g_bNoRegion || kRegionBytes == 0)
            return nullptr;
        g_pRegion = ReserveRegion(kRegionBytes);
        g_bNoRegion = !g_pRegion;
        if (!g_pRegion)
            return nullptr;
    }
    // The lowest free range that holds the block.
    size_t nBest = 0;
    while (nBest < g_free.size() && g_free[nBest].nBytes < nBytes)
        ++nBest;
    if (nBest != g_free.size()) {
        CRange& range = g_free[nBest];
        char* p = g_pRegion + range.nStart;
        range.nStart += nBytes;
        range.nBytes -= nBytes;
        if (range.nBytes == 0)
            g_free.erase(g_free.begin() + nBest);
        return p;
    }
    // Else at the top, taking in a free range that ends there.
    size_t nStart = g_nTop;
    if (!g_free.empty() && g_free.back().nStart + g_free.back().nBytes == g_nTop)
        nStart = g_free.back().nStart;
    if (nBytes > kRegionBytes - nStart)
        return nullptr;
    // No free range holds the block, so it reaches beyond the top.
    const size_t nEnd = nStart + nBytes;
    if (!CommitRegion(g_pRegion + g_nTop, nEnd - g_nTop))
        return nullptr;
    POISON(g_pRegion + g_nTop, nEnd - g_nTop);
    if (g_pfnObserver)
        g_pfnObserver(ptrdiff_t(nEnd - g_nTop));
    if (nStart != g_nTop)
        g_free.pop_back();
    g_nTop = nEnd;
    return g_pRegion + nStart;
}

// Returns a block to the free ranges, joined with the ranges it touches.
void GiveBack(char* p, size_t nBytes) {
    CRange block{size_t(p - g_pRegion), nBytes};
    auto next = std::lower_bound(g_free.begin(), g_free.end(), block.nStart,
                                 [](const CRange& r, size_t nStart) { return r.nStart < nStart; });
    if (next != g_free.begin() && (next - 1)->nStart + (next - 1)->nBytes == block.nStart) {
        --next;
        next->nBytes += block.nBytes;
    } else {
        next = g_free.insert(next, block);
    }
    const auto after = next + 1;
    if (after != g_free.end() && next->nStart + next->nBytes == after->nStart) {
        next->nBytes += after->nBytes;
        g_free.erase(after);
    }
}

// Gives the region back to the system once no scope and no block needs it
// (a block may outlive the scopes: the last one to be freed then does it).
void ReleaseIfUnused() {
    if (!g_pRegion || g_nScopes > 0 || g_nLiveBlocks > 0)
        return;
    UNPOISON(g_pRegion, g_nTop);
    ReleaseRegion(g_pRegion, kRegionBytes);
    if (g_pfnObserver)
        g_pfnObserver(-ptrdiff_t(g_nTop));
    g_pRegion = nullptr;
    g_nTop = 0;
    g_free.clear();
}

} // namespace

CBlockCacheScope::CBlockCacheScope() {
    std::lock_guard<std::mutex> lock(g_lock);
    ++g_nScopes;
}

CBlockCacheScope::~CBlockCacheScope() {
    std::lock_guard<std::mutex> lock(g_lock);
    if (--g_nScopes > 0)
        return;
    g_bNoRegion = false;
    ReleaseIfUnused();
}

void* AllocateBlock(size_t nBytes) {
    if (nBytes >= kCachedBlockFrom && nBytes <= kCachedBlockTo) {
        std::lock_guard<std::mutex> lock(g_lock);
        if (g_nScopes > 0) {
            // There is a free range at most between every two blocks:
            // room for them all, so that freeing needs no memory.
            g_free.reserve(g_nLiveBlocks + 2);
            if (char* p = TakeFromRegion(Grains(nBytes))) {
                ++g_nLiveBlocks;
                g_nLiveBytes += Grains(nBytes);
                UNPOISON(p, nBytes);
                return p;
            }
        }
    }
    return ::operator new(nBytes);
}

void FreeBlock(void* p, size_t nBytes) noexcept {
    if (nBytes >= kCachedBlockFrom && nBytes <= kCachedBlockTo) {
        std::lock_guard<std::mutex> lock(g_lock);
        if (InRegion(p)) {
            POISON(p, Grains(nBytes));
            --g_nLiveBlocks;
            g_nLiveBytes -= Grains(nBytes);
            GiveBack(static_cast<char*>(p), Grains(nBytes));
            ReleaseIfUnused();
            return;
        }
    }
    ::operator delete(p);
}

CBlockCacheStats BlockCacheStats() {
    std::lock_guard<std::mutex> lock(g_lock);
    return CBlockCacheStats{g_pRegion != nullptr, g_nTop, g_nLiveBytes};
}

void SetBlockCacheObserver(void (*pfnCommitted)(ptrdiff_t nChange)) {
    std::lock_guard<std::mutex> lock(g_lock);
    g_pfnObserver = pfnCommitted;
}

} // namespace tessaline

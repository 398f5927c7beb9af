// Sorting by 64-bit keys in linear time: the engine sorts millions of
// packed points and segments, where a comparison sort costs several times
// more.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace tessaline {

// Sorts items ascending by keyOf(item), stably, byte by byte from the
// lowest; bytes that are the same in every key are skipped. arrScratch is
// resized to items.size().
template <class T, class KeyOf>
void RadixSortBy(std::vector<T>& items, std::vector<T>& arrScratch, KeyOf keyOf) {
    const size_t n = items.size();
    if (n < 2)
        return;
    std::vector<size_t> arrCounts(8 * 256, 0);
    for (const T& item : items) {
        const uint64_t k = keyOf(item);
        for (int b = 0; b < 8; ++b)
            ++arrCounts[b * 256 + ((k >> (8 * b)) & 255)];
    }
    arrScratch.resize(n);
    const uint64_t nFirst = keyOf(items[0]);
    for (int b = 0; b < 8; ++b) {
        size_t* pCounts = arrCounts.data() + b * 256;
        if (pCounts[(nFirst >> (8 * b)) & 255] == n)
            continue;
        size_t nSum = 0;
        for (int d = 0; d < 256; ++d) {
            const size_t nCount = pCounts[d];
            pCounts[d] = nSum;
            nSum += nCount;
        }
        for (const T& item : items)
            arrScratch[pCounts[(keyOf(item) >> (8 * b)) & 255]++] = item;
        items.swap(arrScratch);
    }
}

inline void RadixSort(std::vector<uint64_t>& keys, std::vector<uint64_t>& arrScratch) {
    RadixSortBy(keys, arrScratch, [](uint64_t k) { return k; });
}

} // namespace tessaline

// Sorting of 64-bit keys in linear time: the engine sorts millions of
// packed points, where a comparison sort costs several times more.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace tessaline {

// Sorts keys ascending, byte by byte from the lowest; bytes that are the
// same in every key are skipped. arrScratch is resized to keys.size().
inline void RadixSort(std::vector<uint64_t>& keys, std::vector<uint64_t>& arrScratch) {
    const size_t n = keys.size();
    if (n < 2)
        return;
    std::vector<size_t> arrCounts(8 * 256, 0);
    for (uint64_t k : keys)
        for (int b = 0; b < 8; ++b)
            ++arrCounts[b * 256 + ((k >> (8 * b)) & 255)];
    arrScratch.resize(n);
    for (int b = 0; b < 8; ++b) {
        size_t* pCounts = arrCounts.data() + b * 256;
        if (pCounts[(keys[0] >> (8 * b)) & 255] == n)
            continue;
        size_t nSum = 0;
        for (int d = 0; d < 256; ++d) {
            const size_t nCount = pCounts[d];
            pCounts[d] = nSum;
            nSum += nCount;
        }
        for (uint64_t k : keys)
            arrScratch[pCounts[(k >> (8 * b)) & 255]++] = k;
        keys.swap(arrScratch);
    }
}

} // namespace tessaline

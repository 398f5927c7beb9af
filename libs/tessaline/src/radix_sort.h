// Sorting of 64-bit keys in linear time: the engine sorts millions of
// packed points, where a comparison sort costs several times more.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace tessaline {

// Sorts keys ascending, 11 bits at a time from the lowest: six passes
// where bytes would take eight, with counts that stay in the cache. Digits
// that are the same in every key are skipped. arrScratch is resized to
// keys.size(). Each vector keeps its own memory, so what the caller
// reserved stays where it put it whatever the number of passes.
template <class Keys> void RadixSort(Keys& keys, Keys& arrScratch) {
    constexpr int kBits = 11, kDigits = (64 + kBits - 1) / kBits;
    constexpr size_t kValues = size_t(1) << kBits;
    const size_t n = keys.size();
    if (n < 2)
        return;
    std::vector<size_t> arrCounts(kDigits * kValues, 0);
    for (uint64_t k : keys)
        for (int d = 0; d < kDigits; ++d)
            ++arrCounts[d * kValues + ((k >> (kBits * d)) & (kValues - 1))];
    arrScratch.resize(n);
    bool bSwapped = false;
    for (int d = 0; d < kDigits; ++d) {
        const int nShift = kBits * d;
        size_t* pCounts = arrCounts.data() + d * kValues;
        if (pCounts[(keys[0] >> nShift) & (kValues - 1)] == n)
            continue;
        size_t nSum = 0;
        for (size_t v = 0; v < kValues; ++v) {
            const size_t nCount = pCounts[v];
            pCounts[v] = nSum;
            nSum += nCount;
        }
        for (uint64_t k : keys)
            arrScratch[pCounts[(k >> nShift) & (kValues - 1)]++] = k;
        keys.swap(arrScratch);
        bSwapped = !bSwapped;
    }
    if (bSwapped) {
        keys.swap(arrScratch);
        std::copy(arrScratch.begin(), arrScratch.end(), keys.begin());
    }
}

} // namespace tessaline

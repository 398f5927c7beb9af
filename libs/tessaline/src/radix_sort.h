// Sorting of 64-bit keys in linear time: the engine sorts millions of
// packed points, where a comparison sort costs several times more.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "parallel_parts.h"

namespace tessaline {

// Sorts keys ascending by digits from the lowest, in nParts runs of keys
// side by side. A key is sorted as its two halves less their least values,
// side by side in as few bits as they need: a packed point of a board uses
// about 20 bits of each 32-bit half, so four passes of 10 bits do where
// digits of the whole key would take five or six, and each pass moves all
// the keys through memory. Digits of at most 11 bits keep the counts in
// the cache; digits that are the same in every key are skipped. arrScratch
// is resized to keys.size(). Each vector keeps its own memory, so what the
// caller reserved stays where it put it whatever the number of passes.
template <class Keys> void RadixSort(Keys& keys, Keys& arrScratch, unsigned nParts = 1) {
    const size_t n = keys.size();
    if (n < 2)
        return;
    nParts = unsigned(std::min<size_t>(nParts, n));
    const auto first = [&](unsigned k) { return n * k / nParts; };
    struct alignas(64) CRange {
        uint32_t nLowLow = UINT32_MAX, nLowHigh = 0, nHighLow = UINT32_MAX, nHighHigh = 0;
    };
    std::vector<CRange> ranges(nParts);
    RunParts(nParts, [&](unsigned k) {
        CRange& r = ranges[k];
        for (size_t i = first(k), nEnd = first(k + 1); i < nEnd; ++i) {
            const uint64_t key = keys[i];
            r.nLowLow = std::min(r.nLowLow, uint32_t(key));
            r.nLowHigh = std::max(r.nLowHigh, uint32_t(key));
            r.nHighLow = std::min(r.nHighLow, uint32_t(key >> 32));
            r.nHighHigh = std::max(r.nHighHigh, uint32_t(key >> 32));
        }
    });
    CRange all;
    for (const CRange& r : ranges) {
        all.nLowLow = std::min(all.nLowLow, r.nLowLow);
        all.nLowHigh = std::max(all.nLowHigh, r.nLowHigh);
        all.nHighLow = std::min(all.nHighLow, r.nHighLow);
        all.nHighHigh = std::max(all.nHighHigh, r.nHighHigh);
    }
    const auto bitsFor = [](uint32_t nSpan) {
        int nBits = 0;
        while (nBits < 32 && (nSpan >> nBits) != 0)
            ++nBits;
        return nBits;
    };
    const int nLowBits = bitsFor(all.nLowHigh - all.nLowLow);
    const int nBits = nLowBits + bitsFor(all.nHighHigh - all.nHighLow);
    if (nBits == 0)
        return; // every key the same
    const uint64_t nLowMask = (uint64_t(1) << nLowBits) - 1;
    const uint32_t nLowLow = all.nLowLow, nHighLow = all.nHighLow;
    const auto pack = [=](uint64_t k) {
        return uint64_t(uint32_t(k >> 32) - nHighLow) << nLowBits | (uint32_t(k) - nLowLow);
    };
    const auto unpack = [=](uint64_t c) {
        return uint64_t(uint32_t(c >> nLowBits) + nHighLow) << 32 | uint32_t((c & nLowMask) + nLowLow);
    };
    const int nPasses = (nBits + 10) / 11, nDigitBits = (nBits + nPasses - 1) / nPasses;
    const size_t nValues = size_t(1) << nDigitBits;
    const uint64_t nDigitMask = nValues - 1;
    // Each run's counts of every digit's values; a pass turns them into
    // where the run's next key of each value goes.
    std::vector<std::vector<size_t>> counts(nParts, std::vector<size_t>(size_t(nPasses) * nValues, 0));
    RunParts(nParts, [&](unsigned k) {
        size_t* pCounts = counts[k].data();
        for (size_t i = first(k), nEnd = first(k + 1); i < nEnd; ++i) {
            const uint64_t c = pack(keys[i]);
            for (int d = 0; d < nPasses; ++d)
                ++pCounts[d * nValues + ((c >> (nDigitBits * d)) & nDigitMask)];
        }
    });
    // The passes that move anything; the first packs the keys as it moves
    // them and the last unpacks them.
    std::vector<int> passes;
    const uint64_t nFirst = pack(keys[0]);
    for (int d = 0; d < nPasses; ++d) {
        size_t nSame = 0;
        for (unsigned k = 0; k < nParts; ++k)
            nSame += counts[k][d * nValues + ((nFirst >> (nDigitBits * d)) & nDigitMask)];
        if (nSame != n)
            passes.push_back(d);
    }
    arrScratch.resize(n);
    for (size_t p = 0; p < passes.size(); ++p) {
        const int d = passes[p], nShift = nDigitBits * d;
        // After the first pass the runs hold other keys: count them anew.
        if (p > 0 && nParts > 1)
            RunParts(nParts, [&](unsigned k) {
                size_t* pCounts = counts[k].data() + d * nValues;
                std::fill(pCounts, pCounts + nValues, 0);
                for (size_t i = first(k), nEnd = first(k + 1); i < nEnd; ++i)
                    ++pCounts[(keys[i] >> nShift) & nDigitMask];
            });
        size_t nSum = 0;
        for (size_t v = 0; v < nValues; ++v)
            for (unsigned k = 0; k < nParts; ++k) {
                size_t& nCount = counts[k][d * nValues + v];
                const size_t nRun = nCount;
                nCount = nSum;
                nSum += nRun;
            }
        const bool bPack = p == 0, bUnpack = p + 1 == passes.size();
        RunParts(nParts, [&](unsigned k) {
            size_t* pAt = counts[k].data() + d * nValues;
            uint64_t* pOut = arrScratch.data();
            for (size_t i = first(k), nEnd = first(k + 1); i < nEnd; ++i) {
                const uint64_t c = bPack ? pack(keys[i]) : keys[i];
                pOut[pAt[(c >> nShift) & nDigitMask]++] = bUnpack ? unpack(c) : c;
            }
        });
        keys.swap(arrScratch);
    }
    if (passes.size() % 2 != 0) {
        keys.swap(arrScratch);
        RunParts(nParts, [&](unsigned k) {
            std::copy(arrScratch.begin() + std::ptrdiff_t(first(k)),
                      arrScratch.begin() + std::ptrdiff_t(first(k + 1)),
                      keys.begin() + std::ptrdiff_t(first(k)));
        });
    }
}

} // namespace tessaline

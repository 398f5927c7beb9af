// The sweeps' search of their active lists, started where the last one
// ended: the next vertex is usually near the last, so a search that widens
// from there asks the exact (and costly) predicate a few times instead of
// the log of the list's length, and touches only nearby edges.
#pragma once

#include <cstddef>

namespace tessaline {

// The first index in [0, n) where pred(i) is false, pred being true for a
// prefix of the range and false after it (as std::partition_point), found
// by galloping from nHint (any value; clamped to n).
template <class Pred> size_t GallopPartitionPoint(size_t n, size_t nHint, Pred&& pred) {
    // A few widening steps from the hint, then a plain bisection of what
    // is left: where the vertices jump about (random traces), that costs a
    // few tests more than a bisection, not twice as many.
    const int kSteps = 4;
    size_t nLow = 0, nHigh = n; // pred is true below nLow, false at and above nHigh
    if (nHint > n)
        nHint = n;
    if (nHint < n && pred(nHint)) {
        // Forwards: the answer is above nHint.
        nLow = nHint + 1;
        size_t nStep = 1;
        for (int k = 0; k < kSteps && nLow < n; ++k, nStep *= 2) {
            const size_t nProbe = nLow + nStep - 1 < n ? nLow + nStep - 1 : n - 1;
            if (!pred(nProbe)) {
                nHigh = nProbe;
                break;
            }
            nLow = nProbe + 1;
        }
    } else {
        // Backwards: the answer is at or below nHint.
        nHigh = nHint;
        size_t nStep = 1;
        for (int k = 0; k < kSteps && nHigh > 0; ++k, nStep *= 2) {
            const size_t nProbe = nHigh >= nStep ? nHigh - nStep : 0;
            if (pred(nProbe)) {
                nLow = nProbe + 1;
                break;
            }
            nHigh = nProbe;
        }
    }
    // Binary search in [nLow, nHigh).
    while (nLow < nHigh) {
        const size_t nMid = nLow + (nHigh - nLow) / 2;
        if (pred(nMid))
            nLow = nMid + 1;
        else
            nHigh = nMid;
    }
    return nLow;
}

} // namespace tessaline

// The sweeps' list of the edges crossing the sweep line, lowest first: a
// flat array with room at both ends and a gap in between. Where the edges
// at a vertex come and go, the entries move by the cheapest of three ways:
// the gap moves to the place, or the entries below the place move into the
// room at the bottom, or those above it into the room at the top. Pads in
// rows come and go one above the other at one x: the gap follows them and
// hardly anything moves, where in a list of a thousand edges each pad's
// first and last vertex moved a quarter of it.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "always_inline.h"
#include "block_cache.h"

namespace tessaline {

class CActiveList {
  public:
    size_t size() const { return m_nSize; }
    uint32_t operator[](size_t i) const { return m_buffer[Place(i)]; }

    void clear() {
        m_nBegin = m_buffer.size() / 2;
        m_nSplit = m_nGap = m_nSize = 0;
        m_nLastAt = m_nNearRun = 0;
    }
    void push_back(uint32_t n) {
        if (BackRoom() == 0)
            Recentre(1);
        m_buffer[m_nBegin + m_nGap + m_nSize++] = n;
    }

    // Puts nCount entries from pNew in place of entries [nAt, nAt + nOld).
    // Most vertices have as many edges leaving as arriving: no call then.
    TESSALINE_ALWAYS_INLINE void Replace(size_t nAt, size_t nOld, const uint32_t* pNew, size_t nCount) {
        if (nCount != nOld) {
            Resize(nAt, nOld, pNew, nCount);
            return;
        }
        for (size_t k = 0; k < nCount; ++k)
            m_buffer[Place(nAt + k)] = pNew[k];
    }

  private:
    // Replace where the length changes: kept out of the sweeps' loops.
    __attribute__((noinline)) void Resize(size_t nAt, size_t nOld, const uint32_t* pNew, size_t nCount) {
        const size_t nGrowth = nCount > nOld ? nCount - nOld : 0;
        // Below the gap, the entries under the place can move; above it,
        // those over the place; the gap can move anywhere.
        const size_t nGapCost = nAt > m_nSplit ? nAt - m_nSplit : m_nSplit - nAt;
        const size_t nFrontCost = nAt + nOld <= m_nSplit ? nAt : SIZE_MAX;
        const size_t nBackCost = nAt >= m_nSplit ? m_nSize - nAt - nOld : SIZE_MAX;
        // Where the list changes at places near each other time after
        // time (pads in a row), the gap goes there and follows: the first
        // move may cost more than the other ways, the next ones hardly
        // anything. Elsewhere the cheapest way.
        const size_t nFromLast = nAt > m_nLastAt ? nAt - m_nLastAt : m_nLastAt - nAt;
        m_nLastAt = nAt;
        m_nNearRun = kNearFactor * nFromLast <= std::min(nFrontCost, nBackCost) ? m_nNearRun + 1 : 0;
        const EWay eWay = m_nNearRun >= kNearRun                        ? kGap
                          : nFrontCost <= std::min(nGapCost, nBackCost) ? kFront
                          : nBackCost <= nGapCost                       ? kBack
                                                                        : kGap;
        const size_t nRoom = eWay == kFront ? m_nBegin : eWay == kBack ? BackRoom() : m_nGap;
        if (nRoom < nGrowth)
            Recentre(nGrowth);
        uint32_t* const p = m_buffer.data();
        const ptrdiff_t nShift = ptrdiff_t(nCount) - ptrdiff_t(nOld);
        size_t nTo; // where the new entries go in the buffer
        if (eWay == kFront) {
            // Entries [0, nAt) move down by the growth.
            std::memmove(p + m_nBegin - nShift, p + m_nBegin, nAt * sizeof(uint32_t));
            m_nBegin = size_t(ptrdiff_t(m_nBegin) - nShift);
            m_nSplit = size_t(ptrdiff_t(m_nSplit) + nShift);
            nTo = m_nBegin + nAt;
        } else if (eWay == kBack) {
            // Entries [nAt + nOld, size) move up by the growth.
            const size_t nFrom = m_nBegin + m_nGap + nAt + nOld;
            std::memmove(p + nFrom + nShift, p + nFrom, (m_nSize - nAt - nOld) * sizeof(uint32_t));
            nTo = m_nBegin + m_nGap + nAt;
        } else {
            // The old entries start the part above the gap, which takes
            // them in; the new ones end it.
            MoveGap(nAt);
            m_nGap = m_nGap + nOld - nCount;
            nTo = m_nBegin + m_nSplit + m_nGap;
        }
        m_nSize = size_t(ptrdiff_t(m_nSize) + nShift);
        if (nCount > 0)
            std::memcpy(p + nTo, pNew, nCount * sizeof(uint32_t));
    }

    enum EWay { kFront, kBack, kGap };
    // A change is near the last one when the other ways would move this
    // many times more entries; after this many near ones in a row, the gap
    // follows.
    static constexpr size_t kNearFactor = 8;
    static constexpr size_t kNearRun = 2;

    size_t Place(size_t i) const { return i + (i < m_nSplit ? m_nBegin : m_nBegin + m_nGap); }
    size_t BackRoom() const { return m_buffer.size() - (m_nBegin + m_nGap + m_nSize); }

    // Moves the gap to just below entry nAt.
    void MoveGap(size_t nAt) {
        uint32_t* const p = m_buffer.data() + m_nBegin;
        if (m_nGap > 0) {
            if (nAt < m_nSplit)
                std::memmove(p + nAt + m_nGap, p + nAt, (m_nSplit - nAt) * sizeof(uint32_t));
            else
                std::memmove(p + m_nSplit, p + m_nSplit + m_nGap, (nAt - m_nSplit) * sizeof(uint32_t));
        }
        m_nSplit = nAt;
    }

    // Room for nMore entries more at either end and in the gap: a new
    // buffer with the entries laid out afresh.
    void Recentre(size_t nMore) {
        const size_t nRoom = std::max<size_t>(2 * (m_nSize + nMore), 32);
        CArray<uint32_t> buffer(m_nSize + 3 * nRoom);
        const uint32_t* const p = m_buffer.data() + m_nBegin;
        std::copy(p, p + m_nSplit, buffer.begin() + std::ptrdiff_t(nRoom));
        std::copy(p + m_nSplit + m_nGap, p + m_nGap + m_nSize,
                  buffer.begin() + std::ptrdiff_t(2 * nRoom + m_nSplit));
        m_buffer.swap(buffer);
        m_nBegin = nRoom;
        m_nGap = nRoom;
    }

    CArray<uint32_t> m_buffer;
    size_t m_nBegin = 0; // where entry 0 is
    size_t m_nSplit = 0; // the entries below the gap
    size_t m_nGap = 0;   // its length
    size_t m_nSize = 0;
    size_t m_nLastAt = 0;  // where the last change of length was
    size_t m_nNearRun = 0; // changes near the one before, in a row
};

} // namespace tessaline

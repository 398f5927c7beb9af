// The sweeps' list of the edges crossing the sweep line, lowest first: a
// flat array with room at both ends. Where the edges at a vertex come and
// go, the entries on the shorter side of it move, not always those above
// it: in a list of a thousand edges, a pad's first and last vertex each
// moved half of it.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "block_cache.h"

namespace tessaline {

class CActiveList {
  public:
    size_t size() const { return m_nEnd - m_nBegin; }
    uint32_t operator[](size_t i) const { return m_buffer[m_nBegin + i]; }

    void clear() { m_nBegin = m_nEnd = m_buffer.size() / 2; }
    void push_back(uint32_t n) {
        if (m_nEnd == m_buffer.size())
            Recentre(1);
        m_buffer[m_nEnd++] = n;
    }

    // Puts nCount entries from pNew in place of entries [nAt, nAt + nOld):
    // the entries on the shorter side of them move by the difference.
    void Replace(size_t nAt, size_t nOld, const uint32_t* pNew, size_t nCount) {
        if (nCount != nOld) {
            const bool bFront = nAt < size() - nAt - nOld;
            if (nCount > nOld && (bFront ? m_nBegin : m_buffer.size() - m_nEnd) < nCount - nOld)
                Recentre(nCount - nOld);
            uint32_t* const p = m_buffer.data();
            // Entries [nFirst, nLast) of the buffer move by nShift.
            const size_t nFirst = bFront ? m_nBegin : m_nBegin + nAt + nOld;
            const size_t nLast = bFront ? m_nBegin + nAt : m_nEnd;
            const ptrdiff_t nShift = (bFront ? -1 : 1) * (ptrdiff_t(nCount) - ptrdiff_t(nOld));
            std::memmove(p + nFirst + nShift, p + nFirst, (nLast - nFirst) * sizeof(uint32_t));
            (bFront ? m_nBegin : m_nEnd) += size_t(nShift);
        }
        if (nCount > 0)
            std::memcpy(m_buffer.data() + m_nBegin + nAt, pNew, nCount * sizeof(uint32_t));
    }

  private:
    // Room for nMore entries more at either end, the entries in the middle
    // of the buffer: of the one there is when it has room to spare, else of
    // a bigger one.
    void Recentre(size_t nMore) {
        const size_t n = size();
        size_t nRoom = (m_buffer.size() - n) / 2;
        if (nRoom >= n + nMore) {
            std::memmove(m_buffer.data() + nRoom, m_buffer.data() + m_nBegin, n * sizeof(uint32_t));
        } else {
            nRoom = std::max<size_t>(2 * (n + nMore), 64);
            CArray<uint32_t> buffer(n + 2 * nRoom);
            std::copy(m_buffer.begin() + std::ptrdiff_t(m_nBegin), m_buffer.begin() + std::ptrdiff_t(m_nEnd),
                      buffer.begin() + std::ptrdiff_t(nRoom));
            m_buffer.swap(buffer);
        }
        m_nBegin = nRoom;
        m_nEnd = nRoom + n;
    }

    CArray<uint32_t> m_buffer;
    size_t m_nBegin = 0, m_nEnd = 0;
};

} // namespace tessaline

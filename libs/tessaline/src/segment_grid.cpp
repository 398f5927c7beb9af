/*
 * Picks each axis's boundaries from a sorted sample, then builds the slot table from which PartOf
 * starts its scan.
 */
#include "segment_grid.h"

namespace tessaline {

void CGridAxis::Split(const std::vector<int32_t>& arrSample, size_t nParts, int64_t nMinWidth) {
    m_arrStart.clear();
    m_arrSlot.assign(1, 0);
    m_nShift = 0;
    m_nFirst = INT64_MAX;
    if (!arrSample.empty()) {
        // At least 1, so that the boundaries rise strictly and repeated sample values add none.
        nMinWidth = std::max<int64_t>(nMinWidth, 1);
        int64_t nLast = arrSample.front();
        for (size_t k = 1; k < nParts; ++k) {
            const int64_t v = arrSample[k * arrSample.size() / nParts];
            if (v - nLast >= nMinWidth) {
                m_arrStart.push_back(v);
                nLast = v;
            }
        }
    }
    if (!m_arrStart.empty()) {
        m_nFirst = m_arrStart.front();
        // Slots of a power-of-two width, up to sixteen per part: few
        // then hold a boundary, and the scan of PartOf seldom takes a step.
        const uint64_t nSpan = uint64_t(m_arrStart.back() - m_nFirst);
        // Boundaries 100 and 1000 span 900, against a limit of 32: the shift stops at 5 (900 >> 5
        // = 28), which makes 29 slots.
        while ((nSpan >> m_nShift) > 16 * m_arrStart.size())
            ++m_nShift;
        const size_t nSlots = size_t(nSpan >> m_nShift) + 1;
        m_arrSlot.resize(nSlots);
        size_t k = 0;
        for (size_t t = 0; t < nSlots; ++t) {
            const int64_t nSlotStart = m_nFirst + (int64_t(t) << m_nShift);
            while (k < m_arrStart.size() && m_arrStart[k] <= nSlotStart)
                ++k;
            m_arrSlot[t] = uint32_t(k);
        }
    }
    // Appended last, because the span and slot limit above must count real boundaries only; alone,
    // it leaves the axis as one part.
    m_arrStart.push_back(INT64_MAX);
}

void CSegmentGrid::Size(const std::vector<int32_t>& arrX, const std::vector<int32_t>& arrY, size_t nCells,
                        int64_t nMinWidth) {
    size_t nParts = 1;
    // The square root rounded up: 10 cells ask for 4 parts per axis, and Split may make fewer.
    while (nParts * nParts < nCells)
        ++nParts;
    m_columns.Split(arrX, nParts, nMinWidth);
    m_rows.Split(arrY, nParts, nMinWidth);
}

} // namespace tessaline

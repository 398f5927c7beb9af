#include "segment_grid.h"

namespace tessaline {

void CSegmentGrid::Size(int64_t nMinX, int64_t nMinY, int64_t nMaxX, int64_t nMaxY, int64_t nCellSize,
                        size_t nMaxCells) {
    m_nX0 = nMinX;
    m_nY0 = nMinY;
    m_nShift = 0;
    while (m_nShift < 34 && (int64_t(1) << m_nShift) < nCellSize)
        ++m_nShift;
    for (;; ++m_nShift) {
        const int64_t nColumns = ((nMaxX - nMinX) >> m_nShift) + 1;
        const int64_t nRows = ((nMaxY - nMinY) >> m_nShift) + 1;
        if (m_nShift >= 34 || uint64_t(nColumns) * uint64_t(nRows) <= std::max<size_t>(nMaxCells, 1)) {
            m_nColumns = int32_t(nColumns);
            m_nRows = int32_t(nRows);
            return;
        }
    }
}

} // namespace tessaline

// A grid that finds the segments and points near each other without
// comparing every pair: each item is listed in the cells it touches. The
// column and row boundaries are quantiles of the data, so clusters far
// apart (or a few far-off points) still get cells of their own size.
#pragma once

#include <algorithm>
#include <climits>
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

#include "always_inline.h"
#include "block_cache.h"
#include "parallel_parts.h"
#include "snap_exact.h"

namespace tessaline {

// The boundaries along one axis: part 0 is everything below the first,
// part k runs from boundary k - 1 up to (not including) boundary k.
class CGridAxis {
  public:
    // About nParts parts holding equal shares of the sorted sample, none
    // narrower than nMinWidth.
    void Split(const std::vector<int32_t>& arrSample, size_t nParts, int64_t nMinWidth);

    int32_t Count() const { return int32_t(m_arrStart.size()); }
    int64_t Start(int32_t k) const { return m_arrStart[k - 1]; } // 1 <= k < Count()
    int32_t PartOf(int64_t v) const {
        if (v < m_nFirst)
            return 0;
        // A table of equal slots narrows the search to the parts that
        // begin within v's slot: about one, so a scan beats a bisection.
        // The first part beginning after the slot begins above v, and the
        // sentinel above every value ends the last slot's scan, so the scan
        // needs no bound of its own.
        const size_t t = std::min<size_t>(size_t(uint64_t(v - m_nFirst) >> m_nShift), m_arrSlot.size() - 1);
        return PartFrom(int32_t(m_arrSlot[t]), v);
    }
    // PartOf(v) for v at or above the start of part k, by a scan from k: for
    // values in order, whose part moves on with them.
    int32_t PartFrom(int32_t k, int64_t v) const {
        while (m_arrStart[size_t(k)] <= v)
            ++k;
        return k;
    }

  private:
    // Unsplit, an axis is one part.
    std::vector<int64_t> m_arrStart{INT64_MAX}; // the boundaries, then INT64_MAX
    std::vector<uint32_t> m_arrSlot{0};         // parts that begin at or before each slot's start
    int64_t m_nFirst = INT64_MAX;               // the first boundary
    int m_nShift = 0;
};

class CSegmentGrid {
  public:
    // About nCells cells over the sorted samples of x and y, none narrower
    // than nMinWidth.
    void Size(const std::vector<int32_t>& arrX, const std::vector<int32_t>& arrY, size_t nCells,
              int64_t nMinWidth);

    size_t CellCount() const { return size_t(m_columns.Count()) * size_t(m_rows.Count()); }
    int32_t Columns() const { return m_columns.Count(); }
    int32_t Column(int64_t x) const { return m_columns.PartOf(x); }
    int32_t ColumnFrom(int32_t c, int64_t x) const { return m_columns.PartFrom(c, x); }
    int32_t Row(int64_t y) const { return m_rows.PartOf(y); }
    // Cells are numbered column by column, the sweep's order.
    uint32_t Cell(int32_t nColumn, int32_t nRow) const {
        return uint32_t(nColumn) * uint32_t(m_rows.Count()) + nRow;
    }
    // The cells of the columns from x0's to x1's (x0 <= x1), as a range of
    // cell numbers [first, end).
    std::pair<size_t, size_t> CellsOfColumns(int64_t x0, int64_t x1) const {
        return {size_t(Column(x0)) * size_t(m_rows.Count()), size_t(Column(x1) + 1) * size_t(m_rows.Count())};
    }
    int32_t Rows() const { return m_rows.Count(); }
    // The points of the cell of column c and row r: x in [x0, x1), y in
    // [y0, y1); the outer cells reach beyond every value.
    struct CCellBox {
        int64_t x0, x1, y0, y1;
        // Tests without branches: whether a pair's point is in the cell is
        // a coin toss.
        bool Holds(int64_t x, int64_t y) const { return (x >= x0) & (x < x1) & (y >= y0) & (y < y1); }
        // The span along x (bAlongX) or y of the part of segment ab inside
        // the cell (its edges included), widened to whole units: where two
        // segments meet in the cell, both spans hold the point's
        // coordinate. Empty (first > second) for a segment that misses the
        // cell's other span.
        std::pair<int64_t, int64_t> SpanOf(CPoint a, CPoint b, bool bAlongX) const {
            // Along y, the same with the axes swapped.
            const int64_t ax = bAlongX ? a.x : a.y, ao = bAlongX ? a.y : a.x;
            const int64_t bx = bAlongX ? b.x : b.y, bo = bAlongX ? b.y : b.x;
            const int64_t nLowO = std::max(std::min(ao, bo), bAlongX ? y0 : x0);
            const int64_t nHighO = std::min(std::max(ao, bo), bAlongX ? y1 : x1);
            int64_t nLow = std::min(ax, bx), nHigh = std::max(ax, bx);
            if (nLowO > nHighO)
                return {nHigh, nLow - 1};
            if (ao != bo) {
                // The coordinate along where the other one is o, rounded
                // down or up.
                const auto along = [&](int64_t o, bool bUp) {
                    Int128 n = Int128(o - ao) * (bx - ax), d = bo - ao;
                    if (d < 0) {
                        n = -n;
                        d = -d;
                    }
                    return ax + int64_t(bUp ? -FloorDiv(-n, d) : FloorDiv(n, d));
                };
                const bool bRising = (bx > ax) == (bo > ao);
                nLow = std::max(nLow, along(bRising ? nLowO : nHighO, false));
                nHigh = std::min(nHigh, along(bRising ? nHighO : nLowO, true));
            }
            return {std::max(nLow, bAlongX ? x0 : y0), std::min(nHigh, bAlongX ? x1 : y1)};
        }
    };
    CCellBox CellBox(int32_t c, int32_t r) const {
        return CCellBox{c == 0 ? INT64_MIN : m_columns.Start(c),
                        c + 1 == m_columns.Count() ? INT64_MAX : m_columns.Start(c + 1),
                        r == 0 ? INT64_MIN : m_rows.Start(r),
                        r + 1 == m_rows.Count() ? INT64_MAX : m_rows.Start(r + 1)};
    }

    // Calls f(cell) for a set of cells that holds every cell of segment
    // ab's box that the segment touches when grown by nMargin in every
    // direction: a grid point outside the box is a unit or more beyond it
    // along one axis, and its pixel misses the segment. Short segments get
    // the cells of their box, long ones the cells along them column by
    // column. Returns whether it listed every cell of the box.
    template <class F>
    TESSALINE_ALWAYS_INLINE bool ForEachCell(CPoint a, CPoint b, int32_t nMargin, F&& f) const {
        if (b.x < a.x)
            std::swap(a, b);
        const int64_t x0 = a.x, x1 = b.x, dx = x1 - x0, dy = int64_t(b.y) - a.y;
        const int64_t yLow = std::min(a.y, b.y), yHigh = std::max(a.y, b.y);
        const int32_t c0 = Column(x0), c1 = Column(x1);
        const int32_t r0 = Row(yLow), r1 = Row(yHigh);
        if (ListsBox(c0, c1, r0, r1, dx, dy)) {
            for (int32_t c = c0; c <= c1; ++c)
                for (int32_t r = r0; r <= r1; ++r)
                    f(Cell(c, r));
            return true;
        }
        for (int32_t c = c0; c <= c1; ++c) {
            // The part of the segment over the column (grown by the margin),
            // and the lowest and highest y on it, rounded outwards.
            const int64_t xl = c == c0 ? x0 : std::max(x0, ColumnStart(c) - nMargin);
            const int64_t xr = c == c1 ? x1 : std::min(x1, ColumnStart(c + 1) + nMargin);
            const int64_t xLowY = dy > 0 ? xl : xr, xHighY = dy > 0 ? xr : xl;
            const int64_t yl = a.y + int64_t(FloorDiv(Int128(xLowY - x0) * dy, dx));
            const int64_t yh = a.y - int64_t(FloorDiv(-Int128(xHighY - x0) * dy, dx));
            const int32_t rl = Row(std::max(yl - nMargin, yLow)), rh = Row(std::min(yh + nMargin, yHigh));
            for (int32_t r = rl; r <= rh; ++r)
                f(Cell(c, r));
        }
        return false;
    }

    // For steps that visit a segment's cells more than once: when the box
    // of segment ab spans at most four cells (ForEachCell then lists them
    // all), its first cell in nFirst and its shape, kBoxShape + (columns -
    // 1) + 4 (rows - 1), as the result; else 0. Finding the columns and
    // rows is most of the cost of listing a short segment's cells.
    static const uint8_t kBoxShape = 1;
    TESSALINE_ALWAYS_INLINE uint8_t SmallBoxOf(CPoint a, CPoint b, uint32_t& nFirst) const {
        const int32_t c0 = Column(std::min(a.x, b.x)), c1 = Column(std::max(a.x, b.x));
        const int32_t r0 = Row(std::min(a.y, b.y)), r1 = Row(std::max(a.y, b.y));
        nFirst = Cell(c0, r0);
        return SmallBoxShape(c0, c1, r0, r1);
    }
    // Calls f(cell) for the cells of a box from SmallBoxOf, as ForEachCell.
    template <class F>
    TESSALINE_ALWAYS_INLINE void ForEachCellOfBox(uint32_t nFirst, uint8_t nShape, F&& f) const {
        const uint32_t nColumns = uint32_t(((nShape - kBoxShape) & 3) + 1),
                       nRows = uint32_t(((nShape - kBoxShape) >> 2) + 1);
        for (uint32_t c = 0; c < nColumns; ++c)
            for (uint32_t r = 0; r < nRows; ++r)
                f(nFirst + c * uint32_t(m_rows.Count()) + r);
    }

  private:
    // The shape of the box of columns c0 .. c1 and rows r0 .. r1 when it
    // holds at most four cells, else 0.
    static uint8_t SmallBoxShape(int32_t c0, int32_t c1, int32_t r0, int32_t r1) {
        return int64_t(c1 - c0 + 1) * (r1 - r0 + 1) <= 4 ? uint8_t(kBoxShape + ((c1 - c0) | (r1 - r0) << 2))
                                                         : 0;
    }
    static bool ListsBox(int32_t c0, int32_t c1, int32_t r0, int32_t r1, int64_t dx, int64_t dy) {
        return dx == 0 || dy == 0 || SmallBoxShape(c0, c1, r0, r1) != 0;
    }
    int64_t ColumnStart(int32_t c) const { return m_columns.Start(c); }

    CGridAxis m_columns;
    CGridAxis m_rows;
};

// Items grouped by cell: the items of cell k are
// arrItems[arrStart[k] .. arrStart[k + 1]).
struct CCellBuckets {
    CArray<uint32_t> arrStart;
    CArray<uint32_t> arrItems;

    // forEachCell(i, emit) calls emit(cell) for each cell of item i, the
    // same cells both times it is called. In nParts runs of items side by
    // side, window(nBegin, nEnd) gives a range of cells [first, end) that
    // holds every cell of items [nBegin, nEnd); the buckets come out the
    // same for every number of runs.
    template <class F> void Build(size_t nCells, size_t nItems, F&& forEachCell) {
        CountingSort(
            nCells, [&](auto&& emit) { ItemsOf(forEachCell)(size_t(0), nItems, emit); }, arrStart, arrItems);
    }
    template <class W, class F>
    void Build(size_t nCells, size_t nItems, unsigned nParts, W&& window, F&& forEachCell) {
        CountingSortInParts(nCells, nItems, nParts, window, ItemsOf(forEachCell), arrStart, arrItems);
    }

  private:
    // Each item i in its cells, for the counting sort.
    template <class F> static auto ItemsOf(F& forEachCell) {
        return [&forEachCell](size_t nBegin, size_t nEnd, auto&& emit) {
            for (size_t i = nBegin; i < nEnd; ++i)
                forEachCell(i, [&](uint32_t nCell) { emit(nCell, uint32_t(i)); });
        };
    }
};

} // namespace tessaline

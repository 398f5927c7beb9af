#include "noder.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <functional>

#include "always_inline.h"
#include "parallel_parts.h"
#include "radix_sort.h"
#include "snap_exact.h"
#include "segment_grid.h"

namespace tessaline {

namespace {

// A straight piece with its ends in sweep order (a before b). nSource
// names where its windings come from (see CNoder::AddWindings), with
// kReversed set when they count from b to a.
struct CSegment {
    CPoint a;
    CPoint b;
    uint32_t nSource;
};

const uint32_t kReversed = 0x80000000u;

// A piece of a segment from pixel nFrom, the group it is listed in, to
// pixel nTo (which sorts after it), with the source of its windings where
// the edge it goes into keeps its windings: Build merges the pieces into
// the edges in their own memory, not in a second array as large.
static_assert(sizeof(CNodedEdge::winding) == sizeof(uint32_t), "a piece's source takes the windings' room");
CNodedEdge Piece(uint32_t nFrom, uint32_t nTo, uint32_t nSource) {
    CNodedEdge piece;
    piece.nFrom = nFrom;
    piece.nTo = nTo;
    std::memcpy(piece.winding, &nSource, sizeof nSource);
    return piece;
}
uint32_t PieceSource(const CNodedEdge& piece) {
    uint32_t nSource;
    std::memcpy(&nSource, piece.winding, sizeof nSource);
    return nSource;
}

// A pixel met by a segment, with its place along the segment.
struct CHit {
    Int128 nAlong;
    uint32_t nPixel; // kExactHit set when the segment runs through its centre
};

const uint32_t kExactHit = 0x80000000u;

// Sorts like SweepLess.
uint64_t SweepKey(CPoint p) {
    return (uint64_t(uint32_t(p.x) ^ 0x80000000u) << 32) | (uint32_t(p.y) ^ 0x80000000u);
}

CPoint PointOfKey(uint64_t nKey) {
    return CPoint{int32_t(uint32_t(nKey >> 32) ^ 0x80000000u), int32_t(uint32_t(nKey) ^ 0x80000000u)};
}

bool OnSegment(CPoint a, CPoint b, CPoint p) {
    return std::min(a.x, b.x) <= p.x && p.x <= std::max(a.x, b.x) && std::min(a.y, b.y) <= p.y &&
           p.y <= std::max(a.y, b.y) && Cross(a, b, p) == 0;
}

bool InsideSegment(const CSegment& s, CPoint p) {
    return p != s.a && p != s.b && OnSegment(s.a, s.b, p);
}

bool AllZero(const int32_t* winding) {
#pragma GCC unroll 4
    for (int r = 0; r < kRegionCount; ++r)
        if (winding[r] != 0)
            return false;
    return true;
}

// Edges side by side in memory: one list of a part of the input, or a run
// of a list.
struct CEdgeSpan {
    const CInputEdge* pEdges;
    size_t nCount;
};

// A list in nRuns runs of about equal length.
std::vector<CEdgeSpan> SpansOf(const CInputEdge* pEdges, size_t nCount, unsigned nRuns) {
    std::vector<CEdgeSpan> spans;
    for (unsigned k = 0; k < nRuns; ++k)
        spans.push_back({pEdges + nCount * k / nRuns, nCount * (k + 1) / nRuns - nCount * k / nRuns});
    return spans;
}

// Sorts a range by insertion while that has moved its items nMaxMoves
// places at most in all; whether it got to the end.
template <class T, class Less>
bool InsertionSort(T* pBegin, T* pEnd, Less less, size_t nMaxMoves = SIZE_MAX) {
    if (pEnd - pBegin < 2)
        return true; // an empty range may start at a null pointer
    size_t nMoves = 0;
    for (T* p = pBegin + 1; p < pEnd; ++p) {
        const T item = *p;
        T* q = p;
        for (; q != pBegin && less(item, q[-1]); --q)
            *q = q[-1];
        *q = item;
        nMoves += size_t(p - q);
        if (nMoves > nMaxMoves)
            return false;
    }
    return true;
}

// Sorts a short range by insertion, a long one by std::sort.
template <class T, class Less> void SortSmall(T* pBegin, T* pEnd, Less less) {
    if (pEnd - pBegin > 16)
        std::sort(pBegin, pEnd, less);
    else
        InsertionSort(pBegin, pEnd, less);
}

// Key lists shorter than this grow without being made unique first.
const size_t kCompactFrom = size_t(1) << 20;
// Jobs of this many segments and more use every core.
const size_t kParallelFrom = size_t(1) << 16;
// Recent keys remembered by AddKey: a table of 2^kRecentBits.
const int kRecentBits = 12;
// Cells listing this many segments and more pair them by their spans along
// one axis (see ForEachNearPair).
const size_t kSpanPairsFrom = 32;

// Rounds of repair after a check; each adds hot pixels, so they end, and in
// practice the first check finds nothing.
const int kMaxRepairRounds = 64;

// Snap rounding that moves only what a rounded crossing forces to move.
// Pixels are those of the grid points the segments must keep (their ends
// and crossings exactly on the grid) and those of crossings between grid
// points. A crossing's pixel is hot; a segment that meets a hot pixel other
// than through its centre is bent: it runs through the centre of every
// pixel it meets, which makes each of those pixels hot in turn. Every
// segment is split where a kept grid point lies exactly on it. So a ring
// without crossings comes back exactly, and near a rounded crossing the
// result is that of snap rounding with every pixel there hot.
class CNoder {
  public:
    // nParts > 0: the parallel steps in that many parts; 0: by the size of
    // the job and the cores. The arrangement is the same for every count.
    explicit CNoder(unsigned nParts) : m_nParts(nParts) {}

    // The runs an input of nEdges is taken in.
    unsigned RunsFor(size_t nEdges) const {
        return m_nParts > 0 ? m_nParts : PartsFor(nEdges, kParallelFrom);
    }

    // The segments of the edges, then the arrangement made of them.
    void Take(const std::vector<CEdgeSpan>& spans, CNodingStats& stats);
    // bCount: the hot crossings and bent segments are counted into stats.
    void Run(CNodedGraph& graph, CNodingStats& stats, bool bCheck, bool bCount);

  private:
    void IndexSegments();
    unsigned Parts() const;
    template <class F> void ForEachNearPair(size_t nFirstCell, size_t nEndCell, F&& f) const;
    bool FindCrossings();
    struct CKeyList;
    static void TestPair(const CSegment& s, const CSegment& t, bool& bFound, CKeyList& pixels, CKeyList& hot);
    static void AddKey(CKeyList& list, uint64_t nKey);
    bool FindDefects(const CNodedGraph& graph);
    bool StartsComeInOrder() const;
    std::vector<std::pair<size_t, size_t>> AddStartKeys(unsigned nParts, bool bSorted);
    void SetPixels();
    void FindHits();
    template <class F> void ForEachPixelInBox(size_t i, CPoint a, CPoint b, int32_t nMargin, F&& f) const;
    void FindPixelsOnSegments(size_t nBegin, size_t nEnd, CArray<uint32_t>& hitPixels);
    void FindHitsOf(size_t nBegin, size_t nEnd, CArray<uint32_t>& hitPixels,
                    CArray<std::pair<uint32_t, uint32_t>>& cornerTouches, CArray<CHit>& hits);
    void SpreadHeat();
    void KeepSources();
    const std::pair<uint32_t, uint32_t>* FirstTouch(size_t nSegment) const;
    template <class F> void ForEachPiece(size_t nBegin, size_t nEnd, F&& f) const;
    void Snap();
    void ReleaseSnapping();
    void AddWindings(uint32_t nSource, int32_t* winding) const;
    void Build(CNodedGraph& graph);

    // The windings of the segments: in the first round one input edge's
    // region (nSource), after it those of an edge of the arrangement before
    // the repair round (nSource indexes m_source.edges).
    bool m_bFirstRound = true;
    unsigned m_nParts;
    CNodedGraph m_source;

    CArray<CSegment> m_arrSegments;
    // In the first round until SetPixels, where each of Take's slices of x
    // begins in m_arrSegments, and then the number of segments.
    CArray<uint32_t> m_arrSlices;
    size_t m_nSegments = 0;         // the segments of the round, also once they are freed
    CArray<uint32_t> m_arrSources;  // their nSource, all that snapping needs of them
    CArray<uint8_t> m_arrBoxListed; // the segment is listed in every cell of its box
    // Each segment's box in m_grid when it spans a few cells (see
    // SmallBoxOf; 0 for none), from IndexSegments to the end of FindHits;
    // the box's first cell is in m_arrHitStart until FindHits writes the
    // segment's start there.
    CArray<uint8_t> m_arrBoxShape;
    CSegmentGrid m_grid;
    CCellBuckets m_segmentCells;

    // A list of crossings' keys as FindCrossings adds them (see AddKey).
    // No crossing has the key ~0 (the top right corner of the plane is
    // inside no segment), which marks the free entries of recent.
    struct CKeyList {
        CArray<uint64_t>& keys;
        CArray<uint64_t>& scratch; // for sorting keys
        size_t nCompactAt;
        CArray<uint64_t> recent = CArray<uint64_t>(size_t(1) << kRecentBits, ~uint64_t(0));
    };
    // Pixels as sweep keys, unsorted until SetPixels; the hot ones found
    // as crossings in m_arrHotKeys alone, until SetPixels joins the lists
    // and flags them in m_arrHot. While m_arrSlices lasts, the ends the
    // segments start at are not listed: SetPixels takes them from the
    // segments.
    CArray<uint64_t> m_arrPixelKeys;
    CArray<uint64_t> m_arrHotKeys;
    CArray<uint64_t> m_arrScratch;
    CArray<uint8_t> m_arrHot;
    bool m_bAnyHot = false;
    CSegmentGrid m_pixelGrid;
    const CSegmentGrid* m_pPixelGrid = &m_grid; // m_grid or m_pixelGrid
    CCellBuckets m_pixelCells;
    CArray<CPoint> m_arrCellPoints; // the point of each m_pixelCells item
    // Hot pixels added by the repair rounds, kept for the later rounds.
    CArray<uint64_t> m_arrRepairKeys;

    // The pixels each segment meets, in order along it: those of segment i
    // are m_arrHitPixels[m_arrHitStart[i] .. m_arrHitStart[i + 1]). Until
    // FindHits, m_arrHitStart holds the first cells of the small boxes.
    CArray<uint32_t> m_arrHitStart;
    CArray<uint32_t> m_arrHitPixels;
    // Each segment's kBent, and until SpreadHeat ends its kMayBend and
    // kSpread.
    CArray<uint8_t> m_arrBent;
    static constexpr uint8_t kBent = 1;
    static constexpr uint8_t kSpread = 2;  // its pixels are hot
    static constexpr uint8_t kMayBend = 4; // it meets a pixel off its centre
    // The hot flags while runs side by side read and write them: one byte
    // at a time, atomically.
    bool Hot(uint32_t nPixel) const {
        return __atomic_load_n(m_arrHot.data() + nPixel, __ATOMIC_RELAXED) != 0;
    }
    // Makes the pixels of hits [pBegin, pEnd) hot; whether any was not.
    bool HeatHits(const uint32_t* pBegin, const uint32_t* pEnd) {
        bool bHeated = false;
        for (const uint32_t* p = pBegin; p != pEnd; ++p) {
            const uint32_t nPixel = *p & ~kExactHit;
            if (!Hot(nPixel)) {
                __atomic_store_n(m_arrHot.data() + nPixel, uint8_t(1), __ATOMIC_RELAXED);
                bHeated = true;
            }
        }
        return bHeated;
    }
    // (segment, pixel) where the segment runs through a corner of the pixel
    // and misses it, in segment order: a piece of the bent segment may run
    // through the pixel's centre.
    CArray<std::pair<uint32_t, uint32_t>> m_arrCornerTouches;

    // Pieces grouped by their first pixel u:
    // m_arrPieces[m_arrPieceStart[u] .. m_arrPieceStart[u + 1]).
    CArray<CNodedEdge> m_arrPieces;
    CArray<uint32_t> m_arrPieceStart;
};

// Makes the segments of the edges, listed in sweep order: the passes over
// them then meet the pixels (sorted the same way) and the grid cells one
// after another instead of in the input's order, which costs a cache miss
// on almost every step. Slices of x of a power-of-two width, holding 16 or
// more segments on average, are order enough: a counting sort by slice
// straight from the edges (a second list of the segments costs more than
// the sort), stable, so the order is the same every time; the result does
// not depend on it. The ends the segments start at come out of the slices
// nearly sorted (see AddStartKeys); only the other ends are listed here.
void CNoder::Take(const std::vector<CEdgeSpan>& spans, CNodingStats& stats) {
    stats = CNodingStats();
    m_bFirstRound = true;
    m_arrSegments.clear();
    m_arrSlices.clear();
    m_arrPixelKeys.clear();
    m_arrHotKeys.clear();
    m_arrRepairKeys.clear();
    // Room for the ends listed, the crossings and the ends SetPixels takes
    // from the segments.
    size_t nEdges = 0;
    for (const CEdgeSpan& span : spans)
        nEdges += span.nCount;
    m_arrPixelKeys.reserve(3 * nEdges);
    const auto taken = [](const CInputEdge& e) { return e.a != e.b && e.nRegion < kRegionCount; };
    const auto segmentOf = [](const CInputEdge& e) {
        return SweepLess(e.b, e.a) ? CSegment{e.b, e.a, uint32_t(e.nRegion) | kReversed}
                                   : CSegment{e.a, e.b, uint32_t(e.nRegion)};
    };
    const auto chainFirst = [](const CEdgeSpan& span, size_t i, size_t nFirst) {
        return i > 0 && span.pEdges[i].a == span.pEdges[i - 1].b ? nFirst : i;
    };
    // Calls f with the far end of edge i (the one its segment does not
    // start at) unless a neighbour's segment starts there. In a ring the
    // next edge starts where this one ends, and the last one ends where
    // the first starts. A far end at a chain's first edge is listed
    // whatever the last edge does, so some points are listed twice.
    // nFirst is the first edge of the chain edge i belongs to.
    const auto forFarEnd = [&](const CEdgeSpan& span, size_t i, size_t nFirst, auto&& f) {
        const CInputEdge& e = span.pEdges[i];
        if (SweepLess(e.b, e.a)) {
            if (!(i > 0 && span.pEdges[i - 1].b == e.a && taken(span.pEdges[i - 1])))
                f(e.a); // else the edge before lists it or starts there
            return;
        }
        const CInputEdge* pNext = nullptr;
        if (i + 1 < span.nCount && span.pEdges[i + 1].a == e.b && taken(span.pEdges[i + 1]))
            pNext = span.pEdges + i + 1;
        else if (span.pEdges[nFirst].a == e.b && taken(span.pEdges[nFirst]))
            pNext = span.pEdges + nFirst;
        if (!pNext || SweepLess(pNext->b, pNext->a))
            f(e.b);
    };
    // The spans side by side: first their numbers and spans of x, then
    // their counts by slice, then each places its segments after those of
    // the spans before it in every slice, and its keys after theirs.
    const unsigned nParts = unsigned(spans.size());
    struct alignas(64) CRun {
        size_t nSegments = 0, nKeys = 0;
        int64_t nMinX = INT32_MAX, nMaxX = INT32_MIN;
        CArray<uint32_t> at; // by slice: the run's count, then where its next segment goes
    };
    std::vector<CRun> runs(nParts);
    RunParts(nParts, [&](unsigned k) {
        CRun& run = runs[k];
        const CEdgeSpan span = spans[k];
        for (size_t i = 0, nFirst = 0; i < span.nCount; ++i) {
            const CInputEdge& e = span.pEdges[i];
            nFirst = chainFirst(span, i, nFirst);
            if (taken(e)) {
                ++run.nSegments;
                forFarEnd(span, i, nFirst, [&](CPoint) { ++run.nKeys; });
                run.nMinX = std::min<int64_t>(run.nMinX, std::min(e.a.x, e.b.x));
                run.nMaxX = std::max<int64_t>(run.nMaxX, std::min(e.a.x, e.b.x));
            }
        }
    });
    size_t n = 0, nKeys = 0;
    int64_t nMinX = INT32_MAX, nMaxX = INT32_MIN;
    for (const CRun& run : runs) {
        n += run.nSegments;
        nKeys += run.nKeys;
        nMinX = std::min(nMinX, run.nMinX);
        nMaxX = std::max(nMaxX, run.nMaxX);
    }
    stats.nSegments = n;
    m_nSegments = n;
    if (n == 0)
        return;
    int nShift = 0;
    while ((uint64_t(nMaxX - nMinX) >> nShift) > n / 16)
        ++nShift;
    const size_t nSlices = size_t(uint64_t(nMaxX - nMinX) >> nShift) + 1;
    const auto slice = [nMinX, nShift](const CInputEdge& e) {
        return size_t(uint64_t(std::min(e.a.x, e.b.x) - nMinX) >> nShift);
    };
    RunParts(nParts, [&](unsigned k) {
        CArray<uint32_t>& at = runs[k].at;
        at.assign(nSlices, 0);
        const CEdgeSpan span = spans[k];
        for (size_t i = 0; i < span.nCount; ++i)
            if (taken(span.pEdges[i]))
                ++at[slice(span.pEdges[i])];
    });
    m_arrSlices.resize(nSlices + 1);
    uint32_t nNext = 0;
    for (size_t c = 0; c < nSlices; ++c) {
        m_arrSlices[c] = nNext;
        for (CRun& run : runs) {
            const uint32_t nCount = run.at[c];
            run.at[c] = nNext;
            nNext += nCount;
        }
    }
    m_arrSlices[nSlices] = nNext;
    m_arrSegments.resize(n);
    m_arrPixelKeys.resize(nKeys);
    RunParts(nParts, [&](unsigned k) {
        CArray<uint32_t>& at = runs[k].at;
        uint64_t* pKey = m_arrPixelKeys.data();
        for (unsigned j = 0; j < k; ++j)
            pKey += runs[j].nKeys;
        const CEdgeSpan span = spans[k];
        for (size_t i = 0, nFirst = 0; i < span.nCount; ++i) {
            const CInputEdge& e = span.pEdges[i];
            nFirst = chainFirst(span, i, nFirst);
            if (!taken(e))
                continue;
            m_arrSegments[at[slice(e)]++] = segmentOf(e);
            forFarEnd(span, i, nFirst, [&](CPoint p) { *pKey++ = SweepKey(p); });
        }
    });
}

void CNoder::Run(CNodedGraph& graph, CNodingStats& stats, bool bCheck, bool bCount) {
    graph.Clear();
    if (m_arrSegments.empty())
        return;
    IndexSegments();
    FindCrossings();
    for (int nRound = 0;; ++nRound) {
        SetPixels();
        if (nRound == 0 && bCount)
            for (uint8_t bHot : m_arrHot)
                stats.nHotCrossings += bHot;
        FindHits();
        SpreadHeat();
        if (nRound == 0 && bCount)
            for (uint8_t bBent : m_arrBent)
                stats.nBentSegments += bBent;
        KeepSources();
        Snap();
        ReleaseSnapping();
        Build(graph);
        if (!bCheck || !FindDefects(graph))
            return;
        if (nRound == kMaxRepairRounds)
            throw CMergeError("the arrangement could not be made planar");
        ++stats.nRepairRounds;
        // Snap the arrangement again with the crossings found, the hot
        // pixels of the earlier repairs and its vertices as kept points.
        m_bFirstRound = false;
        m_source.edges = graph.edges;
        m_source.wide = graph.wide;
        m_arrRepairKeys.insert(m_arrRepairKeys.end(), m_arrHotKeys.begin(), m_arrHotKeys.end());
        m_arrHotKeys = m_arrRepairKeys;
        m_arrPixelKeys.insert(m_arrPixelKeys.end(), m_arrRepairKeys.begin(), m_arrRepairKeys.end());
        for (CPoint v : graph.vertices)
            m_arrPixelKeys.push_back(SweepKey(v));
    }
}

// Sizes the grid for the segments and lists each in its cells.
void CNoder::IndexSegments() {
    const size_t n = m_arrSegments.size();
    // Cells about as many as the segments, split at quantiles of a sample
    // of the ends, and not much narrower than a typical segment.
    const size_t nStep = std::max<size_t>(1, n / 8192);
    std::vector<int32_t> arrX, arrY;
    std::vector<int64_t> arrLength;
    for (size_t i = 0; i < n; i += nStep) {
        const CSegment& s = m_arrSegments[i];
        arrX.push_back(s.a.x);
        arrX.push_back(s.b.x);
        arrY.push_back(s.a.y);
        arrY.push_back(s.b.y);
        arrLength.push_back(std::max(int64_t(s.b.x) - s.a.x, std::abs(int64_t(s.b.y) - s.a.y)));
    }
    std::sort(arrX.begin(), arrX.end());
    std::sort(arrY.begin(), arrY.end());
    std::nth_element(arrLength.begin(), arrLength.begin() + arrLength.size() / 2, arrLength.end());
    m_grid.Size(arrX, arrY, n, arrLength[arrLength.size() / 2] / 2);
    m_arrBoxListed.resize(n);
    m_arrBoxShape.resize(n);
    m_arrHitStart.resize(n + 1);
    // Most segments span a box of a few cells: found once, and listed from
    // it by both passes of the count and by FindHits.
    const unsigned nParts = Parts();
    RunParts(nParts, [&](unsigned k) {
        for (size_t i = n * k / nParts, nEnd = n * (k + 1) / nParts; i < nEnd; ++i)
            m_arrBoxShape[i] = m_grid.SmallBoxOf(m_arrSegments[i].a, m_arrSegments[i].b, m_arrHitStart[i]);
    });
    const auto window = [&](size_t nBegin, size_t nEnd) {
        int32_t nMinX = INT32_MAX, nMaxX = INT32_MIN;
        for (size_t i = nBegin; i < nEnd; ++i) {
            nMinX = std::min(nMinX, m_arrSegments[i].a.x);
            nMaxX = std::max(nMaxX, m_arrSegments[i].b.x);
        }
        return m_grid.CellsOfColumns(nMinX, nMaxX);
    };
    m_segmentCells.Build(m_grid.CellCount(), n, nParts, window, [&](size_t i, auto&& emit) {
        if (m_arrBoxShape[i] != 0) {
            m_arrBoxListed[i] = 1;
            m_grid.ForEachCellOfBox(m_arrHitStart[i], m_arrBoxShape[i], emit);
        } else {
            m_arrBoxListed[i] = m_grid.ForEachCell(m_arrSegments[i].a, m_arrSegments[i].b, 0, emit);
        }
    });
}

// Calls f(i, j) for every pair of segments whose boxes meet in cells
// [nFirstCell, nEndCell), at least once (once when both are listed in all
// cells of their boxes), the segment listed first in the cell first.
template <class F> void CNoder::ForEachNearPair(size_t nFirstCell, size_t nEndCell, F&& f) const {
    // Whether segments i and j are a pair for f in the cell: their boxes
    // meet, and where both are listed in all cells of their boxes, the
    // cell is the lowest of the boxes' overlap (they meet in each). s is
    // segment i, from nMinY to nMaxY; t is segment j.
    const auto taken = [&](uint32_t i, const CSegment& s, int32_t nMinY, int32_t nMaxY, uint32_t j,
                           const CSegment& t, const CSegmentGrid::CCellBox& cell) TESSALINE_ALWAYS_INLINE {
        // The segments' boxes: a.x <= b.x always.
        if (t.a.x > s.b.x || s.a.x > t.b.x || std::min(t.a.y, t.b.y) > nMaxY ||
            nMinY > std::max(t.a.y, t.b.y))
            return false;
        return !m_arrBoxListed[i] || !m_arrBoxListed[j] ||
               cell.Holds(std::max(s.a.x, t.a.x), std::max(nMinY, std::min(t.a.y, t.b.y)));
    };
    // A crowded cell, most often long segments side by side (the pieces of
    // a large offset), pairs only the segments whose spans meet along the
    // axis where they are narrower: each span against those that start
    // within it, in order of their starts.
    struct CSpan {
        int64_t nLow, nHigh;
        uint32_t nItem;
    };
    std::vector<CSpan> spans;
    // The cell's column and row, counted along.
    const int32_t nRows = m_grid.Rows();
    int32_t nColumn = int32_t(nFirstCell / size_t(nRows)), nRow = int32_t(nFirstCell % size_t(nRows)) - 1;
    for (size_t k = nFirstCell; k < nEndCell; ++k) {
        if (++nRow == nRows) {
            nRow = 0;
            ++nColumn;
        }
        const uint32_t* pBegin = m_segmentCells.arrItems.data() + m_segmentCells.arrStart[k];
        const uint32_t* pEnd = m_segmentCells.arrItems.data() + m_segmentCells.arrStart[k + 1];
        if (pEnd - pBegin < 2)
            continue;
        const CSegmentGrid::CCellBox cell = m_grid.CellBox(nColumn, nRow);
        // Most cells: every pair.
        if (size_t(pEnd - pBegin) < kSpanPairsFrom) {
            for (const uint32_t* p = pBegin; p != pEnd; ++p) {
                const CSegment& s = m_arrSegments[*p];
                const int32_t nMinY = std::min(s.a.y, s.b.y), nMaxY = std::max(s.a.y, s.b.y);
                for (const uint32_t* q = p + 1; q != pEnd; ++q) {
                    const CSegment& t = m_arrSegments[*q];
                    if (taken(*p, s, nMinY, nMaxY, *q, t, cell))
                        f(s, t);
                }
            }
            continue;
        }
        int64_t nWidths = 0, nHeights = 0;
        for (const uint32_t* p = pBegin; p != pEnd; ++p) {
            const CSegment& s = m_arrSegments[*p];
            nWidths += int64_t(s.b.x) - s.a.x;
            nHeights += std::abs(int64_t(s.b.y) - s.a.y);
        }
        const bool bAlongX = nWidths <= nHeights;
        // A segment listed in all cells of its box may have its pairs taken
        // in a cell it does not reach: it keeps its whole span.
        spans.clear();
        for (const uint32_t* p = pBegin; p != pEnd; ++p) {
            const CSegment& s = m_arrSegments[*p];
            const std::pair<int64_t, int64_t> span =
                m_arrBoxListed[*p]
                    ? std::make_pair<int64_t, int64_t>(bAlongX ? s.a.x : std::min(s.a.y, s.b.y),
                                                       bAlongX ? s.b.x : std::max(s.a.y, s.b.y))
                    : cell.SpanOf(s.a, s.b, bAlongX);
            spans.push_back(CSpan{span.first, span.second, *p});
        }
        std::sort(spans.begin(), spans.end(), [](const CSpan& u, const CSpan& v) { return u.nLow < v.nLow; });
        for (size_t i = 0; i < spans.size(); ++i) {
            const uint32_t u = spans[i].nItem;
            const CSegment& s = m_arrSegments[u];
            const int32_t nMinY = std::min(s.a.y, s.b.y), nMaxY = std::max(s.a.y, s.b.y);
            for (size_t j = i + 1; j < spans.size() && spans[j].nLow <= spans[i].nHigh; ++j) {
                const uint32_t v = spans[j].nItem;
                const CSegment& t = m_arrSegments[v];
                if (taken(u, s, nMinY, nMaxY, v, t, cell)) {
                    // The one listed first in the cell first, as above.
                    if (u < v)
                        f(s, t);
                    else
                        f(t, s);
                }
            }
        }
    }
}

// Adds the pixel of every crossing of two segments: hot when the crossing
// lies between grid points, a kept grid point when on one. Returns whether
// any two segments meet other than at a common end.
bool CNoder::FindCrossings() {
    // A board has fewer crossings than segments: such lists are never
    // made unique before SetPixels sorts them.
    const size_t nCompactAt = kCompactFrom + 2 * m_arrSegments.size();
    // Runs of cells holding about equal numbers of listed segments, each
    // adding to lists of its own, joined in order; part 0's are the lists
    // themselves (with the ends' keys and the room reserved for them).
    // Every part writes only to its own lines of memory: a part writing
    // where another reads stalls it on every write.
    const unsigned nParts = Parts();
    struct alignas(64) CPart {
        CArray<uint64_t> pixels, hot, scratch;
        bool bFound = false;
    };
    std::vector<CPart> parts(nParts);
    parts[0].pixels.swap(m_arrPixelKeys);
    parts[0].hot.swap(m_arrHotKeys);
    parts[0].scratch.swap(m_arrScratch);
    const std::vector<size_t> bounds = RunFirsts(m_segmentCells.arrStart, nParts);
    RunParts(nParts, [&](unsigned k) {
        CPart& part = parts[k];
        const auto compactAt = [&](const CArray<uint64_t>& keys) {
            return k == 0 ? std::max(nCompactAt, 2 * keys.size()) : nCompactAt / nParts;
        };
        CKeyList pixels{part.pixels, part.scratch, compactAt(part.pixels)},
            hot{part.hot, part.scratch, compactAt(part.hot)};
        bool bFound = false;
        ForEachNearPair(bounds[k], bounds[k + 1],
                        [&](const CSegment& s, const CSegment& t) { TestPair(s, t, bFound, pixels, hot); });
        part.bFound = bFound;
    });
    m_arrPixelKeys.swap(parts[0].pixels);
    m_arrHotKeys.swap(parts[0].hot);
    m_arrScratch.swap(parts[0].scratch);
    JoinParts(m_arrPixelKeys, nParts, [&](unsigned k) -> CArray<uint64_t>& { return parts[k].pixels; });
    JoinParts(m_arrHotKeys, nParts, [&](unsigned k) -> CArray<uint64_t>& { return parts[k].hot; });
    // The segment index has done its work: its memory is the next steps'.
    m_segmentCells = CCellBuckets();
    CArray<uint8_t>().swap(m_arrBoxListed);
    bool bFound = false;
    for (const CPart& part : parts)
        bFound = bFound || part.bFound;
    return bFound;
}

// The number of parts the parallel steps take.
unsigned CNoder::Parts() const {
    return m_nParts > 0 ? m_nParts : PartsFor(m_nSegments, kParallelFrom);
}

// Adds a key to a list that is sorted and freed of repeats later. Where
// many segments cross near one point (the inner side of a large offset
// has such points), most pairs give a key already listed: a small table of
// recent keys turns most of them away, and the list is made unique
// whenever it has doubled, so its memory follows the distinct keys, not the
// pairs.
void CNoder::AddKey(CKeyList& list, uint64_t nKey) {
    uint64_t& nRecent = list.recent[(nKey * 0x9E3779B97F4A7C15u) >> (64 - kRecentBits)];
    if (nRecent == nKey)
        return;
    nRecent = nKey;
    CArray<uint64_t>& keys = list.keys;
    if (keys.size() >= list.nCompactAt) {
        RadixSort(keys, list.scratch);
        keys.erase(std::unique(keys.begin(), keys.end()), keys.end());
        list.nCompactAt = std::max(kCompactFrom, 2 * keys.size());
    }
    keys.push_back(nKey);
}

void CNoder::TestPair(const CSegment& s, const CSegment& t, bool& bFound, CKeyList& pixels, CKeyList& hot) {
    if (s.a == t.a || s.a == t.b || s.b == t.a || s.b == t.b) {
        // Segments with a common end can only overlap.
        if (!bFound)
            bFound = InsideSegment(s, t.a) || InsideSegment(s, t.b) || InsideSegment(t, s.a) ||
                     InsideSegment(t, s.b);
        return;
    }
    if (CrossProperly(s.a, s.b, t.a, t.b)) {
        bool bOnGrid = false;
        const uint64_t nKey = SweepKey(RoundedCrossing(s.a, s.b, t.a, t.b, bOnGrid));
        // Many segments through one point give one crossing many times.
        if (!bOnGrid)
            AddKey(hot, nKey);
        else
            AddKey(pixels, nKey);
        bFound = true;
    } else if (!bFound) {
        bFound =
            InsideSegment(s, t.a) || InsideSegment(s, t.b) || InsideSegment(t, s.a) || InsideSegment(t, s.b);
    }
}

// Checks the arrangement as a fresh input for edges that cross (their
// crossings are added as in FindCrossings) or a vertex inside an edge.
// Returns whether anything was found.
bool CNoder::FindDefects(const CNodedGraph& graph) {
    m_arrPixelKeys.clear();
    m_arrHotKeys.clear();
    m_arrSegments.clear();
    for (size_t i = 0; i < graph.edges.size(); ++i)
        m_arrSegments.push_back(
            CSegment{graph.vertices[graph.edges[i].nFrom], graph.vertices[graph.edges[i].nTo], uint32_t(i)});
    m_nSegments = m_arrSegments.size();
    if (m_arrSegments.empty())
        return false;
    IndexSegments();
    return FindCrossings();
}

// Sorts a slice of keys by insertion while that moves few of them (a
// slice's keys are few, or come mostly in order), else as a whole.
void SortSlice(uint64_t* pBegin, uint64_t* pEnd) {
    if (!InsertionSort(pBegin, pEnd, std::less<uint64_t>(), 4 * size_t(pEnd - pBegin) + 1024))
        std::sort(pBegin, pEnd);
}

// Whether the keys of the ends the segments start at come nearly in
// order within Take's slices, as where the input is laid out in some order
// (pads row by row): sorting a sample of slices by insertion moves each
// key a few places at most. Else they are sorted with the keys listed.
bool CNoder::StartsComeInOrder() const {
    const size_t nSlices = m_arrSlices.size() - 1, nStep = std::max<size_t>(1, nSlices / 256);
    std::vector<uint64_t> keys;
    for (size_t c = 0; c < nSlices; c += nStep)
        for (uint32_t i = m_arrSlices[c]; i < m_arrSlices[c + 1]; ++i)
            keys.push_back(SweepKey(m_arrSegments[i].a));
    // The slices one after another are in order: only the moves within
    // each one count.
    return InsertionSort(keys.data(), keys.data() + keys.size(), std::less<uint64_t>(),
                         2 * keys.size() + 1024);
}

// In the first round, appends the keys of the ends the segments start at
// to the keys listed, in the room Take reserved. bSorted: sorted and each
// once (the merged list is then no longer than the pixels), slice by slice (the slices of x follow each
// other, each holds a few segments, and a point is in one slice), in runs of slices side by side, each from
// where its first slice's keys go; returns where the runs' keys lie, in order.
std::vector<std::pair<size_t, size_t>> CNoder::AddStartKeys(unsigned nParts, bool bSorted) {
    const size_t nListed = m_arrPixelKeys.size();
    m_arrPixelKeys.resize(nListed + m_arrSegments.size());
    const std::vector<size_t> firsts = RunFirsts(m_arrSlices, nParts);
    std::vector<std::pair<size_t, size_t>> runs(nParts);
    RunParts(nParts, [&](unsigned k) {
        uint64_t* const pKeys = m_arrPixelKeys.data();
        size_t nOut = nListed + m_arrSlices[firsts[k]];
        runs[k].first = nOut;
        for (size_t c = firsts[k]; c < firsts[k + 1]; ++c) {
            const size_t nBegin = nOut;
            for (uint32_t i = m_arrSlices[c], nEnd = m_arrSlices[c + 1]; i < nEnd; ++i)
                pKeys[nOut++] = SweepKey(m_arrSegments[i].a);
            if (bSorted) {
                SortSlice(pKeys + nBegin, pKeys + nOut);
                nOut = size_t(std::unique(pKeys + nBegin, pKeys + nOut) - pKeys);
            }
        }
        runs[k].second = nOut;
    });
    CArray<uint32_t>().swap(m_arrSlices);
    return runs;
}

// Sorts the pixels, keeps each once, flags the hot ones and lists them in
// the grid's cells.
void CNoder::SetPixels() {
    const unsigned nParts = Parts();
    const bool bStarts = !m_arrSlices.empty(), bInOrder = bStarts && StartsComeInOrder();
    if (bStarts && !bInOrder)
        AddStartKeys(nParts, false);
    RadixSort(m_arrPixelKeys, m_arrScratch, nParts);
    RadixSort(m_arrHotKeys, m_arrScratch, nParts);
    CArray<uint64_t>().swap(m_arrScratch);
    const size_t nListed = m_arrPixelKeys.size();
    // Runs of sorted keys of the segments' starts after the keys listed.
    const std::vector<std::pair<size_t, size_t>> starts =
        bInOrder ? AddStartKeys(nParts, true) : std::vector<std::pair<size_t, size_t>>();
    size_t nStarts = 0;
    for (const std::pair<size_t, size_t>& run : starts)
        nStarts += run.second - run.first;
    // The lists merged into a new one of their size, each key once, hot
    // when it is among the hot keys: the keys listed, those of the
    // segments' starts after them, and the hot ones. Take reserved room
    // for crossings that most jobs do not have, and the steps to come are
    // the engine's peak: the old lists go back before them. The lists
    // grown while the crossings were found are freed by now, so the new
    // one goes low in the block cache and leaves the room above it whole
    // for the bigger arrays to come.
    const size_t nTotal = nListed + nStarts + m_arrHotKeys.size();
    CArray<uint64_t> merged(nTotal);
    m_arrHot.resize(nTotal);
    const uint64_t* const pAll = m_arrPixelKeys.data();
    const uint64_t *pListed = pAll, *const pListedEnd = pAll + nListed;
    const uint64_t *pStart = pListedEnd, *pStartEnd = pListedEnd;
    size_t nRun = 0;
    const uint64_t *pHotKey = m_arrHotKeys.data(), *const pHotEnd = pHotKey + m_arrHotKeys.size();
    // The kept points in order.
    const auto nextPlain = [&](uint64_t& nKey) {
        while (pStart == pStartEnd && nRun < starts.size()) {
            pStart = pAll + starts[nRun].first;
            pStartEnd = pAll + starts[nRun++].second;
        }
        if (pStart == pStartEnd && pListed == pListedEnd)
            return false;
        nKey = pListed == pListedEnd || (pStart != pStartEnd && *pStart <= *pListed) ? *pStart++ : *pListed++;
        return true;
    };
    uint64_t* const pKeys = merged.data();
    uint8_t* const pHot = m_arrHot.data();
    size_t nAt = 0;
    uint64_t nPlain = 0;
    for (bool bPlain = nextPlain(nPlain); bPlain || pHotKey != pHotEnd;) {
        const bool bHot = pHotKey != pHotEnd && (!bPlain || *pHotKey <= nPlain);
        uint64_t nKey = nPlain;
        if (bHot)
            nKey = *pHotKey++;
        else
            bPlain = nextPlain(nPlain);
        if (nAt > 0 && pKeys[nAt - 1] == nKey) {
            pHot[nAt - 1] = uint8_t(pHot[nAt - 1] | uint8_t(bHot));
        } else {
            pKeys[nAt] = nKey;
            pHot[nAt++] = uint8_t(bHot);
        }
    }
    merged.resize(nAt);
    m_arrHot.resize(nAt);
    m_arrPixelKeys.swap(merged);
    CArray<uint64_t>().swap(merged);
    // The flags say it all now (a repair round finds its own hot keys).
    m_bAnyHot = !m_arrHotKeys.empty();
    CArray<uint64_t>().swap(m_arrHotKeys);
    // Crossings can far outnumber the segments, crowded where many segments
    // meet: then the pixels get a grid of their own, fine where they are.
    m_pPixelGrid = &m_grid;
    if (m_arrPixelKeys.size() > 2 * m_arrSegments.size()) {
        const size_t nStep = std::max<size_t>(1, m_arrPixelKeys.size() / 8192);
        std::vector<int32_t> arrX, arrY;
        for (size_t i = 0; i < m_arrPixelKeys.size(); i += nStep) {
            const CPoint p = PointOfKey(m_arrPixelKeys[i]);
            arrX.push_back(p.x);
            arrY.push_back(p.y);
        }
        std::sort(arrY.begin(), arrY.end()); // the keys are sorted by x already
        m_pixelGrid.Size(arrX, arrY, m_arrPixelKeys.size(), 1);
        m_pPixelGrid = &m_pixelGrid;
    }
    const CSegmentGrid& grid = *m_pPixelGrid;
    const auto window = [&](size_t nBegin, size_t nEnd) {
        return grid.CellsOfColumns(PointOfKey(m_arrPixelKeys[nBegin]).x,
                                   PointOfKey(m_arrPixelKeys[nEnd - 1]).x);
    };
    // Each pixel's cell, found once for both passes of the count and kept
    // in the array the points take next (one per pixel). The pixels come
    // in sweep order: their column moves on with them, and only the row
    // takes a search.
    const size_t nPixels = m_arrPixelKeys.size();
    m_arrCellPoints.resize(nPixels);
    RunParts(nParts, [&](unsigned k) {
        const size_t nBegin = nPixels * k / nParts, nEnd = nPixels * (k + 1) / nParts;
        int32_t nColumn = nBegin < nEnd ? grid.Column(PointOfKey(m_arrPixelKeys[nBegin]).x) : 0;
        for (size_t i = nBegin; i < nEnd; ++i) {
            const CPoint p = PointOfKey(m_arrPixelKeys[i]);
            nColumn = grid.ColumnFrom(nColumn, p.x);
            m_arrCellPoints[i].x = int32_t(grid.Cell(nColumn, grid.Row(p.y)));
        }
    });
    m_pixelCells.Build(grid.CellCount(), nPixels, nParts, window,
                       [&](size_t i, auto&& emit) { emit(uint32_t(m_arrCellPoints[i].x)); });
    // The points in cell order, read one after another by FindHits.
    const size_t nItems = m_pixelCells.arrItems.size();
    RunParts(nParts, [&](unsigned k) {
        for (size_t j = nItems * k / nParts, nEnd = nItems * (k + 1) / nParts; j < nEnd; ++j)
            m_arrCellPoints[j] = PointOfKey(m_arrPixelKeys[m_pixelCells.arrItems[j]]);
    });
}

// Lists the pixels each segment meets, in order along it, and bends the
// segments that meet a hot pixel off its centre.
void CNoder::FindHits() {
    const size_t n = m_arrSegments.size();
    m_arrHitStart.resize(n + 1);
    m_arrHitPixels.clear();
    m_arrBent.assign(n, 0);
    m_arrCornerTouches.clear();
    // Runs of segments, each listing its hits from 0 in lists of its own,
    // joined in order; part 0's lists are the lists themselves. As when
    // finding the crossings, no part writes next to what another reads.
    // Room for the hits at once: a list that grows is copied, to fresh
    // memory twice its size. Each segment meets its two ends, and each
    // other pixel, most often a crossing, at least two segments; the ends of
    // a ring's segments are about as many pixels as the segments. A little
    // more is for the pixels bent segments pass through.
    const size_t nPixels = m_arrPixelKeys.size();
    const size_t nExpected = 2 * n + 2 * (nPixels > n ? nPixels - n : 0) + n / 16;
    const unsigned nParts = Parts();
    struct alignas(64) CPart {
        CArray<uint32_t> hitPixels;
        CArray<std::pair<uint32_t, uint32_t>> cornerTouches;
        CArray<CHit> hits;
    };
    std::vector<CPart> parts(nParts);
    parts[0].hitPixels.swap(m_arrHitPixels);
    parts[0].cornerTouches.swap(m_arrCornerTouches);
    const auto first = [&](unsigned k) { return n * k / nParts; };
    RunParts(nParts, [&](unsigned k) {
        CPart& part = parts[k];
        part.hitPixels.reserve(k == 0 ? nExpected : nExpected * (first(k + 1) - first(k)) / n);
        if (m_bAnyHot)
            FindHitsOf(first(k), first(k + 1), part.hitPixels, part.cornerTouches, part.hits);
        else
            FindPixelsOnSegments(first(k), first(k + 1), part.hitPixels);
    });
    m_arrHitPixels.swap(parts[0].hitPixels);
    m_arrCornerTouches.swap(parts[0].cornerTouches);
    // The other parts' starts count from their own lists: move them on by
    // the hits listed before them.
    uint32_t nBase = uint32_t(m_arrHitPixels.size());
    for (unsigned k = 1; k < nParts; ++k) {
        for (size_t i = first(k), nEnd = first(k + 1); i < nEnd; ++i)
            m_arrHitStart[i] += nBase;
        nBase += uint32_t(parts[k].hitPixels.size());
    }
    JoinParts(m_arrHitPixels, nParts, [&](unsigned k) -> CArray<uint32_t>& { return parts[k].hitPixels; });
    JoinParts(m_arrCornerTouches, nParts,
              [&](unsigned k) -> CArray<std::pair<uint32_t, uint32_t>>& { return parts[k].cornerTouches; });
    m_arrHitStart[n] = uint32_t(m_arrHitPixels.size());
    m_pixelCells = CCellBuckets();
    CArray<CPoint>().swap(m_arrCellPoints);
    CArray<uint8_t>().swap(m_arrBoxShape);
}

// Calls f(p, nPixel) for each pixel p in the box of segment ab (a before b
// in sweep order) that the cells the segment passes, grown by nMargin,
// list: outside its box a segment misses a pixel (the first test of
// PixelContact), and most pixels of those cells are outside.
template <class F>
TESSALINE_ALWAYS_INLINE inline void CNoder::ForEachPixelInBox(size_t i, CPoint a, CPoint b, int32_t nMargin,
                                                              F&& f) const {
    const int32_t nLowY = std::min(a.y, b.y), nHighY = std::max(a.y, b.y);
    const auto cell = [&](uint32_t nCell) TESSALINE_ALWAYS_INLINE {
        for (uint32_t k = m_pixelCells.arrStart[nCell]; k != m_pixelCells.arrStart[nCell + 1]; ++k) {
            const CPoint p = m_arrCellPoints[k];
            // A cell lists its pixels in sweep order: none after this one
            // is within the segment's span of x.
            if (p.x > b.x)
                break;
            if (p.x < a.x || p.y < nLowY || p.y > nHighY)
                continue;
            f(p, m_pixelCells.arrItems[k]);
        }
    };
    if (m_pPixelGrid == &m_grid && m_arrBoxShape[i] != 0)
        m_grid.ForEachCellOfBox(m_arrHitStart[i], m_arrBoxShape[i], cell);
    else
        m_pPixelGrid->ForEachCell(a, b, nMargin, cell);
}

// FindHits for segments [nBegin, nEnd) when no pixel is hot: no segment
// bends, so a segment meets only the pixels on it, found in the cells it
// passes. Along it they come in sweep order, the order of their numbers.
void CNoder::FindPixelsOnSegments(size_t nBegin, size_t nEnd, CArray<uint32_t>& hitPixels) {
    // The list is used to its capacity with its length counted here: each
    // push_back stores the list's end, a pointer that the compiler must
    // assume may be one of the grid's, which it then loads again.
    size_t nHits = hitPixels.size();
    hitPixels.resize(std::max<size_t>(hitPixels.capacity(), 8));
    for (size_t i = nBegin; i < nEnd; ++i) {
        const CSegment& s = m_arrSegments[i];
        const size_t nFirst = nHits;
        // In locals: the stores below could otherwise change them.
        const CPoint a = s.a, b = s.b;
        ForEachPixelInBox(i, a, b, 0, [&](CPoint p, uint32_t nPixel) TESSALINE_ALWAYS_INLINE {
            if (p == a || p == b || Cross(a, b, p) == 0) {
                if (nHits == hitPixels.size())
                    hitPixels.resize(2 * nHits);
                hitPixels[nHits++] = nPixel | kExactHit;
            }
        });
        SortSmall(hitPixels.data() + nFirst, hitPixels.data() + nHits,
                  [](uint32_t h, uint32_t g) { return h < g; });
        m_arrHitStart[i] = uint32_t(nFirst); // no longer the box's first cell
    }
    hitPixels.resize(nHits);
}

// FindHits for segments [nBegin, nEnd) when some pixel is hot: their hits
// appended to hitPixels (m_arrHitStart[i] counts from the list's start) and
// cornerTouches.
void CNoder::FindHitsOf(size_t nBegin, size_t nEnd, CArray<uint32_t>& hitPixels,
                        CArray<std::pair<uint32_t, uint32_t>>& cornerTouches, CArray<CHit>& hits) {
    // Counted here, as in FindPixelsOnSegments.
    size_t nOut = hitPixels.size();
    hitPixels.resize(std::max<size_t>(hitPixels.capacity(), 8));
    for (size_t i = nBegin; i < nEnd; ++i) {
        const CSegment& s = m_arrSegments[i];
        // hits keeps its length between segments and counts in nHits: a
        // store per hit, where push_back was a call. It holds the pixels
        // inside the segment alone: every other pixel the segment meets lies
        // in its box, so its place along is above a's and below b's.
        size_t nHits = 0;
        uint32_t nPixelA = 0, nPixelB = 0;
        // In locals: the stores below could otherwise change them.
        const CPoint a = s.a, b = s.b;
        const int64_t dx = int64_t(b.x) - a.x, dy = int64_t(b.y) - a.y;
        // A pixel's centre lies within half a unit of the segments through
        // it, so a margin of one unit finds it.
        ForEachPixelInBox(i, a, b, 1, [&](CPoint p, uint32_t nPixel) TESSALINE_ALWAYS_INLINE {
            // A segment meets its own ends through their centres: only the
            // other pixels take the exact tests.
            if (p == a) {
                nPixelA = nPixel;
                return;
            }
            if (p == b) {
                nPixelB = nPixel;
                return;
            }
            const EPixelContact eContact = PixelContact(a, b, p);
            if (eContact != kMeetsPixel) {
                if (eContact == kTouchesCorner)
                    cornerTouches.push_back({uint32_t(i), nPixel});
                return;
            }
            const bool bExact = Cross(a, b, p) == 0;
            if (!bExact)
                m_arrBent[i] = uint8_t(m_arrBent[i] | (Hot(nPixel) ? kBent : kMayBend));
            if (nHits == hits.size())
                hits.resize(2 * nHits + 8);
            hits[nHits++] = {Int128(int64_t(p.x) - a.x) * dx + Int128(int64_t(p.y) - a.y) * dy,
                             nPixel | (bExact ? kExactHit : 0)};
        });
        SortSmall(hits.data(), hits.data() + nHits,
                  [](const CHit& h, const CHit& g) { return h.nAlong < g.nAlong; });
        if (nOut + nHits + 2 > hitPixels.size())
            hitPixels.resize(2 * (nOut + nHits + 2));
        m_arrHitStart[i] = uint32_t(nOut); // no longer the box's first cell
        hitPixels[nOut++] = nPixelA | kExactHit;
        for (size_t k = 0; k < nHits; ++k)
            hitPixels[nOut++] = hits[k].nPixel;
        hitPixels[nOut++] = nPixelB | kExactHit;
        // A bent segment heats every pixel it meets at once, while they
        // are at hand; SpreadHeat finds the segments these bend.
        if (m_arrBent[i] & kBent) {
            HeatHits(hitPixels.data() + m_arrHitStart[i], hitPixels.data() + nOut);
            m_arrBent[i] = kBent | kSpread;
        }
    }
    hitPixels.resize(nOut);
}

// A bent segment makes every pixel it meets hot, which bends the segments
// that meet those off their centres, until nothing changes. FindHits has
// heated the pixels of the segments it bent. Runs of segments go side by
// side, round after round: the pixels one run heats may bend segments
// another has passed, and the round after finds them.
// What comes out is the least set of bent segments closed under the rule,
// whatever the order. A bent segment whose pixels are hot is done (marked
// kSpread until the end); one that meets no pixel off its centre (not
// marked kMayBend by FindHits) never bends.
void CNoder::SpreadHeat() {
    const size_t n = m_arrSegments.size();
    const unsigned nParts = Parts();
    std::vector<uint8_t> changed(nParts);
    for (bool bChanged = true; bChanged;) {
        RunParts(nParts, [&](unsigned k) {
            bool bHeated = false;
            for (size_t i = n * k / nParts, nEnd = n * (k + 1) / nParts; i < nEnd; ++i) {
                uint8_t& nFlags = m_arrBent[i];
                // Done, or never to bend: no pixel it meets off its centre.
                if ((nFlags & kSpread) || !(nFlags & (kBent | kMayBend)))
                    continue;
                const uint32_t* pBegin = m_arrHitPixels.data() + m_arrHitStart[i];
                const uint32_t* pEnd = m_arrHitPixels.data() + m_arrHitStart[i + 1];
                if (!(nFlags & kBent)) {
                    bool bBends = false;
                    for (const uint32_t* p = pBegin; p != pEnd && !bBends; ++p)
                        bBends = !(*p & kExactHit) && Hot(*p);
                    if (!bBends)
                        continue;
                }
                bHeated = HeatHits(pBegin, pEnd) || bHeated;
                nFlags = kBent | kSpread;
            }
            changed[k] = bHeated;
        });
        bChanged = std::find(changed.begin(), changed.end(), 1) != changed.end();
    }
    RunParts(nParts, [&](unsigned k) {
        for (size_t i = n * k / nParts, nEnd = n * (k + 1) / nParts; i < nEnd; ++i)
            m_arrBent[i] &= kBent;
    });
}

// The first corner touch of segment nSegment or a later one.
const std::pair<uint32_t, uint32_t>* CNoder::FirstTouch(size_t nSegment) const {
    return std::partition_point(m_arrCornerTouches.data(),
                                m_arrCornerTouches.data() + m_arrCornerTouches.size(),
                                [&](const std::pair<uint32_t, uint32_t>& t) { return t.first < nSegment; });
}

// Calls f(segment, from, to) for every piece of segments [nBegin, nEnd):
// pieces run between the pixels a segment runs through, which are all
// those it meets when bent, else those exactly on it.
template <class F> void CNoder::ForEachPiece(size_t nBegin, size_t nEnd, F&& f) const {
    const auto* pTouch = FirstTouch(nBegin);
    const auto* pTouchEnd = m_arrCornerTouches.data() + m_arrCornerTouches.size();
    CArray<CHit> arrInside;
    for (size_t i = nBegin; i < nEnd; ++i) {
        while (pTouch != pTouchEnd && pTouch->first < i)
            ++pTouch;
        const bool bTouches = pTouch != pTouchEnd && pTouch->first == i;
        uint32_t nPrevious = ~0u;
        for (uint32_t k = m_arrHitStart[i]; k != m_arrHitStart[i + 1]; ++k) {
            const uint32_t nHit = m_arrHitPixels[k];
            if (!m_arrBent[i] && !(nHit & kExactHit))
                continue;
            const uint32_t nPixel = nHit & ~kExactHit;
            if (nPrevious != ~0u && m_arrBent[i] && bTouches) {
                // A bent piece is within half a unit of its segment, so a
                // grid point on it is in a pixel the segment meets (then it
                // is an end of the piece) or one whose corner it touches.
                const CPoint p = PointOfKey(m_arrPixelKeys[nPrevious]);
                const CPoint q = PointOfKey(m_arrPixelKeys[nPixel]);
                arrInside.clear();
                for (const auto* t = pTouch; t != pTouchEnd && t->first == i; ++t) {
                    const CPoint w = PointOfKey(m_arrPixelKeys[t->second]);
                    if (w != p && w != q && OnSegment(p, q, w))
                        arrInside.push_back({Int128(int64_t(w.x) - p.x) * (int64_t(q.x) - p.x) +
                                                 Int128(int64_t(w.y) - p.y) * (int64_t(q.y) - p.y),
                                             t->second});
                }
                SortSmall(arrInside.data(), arrInside.data() + arrInside.size(),
                          [](const CHit& h, const CHit& g) { return h.nAlong < g.nAlong; });
                for (const CHit& h : arrInside) {
                    f(i, nPrevious, h.nPixel);
                    nPrevious = h.nPixel;
                }
            }
            if (nPrevious != ~0u)
                f(i, nPrevious, nPixel);
            nPrevious = nPixel;
        }
    }
}

// Once the pixels each segment meets are known, snapping needs no more of
// the segments than where their windings come from: the rest of their
// memory is the pieces'.
void CNoder::KeepSources() {
    const size_t n = m_arrSegments.size();
    const unsigned nParts = Parts();
    m_arrSources.resize(n);
    RunParts(nParts, [&](unsigned k) {
        for (size_t i = n * k / nParts, nEnd = n * (k + 1) / nParts; i < nEnd; ++i)
            m_arrSources[i] = m_arrSegments[i].nSource;
    });
    CArray<CSegment>().swap(m_arrSegments);
}

// Cuts the segments into pieces, grouped by their first pixel (a counting
// sort), in runs of segments side by side.
void CNoder::Snap() {
    // A run's pieces start at pixels its segments meet or touch.
    const auto window = [&](size_t nBegin, size_t nEnd) {
        uint32_t nLow = UINT32_MAX, nHigh = 0;
        for (uint32_t k = m_arrHitStart[nBegin]; k != m_arrHitStart[nEnd]; ++k) {
            nLow = std::min(nLow, m_arrHitPixels[k] & ~kExactHit);
            nHigh = std::max(nHigh, m_arrHitPixels[k] & ~kExactHit);
        }
        for (const auto *t = FirstTouch(nBegin), *pEnd = FirstTouch(nEnd); t != pEnd; ++t) {
            nLow = std::min(nLow, t->second);
            nHigh = std::max(nHigh, t->second);
        }
        return nLow <= nHigh ? std::pair<size_t, size_t>(nLow, size_t(nHigh) + 1)
                             : std::pair<size_t, size_t>(0, 0);
    };
    CountingSortInParts(
        m_arrPixelKeys.size(), m_arrSources.size(), Parts(), window,
        [&](size_t nBegin, size_t nEnd, auto&& emit) {
            ForEachPiece(nBegin, nEnd, [&](size_t i, uint32_t u, uint32_t v) {
                const uint32_t nSource = m_arrSources[i];
                if (u < v)
                    emit(u, Piece(u, v, nSource));
                else
                    emit(v, Piece(v, u, nSource ^ kReversed));
            });
        },
        m_arrPieceStart, m_arrPieces);
}

// Frees what the pieces were made from before the graph is made of them,
// so that both are not held at once. A repair round makes them anew.
void CNoder::ReleaseSnapping() {
    CArray<uint32_t>().swap(m_arrSources);
    CArray<uint8_t>().swap(m_arrHot);
    CArray<uint32_t>().swap(m_arrHitStart);
    CArray<uint32_t>().swap(m_arrHitPixels);
    CArray<uint8_t>().swap(m_arrBent);
    CArray<std::pair<uint32_t, uint32_t>>().swap(m_arrCornerTouches);
}

void CNoder::AddWindings(uint32_t nSource, int32_t* winding) const {
    const int32_t nSign = nSource & kReversed ? -1 : 1;
    const uint32_t nIndex = nSource & ~kReversed;
    if (m_bFirstRound) {
        winding[nIndex] += nSign;
        return;
    }
    m_source.AddWindings(m_source.edges[nIndex], winding, nSign);
}

// Merges equal pieces into edges, drops those whose windings cancel and the
// vertices no edge uses, and orders the edges around each vertex. Runs of
// pixels holding about equal numbers of pieces go side by side: each
// merges its pieces into the edge array from where its first piece lies
// (the edges are at most the pieces), and the runs' edges are then moved
// together in order; the pixels' new numbers are counted run by run.
void CNoder::Build(CNodedGraph& graph) {
    graph.Clear();
    const size_t nPixels = m_arrPixelKeys.size();
    const unsigned nParts = Parts();
    const std::vector<size_t> firsts = RunFirsts(m_arrPieceStart, nParts);
    std::vector<size_t> counts(nParts, 0), used(nParts, 0);
    // newIndex[i + 1] flags pixel i as used, then counts the used pixels up
    // to and including it: newIndex[i] is its vertex number. A run flags
    // only its own pixels; the far ends of edges leaving it wait in a list.
    CArray<uint32_t> newIndex(nPixels + 1);
    newIndex[0] = 0;
    struct alignas(64) CPart {
        CArray<uint32_t> farEnds;
        std::vector<CWideWinding> wide;
    };
    std::vector<CPart> parts(nParts);
    // Each edge takes the place of the first of its pieces or one before:
    // an edge is written where every piece has been read.
    graph.edges.swap(m_arrPieces);
    CArray<CNodedEdge>().swap(m_arrPieces);
    RunParts(nParts, [&](unsigned k) {
        std::fill(newIndex.begin() + std::ptrdiff_t(firsts[k] + 1),
                  newIndex.begin() + std::ptrdiff_t(firsts[k + 1] + 1), 0);
        CNodedEdge* pOut = graph.edges.data() + m_arrPieceStart[firsts[k]];
        size_t nCount = 0;
        for (size_t u = firsts[k]; u < firsts[k + 1]; ++u) {
            CNodedEdge* pBegin = graph.edges.data() + m_arrPieceStart[u];
            CNodedEdge* pEnd = graph.edges.data() + m_arrPieceStart[u + 1];
            SortSmall(pBegin, pEnd, [](const CNodedEdge& p, const CNodedEdge& q) {
                return p.nTo != q.nTo ? p.nTo < q.nTo : PieceSource(p) < PieceSource(q);
            });
            for (CNodedEdge* p = pBegin; p != pEnd;) {
                const uint32_t nTo = p->nTo;
                int32_t winding[kRegionCount] = {0, 0, 0, 0};
                for (; p != pEnd && p->nTo == nTo; ++p)
                    AddWindings(PieceSource(*p), winding);
                if (AllZero(winding))
                    continue;
                // Set where it stays: its windings are stored a byte at a
                // time, and a copy would read them back at once, which the
                // processor cannot forward from the stores.
                CNodedEdge& e = pOut[nCount++];
                e.nFrom = uint32_t(u);
                e.nTo = nTo;
                // A run lists its wide windings on its own, in order.
                if (!SetByteWindings(e, winding))
                    parts[k].wide.push_back(CNodedGraph::WideWinding(e, winding));
                newIndex[u + 1] = 1;
                if (nTo < firsts[k + 1])
                    newIndex[nTo + 1] = 1;
                else
                    parts[k].farEnds.push_back(nTo);
            }
        }
        counts[k] = nCount;
    });
    size_t nEdges = counts[0];
    for (unsigned k = 1; k < nParts; ++k) {
        std::memmove(graph.edges.data() + nEdges, graph.edges.data() + m_arrPieceStart[firsts[k]],
                     counts[k] * sizeof(CNodedEdge));
        nEdges += counts[k];
    }
    graph.edges.resize(nEdges);
    for (const CPart& part : parts) {
        for (uint32_t v : part.farEnds)
            newIndex[v + 1] = 1;
        graph.wide.insert(graph.wide.end(), part.wide.begin(), part.wide.end());
    }
    CArray<uint32_t>().swap(m_arrPieceStart);
    RunParts(nParts, [&](unsigned k) {
        size_t nUsed = 0;
        for (size_t i = firsts[k]; i < firsts[k + 1]; ++i)
            nUsed += newIndex[i + 1];
        used[k] = nUsed;
    });
    size_t nVertices = 0;
    for (size_t& nUsed : used) {
        const size_t nBefore = nVertices;
        nVertices += nUsed;
        nUsed = nBefore; // now the run's first vertex number
    }
    graph.vertices.resize(nVertices);
    RunParts(nParts, [&](unsigned k) {
        uint32_t nNext = uint32_t(used[k]);
        for (size_t i = firsts[k]; i < firsts[k + 1]; ++i) {
            if (newIndex[i + 1])
                graph.vertices[nNext++] = PointOfKey(m_arrPixelKeys[i]);
            newIndex[i + 1] = nNext;
        }
    });
    // Renumbering keeps the order of the wide windings.
    for (CWideWinding& w : graph.wide) {
        w.nFrom = newIndex[w.nFrom];
        w.nTo = newIndex[w.nTo];
    }
    // Runs of edges starting where a vertex's edges start, renumbered and
    // ordered side by side. The edges of one vertex all leave rightwards
    // (or straight up), so the cross product orders them counter-clockwise
    // from straight down.
    CArray<CNodedEdge>& edges = graph.edges;
    std::vector<size_t> edgeFirsts(nParts + 1, nEdges);
    edgeFirsts[0] = 0;
    for (unsigned k = 1; k < nParts; ++k) {
        const size_t i = nEdges * k / nParts;
        if (i < nEdges)
            edgeFirsts[k] =
                size_t(std::partition_point(edges.begin(), edges.begin() + std::ptrdiff_t(i),
                                            [&](const CNodedEdge& e) { return e.nFrom < edges[i].nFrom; }) -
                       edges.begin());
    }
    const CArray<CPoint>& v = graph.vertices;
    RunParts(nParts, [&](unsigned k) {
        const size_t nEnd = edgeFirsts[k + 1];
        for (size_t i = edgeFirsts[k]; i < nEnd; ++i) {
            edges[i].nFrom = newIndex[edges[i].nFrom];
            edges[i].nTo = newIndex[edges[i].nTo];
        }
        for (size_t i = edgeFirsts[k]; i < nEnd;) {
            size_t j = i + 1;
            while (j < nEnd && edges[j].nFrom == edges[i].nFrom)
                ++j;
            if (j - i > 1) {
                const CPoint o = v[edges[i].nFrom];
                SortSmall(edges.data() + i, edges.data() + j, [&](const CNodedEdge& e, const CNodedEdge& f) {
                    const int nTurn = Orient(o, v[e.nTo], v[f.nTo]);
                    return nTurn != 0 ? nTurn > 0 : e.nTo < f.nTo;
                });
            }
            i = j;
        }
    });
}

} // namespace

void NodeEdges(const std::vector<CInputEdge>& edges, CNodedGraph& graph, CNodingStats* pStats, bool bCheck,
               unsigned nParts) {
    CNodingStats stats;
    CNoder noder(nParts);
    noder.Take(SpansOf(edges.data(), edges.size(), noder.RunsFor(edges.size())), stats);
    noder.Run(graph, stats, bCheck, pStats != nullptr);
    if (pStats)
        *pStats = stats;
}

void NodeEdges(const std::vector<CInputEdge>& edges, CNodedGraph& graph) {
    NodeEdges(edges, graph, nullptr, false);
}

void NodeEdges(std::vector<CArray<CInputEdge>>&& lists, CNodedGraph& graph, unsigned nParts) {
    CNodingStats stats;
    CNoder noder(nParts);
    if (lists.size() == 1) {
        noder.Take(SpansOf(lists[0].data(), lists[0].size(), noder.RunsFor(lists[0].size())), stats);
    } else {
        std::vector<CEdgeSpan> spans;
        for (const CArray<CInputEdge>& list : lists)
            spans.push_back({list.data(), list.size()});
        noder.Take(spans, stats);
    }
    std::vector<CArray<CInputEdge>>().swap(lists);
    noder.Run(graph, stats, false, false);
}

} // namespace tessaline

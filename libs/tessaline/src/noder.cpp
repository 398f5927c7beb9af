#include "noder.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "snap_exact.h"
#include "segment_grid.h"

namespace tessaline {

namespace {

// A straight piece with its ends in sweep order (a before b) and the
// windings it carries from a to b.
struct CSegment {
    CPoint a;
    CPoint b;
    int32_t winding[kRegionCount];
};

struct CBox {
    int32_t nMinX;
    int32_t nMinY;
    int32_t nMaxX;
    int32_t nMaxY;
};

// A piece of the arrangement between two hot pixels (nKey = from << 32 |
// to, from < to) before equal pieces are merged.
struct CPiece {
    uint64_t nKey;
    int32_t winding[kRegionCount];
};

// A pixel met by a segment, with its place along the segment.
struct CHit {
    Int128 nAlong;
    uint32_t nPixel; // kExactHit set when the segment runs through its centre
};

const uint32_t kExactHit = 0x80000000u;

bool BoxesMeet(const CBox& p, const CBox& q) {
    return p.nMinX <= q.nMaxX && q.nMinX <= p.nMaxX && p.nMinY <= q.nMaxY && q.nMinY <= p.nMaxY;
}

// Sorts like SweepLess.
uint64_t SweepKey(CPoint p) {
    return (uint64_t(uint32_t(p.x) ^ 0x80000000u) << 32) | (uint32_t(p.y) ^ 0x80000000u);
}

bool OnSegment(CPoint a, CPoint b, CPoint p) {
    return std::min(a.x, b.x) <= p.x && p.x <= std::max(a.x, b.x) && std::min(a.y, b.y) <= p.y &&
           p.y <= std::max(a.y, b.y) && Cross(a, b, p) == 0;
}

bool InsideSegment(const CSegment& s, CPoint p) {
    return p != s.a && p != s.b && OnSegment(s.a, s.b, p);
}

bool AllZero(const int32_t* winding) {
    for (int r = 0; r < kRegionCount; ++r)
        if (winding[r] != 0)
            return false;
    return true;
}

// Rounds of repair after the snapping; each adds hot pixels, so it ends,
// and in practice the first check finds nothing.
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
    void Run(const std::vector<CInputEdge>& edges, CNodedGraph& graph, CNodingStats& stats);

  private:
    void IndexSegments();
    template <class F> void ForEachNearPair(F&& f) const;
    bool FindCrossings();
    void SetPixels();
    void FindHits();
    void SpreadHeat();
    void Snap();
    void Build(CNodedGraph& graph);

    std::vector<CSegment> m_arrSegments;
    std::vector<CBox> m_arrBoxes;
    std::vector<uint8_t> m_arrBoxListed; // the segment is listed in every cell of its box
    CSegmentGrid m_grid;
    CCellBuckets m_segmentCells;

    // Pixels (unsorted until SetPixels) and whether each is hot.
    std::vector<CPoint> m_arrPixels;
    std::vector<uint8_t> m_arrHot;
    CCellBuckets m_pixelCells;
    // Hot pixels added by the repair rounds, kept for the later rounds.
    std::vector<CPoint> m_arrRepairPixels;

    // The pixels each segment meets, in order along it: those of segment i
    // are m_arrHitPixels[m_arrHitStart[i] .. m_arrHitStart[i + 1]).
    std::vector<uint32_t> m_arrHitStart;
    std::vector<uint32_t> m_arrHitPixels;
    std::vector<uint8_t> m_arrBent;
    std::vector<CHit> m_arrHits;

    std::vector<CPiece> m_arrPieces;
};

void CNoder::Run(const std::vector<CInputEdge>& edges, CNodedGraph& graph, CNodingStats& stats) {
    stats = CNodingStats();
    graph.Clear();
    m_arrSegments.clear();
    m_arrSegments.reserve(edges.size());
    m_arrPixels.clear();
    m_arrHot.clear();
    m_arrRepairPixels.clear();
    for (const CInputEdge& e : edges) {
        if (e.a == e.b || e.nRegion >= kRegionCount)
            continue;
        CSegment s = {e.a, e.b, {0, 0, 0, 0}};
        s.winding[e.nRegion] = 1;
        if (SweepLess(e.b, e.a)) {
            std::swap(s.a, s.b);
            s.winding[e.nRegion] = -1;
        }
        m_arrSegments.push_back(s);
        m_arrPixels.push_back(s.a);
        m_arrPixels.push_back(s.b);
    }
    stats.nSegments = m_arrSegments.size();
    if (m_arrSegments.empty())
        return;
    m_arrHot.assign(m_arrPixels.size(), 0);
    IndexSegments();
    FindCrossings();
    for (int nRound = 0;; ++nRound) {
        SetPixels();
        FindHits();
        if (nRound == 0)
            for (uint8_t bHot : m_arrHot)
                stats.nHotCrossings += bHot;
        SpreadHeat();
        if (nRound == 0)
            for (uint8_t bBent : m_arrBent)
                stats.nBentSegments += bBent;
        Snap();
        Build(graph);
        // Check the arrangement as a fresh input: anything found (edges
        // that cross, a vertex inside an edge) is snapped again.
        m_arrSegments.clear();
        m_arrPixels.clear();
        m_arrHot.clear();
        for (const CNodedEdge& e : graph.edges) {
            CSegment s = {graph.vertices[e.nFrom], graph.vertices[e.nTo], {}};
            std::copy(e.winding, e.winding + kRegionCount, s.winding);
            m_arrSegments.push_back(s);
        }
        if (m_arrSegments.empty())
            return;
        IndexSegments();
        if (!FindCrossings())
            return;
        if (nRound == kMaxRepairRounds)
            throw CMergeError("the arrangement could not be made planar");
        ++stats.nRepairRounds;
        // Snap the arrangement again with the crossings found, the hot
        // pixels of the earlier repairs and its vertices as kept points.
        const size_t nFound = m_arrPixels.size();
        m_arrPixels.insert(m_arrPixels.end(), m_arrRepairPixels.begin(), m_arrRepairPixels.end());
        m_arrHot.resize(m_arrPixels.size(), 1);
        for (size_t i = 0; i < nFound; ++i)
            if (m_arrHot[i])
                m_arrRepairPixels.push_back(m_arrPixels[i]);
        m_arrPixels.insert(m_arrPixels.end(), graph.vertices.begin(), graph.vertices.end());
        m_arrHot.resize(m_arrPixels.size(), 0);
    }
}

// Sizes the grid for the segments and lists each in its cells.
void CNoder::IndexSegments() {
    const size_t n = m_arrSegments.size();
    m_arrBoxes.resize(n);
    for (size_t i = 0; i < n; ++i) {
        const CSegment& s = m_arrSegments[i];
        m_arrBoxes[i] = {s.a.x, std::min(s.a.y, s.b.y), s.b.x, std::max(s.a.y, s.b.y)};
    }
    // The grid covers the bulk of a sample of the ends; its cells are about
    // as many as the segments, and not much smaller than a typical segment.
    const size_t nStep = std::max<size_t>(1, n / 1024);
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
    std::sort(arrLength.begin(), arrLength.end());
    const size_t nTail = arrX.size() / 200;
    const int64_t nMinX = arrX[nTail], nMaxX = arrX[arrX.size() - 1 - nTail];
    const int64_t nMinY = arrY[nTail], nMaxY = arrY[arrY.size() - 1 - nTail];
    const double dArea = double(nMaxX - nMinX + 1) * double(nMaxY - nMinY + 1);
    const int64_t nCellSize =
        std::max<int64_t>({1, int64_t(std::sqrt(dArea / double(n))), arrLength[arrLength.size() / 2] / 2});
    m_grid.Size(nMinX, nMinY, nMaxX, nMaxY, nCellSize, 2 * n + 16);

    m_arrBoxListed.resize(n);
    for (size_t i = 0; i < n; ++i)
        m_arrBoxListed[i] = m_grid.ListsBox(m_arrSegments[i].a, m_arrSegments[i].b, 0);
    m_segmentCells.Build(m_grid.CellCount(), n, [&](size_t i, auto&& emit) {
        m_grid.ForEachCell(m_arrSegments[i].a, m_arrSegments[i].b, 0, emit);
    });
}

// Calls f(i, j) for every pair of segments whose boxes meet, at least
// once (once when both are listed in all cells of their boxes).
template <class F> void CNoder::ForEachNearPair(F&& f) const {
    const size_t nCells = m_grid.CellCount();
    for (size_t k = 0; k < nCells; ++k) {
        const uint32_t* pBegin = m_segmentCells.arrItems.data() + m_segmentCells.arrStart[k];
        const uint32_t* pEnd = m_segmentCells.arrItems.data() + m_segmentCells.arrStart[k + 1];
        for (const uint32_t* p = pBegin; p != pEnd; ++p) {
            const CBox& box = m_arrBoxes[*p];
            for (const uint32_t* q = p + 1; q != pEnd; ++q) {
                const CBox& other = m_arrBoxes[*q];
                if (!BoxesMeet(box, other))
                    continue;
                // A pair listed in all cells of both boxes meets in each
                // cell of the boxes' overlap: take it in the lowest one.
                if (m_arrBoxListed[*p] && m_arrBoxListed[*q] &&
                    m_grid.Cell(m_grid.Column(std::max(box.nMinX, other.nMinX)),
                                m_grid.Row(std::max(box.nMinY, other.nMinY))) != k)
                    continue;
                f(*p, *q);
            }
        }
    }
}

// Adds the pixel of every crossing of two segments: hot when the crossing
// lies between grid points, a kept grid point when on one. Returns whether
// any two segments meet other than at a common end.
bool CNoder::FindCrossings() {
    bool bFound = false;
    ForEachNearPair([&](uint32_t i, uint32_t j) {
        const CSegment& s = m_arrSegments[i];
        const CSegment& t = m_arrSegments[j];
        if (CrossProperly(s.a, s.b, t.a, t.b)) {
            const CPoint p = RoundedCrossing(s.a, s.b, t.a, t.b);
            m_arrPixels.push_back(p);
            m_arrHot.push_back(Cross(s.a, s.b, p) != 0 || Cross(t.a, t.b, p) != 0);
            bFound = true;
        } else if (!bFound) {
            bFound = InsideSegment(s, t.a) || InsideSegment(s, t.b) || InsideSegment(t, s.a) ||
                     InsideSegment(t, s.b);
        }
    });
    return bFound;
}

// Sorts the pixels, keeps each once (hot when any copy is) and lists them
// in the grid's cells.
void CNoder::SetPixels() {
    std::vector<std::pair<uint64_t, uint8_t>> arrKeyed(m_arrPixels.size());
    for (size_t i = 0; i < m_arrPixels.size(); ++i)
        arrKeyed[i] = {SweepKey(m_arrPixels[i]), uint8_t(1 - m_arrHot[i])};
    std::sort(arrKeyed.begin(), arrKeyed.end());
    m_arrPixels.clear();
    m_arrHot.clear();
    for (size_t i = 0; i < arrKeyed.size(); ++i) {
        if (i > 0 && arrKeyed[i].first == arrKeyed[i - 1].first)
            continue; // a hot copy came first
        const uint64_t nKey = arrKeyed[i].first;
        m_arrPixels.push_back(
            CPoint{int32_t(uint32_t(nKey >> 32) ^ 0x80000000u), int32_t(uint32_t(nKey) ^ 0x80000000u)});
        m_arrHot.push_back(uint8_t(1 - arrKeyed[i].second));
    }
    m_pixelCells.Build(m_grid.CellCount(), m_arrPixels.size(), [&](size_t i, auto&& emit) {
        emit(m_grid.Cell(m_grid.Column(m_arrPixels[i].x), m_grid.Row(m_arrPixels[i].y)));
    });
}

// Lists the pixels each segment meets, in order along it, and bends the
// segments that meet a hot pixel off its centre.
void CNoder::FindHits() {
    const size_t n = m_arrSegments.size();
    m_arrHitStart.resize(n + 1);
    m_arrHitPixels.clear();
    m_arrBent.assign(n, 0);
    for (size_t i = 0; i < n; ++i) {
        const CSegment& s = m_arrSegments[i];
        m_arrHitStart[i] = uint32_t(m_arrHitPixels.size());
        m_arrHits.clear();
        const int64_t dx = int64_t(s.b.x) - s.a.x, dy = int64_t(s.b.y) - s.a.y;
        // A pixel's centre lies within half a unit of the segments through
        // it, so a margin of one unit finds it.
        m_grid.ForEachCell(s.a, s.b, 1, [&](uint32_t nCell) {
            for (uint32_t k = m_pixelCells.arrStart[nCell]; k != m_pixelCells.arrStart[nCell + 1]; ++k) {
                const uint32_t nPixel = m_pixelCells.arrItems[k];
                const CPoint p = m_arrPixels[nPixel];
                if (!PassesThroughPixel(s.a, s.b, p))
                    continue;
                const bool bExact = Cross(s.a, s.b, p) == 0;
                if (!bExact && m_arrHot[nPixel])
                    m_arrBent[i] = 1;
                m_arrHits.push_back({Int128(int64_t(p.x) - s.a.x) * dx + Int128(int64_t(p.y) - s.a.y) * dy,
                                     nPixel | (bExact ? kExactHit : 0)});
            }
        });
        std::sort(m_arrHits.begin(), m_arrHits.end(),
                  [](const CHit& h, const CHit& g) { return h.nAlong < g.nAlong; });
        for (const CHit& h : m_arrHits)
            m_arrHitPixels.push_back(h.nPixel);
    }
    m_arrHitStart[n] = uint32_t(m_arrHitPixels.size());
}

// A bent segment makes every pixel it meets hot, which bends the segments
// that meet those off their centres, until nothing changes.
void CNoder::SpreadHeat() {
    const size_t n = m_arrSegments.size();
    for (bool bChanged = true; bChanged;) {
        bChanged = false;
        for (size_t i = 0; i < n; ++i) {
            const uint32_t* pBegin = m_arrHitPixels.data() + m_arrHitStart[i];
            const uint32_t* pEnd = m_arrHitPixels.data() + m_arrHitStart[i + 1];
            if (!m_arrBent[i]) {
                for (const uint32_t* p = pBegin; p != pEnd && !m_arrBent[i]; ++p)
                    if (!(*p & kExactHit) && m_arrHot[*p])
                        m_arrBent[i] = 1;
                if (!m_arrBent[i])
                    continue;
            }
            for (const uint32_t* p = pBegin; p != pEnd; ++p) {
                const uint32_t nPixel = *p & ~kExactHit;
                if (!m_arrHot[nPixel]) {
                    m_arrHot[nPixel] = 1;
                    bChanged = true;
                }
            }
        }
    }
}

// Cuts every segment into pieces between the pixels it runs through: all
// it meets when bent, else those exactly on it.
void CNoder::Snap() {
    m_arrPieces.clear();
    m_arrPieces.reserve(m_arrSegments.size() * 2);
    for (size_t i = 0; i < m_arrSegments.size(); ++i) {
        const CSegment& s = m_arrSegments[i];
        uint32_t nPrevious = ~0u;
        for (uint32_t k = m_arrHitStart[i]; k != m_arrHitStart[i + 1]; ++k) {
            const uint32_t nHit = m_arrHitPixels[k];
            if (!m_arrBent[i] && !(nHit & kExactHit))
                continue;
            const uint32_t nPixel = nHit & ~kExactHit;
            if (nPrevious != ~0u) {
                uint32_t u = nPrevious, v = nPixel;
                int32_t nSign = 1;
                if (u > v) {
                    std::swap(u, v);
                    nSign = -1;
                }
                CPiece piece;
                piece.nKey = uint64_t(u) << 32 | v;
                for (int r = 0; r < kRegionCount; ++r)
                    piece.winding[r] = nSign * s.winding[r];
                m_arrPieces.push_back(piece);
            }
            nPrevious = nPixel;
        }
    }
}

// Merges equal pieces into edges, drops those whose windings cancel and the
// vertices no edge uses, and orders the edges around each vertex.
void CNoder::Build(CNodedGraph& graph) {
    graph.Clear();
    std::sort(m_arrPieces.begin(), m_arrPieces.end(),
              [](const CPiece& p, const CPiece& q) { return p.nKey < q.nKey; });
    std::vector<uint32_t> arrNewIndex(m_arrPixels.size() + 1, 0);
    for (size_t i = 0; i < m_arrPieces.size();) {
        CNodedEdge e;
        e.nFrom = uint32_t(m_arrPieces[i].nKey >> 32);
        e.nTo = uint32_t(m_arrPieces[i].nKey);
        std::fill(e.winding, e.winding + kRegionCount, 0);
        size_t j = i;
        for (; j < m_arrPieces.size() && m_arrPieces[j].nKey == m_arrPieces[i].nKey; ++j)
            for (int r = 0; r < kRegionCount; ++r)
                e.winding[r] += m_arrPieces[j].winding[r];
        i = j;
        if (AllZero(e.winding))
            continue;
        arrNewIndex[e.nFrom + 1] = 1;
        arrNewIndex[e.nTo + 1] = 1;
        graph.edges.push_back(e);
    }
    for (size_t i = 0; i < m_arrPixels.size(); ++i)
        if (arrNewIndex[i + 1])
            graph.vertices.push_back(m_arrPixels[i]);
    for (size_t i = 0; i < m_arrPixels.size(); ++i)
        arrNewIndex[i + 1] += arrNewIndex[i];
    for (CNodedEdge& e : graph.edges) {
        e.nFrom = arrNewIndex[e.nFrom];
        e.nTo = arrNewIndex[e.nTo];
    }
    // The edges of one vertex all leave rightwards (or straight up), so
    // the cross product orders them counter-clockwise from straight down.
    const std::vector<CPoint>& v = graph.vertices;
    for (size_t i = 0; i < graph.edges.size();) {
        size_t j = i + 1;
        while (j < graph.edges.size() && graph.edges[j].nFrom == graph.edges[i].nFrom)
            ++j;
        if (j - i > 1) {
            const CPoint o = v[graph.edges[i].nFrom];
            std::sort(graph.edges.begin() + i, graph.edges.begin() + j,
                      [&](const CNodedEdge& e, const CNodedEdge& f) {
                          const int nTurn = Orient(o, v[e.nTo], v[f.nTo]);
                          return nTurn != 0 ? nTurn > 0 : e.nTo < f.nTo;
                      });
        }
        i = j;
    }
}

} // namespace

void NodeEdges(const std::vector<CInputEdge>& edges, CNodedGraph& graph, CNodingStats* pStats) {
    CNodingStats stats;
    CNoder noder;
    noder.Run(edges, graph, stats);
    if (pStats)
        *pStats = stats;
}

void NodeEdges(const std::vector<CInputEdge>& edges, CNodedGraph& graph) {
    NodeEdges(edges, graph, nullptr);
}

} // namespace tessaline

#include "merge_engine.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <new>
#include <utility>

#include "arc_chords.h"
#include "arc_flattener.h"
#include "block_cache.h"
#include "exact.h"
#include "keyholes.h"
#include "noded_graph.h"
#include "polygon_offset.h"
#include "polygon_reader.h"
#include "ring_builder.h"
#include "ring_nesting.h"
#include "noder.h"
#include "parallel_parts.h"
#include "winding_sweep.h"

namespace tessaline {

namespace {

// Every word is a valid coordinate; only arcs can bulge out of the plane.
bool InRange(double d) {
    return d >= double(INT32_MIN) && d <= double(INT32_MAX);
}

// Whether the whole circle of an arc at its larger radius lies in the
// 32-bit plane, and with it every point the arc can reach: most arcs are
// far from the edge and need no sines and cosines for their exact box.
// The unit added to the radius covers the rounding of this estimate and
// of the box's own.
bool CircleInPlane(CPoint ptFrom, CPoint ptTo, CPoint ptCentre) {
    const double dx0 = double(ptFrom.x) - ptCentre.x, dy0 = double(ptFrom.y) - ptCentre.y;
    const double dx1 = double(ptTo.x) - ptCentre.x, dy1 = double(ptTo.y) - ptCentre.y;
    const double dRadius = std::sqrt(std::max(dx0 * dx0 + dy0 * dy0, dx1 * dx1 + dy1 * dy1)) + 1;
    return InRange(ptCentre.x - dRadius) && InRange(ptCentre.x + dRadius) && InRange(ptCentre.y - dRadius) &&
           InRange(ptCentre.y + dRadius);
}

// The ring of one block's polygon with its arcs flattened, without repeated
// points and without a closing copy of the first vertex.
void BuildRing(const int32_t* pWords, size_t nCount, CArcChords& chords, std::vector<CPoint>& ring) {
    ring.clear();
    CPolygonReader reader(pWords, nCount);
    CEncodedVertex vertex;
    CPoint ptPrev{0, 0};
    while (reader.Next(vertex)) {
        const CPoint pt{vertex.x, vertex.y};
        if (ring.empty() || vertex.nArc == 0) {
            ring.push_back(pt);
        } else {
            chords.Flatten(ptPrev, pt, CPoint{vertex.cx, vertex.cy}, vertex.nArc, ring);
        }
        ptPrev = pt;
    }
    ring.erase(std::unique(ring.begin(), ring.end()), ring.end());
    while (ring.size() > 1 && ring.front() == ring.back()) {
        ring.pop_back();
    }
}

// The edges of blocks [nFirst, nEnd) once their arcs are flattened, at
// most: room for them all at once, as growing the list would copy it.
size_t EdgeBound(const CBlockStore& blocks, size_t nFirst, size_t nEnd, CArcChords& chords) {
    size_t nEdges = 0;
    for (size_t i = nFirst; i < nEnd; ++i) {
        CPolygonReader reader(blocks.Block(i) + 1, blocks.BlockSize(i) - 1);
        CEncodedVertex vertex;
        CPoint ptPrev{0, 0};
        for (bool bFirst = true; reader.Next(vertex); bFirst = false) {
            const CPoint pt{vertex.x, vertex.y};
            nEdges += bFirst || vertex.nArc == 0
                          ? 1
                          : chords.PointCount(ptPrev, pt, CPoint{vertex.cx, vertex.cy}, vertex.nArc);
            ptPrev = pt;
        }
    }
    return nEdges;
}

void AddRingEdges(const CPoint* pPoints, size_t nCount, uint8_t nRegion, CArray<CInputEdge>& edges) {
    // Sized first, the list is written without a check per edge.
    const size_t nAt = edges.size();
    edges.resize(nAt + nCount);
    CInputEdge* pEdge = edges.data() + nAt;
    for (size_t i = 0; i + 1 < nCount; ++i)
        pEdge[i] = CInputEdge{pPoints[i], pPoints[i + 1], nRegion};
    if (nCount > 0)
        pEdge[nCount - 1] = CInputEdge{pPoints[nCount - 1], pPoints[0], nRegion};
}

// Jobs of this many words and more turn their blocks into edges on every
// core.
const size_t kParallelWordsFrom = size_t(1) << 16;

// True when no two edges of the ring meet except neighbours at their common
// vertex. Tried pair by pair on rings up to kSimpleCheckLimit vertices.
const size_t kSimpleCheckLimit = 256;

bool SegmentsMeet(CPoint a, CPoint b, CPoint c, CPoint d) {
    if (std::max(a.x, b.x) < std::min(c.x, d.x) || std::max(c.x, d.x) < std::min(a.x, b.x) ||
        std::max(a.y, b.y) < std::min(c.y, d.y) || std::max(c.y, d.y) < std::min(a.y, b.y)) {
        return false;
    }
    const int o1 = Orient(a, b, c), o2 = Orient(a, b, d), o3 = Orient(c, d, a), o4 = Orient(c, d, b);
    // Segments on one line whose boxes overlap meet as well.
    return o1 * o2 <= 0 && o3 * o4 <= 0;
}

// Whether b -> c runs back against a -> b (for points on one line). The
// steps reach 2^32, so their products need 128 bits.
bool TurnsBack(CPoint a, CPoint b, CPoint c) {
    return Int128(int64_t(b.x) - a.x) * (int64_t(c.x) - b.x) +
               Int128(int64_t(b.y) - a.y) * (int64_t(c.y) - b.y) <
           0;
}

bool IsSimpleRing(const std::vector<CPoint>& ring) {
    const size_t n = ring.size();
    for (size_t i = 0; i < n; ++i) {
        const CPoint a = ring[i], b = ring[(i + 1) % n], c = ring[(i + 2) % n];
        // A turn straight back runs the next edge over this one.
        if (Orient(a, b, c) == 0 && TurnsBack(a, b, c)) {
            return false;
        }
        for (size_t j = i + 2; j < n; ++j) {
            if (i == 0 && j == n - 1) {
                continue;
            }
            if (SegmentsMeet(a, b, ring[j], ring[(j + 1) % n])) {
                return false;
            }
        }
    }
    return true;
}

// For a convex ring (straight runs allowed, no turn straight back), the way
// it turns: 1 counter-clockwise, -1 clockwise; 0 for any other ring. Convex
// is when every turn goes one way and the edges' direction goes round once,
// which is when the sign of their x-steps changes exactly twice round the
// ring. Such a ring has an area, of the sign of its turns. Pads are convex,
// and this costs a pass where IsSimpleRing tries pairs.
int ConvexTurn(const std::vector<CPoint>& ring) {
    const size_t n = ring.size();
    int nTurn = 0, nFirstStep = 0, nLastStep = 0, nChanges = 0;
    // Each turn a, b, c round the ring, carried along: an index taken
    // modulo the length costs a division per vertex.
    CPoint a = ring[n - 2], b = ring[n - 1];
    for (const CPoint c : ring) {
        const int o = Orient(a, b, c);
        if (o == 0) {
            if (TurnsBack(a, b, c))
                return 0;
        } else if (nTurn == 0) {
            nTurn = o;
        } else if (o != nTurn) {
            return 0;
        }
        const int nStep = (b.x > a.x) - (b.x < a.x);
        if (nStep != 0) {
            nChanges += nLastStep != 0 && nStep != nLastStep;
            nFirstStep = nFirstStep != 0 ? nFirstStep : nStep;
            nLastStep = nStep;
        }
        a = b;
        b = c;
    }
    nChanges += nFirstStep != nLastStep;
    return nChanges == 2 ? nTurn : 0;
}

// One boolean operation: the arrangement of the edges and the rings of the
// result.
struct CTopology {
    unsigned nParts = 0; // the noder's parts (0: by the job and the cores)
    CNodedGraph graph;
    CResultRings rings;

    // Takes the edges: they are freed once the noder has read them.
    void Compute(CArray<CInputEdge>&& edges, int nOperation) {
        std::vector<CArray<CInputEdge>> lists(1);
        lists[0].swap(edges);
        Compute(std::move(lists), nOperation);
    }
    // The same for the edges of several lists, as if joined in order.
    void Compute(std::vector<CArray<CInputEdge>>&& lists, int nOperation) {
        NodeEdges(std::move(lists), graph, nParts);
        // The sides of the result on each edge and the links below them
        // lead to the rings and are freed with them found.
        CArray<uint8_t> sides;
        CArray<uint32_t> under;
        CWindingSweep().Run(graph, nOperation, sides, under, nParts);
        CRingBuilder().Build(graph, sides, under, rings, nParts);
    }

    void RingPoints(size_t i, std::vector<CPoint>& points) const {
        points.clear();
        for (size_t k = rings.RingBegin(i); k < rings.RingEnd(i); ++k) {
            points.push_back(graph.vertices[rings.vertices[k]]);
        }
    }
};

// Adds one input ring so that it winds +1 round what it covers and 0
// elsewhere: a set is the union of its rings, so a ring turned the other way,
// or a lobe of a self-crossing ring that does, must not cancel another
// ring's cover. A ring that is not known to be simple is resolved on its own
// first (each lobe kept); its rings have exactly that property.
void AddNormalRing(std::vector<CPoint>& ring, uint8_t nRegion, CArray<CInputEdge>& edges,
                   CTopology& scratch) {
    const int nTurn = ConvexTurn(ring);
    if (nTurn != 0) {
        if (nTurn < 0)
            std::reverse(ring.begin(), ring.end());
        AddRingEdges(ring.data(), ring.size(), nRegion, edges);
        return;
    }
    Int128 nArea = 0;
    for (size_t i = 1; i + 1 < ring.size(); ++i) {
        nArea += Cross(ring[0], ring[i], ring[i + 1]);
    }
    if (ring.size() <= kSimpleCheckLimit && IsSimpleRing(ring)) {
        if (nArea < 0) {
            std::reverse(ring.begin(), ring.end());
        }
        if (nArea != 0) {
            AddRingEdges(ring.data(), ring.size(), nRegion, edges);
        }
        return;
    }
    CArray<CInputEdge> own;
    AddRingEdges(ring.data(), ring.size(), 0, own);
    scratch.Compute(std::move(own), 1);
    for (size_t i = 0; i < scratch.rings.RingCount(); ++i) {
        scratch.RingPoints(i, ring);
        AddRingEdges(ring.data(), ring.size(), nRegion, edges);
    }
}

// The rings the offset takes away whole. Shrinking takes every point within
// the offset of the boundary, and each point inside a ring is within half
// the smaller side of the ring's box of it: an outline whose box is
// narrower than twice the offset goes with its holes, and when growing, a
// hole that narrow is filled. The margin covers what the pieces' chords and
// grid points may leave. Such a ring's pieces would change nothing, and they
// would all cross each other near its middle, in numbers that grow with the
// square of its edges.
CArray<uint8_t> RingsOffsetAway(const CTopology& topology, int32_t nOffset, double dTolerance) {
    const CResultRings& rings = topology.rings;
    const CArray<CPoint>& vertices = topology.graph.vertices;
    CArray<uint8_t> away(rings.RingCount(), 0);
    // Exact in double: every term is below 2^34.
    const double dNarrower = 2 * (std::fabs(double(nOffset)) - dTolerance - 2);
    const uint8_t bHoles = nOffset > 0;
    bool bOutlinesAway = false;
    for (size_t i = 0; i < rings.RingCount() && dNarrower > 0; ++i) {
        if (rings.holes[i] != bHoles)
            continue;
        const CPoint first = vertices[rings.vertices[rings.RingBegin(i)]];
        int64_t nMinX = first.x, nMaxX = first.x, nMinY = first.y, nMaxY = first.y;
        for (size_t k = rings.RingBegin(i); k < rings.RingEnd(i); ++k) {
            const CPoint p = vertices[rings.vertices[k]];
            nMinX = std::min<int64_t>(nMinX, p.x);
            nMaxX = std::max<int64_t>(nMaxX, p.x);
            nMinY = std::min<int64_t>(nMinY, p.y);
            nMaxY = std::max<int64_t>(nMaxY, p.y);
        }
        away[i] = double(std::min(nMaxX - nMinX, nMaxY - nMinY)) < dNarrower;
        bOutlinesAway = bOutlinesAway || (away[i] && !bHoles);
    }
    if (bOutlinesAway) {
        for (size_t i = 0; i < rings.RingCount(); ++i)
            if (rings.holes[i] && away[rings.outlines[i]])
                away[i] = 1;
    }
    return away;
}

// Grows the region by a band along every edge and a fan at every convex
// corner, or shrinks it by taking them away. Throws when the offset would
// reach beyond the 32-bit plane: no answer is safer than a clipped one.
void ApplyOffset(CTopology& topology, int32_t nOffset, const CArcFlattener& flattener) {
    const CArray<uint8_t> away = RingsOffsetAway(topology, nOffset, flattener.Tolerance());
    CArray<CInputEdge> edges;
    edges.reserve(4 * topology.rings.vertices.size());
    COffsetBuilder builder(double(nOffset), flattener);
    const uint8_t nPieces = nOffset > 0 ? 0 : 1;
    std::vector<CPoint> ring;
    for (size_t i = 0; i < topology.rings.RingCount(); ++i) {
        if (away[i])
            continue;
        topology.RingPoints(i, ring);
        AddRingEdges(ring.data(), ring.size(), 0, edges);
        if (!builder.AddRing(ring.data(), ring.size(), nPieces, edges)) {
            throw CMergeError("the offset reaches beyond the 32-bit coordinate range");
        }
    }
    topology.Compute(std::move(edges), nOffset > 0 ? 1 : 3);
}

void Finish(const CTopology& topology, int32_t nMinArea, EOutputForm form, CRingList& result) {
    const CResultRings& rings = topology.rings;
    const CArray<CPoint>& vertices = topology.graph.vertices;

    // Outlines are measured by their own area, holes not taken off.
    CArray<uint8_t> keep(rings.RingCount(), 1);
    const Int128 nTwiceMin = 2 * Int128(std::max(nMinArea, 0));
    for (size_t i = 0; i < rings.RingCount(); ++i) {
        if (!rings.holes[i] && nTwiceMin > 0) {
            const uint32_t* pRing = rings.vertices.data();
            keep[i] = TwiceRingArea(vertices.data(), pRing + rings.RingBegin(i), pRing + rings.RingEnd(i)) >=
                      nTwiceMin;
        }
    }
    if (form == EOutputForm::Keyholes) {
        CRingNesting nesting;
        CRingNester().Nest(vertices, rings, nesting, topology.nParts);
        CKeyholeWriter().Write(vertices, rings, nesting, keep, result);
        return;
    }
    // Holes grouped by their outline, each outline followed by its holes.
    CArray<uint32_t> starts(rings.RingCount() + 1, 0), holes;
    for (size_t i = 0; i < rings.RingCount(); ++i) {
        if (rings.holes[i] && rings.outlines[i] != i) {
            ++starts[rings.outlines[i] + 1];
        }
    }
    for (size_t i = 0; i < rings.RingCount(); ++i) {
        starts[i + 1] += starts[i];
    }
    holes.resize(starts.back());
    {
        CArray<uint32_t> fill(starts.begin(), starts.end() - 1);
        for (size_t i = 0; i < rings.RingCount(); ++i) {
            if (rings.holes[i] && rings.outlines[i] != i) {
                holes[fill[rings.outlines[i]]++] = static_cast<uint32_t>(i);
            }
        }
    }
    // Room for the result at once: grown step by step, the lists would be
    // copied and fresh pages touched for twice their size.
    const auto forEachWritten = [&](auto&& f) {
        for (size_t i = 0; i < rings.RingCount(); ++i) {
            if (rings.holes[i] || !keep[i]) {
                continue;
            }
            f(i);
            for (uint32_t k = starts[i]; k < starts[i + 1]; ++k) {
                f(holes[k]);
            }
        }
    };
    size_t nPoints = 0, nRings = 0;
    forEachWritten([&](size_t i) {
        nPoints += rings.RingEnd(i) - rings.RingBegin(i);
        ++nRings;
    });
    result.points.reserve(result.points.size() + nPoints);
    result.ends.reserve(result.ends.size() + nRings);
    forEachWritten([&](size_t i) {
        for (size_t k = rings.RingBegin(i); k < rings.RingEnd(i); ++k) {
            result.points.push_back(vertices[rings.vertices[k]]);
        }
        result.ends.push_back(result.points.size());
    });
}

} // namespace

CMergeEngine::CMergeEngine(unsigned nParts) : m_bFailed(false), m_nParts(nParts), m_settings{0, 0, 0} {}

bool CMergeEngine::IsValidBlock(const int32_t* pWords, size_t nCount) {
    if (!pWords || nCount < 3 || (pWords[0] & ~(kSetB | kHole)) != 0) {
        return false;
    }
    CPolygonReader reader(pWords + 1, nCount - 1);
    CEncodedVertex vertex;
    CPoint ptPrev{0, 0};
    while (reader.Next(vertex)) {
        const CPoint pt{vertex.x, vertex.y};
        if (vertex.nArc != 0) {
            if (vertex.nArc != 1 && vertex.nArc != -1) {
                return false;
            }
            if (!CircleInPlane(ptPrev, pt, CPoint{vertex.cx, vertex.cy})) {
                double dMinX, dMinY, dMaxX, dMaxY;
                CArcFlattener::Extents(ptPrev, pt, CPoint{vertex.cx, vertex.cy}, vertex.nArc, &dMinX, &dMinY,
                                       &dMaxX, &dMaxY);
                if (!InRange(dMinX) || !InRange(dMinY) || !InRange(dMaxX) || !InRange(dMaxY)) {
                    return false;
                }
            }
        }
        ptPrev = pt;
    }
    return reader.IsComplete();
}

bool CMergeEngine::AddBlock(const int32_t* pWords, size_t nCount) {
    if (!IsValidBlock(pWords, nCount)) {
        m_bFailed = true;
        return false;
    }
    try {
        m_blocks.Add(pWords, nCount);
    } catch (const std::bad_alloc&) {
        m_bFailed = true;
        return false;
    }
    return true;
}

void CMergeEngine::SetSettings(const CEngineSettings& settings) {
    m_settings = settings;
}

void CMergeEngine::Reset() {
    m_blocks.Clear();
    m_bFailed = false;
}

void CMergeEngine::Merge(int nOperation, EOutputForm form, CRingList& result) {
    if (m_bFailed) {
        throw CMergeError("an input block was rejected");
    }
    if (nOperation < 1 || nOperation > 4) {
        throw CMergeError("unknown merge operation");
    }
    // Growing the input left room unused: give it back before the merge's
    // arrays take memory.
    m_blocks.Trim();
    // The merge's steps in parts run on the same threads, which end with
    // the merge.
    const CPartThreadsScope threads;
    const CArcFlattener flattener(m_settings.nArcTolerance > 0 ? m_settings.nArcTolerance
                                                               : kDefaultArcTolerance);

    // The blocks in runs of about equal numbers of words, turned into edges
    // side by side, each part into a list of its own (on lines of memory
    // no other part writes or reads); the noder takes the lists in order.
    const size_t nWords = m_blocks.Words();
    const unsigned nParts = m_nParts > 0 ? m_nParts : PartsFor(nWords, kParallelWordsFrom);
    std::vector<size_t> firstBlocks(nParts + 1, m_blocks.Count());
    for (unsigned k = 1; k < nParts; ++k)
        firstBlocks[k] = m_blocks.BlockAfterWords(nWords * k / nParts);
    firstBlocks[0] = 0;
    struct alignas(64) CPartEdges {
        CArray<CInputEdge> edges;
    };
    std::vector<CPartEdges> partEdges(nParts);
    std::vector<CArcChords> chords(nParts, CArcChords(flattener));
    RunParts(nParts, [&](unsigned k) {
        CArray<CInputEdge>& out = partEdges[k].edges;
        out.reserve(EdgeBound(m_blocks, firstBlocks[k], firstBlocks[k + 1], chords[k]));
        std::vector<CPoint> ring;
        CTopology scratch;
        scratch.nParts = m_nParts;
        for (size_t i = firstBlocks[k]; i < firstBlocks[k + 1]; ++i) {
            const int32_t* pBlock = m_blocks.Block(i);
            BuildRing(pBlock + 1, m_blocks.BlockSize(i) - 1, chords[k], ring);
            if (ring.size() >= 3) {
                // The set word is the region: bit 0 the set, bit 1 the hole flag.
                AddNormalRing(ring, static_cast<uint8_t>(pBlock[0]), out, scratch);
            }
        }
    });
    std::vector<CArray<CInputEdge>> lists(nParts);
    for (unsigned k = 0; k < nParts; ++k)
        lists[k].swap(partEdges[k].edges);
    CTopology topology;
    topology.nParts = m_nParts;
    topology.Compute(std::move(lists), nOperation);
    if (m_settings.nOffset != 0 && topology.rings.RingCount() > 0) {
        ApplyOffset(topology, m_settings.nOffset, flattener);
    }
    Finish(topology, m_settings.nMinArea, form, result);
}

} // namespace tessaline

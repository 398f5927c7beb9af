/*
 * Computes a boolean operation on two sets of polygons, with an optional offset and a minimum
 * area. AddBlock validates each block and stores its raw words; flattening waits until Merge, so
 * the arc tolerance in force at that moment applies to all blocks. Merge turns the blocks into
 * rings and picks the 45-degree or the general set type. MergeAs then unites the rings by set
 * word, cuts the holes and runs the operation, and Finish filters and writes the rings. A refused
 * block sets m_bFailed, which blocks Merge until Reset.
 */
#include "tessaline_reference/reference_engine.h"

#include <algorithm>
#include <new>

#include "arc_flattener.h"
#include "polygon_offset.h"
#include "polygon_reader.h"
#include "polygon_types.h"
#include "ring_area.h"
#include "set_builder.h"

namespace tessaline_reference {

using tessaline::CEncodedVertex;
using tessaline::CPolygonReader;

namespace {

// Takes a double so that integer coordinates and computed arc extents share one test. NaN fails
// both comparisons and so counts as out of range.
bool InRange(double d) {
    return d >= -double(kCoordinateLimit) && d <= double(kCoordinateLimit);
}

// The ring of one block's polygon with its arcs flattened, without repeated
// points and without a closing copy of the first vertex.
void BuildRing(const int32_t* pWords, size_t nCount, const CArcFlattener& flattener,
               std::vector<CPoint>& ring) {
    ring.clear();
    CPolygonReader reader(pWords, nCount);
    CEncodedVertex vertex;
    CPoint ptPrev{0, 0};
    while (reader.Next(vertex)) {
        const CPoint pt{vertex.x, vertex.y};
        // The first vertex has no predecessor for an arc to start from, so it is taken as a plain
        // point.
        if (ring.empty() || vertex.nArc == 0) {
            ring.push_back(pt);
        } else {
            flattener.Flatten(ptPrev, pt, CPoint{vertex.cx, vertex.cy}, vertex.nArc, ring);
        }
        ptPrev = pt;
    }
    // std::unique compares neighbours only, so the seam between the last and the first vertex
    // needs the loop below. A ring that is a single repeated point shrinks to one entry, and Merge
    // drops it later.
    ring.erase(std::unique(ring.begin(), ring.end()), ring.end());
    while (ring.size() > 1 && ring.front() == ring.back()) {
        ring.pop_back();
    }
}

// Rings of all input blocks, flattened, with the set word of each.
struct CInputRings {
    // Ring i runs from ends[i-1], or 0 for the first, up to ends[i]. The entry sets[i] belongs to
    // the same ring, so both vectors must grow together.
    std::vector<CPoint> points;
    std::vector<size_t> ends;
    std::vector<int> sets;
    bool bOctilinear = true; // every edge at a multiple of 45 degrees
};

// From (0,0), the point (4,-4) passes because dx == -dy, while (4,3) does not. An edge of zero
// length passes.
bool IsOctilinear(CPoint a, CPoint b) {
    const int64_t dx = int64_t(b.x) - a.x, dy = int64_t(b.y) - a.y;
    return dx == 0 || dy == 0 || dx == dy || dx == -dy;
}

template <typename Set> Set Without(const Set& set, const Set& holes) {
    // With nothing to cut or nothing to cut from, the boolean operation is skipped.
    if (holes.empty() || set.empty()) {
        return set;
    }
    using namespace boost::polygon::operators;
    Set result;
    result = set - holes;
    return result;
}

int Sign(int64_t n) {
    return (n > 0) - (n < 0);
}

// True when b lies on the straight way from a to c: a vertex that adds
// nothing to the outline. A turn back (the two sides of a keyhole cut) is
// kept.
bool IsStraightThrough(CPoint a, CPoint b, CPoint c) {
    const int64_t dx1 = int64_t(b.x) - a.x, dy1 = int64_t(b.y) - a.y;
    const int64_t dx2 = int64_t(c.x) - b.x, dy2 = int64_t(c.y) - b.y;
    // The cross product is zero for a turn back too, so the directions are compared first. For
    // (0,0), (10,0), (4,0) dx goes from 10 to -6, and the middle vertex stays.
    if (Sign(dx1) != Sign(dx2) || Sign(dy1) != Sign(dy2)) {
        return false;
    }
    CTwiceArea cross;
    cross.AddCross(dx1, dy2, dy1, dx2);
    return cross.Sign() == 0;
}

// Drops repeated vertices and vertices in the middle of a straight run,
// where the engine split an edge at another polygon's corner.
void Simplify(std::vector<CPoint>& points, size_t nBegin) {
    // Compacts in place from nBegin on, so rings already in the list are not touched. nOut never
    // passes i, so no point is overwritten before it is read.
    size_t nOut = nBegin;
    for (size_t i = nBegin; i < points.size(); ++i) {
        const CPoint pt = points[i];
        if (nOut > nBegin && points[nOut - 1] == pt) {
            continue;
        }
        // With (0,0), (5,0) kept and (10,0) arriving, (5,0) is dropped. It is a loop because each
        // removal gives the new point another neighbour to test.
        while (nOut >= nBegin + 2 && IsStraightThrough(points[nOut - 2], points[nOut - 1], pt)) {
            --nOut;
        }
        points[nOut++] = pt;
    }
    points.resize(nOut);
    // Across the closing seam: the first and last vertices themselves.
    while (points.size() > nBegin + 1 && points.back() == points[nBegin]) {
        points.pop_back();
    }
    bool bChanged = true;
    // Removing a vertex at the seam brings new neighbours together, so both ends are tested again
    // until neither goes or fewer than three vertices are left.
    while (bChanged && points.size() >= nBegin + 3) {
        bChanged = false;
        const size_t nLast = points.size() - 1;
        if (IsStraightThrough(points[nLast - 1], points[nLast], points[nBegin])) {
            points.pop_back();
            bChanged = true;
        } else if (IsStraightThrough(points[nLast], points[nBegin], points[nBegin + 1])) {
            points.erase(points.begin() + static_cast<std::ptrdiff_t>(nBegin));
            bChanged = true;
        }
    }
}

// Appends one ring turned the requested way (positive area = counter-clockwise).
template <typename Polygon>
void AppendRing(const Polygon& polygon, bool bCounterClockwise, CRingList& result) {
    const size_t nBegin = result.points.size();
    for (const auto& pt : polygon) {
        result.points.push_back(CPoint{pt.x(), pt.y()});
    }
    Simplify(result.points, nBegin);
    // A ring that has collapsed is taken back out completely. Its points would otherwise become
    // part of the next ring, because a ring begins where the previous end lies.
    if (result.points.size() < nBegin + 3) {
        result.points.resize(nBegin);
        return;
    }
    const auto first = result.points.begin() + static_cast<std::ptrdiff_t>(nBegin);
    const int nSign = CTwiceArea::OfRing(first, result.points.end()).Sign();
    if (nSign != 0 && (nSign > 0) != bCounterClockwise) {
        std::reverse(first, result.points.end());
    }
    result.ends.push_back(result.points.size());
}

template <typename Polygon> CTwiceArea OutlineArea(const Polygon& polygon) {
    return CTwiceArea::OfRing(polygon.begin(), polygon.end());
}

// Drops outlines smaller than the minimum area, with their holes, then
// writes the rest in the requested form. 'merged' holds the same region
// as 'polygons' and gives the keyhole form.
template <typename Set>
void Finish(Set& merged, std::vector<CPolygonWithHoles>& polygons, int32_t nMinArea, EOutputForm form,
            CRingList& result) {
    bool bDropped = false;
    if (nMinArea > 0) {
        // The areas compared are doubled, so the limit is too, in 64 bits because twice a large
        // int32_t does not fit in 32. A minimum of 50 becomes 100: a 7 by 7 outline has 98 and is
        // dropped, a 10 by 5 one has 100 and stays. Holes are not deducted from the outline's
        // area.
        const uint64_t nTwiceMin = 2 * static_cast<uint64_t>(nMinArea);
        const auto small = [&](const CPolygonWithHoles& polygon) {
            return OutlineArea(polygon.self_).AbsLess(nTwiceMin);
        };
        const auto kept = std::remove_if(polygons.begin(), polygons.end(), small);
        bDropped = kept != polygons.end();
        polygons.erase(kept, polygons.end());
    }
    if (form == EOutputForm::Separate) {
        for (const CPolygonWithHoles& polygon : polygons) {
            AppendRing(polygon.self_, true, result);
            for (const CPolygon& hole : polygon.holes_) {
                AppendRing(hole, false, result);
            }
        }
        return;
    }
    // Keyholes: the polygon formation cuts each hole into its outline when
    // the output type has no room for holes.
    if (bDropped) {
        // 'merged' still contains the dropped outlines, so it is built again from the polygons
        // that were kept. Without a drop it is used as it is.
        merged.clear();
        std::vector<CPoint> ring;
        CSetBuilder builder;
        const auto insert = [&](const CPolygon& polygon, bool bHole) {
            ring.clear();
            for (const auto& pt : polygon) {
                ring.push_back(CPoint{pt.x(), pt.y()});
            }
            builder.Insert(merged, ring.data(), ring.data() + ring.size(), bHole);
        };
        for (const CPolygonWithHoles& polygon : polygons) {
            insert(polygon.self_, false);
            for (const CPolygon& hole : polygon.holes_) {
                insert(hole, true);
            }
        }
    }
    std::vector<CPolygon> outlines;
    merged.get(outlines);
    for (const CPolygon& outline : outlines) {
        AppendRing(outline, true, result);
    }
}

// The boolean operation on one kind of set, then offset and output.
template <typename Set>
void MergeAs(const CInputRings& input, int nOperation, const CEngineSettings& settings,
             const CArcFlattener& flattener, EOutputForm form, CRingList& result) {
    // Sets A and B and the holes of each, indexed by the set word.
    Set sets[4];
    std::vector<size_t> rings[4];
    for (size_t i = 0; i < input.ends.size(); ++i) {
        // The set word is the index: 0 for A, 1 for B, 2 for the holes of A and 3 for the holes of
        // B. IsValidBlock has refused all other values.
        rings[input.sets[i]].push_back(i);
    }
    CSetBuilder builder;
    for (int i = 0; i < 4; ++i) {
        // Each group is united before any hole is cut. A hole therefore cuts all outlines of its
        // own set and none of the other, and the order in which blocks were added does not matter.
        builder.Unite(input.points, input.ends, rings[i], sets[i]);
    }
    const Set a = Without(sets[0], sets[CReferenceEngine::kHole]);
    const Set b =
        Without(sets[CReferenceEngine::kSetB], sets[CReferenceEngine::kSetB | CReferenceEngine::kHole]);

    using namespace boost::polygon::operators;
    Set merged;
    switch (nOperation) {
    case 1:
        merged = a | b;
        break;
    case 2:
        merged = a & b;
        break;
    case 3:
        merged = a - b;
        break;
    // Operation 4, since Merge refuses numbers outside 1 to 4.
    default:
        merged = a ^ b;
        break;
    }

    std::vector<CPolygonWithHoles> polygons;
    merged.get(polygons);
    if (settings.nOffset != 0 && !polygons.empty()) {
        // Clamped to keep later coordinates within the engine's range: 600000000 becomes
        // 536870911.
        const int32_t nOffset = std::max(-kOffsetLimit, std::min(kOffsetLimit, settings.nOffset));
        // The offset is a general set even when Set is the 45-degree one, because the chords of
        // round corners run at other angles.
        CPolygonSet offset = COffsetBuilder::Apply(polygons, nOffset, flattener);
        // Emptied so that the polygons from before the offset cannot mix with the new ones.
        polygons.clear();
        offset.get(polygons);
        Finish(offset, polygons, settings.nMinArea, form, result);
        return;
    }
    Finish(merged, polygons, settings.nMinArea, form, result);
}

} // namespace

CReferenceEngine::CReferenceEngine() : m_vertexCounts{0, 0, 0, 0}, m_bFailed(false), m_settings{0, 0, 0} {}

bool CReferenceEngine::IsValidBlock(const int32_t* pWords, size_t nCount, size_t* pVertexCount) {
    // Only the two flag bits may be set in the first word, because it later serves unchecked as an
    // index from 0 to 3 into m_vertexCounts and the set arrays.
    if (!pWords || nCount < 3 || (pWords[0] & ~(kSetB | kHole)) != 0) {
        return false;
    }
    CPolygonReader reader(pWords + 1, nCount - 1);
    CEncodedVertex vertex;
    CPoint ptPrev{0, 0};
    size_t nVertices = 0;
    while (reader.Next(vertex)) {
        const CPoint pt{vertex.x, vertex.y};
        if (!InRange(pt.x) || !InRange(pt.y)) {
            return false;
        }
        if (vertex.nArc != 0) {
            if (vertex.nArc != 1 && vertex.nArc != -1) {
                return false;
            }
            // An arc can bulge beyond its end points, so its whole extent has to be in range, not
            // just the vertices.
            double dMinX, dMinY, dMaxX, dMaxY;
            CArcFlattener::Extents(ptPrev, pt, CPoint{vertex.cx, vertex.cy}, vertex.nArc, &dMinX, &dMinY,
                                   &dMaxX, &dMaxY);
            if (!InRange(dMinX) || !InRange(dMinY) || !InRange(dMaxX) || !InRange(dMaxY)) {
                return false;
            }
        }
        ptPrev = pt;
        ++nVertices;
    }
    if (pVertexCount) {
        *pVertexCount = nVertices;
    }
    // The loop also ends when the reader stops early, so IsComplete decides whether the block was
    // read to its proper end.
    return reader.IsComplete();
}

bool CReferenceEngine::AddBlock(const int32_t* pWords, size_t nCount) {
    size_t nVertices = 0;
    if (!IsValidBlock(pWords, nCount, &nVertices)) {
        m_bFailed = true;
        return false;
    }
    const size_t nOldSize = m_words.size();
    try {
        m_words.insert(m_words.end(), pWords, pWords + nCount);
        m_blockEnds.push_back(m_words.size());
    } catch (const std::bad_alloc&) {
        // If push_back was what failed, the words are already in. Cutting them off again keeps the
        // size of m_words equal to the last block end.
        m_words.resize(nOldSize);
        m_bFailed = true;
        return false;
    }
    // Counted last, so a block that was not stored leaves the totals alone.
    m_vertexCounts[pWords[0]] += nVertices;
    return true;
}

void CReferenceEngine::SetSettings(const CEngineSettings& settings) {
    m_settings = settings;
}

void CReferenceEngine::Reset() {
    m_words.clear();
    m_blockEnds.clear();
    std::fill(m_vertexCounts, m_vertexCounts + 4, size_t(0));
    m_bFailed = false;
}

void CReferenceEngine::Merge(int nOperation, EOutputForm form, CRingList& result) const {
    if (m_bFailed) {
        throw CMergeError("an input block was rejected");
    }
    if (nOperation < 1 || nOperation > 4) {
        throw CMergeError("unknown merge operation");
    }
    const CArcFlattener flattener(m_settings.nArcTolerance > 0 ? m_settings.nArcTolerance
                                                               : kDefaultArcTolerance);

    CInputRings input;
    // These are encoded vertices, without the points that flattening adds. With arcs the vector
    // may still grow beyond the reservation.
    input.points.reserve(m_vertexCounts[0] + m_vertexCounts[1] + m_vertexCounts[2] + m_vertexCounts[3]);
    input.ends.reserve(m_blockEnds.size());
    input.sets.reserve(m_blockEnds.size());
    std::vector<CPoint> ring;
    size_t nBegin = 0;
    for (size_t nEnd : m_blockEnds) {
        const int32_t* pBlock = &m_words[nBegin];
        BuildRing(pBlock + 1, nEnd - nBegin - 1, flattener, ring);
        // Moved on before the check below, because a skipped ring must still advance to the next
        // block.
        nBegin = nEnd;
        if (ring.size() < 3) {
            continue;
        }
        // One edge off the 45-degree directions sends the whole merge to the general scanline, and
        // the test stops there for all later rings too.
        for (size_t i = 0; i < ring.size() && input.bOctilinear; ++i) {
            input.bOctilinear = IsOctilinear(ring[i], ring[(i + 1) % ring.size()]);
        }
        input.points.insert(input.points.end(), ring.begin(), ring.end());
        input.ends.push_back(input.points.size());
        input.sets.push_back(pBlock[0]);
    }

    try {
        if (input.bOctilinear) {
            MergeAs<CPolygon45Set>(input, nOperation, m_settings, flattener, form, result);
        } else {
            MergeAs<CPolygonSet>(input, nOperation, m_settings, flattener, form, result);
        }
    } catch (const std::string& strError) {
        // The 45-degree scanline reports trouble as a plain string.
        throw CMergeError(strError);
    }
}

} // namespace tessaline_reference

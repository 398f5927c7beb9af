/*
 * Checks a set of rings and returns the problems as text, one per line, or an empty string when
 * none is found. A first pass looks at each ring by itself, for size, repeated vertices, area,
 * direction and the place of holes, and gathers its edges. A second pass sorts those edges by
 * their left end and compares the pairs whose boxes meet. Both passes report into one collector
 * and stop once it is full. Ring order matters: a hole is tested against the last outline before
 * it.
 */
#include "polygon_check/validity.h"

#include <algorithm>
#include <sstream>

#include "polygon_check/winding.h"

namespace polygon_check {

namespace {

const int kMaxProblems = 5;

// Gives the side of the line a->b on which c lies: 1 left, -1 right, 0 on it. Coordinates widen
// before the subtraction and again before the product, so neither step overflows. For (0,0),
// (4,0), (1,2) the value is 4 * 2 - 0 * 1 = 8, so the result is 1.
int Orient(CPt a, CPt b, CPt c) {
    const Int128 n =
        Int128(int64_t(b.x) - a.x) * (int64_t(c.y) - a.y) - Int128(int64_t(b.y) - a.y) * (int64_t(c.x) - a.x);
    return (n > 0) - (n < 0);
}

// p is known to be on the line through a and b.
bool StrictlyInside(CPt p, CPt a, CPt b) {
    // Endpoints do not count, because edges may meet at a shared vertex without being a problem.
    if (p == a || p == b) {
        return false;
    }
    return p.x >= std::min(a.x, b.x) && p.x <= std::max(a.x, b.x) && p.y >= std::min(a.y, b.y) &&
           p.y <= std::max(a.y, b.y);
}

// A directed edge with its ring index, for the messages, and its bounding box, for the sweep over
// pairs.
struct CEdge {
    CPt a;
    CPt b;
    size_t nRing;
    int32_t nMinX, nMaxX, nMinY, nMaxY;
};

std::string Name(CPt p) {
    std::ostringstream out;
    out << "(" << p.x << "," << p.y << ")";
    return out.str();
}

class CCollector {
  public:
    bool Full() const { return m_nCount >= kMaxProblems; }
    // Past the cap the text stays as it is and only the count goes on.
    void Add(const std::string& str) {
        if (!Full()) {
            m_out << str << "\n";
        }
        ++m_nCount;
    }
    std::string Text() const { return m_out.str(); }

  private:
    std::ostringstream m_out;
    int m_nCount = 0;
};

std::string EdgeName(const CEdge& e) {
    return Name(e.a) + "->" + Name(e.b) + " of ring " + std::to_string(e.nRing);
}

// Reports at most one problem per pair: the first case that applies returns.
void CheckPair(const CEdge& e, const CEdge& f, EForm form, CCollector& problems) {
    if (e.a == f.a && e.b == f.b) {
        problems.Add("edge appears twice the same way: " + EdgeName(e) + ", " + EdgeName(f));
        return;
    }
    if (e.a == f.b && e.b == f.a) {
        // A keyhole cut runs out and back within one ring, so only that form and only the same
        // ring may hold an edge in both directions.
        if (form == EForm::Separate || e.nRing != f.nRing) {
            problems.Add("edge runs back over itself: " + EdgeName(e) + ", " + EdgeName(f));
        }
        return;
    }
    const int o1 = Orient(e.a, e.b, f.a), o2 = Orient(e.a, e.b, f.b);
    const int o3 = Orient(f.a, f.b, e.a), o4 = Orient(f.a, f.b, e.b);
    // A true crossing needs each edge to have its ends strictly on both sides of the other. A
    // touching end makes a product 0 and is left to the vertex test below.
    if (o1 * o2 < 0 && o3 * o4 < 0) {
        problems.Add("edges cross: " + EdgeName(e) + ", " + EdgeName(f));
        return;
    }
    // A null edge marks a vertex that is off the other edge's line, which keeps the precondition
    // of StrictlyInside. Overlapping collinear edges are caught here too: (2,0)->(6,0) starts
    // inside (0,0)->(4,0).
    const std::pair<CPt, const CEdge*> vertexOnEdge[] = {{f.a, o1 == 0 ? &e : nullptr},
                                                         {f.b, o2 == 0 ? &e : nullptr},
                                                         {e.a, o3 == 0 ? &f : nullptr},
                                                         {e.b, o4 == 0 ? &f : nullptr}};
    for (const auto& check : vertexOnEdge) {
        if (check.second && StrictlyInside(check.first, check.second->a, check.second->b)) {
            problems.Add("vertex " + Name(check.first) + " inside edge " + EdgeName(*check.second));
            return;
        }
    }
}

CRings OneRing(const CRings& rings, size_t i) {
    CRings one;
    one.points.assign(rings.points.begin() + static_cast<std::ptrdiff_t>(rings.Begin(i)),
                      rings.points.begin() + static_cast<std::ptrdiff_t>(rings.End(i)));
    one.ends.push_back(one.points.size());
    return one;
}

// The hole touches its outline at most at vertices (edges do not cross,
// checked apart), so it is inside when no vertex is outside and some edge
// midpoint is strictly inside.
bool HoleInside(const CRings& rings, size_t nHole, const CRings& outline) {
    bool bStrictly = false;
    const size_t nBegin = rings.Begin(nHole), nEnd = rings.End(nHole);
    for (size_t k = nBegin; k < nEnd; ++k) {
        const CPt a = rings.points[k], b = rings.points[k + 1 == nEnd ? nBegin : k + 1];
        // CoverAt takes doubled coordinates, so the midpoint below is simply a + b and needs no
        // rounding.
        if (CoverAt(outline, 2 * int64_t(a.x), 2 * int64_t(a.y)) == ECover::Outside) {
            return false;
        }
        // Vertices alone cannot decide, since all of them may lie on the outline. One midpoint
        // strictly inside is enough, so later ones are skipped.
        if (!bStrictly) {
            bStrictly = CoverAt(outline, int64_t(a.x) + b.x, int64_t(a.y) + b.y) == ECover::Inside;
        }
    }
    return bStrictly;
}

} // namespace

std::string CheckValidity(const CRings& rings, EForm form) {
    CCollector problems;
    std::vector<CEdge> edges;
    edges.reserve(rings.points.size());
    bool bHaveOutline = false;
    CRings outline;
    for (size_t i = 0; i < rings.Count() && !problems.Full(); ++i) {
        const size_t nBegin = rings.Begin(i), nEnd = rings.End(i);
        const std::string strRing = "ring " + std::to_string(i);
        if (nEnd - nBegin < 3) {
            problems.Add(strRing + " has " + std::to_string(nEnd - nBegin) + " vertices");
            continue;
        }
        for (size_t k = nBegin; k < nEnd; ++k) {
            const CPt a = rings.points[k], b = rings.points[k + 1 == nEnd ? nBegin : k + 1];
            // A zero-length edge has no direction to compare, so it is reported here and kept out
            // of the sweep.
            if (a == b) {
                problems.Add(strRing + " repeats vertex " + Name(a));
                continue;
            }
            edges.push_back(CEdge{a, b, i, std::min(a.x, b.x), std::max(a.x, b.x), std::min(a.y, b.y),
                                  std::max(a.y, b.y)});
        }
        const Int128 nArea = TwiceRingArea(rings, i);
        if (nArea == 0) {
            problems.Add(strRing + " has zero area");
            continue;
        }
        if (nArea > 0) {
            bHaveOutline = true;
            if (form == EForm::Separate) {
                // Each later outline replaces this copy.
                outline = OneRing(rings, i);
            }
            continue;
        }
        if (form == EForm::Keyholes) {
            problems.Add(strRing + " runs clockwise in the keyholed form");
        } else if (!bHaveOutline) {
            problems.Add(strRing + " is a hole before any outline");
        } else if (!HoleInside(rings, i, outline)) {
            problems.Add(strRing + " is a hole outside the outline before it");
        }
    }

    // With the edges sorted by left end, the inner loop can stop at the first edge that begins to
    // the right of e. Boxes that only touch are still compared, as a vertex may lie on an edge
    // there.
    std::sort(edges.begin(), edges.end(), [](const CEdge& e, const CEdge& f) { return e.nMinX < f.nMinX; });
    for (size_t i = 0; i < edges.size() && !problems.Full(); ++i) {
        const CEdge& e = edges[i];
        for (size_t j = i + 1; j < edges.size() && edges[j].nMinX <= e.nMaxX && !problems.Full(); ++j) {
            const CEdge& f = edges[j];
            if (f.nMaxY < e.nMinY || f.nMinY > e.nMaxY) {
                continue;
            }
            CheckPair(e, f, form, problems);
        }
    }
    return problems.Text();
}

} // namespace polygon_check

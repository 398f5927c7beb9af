// The merge engine on random rings: integer points close together so that
// edges cross, touch and overlap, arcs, both sets, holes, every operation,
// both output forms and random settings. Every result must be a valid
// polygon set, and the four operations must agree on areas:
// |A u B| + |A n B| = |A| + |B|, |A xor B| = |A u B| - |A n B| and
// |A - B| = |A| - |A n B|, within the rounding bound of the results.
// Keyholes must cover exactly the area of the separate form, no vertex
// may lie inside another output edge, and the steps split into parts (as
// on a machine of several cores) must give the same rings to the point.
#include <fuzzer/FuzzedDataProvider.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "merge_engine.h"
#include "one_core.h"
#include "parallel_parts.h"

using namespace tessaline;

namespace {

[[noreturn]] void Fail(const char* pszWhat, double dA = 0, double dB = 0) {
    std::fprintf(stderr, "merge engine fuzz: %s (%.17g, %.17g)\n", pszWhat, dA, dB);
    std::abort();
}

struct SBlock {
    std::vector<int32_t> words;
};

int64_t Cross(CPoint o, CPoint a, CPoint b) {
    return (int64_t(a.x) - o.x) * (int64_t(b.y) - o.y) - (int64_t(a.y) - o.y) * (int64_t(b.x) - o.x);
}
int Sign(int64_t n) {
    return (n > 0) - (n < 0);
}

// Twice the signed area of one ring, exact in long double for the small
// coordinates the fuzzer makes after moving them near the origin.
long double TwiceArea(const CRingList& list, size_t r) {
    const size_t b = list.RingBegin(r), e = list.RingEnd(r);
    long double d = 0;
    for (size_t i = b; i < e; ++i) {
        const CPoint p = list.points[i], q = list.points[i + 1 < e ? i + 1 : b];
        d += static_cast<long double>(p.x) * q.y - static_cast<long double>(q.x) * p.y;
    }
    return d;
}

struct SResult {
    CRingList rings;
    long double dArea = 0;      // signed sum: outlines minus holes
    long double dPerimeter = 0; // for the rounding bound
};

SResult Run(const std::vector<SBlock>& blocks, const CEngineSettings& settings, int nOperation,
            EOutputForm form, bool bOnlyA = false, bool bOnlyB = false, unsigned nParts = 0) {
    CMergeEngine engine(nParts);
    engine.SetSettings(settings);
    for (const SBlock& block : blocks) {
        const bool bSetB = (block.words[0] & CMergeEngine::kSetB) != 0;
        if ((bOnlyA && bSetB) || (bOnlyB && !bSetB))
            continue;
        if (!engine.AddBlock(block.words.data(), block.words.size()))
            Fail("a valid block was rejected");
    }
    SResult result;
    try {
        engine.Merge(nOperation, form, result.rings);
    } catch (const CMergeError&) {
        Fail("the merge of valid blocks threw", nOperation);
    }
    const CRingList& list = result.rings;
    for (size_t r = 0; r < list.RingCount(); ++r) {
        result.dArea += TwiceArea(list, r) / 2;
        for (size_t i = list.RingBegin(r); i < list.RingEnd(r); ++i) {
            const CPoint p = list.points[i];
            const CPoint q = list.points[i + 1 < list.RingEnd(r) ? i + 1 : list.RingBegin(r)];
            result.dPerimeter += std::hypot(double(q.x) - p.x, double(q.y) - p.y);
        }
    }
    return result;
}

// Whether the open segment interiors of ab and cd cross at one point.
bool ProperCross(CPoint a, CPoint b, CPoint c, CPoint d) {
    const int o1 = Sign(Cross(a, b, c)), o2 = Sign(Cross(a, b, d));
    const int o3 = Sign(Cross(c, d, a)), o4 = Sign(Cross(c, d, b));
    return o1 * o2 < 0 && o3 * o4 < 0;
}

// Whether p lies strictly inside segment ab.
bool InsideSegment(CPoint p, CPoint a, CPoint b) {
    if (Cross(a, b, p) != 0 || p == a || p == b)
        return false;
    return std::min(a.x, b.x) <= p.x && p.x <= std::max(a.x, b.x) && std::min(a.y, b.y) <= p.y &&
           p.y <= std::max(a.y, b.y);
}

void CheckValid(const CRingList& list, EOutputForm form) {
    struct SEdge {
        CPoint a, b;
    };
    std::vector<SEdge> edges;
    bool bHoleAllowed = false;
    for (size_t r = 0; r < list.RingCount(); ++r) {
        const size_t b = list.RingBegin(r), e = list.RingEnd(r);
        if (e - b < 3)
            Fail("ring of fewer than 3 points", double(r));
        for (size_t i = b; i < e; ++i) {
            const CPoint p = list.points[i], q = list.points[i + 1 < e ? i + 1 : b];
            if (p == q)
                Fail("repeated point", double(r));
            edges.push_back({p, q});
        }
        const long double dTwice = TwiceArea(list, r);
        if (dTwice == 0)
            Fail("ring of zero area", double(r));
        if (dTwice < 0) {
            if (form == EOutputForm::Keyholes || !bHoleAllowed)
                Fail("clockwise ring where an outline belongs", double(r));
        } else {
            bHoleAllowed = true;
        }
    }
    for (size_t i = 0; i < edges.size(); ++i)
        for (size_t j = i + 1; j < edges.size(); ++j) {
            if (ProperCross(edges[i].a, edges[i].b, edges[j].a, edges[j].b))
                Fail("two output edges cross", double(i), double(j));
            if (form == EOutputForm::Separate && (InsideSegment(edges[i].a, edges[j].a, edges[j].b) ||
                                                  InsideSegment(edges[j].a, edges[i].a, edges[i].b)))
                Fail("a vertex inside another output edge", double(i), double(j));
        }
}

void CheckClose(const char* pszWhat, long double dA, long double dB, long double dBound) {
    if (std::fabs(static_cast<double>(dA - dB)) > static_cast<double>(dBound) + 1e-6)
        Fail(pszWhat, static_cast<double>(dA), static_cast<double>(dB));
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    KeepToOneCore();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t nSize) {
    // Parts asked for by number run in turn here (see CPartsInTurnScope).
    const CPartsInTurnScope inTurn;
    FuzzedDataProvider data(pData, nSize);
    const int32_t nGrid = data.ConsumeIntegralInRange<int32_t>(2, 40);
    // Near the origin, or near the edge of the accepted range.
    const int32_t nBase = data.ConsumeBool() ? 0 : INT32_MAX - 100;
    auto coordinate = [&] { return nBase + data.ConsumeIntegralInRange<int32_t>(0, nGrid); };

    std::vector<SBlock> blocks;
    for (size_t nRings = data.ConsumeIntegralInRange<size_t>(1, 6); nRings > 0; --nRings) {
        SBlock block;
        block.words.push_back(data.ConsumeIntegralInRange<int32_t>(0, 3));
        block.words.push_back(coordinate());
        block.words.push_back(coordinate());
        for (size_t n = data.ConsumeIntegralInRange<size_t>(2, 7); n > 0; --n) {
            const int32_t x = coordinate(), y = coordinate();
            const int32_t nArc =
                data.ConsumeIntegralInRange<int>(0, 7) == 0 ? (data.ConsumeBool() ? 1 : -1) : 0;
            block.words.insert(block.words.end(), {x, y, nArc});
            if (nArc != 0)
                block.words.insert(block.words.end(), {coordinate(), coordinate()});
        }
        if (!CMergeEngine::IsValidBlock(block.words.data(), block.words.size()))
            return 0; // an arc that leaves the range: the input tests cover those
        blocks.push_back(std::move(block));
    }

    CEngineSettings plain{data.ConsumeIntegralInRange<int32_t>(-1, 6), 0, 0};
    CEngineSettings settings = plain;
    if (data.ConsumeIntegralInRange<int>(0, 3) == 0)
        settings.nOffset = data.ConsumeIntegralInRange<int32_t>(-nGrid / 2 - 1, nGrid / 2 + 1);
    if (data.ConsumeIntegralInRange<int>(0, 3) == 0)
        settings.nMinArea = data.ConsumeIntegralInRange<int32_t>(0, nGrid * nGrid);
    const int nOperation = data.ConsumeIntegralInRange<int>(1, 4);
    const EOutputForm form = data.ConsumeBool() ? EOutputForm::Keyholes : EOutputForm::Separate;

    // Validity with every setting, and the same answer in parts.
    const CRingList whole = Run(blocks, settings, nOperation, form).rings;
    CheckValid(whole, form);
    const unsigned nParts = data.ConsumeIntegralInRange<unsigned>(2, 5);
    const CRingList split = Run(blocks, settings, nOperation, form, false, false, nParts).rings;
    if (split.points != whole.points || split.ends != whole.ends)
        Fail("the merge in parts differs from the merge in one", double(nParts));

    // Areas with no offset and no minimum area. The coordinates are moved
    // near the origin first, so the areas stay exact in long double.
    if (nBase != 0)
        for (SBlock& block : blocks) {
            std::vector<int32_t>& w = block.words;
            size_t i = 3;
            w[1] -= nBase;
            w[2] -= nBase;
            while (i < w.size()) {
                w[i] -= nBase;
                w[i + 1] -= nBase;
                const bool bArc = w[i + 2] != 0;
                i += 3;
                if (bArc) {
                    w[i] -= nBase;
                    w[i + 1] -= nBase;
                    i += 2;
                }
            }
        }
    const SResult a = Run(blocks, plain, 1, EOutputForm::Separate, true, false);
    const SResult b = Run(blocks, plain, 1, EOutputForm::Separate, false, true);
    SResult ops[5];
    for (int nOp = 1; nOp <= 4; ++nOp) {
        ops[nOp] = Run(blocks, plain, nOp, EOutputForm::Separate);
        CheckValid(ops[nOp].rings, EOutputForm::Separate);
    }
    const SResult &u = ops[1], &n = ops[2], &d = ops[3], &x = ops[4];
    const long double dBound =
        a.dPerimeter + b.dPerimeter + u.dPerimeter + n.dPerimeter + d.dPerimeter + x.dPerimeter;
    CheckClose("|A u B| + |A n B| != |A| + |B|", u.dArea + n.dArea, a.dArea + b.dArea, dBound);
    CheckClose("|A xor B| != |A u B| - |A n B|", x.dArea, u.dArea - n.dArea, dBound);
    CheckClose("|A - B| != |A| - |A n B|", d.dArea, a.dArea - n.dArea, dBound);

    const SResult keyholed = Run(blocks, plain, nOperation, EOutputForm::Keyholes);
    CheckValid(keyholed.rings, EOutputForm::Keyholes);
    CheckClose("keyholed area differs from the separate form", keyholed.dArea, ops[nOperation].dArea, 0);
    return 0;
}

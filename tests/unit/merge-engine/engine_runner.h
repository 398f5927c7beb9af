// Runs one job through the shipped engine (CMergeEngine) or the Boost.Polygon
// reference (CReferenceEngine) and hands back the rings in the checks' types.
#pragma once

#include <cstdint>
#include <exception>
#include <string>
#include <vector>

#include "polygon_check/rings.h"
#include "tessaline_reference/reference_engine.h"
#ifndef MERGE_TEST_REFERENCE_ONLY
#include "merge_engine.h"
#endif

enum { kSetA = 0, kSetB = 1, kHoleA = 2, kHoleB = 3 };
enum { kUnion = 1, kIntersection = 2, kDifference = 3, kXor = 4 };

struct CJob {
    std::vector<std::vector<int32_t>> blocks; // set word first, then the polygon encoding
    int32_t nTolerance = 0;
    int32_t nOffset = 0;
    int32_t nMinArea = 0;
};

struct CRun {
    bool bOk = false;
    std::string strError; // why not, when !bOk
    polygon_check::CRings rings;
};

// One polygon's words, built vertex by vertex.
class CBlock {
  public:
    explicit CBlock(int nSet) : m_words{nSet} {}
    CBlock& Move(int64_t x, int64_t y) { return Add(x, y, 0, 0, 0, true); }
    CBlock& Line(int64_t x, int64_t y) { return Add(x, y, 0, 0, 0, false); }
    CBlock& Arc(int64_t x, int64_t y, int nDirection, int64_t cx, int64_t cy) {
        return Add(x, y, nDirection, cx, cy, false);
    }
    const std::vector<int32_t>& Words() const { return m_words; }

  private:
    CBlock& Add(int64_t x, int64_t y, int nArc, int64_t cx, int64_t cy, bool bFirst) {
        m_words.push_back(static_cast<int32_t>(x));
        m_words.push_back(static_cast<int32_t>(y));
        if (!bFirst) {
            m_words.push_back(nArc);
            if (nArc != 0) {
                m_words.push_back(static_cast<int32_t>(cx));
                m_words.push_back(static_cast<int32_t>(cy));
            }
        }
        return *this;
    }
    std::vector<int32_t> m_words;
};

inline std::vector<int32_t> PolygonBlock(int nSet, const std::vector<std::pair<int64_t, int64_t>>& pts) {
    CBlock block(nSet);
    for (size_t i = 0; i < pts.size(); ++i) {
        if (i == 0) {
            block.Move(pts[i].first, pts[i].second);
        } else {
            block.Line(pts[i].first, pts[i].second);
        }
    }
    return block.Words();
}

inline std::vector<int32_t> RectBlock(int nSet, int64_t x0, int64_t y0, int64_t x1, int64_t y1) {
    return PolygonBlock(nSet, {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}});
}

// A whole circle: one arc from a point back to itself.
inline std::vector<int32_t> DiscBlock(int nSet, int64_t cx, int64_t cy, int64_t r, int nDirection) {
    return CBlock(nSet).Move(cx + r, cy).Arc(cx + r, cy, nDirection, cx, cy).Words();
}

// args: what the engine is made with.
template <typename Engine, typename Settings, typename Form, typename RingList, typename... EngineArgs>
CRun RunWith(const CJob& job, int nOperation, bool bKeyholes, EngineArgs... args) {
    CRun run;
    try {
        Engine engine(args...);
        engine.SetSettings(Settings{job.nTolerance, job.nOffset, job.nMinArea});
        for (const std::vector<int32_t>& block : job.blocks) {
            if (!engine.AddBlock(block.data(), block.size())) {
                run.strError = "block rejected";
                return run;
            }
        }
        RingList list;
        engine.Merge(nOperation, bKeyholes ? Form::Keyholes : Form::Separate, list);
        run.rings = polygon_check::FromRingList(list);
        run.bOk = true;
    } catch (const std::exception& e) {
        run.strError = e.what();
    }
    return run;
}

inline CRun RunReference(const CJob& job, int nOperation, bool bKeyholes) {
    namespace r = tessaline_reference;
    return RunWith<r::CReferenceEngine, r::CEngineSettings, r::EOutputForm, r::CRingList>(job, nOperation,
                                                                                          bKeyholes);
}

#ifndef MERGE_TEST_REFERENCE_ONLY
// nParts as CMergeEngine takes it (0: by the job and the cores).
inline CRun RunShipped(const CJob& job, int nOperation, bool bKeyholes, unsigned nParts = 0) {
    namespace t = tessaline;
    return RunWith<t::CMergeEngine, t::CEngineSettings, t::EOutputForm, t::CRingList>(job, nOperation,
                                                                                      bKeyholes, nParts);
}
#endif

// The engine a test executable is about: the shipped one, or the reference
// in the build that checks the tests themselves against it.
inline CRun RunUnderTest(const CJob& job, int nOperation, bool bKeyholes) {
#ifdef MERGE_TEST_REFERENCE_ONLY
    return RunReference(job, nOperation, bKeyholes);
#else
    return RunShipped(job, nOperation, bKeyholes);
#endif
}

#ifdef MERGE_TEST_REFERENCE_ONLY
const bool kUnderTestIsReference = true;
#else
const bool kUnderTestIsReference = false;
#endif

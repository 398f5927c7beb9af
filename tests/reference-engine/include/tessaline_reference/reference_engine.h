// The reference merge engine on Boost.Polygon, with its settings, output
// forms and result rings.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "tessaline_reference/engine_types.h"

namespace tessaline_reference {

struct CEngineSettings {
    int32_t nArcTolerance; // <= 0: kDefaultArcTolerance
    int32_t nOffset;       // > 0 grows, < 0 shrinks the result
    int32_t nMinArea;      // outlines with a smaller area are dropped
};

enum class EOutputForm {
    Separate, // outlines counter-clockwise, each followed by its holes clockwise
    Keyholes  // holes joined into their outline, one ring per outline
};

// The rings of a result, back to back; no ring repeats its first vertex.
struct CRingList {
    std::vector<CPoint> points;
    std::vector<size_t> ends; // ring i is points[ends[i-1] .. ends[i])

    size_t RingCount() const { return ends.size(); }
    size_t RingBegin(size_t i) const { return i == 0 ? 0 : ends[i - 1]; }
    size_t RingEnd(size_t i) const { return ends[i]; }
};

// The earlier engine on Boost.Polygon, kept unchanged as a reference for
// tests and benchmarks of the shipped engine; never linked into a product.
// Known to differ from the exact answer: it loses lobes of self-crossing
// rings that turn against the ring's overall direction, may cut strips one
// unit wide on the general scanline, rounds the ends of keyhole cuts and
// takes coordinates within +-2^29 only.
class CReferenceEngine {
  public:
    CReferenceEngine();

    // Takes one input block: set word, then one polygon in the worker's
    // encoding. False when the block is invalid or memory runs out; the
    // failure is remembered and makes Merge throw.
    bool AddBlock(const int32_t* pWords, size_t nCount);
    void SetSettings(const CEngineSettings& settings);
    // Forgets the input and any remembered failure; keeps the settings.
    void Reset();

    // Runs operation 1 (A or B), 2 (A and B), 3 (A minus B) or 4 (A xor B)
    // and appends the result rings. Throws CMergeError after a failed block
    // or for an unknown operation; std::bad_alloc when memory runs out.
    void Merge(int nOperation, EOutputForm form, CRingList& result) const;

    // Checks a block without keeping it; counts the vertices it holds.
    static bool IsValidBlock(const int32_t* pWords, size_t nCount, size_t* pVertexCount);

    enum { kSetB = 1, kHole = 2 };

  private:
    std::vector<int32_t> m_words; // accepted blocks back to back
    std::vector<size_t> m_blockEnds;
    size_t m_vertexCounts[4]; // per set and hole flag, for reserving
    bool m_bFailed;
    CEngineSettings m_settings;
};

} // namespace tessaline_reference

// The boolean engine behind the library's IMerger, with its settings and
// output forms.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "block_cache.h"
#include "block_store.h"
#include "engine_types.h"

namespace tessaline {

struct CEngineSettings {
    int32_t nArcTolerance; // <= 0: kDefaultArcTolerance
    int32_t nOffset;       // > 0 grows, < 0 shrinks the result
    int32_t nMinArea;      // outlines with a smaller area are dropped
};

enum class EOutputForm {
    Separate, // outlines counter-clockwise, each followed by its holes clockwise
    Keyholes  // holes joined into their outline, one ring per outline
};

// The boolean engine over two sets of polygons. Input blocks are checked
// and kept as they came; arcs are flattened at merge time, so settings may
// arrive before or after the blocks.
class CMergeEngine {
  public:
    // nParts > 0 runs the steps that run in parallel in that many parts
    // whatever the job's size (for tests; 0: by the size and the cores).
    // The answer is the same for every count.
    explicit CMergeEngine(unsigned nParts = 0);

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
    void Merge(int nOperation, EOutputForm form, CRingList& result);

    // Checks a block without keeping it.
    static bool IsValidBlock(const int32_t* pWords, size_t nCount);

    enum { kSetB = 1, kHole = 2 };

  private:
    // The merges' big arrays reuse each other's memory while the engine
    // lives, and it goes back to the system with the engine: the worker
    // sends its answer first, and a next merge starts on touched pages.
    CBlockCacheScope m_cache;
    CBlockStore m_blocks; // the accepted ones
    bool m_bFailed;
    unsigned m_nParts;
    CEngineSettings m_settings;
};

} // namespace tessaline

// The keyholed output form: each outline with its holes as one ring.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "block_cache.h"
#include "engine_types.h"
#include "ring_builder.h"
#include "ring_nesting.h"

namespace tessaline {

// Joins every hole into its outline along the nesting's cuts: the ring runs
// along a cut, round the hole and back along the cut. Cuts join existing
// vertices, so the ring adds no point and covers exactly the outline's area
// less its holes'. At a vertex with several cuts they are taken in
// clockwise order, so cuts and rings never cross.
class CKeyholeWriter {
  public:
    // Appends one ring per outline i with keep[i] set, counter-clockwise.
    void Write(const CArray<CPoint>& vertices, const CResultRings& rings, const CRingNesting& nesting,
               const CArray<uint8_t>& keep, CRingList& result);

  private:
    uint32_t FindTarget(const CArray<CPoint>& vertices, const CResultRings& rings,
                        const CRingNesting& nesting, uint32_t nHole) const;
    CPoint Previous(const CArray<CPoint>& vertices, const CResultRings& rings, uint32_t nPos) const;
    uint32_t Following(const CResultRings& rings, uint32_t nPos) const;

    CArray<uint32_t> m_ringOf;     // per ring position: its ring
    CArray<uint32_t> m_placeStart; // per arrangement vertex: first of its ring positions
    CArray<uint32_t> m_places;
    CArray<uint32_t> m_halfAt;    // per half cut: the ring position it leaves from
    CArray<uint32_t> m_order;     // half cuts sorted by position, then clockwise
    CArray<uint32_t> m_slotOf;    // per half cut: its index in m_order
    CArray<uint32_t> m_firstHalf; // per ring position: first index in m_order, or none
};

} // namespace tessaline

// The chords of arcs, remembered by the arcs' shapes: a board repeats a few
// pad shapes thousands of times over, and every chord end costs a sine and
// a cosine. A remembered arc gives the very points a fresh one does, as
// both go through the same steps (CArcFlattener::ChordSteps, then
// AppendChords about the centre).
#pragma once

#include <cstddef>
#include <vector>

#include "arc_flattener.h"
#include "engine_types.h"

namespace tessaline {

// Not shared between threads: each keeps one of its own.
class CArcChords {
  public:
    explicit CArcChords(const CArcFlattener& flattener);

    // Appends the points after ptFrom, up to and including ptTo, leaving
    // out repeats.
    void Flatten(CPoint ptFrom, CPoint ptTo, CPoint ptCentre, int nDirection, std::vector<CPoint>& points);
    // Points Flatten appends for the arc, at most.
    size_t PointCount(CPoint ptFrom, CPoint ptTo, CPoint ptCentre, int nDirection);

  private:
    struct CEntry {
        CArcShape arc;
        int nChords = 0; // 0: the entry is free
        bool bSteps = false;
        std::vector<double> steps;
    };
    CEntry& EntryOf(const CArcShape& arc);

    const CArcFlattener& m_flattener;
    std::vector<CEntry> m_entries; // one place for each shape, by its hash
    std::vector<double> m_steps;   // of an arc too long to remember
};

} // namespace tessaline

#include "arc_chords.h"

#include <cstdint>

namespace tessaline {

namespace {

// Places for shapes: a board has a few dozen pad shapes at most.
const int kEntryBits = 6;
// Arcs of more chords are not remembered (their chord ends take at most
// 16 KiB a place), so the memory stays small whatever the input.
const int kMostRememberedChords = 1024;

size_t HashOf(const CArcShape& arc) {
    uint64_t h = uint64_t(arc.nDirection);
    for (int64_t v : {arc.dx0, arc.dy0, arc.dx1, arc.dy1})
        h = (h ^ uint64_t(v)) * 0x9E3779B97F4A7C15u;
    return size_t(h >> (64 - kEntryBits));
}

} // namespace

CArcChords::CArcChords(const CArcFlattener& flattener)
    : m_flattener(flattener), m_entries(size_t(1) << kEntryBits) {}

CArcChords::CEntry& CArcChords::EntryOf(const CArcShape& arc) {
    CEntry& entry = m_entries[HashOf(arc)];
    if (entry.nChords == 0 || !(entry.arc == arc)) {
        entry.arc = arc;
        entry.nChords = m_flattener.ChordCount(arc);
        entry.bSteps = false;
        entry.steps.clear();
    }
    return entry;
}

size_t CArcChords::PointCount(CPoint ptFrom, CPoint ptTo, CPoint ptCentre, int nDirection) {
    return size_t(EntryOf(CArcShape::Of(ptFrom, ptTo, ptCentre, nDirection)).nChords);
}

void CArcChords::Flatten(CPoint ptFrom, CPoint ptTo, CPoint ptCentre, int nDirection,
                         std::vector<CPoint>& points) {
    CEntry& entry = EntryOf(CArcShape::Of(ptFrom, ptTo, ptCentre, nDirection));
    if (entry.nChords > kMostRememberedChords) {
        m_flattener.ChordSteps(entry.arc, m_steps);
        CArcFlattener::AppendChords(m_steps, ptCentre, ptTo, points);
        return;
    }
    if (!entry.bSteps) {
        m_flattener.ChordSteps(entry.arc, entry.steps);
        entry.bSteps = true;
    }
    CArcFlattener::AppendChords(entry.steps, ptCentre, ptTo, points);
}

} // namespace tessaline

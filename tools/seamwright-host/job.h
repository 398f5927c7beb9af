#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "polygon.h"

enum class EMergeOp { None, Union, Intersection, Difference, Xor };

// One line of a job that sends something before the closing command.
struct CJobCommand {
    enum EKind { Settings, Parameter, Polygon, Words };

    EKind m_eKind = Settings;
    int m_nLine = 0;
    // Settings: S1..S7 in record order (not wire order).
    std::array<int32_t, 7> m_arrSettings{};
    int32_t m_nParameter = 0;
    // Polygon: set B instead of A, and whether it is subtracted from its set.
    bool m_bSetB = false;
    bool m_bHole = false;
    CPolygon m_polygon;
    // Words: sent exactly as they stand.
    std::vector<int32_t> m_arrWords;
};

struct CJob {
    std::vector<CJobCommand> m_arrCommands;
    EMergeOp m_eMerge = EMergeOp::None;
};

// The record field (0 = S1) that each of the seven words after -1 fills:
// the wire carries S1, S5, S6, S7, S2, S3, S4.
const std::array<int, 7>& SettingsWireOrder();

// The word that closes the input: 0 for none, -2..-5 for the operations.
int32_t MergeCommandWord(EMergeOp eOp);
const char* MergeOpName(EMergeOp eOp);

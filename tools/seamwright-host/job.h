// A merge job: the commands the host sends, then the closing one.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "polygon.h"
#include "protocol_words.h"

enum class EMergeOp { None, Union, Intersection, Difference, Xor };

// One line of a job that sends something before the closing command.
struct CJobCommand {
    enum EKind { Settings, Parameter, Polygon, Words };

    EKind m_eKind = Settings;
    int m_nLine = 0;
    // Settings: S1..S7 in record order (not wire order).
    std::array<int32_t, kSettingsWords> m_arrSettings{};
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

// The word that closes the input: kCommandNoMerge for none, else the
// operation's merge command.
int32_t MergeCommandWord(EMergeOp eOp);
// The operation a closing command word asks for (None for kCommandNoMerge).
EMergeOp MergeOpOfCommand(int32_t nWord);
const char* MergeOpName(EMergeOp eOp);

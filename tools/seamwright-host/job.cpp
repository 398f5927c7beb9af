#include "job.h"

const std::array<int, 7>& SettingsWireOrder() {
    static const std::array<int, 7> kOrder = {0, 4, 5, 6, 1, 2, 3};
    return kOrder;
}

int32_t MergeCommandWord(EMergeOp eOp) {
    switch (eOp) {
    case EMergeOp::Union:
        return -2;
    case EMergeOp::Xor:
        return -3;
    case EMergeOp::Intersection:
        return -4;
    case EMergeOp::Difference:
        return -5;
    case EMergeOp::None:
        break;
    }
    return 0;
}

const char* MergeOpName(EMergeOp eOp) {
    switch (eOp) {
    case EMergeOp::Union:
        return "union";
    case EMergeOp::Xor:
        return "xor";
    case EMergeOp::Intersection:
        return "intersection";
    case EMergeOp::Difference:
        return "difference";
    case EMergeOp::None:
        break;
    }
    return "none";
}

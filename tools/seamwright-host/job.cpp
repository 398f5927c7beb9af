#include "job.h"

namespace {

const struct {
    EMergeOp eOp;
    int32_t nCommand;
    const char* pszName;
} kMergeOps[] = {
    {EMergeOp::Union, kCommandMergeUnion, "union"},
    {EMergeOp::Xor, kCommandMergeXor, "xor"},
    {EMergeOp::Intersection, kCommandMergeIntersection, "intersection"},
    {EMergeOp::Difference, kCommandMergeDifference, "difference"},
};

} // namespace

int32_t MergeCommandWord(EMergeOp eOp) {
    for (const auto& op : kMergeOps)
        if (op.eOp == eOp)
            return op.nCommand;
    return kCommandNoMerge;
}

EMergeOp MergeOpOfCommand(int32_t nWord) {
    for (const auto& op : kMergeOps)
        if (op.nCommand == nWord)
            return op.eOp;
    return EMergeOp::None;
}

const char* MergeOpName(EMergeOp eOp) {
    for (const auto& op : kMergeOps)
        if (op.eOp == eOp)
            return op.pszName;
    return "none";
}

/*
 * Maps merge operations to their command words and printed names through one table, searched by
 * operation when encoding or printing and by word when a stream is read back.
 */
#include "job.h"

namespace {

struct SMergeOp {
    EMergeOp eOp;
    int32_t nCommand;
    const char* pszName;
};

const SMergeOp kMergeOps[] = {
    {EMergeOp::Union, kCommandMergeUnion, "union"},
    {EMergeOp::Xor, kCommandMergeXor, "xor"},
    {EMergeOp::Intersection, kCommandMergeIntersection, "intersection"},
    {EMergeOp::Difference, kCommandMergeDifference, "difference"},
};

// The table's row of eOp; none for EMergeOp::None.
const SMergeOp* FindMergeOp(EMergeOp eOp) {
    for (const SMergeOp& op : kMergeOps)
        if (op.eOp == eOp)
            return &op;
    return nullptr;
}

} // namespace

int32_t MergeCommandWord(EMergeOp eOp) {
    const SMergeOp* pOp = FindMergeOp(eOp);
    return pOp != nullptr ? pOp->nCommand : static_cast<int32_t>(kCommandNoMerge);
}

// Any word that has no row gives None, so None alone does not prove that the word was
// kCommandNoMerge.
EMergeOp MergeOpOfCommand(int32_t nWord) {
    for (const SMergeOp& op : kMergeOps)
        if (op.nCommand == nWord)
            return op.eOp;
    return EMergeOp::None;
}

const char* MergeOpName(EMergeOp eOp) {
    const SMergeOp* pOp = FindMergeOp(eOp);
    return pOp != nullptr ? pOp->pszName : "none";
}

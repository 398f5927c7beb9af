/*
 * Puts the merge engine behind the IMerger interface. Blocks and settings go straight to m_engine,
 * and Merge turns the resulting rings into a linked chain of database records. The blocks stay
 * until Reset, so Merge can run again on the same input.
 */
#include "merger.h"

#include <new>

#include "tessaline/geometry.h"

namespace {

const int kEngineVersion = 1;

// Frees a chain of records made so far.
void FreeChain(DBD_GeomHdr* pFirst) {
    while (pFirst) {
        // The link must be read before Delete ends the record.
        DBD_GeomHdr* pNext = pFirst->GetNext();
        pFirst->Delete();
        pFirst = pNext;
    }
}

} // namespace

CMerger::CMerger(SDB_Database* pDatabase) : m_pDatabase(pDatabase) {}

int CMerger::Release() {
    // The object must come from new, as in CreateIMerger, and must not be used afterwards.
    delete this;
    return 0;
}

int CMerger::GetVersion() {
    return kEngineVersion;
}

// After a 0 from here, Merge throws until Reset, even if later blocks are accepted.
int CMerger::AddPolygon(const int32_t* pWords, int32_t nCount) {
    // A negative count is a bad block like any other.
    return m_engine.AddBlock(pWords, nCount < 0 ? 0 : static_cast<size_t>(nCount)) ? 1 : 0;
}

int CMerger::SetSettings(const MergeSettings* pSettings) {
    if (!pSettings) {
        return 0;
    }
    // Filled by position: S1 becomes nArcTolerance, S2 nOffset and S3 nMinArea.
    m_engine.SetSettings(tessaline::CEngineSettings{pSettings->S1, pSettings->S2, pSettings->S3});
    return 1;
}

DBD_GeomHdr* CMerger::Merge(int32_t nOperation, int32_t nParameter) {
    tessaline::CRingList rings;
    m_engine.Merge(nOperation,
                   nParameter == 0 ? tessaline::EOutputForm::Keyholes : tessaline::EOutputForm::Separate,
                   rings);
    DBD_GeomHdr* pFirst = nullptr;
    DBD_GeomHdr* pLast = nullptr;
    for (size_t i = 0; i < rings.RingCount(); ++i) {
        const size_t nBegin = rings.RingBegin(i), nEnd = rings.RingEnd(i);
        DBD_GeomHdr* pRecord = DBD_GeomHdr::Create(m_pDatabase);
        if (!pRecord || !pRecord->Reserve(static_cast<int>(nEnd - nBegin))) {
            if (pRecord) {
                pRecord->Delete();
            }
            // The failed record is not linked yet, so it is deleted on its own before the chain.
            FreeChain(pFirst);
            throw std::bad_alloc();
        }
        for (size_t k = nBegin; k < nEnd; ++k) {
            pRecord->AddVertex(SYS_Point{rings.points[k].x, rings.points[k].y}, 0, SYS_Point{0, 0});
        }
        if (pLast) {
            pLast->SetNext(pRecord);
        } else {
            pFirst = pRecord;
        }
        pLast = pRecord;
    }
    // Null when the result has no rings.
    return pFirst;
}

int CMerger::Reset() {
    m_engine.Reset();
    return 1;
}

IMerger* CreateIMerger(SDB_Database* pDatabase, CamCallBack*, int) {
    return new (std::nothrow) CMerger(pDatabase);
}

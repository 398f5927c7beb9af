/*
 * Keeps the blocks passed to AddPolygon and gives them back from Merge as a linked chain of
 * records, one for each block that decodes. Two environment values read in the constructor choose
 * the answers: which block size AddPolygon refuses, and whether Merge returns null, throws, or
 * builds the chain with or without an empty record in front. CreateIMerger refreshes the log path
 * before it makes the object. Reset drops the kept blocks but leaves the chosen answers in place,
 * and Release ends the object's life.
 */
#include "recording_merger.h"

#include <cstdlib>
#include <new>
#include <stdexcept>
#include <string>

#include "polygon_reader.h"
#include "tessaline/geometry.h"
#include "test_log.h"

namespace {

// The successor is fetched before Delete, because the record must not be read afterwards. A null
// chain is a no-op.
void FreeChain(DBD_GeomHdr* pFirst) {
    while (pFirst) {
        DBD_GeomHdr* pNext = pFirst->GetNext();
        pFirst->Delete();
        pFirst = pNext;
    }
}

std::string AddPolygonLine(const int32_t* pWords, int32_t nCount) {
    std::string strLine = "AddPolygon " + std::to_string(nCount);
    if (nCount <= 0) {
        return strLine;
    }
    if (!pWords) {
        return strLine + " null";
    }
    if (nCount <= 32) {
        for (int32_t i = 0; i < nCount; ++i) {
            strLine += " " + std::to_string(pWords[i]);
        }
        return strLine;
    }
    // Long blocks are logged as a checksum and their end words. The sum is unsigned so that it
    // wraps instead of overflowing: the words -1 and 2 give 4294967295 + 2, which is logged as 1.
    uint32_t nSum = 0;
    for (int32_t i = 0; i < nCount; ++i) {
        nSum += static_cast<uint32_t>(pWords[i]);
    }
    return strLine + " sum=" + std::to_string(nSum) + " first=" + std::to_string(pWords[0]) +
           " last=" + std::to_string(pWords[nCount - 1]);
}

// One record from a block read as the worker's polygon encoding: the arc
// that arrives at vertex k is reported by GetArc on vertex k-1. Null when
// the block does not decode.
DBD_GeomHdr* DecodeRecord(SDB_Database* pDatabase, const int32_t* pWords, size_t nCount) {
    size_t nVertices = 0;
    if (!tessaline::CPolygonReader::Measure(pWords, nCount, &nVertices)) {
        return nullptr;
    }
    DBD_GeomHdr* pRecord = DBD_GeomHdr::Create(pDatabase);
    if (!pRecord) {
        throw std::bad_alloc();
    }
    if (!pRecord->Reserve(static_cast<int>(nVertices))) {
        pRecord->Delete();
        throw std::bad_alloc();
    }
    tessaline::CPolygonReader reader(pWords, nCount);
    tessaline::CEncodedVertex vertex{}, next{};
    reader.Next(vertex);
    bool bMore = true;
    // Runs one vertex behind the reader, because a vertex can be added only once the arc of its
    // successor is known. For A, B, C with an arc arriving at C, A is added with 0, B with C's arc
    // and centre, and C with 0 because nothing follows it.
    while (bMore) {
        bMore = reader.Next(next);
        const int32_t nArc = bMore ? next.nArc : 0;
        pRecord->AddVertex(SYS_Point{vertex.x, vertex.y}, nArc, SYS_Point{next.cx, next.cy});
        vertex = next;
    }
    return pRecord;
}

} // namespace

CRecordingMerger::CRecordingMerger(SDB_Database* pDatabase)
    : m_pDatabase(pDatabase), m_eResult(ParseResult(CTestLog::GetVariable("TESTENGINE_RESULT").c_str())),
      m_bRejectSize(false), m_nRejectSize(0) {
    const std::string strReject = CTestLog::GetVariable("TESTENGINE_REJECT");
    if (!strReject.empty()) {
        char* pEnd = nullptr;
        const long nValue = std::strtol(strReject.c_str(), &pEnd, 10);
        // The size counts only when the number reaches the end of the text: "12" refuses blocks of
        // 12 words, while "12x" leaves the refusal off.
        m_bRejectSize = pEnd && *pEnd == '\0';
        m_nRejectSize = static_cast<int32_t>(nValue);
    }
}

CRecordingMerger::EResult CRecordingMerger::ParseResult(const char* pszValue) {
    const std::string strValue = pszValue ? pszValue : "";
    if (strValue == "null") {
        return EResult::Null;
    }
    if (strValue == "throw") {
        return EResult::Throw;
    }
    if (strValue == "throw-std") {
        return EResult::ThrowStd;
    }
    if (strValue == "empty-first") {
        return EResult::EmptyFirst;
    }
    // An unset variable and an unknown word both end here.
    return EResult::Passthrough;
}

int CRecordingMerger::Release() {
    CTestLog::Write("Release");
    // The destructor is private, so callers end an instance through this call and must not use the
    // pointer afterwards.
    delete this;
    return 0;
}

int CRecordingMerger::GetVersion() {
    return 1;
}

int CRecordingMerger::AddPolygon(const int32_t* pWords, int32_t nCount) {
    // Asked first so that the block is not walked to build a line nobody stores.
    if (CTestLog::IsEnabled()) {
        CTestLog::Write(AddPolygonLine(pWords, nCount));
    }
    // Negative counts have to be refused before the cast to size_t below, which would turn -1 into
    // a huge length.
    if ((m_bRejectSize && nCount == m_nRejectSize) || nCount < 0 || (nCount > 0 && !pWords)) {
        return 0;
    }
    // When Merge is going to return null or throw, the block is accepted without being stored,
    // since Merge leaves before it reads any.
    if (KeepsBlocks() && !m_blocks.Append(pWords, static_cast<size_t>(nCount))) {
        return 0;
    }
    return 1;
}

int CRecordingMerger::SetSettings(const MergeSettings* pSettings) {
    if (!pSettings) {
        CTestLog::Write("SetSettings null");
        return 0;
    }
    const MergeSettings& s = *pSettings;
    CTestLog::Write("SetSettings " + std::to_string(s.S1) + " " + std::to_string(s.S2) + " " +
                    std::to_string(s.S3) + " " + std::to_string(s.S4) + " " + std::to_string(s.S5) + " " +
                    std::to_string(s.S6) + " " + std::to_string(s.S7));
    return 1;
}

DBD_GeomHdr* CRecordingMerger::Merge(int32_t nOperation, int32_t nParameter) {
    CTestLog::Write("Merge " + std::to_string(nOperation) + " " + std::to_string(nParameter));
    // These answers leave before the first record is created, so there is no chain to free.
    switch (m_eResult) {
    case EResult::Null:
        return nullptr;
    case EResult::Throw:
        // An int, so a handler for std::exception does not catch it.
        throw 1;
    case EResult::ThrowStd:
        throw std::runtime_error("recording engine asked to throw");
    default:
        break;
    }
    DBD_GeomHdr* pFirst = nullptr;
    DBD_GeomHdr* pLast = nullptr;
    const auto append = [&](DBD_GeomHdr* pRecord) {
        if (pLast) {
            pLast->SetNext(pRecord);
        } else {
            pFirst = pRecord;
        }
        pLast = pRecord;
    };
    try {
        if (m_eResult == EResult::EmptyFirst) {
            DBD_GeomHdr* pEmpty = DBD_GeomHdr::Create(m_pDatabase);
            if (!pEmpty) {
                throw std::bad_alloc();
            }
            append(pEmpty);
        }
        m_blocks.ForEach([&](const int32_t* pWords, size_t nCount) {
            // A block that does not decode is left out and the merge goes on. If none decodes and
            // no empty record was asked for, the result is null.
            if (DBD_GeomHdr* pRecord = DecodeRecord(m_pDatabase, pWords, nCount)) {
                append(pRecord);
            }
        });
    } catch (...) {
        // Each record is linked as soon as it is finished, so pFirst reaches all of them. A record
        // whose Reserve failed has already been deleted by DecodeRecord.
        FreeChain(pFirst);
        throw;
    }
    return pFirst;
}

int CRecordingMerger::Reset() {
    m_blocks.Clear();
    return 1;
}

IMerger* CreateIMerger(SDB_Database* pDatabase, CamCallBack* pCallBack, int nFlags) {
    // Has to come before the first Write, or the line would go to the path read for an earlier
    // engine.
    CTestLog::Refresh();
    CTestLog::Write(std::string("CreateIMerger database=") + (pDatabase ? "set" : "null") +
                    " callback=" + (pCallBack ? "set" : "null") + " flags=" + std::to_string(nFlags));
    return new (std::nothrow) CRecordingMerger(pDatabase);
}

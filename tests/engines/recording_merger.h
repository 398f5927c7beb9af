// The engine of the recording Tessaline.dll, for the worker's tests: it
// logs every call and answers as TESTENGINE_RESULT and TESTENGINE_REJECT
// ask (see docs/merge-engine.md).
#pragma once

#include <cstdint>

#include "block_store.h"
#include "tessaline/imerger.h"

class CRecordingMerger final : public IMerger {
  public:
    enum class EResult { Passthrough, Null, Throw, ThrowStd, EmptyFirst };

    explicit CRecordingMerger(SDB_Database* pDatabase);

    int Release() override;
    int GetVersion() override;
    int AddPolygon(const int32_t* pWords, int32_t nCount) override;
    int SetSettings(const MergeSettings* pSettings) override;
    DBD_GeomHdr* Merge(int32_t nOperation, int32_t nParameter) override;
    int Reset() override;

    static EResult ParseResult(const char* pszValue);

  private:
    ~CRecordingMerger() = default;

    bool KeepsBlocks() const { return m_eResult == EResult::Passthrough || m_eResult == EResult::EmptyFirst; }

    SDB_Database* m_pDatabase;
    EResult m_eResult;
    bool m_bRejectSize;
    int32_t m_nRejectSize;
    CBlockStore m_blocks;
};

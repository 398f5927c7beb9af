// The IMerger the library hands out: validates and keeps the input blocks,
// runs the boolean engine on Merge and turns its rings into records.
#pragma once

#include <cstdint>

#include "merge_engine.h"
#include "tessaline/imerger.h"

class CMerger final : public IMerger {
  public:
    explicit CMerger(SDB_Database* pDatabase);

    int Release() override;
    int GetVersion() override;
    int AddPolygon(const int32_t* pWords, int32_t nCount) override;
    int SetSettings(const MergeSettings* pSettings) override;
    DBD_GeomHdr* Merge(int32_t nOperation, int32_t nParameter) override;
    int Reset() override;

  private:
    ~CMerger() = default;

    SDB_Database* m_pDatabase;
    tessaline::CMergeEngine m_engine;
};

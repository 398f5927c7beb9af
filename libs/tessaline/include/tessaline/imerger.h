// Tessaline's merge engine interface, its settings record and the call
// that makes an engine.
#pragma once

#include <cstdint>

#include "tessaline/tessaline_api.h"

class CamCallBack;
class DBD_GeomHdr;
class SDB_Database;

struct MergeSettings {
    int32_t S1;
    int32_t S2;
    int32_t S3;
    int32_t S4;
    int32_t S5;
    int32_t S6;
    int32_t S7;
};

// The polygon merge engine. Only Merge may throw.
class IMerger {
  public:
    virtual int Release() = 0;
    virtual int GetVersion() = 0;
    virtual int AddPolygon(const int32_t* pWords, int32_t nCount) = 0;
    virtual int SetSettings(const MergeSettings* pSettings) = 0;
    virtual DBD_GeomHdr* Merge(int32_t nOperation, int32_t nParameter) = 0;
    virtual int Reset() = 0;

  protected:
    ~IMerger() = default;
};

TESSALINE_API IMerger* CreateIMerger(SDB_Database* pDatabase, CamCallBack* pCallBack, int nFlags);

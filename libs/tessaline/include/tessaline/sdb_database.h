// Tessaline's geometry database, owner of the records made on it, and its
// controller parts.
#pragma once

#include "tessaline/tessaline_api.h"

class SDB_Database;
class DBD_GeomHdr;

// Controller parts of the geometry database. Each can hand out the database
// it belongs to, so code holding only a part reaches the whole object.
class TESSALINE_API SDB_GeomController {
  public:
    virtual ~SDB_GeomController();
    virtual SDB_Database* GetDatabase() = 0;
};

class TESSALINE_API SDB_LayerController {
  public:
    virtual ~SDB_LayerController();
    virtual SDB_Database* GetDatabase() = 0;
};

// The geometry database: owner of the geometry records made on it.
class TESSALINE_API SDB_Database : public SDB_GeomController, public SDB_LayerController {
  public:
    SDB_Database(int nBucketBits, int nOwnsRecords);
    ~SDB_Database() override;

    SDB_Database(const SDB_Database&) = delete;
    SDB_Database& operator=(const SDB_Database&) = delete;

    SDB_Database* GetDatabase() override;

    int GetBucketBits() const;
    int GetOwnsRecords() const;
    // Records made on this database and not yet deleted.
    long long GetLiveRecords() const;

  private:
    friend class DBD_GeomHdr;
    int m_nBucketBits;
    int m_nOwnsRecords;
    long long m_nLiveRecords;
    // Live records, so that a database owning its records can free the ones
    // left behind when it goes.
    DBD_GeomHdr* m_pFirstRecord;
};

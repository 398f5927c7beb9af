#include "tessaline/sdb_database.h"

#include "library_events.h"
#include "tessaline/geometry.h"

SDB_GeomController::~SDB_GeomController() = default;

SDB_LayerController::~SDB_LayerController() = default;

SDB_Database::SDB_Database(int nBucketBits, int nOwnsRecords)
    : m_nBucketBits(nBucketBits), m_nOwnsRecords(nOwnsRecords), m_nLiveRecords(0), m_pFirstRecord(nullptr) {
    tessaline::OnDatabaseCreated(nBucketBits, nOwnsRecords);
}

SDB_Database::~SDB_Database() {
    tessaline::OnDatabaseDestroyed(m_nLiveRecords);
    // A database that owns its records frees those its user left behind;
    // otherwise they are merely detached so a late Delete stays harmless.
    while (m_pFirstRecord) {
        DBD_GeomHdr* pRecord = m_pFirstRecord;
        if (m_nOwnsRecords) {
            delete pRecord;
        } else {
            pRecord->Detach();
        }
    }
}

SDB_Database* SDB_Database::GetDatabase() {
    return this;
}

int SDB_Database::GetBucketBits() const {
    return m_nBucketBits;
}

int SDB_Database::GetOwnsRecords() const {
    return m_nOwnsRecords;
}

long long SDB_Database::GetLiveRecords() const {
    return m_nLiveRecords;
}

/*
 * Keeps each record on its database's doubly linked list of live records: the constructor pushes
 * it at the front and the destructor unlinks it through Detach. The m_pNext chain is separate;
 * callers set it, and deleting a record neither follows nor repairs it.
 */
#include "tessaline/geometry.h"

#include <new>

#include "library_events.h"
#include "tessaline/sdb_database.h"

DBD_GeomHdr* DBD_GeomHdr::Create(SDB_Database* pDatabase) {
    return new (std::nothrow) DBD_GeomHdr(pDatabase);
}

DBD_GeomHdr::DBD_GeomHdr(SDB_Database* pDatabase)
    : m_pDatabase(pDatabase), m_pNext(nullptr), m_pPrevLive(nullptr), m_pNextLive(nullptr) {
    if (m_pDatabase) {
        m_pNextLive = m_pDatabase->m_pFirstRecord;
        if (m_pNextLive) {
            m_pNextLive->m_pPrevLive = this;
        }
        m_pDatabase->m_pFirstRecord = this;
        ++m_pDatabase->m_nLiveRecords;
    }
}

DBD_GeomHdr::~DBD_GeomHdr() {
    Detach();
}

void DBD_GeomHdr::Detach() {
    // Holds for a record made without a database and after an earlier Detach, so a second call
    // cannot lower the count twice.
    if (!m_pDatabase) {
        return;
    }
    if (m_pPrevLive) {
        m_pPrevLive->m_pNextLive = m_pNextLive;
    } else {
        m_pDatabase->m_pFirstRecord = m_pNextLive;
    }
    if (m_pNextLive) {
        m_pNextLive->m_pPrevLive = m_pPrevLive;
    }
    --m_pDatabase->m_nLiveRecords;
    m_pDatabase = nullptr;
    m_pPrevLive = nullptr;
    m_pNextLive = nullptr;
}

void DBD_GeomHdr::Delete() {
    tessaline::OnRecordDeleted();
    delete this;
}

DBD_GeomHdr* DBD_GeomHdr::GetNext() const {
    return m_pNext;
}

void DBD_GeomHdr::SetNext(DBD_GeomHdr* pNext) {
    m_pNext = pNext;
}

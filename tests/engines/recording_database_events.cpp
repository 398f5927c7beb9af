// The database hooks of the recording Tessaline.dll: one log line each.
#include "library_events.h"

#include <string>

#include "test_log.h"

namespace tessaline {

void OnDatabaseCreated(int nBucketBits, int nOwnsRecords) {
    CTestLog::Refresh();
    CTestLog::Write("SDB_Database " + std::to_string(nBucketBits) + " " + std::to_string(nOwnsRecords));
}

void OnDatabaseDestroyed(long long nLiveRecords) {
    CTestLog::Write("~SDB_Database live=" + std::to_string(nLiveRecords));
}

void OnRecordDeleted() {
    if (CTestLog::IsEnabled()) {
        CTestLog::Write("Delete");
    }
}

} // namespace tessaline

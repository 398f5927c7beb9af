// Points where a build of the library may observe the database's life.
// The shipped library does nothing here; a test build records the calls.
#pragma once

namespace tessaline {

void OnDatabaseCreated(int nBucketBits, int nOwnsRecords);
void OnDatabaseDestroyed(long long nLiveRecords);
void OnRecordDeleted();

} // namespace tessaline

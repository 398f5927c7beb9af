/*
 * Gives the database hooks empty bodies, so calling them has no effect.
 */
#include "library_events.h"

namespace tessaline {

void OnDatabaseCreated(int, int) {}
void OnDatabaseDestroyed(long long) {}
void OnRecordDeleted() {}

} // namespace tessaline

// Keeps a fuzzer to the core it runs on. Coverage-instrumented code run by
// several threads at once is slow out of all proportion: every thread bumps
// the same counters, and their cache lines go back and forth between the
// cores. The merge engine then makes one part per core it may use, and
// parts asked for by number take turns on the one core.
#pragma once

#include <sched.h>

inline void KeepToOneCore() {
    const int nCore = sched_getcpu();
    if (nCore < 0)
        return;
    cpu_set_t set;
    CPU_ZERO(&set);
    CPU_SET(nCore, &set);
    sched_setaffinity(0, sizeof(set), &set);
}

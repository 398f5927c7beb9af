// The zip tests' thread count on Linux: one entry per thread under
// /proc/self/task.
#include <dirent.h>

#include <thread>

#include "test_support.h"

namespace {

// ThreadSanitizer starts a thread of its own with the first thread a program
// creates; one short thread at start-up makes it part of every count.
const bool g_bRuntimeThreadsStarted = [] {
    std::thread([] {}).join();
    return true;
}();

} // namespace

int CountProcessThreads() {
    DIR* pDir = opendir("/proc/self/task");
    if (pDir == nullptr)
        return -1;
    int nCount = 0;
    while (const dirent* pEntry = readdir(pDir))
        if (pEntry->d_name[0] != '.')
            ++nCount;
    closedir(pDir);
    return nCount;
}

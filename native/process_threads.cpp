// The zip tests' thread count on Linux: one entry per thread under
// /proc/self/task.
#include <dirent.h>

#include "test_support.h"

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

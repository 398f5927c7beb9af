// The native build has no named pipes: the transport runs there only over a
// platform its tests and fuzzers hand in. Reaching this one means something
// asked for the worker's own transport (Corvane::ProcessInstance), so it ends
// the program loudly.
#include <cstdio>
#include <cstdlib>

#include "pipe_platform.h"

CPipePlatform& GetWin32PipePlatform() {
    std::fputs("native build: no Win32 pipe platform; Corvane::ProcessInstance is for the worker only\n",
               stderr);
    std::abort();
}

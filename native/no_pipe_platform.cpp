// The native build has no named pipes: the transport runs there only over a
// platform its tests and fuzzers hand in. Reaching the default one means a
// caller forgot to, so it ends the program loudly.
#include <cstdio>
#include <cstdlib>

#include "pipe_platform.h"

CPipePlatform& GetWin32PipePlatform() {
    std::fputs("native build: no Win32 pipe platform; call Corvane::SetPlatform first\n", stderr);
    std::abort();
}

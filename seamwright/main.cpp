#include <windows.h>

#include "corvane.h"
#include "merge_driver.h"

// No window: the worker talks to the host only through its pipes.
int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
    // The whole command line is the pipe base name, quotes and all.
    CMergeDriver driver(::GetCommandLineA(), Corvane::ProcessInstance());
    return driver.Run();
}

// A library that the tests load by name from different folders.
#include <windows.h>

extern "C" __declspec(dllexport) int WINAPI ProbeAnswer() {
    return 42;
}

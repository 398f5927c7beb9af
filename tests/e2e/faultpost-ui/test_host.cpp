// A host program for the tests: when started, it records how it was started
// (its command line and its own path) into the file named by
// FAULTPOST_TEST_HOST_RECORD, and ends.

#include "record_file.h"

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
    char szPath[MAX_PATH] = {};
    ::GetModuleFileNameA(nullptr, szPath, MAX_PATH);
    AppendRecord("FAULTPOST_TEST_HOST_RECORD",
                 std::string("started ") + szPath + " | " + ::GetCommandLineA());
    return 0;
}

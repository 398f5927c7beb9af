// A stand-in ZIPu.dll for tests of callers: it records each PZ_ call with its
// arguments and answers PZ_Add with a chosen result.
#pragma once

#if defined(ZIPU_BUILD)
#define ZIPU_RECORDER_API __declspec(dllexport)
#else
#define ZIPU_RECORDER_API __declspec(dllimport)
#endif

extern "C" {
// One line per call, "PZ_Name(argument)"; texts as UTF-8, null as "<null>".
ZIPU_RECORDER_API const char* ZipuRecorderLog();
ZIPU_RECORDER_API void ZipuRecorderReset(int nAddResult);
}

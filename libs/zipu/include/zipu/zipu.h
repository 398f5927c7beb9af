// ZIPu: packs a folder into a zip archive. One set of settings lives in the
// library for the whole process; each setter changes it for the next PZ_Add.
// Texts are terminated UTF-8 strings; the library copies every text it is
// given, so the caller may free its buffer as soon as a call returns.
#pragma once

#if defined(_WIN32)
#if defined(ZIPU_BUILD)
#define ZIPU_API __declspec(dllexport)
#else
#define ZIPU_API __declspec(dllimport)
#endif
#else
#define ZIPU_API
#endif

// Results of the PZ_ functions (the setters return PZ_OK or PZ_ERR_ARGUMENT).
#define PZ_OK 0
#define PZ_ERR_ARGUMENT 1 // a text that is not valid UTF-8, or out of memory while copying it
#define PZ_ERR_SETTINGS 2 // no archive path, no source folder or no file pattern
#define PZ_ERR_SOURCE 3   // the source folder is missing or could not be listed
#define PZ_ERR_NOTHING 4  // nothing in the source folder matched
#define PZ_ERR_CREATE 5   // the archive file could not be created
#define PZ_ERR_PACK 6     // a read, compression or write failed; the archive was removed
#define PZ_ERR_INTERNAL 7 // unexpected failure; the archive was removed

#ifdef __cplusplus
extern "C" {
#endif

// Path of the archive to write. Null or "" clears it, and PZ_Add then fails
// without writing anything. An existing file of that name is replaced.
ZIPU_API int PZ_SetZipFileName(const char* pszPath);

// 0 stores, 1 to 9 deflate (9 = smallest); below 0 means 6, above 9 means 9.
ZIPU_API int PZ_SetCompressionLevel(int nLevel);

// Switches: 1 for on, 0 for off (any nonzero value is on).
ZIPU_API int PZ_SetRecurseSubDirectories(int bRecurse);
// Subfolders that match a file pattern get entries of their own
// ("name/", so "*" keeps empty folders); needs recursion and stored paths.
ZIPU_API int PZ_SetIncludeDirectoryEntries(int bInclude);
// Entries are named by their path relative to the source folder, else by file
// name only (names from different subfolders may then repeat).
ZIPU_API int PZ_SetStorePaths(int bStore);

// Adds one file pattern ("*", "*.txt", "a?c.log", or "sub/*.log" to match
// the relative path). The list is used by the next PZ_Add and then emptied.
ZIPU_API int PZ_AddFilesToProcess(const char* pszSpec);

// Folder whose files are packed; entry names are relative to it. Null or ""
// clears it, and PZ_Add then fails without writing anything.
ZIPU_API int PZ_SetSourceDirectory(const char* pszPath);

// Worker threads for compression: 0 (the default) means one per hardware thread.
ZIPU_API int PZ_SetThreadCount(int nThreads);

// Size in bytes of the pieces that are compressed in parallel; 0 means the
// default (1 MiB). Clamped to 1 KiB .. 1 GiB. For tests and benchmarks.
ZIPU_API int PZ_SetChunkSize(int nBytes);

// Writes the archive. Returns PZ_OK, or one of the PZ_ERR_ codes. A failure
// leaves nothing of its own behind: an archive it had begun is deleted.
ZIPU_API int PZ_Add(void);

#ifdef __cplusplus
}
#endif

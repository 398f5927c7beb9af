/*
 * Appends one line of text per PZ_ call to a shared log string and touches no file or archive.
 * PZ_Add answers with the result handed to the latest ZipuRecorderReset, or PZ_OK before the first
 * one; the other PZ_ functions answer PZ_OK. The log and that result are plain globals without a
 * lock, and the log grows until the next reset, so a test resets before the calls it wants to
 * check.
 */
#include "zipu_recorder.h"

#include "zipu/zipu.h"

#include <string>

namespace {

std::string g_strLog;
int g_nAddResult = PZ_OK;

int Record(const char* pszName, const std::string& strArgument) {
    g_strLog += std::string(pszName) + "(" + strArgument + ")\n";
    return PZ_OK;
}

std::string Text(const char* psz) {
    // Copied at once: the caller may free the buffer right after the call.
    return psz ? "\"" + std::string(psz) + "\"" : "<null>";
}

} // namespace

extern "C" {

const char* ZipuRecorderLog() {
    // The pointer is good only until the next recorded call or reset changes the string.
    return g_strLog.c_str();
}

void ZipuRecorderReset(int nAddResult) {
    g_strLog.clear();
    g_nAddResult = nAddResult;
}

int PZ_SetZipFileName(const char* pszPath) {
    return Record("PZ_SetZipFileName", Text(pszPath));
}
int PZ_SetCompressionLevel(int n) {
    return Record("PZ_SetCompressionLevel", std::to_string(n));
}
int PZ_SetRecurseSubDirectories(int n) {
    return Record("PZ_SetRecurseSubDirectories", std::to_string(n));
}
int PZ_SetIncludeDirectoryEntries(int n) {
    return Record("PZ_SetIncludeDirectoryEntries", std::to_string(n));
}
int PZ_SetStorePaths(int n) {
    return Record("PZ_SetStorePaths", std::to_string(n));
}
int PZ_AddFilesToProcess(const char* pszSpec) {
    return Record("PZ_AddFilesToProcess", Text(pszSpec));
}
int PZ_SetSourceDirectory(const char* pszPath) {
    return Record("PZ_SetSourceDirectory", Text(pszPath));
}
int PZ_SetThreadCount(int n) {
    return Record("PZ_SetThreadCount", std::to_string(n));
}
int PZ_SetChunkSize(int n) {
    return Record("PZ_SetChunkSize", std::to_string(n));
}

int PZ_Add(void) {
    Record("PZ_Add", "");
    return g_nAddResult;
}

} // extern "C"

/*
 * Gives each staged copy its own name from a per-name counter and, when supplied, a test for names
 * already taken.
 */
#include "report/staged_names.h"

#include "paths/path_parts.h"

std::wstring CStagedNames::Numbered(const std::wstring& strFileName, int n) {
    return StemOfPath(strFileName) + L"(" + std::to_wstring(n) + L")" + ExtensionOfPath(strFileName);
}

namespace {
// A folder cannot plausibly hold this many copies of one name.
const int kMaxTries = 100000;
} // namespace

std::wstring CStagedNames::Take(const std::wstring& strFileName, const TakenTest& isTaken) {
    int& nUses = m_mapUses[strFileName];
    int n = nUses;
    std::wstring strName = n > 0 ? Numbered(strFileName, n) : strFileName;
    for (int nTries = 0; isTaken && isTaken(strName); ++nTries) {
        if (nTries == kMaxTries)
            return std::wstring();
        strName = Numbered(strFileName, ++n);
    }
    // With "a.txt" and "a(1).txt" taken, the first call returns "a(2).txt" and stores 3, where the
    // next call for "a.txt" starts.
    nUses = n + 1;
    return strName;
}

#include "report/staged_names.h"

std::wstring FileNamePart(const std::wstring& strPath) {
    const size_t nSeparator = strPath.find_last_of(L"\\/");
    if (nSeparator != std::wstring::npos)
        return strPath.substr(nSeparator + 1);
    if (strPath.size() >= 2 && strPath[1] == L':')
        return strPath.substr(2);
    return strPath;
}

std::wstring ExtensionOf(const std::wstring& strFileName) {
    const size_t nDot = strFileName.rfind(L'.');
    return nDot == std::wstring::npos ? std::wstring() : strFileName.substr(nDot);
}

std::wstring CStagedNames::Numbered(const std::wstring& strFileName, int n) {
    const std::wstring strExtension = ExtensionOf(strFileName);
    const std::wstring strStem = strFileName.substr(0, strFileName.size() - strExtension.size());
    return strStem + L"(" + std::to_wstring(n) + L")" + strExtension;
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
    nUses = n + 1;
    return strName;
}

/*
 * Loads string resources and fills placeholders in text. FormatInserts takes numbered marks, so a
 * translation can reorder or repeat them; FormatTextInserts takes %s marks in sequence. Both make
 * one pass and do not scan inserted text again.
 */
#include "framework/text_format.h"

#include "framework/win_app.h"

#include <vector>

std::wstring LoadStringResource(UINT nId) {
    const wchar_t* pText = nullptr;
    // A zero buffer size asks for a pointer to the resource text itself.
    int nLength = ::LoadStringW(GetResourceHandle(), nId, reinterpret_cast<LPWSTR>(&pText), 0);
    if (nLength <= 0 || !pText)
        return std::wstring();
    // Resource strings carry no terminating zero, so the length must bound the copy.
    return std::wstring(pText, static_cast<size_t>(nLength));
}

std::wstring FormatInserts(const std::wstring& strFormat, std::initializer_list<std::wstring> inserts) {
    // Pointers give access by index without copying; the strings live until the call ends.
    std::vector<const std::wstring*> arrInserts;
    for (const std::wstring& strInsert : inserts)
        arrInserts.push_back(&strInsert);

    std::wstring strResult;
    strResult.reserve(strFormat.size());
    for (size_t i = 0; i < strFormat.size(); ++i) {
        wchar_t ch = strFormat[i];
        if (ch == L'%' && i + 1 < strFormat.size() && strFormat[i + 1] >= L'1' && strFormat[i + 1] <= L'9') {
            size_t nIndex = static_cast<size_t>(strFormat[i + 1] - L'1');
            // A number without an insert stays as written: "%2-%1-%3" with "a" and "b" gives
            // "b-a-%3".
            if (nIndex < arrInserts.size()) {
                strResult += *arrInserts[nIndex];
                ++i;
                continue;
            }
        }
        strResult += ch;
    }
    return strResult;
}

std::wstring FormatTextInserts(const std::wstring& strFormat, std::initializer_list<std::wstring> inserts) {
    auto itInsert = inserts.begin();
    std::wstring strResult;
    strResult.reserve(strFormat.size());
    for (size_t i = 0; i < strFormat.size(); ++i) {
        wchar_t ch = strFormat[i];
        if (ch == L'%' && i + 1 < strFormat.size()) {
            if (strFormat[i + 1] == L's') {
                // A %s beyond the last insert vanishes: "%s/%s 5%%" with just "a" gives "a/ 5%".
                if (itInsert != inserts.end())
                    strResult += *itInsert++;
                ++i;
                continue;
            }
            if (strFormat[i + 1] == L'%') {
                strResult += L'%';
                ++i;
                continue;
            }
        }
        strResult += ch;
    }
    return strResult;
}

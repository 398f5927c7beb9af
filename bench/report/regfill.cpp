// Fills (or removes) a registry key for the export benchmark: a given number
// of values of every type, spread over the key and a number of subkeys.
//
//   fp-bench-regfill create SUBKEY_OF_HKCU VALUES SUBKEYS
//   fp-bench-regfill delete SUBKEY_OF_HKCU

#include "handles/unique_handle.h"

#include <shellapi.h>

#include <cstdio>
#include <cwchar>
#include <string>
#include <vector>

namespace {

// Opens the key if it exists and creates missing parents on the way. A failure gives an empty
// handle, which callers test for.
UniqueRegKey CreateKey(HKEY hParent, const std::wstring& strPath) {
    HKEY hKey = nullptr;
    if (RegCreateKeyExW(hParent, strPath.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &hKey, nullptr) !=
        ERROR_SUCCESS)
        return UniqueRegKey();
    return UniqueRegKey(hKey);
}

// nSize counts bytes, not characters, and for string types has to include the terminating null.
bool SetValue(HKEY hKey, const std::wstring& strName, DWORD dwType, const void* pData, size_t nSize) {
    return RegSetValueExW(hKey, strName.c_str(), 0, dwType, static_cast<const BYTE*>(pData),
                          static_cast<DWORD>(nSize)) == ERROR_SUCCESS;
}

// Value n of a key: the type cycles through the usual kinds.
bool FillValue(HKEY hKey, unsigned n) {
    const std::wstring strName = L"Value" + std::to_wstring(n);
    // For example, n = 11 gives 11 % 8 = 3 and so a REG_DWORD. Eight values in a row cover all the
    // cases.
    switch (n % 8) {
    case 0: {
        const std::wstring str = L"C:\\Program Files\\Brenvar\\layer " + std::to_wstring(n) + L" \"top\"";
        return SetValue(hKey, strName, REG_SZ, str.c_str(), (str.size() + 1) * 2);
    }
    case 1: {
        const std::wstring str = L"%ProgramData%\\Brenvar\\cache\\" + std::to_wstring(n);
        return SetValue(hKey, strName, REG_EXPAND_SZ, str.c_str(), (str.size() + 1) * 2);
    }
    case 2: {
        // The explicit length keeps the embedded nulls, where a plain pointer would stop after
        // "first". It is 6 + 7 + 6 = 19 with both nulls and the space. The two nulls at the end
        // close the last string and then the list.
        const std::wstring str = std::wstring(L"first\0second\0"
                                              L"entry ",
                                              19) +
                                 std::to_wstring(n) + std::wstring(2, L'\0');
        // The terminators are already part of the string, so nothing is added to its size.
        return SetValue(hKey, strName, REG_MULTI_SZ, str.data(), str.size() * 2);
    }
    case 3: {
        // Unsigned arithmetic wraps modulo 2^32, so neighbouring values lie far apart: n = 3
        // stores 3668339987.
        const DWORD dw = n * 2654435761u;
        return SetValue(hKey, strName, REG_DWORD, &dw, sizeof(dw));
    }
    case 4: {
        // The product is formed in 64 bits and wraps modulo 2^64.
        const unsigned long long qw = n * 11400714819323198485ull;
        return SetValue(hKey, strName, REG_QWORD, &qw, sizeof(qw));
    }
    case 5: {
        std::vector<BYTE> vec(64);
        // The cast keeps the low eight bits: for n = 5 the bytes start 155, 162, and byte 15 is
        // 260 - 256 = 4.
        for (size_t i = 0; i < vec.size(); ++i)
            vec[i] = static_cast<BYTE>(n * 31 + i * 7);
        return SetValue(hKey, strName, REG_BINARY, vec.data(), vec.size());
    }
    case 6:
        return SetValue(hKey, strName, REG_NONE, "\x01\x02\x03", 3);
    default: {
        const std::wstring str = L"Recent file " + std::to_wstring(n) + L".odb";
        return SetValue(hKey, strName, REG_SZ, str.c_str(), (str.size() + 1) * 2);
    }
    }
}

} // namespace

int main() {
    int nArgs = 0;
    UniqueHandle<LocalMemoryTraits<wchar_t**>> argv(CommandLineToArgvW(GetCommandLineW(), &nArgs));
    // The count includes the program name, so 3 stands for a mode and a key path. Creating needs
    // 5.
    if (!argv || nArgs < 3)
        return 2;
    const std::wstring strMode = argv.get()[1], strPath = argv.get()[2];
    if (strMode == L"delete")
        return RegDeleteTreeW(HKEY_CURRENT_USER, strPath.c_str()) == ERROR_SUCCESS ? 0 : 1;
    if (strMode != L"create" || nArgs < 5)
        return 2;
    const unsigned nValues = static_cast<unsigned>(_wtoi(argv.get()[3]));
    const unsigned nSubKeys = static_cast<unsigned>(_wtoi(argv.get()[4]));

    UniqueRegKey hRoot = CreateKey(HKEY_CURRENT_USER, strPath);
    if (!hRoot)
        return 1;
    std::vector<UniqueRegKey> vecKeys;
    // i = 10 makes Group1 and i = 13 makes Group1\Item13. The handles stay open in vecKeys for the
    // loop that writes the values.
    for (unsigned i = 0; i < nSubKeys; ++i) {
        // Some nesting: every tenth key holds the next nine.
        const std::wstring strSub =
            L"Group" + std::to_wstring(i / 10) + (i % 10 ? L"\\Item" + std::to_wstring(i) : L"");
        vecKeys.push_back(CreateKey(hRoot.get(), strSub));
        if (!vecKeys.back())
            return 1;
    }
    for (unsigned n = 0; n < nValues; ++n) {
        // One slot more than there are subkeys, the last being the root. With 3 subkeys, values 0
        // to 2 go to the subkeys and value 3 to the root; with none, all go to the root.
        const unsigned nKey = n % (nSubKeys + 1);
        if (!FillValue(nKey == nSubKeys ? hRoot.get() : vecKeys[nKey].get(), n))
            return 1;
    }
    printf("created %u values in %u subkeys\n", nValues, nSubKeys);
    return 0;
}

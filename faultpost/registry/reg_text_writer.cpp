#include "registry/reg_text_writer.h"

#include <algorithm>
#include <vector>

namespace {

const char16_t kHexDigits[] = u"0123456789abcdef";

bool WriteLiteral(IOutputSink& file, const char16_t* pszText) {
    return WriteText(file, pszText, std::char_traits<char16_t>::length(pszText));
}

void AppendHexByte(std::u16string& strOut, uint8_t nByte) {
    strOut += kHexDigits[nByte >> 4];
    strOut += kHexDigits[nByte & 0x0f];
}

// Bytes as "xx,xx,...", continued with a backslash line after the byte with
// index 25, 50, 75 ... unless it is the last one.
bool WriteByteList(IOutputSink& file, const uint8_t* pData, size_t nCount) {
    std::u16string strOut;
    strOut.reserve(nCount * 3 + (nCount / 25) * 5);
    for (size_t i = 0; i < nCount; ++i) {
        AppendHexByte(strOut, pData[i]);
        if (i + 1 < nCount) {
            strOut += u',';
            if (i >= 25 && (i - 25) % 25 == 0)
                strOut += u"\\\r\n  ";
        }
    }
    return WriteText(file, strOut);
}

void AppendEscaped(std::u16string& strOut, char16_t ch) {
    if (ch == u'\\' || ch == u'"')
        strOut += u'\\';
    strOut += ch;
}

// The string's 16-bit units without the terminating zero.
size_t StringUnits(const uint8_t* pData, size_t nCount) {
    size_t nUnits = nCount / 2;
    if (nUnits && pData[2 * nUnits - 2] == 0 && pData[2 * nUnits - 1] == 0)
        --nUnits;
    return nUnits;
}

// A CR, LF or zero inside the string would end its line for a reader; such
// data go out as a typed byte list, which re-imports to the same bytes.
bool FitsStringLine(const uint8_t* pData, size_t nCount) {
    const size_t nUnits = StringUnits(pData, nCount);
    for (size_t i = 0; i < nUnits; ++i) {
        const char16_t ch = static_cast<char16_t>(pData[2 * i] | (pData[2 * i + 1] << 8));
        if (ch == u'\r' || ch == u'\n' || ch == 0)
            return false;
    }
    return true;
}

// String data as 16-bit units without the terminating zero, backslashes and
// double quotes escaped. Fewer than two bytes give an empty string.
bool WriteStringData(IOutputSink& file, const uint8_t* pData, size_t nCount) {
    const size_t nUnits = StringUnits(pData, nCount);
    std::u16string strRun;
    strRun.reserve(nUnits + 8);
    for (size_t i = 0; i < nUnits; ++i)
        AppendEscaped(strRun, static_cast<char16_t>(pData[2 * i] | (pData[2 * i + 1] << 8)));
    strRun += u'"';
    return WriteText(file, strRun);
}

} // namespace

bool WriteText(IOutputSink& file, const char16_t* pszText, size_t nLength) {
    uint8_t abChunk[1024];
    while (nLength) {
        const size_t nTake = std::min(nLength, sizeof(abChunk) / 2);
        for (size_t i = 0; i < nTake; ++i) {
            abChunk[2 * i] = static_cast<uint8_t>(pszText[i] & 0xff);
            abChunk[2 * i + 1] = static_cast<uint8_t>(pszText[i] >> 8);
        }
        if (!file.Write(abChunk, nTake * 2))
            return false;
        pszText += nTake;
        nLength -= nTake;
    }
    return true;
}

bool WriteText(IOutputSink& file, const std::u16string& strText) {
    return WriteText(file, strText.data(), strText.size());
}

bool WriteValue(IOutputSink& file, const std::u16string& strName, uint32_t nType, const uint8_t* pData,
                size_t nCount) {
    if (!pData)
        nCount = 0;
    // Names are escaped like string data: a quote or backslash in a name
    // would otherwise end it early or read as an escape on import.
    std::u16string strQuoted = u"\"";
    for (char16_t ch : strName)
        AppendEscaped(strQuoted, ch);
    if (!WriteText(file, strQuoted))
        return false;

    bool bOk = false;
    if (nType == eRegSz && FitsStringLine(pData, nCount)) {
        bOk = WriteLiteral(file, u"\"=\"") && WriteStringData(file, pData, nCount);
    } else if (nType == eRegBinary) {
        bOk = WriteLiteral(file, u"\"=hex:") && WriteByteList(file, pData, nCount);
    } else if (nType == eRegDword && nCount == 4) {
        std::u16string strDigits;
        for (size_t i = nCount; i-- > 0;)
            AppendHexByte(strDigits, pData[i]);
        bOk = WriteLiteral(file, u"\"=dword:") && WriteText(file, strDigits);
    } else {
        // Every other type, an expandable string, a string that does not fit
        // one line and a dword of odd size included, as its bytes, so that the
        // type survives an import.
        std::u16string strPrefix = u"\"=hex(";
        std::u16string strType;
        uint32_t n = nType;
        do {
            strType.insert(strType.begin(), kHexDigits[n & 0x0f]);
            n >>= 4;
        } while (n);
        strPrefix += strType + u"):";
        bOk = WriteText(file, strPrefix) && WriteByteList(file, pData, nCount);
    }
    return bOk && WriteLiteral(file, u"\r\n");
}

bool WriteKey(const std::u16string& strParentPath, IRegistryKey& parentKey, const std::u16string& strSubKey,
              IOutputSink& file) {
    std::unique_ptr<IRegistryKey> key = parentKey.OpenSubKey(strSubKey);
    if (!key)
        return false;
    SRegistryKeyInfo info;
    if (!key->QueryInfo(info))
        return false;

    // Made once per key, reused for all its values and subkeys.
    const uint32_t nNameCapacity = std::max(info.nMaxSubKeyName, info.nMaxValueName) + 1;
    const uint32_t nDataCapacity = info.nMaxValueData + 1;
    std::vector<char16_t> vecName(nNameCapacity);
    std::vector<uint8_t> vecData(nDataCapacity);

    const std::u16string strFullPath = strParentPath + u"\\" + strSubKey;
    if (!WriteLiteral(file, u"\r\n[") || !WriteText(file, strFullPath) || !WriteLiteral(file, u"]\r\n"))
        return false;

    bool bOk = true;
    for (uint32_t i = 0; i < info.nValues && bOk; ++i) {
        uint32_t nNameLength = 0, nType = 0, nDataSize = 0;
        // A value that changed since the query is passed over.
        if (!key->EnumValue(i, vecName.data(), nNameCapacity, nNameLength, nType, vecData.data(),
                            nDataCapacity, nDataSize))
            continue;
        nNameLength = std::min(nNameLength, nNameCapacity - 1);
        nDataSize = std::min(nDataSize, nDataCapacity);
        bOk = WriteValue(file, std::u16string(vecName.data(), nNameLength), nType, vecData.data(), nDataSize);
    }
    for (uint32_t i = 0; i < info.nSubKeys && bOk; ++i) {
        uint32_t nNameLength = 0;
        if (!key->EnumSubKey(i, vecName.data(), nNameCapacity, nNameLength))
            continue;
        nNameLength = std::min(nNameLength, nNameCapacity - 1);
        bOk = WriteKey(strFullPath, *key, std::u16string(vecName.data(), nNameLength), file);
    }
    return bOk;
}

bool WriteRegistryExport(IOutputSink& file, const std::u16string& strRootName, IRegistryKey& root,
                         const std::u16string& strSubKey) {
    bool bOk = false;
    try {
        bOk = WriteLiteral(file, u"REGEDIT4\r\n") && WriteKey(strRootName, root, strSubKey, file);
    } catch (...) {
        bOk = false;
    }
    return bOk && WriteLiteral(file, u"\r\n");
}

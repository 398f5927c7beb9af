// A registry made of plain data for the text writer's tests, with switches
// for what the real registry does only under load or with access rules: a
// key that cannot be opened or read, a value that changed after the query,
// an index that is gone, an exception from below.
#pragma once

#include "registry/output_sink.h"
#include "registry/registry_source.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <memory>
#include <new>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace fptest {

struct SScriptValue {
    std::u16string strName;
    uint32_t nType = eRegSz;
    std::vector<uint8_t> vecData;
    size_t nSizeAtQuery = 0; // nonzero: the size the query saw before the value grew
    bool bGone = false;      // its index fails to enumerate
    bool bThrows = false;    // enumerating it throws
};

struct SScriptKey {
    std::vector<SScriptValue> vecValues;
    std::vector<std::pair<std::u16string, std::shared_ptr<SScriptKey>>> vecSubKeys;
    bool bOpenFails = false;
    bool bQueryFails = false;
    std::set<uint32_t> setSubKeyIndexGone;

    SScriptKey& Value(std::u16string strName, uint32_t nType, std::vector<uint8_t> vecData) {
        SScriptValue value;
        value.strName = std::move(strName);
        value.nType = nType;
        value.vecData = std::move(vecData);
        vecValues.push_back(std::move(value));
        return *this;
    }
    SScriptKey& Sub(const std::u16string& strName) {
        vecSubKeys.emplace_back(strName, std::make_shared<SScriptKey>());
        return *vecSubKeys.back().second;
    }
};

// UTF-16LE bytes of a text, with the terminator when asked.
inline std::vector<uint8_t> Utf16Bytes(const std::u16string& strText, bool bTerminator = true) {
    std::vector<uint8_t> vecBytes;
    for (char16_t ch : strText) {
        vecBytes.push_back(static_cast<uint8_t>(ch & 0xff));
        vecBytes.push_back(static_cast<uint8_t>(ch >> 8));
    }
    if (bTerminator) {
        vecBytes.push_back(0);
        vecBytes.push_back(0);
    }
    return vecBytes;
}

class CScriptedKey : public IRegistryKey {
  public:
    explicit CScriptedKey(const SScriptKey& node) : m_node(node) {}

    std::unique_ptr<IRegistryKey> OpenSubKey(const std::u16string& strName) override {
        for (const auto& sub : m_node.vecSubKeys) {
            if (sub.first == strName && !sub.second->bOpenFails)
                return std::unique_ptr<IRegistryKey>(new CScriptedKey(*sub.second));
        }
        return nullptr;
    }

    bool QueryInfo(SRegistryKeyInfo& info) override {
        if (m_node.bQueryFails)
            return false;
        info = SRegistryKeyInfo();
        info.nSubKeys = static_cast<uint32_t>(m_node.vecSubKeys.size());
        info.nValues = static_cast<uint32_t>(m_node.vecValues.size());
        for (const auto& sub : m_node.vecSubKeys)
            info.nMaxSubKeyName = std::max(info.nMaxSubKeyName, static_cast<uint32_t>(sub.first.size()));
        for (const auto& value : m_node.vecValues) {
            info.nMaxValueName = std::max(info.nMaxValueName, static_cast<uint32_t>(value.strName.size()));
            const size_t nSize = value.nSizeAtQuery ? value.nSizeAtQuery : value.vecData.size();
            info.nMaxValueData = std::max(info.nMaxValueData, static_cast<uint32_t>(nSize));
        }
        return true;
    }

    bool EnumValue(uint32_t nIndex, char16_t* pszName, uint32_t nNameCapacity, uint32_t& nNameLength,
                   uint32_t& nType, uint8_t* pData, uint32_t nDataCapacity, uint32_t& nDataSize) override {
        if (nIndex >= m_node.vecValues.size())
            return false;
        const SScriptValue& value = m_node.vecValues[nIndex];
        if (value.bThrows)
            throw std::bad_alloc();
        if (value.bGone || value.strName.size() + 1 > nNameCapacity || value.vecData.size() > nDataCapacity)
            return false;
        std::copy(value.strName.begin(), value.strName.end(), pszName);
        pszName[value.strName.size()] = 0;
        nNameLength = static_cast<uint32_t>(value.strName.size());
        nType = value.nType;
        if (!value.vecData.empty())
            memcpy(pData, value.vecData.data(), value.vecData.size());
        nDataSize = static_cast<uint32_t>(value.vecData.size());
        return true;
    }

    bool EnumSubKey(uint32_t nIndex, char16_t* pszName, uint32_t nNameCapacity,
                    uint32_t& nNameLength) override {
        if (nIndex >= m_node.vecSubKeys.size() || m_node.setSubKeyIndexGone.count(nIndex))
            return false;
        const std::u16string& strName = m_node.vecSubKeys[nIndex].first;
        if (strName.size() + 1 > nNameCapacity)
            return false;
        std::copy(strName.begin(), strName.end(), pszName);
        pszName[strName.size()] = 0;
        nNameLength = static_cast<uint32_t>(strName.size());
        return true;
    }

  private:
    const SScriptKey& m_node;
};

// Takes bytes until its budget is spent, then refuses every write; counts
// the writes it was offered.
class CLimitedSink : public IOutputSink {
  public:
    CLimitedSink(IOutputSink* pTarget, size_t nBudget) : m_pTarget(pTarget), m_nBudget(nBudget) {}
    bool Write(const void* pData, size_t nSize) override {
        ++m_nWrites;
        if (nSize > m_nBudget) {
            m_nBudget = 0;
            return false;
        }
        m_nBudget -= nSize;
        return m_pTarget ? m_pTarget->Write(pData, nSize) : true;
    }
    size_t Writes() const { return m_nWrites; }

  private:
    IOutputSink* m_pTarget;
    size_t m_nBudget;
    size_t m_nWrites = 0;
};

// Refuses only its n-th write (counting from 0) and takes all others, so a
// write whose result goes unchecked would be lost unnoticed.
class CFailOnceSink : public IOutputSink {
  public:
    explicit CFailOnceSink(size_t nFailAt) : m_nFailAt(nFailAt) {}
    bool Write(const void*, size_t) override { return m_nWrites++ != m_nFailAt; }
    size_t Writes() const { return m_nWrites; }

  private:
    size_t m_nFailAt;
    size_t m_nWrites = 0;
};

// The text a sink holds, read back as UTF-16LE.
inline std::u16string DecodeUtf16(const std::vector<uint8_t>& vecBytes) {
    std::u16string strText;
    for (size_t i = 0; i + 1 < vecBytes.size(); i += 2)
        strText += static_cast<char16_t>(vecBytes[i] | (vecBytes[i + 1] << 8));
    return strText;
}

// Printable form for failure messages: ASCII kept, everything else as \uXXXX.
inline std::string Printable(const std::u16string& strText) {
    static const char kHex[] = "0123456789abcdef";
    std::string strOut;
    for (char16_t ch : strText) {
        if (ch == u'\n' || (ch >= 0x20 && ch < 0x7f)) {
            strOut += static_cast<char>(ch);
        } else {
            strOut += "\\u";
            for (int nShift = 12; nShift >= 0; nShift -= 4)
                strOut += kHex[(ch >> nShift) & 0xf];
        }
    }
    return strOut;
}

} // namespace fptest

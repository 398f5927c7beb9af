// What the registry export needs of a registry, and no more: open a subkey,
// read the counts and longest sizes, enumerate values and subkeys by index.
// A key closes when its object is destroyed. Free of windows.h so that the
// text writer can be driven by scripted keys.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

// Value types, numbered as the registry numbers them.
enum ERegistryType : uint32_t {
    eRegNone = 0,
    eRegSz = 1,
    eRegExpandSz = 2,
    eRegBinary = 3,
    eRegDword = 4,
    eRegDwordBigEndian = 5,
    eRegLink = 6,
    eRegMultiSz = 7,
    eRegQword = 11,
};

struct SRegistryKeyInfo {
    uint32_t nSubKeys = 0;
    uint32_t nMaxSubKeyName = 0; // characters, without terminator
    uint32_t nValues = 0;
    uint32_t nMaxValueName = 0; // characters, without terminator
    uint32_t nMaxValueData = 0; // bytes
};

class IRegistryKey {
  public:
    virtual ~IRegistryKey() = default;

    // The subkey opened for reading; null when it cannot be opened.
    virtual std::unique_ptr<IRegistryKey> OpenSubKey(const std::u16string& strName) = 0;

    virtual bool QueryInfo(SRegistryKeyInfo& info) = 0;

    // The value at nIndex. The name (terminated) must fit nNameCapacity
    // characters and the data nDataCapacity bytes, else it fails, as it does
    // for an index that is gone. nNameLength excludes the terminator.
    virtual bool EnumValue(uint32_t nIndex, char16_t* pszName, uint32_t nNameCapacity, uint32_t& nNameLength,
                           uint32_t& nType, uint8_t* pData, uint32_t nDataCapacity, uint32_t& nDataSize) = 0;

    // The subkey name at nIndex, under the same rules as EnumValue's name.
    virtual bool EnumSubKey(uint32_t nIndex, char16_t* pszName, uint32_t nNameCapacity,
                            uint32_t& nNameLength) = 0;
};

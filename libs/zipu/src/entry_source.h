// What the packer is told to pack, and the seam through which it reads the
// data: files for the library, scripted readers for tests.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace zipu {

struct CPlannedEntry {
    std::string m_strName; // UTF-8 entry name; a folder's ends with '/'
    bool m_bFolder = false;
    uint16_t m_nDosTime = 0;
    uint16_t m_nDosDate = 0x21;
    uint32_t m_nExternalAttributes = 0;
};

class IEntryReader {
  public:
    virtual ~IEntryReader() = default;
    // Reads up to nWanted bytes; nRead = 0 means the end. False on a read error.
    virtual bool Read(uint8_t* pBuffer, size_t nWanted, size_t& nRead) = 0;
};

class IEntrySource {
  public:
    virtual ~IEntrySource() = default;
    // Opens the data of entry nEntry and tells its size; null when it cannot
    // be opened (gone, locked, unreadable).
    virtual std::unique_ptr<IEntryReader> Open(size_t nEntry, uint64_t& nSize) = 0;
};

} // namespace zipu

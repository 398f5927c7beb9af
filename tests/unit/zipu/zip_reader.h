// A small zip reader for the tests, written separately from the writer: it
// finds the archive's records from the end, follows ZIP64 records, checks that
// local and central headers agree, and inflates entry data.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct CReadEntry {
    std::string m_strName;
    uint16_t m_nVersionMadeBy = 0;
    uint16_t m_nVersionNeeded = 0;
    uint16_t m_nFlags = 0;
    uint16_t m_nMethod = 0;
    uint16_t m_nDosTime = 0;
    uint16_t m_nDosDate = 0;
    uint32_t m_nCrc = 0;
    uint64_t m_nCompressedSize = 0;
    uint64_t m_nUncompressedSize = 0;
    uint64_t m_nLocalOffset = 0;
    uint32_t m_nExternalAttributes = 0;
    bool m_bZip64Extra = false;      // the central record had a ZIP64 field
    bool m_bLocalZip64Extra = false; // the local header had a ZIP64 field
};

struct CReadArchive {
    std::vector<CReadEntry> m_arrEntries;
    bool m_bZip64End = false; // ZIP64 end record and locator present
    uint16_t m_nEndCount = 0; // entry count of the classic end record
    uint64_t m_nDirectoryOffset = 0;
    uint64_t m_nDirectorySize = 0;
};

// Parses a whole archive; on failure strError says what was wrong.
bool ReadArchive(const std::vector<uint8_t>& arrBytes, CReadArchive& archive, std::string& strError);

// The entry's data, inflated (or copied when stored); checks that the deflate
// stream ends exactly at the compressed size and that size and CRC agree.
bool ExtractEntry(const std::vector<uint8_t>& arrBytes, const CReadEntry& entry, std::vector<uint8_t>& arrOut,
                  std::string& strError);

std::vector<std::string> EntryNames(const CReadArchive& archive);

// The zip container: local headers, entry data, central directory and end
// records, with ZIP64 records wherever a size, an offset or the entry count
// outgrows the classic fields. Knows nothing of files or compression.
#pragma once

#include "byte_sink.h"

#include <cstdint>
#include <string>
#include <vector>

namespace zipu {

enum : uint16_t { kMethodStore = 0, kMethodDeflate = 8 };

struct CEntryHeader {
    std::string m_strName; // UTF-8, '/' between folders, a folder ends with '/'
    uint16_t m_nMethod = kMethodStore;
    int m_nLevel = 0; // only marks the deflate flag bits
    uint16_t m_nDosTime = 0;
    uint16_t m_nDosDate = 0x21;         // 1980-01-01
    uint32_t m_nExternalAttributes = 0; // MS-DOS attribute bits
    bool m_bReserveZip64 = false;       // the local header carries 64-bit sizes
};

class CZipWriter {
  public:
    explicit CZipWriter(IByteSink& sink) : m_sink(sink) {}

    // Whether an entry of this many input bytes may reach 4 GiB once
    // compressed, so that its local header must hold 64-bit sizes.
    static bool NeedsZip64Sizes(uint64_t nUncompressedSize);

    bool BeginEntry(const CEntryHeader& header);
    bool WriteData(const uint8_t* pData, size_t nSize);
    // Completes the local header; fails when the sizes do not fit it.
    bool EndEntry(uint32_t nCrc, uint64_t nUncompressedSize);
    // Central directory and end records; the writer takes nothing more afterwards.
    bool Finish();

    uint64_t Offset() const { return m_nOffset; }
    size_t EntryCount() const { return m_arrEntries.size(); }

  private:
    struct CCentralRecord {
        CEntryHeader m_header;
        uint32_t m_nCrc = 0;
        uint64_t m_nCompressedSize = 0;
        uint64_t m_nUncompressedSize = 0;
        uint64_t m_nLocalHeaderOffset = 0;
    };

    bool Emit(const uint8_t* pData, size_t nSize);
    bool Fail();

    IByteSink& m_sink;
    uint64_t m_nOffset = 0;
    std::vector<CCentralRecord> m_arrEntries;
    bool m_bInEntry = false;
    bool m_bFailed = false;
    bool m_bFinished = false;
};

} // namespace zipu

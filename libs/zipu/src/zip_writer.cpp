/*
 * Writes a zip archive front to back into a byte sink and goes back only to fill in what an
 * entry's header could not know at its start. An entry runs through BeginEntry, any number of
 * WriteData calls and EndEntry; Finish then turns the collected records into the central directory
 * and end records. m_nOffset counts the bytes appended so far, and header offsets, compressed
 * sizes and directory positions all come from it. A refused or failed step sets m_bFailed, after
 * which these calls return false.
 */
#include "zip_writer.h"

#include "le_bytes.h"

namespace zipu {
namespace {

constexpr uint32_t kLocalHeaderSig = 0x04034b50;
constexpr uint32_t kCentralHeaderSig = 0x02014b50;
constexpr uint32_t kEndSig = 0x06054b50;
constexpr uint32_t kZip64EndSig = 0x06064b50;
constexpr uint32_t kZip64LocatorSig = 0x07064b50;
constexpr uint16_t kZip64ExtraId = 0x0001;

constexpr uint16_t kFlagUtf8Names = 0x0800;
constexpr uint16_t kVersionStore = 10;
constexpr uint16_t kVersionDeflate = 20; // also folders
constexpr uint16_t kVersionZip64 = 45;
// Upper byte 11 (Windows NT): the attributes are Windows ones. Readers apply an
// OEM code page to names of the MS-DOS host (0) despite the UTF-8 flag.
constexpr uint16_t kVersionMadeBy = (11 << 8) | kVersionZip64;

// The largest value of a 32-bit or 16-bit field doubles as the zip mark for "see the ZIP64
// record". A real value equal to it therefore counts as too large, which is why the comparisons
// use >= and not >.
constexpr uint32_t kMax32 = 0xFFFFFFFFu;
constexpr uint16_t kMax16 = 0xFFFFu;

constexpr size_t kLocalHeaderSize = 30;
constexpr size_t kLocalCrcOffset = 14;

// Used for both the local and the central header, so the two copies of an entry's flags agree.
// Deflate at level 9 gives 0x0802 and at level 1 gives 0x0806; levels 3 to 7 leave the level bits
// clear.
uint16_t FlagsFor(const CEntryHeader& header) {
    uint16_t nFlags = kFlagUtf8Names;
    if (header.m_nMethod == kMethodDeflate) {
        if (header.m_nLevel >= 8)
            nFlags |= 0x0002; // maximum
        else if (header.m_nLevel == 2)
            nFlags |= 0x0004; // fast
        else if (header.m_nLevel == 1)
            nFlags |= 0x0006; // super fast
    }
    return nFlags;
}

// The name is tested for emptiness first because back() on an empty string is undefined.
uint16_t BaseVersionFor(const CEntryHeader& header) {
    bool bFolder = !header.m_strName.empty() && header.m_strName.back() == '/';
    return (header.m_nMethod == kMethodDeflate || bFolder) ? kVersionDeflate : kVersionStore;
}

} // namespace

bool CZipWriter::NeedsZip64Sizes(uint64_t nUncompressedSize) {
    // Deflate can grow incompressible data a little: stored blocks and the
    // byte-aligning flush between pieces. A 1/256 margin covers both.
    if (nUncompressedSize >= kMax32)
        return true;
    // 0xFF000000 bytes give a margin of 0xFF0000 plus 0x10000, in sum 0x100000000, so 64-bit sizes
    // are reserved; 4,000,000,000 bytes come to 4,015,690,536 and stay classic. The early return
    // above also keeps this sum from wrapping for huge inputs.
    return nUncompressedSize + (nUncompressedSize >> 8) + 65536 >= kMax32;
}

// The failure sticks: a call out of order, such as a second Finish, ends the writer just as a sink
// error does.
bool CZipWriter::Fail() {
    m_bFailed = true;
    return false;
}

bool CZipWriter::Emit(const uint8_t* pData, size_t nSize) {
    // An empty piece succeeds without reaching the sink, so pData may be null then.
    if (nSize == 0)
        return true;
    if (!m_sink.Write(pData, nSize))
        return Fail();
    // Advances only after the sink took the bytes; EndEntry measures the compressed size by this
    // counter.
    m_nOffset += nSize;
    return true;
}

bool CZipWriter::BeginEntry(const CEntryHeader& header) {
    if (m_bFailed || m_bFinished || m_bInEntry)
        return Fail();
    // The header stores the name length in 16 bits, counted in UTF-8 bytes and not in characters.
    if (header.m_strName.empty() || header.m_strName.size() > kMax16)
        return Fail();

    CCentralRecord record;
    record.m_header = header;
    // Taken before the header is emitted, so it points at the signature; EndEntry patches relative
    // to it.
    record.m_nLocalHeaderOffset = m_nOffset;

    CLeBuffer buf;
    buf.Put32(kLocalHeaderSig);
    buf.Put16(header.m_bReserveZip64 ? kVersionZip64 : BaseVersionFor(header));
    buf.Put16(FlagsFor(header));
    buf.Put16(header.m_nMethod);
    buf.Put16(header.m_nDosTime);
    buf.Put16(header.m_nDosDate);
    buf.Put32(0); // CRC, completed by EndEntry
    // With reserved ZIP64 sizes both fields hold the mark for good and the real sizes go into the
    // extra field. Otherwise the zeros hold the place until EndEntry overwrites them.
    buf.Put32(header.m_bReserveZip64 ? kMax32 : 0);
    buf.Put32(header.m_bReserveZip64 ? kMax32 : 0);
    buf.Put16(static_cast<uint16_t>(header.m_strName.size()));
    // 20 bytes of extra field: 2 for the id, 2 for the length and 16 for two 64-bit sizes.
    buf.Put16(header.m_bReserveZip64 ? 20 : 0);
    buf.PutString(header.m_strName);
    if (header.m_bReserveZip64) {
        buf.Put16(kZip64ExtraId);
        buf.Put16(16);
        buf.Put64(0);
        buf.Put64(0);
    }
    if (!Emit(buf.Data(), buf.Size()))
        return false;
    try {
        m_arrEntries.push_back(std::move(record));
    } catch (...) {
        // The local header is already in the sink, so an entry without a record would be missing
        // from the central directory; the whole archive counts as failed.
        return Fail();
    }
    m_bInEntry = true;
    return true;
}

// Takes the data as it is to be stored, already compressed for a deflate entry, in pieces of any
// size.
bool CZipWriter::WriteData(const uint8_t* pData, size_t nSize) {
    if (m_bFailed || !m_bInEntry)
        return Fail();
    return Emit(pData, nSize);
}

bool CZipWriter::EndEntry(uint32_t nCrc, uint64_t nUncompressedSize) {
    if (m_bFailed || !m_bInEntry)
        return Fail();
    CCentralRecord& record = m_arrEntries.back();
    const CEntryHeader& header = record.m_header;
    // A 5-byte name at offset 100 without the ZIP64 reserve puts the data at 100 + 30 + 5 = 135;
    // with m_nOffset at 200 the compressed size is 65.
    uint64_t nDataStart = record.m_nLocalHeaderOffset + kLocalHeaderSize + header.m_strName.size() +
                          (header.m_bReserveZip64 ? 20 : 0);
    uint64_t nCompressedSize = m_nOffset - nDataStart;
    // The header's length was fixed by BeginEntry, so there is no room left to add 64-bit sizes
    // now.
    if (!header.m_bReserveZip64 && (nCompressedSize >= kMax32 || nUncompressedSize >= kMax32))
        return Fail();
    if (header.m_nMethod == kMethodStore && nCompressedSize != nUncompressedSize)
        return Fail();

    // CRC, compressed and uncompressed size lie side by side in the local header, so one write of
    // 12 bytes covers them. With reserved ZIP64 sizes only the 4 CRC bytes are replaced and the
    // marks after them stay.
    CLeBuffer patch;
    patch.Put32(nCrc);
    if (!header.m_bReserveZip64) {
        patch.Put32(static_cast<uint32_t>(nCompressedSize));
        patch.Put32(static_cast<uint32_t>(nUncompressedSize));
    }
    if (!m_sink.WriteAt(record.m_nLocalHeaderOffset + kLocalCrcOffset, patch.Data(), patch.Size()))
        return Fail();
    if (header.m_bReserveZip64) {
        CLeBuffer sizes;
        sizes.Put64(nUncompressedSize);
        sizes.Put64(nCompressedSize);
        // The 4 skips the id and length of the extra field. Its values go uncompressed size first,
        // the reverse of the classic fields.
        uint64_t nExtraValues = record.m_nLocalHeaderOffset + kLocalHeaderSize + header.m_strName.size() + 4;
        if (!m_sink.WriteAt(nExtraValues, sizes.Data(), sizes.Size()))
            return Fail();
    }
    record.m_nCrc = nCrc;
    record.m_nCompressedSize = nCompressedSize;
    record.m_nUncompressedSize = nUncompressedSize;
    m_bInEntry = false;
    return true;
}

bool CZipWriter::Finish() {
    if (m_bFailed || m_bFinished || m_bInEntry)
        return Fail();
    m_bFinished = true;

    const uint64_t nDirectoryStart = m_nOffset;
    CLeBuffer buf;
    for (const CCentralRecord& record : m_arrEntries) {
        const CEntryHeader& header = record.m_header;
        // A reserved entry keeps 64-bit sizes here even when they turned out small, in line with
        // its local header.
        bool bSizes64 = header.m_bReserveZip64 || record.m_nCompressedSize >= kMax32 ||
                        record.m_nUncompressedSize >= kMax32;
        bool bOffset64 = record.m_nLocalHeaderOffset >= kMax32;
        // Counts the values alone: 0, 8, 16 or 24 bytes. The length field further down adds 4 for
        // the id and length words.
        uint16_t nExtraSize = static_cast<uint16_t>((bSizes64 ? 16 : 0) + (bOffset64 ? 8 : 0));

        buf.Clear();
        buf.Put32(kCentralHeaderSig);
        buf.Put16(kVersionMadeBy);
        buf.Put16((bSizes64 || bOffset64) ? kVersionZip64 : BaseVersionFor(header));
        buf.Put16(FlagsFor(header));
        buf.Put16(header.m_nMethod);
        buf.Put16(header.m_nDosTime);
        buf.Put16(header.m_nDosDate);
        buf.Put32(record.m_nCrc);
        buf.Put32(bSizes64 ? kMax32 : static_cast<uint32_t>(record.m_nCompressedSize));
        buf.Put32(bSizes64 ? kMax32 : static_cast<uint32_t>(record.m_nUncompressedSize));
        buf.Put16(static_cast<uint16_t>(header.m_strName.size()));
        buf.Put16(nExtraSize > 0 ? static_cast<uint16_t>(nExtraSize + 4) : 0);
        buf.Put16(0); // comment
        buf.Put16(0); // disk
        buf.Put16(0); // internal attributes
        buf.Put32(header.m_nExternalAttributes);
        buf.Put32(bOffset64 ? kMax32 : static_cast<uint32_t>(record.m_nLocalHeaderOffset));
        buf.PutString(header.m_strName);
        if (nExtraSize > 0) {
            buf.Put16(kZip64ExtraId);
            buf.Put16(nExtraSize);
            // The extra field holds only values whose classic field carries the mark, in the fixed
            // order uncompressed size, compressed size, offset. A reader finds them by that order,
            // so it must match the marks set above.
            if (bSizes64) {
                buf.Put64(record.m_nUncompressedSize);
                buf.Put64(record.m_nCompressedSize);
            }
            if (bOffset64)
                buf.Put64(record.m_nLocalHeaderOffset);
        }
        if (!Emit(buf.Data(), buf.Size()))
            return false;
    }
    const uint64_t nDirectorySize = m_nOffset - nDirectoryStart;
    const uint64_t nCount = m_arrEntries.size();

    buf.Clear();
    // One outgrown value is enough to need the ZIP64 records; 65,535 entries already count, since
    // that number is the mark.
    if (nCount >= kMax16 || nDirectorySize >= kMax32 || nDirectoryStart >= kMax32) {
        const uint64_t nZip64EndOffset = m_nOffset;
        buf.Put32(kZip64EndSig);
        // 2 + 2 + 4 + 4 + 4 * 8 = 44: the fields after this one, without the signature and this
        // size itself.
        buf.Put64(44); // size of the rest of this record
        buf.Put16(kVersionMadeBy);
        buf.Put16(kVersionZip64);
        buf.Put32(0); // this disk
        buf.Put32(0); // disk of the central directory
        buf.Put64(nCount);
        buf.Put64(nCount);
        buf.Put64(nDirectorySize);
        buf.Put64(nDirectoryStart);
        // The locator sits directly before the classic end record, where a reader coming from the
        // end of the archive looks for it.
        buf.Put32(kZip64LocatorSig);
        buf.Put32(0);
        buf.Put64(nZip64EndOffset);
        buf.Put32(1); // total disks
    }
    buf.Put32(kEndSig);
    buf.Put16(0);
    buf.Put16(0);
    // Each field takes the mark on its own, so values that still fit stay readable here. An
    // archive without entries consists of this 22-byte record alone.
    buf.Put16(nCount >= kMax16 ? kMax16 : static_cast<uint16_t>(nCount));
    buf.Put16(nCount >= kMax16 ? kMax16 : static_cast<uint16_t>(nCount));
    buf.Put32(nDirectorySize >= kMax32 ? kMax32 : static_cast<uint32_t>(nDirectorySize));
    buf.Put32(nDirectoryStart >= kMax32 ? kMax32 : static_cast<uint32_t>(nDirectoryStart));
    buf.Put16(0); // comment
    return Emit(buf.Data(), buf.Size());
}

} // namespace zipu

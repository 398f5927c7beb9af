/*
 * Parses a zip held in memory from its end backwards, then checks and unpacks single entries.
 * ReadArchive finds the end record, takes directory size and offset from the ZIP64 end record when
 * a locator precedes it, walks the central records and compares each with its local header.
 * ExtractEntry relies on that work: it takes an entry from a successful ReadArchive over the same
 * bytes and repeats no bounds checks. Failures leave through Fail, which sets the error text and
 * returns false; entries parsed before a failure stay in the archive.
 */
#include "zip_reader.h"

#include <zlib.h>

#include <cstdio>
#include <cstring>

namespace {

uint16_t Le16(const uint8_t* p) {
    return static_cast<uint16_t>(p[0] | (p[1] << 8));
}
uint32_t Le32(const uint8_t* p) {
    // The high half is widened before the shift, since 0xFFFF << 16 does not fit a signed int.
    return Le16(p) | (static_cast<uint32_t>(Le16(p + 2)) << 16);
}
uint64_t Le64(const uint8_t* p) {
    return Le32(p) | (static_cast<uint64_t>(Le32(p + 4)) << 32);
}

bool Fail(std::string& strError, const std::string& strWhat) {
    strError = strWhat;
    return false;
}

// Walks the extra fields for the ZIP64 one; pointers stay within [p, p + n).
const uint8_t* FindZip64(const uint8_t* p, size_t n, uint16_t& nSize) {
    // A field is a 2-byte id, a 2-byte length and then that many bytes. One whose length runs past
    // n ends the search as if there were no ZIP64 field; fewer than 4 leftover bytes are ignored.
    size_t i = 0;
    while (i + 4 <= n) {
        uint16_t nId = Le16(p + i);
        uint16_t nLen = Le16(p + i + 2);
        if (i + 4 + nLen > n)
            return nullptr;
        if (nId == 0x0001) {
            nSize = nLen;
            return p + i + 4;
        }
        i += 4 + nLen;
    }
    return nullptr;
}

} // namespace

bool ReadArchive(const std::vector<uint8_t>& arrBytes, CReadArchive& archive, std::string& strError) {
    archive = CReadArchive{};
    const uint8_t* p = arrBytes.data();
    const size_t n = arrBytes.size();
    if (n < 22)
        return Fail(strError, "too short for an end record");
    size_t nEnd = n - 22; // the writer adds no comment
    if (Le32(p + nEnd) != 0x06054b50)
        return Fail(strError, "no end record at the end");
    archive.m_nEndCount = Le16(p + nEnd + 10);
    uint64_t nCount = archive.m_nEndCount;
    if (Le16(p + nEnd + 8) != nCount)
        return Fail(strError, "entry counts of the end record differ");
    archive.m_nDirectorySize = Le32(p + nEnd + 12);
    archive.m_nDirectoryOffset = Le32(p + nEnd + 16);

    // The locator's signature decides on ZIP64, not a 0xFFFF or 0xFFFFFFFF marker in the classic
    // record. The locator takes the 20 bytes right before the end record.
    if (nEnd >= 20 && Le32(p + nEnd - 20) == 0x07064b50) {
        uint64_t nZip64End = Le64(p + nEnd - 20 + 8);
        if (nZip64End + 56 > nEnd - 20 || Le32(p + nZip64End) != 0x06064b50)
            return Fail(strError, "ZIP64 locator points to no ZIP64 end record");
        // The size field leaves out the signature and itself: 56 - 4 - 8 = 44.
        if (Le64(p + nZip64End + 4) != 44)
            return Fail(strError, "ZIP64 end record size");
        if (Le64(p + nZip64End + 24) != Le64(p + nZip64End + 32))
            return Fail(strError, "ZIP64 entry counts differ");
        if (nZip64End + 56 != nEnd - 20)
            return Fail(strError, "ZIP64 end record not right before the locator");
        archive.m_bZip64End = true;
        nCount = Le64(p + nZip64End + 32);
        archive.m_nDirectorySize = Le64(p + nZip64End + 40);
        archive.m_nDirectoryOffset = Le64(p + nZip64End + 48);
    }
    uint64_t nDirEnd = archive.m_nDirectoryOffset + archive.m_nDirectorySize;
    uint64_t nDirLimit = archive.m_bZip64End ? nEnd - 20 - 56 : nEnd;
    // Equality rules out gaps as well as overlaps. An empty archive of 22 bytes passes with 0 + 0
    // == 0.
    if (nDirEnd != nDirLimit)
        return Fail(strError, "central directory does not end where the end records start");

    size_t i = static_cast<size_t>(archive.m_nDirectoryOffset);
    for (uint64_t k = 0; k < nCount; ++k) {
        if (i + 46 > nDirEnd || Le32(p + i) != 0x02014b50)
            return Fail(strError, "bad central header " + std::to_string(k));
        CReadEntry e;
        e.m_nVersionMadeBy = Le16(p + i + 4);
        e.m_nVersionNeeded = Le16(p + i + 6);
        e.m_nFlags = Le16(p + i + 8);
        e.m_nMethod = Le16(p + i + 10);
        e.m_nDosTime = Le16(p + i + 12);
        e.m_nDosDate = Le16(p + i + 14);
        e.m_nCrc = Le32(p + i + 16);
        e.m_nCompressedSize = Le32(p + i + 20);
        e.m_nUncompressedSize = Le32(p + i + 24);
        uint16_t nName = Le16(p + i + 28), nExtra = Le16(p + i + 30), nComment = Le16(p + i + 32);
        e.m_nExternalAttributes = Le32(p + i + 38);
        e.m_nLocalOffset = Le32(p + i + 42);
        if (i + 46 + nName + nExtra + nComment > nDirEnd)
            return Fail(strError, "central header runs past the directory");
        e.m_strName.assign(reinterpret_cast<const char*>(p + i + 46), nName);
        uint16_t nZip64 = 0;
        const uint8_t* pZip64 = FindZip64(p + i + 46 + nName, nExtra, nZip64);
        if (pZip64) {
            e.m_bZip64Extra = true;
            size_t j = 0;
            // Takes the next 64-bit value. The field holds values just for the 32-bit fields
            // marked 0xFFFFFFFF, in the order size, compressed size, offset, so the three calls
            // below must keep that order. With the offset alone marked the field is 8 bytes long,
            // and one call brings j to 8.
            auto take = [&](uint64_t& nField) {
                if (j + 8 > nZip64)
                    return false;
                nField = Le64(pZip64 + j);
                j += 8;
                return true;
            };
            if (e.m_nUncompressedSize == 0xFFFFFFFFu && !take(e.m_nUncompressedSize))
                return Fail(strError, "ZIP64 field lacks the size");
            if (e.m_nCompressedSize == 0xFFFFFFFFu && !take(e.m_nCompressedSize))
                return Fail(strError, "ZIP64 field lacks the compressed size");
            if (e.m_nLocalOffset == 0xFFFFFFFFu && !take(e.m_nLocalOffset))
                return Fail(strError, "ZIP64 field lacks the offset");
            if (j != nZip64)
                return Fail(strError, "ZIP64 field has extra values");
        }

        // The local header must tell the same story.
        uint64_t L = e.m_nLocalOffset;
        // Local headers and their data must lie in front of the directory.
        if (L + 30 > archive.m_nDirectoryOffset || Le32(p + L) != 0x04034b50)
            return Fail(strError, "bad local header for " + e.m_strName);
        uint16_t nLocalName = Le16(p + L + 26), nLocalExtra = Le16(p + L + 28);
        // The lengths are compared first, so that memcmp covers the same number of bytes on both
        // sides.
        if (nLocalName != nName || std::memcmp(p + L + 30, p + i + 46, nName) != 0)
            return Fail(strError, "local name differs for " + e.m_strName);
        if (Le16(p + L + 6) != e.m_nFlags || Le16(p + L + 8) != e.m_nMethod ||
            Le16(p + L + 10) != e.m_nDosTime || Le16(p + L + 12) != e.m_nDosDate ||
            Le32(p + L + 14) != e.m_nCrc)
            return Fail(strError, "local fields differ for " + e.m_strName);
        uint64_t nLocalCompressed = Le32(p + L + 18), nLocalSize = Le32(p + L + 22);
        uint16_t nLocalZip64 = 0;
        const uint8_t* pLocalZip64 = FindZip64(p + L + 30 + nLocalName, nLocalExtra, nLocalZip64);
        if (pLocalZip64) {
            e.m_bLocalZip64Extra = true;
            // Unlike the central field, the local one must hold both sizes, 2 * 8 = 16 bytes, with
            // both 32-bit fields marked.
            if (nLocalZip64 != 16 || nLocalCompressed != 0xFFFFFFFFu || nLocalSize != 0xFFFFFFFFu)
                return Fail(strError, "local ZIP64 field malformed for " + e.m_strName);
            nLocalSize = Le64(pLocalZip64);
            nLocalCompressed = Le64(pLocalZip64 + 8);
        }
        // Both sides hold their real 64-bit values by now, so a header with a ZIP64 field can
        // match one without.
        if (nLocalCompressed != e.m_nCompressedSize || nLocalSize != e.m_nUncompressedSize)
            return Fail(strError, "local sizes differ for " + e.m_strName);
        if (L + 30 + nLocalName + nLocalExtra + e.m_nCompressedSize > archive.m_nDirectoryOffset)
            return Fail(strError, "data runs into the directory for " + e.m_strName);

        archive.m_arrEntries.push_back(e);
        i += 46 + nName + nExtra + nComment;
    }
    if (i != nDirEnd)
        return Fail(strError, "central directory has bytes after its last record");
    return true;
}

bool ExtractEntry(const std::vector<uint8_t>& arrBytes, const CReadEntry& entry, std::vector<uint8_t>& arrOut,
                  std::string& strError) {
    arrOut.clear();
    const uint8_t* p = arrBytes.data() + entry.m_nLocalOffset;
    // The lengths come from the local header, because its extra field can differ in length from
    // the central one.
    const uint8_t* pData = p + 30 + Le16(p + 26) + Le16(p + 28);
    if (entry.m_nMethod == 0) {
        if (entry.m_nCompressedSize != entry.m_nUncompressedSize)
            return Fail(strError, "stored sizes differ");
        arrOut.assign(pData, pData + entry.m_nCompressedSize);
    } else if (entry.m_nMethod == 8) {
        z_stream zs{};
        // Negative window bits select raw deflate without the zlib header and checksum, the form
        // used inside zip files.
        if (inflateInit2(&zs, -15) != Z_OK)
            return Fail(strError, "inflateInit2");
        // One spare byte lets a stream that is one byte too long end normally and fail the size
        // check below. It also gives inflate a non-null output pointer for an empty entry.
        arrOut.resize(static_cast<size_t>(entry.m_nUncompressedSize) + 1);
        zs.next_in = const_cast<Bytef*>(pData);
        zs.avail_in = static_cast<uInt>(entry.m_nCompressedSize);
        zs.next_out = arrOut.data();
        zs.avail_out = static_cast<uInt>(arrOut.size());
        int nResult = inflate(&zs, Z_FINISH);
        uint64_t nConsumed = entry.m_nCompressedSize - zs.avail_in;
        uint64_t nProduced = arrOut.size() - zs.avail_out;
        inflateEnd(&zs);
        if (nResult != Z_STREAM_END)
            return Fail(strError, "deflate stream does not end (" + std::to_string(nResult) + ")");
        // Input left over after the end of the stream means the compressed size is too large.
        if (nConsumed != entry.m_nCompressedSize)
            return Fail(strError, "deflate stream ends before the entry does");
        arrOut.resize(static_cast<size_t>(nProduced));
    } else {
        return Fail(strError, "unknown method");
    }
    if (arrOut.size() != entry.m_nUncompressedSize)
        return Fail(strError, "size differs");
    // The CRC covers the unpacked data; for an empty entry it is 0.
    uint32_t nCrc = static_cast<uint32_t>(crc32(0, arrOut.data(), static_cast<uInt>(arrOut.size())));
    if (nCrc != entry.m_nCrc)
        return Fail(strError, "CRC differs");
    return true;
}

std::vector<std::string> EntryNames(const CReadArchive& archive) {
    std::vector<std::string> arrNames;
    for (const CReadEntry& e : archive.m_arrEntries)
        arrNames.push_back(e.m_strName);
    return arrNames;
}

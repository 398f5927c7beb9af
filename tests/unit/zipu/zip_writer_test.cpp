// The container writer on its own, through memory sinks.
#include "le_bytes.h"
#include "memory_sink.h"
#include "zip_reader.h"
#include "zip_writer.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <map>

using namespace zipu;

namespace {

// An entry's CRC is taken over the plain content, also when the entry is deflated.
uint32_t Crc(const std::string& str) {
    return static_cast<uint32_t>(
        crc32(0, reinterpret_cast<const Bytef*>(str.data()), static_cast<uInt>(str.size())));
}

// Compresses in one call. deflateBound, asked after deflateInit2 because it depends on those
// parameters, gives a buffer large enough for Z_FINISH to complete at once; total_out then cuts it
// to the real length. Window bits of -15 leave out the zlib wrapper, matching the inflateInit2
// call in the reader.
std::string RawDeflate(const std::string& str) {
    z_stream zs{};
    deflateInit2(&zs, 9, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY);
    std::string out(deflateBound(&zs, static_cast<uLong>(str.size())), '\0');
    zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(str.data()));
    zs.avail_in = static_cast<uInt>(str.size());
    zs.next_out = reinterpret_cast<Bytef*>(&out[0]);
    zs.avail_out = static_cast<uInt>(out.size());
    deflate(&zs, Z_FINISH);
    out.resize(zs.total_out);
    deflateEnd(&zs);
    return out;
}

// Date and time are fixed non-zero values that differ from each other, so that a dropped or
// swapped field shows up when the entry is read back.
CEntryHeader Header(const std::string& strName, uint16_t nMethod = kMethodStore) {
    CEntryHeader header;
    header.m_strName = strName;
    header.m_nMethod = nMethod;
    header.m_nLevel = nMethod == kMethodDeflate ? 9 : 0;
    header.m_nDosDate = 0x5A3C;
    header.m_nDosTime = 0x6B21;
    header.m_nExternalAttributes = 0x20;
    return header;
}

// The writer takes data that is already compressed, so deflating happens here, while EndEntry gets
// the CRC and size of the plain content. The && chain stops at the first call that fails.
bool AddEntry(CZipWriter& writer, const CEntryHeader& header, const std::string& strContent) {
    std::string strData = header.m_nMethod == kMethodDeflate ? RawDeflate(strContent) : strContent;
    return writer.BeginEntry(header) &&
           writer.WriteData(reinterpret_cast<const uint8_t*>(strData.data()), strData.size()) &&
           writer.EndEntry(Crc(strContent), strContent.size());
}

std::string AsString(const std::vector<uint8_t>& arr) {
    return std::string(arr.begin(), arr.end());
}

// Keeps small writes (headers, records) and only counts large ones, so that
// archives beyond 4 GiB can be written without the memory for them.
class CSparseSink : public IByteSink {
  public:
    // The key is the offset at which the write starts, so the map runs in archive order. The size
    // also grows for writes that are not kept, which keeps later offsets true.
    bool Write(const uint8_t* pData, size_t nSize) override {
        if (nSize <= 4096)
            m_mapKept[m_nSize].assign(pData, pData + nSize);
        m_nSize += nSize;
        return true;
    }
    // A patch must lie wholly inside one kept write. With a 57-byte header kept at 0, 12 bytes at
    // offset 14 end at 26 and fit; a patch into dropped data returns false.
    bool WriteAt(uint64_t nOffset, const uint8_t* pData, size_t nSize) override {
        for (auto& kept : m_mapKept)
            if (nOffset >= kept.first && nOffset + nSize <= kept.first + kept.second.size()) {
                std::copy(pData, pData + nSize, kept.second.begin() + (nOffset - kept.first));
                return true;
            }
        return false;
    }
    // The bytes of one kept write.
    const std::vector<uint8_t>& At(uint64_t nOffset) const { return m_mapKept.at(nOffset); }
    // Everything from nOffset to the end, which must all have been kept.
    std::vector<uint8_t> TailFrom(uint64_t nOffset) const {
        // nOffset must be the start of a kept write, or the result is empty. A dropped write in
        // between leaves no trace here, so the caller has to compare the length with Size().
        std::vector<uint8_t> arr;
        for (auto it = m_mapKept.find(nOffset); it != m_mapKept.end(); ++it)
            arr.insert(arr.end(), it->second.begin(), it->second.end());
        return arr;
    }
    uint64_t Size() const { return m_nSize; }

  private:
    std::map<uint64_t, std::vector<uint8_t>> m_mapKept;
    uint64_t m_nSize = 0;
};

} // namespace

TEST(ZipWriter, WritesEntriesThatReadBackWithMatchingHeaders) {
    CMemorySink sink;
    CZipWriter writer(sink);
    const std::string strText(5000, 'x');
    ASSERT_TRUE(AddEntry(writer, Header("Crash.dmp", kMethodDeflate), strText));
    ASSERT_TRUE(AddEntry(writer, Header("CrashLog(1).txt"), "short stored"));
    // A folder is an entry without data whose name ends in a slash; 0x10 is the Windows directory
    // attribute.
    CEntryHeader folder = Header("logs/");
    folder.m_nExternalAttributes = 0x10;
    ASSERT_TRUE(AddEntry(writer, folder, ""));
    ASSERT_TRUE(AddEntry(writer, Header("logs/a.b.c.txt", kMethodDeflate), "dotted"));
    ASSERT_TRUE(writer.Finish());

    CReadArchive archive;
    std::string strError;
    ASSERT_TRUE(ReadArchive(sink.Bytes(), archive, strError)) << strError;
    EXPECT_FALSE(archive.m_bZip64End);
    ASSERT_EQ(EntryNames(archive),
              (std::vector<std::string>{"Crash.dmp", "CrashLog(1).txt", "logs/", "logs/a.b.c.txt"}));
    // Same order as the names above, since both are matched to the entries by index.
    const std::string strContents[] = {strText, "short stored", "", "dotted"};
    for (size_t i = 0; i < archive.m_arrEntries.size(); ++i) {
        const CReadEntry& e = archive.m_arrEntries[i];
        EXPECT_EQ(e.m_nFlags & 0x0800, 0x0800) << e.m_strName << ": names are flagged as UTF-8";
        EXPECT_EQ(e.m_nDosDate, 0x5A3C);
        EXPECT_EQ(e.m_nDosTime, 0x6B21);
        EXPECT_FALSE(e.m_bZip64Extra);
        // The upper byte names the system whose attributes are stored, the lower one the zip
        // version.
        EXPECT_EQ(e.m_nVersionMadeBy >> 8, 11) << "Windows attributes";
        std::vector<uint8_t> arrData;
        ASSERT_TRUE(ExtractEntry(sink.Bytes(), e, arrData, strError)) << e.m_strName << ": " << strError;
        EXPECT_EQ(AsString(arrData), strContents[i]);
    }
    EXPECT_EQ(archive.m_arrEntries[0].m_nMethod, kMethodDeflate);
    // Bits 1 and 2 tell a deflate entry's compression option, and 2 stands for maximum.
    EXPECT_EQ(archive.m_arrEntries[0].m_nFlags & 0x0006, 0x0002) << "level 9 is marked as maximum";
    // Versions are stored times ten: 20 is 2.0, needed for deflate and for folders, and 10 is 1.0,
    // enough for a stored file.
    EXPECT_EQ(archive.m_arrEntries[0].m_nVersionNeeded, 20);
    EXPECT_EQ(archive.m_arrEntries[1].m_nMethod, kMethodStore);
    EXPECT_EQ(archive.m_arrEntries[1].m_nVersionNeeded, 10);
    EXPECT_EQ(archive.m_arrEntries[2].m_nExternalAttributes, 0x10u);
    EXPECT_EQ(archive.m_arrEntries[2].m_nVersionNeeded, 20);
}

TEST(ZipWriter, EmptyArchiveIsJustTheEndRecord) {
    CMemorySink sink;
    CZipWriter writer(sink);
    ASSERT_TRUE(writer.Finish());
    EXPECT_EQ(sink.Bytes().size(), 22u);
    CReadArchive archive;
    std::string strError;
    ASSERT_TRUE(ReadArchive(sink.Bytes(), archive, strError)) << strError;
    EXPECT_TRUE(archive.m_arrEntries.empty());
}

// 0xFFFF in the 16-bit count is the marker for "see the ZIP64 record", so 65534 is the highest
// count that the classic record can state itself. The cases sit on both sides of that limit and
// well past it.
TEST(ZipWriter, Zip64EndRecordsFromTheEntryCountOf65535On) {
    struct Case {
        size_t nEntries;
        bool bZip64;
    };
    for (const Case c : {Case{65534, false}, Case{65535, true}, Case{70000, true}}) {
        CMemorySink sink;
        CZipWriter writer(sink);
        // An entry may end without a WriteData call; 0 is the right CRC for no data.
        for (size_t i = 0; i < c.nEntries; ++i)
            ASSERT_TRUE(writer.BeginEntry(Header("f" + std::to_string(i))) && writer.EndEntry(0, 0)) << i;
        ASSERT_TRUE(writer.Finish());

        CReadArchive archive;
        std::string strError;
        ASSERT_TRUE(ReadArchive(sink.Bytes(), archive, strError)) << c.nEntries << ": " << strError;
        EXPECT_EQ(archive.m_bZip64End, c.bZip64) << c.nEntries;
        // With ZIP64 the classic count holds the marker, while the number of parsed entries comes
        // from the ZIP64 record.
        EXPECT_EQ(archive.m_nEndCount, c.bZip64 ? 0xFFFF : c.nEntries) << c.nEntries;
        ASSERT_EQ(archive.m_arrEntries.size(), c.nEntries);
        EXPECT_EQ(archive.m_arrEntries.back().m_strName, "f" + std::to_string(c.nEntries - 1));
        // The ZIP64 record asks for version 4.5 to be read.
        if (c.bZip64) {
            const std::vector<uint8_t>& b = sink.Bytes();
            // Counted from the end: the 22-byte end record, the 20-byte locator, then the 56-byte
            // ZIP64 record.
            size_t nRecord = b.size() - 22 - 20 - 56;
            EXPECT_EQ(GetLe32(&b[nRecord]), 0x06064b50u);
            // The version needed follows the signature (4), the record size (8) and the version
            // made by (2), hence offset 14.
            EXPECT_EQ(GetLe16(&b[nRecord + 14]), 45);
        }
    }
}

// Reserving ZIP64 room for a tiny entry exercises the large-file header layout without gigabytes
// of data. ReadArchive already fails if the local and central sizes disagree after completion.
TEST(ZipWriter, ReservedZip64SizesAreCompletedInBothHeaders) {
    CMemorySink sink;
    CZipWriter writer(sink);
    CEntryHeader header = Header("big.bin", kMethodDeflate);
    header.m_bReserveZip64 = true;
    ASSERT_TRUE(AddEntry(writer, header, "pretend this was huge"));
    ASSERT_TRUE(AddEntry(writer, Header("small.txt", kMethodDeflate), "small"));
    ASSERT_TRUE(writer.Finish());

    CReadArchive archive;
    std::string strError;
    ASSERT_TRUE(ReadArchive(sink.Bytes(), archive, strError)) << strError;
    const CReadEntry& big = archive.m_arrEntries[0];
    EXPECT_TRUE(big.m_bLocalZip64Extra);
    EXPECT_TRUE(big.m_bZip64Extra);
    EXPECT_EQ(big.m_nVersionNeeded, 45);
    // The length of the plain text, read from the ZIP64 field rather than from the marked 32-bit
    // one.
    EXPECT_EQ(big.m_nUncompressedSize, 21u);
    std::vector<uint8_t> arrData;
    ASSERT_TRUE(ExtractEntry(sink.Bytes(), big, arrData, strError)) << strError;
    EXPECT_EQ(AsString(arrData), "pretend this was huge");
    // The reservation belongs to one entry and must not carry over to the next.
    EXPECT_FALSE(archive.m_arrEntries[1].m_bLocalZip64Extra);
    EXPECT_FALSE(archive.m_arrEntries[1].m_bZip64Extra);
}

// The answer turns true before the 32-bit limit is reached: 1000 bytes below it still counts as
// needing ZIP64, 3 GiB does not. Deflate can make incompressible data slightly larger, so a size
// just under the limit may end up above it. The exact threshold is left open here.
TEST(ZipWriter, NeedsZip64SizesNearFourGiB) {
    EXPECT_FALSE(CZipWriter::NeedsZip64Sizes(0));
    EXPECT_FALSE(CZipWriter::NeedsZip64Sizes(uint64_t(3) << 30));
    EXPECT_TRUE(CZipWriter::NeedsZip64Sizes(0xFFFFFFFFull - 1000));
    EXPECT_TRUE(CZipWriter::NeedsZip64Sizes(0xFFFFFFFFull));
    EXPECT_TRUE(CZipWriter::NeedsZip64Sizes(uint64_t(5) << 30));
    EXPECT_TRUE(CZipWriter::NeedsZip64Sizes(~uint64_t(0)));
}

TEST(ZipWriter, EntriesPastFourGiBUseZip64OffsetsAndSizes) {
    // One 5 GiB stored entry, then a small one that starts past 4 GiB.
    CSparseSink sink;
    CZipWriter writer(sink);
    CEntryHeader big = Header("big.bin");
    big.m_bReserveZip64 = true;
    const uint64_t nBig = uint64_t(5) << 30;
    // 5 GiB in blocks of 64 MiB makes 80 writes. They are above the 4096 bytes that the sink
    // keeps, so they are merely counted.
    std::vector<uint8_t> arrBlock(size_t(64) << 20, 0);
    ASSERT_TRUE(writer.BeginEntry(big));
    for (uint64_t nDone = 0; nDone < nBig; nDone += arrBlock.size())
        ASSERT_TRUE(writer.WriteData(arrBlock.data(), arrBlock.size()));
    // The CRC is a recognisable pattern, not computed from the zeros; the test looks for it in the
    // local header.
    ASSERT_TRUE(writer.EndEntry(0x12345678, nBig));
    const uint64_t nSmallOffset = writer.Offset();
    ASSERT_TRUE(writer.BeginEntry(Header("after.txt")));
    ASSERT_TRUE(writer.WriteData(reinterpret_cast<const uint8_t*>("tail"), 4));
    ASSERT_TRUE(writer.EndEntry(Crc("tail"), 4));
    const uint64_t nDirectory = writer.Offset();
    ASSERT_TRUE(writer.Finish());

    // Local header of the big entry: 32-bit sizes marked, real ones in the ZIP64 field.
    const std::vector<uint8_t>& local = sink.At(0);
    // The local header is written before CRC and sizes are known, so finding them here shows that
    // EndEntry went back and patched it.
    EXPECT_EQ(GetLe32(&local[14]), 0x12345678u);
    EXPECT_EQ(GetLe32(&local[18]), 0xFFFFFFFFu);
    EXPECT_EQ(GetLe32(&local[22]), 0xFFFFFFFFu);
    // The extra field starts after the 30 fixed bytes and the 7 of "big.bin". Its 4-byte head is
    // followed by the plain size at +4 and the compressed size at +12, which are equal for a
    // stored entry.
    EXPECT_EQ(GetLe16(&local[30 + 7]), 0x0001);
    EXPECT_EQ(GetLe64(&local[30 + 7 + 4]), nBig);
    EXPECT_EQ(GetLe64(&local[30 + 7 + 12]), nBig);

    std::vector<uint8_t> tail = sink.TailFrom(nDirectory);
    // Fails if part of the directory or end records was not kept, which would shift the offsets
    // used below.
    ASSERT_EQ(nDirectory + tail.size(), sink.Size());
    // Second central record: offset only in the ZIP64 field.
    size_t nFirst = 46 + 7 + 4 + 16;
    // The first record is 46 + 7 + 4 + 16 = 73 bytes long: its ZIP64 field holds two sizes and no
    // offset, as the entry starts at 0. A third value would move the next signature away from
    // nFirst.
    ASSERT_EQ(GetLe32(&tail[0]), 0x02014b50u);
    ASSERT_EQ(GetLe32(&tail[nFirst]), 0x02014b50u);
    EXPECT_EQ(GetLe32(&tail[nFirst + 20]), 4u);
    EXPECT_EQ(GetLe32(&tail[nFirst + 42]), 0xFFFFFFFFu);
    // A 4-byte head and one 8-byte offset; the sizes of 4 bytes stay in their 32-bit fields.
    EXPECT_EQ(GetLe16(&tail[nFirst + 30]), 12);
    EXPECT_EQ(GetLe64(&tail[nFirst + 46 + 9 + 4]), nSmallOffset);
    EXPECT_EQ(GetLe16(&tail[nFirst + 6]), 45);
    // The directory starts past 4 GiB, so the end records are ZIP64 ones.
    size_t nRecord = tail.size() - 22 - 20 - 56;
    EXPECT_EQ(GetLe32(&tail[nRecord]), 0x06064b50u);
    EXPECT_EQ(GetLe64(&tail[nRecord + 32]), 2u);
    EXPECT_EQ(GetLe64(&tail[nRecord + 48]), nDirectory);
    EXPECT_EQ(GetLe32(&tail[nRecord + 56]), 0x07064b50u);
    // The locator gives the record's position from the start of the archive, so the directory's
    // offset is added.
    EXPECT_EQ(GetLe64(&tail[nRecord + 56 + 8]), nDirectory + nRecord);
    size_t nEnd = tail.size() - 22;
    // Just the fields that overflow are marked: the count of 2 is still stated plainly beside the
    // marked offset.
    EXPECT_EQ(GetLe16(&tail[nEnd + 10]), 2);
    EXPECT_EQ(GetLe32(&tail[nEnd + 16]), 0xFFFFFFFFu);
}

// 64 blocks of 64 MiB are 4294967296 bytes, one more than 0xFFFFFFFF. Without reserved ZIP64 room
// the local header cannot take that size, and the refusal comes at EndEntry, after the data was
// accepted.
TEST(ZipWriter, RefusesSizesThatTheHeaderCannotHold) {
    CSparseSink sink;
    CZipWriter writer(sink);
    std::vector<uint8_t> arrBlock(size_t(64) << 20, 0);
    ASSERT_TRUE(writer.BeginEntry(Header("unreserved.bin")));
    for (int i = 0; i < 64; ++i)
        ASSERT_TRUE(writer.WriteData(arrBlock.data(), arrBlock.size()));
    EXPECT_FALSE(writer.EndEntry(0, uint64_t(4) << 30));
    EXPECT_FALSE(writer.Finish()) << "a failed writer stays failed";
}

// Each block uses a fresh writer, because a writer that failed once stays failed and would hide
// what the next check is about.
TEST(ZipWriter, RejectsMisuseAndSinkFailures) {
    {
        CMemorySink sink;
        CZipWriter writer(sink);
        EXPECT_FALSE(writer.WriteData(reinterpret_cast<const uint8_t*>("x"), 1)) << "data outside an entry";
    }
    {
        CMemorySink sink;
        CZipWriter writer(sink);
        ASSERT_TRUE(writer.BeginEntry(Header("a")));
        EXPECT_FALSE(writer.BeginEntry(Header("b"))) << "entry inside an entry";
    }
    {
        CMemorySink sink;
        CZipWriter writer(sink);
        ASSERT_TRUE(writer.BeginEntry(Header("a")));
        EXPECT_FALSE(writer.Finish()) << "finish inside an entry";
    }
    {
        CMemorySink sink;
        CZipWriter writer(sink);
        EXPECT_FALSE(writer.BeginEntry(Header(""))) << "empty name";
    }
    {
        CMemorySink sink;
        CZipWriter writer(sink);
        // The name length is a 16-bit field, so 65535 is the longest it can state.
        EXPECT_FALSE(writer.BeginEntry(Header(std::string(65536, 'n')))) << "name too long for its field";
    }
    {
        CMemorySink sink;
        CZipWriter writer(sink);
        ASSERT_TRUE(writer.BeginEntry(Header("stored")));
        ASSERT_TRUE(writer.WriteData(reinterpret_cast<const uint8_t*>("abc"), 3));
        // Three bytes were written but four are declared; without compression the two must match.
        EXPECT_FALSE(writer.EndEntry(Crc("abc"), 4)) << "stored sizes must agree";
    }
    {
        CMemorySink sink;
        CZipWriter writer(sink);
        ASSERT_TRUE(writer.Finish());
        EXPECT_FALSE(writer.BeginEntry(Header("late"))) << "nothing after finish";
    }
    // A sink that fails at every point of the archive makes the writer fail there and afterwards.
    CMemorySink full;
    {
        CZipWriter writer(full);
        ASSERT_TRUE(AddEntry(writer, Header("one.txt", kMethodDeflate), std::string(300, 'q')));
        ASSERT_TRUE(writer.Finish());
    }
    // Every limit is below the full size, so some byte must be refused each time. Steps of 7 place
    // the failure in the headers, the data, the directory and the end record in turn.
    for (uint64_t nLimit = 0; nLimit < full.Bytes().size(); nLimit += 7) {
        CMemorySink sink;
        sink.FailAfter(nLimit);
        CZipWriter writer(sink);
        bool bOk = AddEntry(writer, Header("one.txt", kMethodDeflate), std::string(300, 'q'));
        // Finish stands first so that it runs even after AddEntry has failed, and bOk keeps the
        // earlier failure.
        bOk = writer.Finish() && bOk;
        EXPECT_FALSE(bOk) << "sink failing after " << nLimit << " bytes";
    }
}

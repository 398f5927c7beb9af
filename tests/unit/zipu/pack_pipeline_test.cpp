// Parallel deflate through the reader seam and a memory sink: the archives
// must not depend on the thread count, pieces must join into one deflate
// stream, memory in flight stays bounded, and every failure fails the run.
#include "memory_sink.h"
#include "pack_pipeline.h"
#include "scripted_source.h"
#include "test_support.h"
#include "zip_reader.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace zipu;

namespace {

// A trailing slash alone makes an entry a folder, so the names a test picks decide the kinds. Date
// and time are fixed because tests compare whole archives byte for byte, and a clock value would
// make two runs differ. Entry i here must line up with m_arrData[i] of the source, which is
// addressed by index and never by name.
std::vector<CPlannedEntry> Plan(const std::vector<std::string>& arrNames) {
    std::vector<CPlannedEntry> arr;
    for (const std::string& strName : arrNames) {
        CPlannedEntry entry;
        entry.m_strName = strName;
        entry.m_bFolder = !strName.empty() && strName.back() == '/';
        entry.m_nDosDate = 0x5A3C;
        entry.m_nDosTime = 0x1234;
        entry.m_nExternalAttributes = entry.m_bFolder ? 0x10 : 0x20;
        arr.push_back(entry);
    }
    return arr;
}

struct CPacked {
    bool m_bOk = false;
    std::vector<uint8_t> m_arrBytes;
};

// With pSink given, the archive goes there and the local memory sink stays empty, so m_arrBytes
// comes back empty and the caller must inspect its own sink. The bytes are copied after a failed
// run too; look at m_bOk before relying on them.
CPacked Pack(const std::vector<std::string>& arrNames, CScriptedSource& source, unsigned nThreads,
             size_t nChunk, int nLevel = 9, IByteSink* pSink = nullptr) {
    CMemorySink memory;
    CZipWriter writer(pSink ? *pSink : memory);
    CPackOptions options;
    options.m_nLevel = nLevel;
    options.m_nThreads = nThreads;
    options.m_nChunkSize = nChunk;
    CPacked packed;
    packed.m_bOk = PackEntries(Plan(arrNames), source, writer, options);
    packed.m_arrBytes = memory.Bytes();
    return packed;
}

// Checks every entry against what the source holds.
void ExpectRoundTrip(const CPacked& packed, const std::vector<std::string>& arrNames,
                     const CScriptedSource& source) {
    // A failed ASSERT in a helper leaves the helper, not the test that called it, so the caller
    // carries on with its next statement.
    ASSERT_TRUE(packed.m_bOk);
    CReadArchive archive;
    std::string strError;
    ASSERT_TRUE(ReadArchive(packed.m_arrBytes, archive, strError)) << strError;
    // Comparing the name lists before the loop also keeps the index into m_arrEntries within
    // range.
    ASSERT_EQ(EntryNames(archive), arrNames);
    for (size_t i = 0; i < arrNames.size(); ++i) {
        std::vector<uint8_t> arrData;
        ASSERT_TRUE(ExtractEntry(packed.m_arrBytes, archive.m_arrEntries[i], arrData, strError))
            << arrNames[i] << ": " << strError;
        EXPECT_TRUE(arrData == source.m_arrData[i]) << arrNames[i];
    }
}

// Larger than the source's default piece limit of 3000 bytes, so a full chunk takes at least two
// reads, for example 3000 and then 1096 bytes.
constexpr size_t kChunk = 4096;

} // namespace

TEST(PackPipeline, ChunkBoundariesRoundTripAndDoNotDependOnThreads) {
    struct Case {
        const char* name;
        std::vector<size_t> arrSizes;
    };
    // Sizes sit on and beside multiples of 4096, where an off-by-one in the cutting would drop or
    // repeat a byte. 10 * kChunk + 17 is 40977 bytes: eleven pieces, with a 32 KiB window reaching
    // back over eight of them.
    const Case cases[] = {
        {"empty", {0}},
        {"one byte", {1}},
        {"exactly one chunk", {kChunk}},
        {"one byte past a chunk", {kChunk + 1}},
        {"one byte short of two chunks", {2 * kChunk - 1}},
        {"smaller than the deflate window in pieces", {10 * kChunk + 17}},
        {"many chunks", {40 * kChunk + 3}},
        {"mixed", {0, 5, kChunk, 3 * kChunk + 1, 0, 100}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CScriptedSource source;
        std::vector<std::string> arrNames;
        for (size_t i = 0; i < c.arrSizes.size(); ++i) {
            // Alternate text and noise so both dictionary use and stored blocks occur.
            source.m_arrData.push_back(i % 2 ? RandomBytes(c.arrSizes[i], 7 + i)
                                             : TextBytes(c.arrSizes[i], 3 + i));
            arrNames.push_back("file" + std::to_string(i) + ".bin");
        }
        // The single-threaded archive is unpacked and checked once; the threaded runs then need no
        // extraction of their own, since equal bytes mean equal contents.
        CPacked reference = Pack(arrNames, source, 1, kChunk);
        ExpectRoundTrip(reference, arrNames, source);
        for (unsigned nThreads : {2u, 4u}) {
            CPacked packed = Pack(arrNames, source, nThreads, kChunk);
            ASSERT_TRUE(packed.m_bOk) << nThreads;
            EXPECT_TRUE(packed.m_arrBytes == reference.m_arrBytes) << nThreads << " threads";
        }
    }
}

TEST(PackPipeline, ManySmallEntriesAndFoldersKeepTheirOrder) {
    CScriptedSource source;
    std::vector<std::string> arrNames;
    for (int i = 0; i < 300; ++i) {
        if (i % 50 == 0) {
            arrNames.push_back("dir" + std::to_string(i) + "/");
            // A folder still takes an empty slot, otherwise every later file would be served its
            // neighbour's data.
            source.m_arrData.emplace_back();
        }
        arrNames.push_back("dir/f" + std::to_string(i) + ".txt");
        // Sizes run from 0 to below 2000 bytes, so no file fills a chunk: i = 54 gives 1998, i =
        // 55 wraps to 35, and i = 0 gives an empty file.
        source.m_arrData.push_back(TextBytes(static_cast<size_t>(i * 37 % 2000), i + 1));
    }
    CPacked reference = Pack(arrNames, source, 1, kChunk);
    ExpectRoundTrip(reference, arrNames, source);
    CPacked packed = Pack(arrNames, source, 4, kChunk);
    EXPECT_TRUE(packed.m_arrBytes == reference.m_arrBytes);

    CReadArchive archive;
    std::string strError;
    ASSERT_TRUE(ReadArchive(reference.m_arrBytes, archive, strError)) << strError;
    for (const CReadEntry& e : archive.m_arrEntries) {
        if (e.m_strName.back() == '/') {
            EXPECT_EQ(e.m_nMethod, 0) << e.m_strName;
            // Even an empty deflate stream takes two bytes, so a size of zero shows that none was
            // written for the folder.
            EXPECT_EQ(e.m_nCompressedSize, 0u) << e.m_strName;
            EXPECT_EQ(e.m_nExternalAttributes, 0x10u) << e.m_strName;
        }
    }
}

TEST(PackPipeline, LevelZeroStoresAndEmptyFilesAreStored) {
    CScriptedSource source;
    source.m_arrData = {TextBytes(3 * kChunk + 5, 1), {}};
    const std::vector<std::string> arrNames = {"log.txt", "empty.txt"};
    for (int nLevel : {0, 9}) {
        CPacked packed = Pack(arrNames, source, 2, kChunk, nLevel);
        ExpectRoundTrip(packed, arrNames, source);
        CReadArchive archive;
        std::string strError;
        ASSERT_TRUE(ReadArchive(packed.m_arrBytes, archive, strError));
        // In the zip format method 0 is stored and 8 is deflate. The level decides for the text,
        // while the empty file below must stay stored at both levels.
        EXPECT_EQ(archive.m_arrEntries[0].m_nMethod, nLevel == 0 ? 0 : 8);
        EXPECT_EQ(archive.m_arrEntries[1].m_nMethod, 0) << "an empty file is stored";
    }
}

TEST(PackPipeline, ChunkingCostsLittleAgainstOneStream) {
    // Priming each piece with the preceding 32 KiB keeps matches across the cut.
    CScriptedSource source;
    source.m_arrData = {TextBytes(2 << 20, 11)};
    CPacked whole = Pack({"log.txt"}, source, 2, kMaxChunkSize);
    // 2 MiB in pieces of 64 KiB makes 32 pieces, enough for a cost per cut to add up. The limit
    // below is half a percent: a whole archive of 400000 bytes would allow 402000.
    CPacked chunked = Pack({"log.txt"}, source, 2, 64 << 10);
    ExpectRoundTrip(chunked, {"log.txt"}, source);
    ASSERT_TRUE(whole.m_bOk);
    EXPECT_LE(static_cast<double>(chunked.m_arrBytes.size()),
              1.005 * static_cast<double>(whole.m_arrBytes.size()));
}

TEST(PackPipeline, MemoryInFlightStaysBounded) {
    // Stored data makes bytes written comparable with bytes read.
    class CLagSink : public CMemorySink {
      public:
        explicit CLagSink(const CScriptedSource& source) : m_source(source) {}
        bool Write(const uint8_t* pData, size_t nSize) override {
            uint64_t nWritten = Bytes().size();
            // Headers count as written but not as read, so the sink can be ahead of the source;
            // without this test the unsigned subtraction would wrap to a huge lag. The size is
            // taken before appending, so the bytes being handed over still count as in flight.
            if (m_source.m_nBytesRead > nWritten)
                m_nMaxLag = std::max(m_nMaxLag, m_source.m_nBytesRead - nWritten);
            return CMemorySink::Write(pData, nSize);
        }
        uint64_t m_nMaxLag = 0;

      private:
        const CScriptedSource& m_source;
    };
    // Each thread count needs a fresh source, because m_nBytesRead keeps adding up across runs
    // while a new sink starts at zero.
    for (unsigned nThreads : {1u, 2u, 4u}) {
        CScriptedSource source;
        source.m_arrData = {RandomBytes(1 << 20, 5)};
        CLagSink sink(source);
        CPacked packed = Pack({"big.bin"}, source, nThreads, kChunk, 0, &sink);
        ASSERT_TRUE(packed.m_bOk);
        // The floor of two chunks applies when nThreads * kChunksPerThread is smaller. It gives (2
        // + 1) * 4096 + 1024 = 13312 bytes, far below the 1 MiB entry, so reading the whole file
        // ahead would break the bound.
        const uint64_t nBound = (std::max<size_t>(2, nThreads * kChunksPerThread) + 1) * kChunk + 1024;
        EXPECT_LE(sink.m_nMaxLag, nBound) << nThreads << " threads";
        EXPECT_GT(sink.m_nMaxLag, 0u) << nThreads << " threads: the check saw reading ahead";
    }
}

TEST(PackPipeline, AnyFailureFailsTheRunAndEndsEveryThread) {
    struct Case {
        const char* name;
        EFault fault;
        size_t nEntry;
        uint64_t nAt;
    };
    // A read fault strikes the first read that passes byte nAt of entry nEntry; OpenFails ignores
    // nAt. In the last row the 50-byte file arrives in one read, which passes byte 10 and fails.
    // Shrinks reports success with zero bytes although Open announced the full size.
    const Case cases[] = {
        {"first file cannot be opened", EFault::OpenFails, 0, 0},
        {"a later file vanished", EFault::OpenFails, 2, 0},
        {"read error in the first chunk", EFault::ReadFails, 1, 0},
        {"read error deep in a file", EFault::ReadFails, 1, 20 * kChunk + 100},
        {"file shrank while read", EFault::Shrinks, 1, 7 * kChunk},
        {"allocation failure while reading", EFault::Throws, 1, 3 * kChunk},
        {"read error in the last file", EFault::ReadFails, 2, 10},
    };
    // GoogleTest starts a helper thread the first time a trace is scoped;
    // the baseline is counted after that.
    SCOPED_TRACE("failures");
    const int nThreadsBefore = CountProcessThreads();
    ASSERT_GT(nThreadsBefore, 0);
    for (const Case& c : cases) {
        for (unsigned nThreads : {1u, 2u, 4u}) {
            SCOPED_TRACE(std::string(c.name) + ", threads " + std::to_string(nThreads));
            CScriptedSource source;
            source.m_arrData = {TextBytes(3 * kChunk, 1), RandomBytes(30 * kChunk, 2), TextBytes(50, 3)};
            source.m_fault = c.fault;
            source.m_nFaultEntry = c.nEntry;
            source.m_nFaultAt = c.nAt;
            CPacked packed = Pack({"a.txt", "b.bin", "c.txt"}, source, nThreads, kChunk);
            // Pack catches nothing, so for the Throws case the bad_alloc has to come back from
            // PackEntries as a plain false.
            EXPECT_FALSE(packed.m_bOk);
            // The baseline is taken once for all runs, so a thread left behind by one run also
            // shows up in the runs after it.
            EXPECT_EQ(ThreadsSettledAt(nThreadsBefore), nThreadsBefore);
        }
    }
}

TEST(PackPipeline, SinkFailureFailsTheRun) {
    CScriptedSource source;
    source.m_arrData = {RandomBytes(20 * kChunk, 1), TextBytes(100, 2)};
    const uint64_t nFull = Pack({"a.txt", "b.txt"}, source, 1, kChunk).m_arrBytes.size();
    ASSERT_GT(nFull, 20 * kChunk);
    // The limits fall at the first byte, inside the first entry's header, amid its incompressible
    // data and one byte before the end, where the last write must still be checked. nFull comes
    // from one thread and serves for four because the archive size does not depend on the thread
    // count.
    for (uint64_t nLimit : {uint64_t(0), uint64_t(10), nFull / 2, nFull - 1}) {
        for (unsigned nThreads : {1u, 4u}) {
            CMemorySink sink;
            sink.FailAfter(nLimit);
            CPacked packed = Pack({"a.txt", "b.txt"}, source, nThreads, kChunk, 9, &sink);
            EXPECT_FALSE(packed.m_bOk) << nLimit << " bytes, " << nThreads << " threads";
        }
    }
}

// The zip engine on random entry lists: names from every Unicode plane,
// sizes around the chunk size, empty files and folders, 1 to 4 threads, and
// at times one failing source or sink. Read back with zlib's inflate and the
// tests' own central-directory reader: names, sizes, CRCs and bytes equal,
// the same archive for every thread count, and any failure fails the pack.
#include <fuzzer/FuzzedDataProvider.h>
#include <zlib.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "memory_sink.h"
#include "pack_pipeline.h"
#include "scripted_source.h"
#include "zip_reader.h"

using namespace zipu;

namespace {

[[noreturn]] void Fail(const char* pszWhat, const std::string& strDetail = std::string()) {
    std::fprintf(stderr, "zip fuzz: %s %s\n", pszWhat, strDetail.c_str());
    std::abort();
}

// UTF-8 of one code point; written here, apart from the library's converter.
void AppendUtf8(std::string& str, uint32_t nCode) {
    // The lead byte holds the top bits and each later byte six more: U+00E9 gives C3 A9. The
    // caller must pass no surrogate and nothing above 0x10FFFF, because neither is checked here.
    if (nCode < 0x80) {
        str += static_cast<char>(nCode);
    } else if (nCode < 0x800) {
        str += static_cast<char>(0xC0 | nCode >> 6);
        str += static_cast<char>(0x80 | (nCode & 0x3F));
    } else if (nCode < 0x10000) {
        str += static_cast<char>(0xE0 | nCode >> 12);
        str += static_cast<char>(0x80 | (nCode >> 6 & 0x3F));
        str += static_cast<char>(0x80 | (nCode & 0x3F));
    } else {
        str += static_cast<char>(0xF0 | nCode >> 18);
        str += static_cast<char>(0x80 | (nCode >> 12 & 0x3F));
        str += static_cast<char>(0x80 | (nCode >> 6 & 0x3F));
        str += static_cast<char>(0x80 | (nCode & 0x3F));
    }
}

// Names can't collide even when the random parts are equal, since the digits before the first
// hyphen differ for each index. The random part may itself contain a slash.
std::string PickName(FuzzedDataProvider& data, size_t nIndex) {
    // The index keeps names apart; the rest comes from any plane.
    std::string str = std::to_string(nIndex) + "-";
    for (size_t n = data.ConsumeIntegralInRange<size_t>(0, 8); n > 0; --n) {
        const int nPlane = data.ConsumeIntegralInRange<int>(0, 3);
        uint32_t nCode = nPlane == 0   ? data.ConsumeIntegralInRange<uint32_t>(0x20, 0x7F)
                         : nPlane == 1 ? data.ConsumeIntegralInRange<uint32_t>(0x80, 0xFFFF)
                         : nPlane == 2 ? data.ConsumeIntegralInRange<uint32_t>(0x10000, 0x1FFFF)
                                       : data.ConsumeIntegralInRange<uint32_t>(0x20000, 0x10FFFF);
        // The second range spans the surrogates, which have no valid UTF-8 form, so they are
        // replaced by U+FFFD.
        if (nCode >= 0xD800 && nCode <= 0xDFFF)
            nCode = 0xFFFD;
        AppendUtf8(str, nCode);
    }
    return str;
}

// Each call has its own sink and writer, so runs share no output and can be compared. The bytes
// written so far are handed back even when packing fails, and a limit of UINT64_MAX stands for a
// sink that doesn't fail.
bool Pack(const std::vector<CPlannedEntry>& arrPlan, CScriptedSource& source, const CPackOptions& options,
          uint64_t nSinkFailAfter, std::vector<uint8_t>& arrOut) {
    CMemorySink sink;
    sink.FailAfter(nSinkFailAfter);
    CZipWriter writer(sink);
    const bool bOk = PackEntries(arrPlan, source, writer, options);
    arrOut = sink.Bytes();
    return bOk;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t nSize) {
    FuzzedDataProvider data(pData, nSize);
    CPackOptions options;
    options.m_nThreads = data.ConsumeIntegralInRange<unsigned>(1, 4);
    // The shift gives one, two or four times the smallest chunk size.
    options.m_nChunkSize = kMinChunkSize << data.ConsumeIntegralInRange<int>(0, 2);
    static const int kLevels[] = {0, 1, 6, 9};
    options.m_nLevel = kLevels[data.ConsumeIntegralInRange<int>(0, 3)];

    CScriptedSource source;
    source.m_nPieceLimit = data.ConsumeIntegralInRange<size_t>(1, 5000);
    std::vector<CPlannedEntry> arrPlan;
    const size_t nEntries = data.ConsumeIntegralInRange<size_t>(0, 6);
    for (size_t i = 0; i < nEntries; ++i) {
        CPlannedEntry entry;
        entry.m_strName = PickName(data, i);
        entry.m_bFolder = data.ConsumeIntegralInRange<int>(0, 7) == 0;
        entry.m_nDosTime = data.ConsumeIntegral<uint16_t>();
        entry.m_nDosDate = data.ConsumeIntegral<uint16_t>();
        entry.m_nExternalAttributes = entry.m_bFolder ? 0x10 : 0x20;
        std::vector<uint8_t> bytes;
        if (entry.m_bFolder) {
            entry.m_strName += '/';
        } else {
            // Around a multiple of the chunk size, or small.
            const size_t nChunks = data.ConsumeIntegralInRange<size_t>(0, 4);
            const int nAround = data.ConsumeIntegralInRange<int>(-2, 2);
            size_t nLength = nChunks * options.m_nChunkSize;
            // The test keeps the unsigned length from wrapping below zero: 0 chunks with -2 gives
            // 0, while 3 chunks with -1 gives one byte less than three full chunks.
            nLength = nAround < 0 && nLength < size_t(-nAround) ? 0 : nLength + nAround;
            if (data.ConsumeBool())
                nLength = data.ConsumeIntegralInRange<size_t>(0, 300);
            // A short pattern repeated (compresses) or xorshift noise (does not).
            const std::vector<uint8_t> pattern =
                data.ConsumeBytes<uint8_t>(data.ConsumeIntegralInRange<size_t>(1, 8));
            // Setting the lowest bit keeps the state from being zero, a value xorshift never
            // leaves, which would turn the noise into zero bytes.
            uint32_t nState = data.ConsumeIntegral<uint32_t>() | 1;
            const bool bNoise = data.ConsumeBool();
            bytes.resize(nLength);
            for (size_t k = 0; k < nLength; ++k) {
                nState ^= nState << 13;
                nState ^= nState >> 17;
                nState ^= nState << 5;
                // The pattern is empty when the input has run out. Noise is used then, which also
                // avoids a remainder by zero.
                bytes[k] = bNoise || pattern.empty() ? static_cast<uint8_t>(nState >> 24)
                                                     : pattern[k % pattern.size()];
            }
        }
        // Both lists grow together, and folders add an empty vector, so one index means the same
        // entry in the plan and in the source. The fault set-up and the final comparison depend on
        // this.
        source.m_arrData.push_back(std::move(bytes));
        arrPlan.push_back(entry);
    }

    // Now and then one fault: in the source (1 to 4, as EFault) or the sink (5).
    uint64_t nSinkFailAfter = UINT64_MAX;
    // About one input in four gets a fault. The number is drawn even if there are no entries, in
    // which case faults 1 to 4 are simply not set.
    const int nFault =
        data.ConsumeIntegralInRange<int>(0, 3) == 0 ? data.ConsumeIntegralInRange<int>(1, 5) : 0;
    const bool bSinkFails = nFault == 5;
    bool bFaultReachable = false;
    if (bSinkFails) {
        nSinkFailAfter = data.ConsumeIntegralInRange<uint64_t>(0, 4000);
        bFaultReachable = true; // checked below against the archive's length
    } else if (nFault != 0 && nEntries > 0) {
        source.m_fault = static_cast<EFault>(nFault);
        source.m_nFaultEntry = data.ConsumeIntegralInRange<size_t>(0, nEntries - 1);
        const size_t nLength = source.m_arrData[source.m_nFaultEntry].size();
        // The position is inside the entry's data, and the condition keeps an empty entry from
        // wrapping nLength - 1 to a huge number.
        source.m_nFaultAt = data.ConsumeIntegralInRange<uint64_t>(0, nLength > 0 ? nLength - 1 : 0);
        // Folders are never opened, and an empty file may be taken without
        // a read; any other read fault is met by the read of its byte.
        bFaultReachable =
            !arrPlan[source.m_nFaultEntry].m_bFolder && (source.m_fault == EFault::OpenFails || nLength > 0);
    }

    std::vector<uint8_t> arrBytes;
    const bool bOk = Pack(arrPlan, source, options, nSinkFailAfter, arrBytes);
    if (bSinkFails) {
        std::vector<uint8_t> arrWhole;
        // A second run without a limit shows how long the complete archive is, since that decides
        // whether the limit was ever hit.
        CScriptedSource clean = source;
        if (!Pack(arrPlan, clean, options, UINT64_MAX, arrWhole))
            Fail("pack failed without a fault");
        // Both directions are checked. For an archive of 500 bytes, a limit of 499 must fail the
        // pack and a limit of 500 must let it succeed.
        if (bOk != (nSinkFailAfter >= arrWhole.size()))
            Fail("a refused write did not fail the pack");
        return 0;
    }
    // Only a fault that is sure to be met demands a failure. One set on a folder, or a read fault
    // on an empty file, falls through, and the archive must then be complete and correct.
    if (bFaultReachable) {
        if (bOk)
            Fail("a failing source did not fail the pack");
        return 0;
    }
    if (!bOk)
        Fail("pack failed without a fault");

    CReadArchive archive;
    std::string strError;
    if (!ReadArchive(arrBytes, archive, strError))
        Fail("archive unreadable:", strError);
    // The loop below indexes both lists by the plan's position, so the counts must agree first,
    // and entries must also come in plan order.
    if (archive.m_arrEntries.size() != arrPlan.size())
        Fail("entry count differs");
    for (size_t i = 0; i < arrPlan.size(); ++i) {
        const CReadEntry& entry = archive.m_arrEntries[i];
        if (entry.m_strName != arrPlan[i].m_strName)
            Fail("name differs:", entry.m_strName);
        std::vector<uint8_t> arrOut;
        if (!ExtractEntry(arrBytes, entry, arrOut, strError))
            Fail("entry unreadable:", strError);
        const std::vector<uint8_t>& expected = source.m_arrData[i];
        // The recorded size is compared as well as the data, so a wrong size field is caught even
        // if the entry extracts correctly. Folders are expected to hold no bytes.
        if (arrOut != expected || entry.m_nUncompressedSize != expected.size())
            Fail("entry bytes differ:", entry.m_strName);
        // The checksum is taken over the source bytes, independently of what the archive says. For
        // an empty entry zlib returns 0.
        const uint32_t nCrc =
            static_cast<uint32_t>(crc32(0, expected.data(), static_cast<uInt>(expected.size())));
        if (entry.m_nCrc != nCrc)
            Fail("CRC differs:", entry.m_strName);
        if (entry.m_nDosTime != arrPlan[i].m_nDosTime || entry.m_nDosDate != arrPlan[i].m_nDosDate)
            Fail("time differs:", entry.m_strName);
    }
    // The first run is already serial when one thread was drawn. Otherwise the same plan and
    // source are packed again on one thread, and the two archives must match byte for byte, not
    // just in content.
    if (options.m_nThreads > 1) {
        CPackOptions one = options;
        one.m_nThreads = 1;
        std::vector<uint8_t> arrSerial;
        if (!Pack(arrPlan, source, one, UINT64_MAX, arrSerial) || arrSerial != arrBytes)
            Fail("the archive depends on the thread count");
    }
    return 0;
}

/*
 * Runs one merge job for the host: reads blocks and commands from the incoming pipe, feeds the
 * engine, and sends the resulting polygons back, followed by a closing word. Run leads through the
 * phases in order, since the transport uses one buffer for both directions and input must end
 * before output begins. m_bInputLost links them: once set by a missing engine or a block that
 * could not be held or was rejected, the rest of the input is still read but RunMerge yields no
 * result. The host then gets the closing word alone.
 */
#include "merge_driver.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>

#include "corvane.h"
#include "dff_database.h"
#include "polygon_codec.h"
#include "protocol_words.h"
#include "tessaline/geometry.h"

namespace {

// Owner of a result chain: frees every record, reading each link first.
class CResultChain {
  public:
    // Takes over the whole chain; null stands for an empty result and is fine.
    explicit CResultChain(DBD_GeomHdr* pFirst) : m_pFirst(pFirst) {}
    ~CResultChain() { Free(); }
    CResultChain(const CResultChain&) = delete;
    CResultChain& operator=(const CResultChain&) = delete;

    const DBD_GeomHdr* Get() const { return m_pFirst; }

    // Leaves m_pFirst null, so the destructor has nothing left to do after an explicit call.
    void Free() {
        while (m_pFirst != nullptr) {
            DBD_GeomHdr* pNext = m_pFirst->GetNext();
            m_pFirst->Delete();
            m_pFirst = pNext;
        }
    }

  private:
    DBD_GeomHdr* m_pFirst;
};

// Spare room added when the block array grows: a block of 300,000 words gets an array of 301,024,
// and a later one of 300,500 then fits without another replacement.
const int32_t kGrowWords = 1024;

} // namespace

// A null command line becomes an empty base name, since a std::string must not be built from a
// null pointer.
CMergeDriver::CMergeDriver(const char* pszCommandLine, Corvane& transport, MergerFactory pfnCreateMerger)
    : m_strBaseName(pszCommandLine != nullptr ? pszCommandLine : ""), m_transport(transport),
      m_pfnCreateMerger(pfnCreateMerger) {}

CMergeDriver::~CMergeDriver() = default;

int CMergeDriver::Run() {
    m_transport.DebugOutput("Corvane started\n");
    const double dStart = m_transport.ElapsedSeconds();

    // The incoming pipe comes first because opening it also allocates the buffer that the output
    // is collected in.
    m_transport.CreateClientPipeIn((m_strBaseName + "_forward").c_str());
    m_transport.CreateClientPipeOut((m_strBaseName + "_backward").c_str());

    // If either pipe failed to open, nothing is read or answered; Shutdown closes whichever one
    // did open, and the exit code is 0 all the same.
    if (m_transport.IsIncomingOpen() && m_transport.IsOutgoingOpen()) {
        // Made before the engine, which receives a pointer to it.
        m_pDatabase.reset(new DFF_Database);
        if (m_pfnCreateMerger != nullptr)
            m_pMerger.reset(m_pfnCreateMerger(m_pDatabase.get(), nullptr, 0));
        if (!m_pMerger) {
            m_transport.DebugOutput("Corvane : no merge engine, input is read and dropped\n");
            m_bInputLost = true;
        }
        m_nParameter = 1;
        m_nWordsRead = 0;

        const int32_t nOperation = ReadCommands();
        // The merge's own time belongs to neither timing line.
        const double dEndOfReading = m_transport.ElapsedSeconds();
        // Operation 0 means the host wants no merge; the null result then passes through the
        // output phase and leaves only the closing word.
        DBD_GeomHdr* pResult = nOperation != 0 ? RunMerge(nOperation) : nullptr;

        char szMessage[Corvane::kMessageChars];
        std::snprintf(szMessage, sizeof(szMessage), "Corvane READ time = %f, read %lld bytes\n",
                      dEndOfReading - dStart, static_cast<long long>(4 * m_nWordsRead));
        m_transport.DebugOutput(szMessage);

        const double dOutputStart = m_transport.ElapsedSeconds();
        m_nWordsWritten = 0;
        {
            // The inner scope frees the result records before the engine and the database are
            // destroyed.
            CResultChain chain(pResult);
            WriteResult(chain.Get());
        }
        // Sent whether or not there was a result, and flushed, because the polygon words before it
        // were only collected. It is not part of the written byte count.
        m_transport.WriteToPipe(&kResultEnd, 1, true);

        const double dOutputEnd = m_transport.ElapsedSeconds();
        // Engine before database, the reverse of their creation, so the engine does not outlive
        // the database it was given.
        m_pMerger.reset();
        m_pDatabase.reset();
        std::snprintf(szMessage, sizeof(szMessage), "Corvane WRITE time = %f, written %lld bytes\n",
                      dOutputEnd - dOutputStart, static_cast<long long>(4 * m_nWordsWritten));
        m_transport.DebugOutput(szMessage);
    }

    m_transport.Shutdown();
    return 0;
}

// The result of ReadFromPipe needs no check: it delivers the word or ends the process. Command
// words count as read too, so a 5-word block and a merge command make 1 + 5 + 1 = 7 words, or 28
// bytes.
int32_t CMergeDriver::ReadWord() {
    int32_t nWord = 0;
    m_transport.ReadFromPipe(&nWord, 1);
    ++m_nWordsRead;
    return nWord;
}

// A positive word is the length of a block that follows directly; zero and negative words are
// commands. Only a merge command or kCommandNoMerge ends the loop, with the operation or 0 as the
// result.
int32_t CMergeDriver::ReadCommands() {
    for (;;) {
        const int32_t nCommand = ReadWord();
        if (nCommand > 0) {
            ReadBlock(nCommand);
            continue;
        }
        switch (nCommand) {
        case kCommandNoMerge:
            return 0;
        case kCommandSettings:
            ReadSettings();
            break;
        case kCommandMergeUnion:
            return kOperationUnion;
        case kCommandMergeXor:
            return kOperationXor;
        case kCommandMergeIntersection:
            return kOperationIntersection;
        case kCommandMergeDifference:
            return kOperationDifference;
        case kCommandParameter:
            // The last value sent before the merge command counts; without one, the 1 set in Run
            // stays.
            m_nParameter = ReadWord();
            break;
        default:
            // Unknown commands below kCommandParameter carry no words: skip them.
            break;
        }
    }
}

void CMergeDriver::ReadBlock(int32_t nWords) {
    if (nWords > m_transport.GetBlockCapacity()) {
        // 64-bit sum: a block near the largest count must not wrap.
        const int64_t nCapacity = static_cast<int64_t>(nWords) + kGrowWords;
        if (!m_transport.ReplaceBlockArray(nCapacity)) {
            m_transport.DebugOutput("Corvane : input block too large to hold, dropped\n");
            // The block's words are still in the pipe and would otherwise be taken for commands.
            DropWords(nWords);
            m_bInputLost = true;
            return;
        }
    }
    // Fetched only now, since ReplaceBlockArray frees the array an earlier pointer referred to.
    int32_t* pBlock = m_transport.GetBlockArray();
    m_transport.ReadFromPipe(pBlock, static_cast<uint32_t>(nWords));
    m_nWordsRead += nWords;
    // Without an engine the block is read and ignored. A rejected one does not stop the reading;
    // it only rules out the merge.
    if (m_pMerger && m_pMerger->AddPolygon(pBlock, nWords) == 0) {
        m_transport.DebugOutput("Corvane : input block rejected by the engine\n");
        m_bInputLost = true;
    }
}

void CMergeDriver::DropWords(int64_t nWords) {
    // Read through whatever array there is, so the stream stays in step.
    int32_t aSpare[256];
    int32_t* pBuffer = m_transport.GetBlockArray();
    int64_t nPiece = m_transport.GetBlockCapacity();
    // The small stack array steps in only when there is no block array at all.
    if (pBuffer == nullptr || nPiece <= 0) {
        pBuffer = aSpare;
        nPiece = sizeof(aSpare) / sizeof(aSpare[0]);
    }
    while (nWords > 0) {
        // With an array of 262,144 words, 1,000,000 words go in three full pieces and a last one
        // of 213,568.
        const int64_t nNow = std::min(nWords, nPiece);
        m_transport.ReadFromPipe(pBuffer, static_cast<uint32_t>(nNow));
        m_nWordsRead += nNow;
        nWords -= nNow;
    }
}

// Two orders meet here: kSettingsWireOrder says which field each arriving word belongs to, and
// kFields, indexed by that field, finds the member. The words are read even without an engine, to
// keep the stream in step.
void CMergeDriver::ReadSettings() {
    // The record's fields in record order.
    static int32_t MergeSettings::*const kFields[kSettingsWords] = {
        &MergeSettings::S1, &MergeSettings::S2, &MergeSettings::S3, &MergeSettings::S4,
        &MergeSettings::S5, &MergeSettings::S6, &MergeSettings::S7,
    };
    MergeSettings settings;
    for (ESettingsField eField : kSettingsWireOrder)
        settings.*kFields[eField] = ReadWord();
    if (m_pMerger)
        m_pMerger->SetSettings(&settings);
}

// Returns null when the merge was skipped or threw, so both cases look like an empty result to the
// host. The caller owns the returned chain.
DBD_GeomHdr* CMergeDriver::RunMerge(int32_t nOperation) {
    if (m_bInputLost || !m_pMerger) {
        m_transport.DebugOutput("Corvane : merge skipped, input incomplete\n");
        return nullptr;
    }
    try {
        return m_pMerger->Merge(nOperation, m_nParameter);
    } catch (...) {
        return nullptr;
    }
}

void CMergeDriver::WriteResult(const DBD_GeomHdr* pFirst) {
    // A polygon whose size does not fit its size word cannot be sent; rather
    // than a partial answer the host then gets the closing word alone.
    for (const DBD_GeomHdr* pRecord = pFirst; pRecord != nullptr; pRecord = pRecord->GetNext()) {
        // All sizes are checked before the first word goes out, because words already handed to
        // the pipe cannot be taken back.
        if (GetPolygonEncodingSize(pRecord) > INT32_MAX) {
            m_transport.DebugOutput("Corvane : result polygon too large for one block, no result sent\n");
            return;
        }
    }
    // Each polygon is encoded straight into the pipe's collecting buffer, a
    // stack piece at a time: no allocation, so none can fail.
    class CPipeSink final : public CWordSink {
      public:
        explicit CPipeSink(Corvane& transport) : m_transport(transport) {}
        void Write(const int32_t* pWords, uint32_t nCount) override {
            // No flush per piece; the closing word in Run flushes them all.
            m_transport.WriteToPipe(pWords, nCount, false);
        }

      private:
        Corvane& m_transport;
    };
    CPipeSink sink(m_transport);
    for (const DBD_GeomHdr* pRecord = pFirst; pRecord != nullptr; pRecord = pRecord->GetNext()) {
        const int64_t nSize = GetPolygonEncodingSize(pRecord);
        // A polygon that encodes to nothing is left out, so no size word of zero is sent.
        if (nSize == 0)
            continue;
        const int32_t nSizeWord = static_cast<int32_t>(nSize);
        m_transport.WriteToPipe(&nSizeWord, 1, false);
        // Has to write exactly the nSize words announced just before, or the host would lose its
        // place in the stream.
        EncodePolygon(pRecord, sink);
        // The 1 is the size word: a polygon of 12 words adds 13, or 52 bytes, to the count.
        m_nWordsWritten += nSize + 1;
    }
}

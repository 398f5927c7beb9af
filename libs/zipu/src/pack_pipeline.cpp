/*
 * Cuts each entry into pieces, has a pool compress them, and joins the results into one zip entry.
 * ReadNext fills a job with a piece and the bytes before it, Run queues the job and submits it to
 * the pool, and WriteJob takes finished jobs from the queue's front. Reading and writing both
 * happen on the calling thread, so the sizes, the running checksum and the spare jobs need no
 * lock. The first failure ends the run, and the writer is finished only once the queue is empty.
 */
#include "pack_pipeline.h"

#include "chunk_compressor.h"
#include "chunk_pool.h"

#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <deque>
#include <memory>

namespace zipu {
namespace {

class CPackRun {
  public:
    // Out-of-range options are pulled into range rather than refused: level 12 becomes 9, 0
    // threads become 1, and a piece size of 100 becomes 1024. The entries, source and writer are
    // held by reference and must outlive the run.
    CPackRun(const std::vector<CPlannedEntry>& arrEntries, IEntrySource& source, CZipWriter& writer,
             const CPackOptions& options)
        : m_arrEntries(arrEntries), m_source(source), m_writer(writer),
          m_nLevel(std::clamp(options.m_nLevel, 0, 9)), m_nThreads(std::max(1u, options.m_nThreads)),
          m_nChunkSize(std::clamp(options.m_nChunkSize, kMinChunkSize, kMaxChunkSize)),
          m_arrSizes(arrEntries.size(), 0) {}

    bool Run();

  private:
    // True with a null job means that every entry has been read; false means a failure.
    bool ReadNext(std::shared_ptr<CChunkJob>& pJob);
    bool WriteJob(const CChunkJob& job);
    std::shared_ptr<CChunkJob> TakeJob();
    void Recycle(std::shared_ptr<CChunkJob> pJob);
    void KeepTail(const uint8_t* pData, size_t nSize);

    const std::vector<CPlannedEntry>& m_arrEntries;
    IEntrySource& m_source;
    CZipWriter& m_writer;
    const int m_nLevel;
    const unsigned m_nThreads;
    const size_t m_nChunkSize;

    // Reading side.
    std::vector<uint64_t> m_arrSizes; // size of each entry when it was opened
    // Entry being read, or the next to open while m_pReader is null.
    size_t m_nReadEntry = 0;
    std::unique_ptr<IEntryReader> m_pReader;
    // Bytes of the open entry still to read, counted down from the size reported on opening.
    uint64_t m_nRemaining = 0;
    bool m_bFirstPiece = true;
    bool m_bStoreEntry = false;
    std::vector<uint8_t> m_arrTail; // the last 32 KiB read of the current entry

    // Writing side.
    uint32_t m_nCrc = 0;
    // Uncompressed bytes of the current entry, handed to EndEntry with the checksum.
    uint64_t m_nWritten = 0;

    // Written jobs waiting for reuse by TakeJob.
    std::vector<std::shared_ptr<CChunkJob>> m_arrSpare;
};

std::shared_ptr<CChunkJob> CPackRun::TakeJob() {
    if (m_arrSpare.empty())
        return std::make_shared<CChunkJob>();
    std::shared_ptr<CChunkJob> pJob = std::move(m_arrSpare.back());
    m_arrSpare.pop_back();
    return pJob;
}

void CPackRun::Recycle(std::shared_ptr<CChunkJob> pJob) {
    // Buffers are reused so a large file does not cost an allocation per piece.
    pJob->m_bOk = false;
    // ReadNext does not reset these flags on a reused job, so they must be cleared before it goes
    // back.
    pJob->m_bDone = false;
    m_arrSpare.push_back(std::move(pJob));
}

void CPackRun::KeepTail(const uint8_t* pData, size_t nSize) {
    // A piece as long as the window replaces the tail outright. Shorter ones accumulate: with a
    // full 32 KiB tail, a 1 KiB piece is appended and the oldest 1 KiB dropped.
    if (nSize >= kDeflateWindow) {
        m_arrTail.assign(pData + nSize - kDeflateWindow, pData + nSize);
        return;
    }
    m_arrTail.insert(m_arrTail.end(), pData, pData + nSize);
    if (m_arrTail.size() > kDeflateWindow)
        m_arrTail.erase(m_arrTail.begin(), m_arrTail.end() - kDeflateWindow);
}

bool CPackRun::ReadNext(std::shared_ptr<CChunkJob>& pJob) {
    pJob.reset();
    if (!m_pReader) {
        if (m_nReadEntry >= m_arrEntries.size())
            return true;
        const size_t nEntry = m_nReadEntry;
        m_bFirstPiece = true;
        m_arrTail.clear();
        if (m_arrEntries[nEntry].m_bFolder) {
            pJob = TakeJob();
            pJob->m_nEntry = nEntry;
            // One empty piece that is both first and last makes WriteJob begin and end the
            // folder's entry in a single call. The source is never opened for it.
            pJob->m_bFirst = pJob->m_bLast = pJob->m_bStore = true;
            pJob->m_nDictionary = pJob->m_nDataSize = 0;
            ++m_nReadEntry;
            return pJob->m_bufInput.Resize(0);
        }
        uint64_t nSize = 0;
        m_pReader = m_source.Open(nEntry, nSize);
        if (!m_pReader)
            return false;
        // Kept for WriteJob, which may start this entry after reading has moved on to later ones.
        m_arrSizes[nEntry] = nSize;
        m_nRemaining = nSize;
        // An empty file is stored at any level. It yields a single piece of 0 bytes, which is also
        // the last.
        m_bStoreEntry = m_nLevel == 0 || nSize == 0;
    }

    // With 1 MiB pieces, a file of 2.5 MiB gives pieces of 1, 1 and 0.5 MiB.
    const size_t nPiece = static_cast<size_t>(std::min<uint64_t>(m_nChunkSize, m_nRemaining));
    // The dictionary is the data just before this piece, so matches can reach back across the cut.
    // Stored entries have no use for it.
    const size_t nDictionary = m_bStoreEntry ? 0 : m_arrTail.size();
    pJob = TakeJob();
    pJob->m_nEntry = m_nReadEntry;
    pJob->m_bFirst = m_bFirstPiece;
    pJob->m_bStore = m_bStoreEntry;
    pJob->m_nDictionary = nDictionary;
    pJob->m_nDataSize = nPiece;
    // Emptied first so that growing does not copy stale bytes.
    if (!pJob->m_bufInput.Resize(0) || !pJob->m_bufInput.Resize(nDictionary + nPiece))
        return false;
    // The job gets its own copy, because m_arrTail changes with the next piece while a worker may
    // still be using this one.
    if (nDictionary > 0)
        std::memcpy(pJob->m_bufInput.Data(), m_arrTail.data(), nDictionary);

    uint8_t* pData = pJob->m_bufInput.Data() + nDictionary;
    size_t nFilled = 0;
    // A reader may return less than asked, so the loop goes on until the piece is full. Bytes
    // added to the file after opening are not read, as the count was fixed then.
    while (nFilled < nPiece) {
        size_t nRead = 0;
        if (!m_pReader->Read(pData + nFilled, nPiece - nFilled, nRead))
            return false;
        if (nRead == 0 || nRead > nPiece - nFilled)
            return false; // shorter than it was when opened
        nFilled += nRead;
    }
    m_nRemaining -= nPiece;
    pJob->m_bLast = m_nRemaining == 0;
    // Must follow the copy above, which needs the tail as it stood before this piece.
    if (!m_bStoreEntry && !pJob->m_bLast)
        KeepTail(pData, nPiece);
    m_bFirstPiece = false;
    if (pJob->m_bLast) {
        m_pReader.reset();
        ++m_nReadEntry;
    }
    return true;
}

bool CPackRun::WriteJob(const CChunkJob& job) {
    if (!job.m_bOk)
        return false;
    const CPlannedEntry& entry = m_arrEntries[job.m_nEntry];
    // The header goes out before any data, so the method and the room for 64-bit sizes are decided
    // from the size seen on opening.
    if (job.m_bFirst) {
        CEntryHeader header;
        header.m_strName = entry.m_strName;
        header.m_nMethod = job.m_bStore ? kMethodStore : kMethodDeflate;
        header.m_nLevel = m_nLevel;
        header.m_nDosTime = entry.m_nDosTime;
        header.m_nDosDate = entry.m_nDosDate;
        header.m_nExternalAttributes = entry.m_nExternalAttributes;
        header.m_bReserveZip64 = CZipWriter::NeedsZip64Sizes(m_arrSizes[job.m_nEntry]);
        if (!m_writer.BeginEntry(header))
            return false;
        m_nCrc = job.m_nCrc;
        m_nWritten = job.m_nDataSize;
    } else {
        // Pieces are at most 1 GiB, within zlib's (32-bit on Windows) length type.
        m_nCrc =
            static_cast<uint32_t>(crc32_combine(m_nCrc, job.m_nCrc, static_cast<z_off_t>(job.m_nDataSize)));
        m_nWritten += job.m_nDataSize;
    }
    if (!m_writer.WriteData(job.m_bufOutput.Data(), job.m_bufOutput.Size()))
        return false;
    // Only the last piece closes the entry, when checksum and length cover all of it.
    return !job.m_bLast || m_writer.EndEntry(m_nCrc, m_nWritten);
}

bool CPackRun::Run() {
    // Caps the memory held by pieces in flight: 1 thread allows 3, 4 threads allow 12.
    const size_t nLimit = std::max<size_t>(2, m_nThreads * kChunksPerThread);
    std::deque<std::shared_ptr<CChunkJob>> queInFlight;
    // Declared after the queue: on every way out the pool joins its threads
    // before the jobs they might still hold are released.
    CChunkPool pool(m_nThreads, m_nLevel);

    auto writeFront = [&]() {
        std::shared_ptr<CChunkJob> pJob = std::move(queInFlight.front());
        queInFlight.pop_front();
        if (!WriteJob(*pJob))
            return false;
        Recycle(std::move(pJob));
        return true;
    };

    bool bAllRead = false;
    for (;;) {
        // Reading goes on while there is room. Once the queue is full or the input has ended, the
        // loop waits for the oldest piece instead.
        if (!bAllRead && queInFlight.size() < nLimit) {
            std::shared_ptr<CChunkJob> pJob;
            if (!ReadNext(pJob))
                return false;
            if (!pJob) {
                bAllRead = true;
            } else if (pJob->m_nDataSize == 0) {
                // Folders and empty files: nothing to compress.
                pJob->m_nCrc = 0;
                pJob->m_bOk = pJob->m_bufOutput.Resize(0);
                pJob->m_bDone = true;
                queInFlight.push_back(std::move(pJob));
            } else {
                // The queue keeps its own reference, which fixes the writing order whichever
                // worker finishes first.
                queInFlight.push_back(pJob);
                pool.Submit(std::move(pJob));
            }
            // Writes whatever is ready at the front without waiting. A finished piece behind an
            // unfinished one stays queued.
            while (!queInFlight.empty() && pool.IsDone(*queInFlight.front()))
                if (!writeFront())
                    return false;
            continue;
        }
        if (queInFlight.empty())
            break;
        pool.WaitFor(*queInFlight.front());
        if (!writeFront())
            return false;
    }
    return m_writer.Finish();
}

} // namespace

// An exception unwinds Run first, which joins the pool's threads before the catch returns false.
bool PackEntries(const std::vector<CPlannedEntry>& arrEntries, IEntrySource& source, CZipWriter& writer,
                 const CPackOptions& options) {
    try {
        CPackRun run(arrEntries, source, writer, options);
        return run.Run();
    } catch (...) {
        // Thread start-up failures and allocation failures in bookkeeping.
        return false;
    }
}

} // namespace zipu

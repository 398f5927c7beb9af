/*
 * Moves words between the worker and the host over two pipes and rides out passing pipe errors by
 * pausing and retrying. Reads take words fetched ahead first and go to the pipe for the rest;
 * writes collect in memory until the buffer overflows or a flush is asked for. Both directions
 * share m_pTransfer, which CreateClientPipeIn allocates, so the incoming pipe must be set up
 * before anything is written and reading must be over before writing starts. Shutdown sends what
 * is still collected and then frees that buffer.
 */
#include "corvane.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <new>

namespace {

const char kHangText[] = "Hang detected : the pipe was not created";
const char kHangCaption[] = "Holmvik Inc Outstand Merger Utility";

// The host has closed its end: retrying cannot help.
bool IsClosedPipeError(uint32_t nError) {
    return nError == kErrorBrokenPipe || nError == kErrorNoData || nError == kErrorInvalidHandle ||
           nError == kErrorPipeNotConnected;
}

} // namespace

Corvane::Corvane(CPipePlatform& platform) : m_platform(platform) {}

// Built on the first call, so a program that never asks for it never reaches GetWin32PipePlatform,
// which aborts in the native build.
Corvane& Corvane::ProcessInstance() {
    static Corvane s_instance(GetWin32PipePlatform());
    return s_instance;
}

void Corvane::DebugOutput(const char* pszText) {
    m_platform.DebugOutput(pszText);
}

// Touches hPipe only on success. Only a busy pipe is tried again; another error ends the attempt
// at once. If each wait uses its full kBusyWaitMs, 1000 tries last 1000 seconds before the message
// box appears.
bool Corvane::OpenPipe(const char* pszName, bool bForWriting, const char* pszWho, CPipeHandle& hPipe) {
    char szMessage[kMessageChars];

    // The name goes through a fixed buffer; a longer one is refused rather
    // than cut, since a cut name could reach some other pipe.
    char szName[kNameChars];
    const size_t nLength = pszName != nullptr ? std::strlen(pszName) : 0;
    // The terminator counts too: 259 characters fit the 260-byte buffer, 260 do not.
    if (pszName == nullptr || nLength + 1 > sizeof(szName)) {
        std::snprintf(szMessage, sizeof(szMessage), "Corvane::%s : pipe name too long\n", pszWho);
        m_platform.DebugOutput(szMessage);
        return false;
    }
    std::memcpy(szName, pszName, nLength + 1);

    for (int nTry = 0; nTry < kOpenTries; ++nTry) {
        uint32_t nError = 0;
        const PipeHandle hOpened = m_platform.OpenPipe(szName, bForWriting, &nError);
        if (hOpened != InvalidPipeHandle()) {
            hPipe.Reset(hOpened, &m_platform);
            return true;
        }
        if (nError != kErrorPipeBusy) {
            std::snprintf(szMessage, sizeof(szMessage), "Corvane::%s : Could not open pipe\n", pszWho);
            m_platform.DebugOutput(szMessage);
            return false;
        }
        m_platform.WaitForPipe(szName, kBusyWaitMs);
    }
    if (!bForWriting) {
        m_platform.DebugOutput("Hang detected : the pipe was not created\n");
    }
    m_platform.ShowMessageBox(kHangText, kHangCaption);
    return false;
}

// Does nothing when the pipe is already open, so words read ahead survive a repeated call. Success
// shows only through IsIncomingOpen.
void Corvane::CreateClientPipeIn(const char* pszName) {
    if (m_hIncoming)
        return;
    if (!OpenPipe(pszName, false, "CreateClientPipeIn", m_hIncoming))
        return;
    if (!m_pTransfer) {
        m_pTransfer.reset(new (std::nothrow) int32_t[kBufferWords]);
        if (!m_pTransfer) {
            m_platform.DebugOutput("Corvane::CreateClientPipeIn : out of memory\n");
            // Closes the pipe again, so that an open incoming pipe implies a transfer buffer.
            m_hIncoming.Reset();
            return;
        }
    }
    m_nWriteCount = 0;
    m_nReadPos = 0;
    m_nReadEnd = 0;
}

// Also provides the first block array, which the driver fills with input; an array that already
// exists is kept with its capacity.
void Corvane::CreateClientPipeOut(const char* pszName) {
    if (m_hOutgoing)
        return;
    if (!OpenPipe(pszName, true, "CreateClientPipeOut", m_hOutgoing))
        return;
    if (!m_pBlockArray) {
        m_pBlockArray.reset(new (std::nothrow) int32_t[kBufferWords]);
        if (!m_pBlockArray) {
            m_platform.DebugOutput("Corvane::CreateClientPipeOut : out of memory\n");
            m_hOutgoing.Reset();
            return;
        }
        m_nBlockCapacity = static_cast<int32_t>(kBufferWords);
    }
}

bool Corvane::ReplaceBlockArray(int64_t nWords) {
    // The capacity is kept as an int32_t, hence the upper limit.
    if (nWords <= 0 || nWords > INT32_MAX)
        return false;
    // Allocate before freeing, so a failure leaves the old array usable.
    std::unique_ptr<int32_t[]> pNew(new (std::nothrow) int32_t[static_cast<size_t>(nWords)]);
    if (!pNew)
        return false;
    m_pBlockArray = std::move(pNew);
    m_nBlockCapacity = static_cast<int32_t>(nWords);
    return true;
}

bool Corvane::ReadFromPipe(int32_t* pWords, uint32_t nCount) {
    // If 10 words are wanted and 4 were read ahead, 4 are copied here and the other 24 bytes are
    // read straight into the caller's memory.
    const uint32_t nTake = std::min(nCount, m_nReadEnd - m_nReadPos);
    if (nTake != 0) {
        std::memcpy(pWords, m_pTransfer.get() + m_nReadPos, nTake * sizeof(int32_t));
        m_nReadPos += nTake;
        if (m_nReadPos == m_nReadEnd) {
            // An emptied buffer goes back to position 0, so equal positions mean that nothing is
            // waiting.
            m_nReadPos = 0;
            m_nReadEnd = 0;
        }
        pWords += nTake;
        nCount -= nTake;
    }
    // Past this point the read-ahead buffer is empty, so ReadAhead may refill it from the start
    // without losing words.
    if (nCount == 0)
        return true;

    // Widened before multiplying: from 0x40000000 words on, the byte count no longer fits 32 bits.
    ReadDirect(reinterpret_cast<uint8_t*>(pWords), static_cast<uint64_t>(nCount) * 4);
    ReadAhead();
    return true;
}

// Works in bytes, so a read that ends inside a word is simply continued by the next one. It
// returns only when all nBytes have arrived.
void Corvane::ReadDirect(uint8_t* pBytes, uint64_t nBytes) {
    int nFailures = 0;
    uint32_t nLastError = 0;
    while (nBytes != 0) {
        const uint32_t nAsk = static_cast<uint32_t>(std::min<uint64_t>(nBytes, kChunkBytes));
        uint32_t nRead = 0;
        uint32_t nError = 0;
        const bool bOk = m_platform.ReadPipe(m_hIncoming.Get(), pBytes, nAsk, &nRead, &nError);
        // Keeps a reported count larger than the request from moving pBytes too far and wrapping
        // nBytes.
        nRead = std::min(nRead, nAsk);
        pBytes += nRead;
        nBytes -= nRead;
        if (bOk)
            continue;

        // Failures add up over the whole call and successes do not reset them. After 100,000
        // pauses of 10 ms, about 1000 seconds, the next failure gives up.
        if (nFailures == kReadRetries) {
            m_platform.DebugOutput("Corvane::ReadFromPipe : hang detected, terminating ...\n");
            m_platform.EndProcess(-1);
        }
        // Reports the first failure and each change of error code, so a long run of equal failures
        // does not flood the debug channel.
        if (nFailures == 0 || nError != nLastError) {
            char szMessage[kMessageChars];
            std::snprintf(szMessage, sizeof(szMessage), "Corvane::ReadFromPipe failed with %x\n", nError);
            m_platform.DebugOutput(szMessage);
        }
        nLastError = nError;
        m_platform.Pause(kRetryPauseMs);
        ++nFailures;
    }
    if (nFailures != 0)
        m_platform.DebugOutput("Corvane::ReadFromPipe : finally OK\n");
}

// Takes only what already waits in the pipe, which spares later small reads a platform call each.
// It is optional: when the peek or the read brings nothing, the buffer stays empty and the next
// ReadDirect does the work.
void Corvane::ReadAhead() {
    if (!m_pTransfer)
        return;
    uint32_t nWaiting = 0;
    if (!m_platform.PeekPipe(m_hIncoming.Get(), &nWaiting))
        return;
    // Rounds down to whole words: of 10 waiting bytes 8 are asked for and 2 stay in the pipe.
    nWaiting &= ~3u;
    if (nWaiting == 0)
        return;
    // kChunkBytes equals the buffer's size, 0x40000 words of 4 bytes.
    nWaiting = std::min(nWaiting, kChunkBytes);
    uint32_t nRead = 0;
    uint32_t nError = 0;
    m_platform.ReadPipe(m_hIncoming.Get(), m_pTransfer.get(), nWaiting, &nRead, &nError);
    m_nReadPos = 0;
    m_nReadEnd = std::min(nRead, nWaiting) / 4;
}

bool Corvane::WriteToPipe(const int32_t* pWords, uint32_t nCount, bool bFlush) {
    // Once output is dropped, or without a transfer buffer, the words are discarded and the result
    // is still true; IsOutputDropped tells the difference.
    while (nCount != 0 && !m_bOutputDropped && m_pTransfer) {
        // A full buffer is sent only when more words follow, so one filled exactly waits for the
        // next write or flush.
        if (m_nWriteCount == kBufferWords) {
            WriteLoop(kChunkBytes);
            m_nWriteCount = 0;
            continue;
        }
        const uint32_t nTake = std::min(nCount, kBufferWords - m_nWriteCount);
        std::memcpy(m_pTransfer.get() + m_nWriteCount, pWords, nTake * sizeof(int32_t));
        m_nWriteCount += nTake;
        pWords += nTake;
        nCount -= nTake;
    }
    if (bFlush)
        return FlushPipe();
    return true;
}

bool Corvane::FlushPipe() {
    if (m_nWriteCount != 0)
        WriteLoop(m_nWriteCount * 4);
    // Reset even when WriteLoop gave up, so the same words are not offered again.
    m_nWriteCount = 0;
    return true;
}

// Sends the first nBytes of the transfer buffer; the callers reset m_nWriteCount afterwards.
void Corvane::WriteLoop(uint32_t nBytes) {
    if (m_bOutputDropped || !m_pTransfer)
        return;
    const uint8_t* pBytes = reinterpret_cast<const uint8_t*>(m_pTransfer.get());
    int nFailures = 0;
    while (nBytes != 0) {
        const uint32_t nAsk = std::min(nBytes, kChunkBytes);
        uint32_t nWritten = 0;
        uint32_t nError = 0;
        if (m_platform.WritePipe(m_hOutgoing.Get(), pBytes, nAsk, &nWritten, &nError)) {
            m_platform.FlushPipeBuffers(m_hOutgoing.Get());
        } else {
            char szMessage[kMessageChars];
            std::snprintf(szMessage, sizeof(szMessage), "Corvane::FlushPipe failed with %x\n", nError);
            m_platform.DebugOutput(szMessage);
            // Nobody will read any more: drop the rest instead of retrying
            // without end.
            if (IsClosedPipeError(nError) || nFailures == kWriteRetries) {
                m_platform.DebugOutput("Corvane::FlushPipe : giving up, output dropped\n");
                m_bOutputDropped = true;
                return;
            }
            m_platform.Pause(kRetryPauseMs);
            ++nFailures;
        }
        // Bytes a failed write still reported as written count as sent, so the retry goes on
        // behind them instead of repeating them.
        nWritten = std::min(nWritten, nAsk);
        pBytes += nWritten;
        nBytes -= nWritten;
    }
    if (nFailures != 0)
        m_platform.DebugOutput("Corvane::FlushPipe : finally OK\n");
}

// The order matters: FlushPipe needs both the outgoing handle and the transfer buffer, so these go
// only after it. The block array stays. A second call finds both pipes closed and sends nothing.
void Corvane::Shutdown() {
    m_hIncoming.Reset();
    if (m_hOutgoing) {
        FlushPipe();
        if (!m_bOutputDropped)
            m_platform.FlushPipeBuffers(m_hOutgoing.Get());
        m_hOutgoing.Reset();
    }
    m_pTransfer.reset();
    m_nReadPos = 0;
    m_nReadEnd = 0;
    m_nWriteCount = 0;
}

double Corvane::ElapsedSeconds() {
    // A zero frequency marks a clock not yet started. The first call sets the base, so later
    // results count from there: at 10,000,000 counts a second, 25,000,000 counts make 2.5.
    if (m_nClockFrequency == 0) {
        int64_t nBase = 0;
        int64_t nFrequency = 0;
        const bool bCounter = m_platform.ReadCounter(&nBase);
        const bool bFrequency = m_platform.ReadCounterFrequency(&nFrequency);
        if (bCounter && bFrequency && nFrequency > 0) {
            m_nClockBase = nBase;
            m_nClockFrequency = nFrequency;
        } else {
            m_nClockBase = m_platform.TickCount();
            m_nClockFrequency = 1000;
        }
    }
    int64_t nNow = 0;
    if (!m_platform.ReadCounter(&nNow))
        nNow = m_platform.TickCount();
    return static_cast<double>(nNow - m_nClockBase) / static_cast<double>(m_nClockFrequency);
}

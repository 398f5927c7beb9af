/*
 * Plays both the host and the operating system for the transport under test. Bytes queued by the
 * Send methods wait in a list of runs, which TakeBytes drains from the front for ReadPipe and
 * PeekPipe only measures. Opens, reads, peeks and writes each take their outcome from their own
 * step queue, and a default step stands in once that queue is empty. Calls on the pipes are
 * recorded before their outcome is decided, so failed ones show up too. Two situations leave by
 * exception: a read with neither bytes nor a step left, and the end of the process.
 */
#include "scripted_platform.h"

#include <algorithm>
#include <cstring>

// Words go in low byte first, whatever the machine's own order: -2 becomes FE FF FF FF.
void CScriptedPlatform::SendWords(const std::vector<int32_t>& words) {
    // Bytes join the last run unless it holds zeros. TakeBytes looks at the zero count first, so
    // bytes added to such a run would come out after its zeros only by luck of the layout; a run
    // of their own keeps the sending order plain.
    if (m_pipeIn.empty() || m_pipeIn.back().nZeros != 0)
        m_pipeIn.emplace_back();
    for (int32_t nWord : words) {
        const uint32_t nBits = static_cast<uint32_t>(nWord);
        for (int nShift = 0; nShift < 32; nShift += 8)
            m_pipeIn.back().bytes.push_back(static_cast<uint8_t>(nBits >> nShift));
    }
}

void CScriptedPlatform::SendBytes(size_t nCount, uint8_t nValue) {
    if (m_pipeIn.empty() || m_pipeIn.back().nZeros != 0)
        m_pipeIn.emplace_back();
    m_pipeIn.back().bytes.insert(m_pipeIn.back().bytes.end(), nCount, nValue);
}

// Only the count is stored, so a stream of gigabytes costs one small run. It always starts a new
// run, behind the bytes already queued.
void CScriptedPlatform::SendZeros(uint64_t nCount) {
    m_pipeIn.emplace_back();
    m_pipeIn.back().nZeros = nCount;
}

uint64_t CScriptedPlatform::PipeBytesLeft() const {
    uint64_t nLeft = 0;
    for (const CRun& run : m_pipeIn)
        nLeft += run.bytes.size() + run.nZeros;
    return nLeft;
}

// Copies up to nCount bytes and crosses from run to run, so one read may end in real bytes and go
// on into zeros. Returns less than nCount only when the pipe runs dry.
size_t CScriptedPlatform::TakeBytes(uint8_t* pBuffer, size_t nCount) {
    size_t nDone = 0;
    while (nDone < nCount && !m_pipeIn.empty()) {
        CRun& run = m_pipeIn.front();
        if (run.nZeros != 0) {
            // The minimum is taken in 64 bits because the zero count may not fit size_t. The
            // result is at most nCount - nDone, so the cast back loses nothing.
            const size_t nNow = static_cast<size_t>(std::min<uint64_t>(run.nZeros, nCount - nDone));
            std::memset(pBuffer + nDone, 0, nNow);
            run.nZeros -= nNow;
            nDone += nNow;
        } else {
            const size_t nNow = std::min(run.bytes.size(), nCount - nDone);
            std::copy_n(run.bytes.begin(), nNow, pBuffer + nDone);
            run.bytes.erase(run.bytes.begin(), run.bytes.begin() + static_cast<std::ptrdiff_t>(nNow));
            nDone += nNow;
        }
        // A used-up run must go, or the loop would find it at the front again and make no
        // progress. This also removes a run that was empty from the start.
        if (run.nZeros == 0 && run.bytes.empty())
            m_pipeIn.pop_front();
    }
    return nDone;
}

// Reassembles words low byte first, the reverse of SendWords, by shifting in the highest byte
// first. One to three bytes left over at the end are dropped by the division.
std::vector<int32_t> CScriptedPlatform::WrittenWords() const {
    std::vector<int32_t> words(m_written.size() / 4);
    for (size_t i = 0; i < words.size(); ++i) {
        uint32_t nBits = 0;
        for (int k = 3; k >= 0; --k)
            nBits = (nBits << 8) | m_written[i * 4 + k];
        words[i] = static_cast<int32_t>(nBits);
    }
    return words;
}

long CScriptedPlatform::CountDebugLines(const std::string& strPrefix) const {
    return static_cast<long>(
        std::count_if(m_debugLines.begin(), m_debugLines.end(), [&](const std::string& strLine) {
            // A line shorter than the prefix doesn't match, and an empty prefix counts every line.
            return strLine.compare(0, strPrefix.size(), strPrefix) == 0;
        }));
}

// Copies the front step out and removes it after its last use: nRepeat 3 serves three calls. The
// count is lowered after the copy, so a step with nRepeat 0 still serves one call. When the queue
// is empty *pStep stays untouched, and the callers rely on that to keep their default of success
// without a limit.
bool CScriptedPlatform::TakeStep(std::deque<CStep>& steps, CStep* pStep) {
    if (steps.empty())
        return false;
    *pStep = steps.front();
    if (--steps.front().nRepeat <= 0)
        steps.pop_front();
    return true;
}

PipeHandle CScriptedPlatform::OpenPipe(const char* pszName, bool bForWriting, uint32_t* pnError) {
    m_opened.emplace_back(pszName, bForWriting);
    m_events.push_back(bForWriting ? "open-w" : "open-r");
    CStep step;
    // TakeStep comes first in the condition, so a successful step is used up as well.
    if (TakeStep(bForWriting ? m_openWriteSteps : m_openReadSteps, &step) && !step.bOk) {
        *pnError = step.nError;
        return InvalidPipeHandle();
    }
    *pnError = 0;
    return bForWriting ? WriteHandle() : ReadHandle();
}

bool CScriptedPlatform::ReadPipe(PipeHandle hPipe, void* pBuffer, uint32_t nBytes, uint32_t* pnRead,
                                 uint32_t* pnError) {
    m_readSizes.push_back(nBytes);
    m_events.push_back("read");
    CStep step;
    // The step is taken before the handle is checked, so a read on the wrong handle uses one up
    // too.
    const bool bScripted = TakeStep(m_readSteps, &step);
    if (hPipe != ReadHandle()) {
        *pnRead = 0;
        *pnError = 6;
        return false;
    }
    // A scripted step may run on an empty pipe and then reports its outcome with zero bytes.
    // Without a step there is nothing to report, and throwing keeps the test from hanging.
    if (!bScripted && PipeBytesLeft() == 0)
        throw CWouldBlock{};
    // Bytes move even when the step fails, so a script can deliver part of the data together with
    // an error.
    const size_t nMove = TakeBytes(static_cast<uint8_t*>(pBuffer), std::min(nBytes, step.nMaxBytes));
    *pnRead = static_cast<uint32_t>(nMove);
    *pnError = step.bOk ? 0 : step.nError;
    return step.bOk;
}

// Reports what is waiting, capped by the step, and takes nothing out. The minimum is taken in 64
// bits since the queued zeros may exceed 32.
bool CScriptedPlatform::PeekPipe(PipeHandle, uint32_t* pnAvailable) {
    ++m_nPeeks;
    m_events.push_back("peek");
    CStep step;
    TakeStep(m_peekSteps, &step);
    *pnAvailable = static_cast<uint32_t>(std::min<uint64_t>(step.nMaxBytes, PipeBytesLeft()));
    return step.bOk;
}

bool CScriptedPlatform::WritePipe(PipeHandle hPipe, const void* pBuffer, uint32_t nBytes, uint32_t* pnWritten,
                                  uint32_t* pnError) {
    m_writeSizes.push_back(nBytes);
    m_events.push_back("write");
    CStep step;
    TakeStep(m_writeSteps, &step);
    if (hPipe != WriteHandle()) {
        *pnWritten = 0;
        *pnError = 6;
        return false;
    }
    // A step can force a short write. With 8 bytes asked and nMaxBytes 3, m_writeSizes gets 8
    // while m_written grows by 3.
    const uint32_t nMove = std::min(nBytes, step.nMaxBytes);
    const uint8_t* pBytes = static_cast<const uint8_t*>(pBuffer);
    m_written.insert(m_written.end(), pBytes, pBytes + nMove);
    *pnWritten = nMove;
    *pnError = step.bOk ? 0 : step.nError;
    return step.bOk;
}

bool CScriptedPlatform::FlushPipeBuffers(PipeHandle) {
    ++m_nPipeFlushes;
    m_events.push_back("flush");
    return true;
}

void CScriptedPlatform::ClosePipe(PipeHandle hPipe) {
    m_closed.push_back(hPipe);
    m_events.push_back(hPipe == WriteHandle() ? "close-w" : "close-r");
}

void CScriptedPlatform::WaitForPipe(const char* pszName, uint32_t nTimeoutMs) {
    m_waits.emplace_back(pszName, nTimeoutMs);
}

void CScriptedPlatform::Pause(uint32_t) {
    ++m_nPauses;
}

void CScriptedPlatform::EndProcess(int nExitCode) {
    // The code is recorded before the throw, which never returns to the caller.
    m_exitCodes.push_back(nExitCode);
    throw CProcessEnded{nExitCode};
}

void CScriptedPlatform::DebugOutput(const char* pszText) {
    m_debugLines.emplace_back(pszText);
}

void CScriptedPlatform::ShowMessageBox(const char* pszText, const char* pszCaption) {
    m_boxes.emplace_back(pszText, pszCaption);
}

// Each value serves one call. When they run out the call fails just as with m_bCounterWorks off,
// and *pnValue is left alone.
bool CScriptedPlatform::ReadCounter(int64_t* pnValue) {
    if (!m_bCounterWorks || m_counterValues.empty())
        return false;
    *pnValue = m_counterValues.front();
    m_counterValues.pop_front();
    return true;
}

bool CScriptedPlatform::ReadCounterFrequency(int64_t* pnValue) {
    if (!m_bFrequencyWorks)
        return false;
    *pnValue = m_nFrequency;
    return true;
}

// Gives 0 once the scripted ticks are used up.
uint32_t CScriptedPlatform::TickCount() {
    if (m_tickValues.empty())
        return 0;
    const uint32_t nTick = m_tickValues.front();
    m_tickValues.pop_front();
    return nTick;
}

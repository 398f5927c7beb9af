#include "corvane.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <new>

CPipePlatform* Corvane::s_pPlatform = nullptr;
CPipeHandle Corvane::s_hIncoming;
CPipeHandle Corvane::s_hOutgoing;
std::unique_ptr<int32_t[]> Corvane::s_pTransfer;
uint32_t Corvane::s_nReadPos = 0;
uint32_t Corvane::s_nReadEnd = 0;
uint32_t Corvane::s_nWriteCount = 0;
std::unique_ptr<int32_t[]> Corvane::s_pBlockArray;
int32_t Corvane::s_nBlockCapacity = 0;
int64_t Corvane::s_nClockBase = 0;
int64_t Corvane::s_nClockFrequency = 0;
bool Corvane::s_bOutputDropped = false;

namespace {

const char kHangText[] = "Hang detected : the pipe was not created";
const char kHangCaption[] = "Holmvik Inc Outstand Merger Utility";

CPipePlatform& Platform(CPipePlatform* pPlatform) {
    return pPlatform != nullptr ? *pPlatform : GetWin32PipePlatform();
}

// The host has closed its end: retrying cannot help.
bool IsClosedPipeError(uint32_t nError) {
    return nError == kErrorBrokenPipe || nError == kErrorNoData || nError == kErrorInvalidHandle ||
           nError == kErrorPipeNotConnected;
}

} // namespace

void Corvane::SetPlatform(CPipePlatform* pPlatform) {
    s_pPlatform = pPlatform;
}

void Corvane::DebugOutput(const char* pszText) {
    Platform(s_pPlatform).DebugOutput(pszText);
}

void Corvane::ResetForTests() {
    s_hIncoming.Reset();
    s_hOutgoing.Reset();
    s_pTransfer.reset();
    s_nReadPos = 0;
    s_nReadEnd = 0;
    s_nWriteCount = 0;
    s_pBlockArray.reset();
    s_nBlockCapacity = 0;
    s_nClockBase = 0;
    s_nClockFrequency = 0;
    s_bOutputDropped = false;
}

bool Corvane::OpenPipe(const char* pszName, bool bForWriting, const char* pszWho, CPipeHandle& hPipe) {
    CPipePlatform& platform = Platform(s_pPlatform);
    char szMessage[kMessageChars];

    // The name goes through a fixed buffer; a longer one is refused rather
    // than cut, since a cut name could reach some other pipe.
    char szName[kNameChars];
    const size_t nLength = pszName != nullptr ? std::strlen(pszName) : 0;
    if (pszName == nullptr || nLength + 1 > sizeof(szName)) {
        std::snprintf(szMessage, sizeof(szMessage), "Corvane::%s : pipe name too long\n", pszWho);
        platform.DebugOutput(szMessage);
        return false;
    }
    std::memcpy(szName, pszName, nLength + 1);

    for (int nTry = 0; nTry < kOpenTries; ++nTry) {
        uint32_t nError = 0;
        const PipeHandle hOpened = platform.OpenPipe(szName, bForWriting, &nError);
        if (hOpened != InvalidPipeHandle()) {
            hPipe.Reset(hOpened, &platform);
            return true;
        }
        if (nError != kErrorPipeBusy) {
            std::snprintf(szMessage, sizeof(szMessage), "Corvane::%s : Could not open pipe\n", pszWho);
            platform.DebugOutput(szMessage);
            return false;
        }
        platform.WaitForPipe(szName, kBusyWaitMs);
    }
    if (!bForWriting) {
        platform.DebugOutput("Hang detected : the pipe was not created\n");
    }
    platform.ShowMessageBox(kHangText, kHangCaption);
    return false;
}

void Corvane::CreateClientPipeIn(const char* pszName) {
    if (s_hIncoming)
        return;
    if (!OpenPipe(pszName, false, "CreateClientPipeIn", s_hIncoming))
        return;
    if (!s_pTransfer) {
        s_pTransfer.reset(new (std::nothrow) int32_t[kBufferWords]);
        if (!s_pTransfer) {
            Platform(s_pPlatform).DebugOutput("Corvane::CreateClientPipeIn : out of memory\n");
            s_hIncoming.Reset();
            return;
        }
    }
    s_nWriteCount = 0;
    s_nReadPos = 0;
    s_nReadEnd = 0;
}

void Corvane::CreateClientPipeOut(const char* pszName) {
    if (s_hOutgoing)
        return;
    if (!OpenPipe(pszName, true, "CreateClientPipeOut", s_hOutgoing))
        return;
    if (!s_pBlockArray) {
        s_pBlockArray.reset(new (std::nothrow) int32_t[kBufferWords]);
        if (!s_pBlockArray) {
            Platform(s_pPlatform).DebugOutput("Corvane::CreateClientPipeOut : out of memory\n");
            s_hOutgoing.Reset();
            return;
        }
        s_nBlockCapacity = static_cast<int32_t>(kBufferWords);
    }
}

bool Corvane::ReplaceBlockArray(int64_t nWords) {
    if (nWords <= 0 || nWords > INT32_MAX)
        return false;
    // Allocate before freeing, so a failure leaves the old array usable.
    std::unique_ptr<int32_t[]> pNew(new (std::nothrow) int32_t[static_cast<size_t>(nWords)]);
    if (!pNew)
        return false;
    s_pBlockArray = std::move(pNew);
    s_nBlockCapacity = static_cast<int32_t>(nWords);
    return true;
}

bool Corvane::ReadFromPipe(int32_t* pWords, uint32_t nCount) {
    const uint32_t nTake = std::min(nCount, s_nReadEnd - s_nReadPos);
    if (nTake != 0) {
        std::memcpy(pWords, s_pTransfer.get() + s_nReadPos, nTake * sizeof(int32_t));
        s_nReadPos += nTake;
        if (s_nReadPos == s_nReadEnd) {
            s_nReadPos = 0;
            s_nReadEnd = 0;
        }
        pWords += nTake;
        nCount -= nTake;
    }
    if (nCount == 0)
        return true;

    ReadDirect(reinterpret_cast<uint8_t*>(pWords), static_cast<uint64_t>(nCount) * 4);
    ReadAhead();
    return true;
}

void Corvane::ReadDirect(uint8_t* pBytes, uint64_t nBytes) {
    CPipePlatform& platform = Platform(s_pPlatform);
    int nFailures = 0;
    uint32_t nLastError = 0;
    while (nBytes != 0) {
        const uint32_t nAsk = static_cast<uint32_t>(std::min<uint64_t>(nBytes, kChunkBytes));
        uint32_t nRead = 0;
        uint32_t nError = 0;
        const bool bOk = platform.ReadPipe(s_hIncoming.Get(), pBytes, nAsk, &nRead, &nError);
        nRead = std::min(nRead, nAsk);
        pBytes += nRead;
        nBytes -= nRead;
        if (bOk)
            continue;

        if (nFailures == kReadRetries) {
            platform.DebugOutput("Corvane::ReadFromPipe : hang detected, terminating ...\n");
            platform.EndProcess(-1);
        }
        if (nFailures == 0 || nError != nLastError) {
            char szMessage[kMessageChars];
            std::snprintf(szMessage, sizeof(szMessage), "Corvane::ReadFromPipe failed with %x\n", nError);
            platform.DebugOutput(szMessage);
        }
        nLastError = nError;
        platform.Pause(kRetryPauseMs);
        ++nFailures;
    }
    if (nFailures != 0)
        platform.DebugOutput("Corvane::ReadFromPipe : finally OK\n");
}

void Corvane::ReadAhead() {
    if (!s_pTransfer)
        return;
    CPipePlatform& platform = Platform(s_pPlatform);
    uint32_t nWaiting = 0;
    if (!platform.PeekPipe(s_hIncoming.Get(), &nWaiting))
        return;
    nWaiting &= ~3u;
    if (nWaiting == 0)
        return;
    nWaiting = std::min(nWaiting, kChunkBytes);
    uint32_t nRead = 0;
    uint32_t nError = 0;
    platform.ReadPipe(s_hIncoming.Get(), s_pTransfer.get(), nWaiting, &nRead, &nError);
    s_nReadPos = 0;
    s_nReadEnd = std::min(nRead, nWaiting) / 4;
}

bool Corvane::WriteToPipe(const int32_t* pWords, uint32_t nCount, bool bFlush) {
    while (nCount != 0 && !s_bOutputDropped && s_pTransfer) {
        if (s_nWriteCount == kBufferWords) {
            WriteLoop(kChunkBytes);
            s_nWriteCount = 0;
            continue;
        }
        const uint32_t nTake = std::min(nCount, kBufferWords - s_nWriteCount);
        std::memcpy(s_pTransfer.get() + s_nWriteCount, pWords, nTake * sizeof(int32_t));
        s_nWriteCount += nTake;
        pWords += nTake;
        nCount -= nTake;
    }
    if (bFlush)
        return FlushPipe();
    return true;
}

bool Corvane::FlushPipe() {
    if (s_nWriteCount != 0)
        WriteLoop(s_nWriteCount * 4);
    s_nWriteCount = 0;
    return true;
}

void Corvane::WriteLoop(uint32_t nBytes) {
    if (s_bOutputDropped || !s_pTransfer)
        return;
    CPipePlatform& platform = Platform(s_pPlatform);
    const uint8_t* pBytes = reinterpret_cast<const uint8_t*>(s_pTransfer.get());
    int nFailures = 0;
    while (nBytes != 0) {
        const uint32_t nAsk = std::min(nBytes, kChunkBytes);
        uint32_t nWritten = 0;
        uint32_t nError = 0;
        if (platform.WritePipe(s_hOutgoing.Get(), pBytes, nAsk, &nWritten, &nError)) {
            platform.FlushPipeBuffers(s_hOutgoing.Get());
        } else {
            char szMessage[kMessageChars];
            std::snprintf(szMessage, sizeof(szMessage), "Corvane::FlushPipe failed with %x\n", nError);
            platform.DebugOutput(szMessage);
            // Nobody will read any more: drop the rest instead of retrying
            // without end.
            if (IsClosedPipeError(nError) || nFailures == kWriteRetries) {
                platform.DebugOutput("Corvane::FlushPipe : giving up, output dropped\n");
                s_bOutputDropped = true;
                return;
            }
            platform.Pause(kRetryPauseMs);
            ++nFailures;
        }
        nWritten = std::min(nWritten, nAsk);
        pBytes += nWritten;
        nBytes -= nWritten;
    }
    if (nFailures != 0)
        platform.DebugOutput("Corvane::FlushPipe : finally OK\n");
}

void Corvane::Shutdown() {
    s_hIncoming.Reset();
    if (s_hOutgoing) {
        FlushPipe();
        if (!s_bOutputDropped)
            Platform(s_pPlatform).FlushPipeBuffers(s_hOutgoing.Get());
        s_hOutgoing.Reset();
    }
    s_pTransfer.reset();
    s_nReadPos = 0;
    s_nReadEnd = 0;
    s_nWriteCount = 0;
}

double Corvane::ElapsedSeconds() {
    CPipePlatform& platform = Platform(s_pPlatform);
    if (s_nClockFrequency == 0) {
        int64_t nBase = 0;
        int64_t nFrequency = 0;
        const bool bCounter = platform.ReadCounter(&nBase);
        const bool bFrequency = platform.ReadCounterFrequency(&nFrequency);
        if (bCounter && bFrequency && nFrequency > 0) {
            s_nClockBase = nBase;
            s_nClockFrequency = nFrequency;
        } else {
            s_nClockBase = platform.TickCount();
            s_nClockFrequency = 1000;
        }
    }
    int64_t nNow = 0;
    if (!platform.ReadCounter(&nNow))
        nNow = platform.TickCount();
    return static_cast<double>(nNow - s_nClockBase) / static_cast<double>(s_nClockFrequency);
}

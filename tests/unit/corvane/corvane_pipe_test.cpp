// Corvane against real named pipes: the test plays the host's server side.
#include "corvane.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <windows.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

namespace {

// The real platform, with the debug lines kept for the test to read.
class CRecordingWin32Platform final : public CPipePlatform {
  public:
    PipeHandle OpenPipe(const char* pszName, bool bForWriting, uint32_t* pnError) override {
        return Real().OpenPipe(pszName, bForWriting, pnError);
    }
    bool ReadPipe(PipeHandle h, void* p, uint32_t n, uint32_t* pnRead, uint32_t* pnError) override {
        return Real().ReadPipe(h, p, n, pnRead, pnError);
    }
    bool PeekPipe(PipeHandle h, uint32_t* pnAvailable) override { return Real().PeekPipe(h, pnAvailable); }
    // Counts every call, failed ones included, so a test can tell how words were gathered into
    // writes and that none follow once output is dropped.
    bool WritePipe(PipeHandle h, const void* p, uint32_t n, uint32_t* pnWritten, uint32_t* pnError) override {
        ++m_nWrites;
        return Real().WritePipe(h, p, n, pnWritten, pnError);
    }
    bool FlushPipeBuffers(PipeHandle h) override { return Real().FlushPipeBuffers(h); }
    void ClosePipe(PipeHandle h) override { Real().ClosePipe(h); }
    void WaitForPipe(const char* pszName, uint32_t nMs) override { Real().WaitForPipe(pszName, nMs); }
    void Pause(uint32_t nMs) override { Real().Pause(nMs); }
    // Really ends the process, so a hang detected by the transport stops the whole test program,
    // not just one test.
    [[noreturn]] void EndProcess(int nExitCode) override { ::ExitProcess(static_cast<UINT>(nExitCode)); }
    void DebugOutput(const char* pszText) override { m_debugLines.emplace_back(pszText); }
    // A real box would block an unattended run, so this records a test failure and returns.
    void ShowMessageBox(const char*, const char*) override { ADD_FAILURE() << "message box"; }
    bool ReadCounter(int64_t* p) override { return Real().ReadCounter(p); }
    bool ReadCounterFrequency(int64_t* p) override { return Real().ReadCounterFrequency(p); }
    uint32_t TickCount() override { return Real().TickCount(); }

    std::vector<std::string> m_debugLines;
    long m_nWrites = 0;

  private:
    static CPipePlatform& Real() { return GetWin32PipePlatform(); }
};

// Owns the server end of one named pipe: blocking, byte mode, a single instance, 65536 bytes asked
// for each buffer. If creation fails, Get returns INVALID_HANDLE_VALUE. Copying is off because two
// owners would close the same handle.
class CServerPipe {
  public:
    CServerPipe(const std::string& strName, DWORD dwDirection)
        : m_hPipe(::CreateNamedPipeA(strName.c_str(), dwDirection,
                                     PIPE_TYPE_BYTE | PIPE_READMODE_BYTE | PIPE_WAIT, 1, 65536, 65536, 0,
                                     nullptr)) {}
    ~CServerPipe() { Close(); }
    CServerPipe(const CServerPipe&) = delete;
    CServerPipe& operator=(const CServerPipe&) = delete;

    HANDLE Get() const { return m_hPipe; }
    void Close() {
        if (m_hPipe != INVALID_HANDLE_VALUE)
            ::CloseHandle(m_hPipe);
        // Reset so that the destructor does not close the handle again after an explicit Close.
        m_hPipe = INVALID_HANDLE_VALUE;
    }
    // The client may already be there; then the pipe is connected too.
    bool Connect() const {
        return ::ConnectNamedPipe(m_hPipe, nullptr) || ::GetLastError() == ERROR_PIPE_CONNECTED;
    }

  private:
    HANDLE m_hPipe;
};

// Loops because one call may take fewer bytes than asked, with at most 100000 bytes per call.
// Stops with false at the first failed call; zero bytes succeed without any call.
bool WriteAll(HANDLE hPipe, const void* pData, size_t nBytes) {
    const char* p = static_cast<const char*>(pData);
    while (nBytes != 0) {
        DWORD dwWritten = 0;
        const DWORD dwAsk = static_cast<DWORD>(std::min<size_t>(nBytes, 100000));
        if (!::WriteFile(hPipe, p, dwAsk, &dwWritten, nullptr))
            return false;
        p += dwWritten;
        nBytes -= dwWritten;
    }
    return true;
}

// Reads until the writer closes its end; returns every byte.
std::vector<char> ReadToEnd(HANDLE hPipe) {
    std::vector<char> data;
    char buffer[70000];
    for (;;) {
        DWORD dwRead = 0;
        const BOOL bOk = ::ReadFile(hPipe, buffer, sizeof(buffer), &dwRead, nullptr);
        // Appended before the result is looked at, so bytes counted by the failing last call are
        // kept. dwRead starts at 0, so a failure without data adds nothing.
        data.insert(data.end(), buffer, buffer + dwRead);
        if (!bOk)
            return data;
    }
}

// The test pattern, kept to its low 32 bits: index 0 gives 0, index 1 gives -1640531535. The
// multiplier is odd, so different indices below 2^32 give different words, and a lost, doubled or
// swapped word shows up.
int32_t WordAt(size_t i) {
    return static_cast<int32_t>(i * 2654435761u);
}

class CorvanePipeTest : public ::testing::Test {
  protected:
    // The process id keeps test programs running side by side apart, and the static counter gives
    // each test in this process a fresh name.
    void SetUp() override {
        static int s_nSerial = 0;
        m_strBase = "\\\\.\\pipe\\corvane_test_" + std::to_string(::GetCurrentProcessId()) + "_" +
                    std::to_string(++s_nSerial);
    }

    CRecordingWin32Platform m_platform;
    // Has to come after m_platform, which is then built before the transport that uses it and
    // destroyed after it.
    Corvane m_corvane{m_platform};
    std::string m_strBase;
};

TEST_F(CorvanePipeTest, WordsArriveInOrderAcrossReadAheadBoundaries) {
    // The server ends must exist before the client opens them. Directions are seen from the
    // server, so the outbound pipe is the one Corvane reads from.
    CServerPipe forward(m_strBase + "_forward", PIPE_ACCESS_OUTBOUND);
    CServerPipe backward(m_strBase + "_backward", PIPE_ACCESS_INBOUND);
    ASSERT_NE(forward.Get(), INVALID_HANDLE_VALUE);
    m_corvane.CreateClientPipeIn((m_strBase + "_forward").c_str());
    m_corvane.CreateClientPipeOut((m_strBase + "_backward").c_str());
    ASSERT_TRUE(m_corvane.IsIncomingOpen());
    ASSERT_TRUE(m_corvane.IsOutgoingOpen());

    const size_t nTotal = 900000; // more than three transfer buffers
    // The host writes on its own thread because 3600000 bytes do not fit the pipe's buffer: on one
    // thread the write would block with nobody reading.
    std::thread host([&] {
        std::vector<int32_t> words(nTotal);
        for (size_t i = 0; i < nTotal; ++i)
            words[i] = WordAt(i);
        // Odd-sized writes so words straddle the host's write calls.
        const char* p = reinterpret_cast<const char*>(words.data());
        size_t nLeft = nTotal * 4;
        size_t nStep = 1;
        while (nLeft != 0) {
            const size_t nNow = std::min(nLeft, nStep);
            ASSERT_TRUE(WriteAll(forward.Get(), p, nNow));
            p += nNow;
            nLeft -= nNow;
            // Steps run 1, 10, 73, 514 and so on. Adding 3 keeps the step from ever becoming 0,
            // which would loop forever.
            nStep = nStep * 7 % 300007 + 3;
        }
    });

    // Requests of changing sizes, single words most of all.
    const uint32_t sizes[] = {1, 1, 3, 1, 1000, 1, 0x40000 + 17, 2, 1, 77777};
    std::vector<int32_t> got;
    got.reserve(nTotal);
    size_t k = 0;
    while (got.size() < nTotal) {
        // The last request is cut to what is left, since a request for words the host never sends
        // would not be filled.
        const uint32_t nAsk = static_cast<uint32_t>(std::min<size_t>(sizes[k++ % 10], nTotal - got.size()));
        std::vector<int32_t> part(nAsk);
        ASSERT_TRUE(m_corvane.ReadFromPipe(part.data(), nAsk));
        got.insert(got.end(), part.begin(), part.end());
    }
    host.join();
    for (size_t i = 0; i < nTotal; ++i)
        ASSERT_EQ(got[i], WordAt(i)) << "word " << i;
    EXPECT_THAT(m_platform.m_debugLines, ::testing::IsEmpty());
}

TEST_F(CorvanePipeTest, LargeWriteReachesAHostReadingOnAnotherThread) {
    CServerPipe forward(m_strBase + "_forward", PIPE_ACCESS_OUTBOUND);
    CServerPipe backward(m_strBase + "_backward", PIPE_ACCESS_INBOUND);
    m_corvane.CreateClientPipeIn((m_strBase + "_forward").c_str());
    m_corvane.CreateClientPipeOut((m_strBase + "_backward").c_str());
    ASSERT_TRUE(m_corvane.IsOutgoingOpen());

    std::vector<char> received;
    // The reader has to run while the words are written, because the data is far larger than the
    // pipe's buffer. The vector it fills is looked at only after join.
    std::thread host([&] {
        if (backward.Connect())
            received = ReadToEnd(backward.Get());
    });

    const size_t nTotal = 3 * 0x40000 + 12345;
    std::vector<int32_t> words(nTotal);
    for (size_t i = 0; i < nTotal; ++i)
        words[i] = WordAt(i);
    // Mixed pieces, as the driver hands over one block at a time.
    size_t nDone = 0;
    size_t nPiece = 1;
    while (nDone < nTotal) {
        const size_t nNow = std::min(nPiece, nTotal - nDone);
        ASSERT_TRUE(m_corvane.WriteToPipe(words.data() + nDone, static_cast<uint32_t>(nNow), false));
        nDone += nNow;
        // Pieces run 1, 6, 31, 156 and so on; adding 1 keeps the size above 0.
        nPiece = nPiece * 5 % 100003 + 1;
    }
    const int32_t nClosing = 0;
    // The flush flag pushes out the words still collected, together with this one.
    ASSERT_TRUE(m_corvane.WriteToPipe(&nClosing, 1, true));
    m_corvane.Shutdown(); // closes our end: the host sees the end of the data
    host.join();

    // Checked with an assertion that ends the test, because the loop below reads nTotal + 1 words
    // from the received bytes.
    ASSERT_EQ(received.size(), (nTotal + 1) * 4);
    const int32_t* pGot = reinterpret_cast<const int32_t*>(received.data());
    for (size_t i = 0; i < nTotal; ++i)
        ASSERT_EQ(pGot[i], WordAt(i)) << "word " << i;
    EXPECT_EQ(pGot[nTotal], 0);
    // Three full buffers, then the rest with the closing word.
    EXPECT_EQ(m_platform.m_nWrites, 4);
    EXPECT_THAT(m_platform.m_debugLines, ::testing::IsEmpty());
}

TEST_F(CorvanePipeTest, HostClosingItsEndStopsTheWriterInsteadOfRetrying) {
    CServerPipe forward(m_strBase + "_forward", PIPE_ACCESS_OUTBOUND);
    CServerPipe backward(m_strBase + "_backward", PIPE_ACCESS_INBOUND);
    m_corvane.CreateClientPipeIn((m_strBase + "_forward").c_str());
    m_corvane.CreateClientPipeOut((m_strBase + "_backward").c_str());
    ASSERT_TRUE(m_corvane.IsOutgoingOpen());

    // The host takes part of the answer, then goes away.
    std::atomic<size_t> nTaken{0};
    std::thread host([&] {
        if (backward.Connect()) {
            // One read takes at most 300000 bytes, and then the host closes its end with most of
            // the answer still unsent.
            std::vector<char> buffer(300000);
            DWORD dwRead = 0;
            if (::ReadFile(backward.Get(), buffer.data(), static_cast<DWORD>(buffer.size()), &dwRead,
                           nullptr))
                nTaken = dwRead;
        }
        backward.Close();
    });

    // 4 MiB, well above what the host reads plus what the pipe buffers, so the writer cannot be
    // done before the host goes away.
    std::vector<int32_t> words(4 * 0x40000, 7);
    // The call still returns true when the host is gone: the loss shows in IsOutputDropped, not in
    // the result.
    ASSERT_TRUE(m_corvane.WriteToPipe(words.data(), static_cast<uint32_t>(words.size()), true));
    host.join();
    EXPECT_GT(nTaken.load(), 0u);
    EXPECT_TRUE(m_corvane.IsOutputDropped());
    // The first line names an error code, which is left open here, and the last must not claim
    // success. Comparing rfind from position 0 with 0 tests how a line begins.
    EXPECT_GE(m_platform.m_debugLines.size(), 2u);
    EXPECT_EQ(m_platform.m_debugLines.front().rfind("Corvane::FlushPipe failed with ", 0), 0u);
    EXPECT_EQ(m_platform.m_debugLines.back().rfind("Corvane::FlushPipe", 0), 0u);
    EXPECT_EQ(m_platform.m_debugLines.back().find("finally OK"), std::string::npos);

    // Nothing more reaches the pipe, and shutdown ends normally.
    const long nWrites = m_platform.m_nWrites;
    // One word more than the transfer buffer holds, so a transport that still wrote would have to
    // call WritePipe here.
    ASSERT_TRUE(m_corvane.WriteToPipe(words.data(), 0x40000 + 1, true));
    m_corvane.Shutdown();
    EXPECT_EQ(m_platform.m_nWrites, nWrites);
    EXPECT_FALSE(m_corvane.IsOutgoingOpen());
}

} // namespace

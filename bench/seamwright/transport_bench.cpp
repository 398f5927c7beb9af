// Throughput of the host-to-worker pipe: input blocks sent to the worker
// beside the pass-through test engine, against a plain copy of the same
// bytes through the same kind of pipe pair to a reader that only does
// ReadFile with 1 MiB buffers. Started with SEAMWRIGHT_BENCH_RAW_BYTES set,
// this program is that reader.
//   seamwright-bench-transport --worker PATH [--mib N] [--repeat N] [--vertices N]

#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "job_generator.h"
#include "word_file.h"
#include "worker_session.h"

namespace {

// Serves as both switch and parameter: when it is set, main becomes the raw reader, and its value
// is the number of bytes to read.
const char kRawBytesVariable[] = "SEAMWRIGHT_BENCH_RAW_BYTES";
const DWORD kChunk = 0x100000;

// The whole command line, unsplit, is taken as the base name of the two pipes: with base X it
// reads from X_forward and writes to X_backward. Exit codes are 3 when either pipe fails to open,
// 4 when the input ends or fails early, and 5 when more bytes than expected arrived.
int RunRawReader(unsigned long long nExpected) {
    const std::string strBase = ::GetCommandLineA();
    UniqueFile hIn(
        ::CreateFileA((strBase + "_forward").c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr));
    UniqueFile hOut(
        ::CreateFileA((strBase + "_backward").c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr));
    if (!hIn || !hOut)
        return 3;
    std::vector<char> arrBuffer(kChunk);
    unsigned long long nTotal = 0;
    // The end is found by counting, not by waiting for the pipe to close. A read may deliver less
    // than kChunk, so the count grows by nRead.
    while (nTotal < nExpected) {
        DWORD nRead = 0;
        if (!::ReadFile(hIn.get(), arrBuffer.data(), kChunk, &nRead, nullptr) || nRead == 0)
            return 4;
        nTotal += nRead;
    }
    // Answer like a worker without a result: the closing 0 word.
    const char arrZero[4] = {};
    // On a pipe the flush returns once the other side has read the bytes, so the answer is not
    // lost when this process exits.
    DWORD nWritten = 0;
    ::WriteFile(hOut.get(), arrZero, 4, &nWritten, nullptr);
    ::FlushFileBuffers(hOut.get());
    return nTotal == nExpected ? 0 : 5;
}

struct CRun {
    double m_dSeconds = 0;
    uint64_t m_nBytesBack = 0;
    uint64_t m_nBlocksBack = 0;
};

// Starts a fresh process, sends it all of arrBytes and collects its answer. The run is filled in
// only after the exchange, the end of the result and the exit code have all passed, so on failure
// it keeps its former values.
bool RunOnce(const std::string& strExe, const std::vector<uint8_t>& arrBytes, CRun& run,
             std::string& strError) {
    CWorkerSession session;
    CResultStream result(false);
    if (!session.Start(strExe, 0, strError) ||
        !session.Exchange(arrBytes.data(), arrBytes.size(), result, strError))
        return false;
    if (!result.Finish(strError))
        return false;
    // A complete result does not excuse a failed process. The signed cast shows system codes in
    // their usual negative form: 0xC0000005 becomes -1073741819.
    if (session.ExitCode() != 0) {
        strError = "exit code " + std::to_string(static_cast<int32_t>(session.ExitCode()));
        return false;
    }
    // Counted from the connection on, so the time taken to start the process stays out of the
    // throughput.
    run.m_dSeconds = session.Times().m_dClosed - session.Times().m_dConnected;
    run.m_nBytesBack = result.WordsReceived() * 4;
    run.m_nBlocksBack = result.BlockCount();
    return true;
}

// Takes a copy, so the caller's order survives the sort. An even count gives the upper of the two
// middle values: of 4 it is the third smallest. The array must not be empty, which nRepeat >= 1
// ensures here.
double Median(std::vector<double> arr) {
    std::sort(arr.begin(), arr.end());
    return arr[arr.size() / 2];
}

} // namespace

int main(int argc, char** argv) {
    // Must come before the options are read: in the reader process the command line is a pipe
    // name, not a list of options.
    if (const char* pszRaw = std::getenv(kRawBytesVariable))
        return RunRawReader(std::strtoull(pszRaw, nullptr, 10));

    std::string strWorker;
    unsigned long long nMiB = 256;
    int nRepeat = 3;
    int nVertices = 40;
    // Options are taken in pairs, so a last one without a value is ignored, and an unknown one is
    // skipped together with its value.
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string strArg = argv[i];
        if (strArg == "--worker")
            strWorker = argv[i + 1];
        else if (strArg == "--mib")
            nMiB = std::strtoull(argv[i + 1], nullptr, 10);
        else if (strArg == "--repeat")
            nRepeat = std::max(1, std::atoi(argv[i + 1]));
        else if (strArg == "--vertices")
            nVertices = std::max(1, std::atoi(argv[i + 1]));
    }
    if (strWorker.empty() || nMiB == 0) {
        std::fprintf(
            stderr,
            "usage: seamwright-bench-transport --worker PATH [--mib N] [--repeat N] [--vertices N]\n");
        return 2;
    }

    const std::vector<int32_t> arrWords = MakeTransportWords(nMiB << 20, nVertices, EMergeOp::Union);
    const std::vector<uint8_t> arrBytes = WordsToBytes(arrWords.data(), arrWords.size());
    // Size word, set word, first vertex, then x y arc for each later one.
    const int nBlockWords = 1 + 1 + 2 + 3 * (nVertices - 1);
    // The closing -2 is not part of a block, hence the minus one. With 40 vertices a block has 4 +
    // 3 * 39 = 121 words, so 1211 words make 10 blocks.
    const uint64_t nBlocks = (arrWords.size() - 1) / static_cast<uint64_t>(nBlockWords);
    char szSize[32];
    std::snprintf(szSize, sizeof szSize, "%llu", static_cast<unsigned long long>(arrBytes.size()));
    std::printf("input: %llu bytes = %llu blocks of %d vertices (%d words each), closed by -2\n",
                static_cast<unsigned long long>(arrBytes.size()), static_cast<unsigned long long>(nBlocks),
                nVertices, nBlockWords);

    char szSelf[MAX_PATH] = {};
    ::GetModuleFileNameA(nullptr, szSelf, MAX_PATH);
    const std::string strSelf = szSelf;
    ::SetEnvironmentVariableA("TESTENGINE_LOG", nullptr);

    std::vector<double> arrRaw, arrNull, arrPass;
    uint64_t nPassBack = 0;
    // Each round runs the three variants one after the other, so a slow change in the machine's
    // load touches all of them rather than just one.
    for (int r = 0; r < nRepeat; ++r) {
        std::string strError;
        CRun run;
        ::SetEnvironmentVariableA(kRawBytesVariable, szSize);
        // The started process sees the variable through its inherited environment. It has to be
        // set before the start and removed right after, or the workers started next would inherit
        // it too.
        const bool bRaw = RunOnce(strSelf, arrBytes, run, strError);
        ::SetEnvironmentVariableA(kRawBytesVariable, nullptr);
        if (!bRaw) {
            std::fprintf(stderr, "raw copy failed: %s\n", strError.c_str());
            return 1;
        }
        arrRaw.push_back(run.m_dSeconds);

        ::SetEnvironmentVariableA("TESTENGINE_RESULT", "null");
        if (!RunOnce(strWorker, arrBytes, run, strError) || run.m_nBlocksBack != 0) {
            std::fprintf(stderr, "worker (null result) failed: %s\n", strError.c_str());
            return 1;
        }
        arrNull.push_back(run.m_dSeconds);

        ::SetEnvironmentVariableA("TESTENGINE_RESULT", "passthrough");
        if (!RunOnce(strWorker, arrBytes, run, strError)) {
            std::fprintf(stderr, "worker (pass-through) failed: %s\n", strError.c_str());
            return 1;
        }
        // Pass-through has to send back as many blocks as went in; otherwise its time would stand
        // for a different amount of work.
        if (run.m_nBlocksBack != nBlocks) {
            std::fprintf(stderr, "worker (pass-through) returned %llu blocks, sent %llu\n",
                         static_cast<unsigned long long>(run.m_nBlocksBack),
                         static_cast<unsigned long long>(nBlocks));
            return 1;
        }
        arrPass.push_back(run.m_dSeconds);
        nPassBack = run.m_nBytesBack;
    }
    ::SetEnvironmentVariableA("TESTENGINE_RESULT", nullptr);

    const double dMiB = static_cast<double>(arrBytes.size()) / (1 << 20);
    const double dBackMiB = static_cast<double>(nPassBack) / (1 << 20);
    // A time of zero gives rate 0 instead of a division by zero.
    auto Rate = [](double dAmount, double dSeconds) { return dSeconds > 0 ? dAmount / dSeconds : 0.0; };
    // The shortest time is the highest rate, so the best run is the minimum of the seconds.
    const double dRawBest = Rate(dMiB, *std::min_element(arrRaw.begin(), arrRaw.end()));
    const double dNullBest = Rate(dMiB, *std::min_element(arrNull.begin(), arrNull.end()));
    const double dRawMedian = Rate(dMiB, Median(arrRaw));
    const double dNullMedian = Rate(dMiB, Median(arrNull));
    const std::string strHeading = "(MiB/s over " + std::to_string(nRepeat) + " runs)";
    std::printf("%-34s %12s %12s\n", strHeading.c_str(), "best", "median");
    std::printf("%-34s %12.1f %12.1f\n", "raw pipe copy, 1 MiB reads", dRawBest, dRawMedian);
    std::printf("%-34s %12.1f %12.1f\n", "worker, input only (null result)", dNullBest, dNullMedian);
    // Pass-through moves data both ways, so both amounts count: 256 MiB in and 256 MiB back within
    // one second show as 512.
    std::printf("%-34s %12.1f %12.1f\n", "worker, in + out (pass-through)",
                Rate(dMiB + dBackMiB, *std::min_element(arrPass.begin(), arrPass.end())),
                Rate(dMiB + dBackMiB, Median(arrPass)));
    // Only the null-result runs are compared with the raw copy, since both carry bulk data in one
    // direction: 800 against 1000 MiB/s gives 0.80.
    std::printf("ratio worker / raw: best %.2f, median %.2f (target >= 0.80)\n", dNullBest / dRawBest,
                dNullMedian / dRawMedian);
    return 0;
}

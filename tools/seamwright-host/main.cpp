// seamwright-host: plays the host's side of the merge worker's pipes. It
// reads a job text (or a word file), starts the worker, sends the words,
// collects the result polygons and writes them as text and as a picture.

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "host_options.h"
#include "input_scan.h"
#include "job_encoder.h"
#include "job_parser.h"
#include "result_decoder.h"
#include "result_stream.h"
#include "result_text.h"
#include "svg_writer.h"
#include "word_file.h"
#include "worker_session.h"

namespace {

// ExitUsage covers bad options and input that cannot be read or understood; ExitFailed covers file
// writing, the worker and its result.
enum EExit { ExitOk = 0, ExitFailed = 1, ExitUsage = 2 };

int Fail(EExit eCode, const std::string& strMessage) {
    std::fprintf(stderr, "seamwright-host: %s\n", strMessage.c_str());
    return eCode;
}

// Prints to stdout, as the result text does when no output path is set, so the two then share one
// stream with the summary last.
void PrintSummary(const CJob& job, const std::vector<int32_t>& arrWords, const CInputScan& scan,
                  const CResultStream& result, const std::vector<CPolygon>& arrResult,
                  const CWorkerSession& session) {
    // Each input polygon counted whole, so overlaps count twice.
    double arrInput[2] = {0, 0};
    for (const CJobCommand& cmd : job.m_arrCommands)
        if (cmd.m_eKind == CJobCommand::Polygon) {
            // The absolute value makes the input area independent of the direction in which a
            // polygon was drawn; the hole flag alone decides whether it subtracts.
            const double d = std::fabs(SignedArea(cmd.m_polygon));
            arrInput[cmd.m_bSetB ? 1 : 0] += cmd.m_bHole ? -d : d;
        }
    double dArea = 0;
    size_t nCcw = 0;
    for (const CPolygon& polygon : arrResult) {
        const double d = SignedArea(polygon);
        // Result areas keep their sign, so clockwise polygons subtract: a counter-clockwise 100
        // with a clockwise 20 inside gives 80.
        dArea += d;
        // The comparison adds 1 or 0. A polygon of zero area therefore falls under 'other',
        // together with the clockwise ones.
        nCcw += d > 0;
    }
    std::printf("in: %zu words, %zu polygons (A %zu, B %zu, holes %zu), closing word %d\n", arrWords.size(),
                scan.m_nBlocks, scan.m_nSetA, scan.m_nSetB, scan.m_nHoles, scan.m_nClosingWord);
    std::printf("in area: A %s, B %s (polygon by polygon, holes subtracted)\n",
                FormatArea(arrInput[0]).c_str(), FormatArea(arrInput[1]).c_str());
    std::printf("out: %llu words, %llu polygons (%zu ccw, %zu other), area %s\n",
                static_cast<unsigned long long>(result.WordsReceived()),
                static_cast<unsigned long long>(result.BlockCount()), nCcw, arrResult.size() - nCcw,
                FormatArea(dArea).c_str());
    const CSessionTimes& t = session.Times();
    // The times are differences from m_dConnected, so the three figures share one starting point
    // and overlap rather than add up.
    std::printf(
        "time: %.6f s from first word sent to closing 0 (sent in %.6f s, worker ended after %.6f s)\n",
        t.m_dClosed - t.m_dConnected, t.m_dSent - t.m_dConnected, t.m_dEnded - t.m_dConnected);
}

} // namespace

int main(int argc, char** argv) {
    CHostOptions options;
    std::string strError;
    if (!ParseHostOptions(argc - 1, argv + 1, options, strError)) {
        std::fprintf(stderr, "seamwright-host: %s\n%s", strError.c_str(), HostUsage());
        return ExitUsage;
    }
    if (options.m_bHelp) {
        std::fputs(HostUsage(), stdout);
        return ExitOk;
    }

    CJob job;
    std::vector<int32_t> arrWords;
    if (!options.m_strJob.empty()) {
        std::string strText;
        if (!ReadTextFile(options.m_strJob, strText, strError))
            return Fail(ExitUsage, strError);
        CJobError jobError;
        if (!ParseJob(strText, job, jobError)) {
            const std::string strWhere =
                options.m_strJob + (jobError.m_nLine > 0 ? ":" + std::to_string(jobError.m_nLine) : "");
            return Fail(ExitUsage, strWhere + ": " + jobError.m_strMessage);
        }
        arrWords = EncodeJob(job);
    } else {
        if (!ReadWordFile(options.m_strSendWords, arrWords, strError))
            return Fail(ExitUsage, strError);
        // The job is rebuilt for the picture and the summary. The words sent remain those read
        // from the file, not a new encoding of the job.
        if (!DecodeInputWords(arrWords, job, strError))
            return Fail(ExitUsage, options.m_strSendWords + ": " + strError);
    }
    CInputScan scan;
    // Needed after a successful parse too: a 'words' line can hold any integers, so the encoded
    // job may still stop inside a command. The counts are used again by the summary.
    if (!ScanInputWords(arrWords, scan, strError))
        return Fail(ExitUsage,
                    "the words of " + options.m_strJob + " do not form a whole input: " + strError);

    // Written before the dry-run exit, so a dry run can check a job and save its words without
    // starting the worker.
    if (!options.m_strRawWords.empty() && !WriteWordFile(options.m_strRawWords, arrWords, strError))
        return Fail(ExitFailed, strError);
    if (options.m_bDryRun)
        return ExitOk;

    const std::vector<uint8_t> arrBytes = WordsToBytes(arrWords.data(), arrWords.size());
    const std::string strWorker =
        options.m_strWorker.empty() ? CWorkerSession::DefaultWorkerPath() : options.m_strWorker;
    CWorkerSession session;
    if (!session.Start(strWorker, options.m_nTimeoutMs, strError))
        return Fail(ExitFailed, strError);
    CResultStream result;
    const bool bExchanged = session.Exchange(arrBytes.data(), arrBytes.size(), result, strError);
    if (!bExchanged)
        return Fail(ExitFailed, strError);
    // Finish must pass before the blocks are decoded: Exchange succeeding does not say that the
    // stream was complete, and this is where a cut-off block or a missing closing word shows up.
    if (!result.Finish(strError))
        return Fail(ExitFailed, "protocol error: " + strError);

    std::vector<CPolygon> arrResult;
    if (!DecodeResultBlocks(result.Words(), arrResult, strError))
        return Fail(ExitFailed, "protocol error: " + strError);

    const std::string strText = FormatResultText(arrResult);
    if (options.m_strOut.empty())
        std::fputs(strText.c_str(), stdout);
    else if (!WriteTextFile(options.m_strOut, strText, strError))
        return Fail(ExitFailed, strError);
    // The picture is given the job as well as the result, which is why a word file had to be
    // decoded above.
    if (!options.m_strSvg.empty() && !WriteTextFile(options.m_strSvg, WriteSvg(job, arrResult), strError))
        return Fail(ExitFailed, strError);
    if (options.m_bSummary)
        PrintSummary(job, arrWords, scan, result, arrResult, session);

    // Checked last, so a worker that sent a complete result but ended badly still leaves its text,
    // picture and summary behind. The cast prints the code as signed: 0xFFFFFFFF appears as -1.
    if (session.ExitCode() != 0)
        return Fail(ExitFailed, "the worker ended with exit code " +
                                    std::to_string(static_cast<int32_t>(session.ExitCode())) +
                                    " instead of 0");
    return ExitOk;
}

// The host tool's job text parser on arbitrary text. A job it accepts must
// survive being written out again and parsed back, and its encoded word
// stream must read back, the way the worker reads it, into the same job.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "input_scan.h"
#include "job_encoder.h"
#include "job_parser.h"

namespace {

[[noreturn]] void Fail(const char* pszWhat) {
    std::fprintf(stderr, "job text fuzz: %s\n", pszWhat);
    std::abort();
}

// Arc centres are compared only where there is an arc, because WriteJob leaves them out for
// straight edges and they could not survive the round trip.
bool SamePolygon(const CPolygon& a, const CPolygon& b) {
    if (a.m_arrVertices.size() != b.m_arrVertices.size())
        return false;
    for (size_t i = 0; i < a.m_arrVertices.size(); ++i) {
        const CVertex& v = a.m_arrVertices[i];
        const CVertex& w = b.m_arrVertices[i];
        if (v.m_nX != w.m_nX || v.m_nY != w.m_nY || v.m_nArc != w.m_nArc ||
            (v.m_nArc != 0 && (v.m_nCx != w.m_nCx || v.m_nCy != w.m_nCy)))
            return false;
    }
    return true;
}

// Compares for each command just the fields that its kind uses, after the kinds themselves have
// matched; order counts, since commands are paired by index.
bool SameJob(const CJob& a, const CJob& b) {
    if (a.m_eMerge != b.m_eMerge || a.m_arrCommands.size() != b.m_arrCommands.size())
        return false;
    for (size_t i = 0; i < a.m_arrCommands.size(); ++i) {
        const CJobCommand& c = a.m_arrCommands[i];
        const CJobCommand& d = b.m_arrCommands[i];
        if (c.m_eKind != d.m_eKind)
            return false;
        switch (c.m_eKind) {
        case CJobCommand::Settings:
            if (c.m_arrSettings != d.m_arrSettings)
                return false;
            break;
        case CJobCommand::Parameter:
            if (c.m_nParameter != d.m_nParameter)
                return false;
            break;
        case CJobCommand::Polygon:
            if (c.m_bSetB != d.m_bSetB || c.m_bHole != d.m_bHole || !SamePolygon(c.m_polygon, d.m_polygon))
                return false;
            break;
        case CJobCommand::Words:
            if (c.m_arrWords != d.m_arrWords)
                return false;
            break;
        }
    }
    return true;
}

// The job as text, in the syntax the parser documents.
std::string WriteJob(const CJob& job) {
    // The leading comment line sends each round trip through the parser's comment handling as
    // well.
    std::string str = "# written back\n";
    for (const CJobCommand& cmd : job.m_arrCommands) {
        switch (cmd.m_eKind) {
        case CJobCommand::Settings:
            str += "settings";
            for (int32_t n : cmd.m_arrSettings)
                str += " " + std::to_string(n);
            break;
        case CJobCommand::Parameter:
            str += "parameter " + std::to_string(cmd.m_nParameter);
            break;
        case CJobCommand::Polygon:
            str += cmd.m_bSetB ? "polygon B" : "polygon A";
            if (cmd.m_bHole)
                str += " hole";
            for (const CVertex& v : cmd.m_polygon.m_arrVertices) {
                // The arc clause goes before the end point it leads to: a counterclockwise arc
                // around 5 0 ending at 10 0 is written " arc ccw 5 0 10 0". Only the sign of
                // m_nArc is written, yet SamePolygon compares the value, so the parser has to give
                // each direction one fixed value.
                if (v.m_nArc != 0)
                    str += std::string(" arc ") + (v.m_nArc > 0 ? "ccw " : "cw ") + std::to_string(v.m_nCx) +
                           " " + std::to_string(v.m_nCy);
                str += " " + std::to_string(v.m_nX) + " " + std::to_string(v.m_nY);
            }
            break;
        case CJobCommand::Words:
            str += "words";
            for (int32_t n : cmd.m_arrWords)
                str += " " + std::to_string(n);
            break;
        }
        str += "\n";
    }
    // The merge operation is held by the job and not by a command, so it is written once, after
    // the commands.
    str += std::string("merge ") + MergeOpName(job.m_eMerge) + "\n";
    return str;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t nSize) {
    // Built with an explicit length, so zero bytes in the input reach the parser instead of ending
    // the text.
    const std::string strText(reinterpret_cast<const char*>(pData), nSize);
    CJob job;
    CJobError error;
    if (!ParseJob(strText, job, error)) {
        // Rejecting a text is a normal result, but it must come with a message and a line number
        // that is not negative.
        if (error.m_strMessage.empty() || error.m_nLine < 0)
            Fail("a rejected job without a message");
        return 0;
    }

    CJob again;
    // The comparison runs only when the second parse succeeds, so a text that WriteJob produced
    // and the parser rejects fails here as well.
    if (!ParseJob(WriteJob(job), again, error) || !SameJob(job, again))
        Fail("the job written back parses differently");

    const std::vector<int32_t> words = EncodeJob(job);
    // The test for an empty stream must come first, because back() on an empty vector is
    // undefined.
    if (words.empty() || words.back() != MergeCommandWord(job.m_eMerge))
        Fail("the stream does not end with the closing command");
    // Jobs with raw words have passed the text round trip and the closing word check by now; only
    // the scan and decode checks below are skipped for them.
    bool bRawWords = false;
    for (const CJobCommand& cmd : job.m_arrCommands)
        bRawWords = bRawWords || cmd.m_eKind == CJobCommand::Words;
    // Raw words may hold anything, a closing command too.
    if (bRawWords)
        return 0;
    CInputScan scan;
    std::string strError;
    // Closed is not enough: the words used must equal the stream's size, so that a scan which
    // stops at an earlier closing command and leaves words over also fails.
    if (!ScanInputWords(words, scan, strError) || !scan.m_bClosed || scan.m_nWordsUsed != words.size())
        Fail("the encoded stream does not scan as one whole job");
    CJob decoded;
    // Compared with the job first parsed, so a value lost or changed in encoding shows up even
    // when the stream's structure scans correctly.
    if (!DecodeInputWords(words, decoded, strError) || !SameJob(job, decoded))
        Fail("the encoded stream decodes into another job");
    return 0;
}

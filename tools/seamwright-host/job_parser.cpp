/*
 * Turns job text into a CJob, one line at a time. ParseJob strips the comment, lets CLineParser
 * split the rest into tokens, and picks a parser by the first token. The helpers report a problem
 * through CLineParser::Fail, which stores the line number and message in the caller's CJobError
 * and returns false, so the first failure ends the parse. The merge line sets the job's operation
 * instead of adding a command, and nothing but blank or comment lines may come after it.
 */
#include "job_parser.h"

#include <cerrno>
#include <cstdlib>
#include <sstream>

namespace {

// Holds the tokens of one line and a reference to the caller's error, which must outlive it. At
// does no range check, so callers compare against Count first.
class CLineParser {
  public:
    CLineParser(const std::string& strLine, int nLine, CJobError& error) : m_nLine(nLine), m_error(error) {
        std::istringstream in(strLine);
        std::string strToken;
        while (in >> strToken)
            m_arrTokens.push_back(strToken);
    }

    bool Empty() const { return m_arrTokens.empty(); }
    size_t Count() const { return m_arrTokens.size(); }
    const std::string& At(size_t i) const { return m_arrTokens[i]; }

    // Returns false in every case so that a caller can report and leave in one statement.
    bool Fail(const std::string& strMessage) {
        m_error.m_nLine = m_nLine;
        m_error.m_strMessage = strMessage;
        return false;
    }

    // Leaves nValue untouched on failure. The missing-number message reads token 0, so the line
    // must not be empty.
    bool Number(size_t i, int32_t& nValue) {
        if (i >= m_arrTokens.size())
            return Fail("'" + m_arrTokens[0] + "' ends early: a number is missing");
        const std::string& s = m_arrTokens[i];
        char* pEnd = nullptr;
        // strtoll sets errno on overflow but does not clear it on success, so a stale ERANGE would
        // reject a good number.
        errno = 0;
        const long long n = std::strtoll(s.c_str(), &pEnd, 10);
        // The end pointer rejects trailing characters such as '12x', ERANGE catches values beyond
        // 64 bits, and the two comparisons catch those that fit 64 bits but not 32, such as
        // 3000000000.
        if (s.empty() || *pEnd != '\0' || errno == ERANGE || n < INT32_MIN || n > INT32_MAX)
            return Fail("'" + s + "' is not a 32-bit integer");
        nValue = static_cast<int32_t>(n);
        return true;
    }

  private:
    std::vector<std::string> m_arrTokens;
    int m_nLine;
    CJobError& m_error;
};

// Demands an exact token count, so surplus numbers are an error as well as missing ones. With
// nFirst = 1, a settings line must have 1 + 7 = 8 tokens if the record holds seven values. pValues
// must have room for nCount values, and some may already be written when a later one fails.
bool ParseNumbers(CLineParser& line, size_t nFirst, int32_t* pValues, size_t nCount) {
    if (line.Count() != nFirst + nCount)
        return line.Fail("'" + line.At(0) + "' takes " + std::to_string(nCount) + " number" +
                         (nCount == 1 ? "" : "s") + ", found " + std::to_string(line.Count() - nFirst));
    for (size_t i = 0; i < nCount; ++i)
        if (!line.Number(nFirst + i, pValues[i]))
            return false;
    return true;
}

// Walks the tokens with one index: an arc takes four tokens and a point takes two. An arc is
// written before the point it leads to, while CVertex stores it on the vertex where the segment
// ends, so it waits in pending until that point is read.
bool ParsePolygon(CLineParser& line, CJobCommand& cmd) {
    size_t i = 1;
    if (line.Count() < 2 || (line.At(1) != "A" && line.At(1) != "B"))
        return line.Fail("polygon needs the set A or B after the word 'polygon'");
    cmd.m_bSetB = line.At(1) == "B";
    ++i;
    if (i < line.Count() && line.At(i) == "hole") {
        cmd.m_bHole = true;
        ++i;
    }
    auto& arrVertices = cmd.m_polygon.m_arrVertices;
    CVertex pending; // arc of the segment to the next point
    bool bArcPending = false;
    while (i < line.Count()) {
        if (line.At(i) == "arc") {
            if (arrVertices.empty())
                return line.Fail("'arc' before the first point: an arc runs between two points");
            if (bArcPending)
                return line.Fail("two 'arc' tokens without a point between them");
            // The direction and both centre coordinates must exist: with 'arc' at token 5, tokens
            // 6 to 8 are read, so Count must be at least 9.
            if (i + 3 >= line.Count())
                return line.Fail("'arc' takes cw or ccw and a centre x y");
            const std::string& strDir = line.At(i + 1);
            if (strDir != "cw" && strDir != "ccw")
                return line.Fail("'arc' direction must be cw or ccw, not '" + strDir + "'");
            pending.m_nArc = strDir == "ccw" ? 1 : -1;
            if (!line.Number(i + 2, pending.m_nCx) || !line.Number(i + 3, pending.m_nCy))
                return false;
            bArcPending = true;
            i += 4;
            continue;
        }
        CVertex v;
        if (!line.Number(i, v.m_nX))
            return false;
        if (i + 1 >= line.Count())
            return line.Fail("point " + std::to_string(arrVertices.size()) + " has an x but no y");
        if (!line.Number(i + 1, v.m_nY))
            return false;
        // The flag is cleared here so that the next segment is straight again unless another arc
        // precedes it.
        if (bArcPending) {
            v.m_nArc = pending.m_nArc;
            v.m_nCx = pending.m_nCx;
            v.m_nCy = pending.m_nCy;
            bArcPending = false;
        }
        arrVertices.push_back(v);
        i += 2;
    }
    // An arc still pending has no end vertex to be stored on.
    if (bArcPending)
        return line.Fail("'arc' after the last point: the closing segment is always straight");
    if (arrVertices.size() < 3)
        return line.Fail("polygon needs at least 3 points, found " + std::to_string(arrVertices.size()));
    return true;
}

bool ParseMerge(CLineParser& line, EMergeOp& eOp) {
    static const struct {
        const char* pszName;
        EMergeOp eOp;
    } kOps[] = {{"union", EMergeOp::Union},
                {"intersection", EMergeOp::Intersection},
                {"difference", EMergeOp::Difference},
                {"xor", EMergeOp::Xor},
                {"none", EMergeOp::None}};
    if (line.Count() != 2)
        return line.Fail("'merge' takes one of union, intersection, difference, xor, none");
    for (const auto& op : kOps)
        if (line.At(1) == op.pszName) {
            eOp = op.eOp;
            return true;
        }
    return line.Fail("unknown merge operation '" + line.At(1) +
                     "' (union, intersection, difference, xor or none)");
}

} // namespace

bool ParseJob(const std::string& strText, CJob& job, CJobError& error) {
    // Both outputs are reset first, so nothing from an earlier call remains. After a failure the
    // job still holds the commands parsed before the bad line.
    job = CJob();
    error = CJobError();
    std::istringstream in(strText);
    std::string strLine;
    int nLine = 0;
    bool bMerged = false;
    while (std::getline(in, strLine)) {
        // Counted before blank lines are skipped, so reported numbers match the lines of the text,
        // starting at 1.
        ++nLine;
        // The cut comes before the split, so a '#' ends the line even in the middle of a token:
        // 'words 1 2#3' sends 1 and 2.
        const size_t nHash = strLine.find('#');
        if (nHash != std::string::npos)
            strLine.erase(nHash);
        CLineParser line(strLine, nLine, error);
        if (line.Empty())
            continue;
        if (bMerged)
            return line.Fail("nothing may follow the merge line");
        const std::string& strCmd = line.At(0);
        CJobCommand cmd;
        cmd.m_nLine = nLine;
        if (strCmd == "settings") {
            cmd.m_eKind = CJobCommand::Settings;
            if (!ParseNumbers(line, 1, cmd.m_arrSettings.data(), cmd.m_arrSettings.size()))
                return false;
        } else if (strCmd == "parameter") {
            cmd.m_eKind = CJobCommand::Parameter;
            if (!ParseNumbers(line, 1, &cmd.m_nParameter, 1))
                return false;
        } else if (strCmd == "polygon") {
            cmd.m_eKind = CJobCommand::Polygon;
            if (!ParsePolygon(line, cmd))
                return false;
        } else if (strCmd == "words") {
            cmd.m_eKind = CJobCommand::Words;
            if (line.Count() < 2)
                return line.Fail("'words' needs at least one word");
            // Sized from the line itself, so the count check in ParseNumbers cannot fail here and
            // only a bad number can.
            cmd.m_arrWords.resize(line.Count() - 1);
            if (!ParseNumbers(line, 1, cmd.m_arrWords.data(), cmd.m_arrWords.size()))
                return false;
        } else if (strCmd == "merge") {
            if (!ParseMerge(line, job.m_eMerge))
                return false;
            bMerged = true;
            // Skips the push below, because the merge line is held in m_eMerge and EncodeJob adds
            // its word at the end.
            continue;
        } else {
            return line.Fail("unknown command '" + strCmd + "'");
        }
        job.m_arrCommands.push_back(std::move(cmd));
    }
    if (!bMerged) {
        error.m_nLine = 0;
        error.m_strMessage = "the job has no merge line";
        return false;
    }
    return true;
}

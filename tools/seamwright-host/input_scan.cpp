/*
 * Walks a list of command words, each followed by as many further words as its kind needs.
 * ScanInputWords checks those lengths and counts the kinds up to the first closing command.
 * DecodeInputWords runs that scan first and then rebuilds the commands as a CJob, relying on it to
 * index the words without bounds checks of its own. Words after the closing command are ignored by
 * both.
 */
#include "input_scan.h"

#include "result_decoder.h"

bool ScanInputWords(const std::vector<int32_t>& arrWords, CInputScan& scan, std::string& strError) {
    scan = CInputScan();
    size_t i = 0;
    const size_t n = arrWords.size();
    while (i < n) {
        const int32_t nWord = arrWords[i++];
        if (IsClosingCommand(nWord)) {
            scan.m_bClosed = true;
            scan.m_nClosingWord = nWord;
            scan.m_nWordsUsed = i;
            return true;
        }
        const size_t nFollowing = WordsAfterCommand(nWord);
        // i is at most n here, so n - i cannot wrap, while i + nFollowing might.
        if (nFollowing > n - i) {
            strError = "command word " + std::to_string(nWord) + " at word " + std::to_string(i - 1) +
                       " needs " + std::to_string(nFollowing) + " more words, only " + std::to_string(n - i) +
                       " follow";
            return false;
        }
        if (nWord > 0) {
            ++scan.m_nBlocks;
            // A positive command is the number of words that follow, and the first of them holds
            // flags: bit 0 picks set B, bit 1 marks a hole. A value of 3 is a hole in set B.
            const int32_t nSet = arrWords[i];
            (nSet & 1 ? scan.m_nSetB : scan.m_nSetA) += 1;
            scan.m_nHoles += (nSet & 2) ? 1 : 0;
        } else if (nWord == kCommandSettings) {
            ++scan.m_nSettings;
        } else if (nWord == kCommandParameter) {
            ++scan.m_nParameters;
        }
        i += nFollowing;
    }
    strError = "the words end without a closing command (0, -2, -3, -4 or -5)";
    return false;
}

bool DecodeInputWords(const std::vector<int32_t>& arrWords, CJob& job, std::string& strError) {
    job = CJob();
    CInputScan scan;
    if (!ScanInputWords(arrWords, scan, strError))
        return false;
    size_t i = 0;
    // The last used word is the closing command, which goes into m_eMerge instead of the list.
    // With the single word 0 the loop does not run and the job has no commands.
    while (i + 1 < scan.m_nWordsUsed) {
        const int32_t nWord = arrWords[i];
        CJobCommand cmd;
        if (nWord > 0) {
            const size_t nCount = static_cast<size_t>(nWord);
            const int32_t nSet = arrWords[i + 1];
            std::string strIgnored;
            cmd.m_eKind = CJobCommand::Polygon;
            cmd.m_bSetB = (nSet & 1) != 0;
            cmd.m_bHole = (nSet & 2) != 0;
            // A block with unknown flag bits, too few words or an undecodable polygon is kept as
            // raw words, its count included, so nothing is lost. cmd is reset first to drop flags
            // and points already filled in.
            if ((nSet & ~3) != 0 || nCount < 3 ||
                !DecodePolygonEncoding(&arrWords[i + 2], nCount - 1, cmd.m_polygon, strIgnored)) {
                cmd = CJobCommand();
                cmd.m_eKind = CJobCommand::Words;
                cmd.m_arrWords.assign(arrWords.begin() + static_cast<std::ptrdiff_t>(i),
                                      arrWords.begin() + static_cast<std::ptrdiff_t>(i + 1 + nCount));
            }
            i += 1 + nCount;
        } else if (nWord == kCommandSettings) {
            cmd.m_eKind = CJobCommand::Settings;
            const int32_t* pWire = &arrWords[i + 1];
            for (ESettingsField eField : kSettingsWireOrder)
                cmd.m_arrSettings[eField] = *pWire++;
            i += 1 + kSettingsWords;
        } else if (nWord == kCommandParameter) {
            cmd.m_eKind = CJobCommand::Parameter;
            cmd.m_nParameter = arrWords[i + 1];
            i += 2;
        } else {
            // Takes one word only, so the steps in this loop must agree with WordsAfterCommand;
            // otherwise the next pass would read data as a command.
            cmd.m_eKind = CJobCommand::Words;
            cmd.m_arrWords.push_back(nWord);
            i += 1;
        }
        job.m_arrCommands.push_back(std::move(cmd));
    }
    job.m_eMerge = MergeOpOfCommand(scan.m_nClosingWord);
    return true;
}

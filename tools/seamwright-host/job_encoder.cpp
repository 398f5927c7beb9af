/*
 * Flattens a job into one vector of words, appending the commands in job order and the closing
 * merge word last. The append functions write at the end of the vector they are given, so they can
 * be chained without offsets. Raw words are copied in unchecked, so the finished stream is well
 * formed only if they are.
 */
#include "job_encoder.h"

int32_t SetWord(bool bSetB, bool bHole) {
    return (bSetB ? 1 : 0) | (bHole ? 2 : 0);
}

void AppendPolygonEncoding(const CPolygon& polygon, std::vector<int32_t>& arrWords) {
    const auto& v = polygon.m_arrVertices;
    for (size_t i = 0; i < v.size(); ++i) {
        arrWords.push_back(v[i].m_nX);
        arrWords.push_back(v[i].m_nY);
        if (i == 0)
            continue;
        arrWords.push_back(v[i].m_nArc);
        if (v[i].m_nArc != 0) {
            arrWords.push_back(v[i].m_nCx);
            arrWords.push_back(v[i].m_nCy);
        }
    }
}

void AppendInputBlock(bool bSetB, bool bHole, const CPolygon& polygon, std::vector<int32_t>& arrWords) {
    // The size is known only once the block is written, so a zero holds its place and is
    // overwritten at the end. It counts the set word but not itself: a straight triangle gives 1 +
    // 2 + 3 + 3 = 9.
    const size_t nSizeAt = arrWords.size();
    arrWords.push_back(0);
    arrWords.push_back(SetWord(bSetB, bHole));
    AppendPolygonEncoding(polygon, arrWords);
    arrWords[nSizeAt] = static_cast<int32_t>(arrWords.size() - nSizeAt - 1);
}

void AppendSettings(const std::array<int32_t, kSettingsWords>& arrRecord, std::vector<int32_t>& arrWords) {
    arrWords.push_back(kCommandSettings);
    // The record is indexed by field, so the wire order can differ from the order in which the job
    // text lists the values.
    for (ESettingsField eField : kSettingsWireOrder)
        arrWords.push_back(arrRecord[eField]);
}

std::vector<int32_t> EncodeJob(const CJob& job) {
    std::vector<int32_t> arrWords;
    for (const CJobCommand& cmd : job.m_arrCommands) {
        switch (cmd.m_eKind) {
        case CJobCommand::Settings:
            AppendSettings(cmd.m_arrSettings, arrWords);
            break;
        case CJobCommand::Parameter:
            arrWords.push_back(kCommandParameter);
            arrWords.push_back(cmd.m_nParameter);
            break;
        case CJobCommand::Polygon:
            AppendInputBlock(cmd.m_bSetB, cmd.m_bHole, cmd.m_polygon, arrWords);
            break;
        case CJobCommand::Words:
            arrWords.insert(arrWords.end(), cmd.m_arrWords.begin(), cmd.m_arrWords.end());
            break;
        }
    }
    arrWords.push_back(MergeCommandWord(job.m_eMerge));
    return arrWords;
}

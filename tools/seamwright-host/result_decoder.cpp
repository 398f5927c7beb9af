/*
 * Rebuilds polygons from the words of result blocks. DecodeResultBlocks steps from size word to
 * size word and hands the words between them to DecodePolygonEncoding, which must use up exactly
 * that many. Lengths are checked before the words are read, and the first mismatch stops the
 * decoding with a message naming the block.
 */
#include "result_decoder.h"

bool DecodePolygonEncoding(const int32_t* pWords, size_t nCount, CPolygon& polygon, std::string& strError) {
    polygon.m_arrVertices.clear();
    if (nCount < 2) {
        strError = "a polygon encoding needs at least 2 words, found " + std::to_string(nCount);
        return false;
    }
    CVertex first;
    first.m_nX = pWords[0];
    first.m_nY = pWords[1];
    polygon.m_arrVertices.push_back(first);
    size_t i = 2;
    while (i < nCount) {
        // Comparing what is left, rather than i + 3, cannot wrap, since i never exceeds nCount. A
        // straight four-point polygon takes 2 + 3 * 3 = 11 words, and an arc adds two.
        if (nCount - i < 3) {
            strError = "vertex " + std::to_string(polygon.m_arrVertices.size()) + " is cut off after " +
                       std::to_string(nCount - i) + " of 3 words";
            return false;
        }
        CVertex v;
        v.m_nX = pWords[i];
        v.m_nY = pWords[i + 1];
        v.m_nArc = pWords[i + 2];
        i += 3;
        if (v.m_nArc != 0) {
            if (nCount - i < 2) {
                strError =
                    "the arc point of vertex " + std::to_string(polygon.m_arrVertices.size()) + " is cut off";
                return false;
            }
            v.m_nCx = pWords[i];
            v.m_nCy = pWords[i + 1];
            i += 2;
        }
        polygon.m_arrVertices.push_back(v);
    }
    return true;
}

bool DecodeResultBlocks(const std::vector<int32_t>& arrWords, std::vector<CPolygon>& arrPolygons,
                        std::string& strError) {
    arrPolygons.clear();
    size_t i = 0;
    while (i < arrWords.size()) {
        const int32_t nSize = arrWords[i];
        const size_t nBlock = arrPolygons.size();
        // The sign is tested before the cast, which would turn a negative size into a huge one. A
        // size of at least 1 that fits also makes the address of word i + 1 below valid.
        if (nSize <= 0 || static_cast<size_t>(nSize) > arrWords.size() - i - 1) {
            strError = "result block " + std::to_string(nBlock) + ": size word " + std::to_string(nSize) +
                       " does not fit the " + std::to_string(arrWords.size() - i - 1) + " words that follow";
            return false;
        }
        CPolygon polygon;
        std::string strWhy;
        if (!DecodePolygonEncoding(&arrWords[i + 1], static_cast<size_t>(nSize), polygon, strWhy)) {
            strError =
                "result block " + std::to_string(nBlock) + " (size " + std::to_string(nSize) + "): " + strWhy;
            return false;
        }
        // Blocks decoded before a failure stay in arrPolygons, so callers must go by the return
        // value.
        arrPolygons.push_back(std::move(polygon));
        i += static_cast<size_t>(nSize) + 1;
    }
    return true;
}

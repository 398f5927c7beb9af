/*
 * Writes polygons as text, one line each under a summary line; the sign of SignedArea decides both
 * the turn word and the counts, and FormatArea writes each area and the total.
 */
#include "result_text.h"

#include <cmath>
#include <cstdio>

std::string FormatArea(double dArea) {
    char szBuf[64];
    // The tolerance lets an area that arithmetic left just off a whole number print as whole:
    // 12.0000000001 gives "12", while 12.5 gives "12.5".
    if (std::fabs(dArea - std::round(dArea)) < 1e-9)
        std::snprintf(szBuf, sizeof szBuf, "%.0f", dArea);
    else
        std::snprintf(szBuf, sizeof szBuf, "%.1f", dArea);
    // "-0" reads badly for an empty polygon.
    return std::string(szBuf) == "-0" ? "0" : szBuf;
}

std::string FormatResultText(const std::vector<CPolygon>& arrPolygons) {
    std::string strBody;
    size_t nCcw = 0;
    size_t nCw = 0;
    double dTotal = 0;
    for (const CPolygon& polygon : arrPolygons) {
        const double dArea = SignedArea(polygon);
        dTotal += dArea;
        const char* pszTurn = dArea > 0 ? "ccw" : dArea < 0 ? "cw" : "flat";
        nCcw += dArea > 0;
        nCw += dArea < 0;
        strBody += std::string(pszTurn) + " area " + FormatArea(dArea) + ":";
        const auto& v = polygon.m_arrVertices;
        for (size_t i = 0; i < v.size(); ++i) {
            // An arc mark on the first vertex is not printed, as no point comes before it.
            if (i > 0 && v[i].m_nArc != 0) {
                const std::string strDir = v[i].m_nArc == 1    ? "ccw"
                                           : v[i].m_nArc == -1 ? "cw"
                                                               : std::to_string(v[i].m_nArc);
                strBody +=
                    " arc " + strDir + " " + std::to_string(v[i].m_nCx) + " " + std::to_string(v[i].m_nCy);
            }
            strBody += " " + std::to_string(v[i].m_nX) + " " + std::to_string(v[i].m_nY);
        }
        strBody += "\n";
    }
    // Put together last, since the counts and the total come from the loop. Clockwise areas are
    // negative, so areas 100 and -20 give a total of 80.
    return "# " + std::to_string(arrPolygons.size()) + " polygons: " + std::to_string(nCcw) + " ccw, " +
           std::to_string(nCw) + " cw; area " + FormatArea(dTotal) + "\n" + strBody;
}

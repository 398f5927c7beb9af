/*
 * Builds an SVG document as one string, from the view box through to the legend. WriteSvg first
 * collects the bounds of the input and result polygons, because the view, the line widths and the
 * legend are all scaled from them. It then appends the elements in painting order: background,
 * result, set A, set B, legend. Polygons go through SvgPathData, which hands curved edges to
 * AppendArc. Point turns y upside down for every path coordinate, and WriteSvg computes the view
 * box in the same flipped system.
 */
#include "svg_writer.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

// Translucent paint as rgba() colours: ImageMagick's own renderer ignores
// fill-opacity and opacity, while browsers and librsvg take rgba() too.
const char* const kFillA = "rgba(37,99,235,0.2)";
const char* const kEdgeA = "rgba(37,99,235,0.9)";
const char* const kFillB = "rgba(220,38,38,0.2)";
const char* const kEdgeB = "rgba(220,38,38,0.9)";
const char* const kColourResult = "#c07a2c";
const char* const kColourResultEdge = "#6b3f12";

// At most three decimals, without idle zeros. "%.3f" always writes a point, so the trimming stops
// there and keeps the zeros of a whole number: "100.000" becomes "100." and then "100". A tiny
// negative such as -0.0004 ends as "-0" and is returned as "0".
std::string Num(double d) {
    char szBuf[64];
    std::snprintf(szBuf, sizeof szBuf, "%.3f", d);
    std::string s = szBuf;
    // Trim "12.500" to "12.5" and "12.000" to "12".
    s.erase(s.find_last_not_of('0') + 1);
    if (!s.empty() && s.back() == '.')
        s.pop_back();
    return s == "-0" ? "0" : s;
}

// Takes job coordinates, y up, and gives picture coordinates, y down: (3, 5) becomes "3 -5".
// Callers must not negate y themselves.
std::string Point(double dX, double dY) {
    return Num(dX) + " " + Num(-dY);
}

// Quotes pass through unchanged, so this suits text between tags, not attribute values.
std::string Escape(const std::string& s) {
    std::string out;
    for (char c : s) {
        switch (c) {
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '&':
            out += "&amp;";
            break;
        default:
            out += c;
        }
    }
    return out;
}

// The arc data sits on the vertex where the arc ends. SVG's A command names only the end point, so
// the path must already stand at "from" when this is called.
void AppendArc(std::string& strPath, const CVertex& from, const CVertex& to) {
    const CArcGeometry arc =
        ArcGeometry(from.m_nX, from.m_nY, to.m_nX, to.m_nY, to.m_nCx, to.m_nCy, to.m_nArc);
    const std::string strR = Num(arc.m_dRadius);
    // With y negated a counter-clockwise arc stays counter-clockwise on the
    // screen, which is SVG's negative sweep direction.
    const char* pszSweep = arc.m_dSweep > 0 ? "0" : "1";
    if (from.m_nX == to.m_nX && from.m_nY == to.m_nY) {
        // A full circle: SVG draws nothing for equal end points, so go
        // through the opposite point.
        const double dX = 2.0 * to.m_nCx - from.m_nX;
        const double dY = 2.0 * to.m_nCy - from.m_nY;
        // Two half turns: from (10, 0) around (0, 0) with radius 10 and a positive sweep, the path
        // goes "A 10 10 0 0 0 -10 0" and then "A 10 10 0 0 0 10 0".
        strPath += " A " + strR + " " + strR + " 0 0 " + pszSweep + " " + Point(dX, dY);
        strPath += " A " + strR + " " + strR + " 0 0 " + pszSweep + " " + Point(to.m_nX, to.m_nY);
        return;
    }
    // Radius, end points and direction still leave two possible arcs; this flag picks the one
    // longer than half a turn. A sweep of 4.71 (270 degrees) gives "1", 1.57 gives "0".
    const char* pszLarge = std::fabs(arc.m_dSweep) > 3.14159265358979323846 ? "1" : "0";
    strPath += " A " + strR + " " + strR + " 0 " + pszLarge + " " + pszSweep + " " + Point(to.m_nX, to.m_nY);
}

void AppendLegendItem(std::string& strSvg, double dX, double dY, double dBox, const std::string& strFill,
                      const std::string& strEdge, const std::string& strText) {
    strSvg += "<rect x=\"" + Num(dX) + "\" y=\"" + Num(dY) + "\" width=\"" + Num(dBox) + "\" height=\"" +
              Num(dBox) + "\" fill=\"" + strFill + "\" stroke=\"" + strEdge + "\" stroke-width=\"" +
              Num(dBox / 12) + "\"/>\n";
    // SVG places text by its baseline, hence the offset of 0.85 box heights from the top of the
    // square.
    strSvg += "<text x=\"" + Num(dX + dBox * 1.4) + "\" y=\"" + Num(dY + dBox * 0.85) + "\" font-size=\"" +
              Num(dBox) + "\" font-family=\"sans-serif\" fill=\"#222\">" + Escape(strText) + "</text>\n";
}

} // namespace

std::string SvgPathData(const CPolygon& polygon) {
    std::string strPath;
    const auto& v = polygon.m_arrVertices;
    for (size_t i = 0; i < v.size(); ++i) {
        if (i == 0)
            strPath += "M " + Point(v[i].m_nX, v[i].m_nY);
        else if (v[i].m_nArc != 0)
            AppendArc(strPath, v[i - 1], v[i]);
        else
            strPath += " L " + Point(v[i].m_nX, v[i].m_nY);
    }
    // Z draws a straight line back to the start when the last vertex is elsewhere. A polygon
    // without vertices gives an empty string.
    if (!v.empty())
        strPath += " Z";
    return strPath;
}

std::string WriteSvg(const CJob& job, const std::vector<CPolygon>& arrResult) {
    CBounds bounds;
    size_t nA = 0;
    size_t nB = 0;
    for (const CJobCommand& cmd : job.m_arrCommands)
        if (cmd.m_eKind == CJobCommand::Polygon) {
            bounds.Add(PolygonBounds(cmd.m_polygon));
            (cmd.m_bSetB ? nB : nA) += 1;
        }
    for (const CPolygon& polygon : arrResult)
        bounds.Add(PolygonBounds(polygon));
    // With no geometry at all the view is laid out around the origin; the lower limit of 1 on
    // dSize then keeps margin, legend and line width above zero.
    if (bounds.m_bEmpty)
        bounds.Add(0, 0);

    const double dWidth = bounds.m_dMaxX - bounds.m_dMinX;
    const double dHeight = bounds.m_dMaxY - bounds.m_dMinY;
    const double dSize = std::max({dWidth, dHeight, 1.0});
    const double dMargin = dSize * 0.04;
    const double dLegend = dSize * 0.07;
    // For x 0..200 and y 0..100, dSize is 200, the margin 8 and the legend band 14. The view then
    // starts at (-8, -122) and measures 216 by 130, which makes the picture 1000 by 602 pixels.
    const double dViewX = bounds.m_dMinX - dMargin;
    const double dViewY = -bounds.m_dMaxY - dMargin - dLegend;
    const double dViewW = dWidth + 2 * dMargin;
    const double dViewH = dHeight + 2 * dMargin + dLegend;
    const double dPixelsW = 1000;
    const double dPixelsH = std::round(dPixelsW * dViewH / std::max(dViewW, 1e-9));
    const double dThin = dSize * 0.0012;

    std::string strSvg = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
    strSvg += "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + Num(dPixelsW) + "\" height=\"" +
              Num(dPixelsH) + "\" viewBox=\"" + Num(dViewX) + " " + Num(dViewY) + " " + Num(dViewW) + " " +
              Num(dViewH) + "\">\n";
    strSvg += "<rect x=\"" + Num(dViewX) + "\" y=\"" + Num(dViewY) + "\" width=\"" + Num(dViewW) +
              "\" height=\"" + Num(dViewH) + "\" fill=\"#fbfaf6\"/>\n";

    // Paint goes on every element, not on the groups: simple renderers
    // (ImageMagick's own) do not inherit it.
    const std::string strResultPaint = std::string(" fill=\"") + kColourResult +
                                       "\" fill-rule=\"evenodd\" stroke=\"" + kColourResultEdge +
                                       "\" stroke-width=\"" + Num(dThin) + "\" stroke-linejoin=\"round\"";
    // The result underneath, solid; one path per outline and its holes.
    strSvg += "<g id=\"result\">\n";
    std::string strPath;
    // Depends on the order of the records: one with area zero or more closes the path collected so
    // far and starts the next, a negative one joins the current path. Areas 100, -20, 50 give two
    // paths, the first with the hole in it. The last path is written after the loop.
    for (const CPolygon& polygon : arrResult) {
        if (SignedArea(polygon) >= 0 && !strPath.empty()) {
            strSvg += "<path d=\"" + strPath + "\"" + strResultPaint + "/>\n";
            strPath.clear();
        }
        strPath += (strPath.empty() ? "" : " ") + SvgPathData(polygon);
    }
    if (!strPath.empty())
        strSvg += "<path d=\"" + strPath + "\"" + strResultPaint + "/>\n";
    strSvg += "</g>\n";

    // The inputs on top, faint, so they show where the result covers them;
    // holes of a set only as dashed outlines.
    for (int nSet = 0; nSet < 2; ++nSet) {
        const std::string strStroke = std::string(" stroke=\"") + (nSet == 0 ? kEdgeA : kEdgeB) +
                                      "\" stroke-width=\"" + Num(dThin) + "\" stroke-linejoin=\"round\"";
        strSvg += std::string("<g id=\"set-") + (nSet == 0 ? "a" : "b") + "\">\n";
        for (const CJobCommand& cmd : job.m_arrCommands) {
            // Two passes over the commands put all of set B above set A, however the job mixes
            // them.
            if (cmd.m_eKind != CJobCommand::Polygon || cmd.m_bSetB != (nSet == 1))
                continue;
            strSvg += "<path d=\"" + SvgPathData(cmd.m_polygon) + "\"" + strStroke;
            if (cmd.m_bHole)
                strSvg += " fill=\"none\" stroke-dasharray=\"" + Num(dThin * 4) + " " + Num(dThin * 3) + "\"";
            else
                strSvg += std::string(" fill=\"") + (nSet == 0 ? kFillA : kFillB) + "\"";
            strSvg += "/>\n";
        }
        strSvg += "</g>\n";
    }

    // With the band of 14 from above the square is 5.88 high and starts at y -113.94, clear of the
    // geometry, whose top is at -100. The three items start at x 0, 67.5 and 135.
    const double dBox = dLegend * 0.42;
    const double dRow = dViewY + dMargin * 0.5 + (dLegend - dBox) / 2;
    double dX = dViewX + dMargin;
    const double dStep = dViewW / 3.2;
    AppendLegendItem(strSvg, dX, dRow, dBox, kFillA, kEdgeA, "set A (" + std::to_string(nA) + ")");
    dX += dStep;
    AppendLegendItem(strSvg, dX, dRow, dBox, kFillB, kEdgeB, "set B (" + std::to_string(nB) + ")");
    dX += dStep;
    // Counts records, so holes are included, as they are in the counts of the two sets.
    AppendLegendItem(strSvg, dX, dRow, dBox, kColourResult, kColourResultEdge,
                     std::string("result: ") + MergeOpName(job.m_eMerge) + " (" +
                         std::to_string(arrResult.size()) + ")");
    strSvg += "</svg>\n";
    return strSvg;
}

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <regex>

#include "job_parser.h"
#include "polygon.h"
#include "result_text.h"
#include "svg_writer.h"

using ::testing::HasSubstr;
using ::testing::Not;

namespace {

const double kPi = 3.14159265358979323846;

CPolygon PolygonOf(const std::string& strPoints) {
    CJob job;
    CJobError error;
    EXPECT_TRUE(ParseJob("polygon A " + strPoints + "\nmerge none\n", job, error)) << error.m_strMessage;
    return job.m_arrCommands.empty() ? CPolygon() : job.m_arrCommands[0].m_polygon;
}

TEST(PolygonArea, CountsArcsAsCircularSegments) {
    const struct {
        const char* pszPoints;
        double dArea;
    } kCases[] = {
        {"0 0 100 0 100 100 0 100", 10000},
        {"0 0 0 100 100 100 100 0", -10000},
        {"0 0 10 0 0 10", 50},
        // Half disc of radius 100 above the x axis, drawn counter-clockwise.
        {"100 0 arc ccw 0 0 -100 0 0 0", kPi * 100 * 100 / 2},
        // The same arc clockwise bulges downwards: a half disc, clockwise.
        {"100 0 arc cw 0 0 -100 0 0 0", -kPi * 100 * 100 / 2},
        // A full disc from two half arcs and a closing segment of length 0.
        {"50 0 arc ccw 0 0 -50 0 arc ccw 0 0 50 0", kPi * 50 * 50},
        // A square with a quarter circle bitten out of one corner.
        {"0 0 100 0 100 50 arc cw 100 100 50 100 0 100", 10000 - kPi * 50 * 50 / 4},
        // Three quarters of a disc: the sweep runs the long way round.
        {"0 0 100 0 arc ccw 0 0 0 -100", kPi * 100 * 100 * 0.75},
        {"5 5 5 5 5 5", 0},
    };
    for (const auto& c : kCases)
        EXPECT_NEAR(SignedArea(PolygonOf(c.pszPoints)), c.dArea, 1e-6 * std::max(1.0, std::fabs(c.dArea)))
            << c.pszPoints;
}

TEST(PolygonArea, StaysExactForLargeCoordinates) {
    // A square of side 2^30: its area is exact only with 64-bit products.
    const double dSide = 1073741824.0;
    EXPECT_EQ(SignedArea(PolygonOf("-536870912 -536870912 536870912 -536870912 536870912 536870912 "
                                   "-536870912 536870912")),
              dSide * dSide);
}

TEST(PolygonBounds, IncludeTheBulgeOfArcs) {
    const struct {
        const char* pszPoints;
        double dMinX, dMinY, dMaxX, dMaxY;
    } kCases[] = {
        {"0 0 100 0 100 100 0 100", 0, 0, 100, 100},
        {"100 0 arc ccw 0 0 -100 0 0 -10", -100, -10, 100, 100},
        {"100 0 arc cw 0 0 -100 0 0 -10", -100, -100, 100, 0},
        {"50 0 arc ccw 0 0 -50 0 arc ccw 0 0 50 0", -50, -50, 50, 50},
        // A small arc across the x axis bulges to its radius there.
        {"0 0 99 -14 arc ccw 0 0 99 14", 0, -14, 99.985, 14},
    };
    for (const auto& c : kCases) {
        const CBounds b = PolygonBounds(PolygonOf(c.pszPoints));
        EXPECT_NEAR(b.m_dMinX, c.dMinX, 0.01) << c.pszPoints;
        EXPECT_NEAR(b.m_dMinY, c.dMinY, 0.01) << c.pszPoints;
        EXPECT_NEAR(b.m_dMaxX, c.dMaxX, 0.01) << c.pszPoints;
        EXPECT_NEAR(b.m_dMaxY, c.dMaxY, 0.01) << c.pszPoints;
    }
}

TEST(ResultText, OneLinePerPolygonWithArcsAsInAJob) {
    std::vector<CPolygon> arrPolygons = {PolygonOf("0 0 200 0 200 100 0 100"),
                                         PolygonOf("20 20 20 80 80 80 80 20"),
                                         PolygonOf("300 0 arc ccw 250 0 200 0 250 -10")};
    arrPolygons.push_back(CPolygon{{CVertex{1, 2, 0, 0, 0}}});
    arrPolygons.push_back(PolygonOf("0 0 1 0 arc cw 0 0 0 1"));
    arrPolygons.back().m_arrVertices[2].m_nArc = 7; // not a direction the engine uses
    // Half disc of radius 50 over a triangle of 500: 1250 pi + 500.
    EXPECT_EQ(FormatResultText(arrPolygons), "# 5 polygons: 3 ccw, 1 cw; area 20827.8\n"
                                             "ccw area 20000: 0 0 200 0 200 100 0 100\n"
                                             "cw area -3600: 20 20 20 80 80 80 80 20\n"
                                             "ccw area 4427.0: 300 0 arc ccw 250 0 200 0 250 -10\n"
                                             "flat area 0: 1 2\n"
                                             "ccw area 0.8: 0 0 1 0 arc 7 0 0 0 1\n");
}

TEST(ResultText, FormatsAreas) {
    EXPECT_EQ(FormatArea(0), "0");
    EXPECT_EQ(FormatArea(-0.0), "0");
    EXPECT_EQ(FormatArea(12.5), "12.5");
    EXPECT_EQ(FormatArea(-3600), "-3600");
    EXPECT_EQ(FormatArea(4611686018427387904.0), "4611686018427387904");
}

TEST(SvgWriter, FlipsYAndDrawsArcsWithTheirSweep) {
    const struct {
        const char* pszPoints;
        const char* pszPath;
    } kCases[] = {
        {"0 0 100 0 100 100", "M 0 0 L 100 0 L 100 -100 Z"},
        // Counter-clockwise on the board stays counter-clockwise on screen,
        // SVG's sweep flag 0.
        {"100 0 arc ccw 0 0 -100 0 0 -10", "M 100 0 A 100 100 0 0 0 -100 0 L 0 10 Z"},
        {"100 0 arc cw 0 0 -100 0 0 10", "M 100 0 A 100 100 0 0 1 -100 0 L 0 -10 Z"},
        // Three quarters of a circle take the large arc.
        {"0 0 100 0 arc ccw 0 0 0 -100", "M 0 0 L 100 0 A 100 100 0 1 0 0 100 Z"},
        // Equal end points: a full circle, drawn as two halves.
        {"50 0 arc ccw 0 0 50 0 50 -5", "M 50 0 A 50 50 0 0 0 -50 0 A 50 50 0 0 0 50 0 L 50 5 Z"},
    };
    for (const auto& c : kCases)
        EXPECT_EQ(SvgPathData(PolygonOf(c.pszPoints)), c.pszPath);
}

TEST(SvgWriter, GroupsEachOutlineWithItsHolesAndFitsTheView) {
    CJob job;
    CJobError error;
    ASSERT_TRUE(ParseJob("polygon A 0 0 1000 0 1000 500 0 500\n"
                         "polygon A hole 100 100 200 100 200 200\n"
                         "polygon B -300 -200 0 -200 0 0\n"
                         "merge union\n",
                         job, error))
        << error.m_strMessage;
    // Output form 1: outline ccw, its holes cw, then the next outline.
    const std::vector<CPolygon> arrResult = {
        PolygonOf("0 0 1000 0 1000 500 0 500"), PolygonOf("100 100 100 200 200 200 200 100"),
        PolygonOf("300 100 300 200 400 200 400 100"), PolygonOf("2000 0 2100 0 2100 100")};
    const std::string strSvg = WriteSvg(job, arrResult);

    const size_t nResult = strSvg.find("<g id=\"result\"");
    const size_t nSetA = strSvg.find("<g id=\"set-a\"");
    const size_t nSetB = strSvg.find("<g id=\"set-b\"");
    ASSERT_NE(nResult, std::string::npos);
    ASSERT_NE(nSetA, std::string::npos);
    ASSERT_NE(nSetB, std::string::npos);
    // Inputs are drawn faintly over the solid result.
    EXPECT_LT(nResult, nSetA);
    const std::string strResult = strSvg.substr(nResult, nSetA - nResult);
    const std::regex pathRe("<path d=\"([^\"]*)\"([^>]*)/>");
    std::vector<std::string> arrPaths;
    for (auto it = std::sregex_iterator(strResult.begin(), strResult.end(), pathRe);
         it != std::sregex_iterator(); ++it) {
        arrPaths.push_back((*it)[1]);
        // Paint on each path, solid, even-odd so holes stay open.
        EXPECT_THAT((*it)[2].str(), HasSubstr("fill-rule=\"evenodd\""));
        EXPECT_THAT((*it)[2].str(), HasSubstr("fill=\"#"));
    }
    ASSERT_EQ(arrPaths.size(), 2u);
    EXPECT_EQ(arrPaths[0],
              "M 0 0 L 1000 0 L 1000 -500 L 0 -500 Z M 100 -100 L 100 -200 L 200 -200 L 200 -100 Z "
              "M 300 -100 L 300 -200 L 400 -200 L 400 -100 Z");
    EXPECT_EQ(arrPaths[1], "M 2000 0 L 2100 0 L 2100 -100 Z");
    // Inputs translucent as rgba colours (opacity attributes are lost in
    // ImageMagick's renderer); holes of an input set are outlines only.
    const std::string strSetA = strSvg.substr(nSetA, nSetB - nSetA);
    EXPECT_TRUE(std::regex_search(strSetA, std::regex("fill=\"rgba\\([0-9]+,[0-9]+,[0-9]+,0\\.[0-9]+\\)\"")))
        << strSetA;
    EXPECT_THAT(strSetA, HasSubstr("fill=\"none\""));
    EXPECT_THAT(strSetA, Not(HasSubstr("opacity")));
    EXPECT_THAT(strSvg, HasSubstr("result: union (4)"));
    EXPECT_THAT(strSvg, HasSubstr("set A (2)"));

    // The view holds x -300..2100 and board y -200..500 (screen -500..200).
    double dX = 0, dY = 0, dW = 0, dH = 0;
    const size_t nView = strSvg.find("viewBox=\"");
    ASSERT_NE(nView, std::string::npos);
    ASSERT_EQ(std::sscanf(strSvg.c_str() + nView, "viewBox=\"%lf %lf %lf %lf\"", &dX, &dY, &dW, &dH), 4);
    EXPECT_LT(dX, -300);
    EXPECT_GT(dX + dW, 2100);
    EXPECT_LT(dY, -500);
    EXPECT_GT(dY + dH, 200);
    // A margin, not a view twice the size of the drawing.
    EXPECT_LT(dW, 2400 * 1.2);
}

TEST(SvgWriter, EscapesNothingUnsafeAndHandlesAnEmptyJob) {
    CJob job;
    const std::string strSvg = WriteSvg(job, {});
    EXPECT_THAT(strSvg, HasSubstr("<svg "));
    EXPECT_THAT(strSvg, HasSubstr("result: none (0)"));
    EXPECT_THAT(strSvg, HasSubstr("</svg>"));
    EXPECT_THAT(strSvg, Not(HasSubstr("nan")));
    EXPECT_THAT(strSvg, Not(HasSubstr("inf")));
}

} // namespace

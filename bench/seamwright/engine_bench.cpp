// Generates the board-like benchmark jobs as word files, and runs one of
// them in-process with Boost.Geometry for comparison with the worker.
//   seamwright-bench-engine gen DIR
//   seamwright-bench-engine boost FILE.words

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include <boost/geometry.hpp>
#include <boost/geometry/geometries/multi_polygon.hpp>
#include <boost/geometry/geometries/point_xy.hpp>
#include <boost/geometry/geometries/polygon.hpp>

#include "input_scan.h"
#include "job_encoder.h"
#include "job_generator.h"
#include "word_file.h"

namespace bg = boost::geometry;

namespace {

using CBgPoint = bg::model::d2::point_xy<double>;
using CBgPolygon = bg::model::polygon<CBgPoint>;
using CBgMulti = bg::model::multi_polygon<CBgPolygon>;

struct CPart {
    uint64_t m_nKey = 0; // Z-order of the centre: neighbours get united early
    CBgMulti m_multi;
};

// Interleaves the bits, x on the even and y on the odd places, so that points close in the plane
// tend to be close in the order. For x = 3 and y = 1 the key is 5 + 2 = 7.
uint64_t ZOrder(uint32_t nX, uint32_t nY) {
    uint64_t nKey = 0;
    for (int i = 0; i < 32; ++i)
        nKey |= (static_cast<uint64_t>((nX >> i) & 1) << (2 * i)) |
                (static_cast<uint64_t>((nY >> i) & 1) << (2 * i + 1));
    return nKey;
}

CPart ToPart(const CPolygon& polygon) {
    CPart part;
    CBgPolygon bgPolygon;
    for (const CVertex& v : polygon.m_arrVertices)
        bg::append(bgPolygon.outer(), CBgPoint(v.m_nX, v.m_nY));
    // Closes the ring and gives it the orientation the polygon type expects. Appending points does
    // neither, and the set operations rely on both.
    bg::correct(bgPolygon);
    const CBounds b = PolygonBounds(polygon);
    // The offset of 2^30 lifts negative centres into the unsigned range while keeping their order:
    // -1000 becomes 1073740824. Centres below -2^30 would fall outside it.
    part.m_nKey = ZOrder(static_cast<uint32_t>((b.m_dMinX + b.m_dMaxX) / 2 + 0x40000000),
                         static_cast<uint32_t>((b.m_dMinY + b.m_dMaxY) / 2 + 0x40000000));
    part.m_multi.push_back(std::move(bgPolygon));
    return part;
}

// Pairwise union, neighbours first, until one multi-polygon is left.
CBgMulti UniteAll(std::vector<CPart> arrParts) {
    // An empty set has no first element to return at the end, so it leaves here.
    if (arrParts.empty())
        return CBgMulti();
    std::sort(arrParts.begin(), arrParts.end(),
              [](const CPart& a, const CPart& b) { return a.m_nKey < b.m_nKey; });
    std::vector<CBgMulti> arrLevel;
    arrLevel.reserve(arrParts.size());
    for (CPart& part : arrParts)
        arrLevel.push_back(std::move(part.m_multi));
    // Each pass halves the list, so the operands of a union stay of similar size instead of one
    // growing result meeting every part. Five parts become 3, then 2, then 1.
    while (arrLevel.size() > 1) {
        std::vector<CBgMulti> arrNext;
        arrNext.reserve(arrLevel.size() / 2 + 1);
        for (size_t i = 0; i + 1 < arrLevel.size(); i += 2) {
            CBgMulti out;
            bg::union_(arrLevel[i], arrLevel[i + 1], out);
            arrNext.push_back(std::move(out));
        }
        // The odd one out moves up to the next pass unchanged. It is the last in the order, so the
        // sequence of neighbours is kept.
        if (arrLevel.size() % 2 != 0)
            arrNext.push_back(std::move(arrLevel.back()));
        arrLevel.swap(arrNext);
    }
    return std::move(arrLevel[0]);
}

// Subtracts the union of all holes from the union of all solids in one step, so the order in which
// solids and holes came in the job has no effect.
CBgMulti UniteSet(std::vector<CPart> arrSolids, std::vector<CPart> arrHoles) {
    CBgMulti solid = UniteAll(std::move(arrSolids));
    if (arrHoles.empty())
        return solid;
    CBgMulti holes = UniteAll(std::move(arrHoles));
    CBgMulti out;
    bg::difference(solid, holes, out);
    return out;
}

// Writes the jobs one after the other and stops at the first failure; files written before it
// stay. The directory is not created here.
int Generate(const std::string& strDir) {
    struct CJobFile {
        const char* pszName;
        CJob job;
    };
    std::vector<CJobFile> arrJobs;
    arrJobs.push_back({"diamonds", MakeDiamondGrid(300, 300)});
    // A plain union gets no rectangles, so set B is empty. The three jobs after it add 2000
    // rectangles as the second operand.
    arrJobs.push_back({"traces-union", MakeTracesAndPads(50000, 20000, 0, EMergeOp::Union)});
    arrJobs.push_back({"traces-intersection", MakeTracesAndPads(50000, 20000, 2000, EMergeOp::Intersection)});
    arrJobs.push_back({"traces-difference", MakeTracesAndPads(50000, 20000, 2000, EMergeOp::Difference)});
    arrJobs.push_back({"traces-xor", MakeTracesAndPads(50000, 20000, 2000, EMergeOp::Xor)});
    for (const CJobFile& file : arrJobs) {
        std::string strError;
        const std::string strPath = strDir + "/" + file.pszName + ".words";
        if (!WriteWordFile(strPath, EncodeJob(file.job), strError)) {
            std::fprintf(stderr, "seamwright-bench-engine: %s\n", strError.c_str());
            return 1;
        }
    }
    return 0;
}

int RunBoost(const std::string& strPath) {
    std::vector<int32_t> arrWords;
    CJob job;
    std::string strError;
    // Decoding runs only if reading succeeded, so strError holds the message of the step that
    // failed.
    if (!ReadWordFile(strPath, arrWords, strError) || !DecodeInputWords(arrWords, job, strError)) {
        std::fprintf(stderr, "seamwright-bench-engine: %s\n", strError.c_str());
        return 1;
    }
    std::vector<CPart> arrSets[2][2]; // [set B][hole]
    // Conversion to Boost polygons and computing the sort keys happen here, before the clock
    // starts.
    for (const CJobCommand& cmd : job.m_arrCommands)
        if (cmd.m_eKind == CJobCommand::Polygon)
            arrSets[cmd.m_bSetB][cmd.m_bHole].push_back(ToPart(cmd.m_polygon));

    // The measured time covers sorting, uniting each set, removing the holes and the final merge,
    // but no file access or decoding.
    const auto tStart = std::chrono::steady_clock::now();
    const CBgMulti a = UniteSet(std::move(arrSets[0][0]), std::move(arrSets[0][1]));
    const CBgMulti b = UniteSet(std::move(arrSets[1][0]), std::move(arrSets[1][1]));
    CBgMulti result;
    switch (job.m_eMerge) {
    case EMergeOp::Union:
        bg::union_(a, b, result);
        break;
    case EMergeOp::Intersection:
        bg::intersection(a, b, result);
        break;
    case EMergeOp::Difference:
        bg::difference(a, b, result);
        break;
    case EMergeOp::Xor:
        bg::sym_difference(a, b, result);
        break;
    // Leaves the result empty, so the line printed below shows zero area and no outlines.
    case EMergeOp::None:
        break;
    }
    const double dSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - tStart).count();

    // Holes are counted through the inner rings of each outline. They are already taken off in the
    // area that Boost returns.
    size_t nHoles = 0;
    for (const CBgPolygon& polygon : result)
        nHoles += polygon.inners().size();
    std::printf("time %.3f area %.1f outlines %zu holes %zu\n", dSeconds, bg::area(result), result.size(),
                nHoles);
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    // Both modes take exactly one argument. Another count matches neither and ends in the usage
    // text with exit code 2, so argv[2] is read only when it exists.
    const std::string strMode = argc == 3 ? argv[1] : "";
    if (strMode == "gen")
        return Generate(argv[2]);
    if (strMode == "boost")
        return RunBoost(argv[2]);
    std::fprintf(stderr, "usage: seamwright-bench-engine gen DIR | boost FILE.words\n");
    return 2;
}

// Times the noding step of the engine on board-like edge sets (pads on a
// 300 x 300 grid that overlap their neighbours, traces over pads), so its
// share of a merge can be seen. Builds natively as well:
//   g++ -std=c++17 -O2 -I libs/tessaline/src bench/seamwright/noder_bench.cpp
//       libs/tessaline/src/{noder,segment_grid,snap_exact}.cpp -o noder-bench
//   noder-bench [repeats [job|all [check]]]
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "noder.h"

using namespace tessaline;

namespace {

const double kPi = 3.14159265358979323846;

CPoint Rounded(double x, double y) {
    return CPoint{int32_t(std::lround(x)), int32_t(std::lround(y))};
}

void AddRing(std::vector<CInputEdge>& edges, const std::vector<CPoint>& ring) {
    for (size_t i = 0; i < ring.size(); ++i)
        edges.push_back({ring[i], ring[(i + 1) % ring.size()], 0});
}

// Regular nCorners-gons of circumradius dRadius on a grid of pitch 1000,
// turned by dDegrees; nCorners chords also stand for a flattened circle.
std::vector<CInputEdge> PadGrid(int nSide, int nCorners, double dRadius, double dDegrees, int64_t nOffset) {
    std::vector<CInputEdge> edges;
    std::vector<CPoint> ring;
    for (int r = 0; r < nSide; ++r)
        for (int c = 0; c < nSide; ++c) {
            ring.clear();
            for (int k = 0; k < nCorners; ++k) {
                const double dAngle = (dDegrees + 360.0 * k / nCorners) * kPi / 180;
                ring.push_back(Rounded(double(nOffset) + c * 1000 + dRadius * std::cos(dAngle),
                                       double(nOffset) + r * 1000 + dRadius * std::sin(dAngle)));
            }
            AddRing(edges, ring);
        }
    return edges;
}

// Chords of a circle of radius r within a sagitta of 10 units.
int ChordCount(double dRadius) {
    return std::max(4, int(std::ceil(kPi / std::acos(1 - 10 / dRadius))));
}

std::vector<CInputEdge> TracesAndPads(int nTraces, int nPads) {
    std::mt19937 random(20240611);
    auto between = [&](int nLow, int nHigh) { return nLow + int(random() % uint32_t(nHigh - nLow + 1)); };
    const int kBoard = 500000;
    std::vector<CInputEdge> edges;
    const double d = std::sqrt(0.5);
    const double kDirections[8][2] = {{1, 0}, {d, d}, {0, 1}, {-d, d}, {-1, 0}, {-d, -d}, {0, -1}, {d, -d}};
    for (int i = 0; i < nTraces; ++i) {
        const double x = between(0, kBoard), y = between(0, kBoard);
        const double* dir = kDirections[between(0, 7)];
        const double dLength = between(500, 10000), dHalf = between(50, 250);
        const double nx = -dir[1] * dHalf, ny = dir[0] * dHalf;
        const double ex = x + dir[0] * dLength, ey = y + dir[1] * dLength;
        AddRing(edges, {Rounded(x - nx, y - ny), Rounded(ex - nx, ey - ny), Rounded(ex + nx, ey + ny),
                        Rounded(x + nx, y + ny)});
    }
    for (int i = 0; i < nPads; ++i) {
        const double x = between(0, kBoard), y = between(0, kBoard);
        const double h = between(300, 1000), k = h * (std::sqrt(2.0) - 1);
        AddRing(edges,
                {Rounded(x - k, y - h), Rounded(x + k, y - h), Rounded(x + h, y - k), Rounded(x + h, y + k),
                 Rounded(x + k, y + h), Rounded(x - k, y + h), Rounded(x - h, y + k), Rounded(x - h, y - k)});
    }
    return edges;
}

struct CJob {
    std::string strName;
    std::vector<CInputEdge> edges;
};

} // namespace

int main(int argc, char** argv) {
    const int nRepeat = argc > 1 ? std::max(1, atoi(argv[1])) : 3;
    const char* pOnly = argc > 2 && std::strcmp(argv[2], "all") != 0 ? argv[2] : nullptr;
    // A third argument "check" times the run with the arrangement checked.
    const bool bCheck = argc > 3 && std::strcmp(argv[3], "check") == 0;
    std::vector<CJob> jobs;
    jobs.push_back({"diamonds", PadGrid(300, 4, 600, 0, 0)});
    jobs.push_back({"octagons-45", PadGrid(300, 8, 600, 22.5, 0)});
    jobs.push_back({"octagons-10deg", PadGrid(300, 8, 600, 10, 0)});
    jobs.push_back({"round-pads", PadGrid(300, ChordCount(600), 600, 3, 0)});
    jobs.push_back({"round-pads-far", PadGrid(300, ChordCount(600), 600, 3, -500000000)});
    jobs.push_back({"traces-pads", TracesAndPads(50000, 20000)});
    std::printf("%-16s %10s %10s %10s %8s %8s %8s %8s\n", "job", "edges", "out-edges", "vertices", "hot",
                "bent", "ms-best", "ms-med");
    for (const CJob& job : jobs) {
        if (pOnly && job.strName != pOnly)
            continue;
        std::vector<double> arrMs;
        CNodedGraph graph;
        CNodingStats stats;
        for (int i = 0; i < nRepeat; ++i) {
            const auto tStart = std::chrono::steady_clock::now();
            NodeEdges(job.edges, graph, &stats, bCheck);
            arrMs.push_back(
                std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - tStart).count());
        }
        std::sort(arrMs.begin(), arrMs.end());
        std::printf("%-16s %10zu %10zu %10zu %8zu %8zu %8.1f %8.1f%s\n", job.strName.c_str(),
                    job.edges.size(), graph.edges.size(), graph.vertices.size(), stats.nHotCrossings,
                    stats.nBentSegments, arrMs[0], arrMs[arrMs.size() / 2],
                    stats.nRepairRounds ? " (repaired)" : "");
    }
    return 0;
}

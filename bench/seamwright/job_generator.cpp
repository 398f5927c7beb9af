/*
 * Builds synthetic merge jobs as lists of polygon commands, either on regular grids or at
 * positions from a seeded generator. The grid and trace makers compute corners, pass them through
 * AddPolygon and set the merge operation last. The transport maker skips the job and appends
 * encoded blocks straight to a word list. Repeatability rests on the fixed seeds and on the order
 * in which random numbers are drawn, so adding or moving a draw changes the shapes after it.
 */
#include "job_generator.h"

#include <cmath>
#include <random>

#include "job_encoder.h"

namespace {

const int32_t kBoard = 500000; // 500 mm

// Integers from a fixed generator without the library's distributions,
// whose output is not the same everywhere.
class CRandom {
  public:
    explicit CRandom(uint32_t nSeed) : m_engine(nSeed) {}
    // Both ends are included, so Between(0, 7) has a span of 8 and can index eight directions. The
    // span is computed in 64 bits because the full int32_t range would overflow 32. nLow must not
    // exceed nHigh.
    int32_t Between(int32_t nLow, int32_t nHigh) {
        const uint64_t nSpan = static_cast<uint64_t>(static_cast<int64_t>(nHigh) - nLow) + 1;
        return static_cast<int32_t>(nLow + static_cast<int64_t>(m_engine() % nSpan));
    }

  private:
    std::mt19937 m_engine;
};

// Rounds to the nearest micrometre. A bare cast would cut towards zero and shift positive and
// negative coordinates in opposite directions.
CVertex Vertex(double dX, double dY) {
    CVertex v;
    v.m_nX = static_cast<int32_t>(std::lround(dX));
    v.m_nY = static_cast<int32_t>(std::lround(dY));
    return v;
}

void AddPolygon(CJob& job, bool bSetB, std::vector<CVertex> arrVertices) {
    CJobCommand cmd;
    cmd.m_eKind = CJobCommand::Polygon;
    cmd.m_bSetB = bSetB;
    cmd.m_polygon.m_arrVertices = std::move(arrVertices);
    job.m_arrCommands.push_back(std::move(cmd));
}

} // namespace

CJob MakeDiamondGrid(int nRows, int nColumns) {
    // Centres 1 mm apart, half-diagonals of 0.6 mm: the tips of neighbours
    // overlap and every cell between four diamonds becomes a hole.
    const int32_t nPitch = 1000;
    const int32_t nHalf = 600;
    CJob job;
    for (int r = 0; r < nRows; ++r)
        for (int c = 0; c < nColumns; ++c) {
            const double dX = c * nPitch;
            const double dY = r * nPitch;
            // In a row, the right tip of the first diamond is at 600 and the left tip of the
            // second at 400, an overlap of 200.
            AddPolygon(job, false,
                       {Vertex(dX + nHalf, dY), Vertex(dX, dY + nHalf), Vertex(dX - nHalf, dY),
                        Vertex(dX, dY - nHalf)});
        }
    job.m_eMerge = EMergeOp::Union;
    return job;
}

CJob MakeOctagonGrid(int nRows, int nColumns, double dDegrees, int64_t nOriginX, int64_t nOriginY) {
    const double kPi = 3.14159265358979323846;
    const int32_t nPitch = 1000;
    // Flats at 600 from the centre put the corners at 600 / cos(22.5 deg).
    const double dRadius = 600 / std::cos(kPi / 8);
    // With corners about 649.4 from the centre and no turn, the first one is at (600, 248.5) and
    // rounds to (600, 249).
    const double dTurn = dDegrees * kPi / 180;
    CJob job;
    for (int r = 0; r < nRows; ++r)
        for (int c = 0; c < nColumns; ++c) {
            // The sum is formed in double, so a far origin does not overflow on the way. The
            // finished corners must still fit in int32_t, to which Vertex converts them.
            const double dX = double(nOriginX) + c * nPitch;
            const double dY = double(nOriginY) + r * nPitch;
            std::vector<CVertex> arrVertices;
            for (int k = 0; k < 8; ++k) {
                // Starting at 22.5 degrees puts flats, not corners, on the axes when dDegrees is
                // 0. The corners follow counterclockwise, 45 degrees apart.
                const double dAngle = dTurn + kPi / 8 + k * kPi / 4;
                arrVertices.push_back(
                    Vertex(dX + dRadius * std::cos(dAngle), dY + dRadius * std::sin(dAngle)));
            }
            AddPolygon(job, false, std::move(arrVertices));
        }
    job.m_eMerge = EMergeOp::Union;
    return job;
}

CJob MakeRoundPadGrid(int nRows, int nColumns, int64_t nOriginX, int64_t nOriginY) {
    const int32_t nPitch = 1000;
    const int32_t nRadius = 600;
    CJob job;
    for (int r = 0; r < nRows; ++r)
        for (int c = 0; c < nColumns; ++c) {
            // Added in 64 bits and then narrowed, so origin plus grid offset, and the radius on
            // top, have to stay within int32_t.
            const int32_t nX = static_cast<int32_t>(nOriginX + int64_t(c) * nPitch);
            const int32_t nY = static_cast<int32_t>(nOriginY + int64_t(r) * nPitch);
            // Start and end are the same point, at the right of the circle. The second vertex
            // carries the arc mark 1 and the centre, which is what makes two equal points a full
            // circle.
            AddPolygon(job, false,
                       {CVertex{nX + nRadius, nY, 0, 0, 0}, CVertex{nX + nRadius, nY, 1, nX, nY}});
        }
    job.m_eMerge = EMergeOp::Union;
    return job;
}

// The draws for set B come last, so jobs with the same trace and pad counts share an identical set
// A whatever nRectangles and eOp are.
CJob MakeTracesAndPads(int nTraces, int nPads, int nRectangles, EMergeOp eOp) {
    CRandom random(20240611);
    CJob job;
    const double kDiagonal = std::sqrt(0.5);
    // Unit vectors, so a diagonal trace has the drawn length and width just as a straight one
    // does.
    const double kDirections[8][2] = {{1, 0},  {kDiagonal, kDiagonal},   {0, 1},  {-kDiagonal, kDiagonal},
                                      {-1, 0}, {-kDiagonal, -kDiagonal}, {0, -1}, {kDiagonal, -kDiagonal}};
    for (int i = 0; i < nTraces; ++i) {
        const double dX = random.Between(0, kBoard);
        const double dY = random.Between(0, kBoard);
        const double* d = kDirections[random.Between(0, 7)];
        const double dLength = random.Between(500, 10000);
        const double dHalfWidth = random.Between(50, 250);
        // The direction turned by 90 degrees and scaled to half the width: along (1, 0) with a
        // half width of 100 it is (0, 100). The corners lie this far on either side of the centre
        // line.
        const double dNx = -d[1] * dHalfWidth;
        const double dNy = d[0] * dHalfWidth;
        const double dEx = dX + d[0] * dLength;
        const double dEy = dY + d[1] * dLength;
        AddPolygon(job, false,
                   {Vertex(dX - dNx, dY - dNy), Vertex(dEx - dNx, dEy - dNy), Vertex(dEx + dNx, dEy + dNy),
                    Vertex(dX + dNx, dY + dNy)});
    }
    for (int i = 0; i < nPads; ++i) {
        const double dX = random.Between(0, kBoard);
        const double dY = random.Between(0, kBoard);
        // A regular octagon: flats at h from the centre, sides 2k long.
        const double h = random.Between(300, 1000);
        // k is h times the tangent of 22.5 degrees, which makes all eight sides equal. For h =
        // 1000, k is about 414 and each side about 828, the slanted ones included.
        const double k = h * (std::sqrt(2.0) - 1);
        AddPolygon(job, false,
                   {Vertex(dX - k, dY - h), Vertex(dX + k, dY - h), Vertex(dX + h, dY - k),
                    Vertex(dX + h, dY + k), Vertex(dX + k, dY + h), Vertex(dX - k, dY + h),
                    Vertex(dX - h, dY + k), Vertex(dX - h, dY - k)});
    }
    // Only the lower left corner is kept on the board, so a rectangle can reach up to 30000 beyond
    // it.
    for (int i = 0; i < nRectangles; ++i) {
        const int32_t nX = random.Between(0, kBoard);
        const int32_t nY = random.Between(0, kBoard);
        const int32_t nW = random.Between(2000, 30000);
        const int32_t nH = random.Between(2000, 30000);
        AddPolygon(job, true,
                   {CVertex{nX, nY, 0, 0, 0}, CVertex{nX + nW, nY, 0, 0, 0},
                    CVertex{nX + nW, nY + nH, 0, 0, 0}, CVertex{nX, nY + nH, 0, 0, 0}});
    }
    job.m_eMerge = eOp;
    return job;
}

std::vector<int32_t> MakeTransportWords(uint64_t nMinBytes, int nVertices, EMergeOp eOp) {
    CRandom random(7);
    std::vector<int32_t> arrWords;
    // The size is tested before a block is appended, so the last block can run past nMinBytes. The
    // extra room is for that and for the closing word.
    arrWords.reserve(static_cast<size_t>(nMinBytes / 4 + 4 * nVertices + 16));
    CPolygon polygon;
    polygon.m_arrVertices.resize(static_cast<size_t>(nVertices));
    while (arrWords.size() * 4 < nMinBytes) {
        // The one polygon is refilled for every block, which spares an allocation each time. The
        // points are random, so its edges may cross.
        for (CVertex& v : polygon.m_arrVertices) {
            v.m_nX = random.Between(0, kBoard);
            v.m_nY = random.Between(0, kBoard);
        }
        AppendInputBlock(false, false, polygon, arrWords);
    }
    // Goes after all blocks and is not counted in nMinBytes. With nMinBytes at 0 it is the only
    // word.
    arrWords.push_back(MergeCommandWord(eOp));
    return arrWords;
}

#include "random_jobs.h"

#include <algorithm>
#include <cmath>

#include "polygon_check/validity.h"

namespace {

const double kPi = 3.14159265358979323846;

struct CBox {
    int64_t cx, cy, e; // centre and half extent
};

int RandomSet(CRandom& random) {
    // Holes a quarter of the time, both sets alike.
    return static_cast<int>(random.Between(0, 1)) | (random.Chance(25) ? kHoleA : 0);
}

// A simple ring, so the reference (which loses lobes of self-crossing rings)
// is right about it: checked exactly, since rounding to the grid can fold a
// small ring.
bool IsSimple(const std::vector<std::pair<int64_t, int64_t>>& pts) {
    std::vector<polygon_check::CPt> ring;
    for (const auto& pt : pts) {
        ring.push_back(polygon_check::CPt{static_cast<int32_t>(pt.first), static_cast<int32_t>(pt.second)});
    }
    polygon_check::CRings rings;
    rings.AddRing(ring);
    if (polygon_check::TwiceRingArea(rings, 0) < 0) {
        std::reverse(rings.points.begin(), rings.points.end());
    }
    return polygon_check::CheckValidity(rings, polygon_check::EForm::Separate).empty();
}

std::vector<int32_t> StarRing(CRandom& random, int nSet, const CBox& box) {
    const int64_t r = std::max<int64_t>(2, box.e / 2);
    std::vector<std::pair<int64_t, int64_t>> pts;
    do {
        const int n = static_cast<int>(random.Between(3, 9));
        const int64_t px = box.cx + random.Between(-box.e / 2, box.e / 2);
        const int64_t py = box.cy + random.Between(-box.e / 2, box.e / 2);
        // One angle in each of n equal sectors: no gap between neighbours
        // reaches half a turn, so the centre stays inside.
        const double dStart = random.Unit() * 2 * kPi;
        pts.clear();
        for (int i = 0; i < n; ++i) {
            const double a = dStart + 2 * kPi * (i + 0.9 * random.Unit()) / n;
            const double dRadius = r * (0.25 + 0.75 * random.Unit());
            pts.emplace_back(px + std::llround(dRadius * std::cos(a)),
                             py + std::llround(dRadius * std::sin(a)));
        }
    } while (!IsSimple(pts));
    if (random.Chance(50)) {
        std::reverse(pts.begin(), pts.end());
    }
    return PolygonBlock(nSet, pts);
}

std::vector<int32_t> Disc(CRandom& random, int nSet, const CBox& box) {
    const int64_t r = random.Between(1, std::max<int64_t>(1, box.e / 2));
    return DiscBlock(nSet, box.cx + random.Between(-box.e / 2, box.e / 2),
                     box.cy + random.Between(-box.e / 2, box.e / 2), r, random.Chance(50) ? 1 : -1);
}

// A stadium along x: two half circles joined by straight sides.
std::vector<int32_t> Stadium(CRandom& random, int nSet, const CBox& box) {
    const int64_t r = random.Between(1, std::max<int64_t>(1, box.e / 4));
    const int64_t x0 = box.cx + random.Between(-box.e / 2, 0), x1 = x0 + random.Between(0, box.e / 2);
    const int64_t y = box.cy + random.Between(-box.e / 2, box.e / 2);
    if (random.Chance(50)) {
        return CBlock(nSet)
            .Move(x0, y - r)
            .Line(x1, y - r)
            .Arc(x1, y + r, 1, x1, y)
            .Line(x0, y + r)
            .Arc(x0, y - r, 1, x0, y)
            .Words();
    }
    return CBlock(nSet)
        .Move(x0, y - r)
        .Arc(x0, y + r, -1, x0, y)
        .Line(x1, y + r)
        .Arc(x1, y - r, -1, x1, y)
        .Words();
}

// Any vertices in the box, any arcs: crossings, spikes, repeated points.
std::vector<int32_t> WildRing(CRandom& random, int nSet, const CBox& box, bool bArcs) {
    const int n = static_cast<int>(random.Between(2, 8));
    CBlock block(nSet);
    for (int i = 0; i < n; ++i) {
        const int64_t x = box.cx + random.Between(-box.e, box.e), y = box.cy + random.Between(-box.e, box.e);
        if (i == 0) {
            block.Move(x, y);
        } else if (bArcs && random.Chance(30)) {
            block.Arc(x, y, random.Chance(50) ? 1 : -1, box.cx + random.Between(-box.e, box.e),
                      box.cy + random.Between(-box.e, box.e));
        } else {
            block.Line(x, y);
        }
    }
    return block.Words();
}

} // namespace

CJob MakeRandomJob(CRandom& random, const CJobOptions& options) {
    CBox box;
    // Log-uniform size, so tiny jobs (thin parts, crossings near the grid)
    // are as common as large ones.
    const double dMaxLog = std::log(double(options.nLimit) / 8);
    box.e = std::max<int64_t>(
        4, std::llround(std::exp(std::log(4.0) + random.Unit() * (dMaxLog - std::log(4.0)))));
    // Arcs reach at most three half extents from the centre.
    const int64_t nRoom = options.nLimit - 4 * box.e;
    box.cx = random.Between(-nRoom, nRoom);
    box.cy = random.Between(-nRoom, nRoom);

    CJob job;
    const int nRings = static_cast<int>(random.Between(1, 7));
    for (int i = 0; i < nRings; ++i) {
        const int nSet = RandomSet(random);
        const int nKind = static_cast<int>(random.Between(0, 9));
        if (options.bArcs && nKind == 0) {
            job.blocks.push_back(Disc(random, nSet, box));
        } else if (options.bArcs && nKind == 1) {
            job.blocks.push_back(Stadium(random, nSet, box));
        } else if (!options.bSimpleRings && nKind >= 6) {
            job.blocks.push_back(WildRing(random, nSet, box, options.bArcs));
        } else {
            job.blocks.push_back(StarRing(random, nSet, box));
        }
    }
    if (options.bSettings) {
        // Never below a thousandth of the box, so that no arc takes more
        // than about a hundred chords.
        const int32_t tolerances[] = {0, 1, 2, 10, static_cast<int32_t>(std::max<int64_t>(1, box.e / 20))};
        job.nTolerance =
            static_cast<int32_t>(std::max<int64_t>(tolerances[random.Between(0, 4)], box.e / 1000));
        if (random.Chance(20)) {
            job.nOffset = static_cast<int32_t>(random.Between(-box.e / 4, box.e / 4));
        }
        if (random.Chance(20)) {
            job.nMinArea =
                static_cast<int32_t>(std::min<int64_t>(INT32_MAX, random.Between(0, box.e * box.e / 4)));
        }
    }
    return job;
}

CJob MakeRectilinearJob(CRandom& random, int nExtent, bool bSimple) {
    CJob job;
    const int nRings = static_cast<int>(random.Between(1, 6));
    for (int i = 0; i < nRings; ++i) {
        const int nSet = RandomSet(random);
        if (bSimple) {
            const int64_t x0 = random.Between(0, nExtent - 1), y0 = random.Between(0, nExtent - 1);
            job.blocks.push_back(
                RectBlock(nSet, x0, y0, random.Between(x0 + 1, nExtent), random.Between(y0 + 1, nExtent)));
            continue;
        }
        // (x0,y0) (x1,y0) (x1,y1) (x2,y1) ... (x0,y[m-1]), closing straight down to (x0,y0).
        const int m = static_cast<int>(random.Between(2, 5));
        std::vector<int64_t> xs, ys;
        for (int k = 0; k < m; ++k) {
            xs.push_back(random.Between(0, nExtent));
            ys.push_back(random.Between(0, nExtent));
        }
        std::vector<std::pair<int64_t, int64_t>> pts;
        for (int k = 0; k < m; ++k) {
            pts.emplace_back(xs[k], ys[k]);
            pts.emplace_back(xs[(k + 1) % m], ys[k]);
        }
        job.blocks.push_back(PolygonBlock(nSet, pts));
    }
    return job;
}

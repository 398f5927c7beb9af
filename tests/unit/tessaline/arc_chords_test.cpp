#include "arc_chords.h"
#include "arc_flattener.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

using namespace tessaline;

namespace {

struct CShapeCase {
    int64_t dx0, dy0, dx1, dy1;
    int nDirection;
};

// Shapes of every kind: whole circles, arcs both ways, radii that change
// along the arc, arcs drawn straight, and a few too long to remember.
std::vector<CShapeCase> MakeShapes(std::mt19937& random) {
    std::vector<CShapeCase> shapes = {
        {600, 0, 600, 0, 1},         // the round pad
        {0, 0, 0, 0, 1},             // zero radius
        {100, 0, 300, 0, -1},        // end points on one ray
        {0, 0, 50, 50, 1},           // centre on the start point
        {1 << 29, 0, 1 << 29, 0, 1}, // whole circle of millions of chords
        {0, -(1 << 28), 1 << 28, 0, -1},
    };
    std::uniform_real_distribution<double> angle(0, 2 * 3.14159265358979);
    for (int i = 0; i < 200; ++i) {
        const double dRadius = std::pow(10.0, std::uniform_real_distribution<double>(0, 5)(random));
        const double a = angle(random), b = i % 3 == 0 ? a : angle(random);
        const double dRadius1 = i % 4 == 0 ? dRadius * 1.5 : dRadius;
        shapes.push_back({std::llround(dRadius * std::cos(a)), std::llround(dRadius * std::sin(a)),
                          std::llround(dRadius1 * std::cos(b)), std::llround(dRadius1 * std::sin(b)),
                          i % 2 == 0 ? 1 : -1});
    }
    return shapes;
}

// One remembering object asked for shapes again and again, in an order
// that makes them share and lose their places, at centres all over the
// plane, and sometimes asked for the count first: every answer is the
// points a fresh object gives, and no more points than the count.
TEST(ArcChords, RememberedArcsGiveTheSamePointsAsFreshOnes) {
    std::mt19937 random(20270102);
    const std::vector<CShapeCase> shapes = MakeShapes(random);
    for (const double dTolerance : {10.0, 1.0}) {
        const CArcFlattener flattener(dTolerance);
        CArcChords remembered(flattener);
        std::uniform_int_distribution<int32_t> centre(-(1 << 30), 1 << 30);
        for (int i = 0; i < 3000; ++i) {
            // Mostly the first shapes, as a board repeats a few pads.
            const size_t nShape = random() % 4 == 0 ? random() % shapes.size() : random() % 8;
            const CShapeCase& s = shapes[nShape];
            if (i % 50 != 0 && (s.dx0 > (1 << 20) || s.dy0 > (1 << 20) || s.dy0 < -(1 << 20)))
                continue; // the long arcs now and then only
            const CPoint c{centre(random), centre(random)};
            const CPoint from{int32_t(c.x + s.dx0), int32_t(c.y + s.dy0)};
            const CPoint to{int32_t(c.x + s.dx1), int32_t(c.y + s.dy1)};
            SCOPED_TRACE(testing::Message()
                         << "tolerance " << dTolerance << ", shape " << nShape << ", step " << i);
            size_t nCount = 0;
            if (random() % 3 == 0)
                nCount = remembered.PointCount(from, to, c, s.nDirection);
            std::vector<CPoint> got{from}, want{from};
            remembered.Flatten(from, to, c, s.nDirection, got);
            CArcChords fresh(flattener);
            fresh.Flatten(from, to, c, s.nDirection, want);
            ASSERT_EQ(got, want);
            ASSERT_EQ(got.back(), to);
            if (nCount == 0)
                nCount = remembered.PointCount(from, to, c, s.nDirection);
            EXPECT_EQ(nCount, CArcChords(flattener).PointCount(from, to, c, s.nDirection));
            EXPECT_LE(got.size() - 1, nCount);
        }
    }
}

// Chord ends were rounded by std::round, then clamped; the written-out
// rounding must give the same grid points, halves away from zero. The
// reference rounds by floor, which every C library gets right: the one
// under Wine rounds 0.49999999999999994 up to 1 in std::round.
TEST(ArcChords, RoundToGridRoundsHalvesAwayFromZero) {
    const auto reference = [](double d) {
        const double dMagnitude = std::fabs(d), dFloor = std::floor(dMagnitude);
        const double dRounded = std::copysign(dFloor + (dMagnitude - dFloor >= 0.5 ? 1 : 0), d);
        if (!(dRounded > double(INT32_MIN)))
            return INT32_MIN;
        if (!(dRounded < double(INT32_MAX)))
            return INT32_MAX;
        return int32_t(dRounded);
    };
    std::vector<double> values = {0.0,
                                  -0.0,
                                  0.5,
                                  -0.5,
                                  1.5,
                                  -1.5,
                                  2.5,
                                  -2.5,
                                  0.49999999999999994,
                                  -0.49999999999999994,
                                  std::nan(""),
                                  INFINITY,
                                  -INFINITY,
                                  1e300,
                                  -1e300};
    for (const double dEdge : {double(INT32_MIN), double(INT32_MAX)})
        for (double dOffset = -3; dOffset <= 3; dOffset += 0.25)
            values.push_back(dEdge + dOffset);
    std::mt19937_64 random(5);
    for (int i = 0; i < 200000; ++i) {
        const double dWhole = double(int64_t(random() % (uint64_t(1) << 33)) - (int64_t(1) << 32));
        const double dHalf = dWhole + 0.5;
        // Halves, the doubles on either side of them, and values anywhere.
        values.push_back(dHalf);
        values.push_back(std::nextafter(dHalf, INFINITY));
        values.push_back(std::nextafter(dHalf, -INFINITY));
        values.push_back(std::ldexp(double(int64_t(random())), -int(random() % 64)));
    }
    for (const double d : values)
        ASSERT_EQ(RoundToGrid(d), reference(d)) << std::hexfloat << d;
}

} // namespace

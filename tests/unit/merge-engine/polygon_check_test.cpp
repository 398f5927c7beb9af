// The validity check and the coverage test must catch what they are for;
// otherwise the engine tests built on them prove nothing.
#include <gtest/gtest.h>

#include "polygon_check/validity.h"
#include "polygon_check/winding.h"

namespace {

using polygon_check::CheckValidity;
using polygon_check::CPt;
using polygon_check::CRings;
using polygon_check::ECover;
using polygon_check::EForm;

// Keeps the rings in the order given, which matters twice: the area test addresses rings by index,
// and the cases below expect a hole to come after the outline that encloses it.
CRings Rings(const std::vector<std::vector<CPt>>& rings) {
    CRings result;
    for (const auto& ring : rings) {
        result.AddRing(ring);
    }
    return result;
}

// Counter-clockwise, so its signed twice area is +200 and it counts as an outline.
const std::vector<CPt> kSquare = {{0, 0}, {10, 0}, {10, 10}, {0, 10}};
// Clockwise, so its signed twice area is -72. The direction alone makes it a hole: given by itself
// it is expected to fail as a hole without an outline.
const std::vector<CPt> kHole = {{2, 2}, {2, 8}, {8, 8}, {8, 2}};

// Each faulty case is matched by a fragment of the message, so a ring rejected for some other
// reason still fails the test. Valid cases sit beside the faulty ones to show that the check
// doesn't simply reject everything.
TEST(PolygonCheckTest, FindsEachKindOfFault) {
    struct Case {
        const char* pszName;
        std::vector<std::vector<CPt>> rings;
        // Part of the case because the same points can be right in one form and wrong in the
        // other, as the two keyholed squares at the end of the table show.
        EForm form;
        const char* pszFound; // part of the message; null when valid
    };
    const int32_t M = 2147483647;
    // Expected messages are specific even where a ring has more than one oddity. The bow-tie's
    // lobes have signed areas +25 and -25, which cancel to zero, yet the message must speak of
    // crossing edges. Rings close implicitly, so a last vertex equal to the first counts as a
    // repeat.
    const Case cases[] = {
        {"square", {kSquare}, EForm::Separate, nullptr},
        {"square with hole", {kSquare, kHole}, EForm::Separate, nullptr},
        {"two squares touching at a corner",
         {kSquare, {{10, 10}, {20, 10}, {20, 20}, {10, 20}}},
         EForm::Separate,
         nullptr},
        {"whole range", {{{-M, -M}, {M, -M}, {M, M}, {-M, M}}}, EForm::Separate, nullptr},
        {"two vertices", {{{0, 0}, {10, 0}}}, EForm::Separate, "has 2 vertices"},
        {"repeated vertex", {{{0, 0}, {10, 0}, {10, 0}, {10, 10}}}, EForm::Separate, "repeats vertex"},
        {"repeated across the seam",
         {{{0, 0}, {10, 0}, {10, 10}, {0, 0}}},
         EForm::Separate,
         "repeats vertex"},
        {"flat ring", {{{0, 0}, {10, 0}, {20, 0}}}, EForm::Separate, "zero area"},
        {"clockwise outline first", {kHole}, EForm::Separate, "hole before any outline"},
        {"hole outside its outline",
         {kSquare, {{20, 2}, {20, 8}, {28, 8}, {28, 2}}},
         EForm::Separate,
         "outside the outline"},
        {"hole after the wrong outline",
         {kSquare, {{30, 0}, {40, 0}, {40, 10}, {30, 10}}, kHole},
         EForm::Separate,
         "outside the outline"},
        {"bow-tie", {{{0, 0}, {10, 10}, {10, 0}, {0, 10}}}, EForm::Separate, "edges cross"},
        {"crossing squares", {kSquare, {{5, 5}, {15, 5}, {15, 15}, {5, 15}}}, EForm::Separate, "edges cross"},
        {"vertex on another ring's edge",
         {kSquare, {{10, 5}, {20, 0}, {20, 10}}},
         EForm::Separate,
         "inside edge"},
        {"spike back along an edge",
         {{{0, 0}, {10, 0}, {10, 10}, {10, 5}, {0, 10}}},
         EForm::Separate,
         "inside edge"},
        {"shared edge", {kSquare, {{10, 0}, {20, 0}, {20, 10}, {10, 10}}}, EForm::Separate, "runs back over"},
        {"same edge twice", {kSquare, {{0, 0}, {10, 0}, {5, -5}}}, EForm::Separate, "twice the same way"},
        {"crossing at the extremes", {{{-M, -M}, {M, M}, {M, -M}, {-M, M}}}, EForm::Separate, "edges cross"},
        // Keyholes: the cut (0,0)-(2,2) runs once each way within the ring.
        {"keyholed square",
         {{{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}, {2, 2}, {2, 8}, {8, 8}, {8, 2}, {2, 2}}},
         EForm::Keyholes,
         nullptr},
        {"keyholed ring given as separate",
         {{{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}, {2, 2}, {2, 8}, {8, 8}, {8, 2}, {2, 2}}},
         EForm::Separate,
         "runs back over"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pszName);
        const std::string strFound = CheckValidity(Rings(c.rings), c.form);
        // A valid case needs an entirely empty message, since an empty string is how the check
        // reports success.
        if (c.pszFound == nullptr) {
            EXPECT_EQ(strFound, "");
        } else {
            EXPECT_NE(strFound.find(c.pszFound), std::string::npos) << strFound;
        }
    }
}

TEST(PolygonCheckTest, KeyholeCutsRunOnceEachWayWithinOneRing) {
    // Outline (0,0) (10,0) (10,10) (0,10), cut from (0,10) to the hole's
    // (2,8) and back.
    const std::vector<CPt> keyholed = {{0, 0}, {10, 0}, {10, 10}, {0, 10}, {2, 8},
                                       {8, 8}, {8, 2},  {2, 2},   {2, 8},  {0, 10}};
    // The cut appears as (0,10)-(2,8) going in and (2,8)-(0,10) coming out, so (0,10) and (2,8)
    // each occur twice in the ring without being a fault.
    EXPECT_EQ(CheckValidity(Rings({keyholed}), EForm::Keyholes), "");
    // The same ring is not a valid separate result: the cut runs back over itself.
    EXPECT_NE(CheckValidity(Rings({keyholed}), EForm::Separate).find("runs back over"), std::string::npos);
    // Clockwise rings have no place in the keyholed form.
    EXPECT_NE(CheckValidity(Rings({kSquare, kHole}), EForm::Keyholes).find("clockwise"), std::string::npos);
    // A cut that crosses the hole.
    const std::vector<CPt> badCut = {{0, 0}, {10, 0}, {10, 10}, {0, 10}, {8, 2},
                                     {2, 2}, {2, 8},  {8, 8},   {8, 2},  {0, 10}};
    // The cut from (0,10) to (8,2) follows x + y = 10, so it passes through the hole's own corner
    // (2,8) and then across its interior. Several faults apply at once, so any message is
    // accepted.
    EXPECT_NE(CheckValidity(Rings({badCut}), EForm::Keyholes), "");
    // A reversed pair split over two rings is not a cut.
    EXPECT_NE(CheckValidity(Rings({kSquare, {{10, 0}, {20, 0}, {20, 10}, {10, 10}}}), EForm::Keyholes)
                  .find("runs back over"),
              std::string::npos);
}

// CoverAt takes doubled coordinates, which lets integers name points halfway between grid points:
// (1, 1) means (0.5, 0.5) and (0, 7) means (0, 3.5) on the left edge.
TEST(PolygonCheckTest, CoverageCountsNonZeroWinding) {
    const CRings square = Rings({kSquare});
    EXPECT_EQ(polygon_check::CoverAt(square, 1, 1), ECover::Inside);
    EXPECT_EQ(polygon_check::CoverAt(square, -1, 1), ECover::Outside);
    EXPECT_EQ(polygon_check::CoverAt(square, 0, 7), ECover::Boundary);
    EXPECT_EQ(polygon_check::CoverAt(square, 20, 20), ECover::Boundary); // a corner
    const CRings withHole = Rings({kSquare, kHole});
    // At (5,5) the outline winds +1 and the hole -1, which sum to zero, hence outside.
    EXPECT_EQ(polygon_check::CoverAt(withHole, 2 * 5, 2 * 5), ECover::Outside);
    EXPECT_EQ(polygon_check::CoverAt(withHole, 2 * 1, 2 * 5), ECover::Inside);
    // A bow-tie covers both lobes, whichever way each turns.
    const CRings bowTie = Rings({{{0, 0}, {10, 10}, {10, 0}, {0, 10}}});
    // The left lobe turns counter-clockwise and winds +1.
    EXPECT_EQ(polygon_check::CoverAt(bowTie, 2 * 2, 2 * 5), ECover::Inside);
    // The right lobe turns clockwise and winds -1, so a test for positive winding would miss it.
    EXPECT_EQ(polygon_check::CoverAt(bowTie, 2 * 8, 2 * 5), ECover::Inside);
    EXPECT_EQ(polygon_check::CoverAt(bowTie, 2 * 5, 2 * 1), ECover::Outside);
    // Doubled coordinates of the whole range do not overflow.
    const int32_t M = 2147483647;
    const CRings huge = Rings({{{-M, -M}, {M, -M}, {M, M}, {-M, M}}});
    // Half a unit inside the right edge, x = M - 0.5. The cast to 64 bits comes before the
    // doubling because 2 * M doesn't fit in 32 bits.
    EXPECT_EQ(polygon_check::CoverAt(huge, 2 * int64_t(M) - 1, 0), ECover::Inside);
    EXPECT_EQ(polygon_check::CoverAt(huge, 2 * int64_t(M) + 1, 0), ECover::Outside);
}

// Twice the area of the largest square is about 2^65, beyond any 64-bit integer, so the sums need
// 128 bits.
TEST(PolygonCheckTest, AreasAreExactOverTheWholeRange) {
    const int32_t M = 2147483647;
    const CRings huge = Rings({{{-M, -M}, {M, -M}, {M, M}, {-M, M}}, {{-M, -M}, {-M, M}, {M, M}}});
    const polygon_check::Int128 nSide = 2 * polygon_check::Int128(M);
    EXPECT_EQ(polygon_check::TwiceRingArea(huge, 0), 2 * nSide * nSide);
    // The second ring is the clockwise half of the square above its diagonal, so its area is
    // negative.
    EXPECT_EQ(polygon_check::TwiceRingArea(huge, 1), -nSide * nSide);
    // The total is signed: 2 * nSide^2 - nSide^2 = nSide^2 = 4294967294^2. It is compared as text
    // because the number is too large for a signed 64-bit literal.
    EXPECT_EQ(polygon_check::ToString(polygon_check::TwiceTotalArea(huge)), "18446744056529682436");
    EXPECT_EQ(polygon_check::ToString(-7), "-7");
}

} // namespace

/*
 * Feeds the engine raw word blocks and checks which it accepts, and what a refused one does to
 * later calls. A refusal returns 0 and is remembered: merges throw until Reset. Accepted blocks go
 * up to the ends of the 32-bit range, including degenerate ones that add no area. The last tests
 * cover ownership: the caller deletes the result records, with or without a database behind the
 * engine.
 */
#include "merge_fixture.h"

#include <climits>

namespace {

const int32_t L = 1 << 29;
const int32_t M = INT_MAX;

struct CBadBlock {
    const char* pszName;
    std::vector<int32_t> words;
};

// Lets the test framework print a failing case by name instead of dumping its bytes.
std::ostream& operator<<(std::ostream& os, const CBadBlock& c) {
    return os << c.pszName;
}

class InvalidBlock : public CMergerTest, public ::testing::WithParamInterface<CBadBlock> {};

// The good square added first would give a result by itself, so the throw can only come from the
// bad block.
TEST_P(InvalidBlock, IsRejectedAndMakesMergeFail) {
    ASSERT_EQ(AddRect(A, 0, 0, 10, 10), 1);
    EXPECT_EQ(Add(GetParam().words), 0);
    // Later good blocks do not clear the failure.
    ASSERT_EQ(AddRect(B, 5, 5, 15, 15), 1);
    for (int nOperation = 1; nOperation <= 4; ++nOperation) {
        EXPECT_THROW(m_pMerger->Merge(nOperation, 1), std::exception) << nOperation;
    }
    // A merge that throws must leave no records behind.
    EXPECT_EQ(m_database.GetLiveRecords(), 0);
}

// A block is a set word, a start point, then x, y and an arc word per further vertex; arc word 1
// or -1 is followed by the centre. The set words the fixture uses are 0 to 3, so 4 is out of
// range. In ArcBeyondTheRight the arc runs counter-clockwise from (M - 5, 0) to (M - 5, 20) about
// (M - 5, 10), reaching x = M + 5.
INSTANTIATE_TEST_SUITE_P(
    Blocks, InvalidBlock,
    ::testing::Values(CBadBlock{"SetWordHighBit", {4, 0, 0, 10, 0, 0, 10, 10, 0}},
                      CBadBlock{"SetWordNegative", {-1, 0, 0, 10, 0, 0, 10, 10, 0}}, CBadBlock{"NoWords", {}},
                      CBadBlock{"SetWordOnly", {0}}, CBadBlock{"HalfAPoint", {0, 5}},
                      CBadBlock{"VertexWithoutArcWord", {0, 0, 0, 10, 0}},
                      CBadBlock{"StrayWordAtEnd", {0, 0, 0, 10, 0, 0, 10, 10, 0, 7}},
                      CBadBlock{"ArcWithoutPoint", {0, 0, 0, 10, 0, 1, 5}},
                      CBadBlock{"ArcWordTwo", {0, 0, 0, 10, 0, 2, 5, 0, 10, 10, 0}},
                      CBadBlock{"ArcWordMinusTwo", {0, 0, 0, 10, 0, -2, 5, 0, 10, 10, 0}},
                      // Half circles of radius 10 bulge out of the 32-bit plane.
                      CBadBlock{"ArcBeyondTheRight", {0, M - 5, 0, M - 5, 20, 1, M - 5, 10}},
                      CBadBlock{"ArcBeyondTheBottom",
                                {0, 20, INT_MIN + 5, 0, INT_MIN + 5, -1, 10, INT_MIN + 5}}),
    [](const ::testing::TestParamInfo<CBadBlock>& info) { return std::string(info.param.pszName); });

TEST_F(CMergerTest, NullOrNegativeInputIsRejected) {
    EXPECT_EQ(m_pMerger->AddPolygon(nullptr, 9), 0);
    const int32_t words[] = {0, 0, 0, 10, 0, 0, 10, 10, 0};
    EXPECT_EQ(m_pMerger->AddPolygon(words, -9), 0);
    // A refused pointer or count spoils the merge just as bad words do.
    EXPECT_THROW(m_pMerger->Merge(1, 1), std::exception);
}

TEST_F(CMergerTest, ResetClearsARememberedFailure) {
    // One vertex is a valid length, so only the set word 7 is at fault here.
    EXPECT_EQ(Add({7, 0, 0}), 0);
    ASSERT_EQ(m_pMerger->Reset(), 1);
    ASSERT_EQ(AddRect(A, 0, 0, 10, 10), 1);
    EXPECT_EQ(Merge(1).size(), 1u);
}

TEST_F(CMergerTest, BlocksAtTheEdgeOfTheEncodingAreAccepted) {
    // One vertex, two vertices and a polygon right at the coordinate limit
    // are valid; the first two enclose nothing.
    EXPECT_EQ(Add({A, 5, 5}), 1);
    EXPECT_EQ(Add({B, 0, 0, 10, 10, 0}), 1);
    EXPECT_EQ(Add({A | AHole, 0, 0, 10, 0, 0, 10, 10, 0}), 1);
    EXPECT_EQ(Add({BHole, -L, -L, L, -L, 0, L, L, 0}), 1);
    // Half circles bulging away from the edge, whose whole circles would
    // leave the plane.
    EXPECT_EQ(Add({A | AHole, M - 5, 0, M - 5, 20, -1, M - 5, 10}), 1);
    EXPECT_EQ(Add({A | AHole, 20, INT_MIN + 5, 0, INT_MIN + 5, 1, 10, INT_MIN + 5}), 1);
    // The union is empty because the only blocks enclosing area are holes, which have nothing to
    // be cut from.
    EXPECT_EQ(m_pMerger->Merge(1, 1), nullptr);
}

TEST_F(CMergerTest, EveryWordIsACoordinate) {
    // The whole plane of 32-bit words, with an arc that just stays inside.
    EXPECT_EQ(Add({A, INT_MIN, INT_MIN, M, INT_MIN, 0, M, M, 0, INT_MIN, M, 0}), 1);
    // Centre M - 10 and radius 10 put the rightmost point exactly at M.
    EXPECT_EQ(Add({B, M - 10, 0, M - 10, 20, 1, M - 10, 10}), 1);
    Settings(1, 0, 0);
    const std::vector<CRing> rings = Merge(1);
    ASSERT_EQ(rings.size(), 1u);
    // Corners are compared rather than areas: twice this area is about 2^65, too big for the sum
    // in TwiceArea.
    EXPECT_EQ(rings[0].Canonical(), Canonical({{INT_MIN, INT_MIN}, {M, INT_MIN}, {M, M}, {INT_MIN, M}}));
    const std::vector<CRing> inner = Merge(2);
    ASSERT_EQ(inner.size(), 1u);
    // The half disc has an area of about 157; the margin allows for chords and grid rounding.
    EXPECT_NEAR(inner[0].Area(), 3.14159265 * 100 / 2, 15);
}

TEST_F(CMergerTest, SettingsNeedARecord) {
    EXPECT_EQ(m_pMerger->SetSettings(nullptr), 0);
}

TEST_F(CMergerTest, ResultRecordsLiveOnTheDatabase) {
    ASSERT_EQ(AddRect(A, 0, 0, 10, 10), 1);
    ASSERT_EQ(AddRect(A, 20, 0, 30, 10), 1);
    // Calls the engine directly, since the fixture's Merge would already have deleted the chain.
    DBD_GeomHdr* pFirst = m_pMerger->Merge(1, 1);
    ASSERT_NE(pFirst, nullptr);
    EXPECT_EQ(m_database.GetLiveRecords(), 2);
    // The link has to be read before the first record is deleted.
    DBD_GeomHdr* pSecond = pFirst->GetNext();
    ASSERT_NE(pSecond, nullptr);
    EXPECT_EQ(pSecond->GetNext(), nullptr);
    pFirst->Delete();
    EXPECT_EQ(m_database.GetLiveRecords(), 1);
    pSecond->Delete();
    EXPECT_EQ(m_database.GetLiveRecords(), 0);
}

// Without the fixture nothing cleans up by itself, so the record is deleted and the engine
// released by hand, in that order.
TEST(TessalineMerger, EngineWithoutDatabaseStillMerges) {
    IMerger* pMerger = CreateIMerger(nullptr, nullptr, 0);
    ASSERT_NE(pMerger, nullptr);
    EXPECT_GT(pMerger->GetVersion(), 0);
    const int32_t words[] = {0, 0, 0, 10, 0, 0, 10, 10, 0};
    ASSERT_EQ(pMerger->AddPolygon(words, 9), 1);
    DBD_GeomHdr* pRecord = pMerger->Merge(1, 1);
    ASSERT_NE(pRecord, nullptr);
    EXPECT_EQ(pRecord->GetVertexCount(), 3);
    pRecord->Delete();
    pMerger->Release();
}

} // namespace

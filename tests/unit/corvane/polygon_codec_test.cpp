/*
 * Checks how a polygon node is turned into 32-bit words: two for the first vertex, three for each
 * later one, and two more where the segment reaching it is an arc. A table of small polygons fixes
 * the exact words, and a long polygon checks the computed size. The last test compares the form
 * that writes to a sink with the one that fills an array. The array form is given no length, so
 * its caller has to size the array with GetPolygonEncodingSize first.
 */
#include "polygon_codec.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <vector>

#include "tessaline/geometry.h"

namespace {

struct Vertex {
    int32_t x, y;
    int32_t nArc; // of the segment starting here
    int32_t px, py;
};

// The encoding holds the bare polygon words, without a size word in front.
struct Case {
    const char* pszName;
    std::vector<Vertex> vertices;
    std::vector<int32_t> encoding;
};

TEST(PolygonCodecTest, EncodesEveryVertexWithTheArcOfTheSegmentReachingIt) {
    // In "arc on the second segment" the arc -1 15 5 is stored at vertex 10 0 but written behind
    // the vertex it leads to: 0 0, then 10 0 0, then 20 10 -1 15 5. The point is written only if
    // the arc word is not 0.
    const Case cases[] = {
        {"no vertex", {}, {}},
        {"one vertex", {{5, -6, 0, 0, 0}}, {5, -6}},
        // The segment leaving the last vertex (the closing one) is not written.
        {"one vertex with an arc", {{5, -6, 1, 9, 9}}, {5, -6}},
        {"five straight vertices",
         {{0, 0, 0, 0, 0}, {100, 0, 0, 0, 0}, {100, 50, 0, 0, 0}, {50, 100, 0, 0, 0}, {0, 100, 0, 0, 0}},
         {0, 0, 100, 0, 0, 100, 50, 0, 50, 100, 0, 0, 100, 0}},
        {"arc on the second segment",
         {{0, 0, 0, 0, 0}, {10, 0, -1, 15, 5}, {20, 10, 0, 0, 0}},
         {0, 0, 10, 0, 0, 20, 10, -1, 15, 5}},
        {"arc on the first segment and on the closing one",
         {{0, 0, 1, 5, 0}, {10, 0, 0, 0, 0}, {10, 10, -1, 3, 3}},
         {0, 0, 10, 0, 1, 5, 0, 10, 10, 0}},
        {"extreme coordinates",
         {{INT32_MIN, INT32_MAX, 7, INT32_MAX, INT32_MIN}, {INT32_MAX, INT32_MIN, 0, 0, 0}},
         {INT32_MIN, INT32_MAX, INT32_MAX, INT32_MIN, 7, INT32_MAX, INT32_MIN}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pszName);
        SYS_GeomNode node;
        // Stops the test if a vertex is not taken, as the comparison would otherwise blame the
        // encoder.
        for (const Vertex& v : c.vertices)
            ASSERT_NE(node.AddVertex({v.x, v.y}, v.nArc, {v.px, v.py}), 0);

        EXPECT_EQ(GetPolygonEncodingSize(&node), static_cast<int64_t>(c.encoding.size()));
        // Sentinels on both sides catch writes outside the encoding.
        std::vector<int32_t> buffer(c.encoding.size() + 2, 0x5EA5EA5E);
        EXPECT_EQ(EncodePolygon(&node, buffer.data() + 1), static_cast<int64_t>(c.encoding.size()));
        EXPECT_EQ(std::vector<int32_t>(buffer.begin() + 1, buffer.end() - 1), c.encoding);
        EXPECT_EQ(buffer.front(), 0x5EA5EA5E);
        EXPECT_EQ(buffer.back(), 0x5EA5EA5E);
    }
}

TEST(PolygonCodecTest, SizeGrowsByThreeOrFivePerVertexAfterTheFirst) {
    SYS_GeomNode node;
    ASSERT_NE(node.AddVertex({0, 0}, 0, {0, 0}), 0);
    int64_t nExpected = 2;
    for (int k = 1; k < 2000; ++k) {
        // Vertices 3, 6, 9 and so on start an arc, so vertices 4, 7, 10 take five words. Vertex 0
        // was added without one, hence the exception for k - 1 = 0 below.
        const int32_t nArc = k % 3 == 0 ? 1 : 0;
        ASSERT_NE(node.AddVertex({k, -k}, nArc, {k, k}), 0);
        // Vertex k is reached by the segment that started at vertex k - 1.
        nExpected += ((k - 1) % 3 == 0 && k - 1 != 0) ? 5 : 3;
    }
    EXPECT_EQ(GetPolygonEncodingSize(&node), nExpected);
    std::vector<int32_t> words(static_cast<size_t>(nExpected));
    EXPECT_EQ(EncodePolygon(&node, words.data()), nExpected);
}

// The piecewise form must give the very same words, in pieces no larger
// than its stack buffer and never splitting a vertex.
TEST(PolygonCodecTest, PiecesJoinToTheSameEncodingWithoutSplittingAVertex) {
    class CRecordingSink final : public CWordSink {
      public:
        void Write(const int32_t* pWords, uint32_t nCount) override {
            m_sizes.push_back(nCount);
            // Keeps a copy, as the piece is only borrowed for the length of the call.
            m_words.insert(m_words.end(), pWords, pWords + nCount);
        }
        std::vector<uint32_t> m_sizes;
        std::vector<int32_t> m_words;
    };
    for (int nVertices : {1, 2, 341, 342, 3000}) {
        SCOPED_TRACE(nVertices);
        SYS_GeomNode node;
        // Arcs at vertices 3, 10, 17 and so on mix steps of three and five words, so the piece
        // boundaries do not fall into a regular pattern.
        for (int k = 0; k < nVertices; ++k)
            ASSERT_NE(node.AddVertex({k, -k}, k % 7 == 3 ? -1 : 0, {k + 1, k + 2}), 0);
        const int64_t nSize = GetPolygonEncodingSize(&node);
        std::vector<int32_t> whole(static_cast<size_t>(nSize));
        ASSERT_EQ(EncodePolygon(&node, whole.data()), nSize);

        CRecordingSink sink;
        EXPECT_EQ(EncodePolygon(&node, sink), nSize);
        EXPECT_EQ(sink.m_words, whole);
        for (uint32_t nPiece : sink.m_sizes)
            EXPECT_LE(nPiece, kEncodePieceWords);
        // Walk the vertices: every piece boundary falls between two of them.
        std::vector<size_t> starts{0};
        // Begins behind the two words of the first vertex. The third word of each later vertex is
        // its arc word and tells how far away the next one is.
        for (size_t at = 2; at < whole.size(); at += whole[at + 2] != 0 ? 5 : 3)
            starts.push_back(at);
        // The end of the encoding is a valid boundary too: the last piece ends there.
        starts.push_back(whole.size());
        size_t nBoundary = 0;
        for (uint32_t nPiece : sink.m_sizes) {
            nBoundary += nPiece;
            EXPECT_TRUE(std::find(starts.begin(), starts.end(), nBoundary) != starts.end()) << nBoundary;
        }
    }
}

} // namespace

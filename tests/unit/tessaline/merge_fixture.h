// The fixture of the engine's tests: a database and an engine on it, input
// blocks built and the result chain read back.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <vector>

#include "tessaline/geometry.h"
#include "tessaline/imerger.h"
#include "tessaline/sdb_database.h"

// A result record copied out of the chain.
struct CRing {
    std::vector<SYS_Point> points;

    // Twice the signed area (positive = counter-clockwise); small fixtures only.
    long long TwiceArea() const {
        long long nSum = 0;
        for (size_t i = 0; i < points.size(); ++i) {
            const SYS_Point& a = points[i];
            const SYS_Point& b = points[(i + 1) % points.size()];
            nSum += static_cast<long long>(a.x) * b.y - static_cast<long long>(b.x) * a.y;
        }
        return nSum;
    }
    double Area() const { return TwiceArea() / 2.0; }

    // The same ring started at its smallest vertex, to compare vertex lists
    // whatever vertex the engine starts with.
    std::vector<std::pair<int, int>> Canonical() const {
        std::vector<std::pair<int, int>> pts;
        for (const SYS_Point& pt : points) {
            pts.emplace_back(pt.x, pt.y);
        }
        if (!pts.empty()) {
            std::rotate(pts.begin(), std::min_element(pts.begin(), pts.end()), pts.end());
        }
        return pts;
    }
};

inline std::vector<std::pair<int, int>> Canonical(const std::vector<std::pair<int, int>>& pts) {
    CRing ring;
    for (const auto& pt : pts) {
        ring.points.push_back(SYS_Point{pt.first, pt.second});
    }
    return ring.Canonical();
}

struct CMergerRelease {
    void operator()(IMerger* pMerger) const { pMerger->Release(); }
};

// A database and an engine on it, with helpers to build input blocks and to
// read the result chain back.
class CMergerTest : public ::testing::Test {
  protected:
    enum { A = 0, B = 1, AHole = 2, BHole = 3 };

    CMergerTest() : m_database(20, 1), m_pMerger(CreateIMerger(&m_database, nullptr, 0)) {}

    ~CMergerTest() override { EXPECT_EQ(m_database.GetLiveRecords(), 0); }

    int Add(const std::vector<int32_t>& words) {
        return m_pMerger->AddPolygon(words.data(), static_cast<int32_t>(words.size()));
    }

    // A straight-edged polygon of a set.
    int AddPolygon(int nSet, const std::vector<std::pair<int, int>>& pts) {
        std::vector<int32_t> words{nSet};
        bool bFirst = true;
        for (const auto& pt : pts) {
            words.push_back(pt.first);
            words.push_back(pt.second);
            if (!bFirst) {
                words.push_back(0);
            }
            bFirst = false;
        }
        return Add(words);
    }

    int AddRect(int nSet, int x0, int y0, int x1, int y1) {
        return AddPolygon(nSet, {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}});
    }

    void Settings(int32_t nTolerance, int32_t nOffset, int32_t nMinArea) {
        const MergeSettings settings{nTolerance, nOffset, nMinArea, 0, 0, 0, 0};
        ASSERT_EQ(m_pMerger->SetSettings(&settings), 1);
    }

    // Runs the merge and frees the chain; also checks that no record
    // repeats its first vertex at the end and that arcs are gone.
    std::vector<CRing> Merge(int nOperation, int nParameter = 1) {
        DBD_GeomHdr* pRecord = m_pMerger->Merge(nOperation, nParameter);
        std::vector<CRing> rings;
        while (pRecord) {
            CRing ring;
            ODB_PolyGeomIter iter(pRecord);
            for (const SYS_Point* pPt = iter.GetVertex(); pPt; pPt = iter.GetVertex()) {
                ring.points.push_back(*pPt);
                SYS_Point ptArc;
                int32_t nArc = 0;
                EXPECT_EQ(iter.GetArc(&ptArc, &nArc), 0);
                if (iter.IsLast()) {
                    break;
                }
                iter.Next();
            }
            if (ring.points.size() > 1) {
                EXPECT_FALSE(ring.points.front().x == ring.points.back().x &&
                             ring.points.front().y == ring.points.back().y);
            }
            rings.push_back(ring);
            DBD_GeomHdr* pNext = pRecord->GetNext();
            pRecord->Delete();
            pRecord = pNext;
        }
        return rings;
    }

    static double TotalArea(const std::vector<CRing>& rings) {
        double dSum = 0;
        for (const CRing& ring : rings) {
            dSum += ring.Area();
        }
        return dSum;
    }

    SDB_Database m_database;
    std::unique_ptr<IMerger, CMergerRelease> m_pMerger;
};

#include <gtest/gtest.h>

#include "tessaline/sdb_database.h"
#include "vantorel/dff_section.h"

namespace {

// The worker's way of using the two libraries: one object that is both the
// geometry database and the check section, handing itself out everywhere.
class CCheckedDatabase : public SDB_Database, public DFF_Section {
  public:
    CCheckedDatabase() : SDB_Database(20, 1), DFF_Section(nullptr) { ConstructControllers(); }
    ~CCheckedDatabase() override { DestructControllers(); }
    SDB_Database* GetDatabase() override { return this; }
};

TEST(VantorelSection, ControllersComeAndGo) {
    DFF_Section section(nullptr);
    EXPECT_EQ(section.GetCallBack(), nullptr);
    EXPECT_EQ(section.GetControllerCount(), 0);
    EXPECT_EQ(section.GetDatabase(), nullptr);
    // Without controllers there is nothing to set up.
    EXPECT_EQ(section.SetRegion(0, 0, 10, 10), 0);

    section.ConstructControllers();
    const int nControllers = section.GetControllerCount();
    EXPECT_GT(nControllers, 0);
    section.ConstructControllers();
    EXPECT_EQ(section.GetControllerCount(), nControllers);
    EXPECT_EQ(section.SetRegion(0, 0, 10, 10), 1);
    EXPECT_EQ(section.SetRegion(10, 0, 0, 10), 0);
    EXPECT_EQ(section.SetMaskRegion(3), 1);
    EXPECT_EQ(section.SetMaskRegion(-1), 0);
    EXPECT_EQ(section.SetThermalRegions(2), 1);

    section.DestructControllers();
    EXPECT_EQ(section.GetControllerCount(), 0);
    section.DestructControllers();
    // Controllers left at destruction are freed by the destructor.
    section.ConstructControllers();
}

TEST(VantorelSection, CombinedObjectHandsItselfOutThroughEveryPart) {
    SDB_Database* pDatabase = new CCheckedDatabase;
    CCheckedDatabase* pCombined = static_cast<CCheckedDatabase*>(pDatabase);
    DFF_Section* pSection = pCombined;
    SDB_GeomController* pGeom = pCombined;
    SDB_LayerController* pLayer = pCombined;
    EXPECT_EQ(pSection->GetDatabase(), pDatabase);
    EXPECT_EQ(pGeom->GetDatabase(), pDatabase);
    EXPECT_EQ(pLayer->GetDatabase(), pDatabase);
    EXPECT_GT(pSection->GetControllerCount(), 0);
    // Destroyed through the database's virtual destructor, as the worker does.
    delete pDatabase;
}

} // namespace

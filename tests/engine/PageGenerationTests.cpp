// Reports built in code and prepared end to end; the prepared pages are read back from their
// metafiles: where each text lands, on which page, and which events fired.

#include "LayoutFixture.h"

#include "engine/Preparation.h"

using namespace LayoutTest;

namespace {

std::vector<QVariantList> Names(const QStringList& names)
{
    std::vector<QVariantList> rows;
    for (const QString& n : names)
        rows.push_back({n});
    return rows;
}

} // namespace

TEST_F(TLayoutTest, TitleAndDataBandPrintOneRecordPerBandBelowTheTitle)
{
    auto* table = MakeTable("Clienti", {"SNome"}, Names({"Anna", "Bruno", "Carla"}));
    MakeDataSet("dsClienti", table);
    AddBand(btReportTitle, 40, 20);
    AddMemo(100, 40, 200, 18, "Titolo");
    AddBand(btMasterData, 100, 20, "dsClienti");
    AddMemo(50, 100, 200, 18, "[SNome]");
    Prepare();
    ASSERT_EQ(PageCount(), 1);
    EXPECT_EQ(Texts(0), (QStringList{"Titolo", "Anna", "Bruno", "Carla"}));
    // The title at the top margin (38), each record 20 pixels below the one before.
    const TRun title = Run(0, "Titolo");
    EXPECT_EQ(title.X, 102);
    EXPECT_EQ(title.Y, 39);
    EXPECT_EQ(Run(0, "Anna").Y, 59);
    EXPECT_EQ(Run(0, "Bruno").Y, 79);
    EXPECT_EQ(Run(0, "Carla").Y, 99);
    EXPECT_EQ(Run(0, "Carla").X, 52);
    EXPECT_EQ(table->RecNo(), 1) << "the host's table is back where it stood";
}

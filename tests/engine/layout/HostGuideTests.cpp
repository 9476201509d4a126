// The host programmer's guide's claims that no example program shows, each run as the guide's
// snippet writes it: what the totals of master and detail footers cover, how Null values count,
// what OnGetValue and OnUserFunction are asked, and how a stretched text breaks its lines.

#include "engine/data/Values.h"
#include "engine/layout/LayoutFixture.h"

using namespace LayoutTest;

namespace {

class THostGuideTest : public TLayoutTest {
protected:
    void SetUp() override
    {
        TLayoutTest::SetUp();
        // Fatturato of Verdi is Null.
        Customers = MakeTable(QStringLiteral("Clienti"), {"Id", "SNome", "Fatturato"},
                              {{1, "Bianchi", 100}, {2, "Rossi", 250}, {3, "Verdi", QVariant()}});
        Orders = MakeTable(QStringLiteral("Ordini"), {"Cliente", "Importo"}, {{1, 10}, {1, 20}, {2, 5}});
        MakeDataSet(QStringLiteral("dsClienti"), Customers);
        auto* orders = MakeDataSet(QStringLiteral("dsOrdini"), Orders);
        orders->Filter = QStringLiteral("Cliente = Clienti.Id");
        orders->Filtered = true;
    }
    TClientDataSet* Customers = nullptr;
    TClientDataSet* Orders = nullptr;
};

} // namespace

TEST_F(THostGuideTest, ADetailFooterTotalsItsMastersDetailsAndAMasterFooterTheWholeList)
{
    AddBand(btMasterData, 100, 20, QStringLiteral("dsClienti"), boPrintIfDetailEmpty);
    AddMemo(40, 100, 300, 18, QStringLiteral("[SNome]"));
    AddBand(btDetailData, 130, 20, QStringLiteral("dsOrdini"));
    AddMemo(60, 130, 300, 18, QStringLiteral("[Importo]"));
    AddBand(btDetailFooter, 160, 20);
    AddMemo(60, 160, 300, 18, QStringLiteral("Ordini: [SUM(Importo)] in [COUNT()]"));
    AddBand(btMasterFooter, 190, 20);
    AddMemo(40, 190, 300, 18, QStringLiteral("Clienti: [COUNT()]"));
    Prepare();
    EXPECT_EQ(AllTexts(), QStringLiteral("Bianchi 10 20 Ordini: 30 in 2 Rossi 5 Ordini: 5 in 1 Verdi Clienti: 3"));
}

TEST_F(THostGuideTest, NullValuesInTotals)
{
    AddBand(btMasterData, 100, 20, QStringLiteral("dsClienti"));
    AddMemo(40, 100, 300, 18, QStringLiteral("[SNome]"));
    AddBand(btMasterFooter, 190, 20);
    AddMemo(40, 190, 700, 18,
            QStringLiteral("SUM [SUM(Fatturato)] AVG [AVG(Fatturato)] MIN [MIN(Fatturato)] MAX [MAX(Fatturato)] "
                           "COUNT [COUNT()]"));
    Prepare();
    // Verdi's Null counts as 0: in the average's count and as the minimum.
    EXPECT_EQ(Texts(0).last(), QStringLiteral("SUM 350 AVG 116,666666666667 MIN 0 MAX 250 COUNT 3"));
}

TEST_F(THostGuideTest, OnGetValueIsAskedForDeclaredVariablesAndOnUserFunctionForEveryOtherUnknownName)
{
    // The guide's snippet.
    const int entry = Report->Values->AddEntry();
    Report->Values->NameList.SetString(entry, QStringLiteral("Sconto"));
    QStringList asked;
    Report->OnGetValue = [&](const QString& name, Variant& value) {
        asked << QStringLiteral("OnGetValue ") + name;
        if (name == QStringLiteral("Sconto"))
            value = Variant(int32_t(15));
    };
    Report->OnUserFunction = [&](const QString& name, const Variant& p1, const Variant& p2, const Variant&,
                                 Variant& value) {
        asked << QStringLiteral("OnUserFunction %1(%2, %3)").arg(name, p1.ToText(), p2.ToText());
        if (name.compare(QStringLiteral("Netto"), Qt::CaseInsensitive) == 0)
            value = Variant(p1.ToFloat() * (100 - p2.ToFloat()) / 100);
    };

    AddBand(btMasterData, 100, 20, QStringLiteral("dsClienti"));
    AddMemo(40, 100, 300, 18, QStringLiteral("[SNome] [Netto(Fatturato, Sconto)]"));
    Prepare();
    EXPECT_EQ(Texts(0), (QStringList{"Bianchi 85", "Rossi 212,5", "Verdi 0"})) << "Verdi's Null is 0 as a number";
    // The whole bracket is first asked as one name, with no arguments; then its parts.
    EXPECT_EQ(asked.mid(0, 3), (QStringList{"OnUserFunction Netto(Fatturato, Sconto)(, )", "OnGetValue Sconto",
                                            "OnUserFunction Netto(100, 15)"}));
    EXPECT_EQ(asked.size(), 4 * 3) << "once before the pages are built, then once for each record";
}

TEST_F(THostGuideTest, WithoutWordWrapAStretchedTextIsOneCutLine)
{
    AddBand(btMasterData, 100, 20, QStringLiteral("dsClienti"), boStretched);
    TnbMemoView* memo = AddMemo(40, 100, 120, 18, QStringLiteral("[SNome]: una nota che non entra in una riga"));
    memo->Flags = flStretched;
    Prepare();
    EXPECT_EQ(Texts(0), (QStringList{"Bianchi: una nota che non entra in una riga", "Rossi: una nota che non entra in una riga",
                                     "Verdi: una nota che non entra in una riga"}));

    memo->Flags = flStretched | flWordWrap;
    Prepare();
    EXPECT_EQ(Texts(0).mid(0, 3), (QStringList{"Bianchi: una nota ", "che non entra in ", "una riga"}));
}

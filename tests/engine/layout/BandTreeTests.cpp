// The band tree of a design page: which band takes which object, chains, groups, columns,
// geometry and dataset binding; driven through BeginPreparation and EndPreparation directly.

#include "LayoutFixture.h"

#include "engine/Preparation.h"

using namespace LayoutTest;

namespace {

// Fixture that prepares the fixture's design page by hand, calling BeginPreparation and
// EndPreparation directly rather than running the whole report, so each test can inspect the band
// tree in between.
class TBandTreeTest : public TLayoutTest {
protected:
    // The engine is pointed at this report and at design page 1 before any test calls
    // BeginPreparation, which reads these engine fields.
    void SetUp() override
    {
        TLayoutTest::SetUp();
        Engine().ActiveReport = Report;
        Engine().RunningReport = Report;
        Engine().EngineMode = 1;
        Engine().DesignPageNo = 1;
    }
    // A non-null Bands[0] means a preparation is still open (EndPreparation resets it to null, as
    // the object test checks), so the tree is ended before the base fixture tears the report down.
    void TearDown() override
    {
        if (Page->Bands[0])
            Page->EndPreparation();
        TLayoutTest::TearDown();
    }
    // Walks a band type's chain from its head through Next, giving the bands in chain order; a
    // type with no band objects yields its one empty band.
    std::vector<TnbBand*> Chain(int type) const
    {
        std::vector<TnbBand*> chain;
        for (TnbBand* b = Page->Bands[size_t(type)]; b; b = b->Next)
            chain.push_back(b);
        return chain;
    }
};

} // namespace

// Page edges come from the margins when they are set, otherwise from the printable area, and a
// page footer with objects takes its height off the bottom.
TEST_F(TBandTreeTest, GeometryComesFromTheMarginsOrThePrintableArea)
{
    // Margins 0 on A4 portrait: the printable area, 18 pixels in from every side.
    Page->Margins = {0, 0, 0, 0};
    EXPECT_EQ(Page->LeftX(), 18);
    EXPECT_EQ(Page->TopY(), 18);
    EXPECT_EQ(Page->RightX(), 775);
    EXPECT_EQ(Page->BottomY(), 1104);
    Page->Margins = {38, 38, 38, 57};
    EXPECT_EQ(Page->LeftX(), 38);
    EXPECT_EQ(Page->RightX(), 755);
    EXPECT_EQ(Page->BottomY(), 1065);

    // A page footer with objects keeps its height free; an empty one does not.
    AddBand(btPageFooter, 1000, 30);
    // Three columns share 755 - 38 = 717 pixels, so each is 239 wide.
    Page->ColumnCount = 3;
    Page->BeginPreparation();
    EXPECT_EQ(Page->BottomY(), 1065);
    EXPECT_EQ(Page->ColumnWidth, 239);
    Page->EndPreparation();
    AddMemo(50, 1000, 100, 18, "Piede");
    // A column count of 0 is taken as 1, so the single column spans the whole 717.
    Page->ColumnCount = 0;
    Page->BeginPreparation();
    // The footer now holds a memo, so its 30 comes off the bottom: 1065 - 30 = 1035.
    EXPECT_EQ(Page->BottomY(), 1035);
    EXPECT_EQ(Page->ColumnCount, 1);
    EXPECT_EQ(Page->ColumnWidth, 717);
}

// The page header covers 10..39 and the data band 20..119; each memo goes to the band holding it,
// with Y made relative to that band's top.
TEST_F(TBandTreeTest, ObjectsGoToTheBandThatHoldsThemRelativeToIt)
{
    AddBand(btPageHeader, 10, 30);
    TnbBandView* master = AddBand(btMasterData, 20, 100);
    TnbMemoView* header = AddMemo(50, 15, 100, 18, "in testata e dati");
    TnbMemoView* data = AddMemo(50, 60, 100, 18, "dati");
    TnbMemoView* lastRow = AddMemo(50, 119, 100, 18, "sull'ultima riga");
    TnbMemoView* free = AddMemo(300, 700, 100, 18, "libero");
    Page->BeginPreparation();
    ASSERT_FALSE(Engine().PreparationFailed);

    TnbBand* pageHeader = Page->Bands[btPageHeader];
    TnbBand* data5 = Page->Bands[btMasterData];
    EXPECT_EQ(header->ParentBand, pageHeader) << "the lower band type wins";
    // Y is 15 - 10 = 5, relative to the page header's top.
    EXPECT_EQ(header->Y, 5);
    EXPECT_EQ(data->ParentBand, data5);
    // Y is 60 - 20 = 40, relative to the data band's top.
    EXPECT_EQ(data->Y, 40);
    EXPECT_EQ(data->BandKind, btMasterData);
    EXPECT_EQ(data5->View, master);
    EXPECT_EQ(data5->Height, 100);
    // The band's last pixel row belongs to no band.
    EXPECT_EQ(lastRow->ParentBand, Page->Bands[btNone]);
    EXPECT_EQ(lastRow->Y, 119) << "objects of no band keep their page position";
    EXPECT_EQ(free->ParentBand, Page->Bands[btNone]);
    EXPECT_EQ(free->BandKind, btNone);

    // Ending the preparation restores page coordinates, clears each object's ParentBand and
    // empties the band tree.
    Page->EndPreparation();
    EXPECT_EQ(header->Y, 15);
    EXPECT_EQ(data->Y, 60);
    EXPECT_EQ(data->ParentBand, nullptr);
    EXPECT_EQ(Page->Bands[0], nullptr);
}

// Data bands at 300 and 100 must come out as 100 then 300, while the two headers at 50 keep the
// order they were added in.
TEST_F(TBandTreeTest, ChainsAreSortedByYAndBandsOfEqualYKeepTheirOrder)
{
    TnbBandView* low = AddBand(btMasterData, 300, 20);
    TnbBandView* high = AddBand(btMasterData, 100, 20);
    TnbBandView* first = AddBand(btMasterHeader, 50, 10);
    TnbBandView* second = AddBand(btMasterHeader, 50, 10);
    Page->BeginPreparation();
    const std::vector<TnbBand*> data = Chain(btMasterData);
    ASSERT_EQ(data.size(), 2u);
    EXPECT_EQ(data[0]->View, high);
    EXPECT_EQ(data[1]->View, low);
    EXPECT_EQ(data[0]->ChainTail, data[1]);
    EXPECT_EQ(data[1]->Prev, data[0]);
    const std::vector<TnbBand*> headers = Chain(btMasterHeader);
    ASSERT_EQ(headers.size(), 2u);
    EXPECT_EQ(headers[0]->View, first);
    EXPECT_EQ(headers[1]->View, second);
    // A type without band objects keeps one empty band, its own tail.
    EXPECT_EQ(Chain(btDetailData).size(), 1u);
    EXPECT_EQ(Page->Bands[btDetailData]->ChainTail, Page->Bands[btDetailData]);
}

// Headers at 40, 60 and 80 meet only two footers, at 140 and 160: pairing goes from the innermost
// header outward, so C takes 140 at level 0, B takes 160 at level 1, and A is left without a
// footer.
TEST_F(TBandTreeTest, TheInnermostGroupHeaderPairsWithTheHighestFooter)
{
    TnbBandView* outer = AddBand(btGroupHeader, 40, 10, "A");
    TnbBandView* middle = AddBand(btGroupHeader, 60, 10, "B");
    TnbBandView* inner = AddBand(btGroupHeader, 80, 10, "C");
    TnbBandView* footer1 = AddBand(btGroupFooter, 140, 10);
    TnbBandView* footer2 = AddBand(btGroupFooter, 160, 10);
    Page->BeginPreparation();
    const std::vector<TnbBand*> headers = Chain(btGroupHeader);
    ASSERT_EQ(headers.size(), 3u);
    EXPECT_EQ(headers[0]->View, outer);
    EXPECT_EQ(headers[0]->GroupCondition, "A");
    EXPECT_EQ(headers[2]->View, inner);
    EXPECT_EQ(headers[2]->PairedFooter->View, footer1);
    EXPECT_EQ(headers[2]->GroupLevel, 0);
    EXPECT_EQ(headers[1]->View, middle);
    EXPECT_EQ(headers[1]->PairedFooter->View, footer2);
    EXPECT_EQ(headers[1]->GroupLevel, 1);
    EXPECT_EQ(headers[1]->PairedFooter->GroupLevel, 1);
    EXPECT_EQ(headers[0]->PairedFooter, nullptr) << "the top header gets no footer";
}

// Both pages set the same options on their data band, but the page a subreport shows keeps only
// Stretched; NewPage and MaySplit come out false there.
TEST_F(TBandTreeTest, BandOptionsComeFromTheBandObjectUnlessASubreportShowsThePage)
{
    AddBand(btMasterData, 100, 20, {}, boStretched | boForceNewPage | boMaySplit | boFillWithEmptyRows);
    TnbPage* shown = Report->Pages->Add();
    AddBand(shown, btMasterData, 100, 20, {}, boStretched | boForceNewPage | boMaySplit);
    auto* sub = new TnbSubReportView(Report);
    sub->PageIndex = 1;
    sub->X = 10;
    sub->Y = 300;
    sub->DX = 100;
    sub->DY = 50;
    // The subreport object at 300 lies in no band of the report's page, so it goes to the btNone
    // band.
    Page->Objects.push_back(sub);

    shown->BeginPreparation(); // the page shown comes first: the rule does not depend on order
    Page->BeginPreparation();
    const TnbBand* own = Page->Bands[btMasterData];
    EXPECT_TRUE(own->Stretched && own->NewPage && own->MaySplit && own->FillEmptyRows);
    const TnbBand* other = shown->Bands[btMasterData];
    EXPECT_TRUE(other->Stretched);
    EXPECT_FALSE(other->NewPage);
    EXPECT_FALSE(other->MaySplit);
    EXPECT_TRUE(shown->IsSubReportPage);
    EXPECT_EQ(sub->ParentBand, Page->Bands[btNone]);
    // TearDown ends only Page's preparation, so the shown page's band tree is ended here.
    shown->EndPreparation();
}

// The table strip spans x 400..499 and the data band y 100..139; an object inside both belongs to
// the strip with coordinates relative to it, and the row band holds it after its own objects.
TEST_F(TBandTreeTest, CrossTableCellsAreSharedWithTheRowBandAfterItsOwnObjects)
{
    TnbBandView* strip = AddBand(btTableData, 0, 1000);
    strip->X = 400;
    strip->DX = 100;
    AddBand(btMasterData, 100, 40);
    TnbMemoView* cell = AddMemo(410, 110, 80, 18, "cella");
    TnbMemoView* own = AddMemo(50, 110, 80, 18, "proprio");
    TnbMemoView* lone = AddMemo(420, 700, 60, 18, "fuori riga");
    Page->BeginPreparation();
    TnbBand* table = Page->Bands[btTableData];
    TnbBand* row = Page->Bands[btMasterData];
    EXPECT_EQ(table->X, 400);
    EXPECT_EQ(table->Width, 100);
    EXPECT_EQ(cell->ParentBand, table);
    // X is 410 - 400 = 10 and Y is 110 - 100 = 10.
    EXPECT_EQ(cell->X, 10);
    EXPECT_EQ(cell->Y, 10);
    EXPECT_EQ(cell->BandKind, btTableData);
    ASSERT_EQ(row->Objects.size(), 2u);
    EXPECT_EQ(row->Objects[0], own);
    EXPECT_EQ(row->Objects[1], cell);
    EXPECT_TRUE(row->HasSharedObjects());
    // A strip object in no row is drawn where it lies on the page.
    EXPECT_EQ(lone->ParentBand, Page->Bands[btNone]);
    EXPECT_EQ(lone->X, 420);
    Page->EndPreparation();
    EXPECT_EQ(cell->X, 410);
    EXPECT_EQ(cell->Y, 110);
}

// Binding looks each band's dataset up by name; the run opens a closed table and EndPreparation
// closes it again; an unknown name fails the preparation.
TEST_F(TBandTreeTest, BindingStartsTheRunsAndAMissingDatasetStopsTheBinding)
{
    auto* table = MakeTable("Clienti", {"SNome"}, {{"Anna"}});
    TnbDBDataSet* ds = MakeDataSet("dsClienti", table);
    table->Close();
    AddBand(btMasterData, 100, 20, "dsClienti");
    AddMemo(50, 100, 100, 18, "[SNome]");
    AddBand(btDetailData, 200, 20, QString()); // an empty name binds nothing and is no error
    Page->BeginPreparation();
    ASSERT_FALSE(Engine().PreparationFailed) << Engine().PreparationError.toStdString();
    EXPECT_EQ(Page->Bands[btMasterData]->DataSet, ds);
    EXPECT_TRUE(table->Active()) << "the run opened the closed table";
    EXPECT_TRUE(Page->Prepared);
    EXPECT_EQ(Page->CurrentNo, 1);
    Page->EndPreparation();
    EXPECT_FALSE(table->Active()) << "and closed it again at the end";
    EXPECT_FALSE(Page->Prepared);

    // A dataset name that names nothing.
    TnbMemoView* memo = AddMemo(50, 300, 100, 18, "dopo");
    AddBand(btDetailData, 300, 20, "dsMancante");
    AddBand(btSubDetailData, 400, 20, "dsClienti");
    Page->BeginPreparation();
    ASSERT_TRUE(Engine().PreparationFailed);
    EXPECT_TRUE(Engine().PreparationError.contains("\nNon è stato trovato il nbDataset: dsMancante\n"))
        << Engine().PreparationError.toStdString();
    // The binding stops at the detail band's missing dataset, so the sub-detail band, although its
    // name is valid, gets no dataset.
    EXPECT_EQ(Page->Bands[btSubDetailData]->DataSet, nullptr) << "later bands are not bound";
    EXPECT_FALSE(Page->Prepared);
    EXPECT_EQ(memo->Y, 0) << "relative to its band while the bands exist";
    Page->EndPreparation();
    EXPECT_EQ(memo->Y, 300);
}

// "Clienti" names a table, not a dataset, so binding it throws instead of recording an error; the
// test ends the preparation itself afterwards.
TEST_F(TBandTreeTest, AComponentOfADatasetsNameThatIsNoDatasetIsATypeError)
{
    MakeTable("Clienti", {"SNome"}, {});
    AddBand(btMasterData, 100, 20, "Clienti");
    EXPECT_THROW(Page->BeginPreparation(), EInvalidCast);
    Page->EndPreparation();
}

// Each row must give an error text that ends with the band and page lines; the memo named "Testo"
// lies in the failing band, yet no object line may appear.
TEST_F(TBandTreeTest, ABindingErrorNamesTheBandAndNoObjectOutsideTheTemplate)
{
    // Each row: the dataset of a detail band; the end of the error text.
    struct Row {
        const char* Name;
        const char* DataSet;
        const char* ErrorEnd;
    };
    const Row rows[] = {
        {"NoSuchDataset", "dsMancante", "\nNon è stato trovato il nbDataset: dsMancante\nBanda: Dati dettagli\nPagina: 1"},
        {"DatasetWithoutATable", "dsSenzaTabella", "\nDataset non assegnato: dsSenzaTabella\nBanda: Dati dettagli\nPagina: 1"},
    };
    // A dataset with a null table triggers the "Dataset non assegnato" error rather than the
    // not-found one.
    MakeDataSet("dsSenzaTabella", nullptr);
    AddMemo(50, 100, 100, 18, "testo", "Testo");
    TnbBandView* band = AddBand(btDetailData, 100, 20);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.Name);
        band->FormatStr = QString::fromUtf8(row.DataSet);
        // Each row starts from a cleared failure flag, error text and active band, so its error
        // text is produced by that row's run alone.
        Engine().PreparationFailed = false;
        Engine().PreparationError.clear();
        Engine().ActiveBand = nullptr;
        Page->BeginPreparation();
        ASSERT_TRUE(Engine().PreparationFailed);
        EXPECT_TRUE(Engine().PreparationError.endsWith(QString::fromUtf8(row.ErrorEnd)))
            << Engine().PreparationError.toStdString();
        EXPECT_FALSE(Engine().PreparationError.contains("Oggetto")) << Engine().PreparationError.toStdString();
        Page->EndPreparation();
    }
}

// A group's header and footer must sit above and below one single list when a chain holds several
// lists, and a violation must fail the preparation naming the band; with only one list, groups are
// accepted wherever they lie.
TEST_F(TBandTreeTest, GroupsThatLieWithNoSingleListOfAChainOfListsStopThePreparationNamingTheBand)
{
    // List A at 100, list B at 200 (each its own dataset); one group. Each row: where the group's
    // header and footer lie, whether list B exists; the error's detail and band line, or none.
    struct Row {
        const char* Name;
        int HeaderY;
        int FooterY;
        bool SecondList;
        const char* Error;
    };
    // With A at 100..119 and B at 200..219: a header at 60 with a footer at 250 spans both lists,
    // so the footer is reported under dsA; a header at 250 lies under every list; 150..250 around
    // B and 60..150 around A pass.
    const Row rows[] = {
        {"HeaderAboveAFooterUnderB", 60, 250, true,
         "La banda di gruppo PiedeGruppo non sta con la lista dei suoi gruppi (nbDataset dsA): le bande di "
         "gruppo vanno poste sopra e sotto una sola lista\nBanda: Piè di pagina gruppo"},
        {"HeaderUnderTheLastList", 250, 280, true,
         "La banda di gruppo TestaGruppo non sta con nessuna lista: le bande di gruppo vanno poste sopra e "
         "sotto una sola lista\nBanda: Intestazione gruppo"},
        {"HeaderAndFooterAroundB", 150, 250, true, ""},
        {"HeaderAndFooterAroundA", 60, 150, true, ""},
        // One list takes its groups wherever they lie, as it always did.
        {"OneListAndAHeaderUnderIt", 250, 280, false, ""},
    };
    MakeDataSet("dsA", MakeTable("A", {"SNome"}, {{"a1"}}));
    MakeDataSet("dsB", MakeTable("B", {"SNome"}, {{"b1"}}));
    for (const Row& row : rows) {
        SCOPED_TRACE(row.Name);
        // A failed preparation still leaves its band tree in place, so the previous row's tree is
        // ended before Clear.
        if (Page->Bands[0])
            Page->EndPreparation();
        Page->Clear();
        Engine().PreparationFailed = false;
        Engine().PreparationError.clear();
        Engine().ActiveBand = nullptr;
        AddBand(btMasterData, 100, 20, "dsA");
        AddMemo(50, 100, 100, 18, "[SNome]");
        if (row.SecondList) {
            AddBand(btMasterData, 200, 20, "dsB");
            AddMemo(50, 200, 100, 18, "[SNome]");
        }
        // The header's group condition is the field "SNome"; the band names are the ones the error
        // text must quote.
        AddBand(btGroupHeader, row.HeaderY, 20, "SNome")->Name = "TestaGruppo";
        AddMemo(50, row.HeaderY, 100, 18, "[SNome]");
        AddBand(btGroupFooter, row.FooterY, 20)->Name = "PiedeGruppo";
        AddMemo(50, row.FooterY, 100, 18, "Fine");
        Page->BeginPreparation();
        if (*row.Error) {
            EXPECT_TRUE(Engine().PreparationFailed);
            // The expected text is a fixed first line, then the row's detail and band line, then
            // the page line.
            EXPECT_EQ(Engine().PreparationError, "Si è verificato un errore durante la fase di preparazione\n" +
                                                     QString::fromUtf8(row.Error) + "\nPagina: 1");
            EXPECT_FALSE(Page->Prepared);
        } else {
            EXPECT_FALSE(Engine().PreparationFailed) << Engine().PreparationError.toStdString();
            EXPECT_TRUE(Page->Prepared);
        }
    }
}

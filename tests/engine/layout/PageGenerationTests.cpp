// Reports built in code and prepared end to end; the prepared pages are read back from their
// metafiles: where each text lands, on which page, and which events fired.
//
// The page is A4 with the default margins: bands print from y 38 down to 1065 (less a page
// footer's height), text objects at x 38 or more; a text run lies 2 pixels right of and 1 pixel
// below its object's corner.

#include "LayoutFixture.h"

#include "engine/objects/PictureView.h"
#include "engine/Preparation.h"
#include "platform/core/Exception.h"

#include "platform/metafile/EmfTestSupport.h"

#include "support/TemplateFixtures.h"

#include <functional>

using namespace LayoutTest;

namespace {

std::vector<QVariantList> Names(const QStringList& names)
{
    std::vector<QVariantList> rows;
    for (const QString& n : names)
        rows.push_back({n});
    return rows;
}

std::vector<QVariantList> Numbered(int count)
{
    std::vector<QVariantList> rows;
    for (int i = 1; i <= count; ++i)
        rows.push_back({QStringLiteral("r%1").arg(i)});
    return rows;
}

QStringList RecordNames(int from, int to)
{
    QStringList texts;
    for (int i = from; i <= to; ++i)
        texts << QStringLiteral("r%1").arg(i);
    return texts;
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
    EXPECT_FALSE(Report->EMFPages->Pages(0).Canvas) << "the page's metafile is complete";
}

TEST_F(TLayoutTest, PagesBreakWithTheirHeadersAndFootersAndThePageNumbers)
{
    // Each row: header on first, footer on last, two passes; the texts of the pages.
    struct Row {
        int16_t HeaderOnFirst;
        int16_t FooterOnLast;
        bool TwoPass;
        QString Page1Head, Page1Foot, Page2Head, Page2Foot;
    };
    const Row rows[] = {
        /* 0 */ {-1, -1, false, "Testata", "Pag. 1 di 0", "Testata", "Pag. 2 di 0"},
        /* 1 */ {0, -1, false, "r1", "Pag. 1 di 0", "Testata", "Pag. 2 di 0"},
        /* 2 */ {-1, 0, false, "Testata", "Pag. 1 di 0", "Testata", "r60"},
        /* 3 */ {-1, -1, true, "Testata", "Pag. 1 di 2", "Testata", "Pag. 2 di 2"},
    };
    MakeDataSet("dsRighe", MakeTable("Righe", {"SNome"}, Numbered(60)));
    AddBand(btPageHeader, 10, 20);
    AddMemo(50, 10, 200, 18, "Testata");
    AddBand(btMasterData, 100, 20, "dsRighe");
    AddMemo(50, 100, 200, 18, "[SNome]");
    AddBand(btPageFooter, 1000, 20);
    AddMemo(50, 1000, 200, 18, "Pag. [PAGE#] di [TOTALPAGES]");
    for (size_t i = 0; i < std::size(rows); ++i) {
        Page->PageHeaderOnFirst = rows[i].HeaderOnFirst;
        Page->PageFooterOnLast = rows[i].FooterOnLast;
        Report->TwoPass = rows[i].TwoPass ? -1 : 0;
        Prepare();
        ASSERT_EQ(PageCount(), 2) << "row " << i;
        const QStringList p1 = Texts(0), p2 = Texts(1);
        EXPECT_EQ(p1.first(), rows[i].Page1Head) << "row " << i;
        EXPECT_EQ(p1.last(), rows[i].Page1Foot) << "row " << i;
        EXPECT_EQ(p2.first(), rows[i].Page2Head) << "row " << i;
        EXPECT_EQ(p2.last(), rows[i].Page2Foot) << "row " << i;
    }
    // Row 3 again in detail. The page footer sits at the bottom limit, 1065 - 20; the records
    // fill the page while the next one still ends at or above that limit.
    EXPECT_EQ(Run(0, "Pag. 1 di 2").Y, 1046);
    EXPECT_EQ(Run(1, "Pag. 2 di 2").Y, 1046);
    const int onFirst = int(Texts(0).size()) - 2;
    EXPECT_EQ(onFirst, 49) << "58 + 49 * 20 = 1038, and 1038 + 20 > 1045";
    EXPECT_EQ(Run(0, "r49").Y, 58 + 48 * 20 + 1);
    EXPECT_EQ(Run(1, "r50").Y, 59);
}

TEST_F(TLayoutTest, ABandFitsWhenItEndsExactlyOnTheBottomLimit)
{
    // Each row: the title's height; the pages the report takes.
    const std::pair<int, int> rows[] = {
        /* 0 */ {1007, 1}, // 38 + 1007 + 20 = 1065: fits
        /* 1 */ {1008, 2},
    };
    MakeDataSet("dsRighe", MakeTable("Righe", {"SNome"}, Numbered(1)));
    TnbBandView* title = AddBand(btReportTitle, 20, 10);
    AddMemo(50, 20, 100, 5, QString());
    AddBand(btMasterData, 1100, 20, "dsRighe");
    AddMemo(50, 1100, 200, 18, "[SNome]");
    for (size_t i = 0; i < std::size(rows); ++i) {
        title->DY = rows[i].first;
        Prepare();
        EXPECT_EQ(PageCount(), rows[i].second) << "row " << i;
    }
}

TEST_F(TLayoutTest, AMasterRecordWhoseDetailIsEmptyIsNotPrintedNorCounted)
{
    auto* master = MakeTable("Clienti", {"Id", "SNome"}, {{1, "A"}, {2, "B"}, {3, "C"}});
    MakeDataSet("dsClienti", master);
    auto* detail = MakeTable("Ordini", {"MasterId", "SDesc"}, {{1, "a1"}, {1, "a2"}, {3, "c1"}});
    TnbDBDataSet* orders = MakeDataSet("dsOrdini", detail);
    orders->Filter = "MasterId = Clienti.Id";
    orders->Filtered = true;
    AddBand(btMasterHeader, 60, 20);
    AddMemo(50, 60, 200, 18, "Intestazione");
    TnbBandView* masterBand = AddBand(btMasterData, 100, 20, "dsClienti");
    AddMemo(50, 100, 200, 18, "[SNome]:[LINE#]:[LINETHROUGH#]:[CURRENT#]");
    AddBand(btDetailData, 140, 20, "dsOrdini");
    AddMemo(80, 140, 200, 18, "[SDesc]:[LINE#]:[LINETHROUGH#]");
    AddBand(btMasterFooter, 200, 20);
    AddMemo(50, 200, 200, 18, "Piede");
    Prepare();
    EXPECT_EQ(Texts(0), (QStringList{"Intestazione", "A:1:1:1", "a1:1:1", "a2:2:2", "C:2:2:4", "c1:1:3", "Piede"}));

    masterBand->Flags = boPrintIfDetailEmpty;
    Prepare();
    EXPECT_EQ(Texts(0),
              (QStringList{"Intestazione", "A:1:1:1", "a1:1:1", "a2:2:2", "B:2:2:4", "C:3:3:5", "c1:1:3", "Piede"}));

    // No master record prints anything: neither the header nor the footer.
    masterBand->Flags = 0;
    orders->Filter = "MasterId = 99";
    Prepare();
    EXPECT_EQ(Texts(0), QStringList());
}

TEST_F(TLayoutTest, AnEmptyMasterDatasetPrintsEverythingButItsLevel)
{
    MakeDataSet("dsVuoto", MakeTable("Vuoto", {"SNome"}, {}));
    const std::pair<int, QString> bands[] = {
        {btReportTitle, "Titolo"},        {btPageHeader, "Testata"},    {btColumnHeader, "Colonna"},
        {btMasterHeader, "Intestazione"}, {btMasterFooter, "Piede dati"}, {btColumnFooter, "Fine colonna"},
        {btReportFooter, "Fine report"},
    };
    int y = 20;
    for (const auto& [type, text] : bands) {
        AddBand(type, y, 20);
        AddMemo(50, y, 200, 18, text);
        y += 40;
    }
    AddBand(btMasterData, 150, 20, "dsVuoto");
    AddMemo(50, 150, 200, 18, "[SNome]");
    Prepare();
    EXPECT_EQ(Texts(0), (QStringList{"Titolo", "Testata", "Colonna", "Fine colonna", "Fine report"}));
}

TEST_F(TLayoutTest, NewPageAfterTitleAfterEachRecordAndBeforeEachGroup)
{
    auto* table = MakeTable("Righe", {"G", "SNome"}, {{1, "r1"}, {1, "r2"}, {2, "r3"}, {3, "r4"}});
    MakeDataSet("dsRighe", table);
    TnbBandView* title = AddBand(btReportTitle, 10, 20);
    AddMemo(50, 10, 200, 18, "Titolo");
    TnbBandView* group = AddBand(btGroupHeader, 60, 20, "G");
    AddMemo(50, 60, 200, 18, "G[G]");
    TnbBandView* data = AddBand(btMasterData, 100, 20, "dsRighe");
    AddMemo(50, 100, 200, 18, "[SNome]");
    // Each row: flags of the title, group header and data band; the pages' texts.
    struct Row {
        uint16_t Title, Group, Data;
        const char* Pages;
    };
    const Row rows[] = {
        /* 0 */ {0, 0, 0, "Titolo G1 r1 r2 G2 r3 G3 r4"},
        /* 1 */ {boForceNewPage, 0, 0, "Titolo | G1 r1 r2 G2 r3 G3 r4"},
        /* 2 */ {0, boForceNewPage, 0, "Titolo G1 r1 r2 | G2 r3 | G3 r4"},
        // A record's new page comes before the next group's header, which heads that page.
        /* 3 */ {0, 0, boForceNewPage, "Titolo G1 r1 | r2 | G2 r3 | G3 r4"},
    };
    for (size_t i = 0; i < std::size(rows); ++i) {
        title->Flags = rows[i].Title;
        group->Flags = rows[i].Group;
        data->Flags = rows[i].Data;
        Prepare();
        EXPECT_EQ(AllTexts(), QString::fromLatin1(rows[i].Pages)) << "row " << i;
    }
}

TEST_F(TLayoutTest, AForcedNewPageIsCompleteBeforeTheNextBandsEventsFire)
{
    // The host logs the draw events of the band objects: "D:" before the band, "d:" after it,
    // with the output page the band begins on. The page a band asks for starts when the next band
    // prints: the old page's footer and the new page's header come before that band's events.
    struct Row {
        const char* Name;
        int Band; // the band with NewPage: 0 none, 1 title, 2 group header, 3 data
        const char* Log;
        const char* Pages;
    };
    const Row rows[] = {
        {"NoNewPage", 0,
         "D:bT(1) d:bT D:bPH(1) d:bPH D:bG(1) d:bG D:bData(1) d:bData D:bG(1) d:bG D:bData(1) d:bData D:bPF(1) d:bPF",
         "T H G1 r1 G2 r2 P1"},
        {"TitleWithNewPage", 1,
         "D:bT(1) d:bT D:bPH(1) d:bPH D:bPF(1) d:bPF D:bPH(2) d:bPH D:bG(2) d:bG D:bData(2) d:bData D:bG(2) d:bG "
         "D:bData(2) d:bData D:bPF(2) d:bPF",
         "T H P1 | H G1 r1 G2 r2 P2"},
        {"GroupHeaderWithNewPage", 2,
         "D:bT(1) d:bT D:bPH(1) d:bPH D:bG(1) d:bG D:bData(1) d:bData D:bPF(1) d:bPF D:bPH(2) d:bPH D:bG(2) d:bG "
         "D:bData(2) d:bData D:bPF(2) d:bPF",
         "T H G1 r1 P1 | H G2 r2 P2"},
        {"DataBandWithNewPage", 3,
         "D:bT(1) d:bT D:bPH(1) d:bPH D:bG(1) d:bG D:bData(1) d:bData D:bPF(1) d:bPF D:bPH(2) d:bPH D:bG(2) d:bG "
         "D:bData(2) d:bData D:bPF(2) d:bPF",
         "T H G1 r1 P1 | H G2 r2 P2"},
    };
    MakeDataSet("dsRighe", MakeTable("Righe", {"G", "SNome"}, {{1, "r1"}, {2, "r2"}}));
    TnbBandView* bands[4] = {};
    const auto add = [&](int type, int y, const QString& name, const QString& text, const QString& dataSet = {}) {
        TnbBandView* band = AddBand(type, y, 20, dataSet);
        band->Name = name;
        AddMemo(50, y, 200, 18, text);
        return band;
    };
    bands[1] = add(btReportTitle, 10, "bT", "T");
    add(btPageHeader, 40, "bPH", "H");
    bands[2] = add(btGroupHeader, 70, "bG", "G[G]", "G");
    bands[3] = add(btMasterData, 100, "bData", "[SNome]", "dsRighe");
    add(btPageFooter, 1000, "bPF", "P[PAGE#]");
    QStringList log;
    Report->OnDrawObject = [&](TnbView* view) {
        if (view->ObjectType == otBand)
            log << QStringLiteral("D:%1(%2)").arg(view->Name).arg(Report->EMFPages->Count());
    };
    Report->OnDrawedObject = [&](TnbView* view) {
        if (view->ObjectType == otBand)
            log << QStringLiteral("d:") + view->Name;
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.Name);
        for (int i = 1; i <= 3; ++i)
            bands[i]->Flags = i == row.Band ? boForceNewPage : 0;
        log.clear();
        Prepare();
        EXPECT_EQ(log.join(u' '), QString::fromLatin1(row.Log));
        EXPECT_EQ(AllTexts(), QString::fromLatin1(row.Pages));
    }
}

TEST_F(TLayoutTest, GroupFootersShowTheLastRecordOfTheirGroup)
{
    auto* table = MakeTable("Righe", {"G", "SNome"}, {{1, "r1"}, {1, "r2"}, {2, "r3"}});
    MakeDataSet("dsRighe", table);
    TnbBandView* header = AddBand(btGroupHeader, 60, 20, "G");
    AddMemo(50, 60, 200, 18, "Gruppo [G]");
    AddBand(btMasterData, 100, 20, "dsRighe");
    AddMemo(50, 100, 200, 18, "[SNome]");
    AddBand(btGroupFooter, 140, 20);
    AddMemo(50, 140, 200, 18, "Fine [G] [SNome]");
    AddBand(btMasterFooter, 180, 20);
    AddMemo(50, 180, 200, 18, "Piede [SNome]");
    Prepare();
    // The master footer closes each group; after the last group it is printed once.
    EXPECT_EQ(Texts(0), (QStringList{"Gruppo 1", "r1", "r2", "Piede r2", "Fine 1 r2", "Gruppo 2", "r3", "Piede r3",
                                     "Fine 2 r3"}));
    EXPECT_EQ(Run(0, "Fine 1 r2").Y, 38 + 4 * 20 + 1);

    // A blank condition never breaks: one header, no group footer.
    header->FormatStr = "  ";
    Prepare();
    EXPECT_EQ(Texts(0), (QStringList{"Gruppo 1", "r1", "r2", "r3", "Piede r3"}));
}

TEST_F(TLayoutTest, NestedGroupsCloseFromTheInnermostOutward)
{
    auto* table = MakeTable("Righe", {"SA", "G", "SNome"},
                            {{"x", 1, "r1"}, {"x", 1, "r2"}, {"x", 2, "r3"}, {"y", 3, "r4"}});
    MakeDataSet("dsRighe", table);
    AddBand(btGroupHeader, 40, 20, "SA");
    AddMemo(50, 40, 200, 18, "O [SA] [LINE#]");
    AddBand(btGroupHeader, 70, 20, "G");
    AddMemo(50, 70, 200, 18, "I [G] [LINE#]");
    AddBand(btMasterData, 100, 20, "dsRighe");
    AddMemo(50, 100, 200, 18, "[SNome] [LINE#]");
    AddBand(btGroupFooter, 140, 20);
    AddMemo(50, 140, 200, 18, "FI [G]");
    AddBand(btGroupFooter, 170, 20);
    AddMemo(50, 170, 200, 18, "FO [SA]");
    Prepare();
    EXPECT_EQ(Texts(0), (QStringList{"O x 1", "I 1 1", "r1 1", "r2 2", "FI 1", "I 2 2", "r3 1", "FI 2", "FO x", "O y 2",
                                     "I 3 1", "r4 1", "FI 3", "FO y"}));
}

TEST_F(TLayoutTest, ColumnsFillTopToBottomThenLeftToRight)
{
    MakeDataSet("dsRighe", MakeTable("Righe", {"SNome"}, Numbered(100)));
    Page->ColumnCount = 2;
    Page->ColumnGap = 10;
    AddBand(btPageHeader, 10, 20);
    AddMemo(50, 10, 200, 18, "Testata");
    AddBand(btColumnHeader, 40, 20);
    AddMemo(50, 40, 200, 18, "Colonna");
    AddBand(btMasterData, 100, 20, "dsRighe");
    AddMemo(50, 100, 200, 18, "[SNome]");
    AddBand(btColumnFooter, 200, 20);
    AddMemo(50, 200, 200, 18, "Fine colonna");
    Prepare();
    ASSERT_EQ(PageCount(), 2);
    // 78 + 48 * 20 + 20 + 20 = 1078 > 1065: 48 records per column, below the column header. The
    // column footer then prints at 1038 in the room the records kept free for it.
    const QStringList page1 = Texts(0);
    QStringList expected{"Testata", "Colonna"};
    expected << RecordNames(1, 48) << "Fine colonna"
             << "Colonna" << RecordNames(49, 96) << "Fine colonna";
    EXPECT_EQ(page1, expected);
    EXPECT_EQ(Run(0, "r48").Y, 78 + 47 * 20 + 1);
    // The second column starts at the column header's top, a column width and gap to the right.
    const TRun r49 = Run(0, "r49");
    EXPECT_EQ(r49.X, 52 + 358 + 10);
    EXPECT_EQ(r49.Y, 79);
    EXPECT_EQ(Run(0, "Fine colonna").Y, 78 + 48 * 20 + 1);
    EXPECT_EQ(Texts(1), (QStringList{"Testata", "Colonna", "r97", "r98", "r99", "r100", "Fine colonna"}));
    EXPECT_EQ(Run(1, "r97").X, 52);
}

TEST_F(TLayoutTest, ColumnsNarrowerThanAPixelOrMoreColumnsThanTheBoundStopTheBuildWithAnError)
{
    // 717 pixels lie between the margins; rows of 20 pixels, 51 to a column (38 + 51 * 20 =
    // 1058 <= 1065).
    struct Row {
        const char* Name;
        int Columns;
        int Records;
        int PageLimit;
        QString Error; // after "Errore. " or the first line; empty when it prepares
        int Pages;
    };
    const Row rows[] = {
        {"one-pixel columns lay out as before: the second column one pixel right of the first", 717, 60,
         kDefaultOutputPageLimit, QString(), 1},
        {"a column narrower than a pixel is refused before any page", 718, 60, kDefaultOutputPageLimit,
         "Le colonne della pagina sono più strette di un pixel (718 colonne in 717 pixel)", 0},
        {"thousands of columns of no width", 5753, 60, kDefaultOutputPageLimit,
         "Le colonne della pagina sono più strette di un pixel (5753 colonne in 717 pixel)", 0},
        {"the bound on pages counts each column: a fifth column is refused", 3, 300, 4,
         "Errore. Una pagina del modello riempie più di 4 colonne", 2},
        {"one column to a page: the bound counts pages as before", 1, 300, 4,
         "Errore. Una pagina del modello produce più di 4 pagine", 4},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.Name);
        TearDown();
        SetUp();
        MakeDataSet("dsRighe", MakeTable("Righe", {"SNome"}, Numbered(row.Records)));
        AddBand(btMasterData, 100, 20, "dsRighe");
        AddMemo(40, 100, 200, 18, "[SNome]");
        // A host may set the columns after the template was read.
        Page->ColumnCount = row.Columns;
        Engine().OutputPageLimit = row.PageLimit;
        Report->PrepareReport();
        EXPECT_EQ(PageCount(), row.Pages);
        if (row.Error.isEmpty()) {
            ASSERT_FALSE(Engine().PreparationFailed) << Engine().PreparationError.toStdString();
            EXPECT_EQ(Run(0, "r51").X, 42);
            EXPECT_EQ(Run(0, "r52").X, 43);
            EXPECT_EQ(Run(0, "r52").Y, 39);
        } else {
            EXPECT_EQ(Engine().PreparationError.section(u'\n', 0, 1),
                      "Si è verificato un errore durante la fase di preparazione\n" + row.Error);
        }
    }
}

TEST_F(TLayoutTest, MarginsThatLeaveNoRoomStopTheBuildAsTheReaderRefusesThem)
{
    // A page built in code, or whose margins a host set after the template was read, never went
    // through the reader: it printed blank pages up to the bound and none of its records.
    struct Row {
        const char* Name;
        std::array<int32_t, 4> Margins; // left, top, right, bottom
        QString Error;                  // empty: it prepares, one record a page
    };
    const Row rows[] = {
        {"the top margin below the A4 sheet's foot", {38, 1200, 38, 57},
         "Margini senza area di stampa (38, 1200, 38, 57)."},
        {"the bottom margin up to the top margin", {38, 38, 38, 1084}, "Margini senza area di stampa (38, 38, 38, 1084)."},
        {"the side margins meet", {400, 38, 393, 57}, "Margini senza area di stampa (400, 38, 393, 57)."},
        {"one pixel between top and bottom margins", {38, 38, 38, 1083}, {}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.Name);
        TearDown();
        SetUp();
        MakeDataSet("dsRighe", MakeTable("Righe", {"SNome"}, Numbered(3)));
        AddBand(btMasterData, 100, 20, "dsRighe");
        AddMemo(50, 100, 100, 18, "[SNome]");
        Page->Margins = row.Margins;
        Report->PrepareReport();
        if (row.Error.isEmpty()) {
            ASSERT_FALSE(Engine().PreparationFailed) << Engine().PreparationError.toStdString();
            EXPECT_EQ(PageCount(), 3);
            continue;
        }
        EXPECT_EQ(Engine().PreparationError,
                  "Si è verificato un errore durante la fase di preparazione\n" + row.Error + "\nPagina: 1");
        EXPECT_EQ(PageCount(), 0);
        // The reader would refuse the same page, so the writer refuses to save it.
        try {
            SavedTemplate(*Report);
            ADD_FAILURE() << "a page the reader refuses was saved";
        } catch (const Exception& e) {
            EXPECT_EQ(e.Message(), "Impossibile salvare il report: " + row.Error);
        }
    }
}

TEST_F(TLayoutTest, AStretchedBandGrowsAndPushesTheObjectsBelowItsGrownText)
{
    MakeDataSet("dsRighe", MakeTable("Righe", {"SNome"}, Names({"uno", "due"})));
    AddBand(btMasterData, 100, 40, "dsRighe", boStretched);
    TnbMemoView* grown = AddMemo(50, 100, 150, 18, "[SNome]\r\nseconda\r\nterza");
    grown->Flags = flStretched;
    TnbMemoView* below = AddMemo(60, 120, 100, 18, "sotto [SNome]");
    TnbMemoView* aside = AddMemo(300, 120, 100, 18, "accanto [SNome]");
    Prepare();
    // Three lines of Arial 10 make the text 3 * 15 + 2 = 47 high: 29 more than designed. The
    // object below moves down by 29 and ends at 49 + 18 = 67, the band's height for this print.
    EXPECT_EQ(Run(0, "uno").Y, 39);
    EXPECT_EQ(Run(0, "seconda").Y, 54);
    EXPECT_EQ(Run(0, "sotto uno").Y, 38 + 49 + 1);
    EXPECT_EQ(Run(0, "accanto uno").Y, 38 + 20 + 1) << "entirely to the right: it stays";
    EXPECT_EQ(Run(0, "due").Y, 38 + 67 + 1);
    EXPECT_EQ(Run(0, "sotto due").Y, 38 + 67 + 49 + 1) << "its own Y came back after the first print";
    EXPECT_EQ(below->Y, 120);
    EXPECT_EQ(aside->Y, 120);
}

// 60 records of 20 pixels in a stretched band, each text showing its page: the break test
// measures every record, and the draw may take that measure only on the same page and while the
// host does not watch the measuring.
class TPagedStretchedBandTest : public TLayoutTest {
protected:
    TnbMemoView* Design()
    {
        MakeDataSet("dsRighe", MakeTable("Righe", {"SNome"}, Numbered(60)));
        AddBand(btMasterData, 100, 20, "dsRighe", boStretched);
        TnbMemoView* memo = AddMemo(50, 100, 300, 18, "[PAGE#] [SNome]");
        memo->Flags = flStretched | flWordWrap;
        return memo;
    }
    void ExpectPages()
    {
        ASSERT_EQ(PageCount(), 2);
        EXPECT_EQ(Texts(0).first(), "1 r1");
        const QStringList second = Texts(1);
        ASSERT_FALSE(second.isEmpty());
        EXPECT_EQ(second.first(), QStringLiteral("2 r%1").arg(Texts(0).size() + 1)) << "measured on its own page";
        EXPECT_EQ(Texts(0).size() + second.size(), 60);
    }
};

TEST_F(TPagedStretchedBandTest, ARecordThatBreaksIsMeasuredOnItsNewPage)
{
    Design();
    Prepare();
    ExpectPages();
}

TEST_F(TPagedStretchedBandTest, AHostWatchingTheObjectsSeesBothMeasuresAndThePaint)
{
    TnbMemoView* memo = Design();
    int draws = 0;
    Report->OnDrawObject = [&](TnbView* view) { draws += view == memo ? 1 : 0; };
    Prepare();
    ExpectPages();
    EXPECT_EQ(draws, 3 * 60);
}

// A title band that may split and stretch, holding a stretched text of numbered lines, and a
// report footer "Fine" under it.
class TSplitTextTest : public TLayoutTest {
protected:
    TnbMemoView* AddSplitText(int lineCount)
    {
        for (int i = 0; i < lineCount; ++i)
            Lines << QStringLiteral("L%1").arg(i);
        AddBand(btReportTitle, 40, 40, {}, boStretched | boMaySplit);
        TnbMemoView* memo = AddMemo(50, 40, 150, 30, Lines.join("\r\n"));
        memo->Flags = flStretched;
        AddBand(btReportFooter, 100, 20);
        AddMemo(50, 100, 100, 18, "Fine");
        return memo;
    }
    QStringList Lines;
};

TEST_F(TSplitTextTest, ASplitBandContinuesItsTextOnTheNextPage)
{
    TnbMemoView* memo = AddSplitText(100);
    const QStringList& lines = Lines;
    Prepare();
    ASSERT_EQ(PageCount(), 2);
    // Room on the first page: 1065 - 38 - 2 = 1025, cut to 68 whole lines.
    EXPECT_EQ(Texts(0), lines.mid(0, 68));
    QStringList rest = lines.mid(68);
    rest << "Fine";
    EXPECT_EQ(Texts(1), rest);
    EXPECT_EQ(Run(1, "L68").Y, 39);
    // The rest is 32 lines (32 * 15 + 2 = 482 high) and the 2 a stretched band keeps below its
    // text; the report footer follows them.
    EXPECT_EQ(Run(1, "Fine").Y, 38 + 484 + 1);
    EXPECT_EQ(memo->Y, 40) << "the design geometry is back";
}

TEST_F(TSplitTextTest, ASplitTextWhoseFrameGapExceedsALinePrintsEachLineOnceAndTheBandEnds)
{
    // Frame width 256: a gap of 128 / 2 + 1 = 65 above and below the lines, more than four
    // 15-pixel lines, so a cut must take off several lines to fit its part.
    AddSplitText(150)->FrameWidth = 256;
    const QStringList& lines = Lines;
    Prepare();
    // Each page's room, 1065 - 38 - 2 = 1025, is cut to (1025 + 1 - 131) / 15 = 59 whole lines
    // and the gaps: 59 * 15 + 131 = 1016.
    ASSERT_EQ(PageCount(), 3);
    QStringList printed;
    for (int page = 0; page < PageCount(); ++page)
        for (const TRun& run : Runs(page)) {
            SCOPED_TRACE(run.Text.toStdString());
            EXPECT_GE(run.Y, 38);
            EXPECT_LT(run.Y, 1065);
            printed << run.Text;
        }
    EXPECT_EQ(printed, lines + QStringList{"Fine"});
    // A part of 1016 (59 lines and both gaps) paints its lines from 65 below its top while they
    // end inside the frame's inner rectangle: 63 of them; the next part goes on from there.
    EXPECT_EQ(Texts(0), lines.mid(0, 63));
    EXPECT_EQ(Texts(1), lines.mid(63, 63));
    EXPECT_EQ(Run(1, "L63").Y, 38 + 65) << "the rest starts below the gap at the page's top";
}

// A split band holding a picture filled green at x 50, 100 wide.
class TSplitPictureTest : public TLayoutTest {
protected:
    void AddGreenPicture(int y, int height)
    {
        auto* picture = new TnbPictureView(Report);
        picture->X = 50;
        picture->Y = y;
        picture->DX = 100;
        picture->DY = height;
        picture->FillColor = 0x00FF00;
        Page->Objects.push_back(picture);
    }
};

TEST_F(TSplitPictureTest, AnObjectThatFitsNoPageOfASplitBandIsDrawnOnceAndTheBuildEnds)
{
    AddBand(btReportTitle, 40, 1200, {}, boMaySplit);
    AddMemo(50, 40, 100, 18, "prima");
    // A picture is no text: it moves whole to the next part, and no part can hold it.
    AddGreenPicture(60, 1150);
    AddBand(btReportFooter, 1300, 20);
    AddMemo(50, 1300, 100, 18, "Fine");
    Prepare();
    // It is painted once, at the top of the second page, clipped at the end of the room there
    // (1065 - 38 - 2 = 1025); the build goes on with the report footer on a page of its own.
    ASSERT_EQ(PageCount(), 3);
    EXPECT_EQ(Texts(0), QStringList{"prima"});
    EXPECT_TRUE(Fills(0).empty());
    const std::vector<QRect> fills = Fills(1);
    ASSERT_EQ(fills.size(), 1u);
    EXPECT_EQ(fills[0].top(), 38);
    std::vector<int> clipBottoms;
    for (const TEmfRecord& r : TEmfRecords(Report->EMFPages->Pages(1).MetafileData()))
        if (r.Type == Emf::EMR_INTERSECTCLIPRECT)
            clipBottoms.push_back(r.I32(20));
    ASSERT_FALSE(clipBottoms.empty());
    EXPECT_EQ(clipBottoms.front(), 38 + 1025) << "the first clip is the cut; the picture's own follows";
    EXPECT_EQ(Run(2, "Fine").Y, 39);
}

TEST_F(TSplitPictureTest, AnObjectUnderAPictureThatMovesOnInASplitBandFollowsIt)
{
    // A page ending at 222 gives the first part 182 of room. The picture 150 down, 60 high, moves
    // whole to the next part; the text 10 under it follows it there, not into it.
    Page->Margins[3] = 900;
    AddBand(btReportTitle, 10, 300, {}, boMaySplit);
    AddMemo(50, 10, 100, 18, "prima");
    AddGreenPicture(160, 60);
    AddMemo(50, 230, 100, 18, "sotto");
    Prepare();
    ASSERT_EQ(PageCount(), 2);
    const std::vector<QRect> fills = Fills(1);
    ASSERT_EQ(fills.size(), 1u);
    EXPECT_EQ(fills[0].top(), 38);
    EXPECT_EQ(Run(1, "sotto").Y, 38 + 60 + 10 + 1);
}

TEST_F(TLayoutTest, ATemplatePictureDrawnForEveryRecordFollowsAPictureTheHostChanges)
{
    // The picture is rendered once per build and reused; a host that loads other bytes into it
    // while the records go by sees them drawn from that record on.
    auto bmp = [](QColor colour) {
        QImage image(4, 3, QImage::Format_RGB32);
        image.fill(colour);
        return Encoded(image, "BMP");
    };
    MakeDataSet("dsRighe", MakeTable("Righe", {"SNome"}, Numbered(3)));
    AddBand(btMasterData, 100, 40, "dsRighe");
    auto* picture = new TnbPictureView(Report);
    picture->X = 50;
    picture->Y = 100;
    picture->DX = 40;
    picture->DY = 30;
    picture->Picture = CreateGraphic(gfBitmap);
    picture->Picture->LoadFromBytes(bmp(Qt::red));
    Page->Objects.push_back(picture);
    int draws = 0;
    Report->OnDrawObject = [&](TnbView* view) {
        if (view == picture && ++draws == 3)
            picture->Picture->LoadFromBytes(bmp(Qt::blue));
    };
    Prepare();
    ASSERT_EQ(PageCount(), 1);
    std::vector<QByteArray> bitmaps;
    for (const TEmfRecord& r : TEmfRecords(Report->EMFPages->Pages(0).MetafileData()))
        if (r.Type == Emf::EMR_STRETCHDIBITS)
            bitmaps.push_back(QByteArray(reinterpret_cast<const char*>(r.Data + r.U32(56)), int(r.U32(60))));
    ASSERT_EQ(bitmaps.size(), 3u);
    EXPECT_EQ(bitmaps[0], bitmaps[1]);
    EXPECT_NE(bitmaps[1], bitmaps[2]);
    EXPECT_EQ(uint8_t(bitmaps[2][0]), 255) << "blue first, as a bitmap stores its pixels";
    EXPECT_EQ(uint8_t(bitmaps[0][2]), 255) << "red";
}

TEST_F(TLayoutTest, FillerRowsCompleteTheListAboveTheMasterFooter)
{
    MakeDataSet("dsRighe", MakeTable("Righe", {"SNome"}, Numbered(3)));
    AddBand(btMasterData, 100, 100, "dsRighe", boFillWithEmptyRows);
    TnbMemoView* cell = AddMemo(50, 100, 200, 30, "[SNome]");
    cell->FillColor = 0xCCCCCC;
    cell->FrameLines = flAll;
    AddBand(btMasterFooter, 300, 20);
    AddMemo(50, 300, 200, 18, "Piede");
    Prepare();
    EXPECT_EQ(Texts(0), (QStringList{"r1", "r2", "r3", "Piede"}));
    // Rows at 38, 138, 238, then filler rows while a whole row fits above the footer's 20.
    std::vector<int> rowTops;
    for (const QRect& fill : Fills(0))
        if (fill.left() == 50)
            rowTops.push_back(fill.top());
    EXPECT_EQ(rowTops, (std::vector<int>{38, 138, 238, 338, 438, 538, 638, 738, 838, 938}));
    EXPECT_EQ(Run(0, "Piede").Y, 1039);
}

TEST_F(TLayoutTest, FillerRowsTheHostHidesEndInsteadOfSpinning)
{
    MakeDataSet("dsRighe", MakeTable("Righe", {"SNome"}, Numbered(3)));
    TnbBandView* band = AddBand(btMasterData, 100, 100, "dsRighe", boFillWithEmptyRows);
    AddMemo(50, 100, 200, 30, "[SNome]");
    AddBand(btMasterFooter, 300, 20);
    AddMemo(50, 300, 200, 18, "Piede");
    int draws = 0;
    Report->OnDrawObject = [&](TnbView* view) {
        if (view == band && ++draws > 3)
            band->Visible = 0; // the filler rows are hidden
    };
    Prepare();
    EXPECT_EQ(Texts(0), (QStringList{"r1", "r2", "r3", "Piede"}));
    EXPECT_EQ(Run(0, "Piede").Y, 38 + 300 + 1) << "the hidden filler row took no room";
    band->Visible = 1;
}

TEST_F(TLayoutTest, AGroupBreakFillsItsPageAboveTheFootersItCloses)
{
    MakeDataSet("dsRighe", MakeTable("Righe", {"G", "SNome"}, {{1, "r1"}, {2, "r2"}}));
    AddBand(btGroupHeader, 60, 20, "G");
    AddMemo(50, 60, 200, 18, "Gruppo [G]");
    AddBand(btMasterData, 100, 200, "dsRighe", boFillWithEmptyRows);
    TnbMemoView* cell = AddMemo(50, 100, 200, 30, "[SNome]");
    cell->FillColor = 0xCCCCCC;
    AddBand(btGroupFooter, 320, 20);
    AddMemo(50, 320, 200, 18, "Fine [G]");
    AddBand(btMasterFooter, 350, 30);
    AddMemo(50, 350, 200, 18, "Piede");
    Prepare();
    // Group 1: header at 38, r1 at 58; filler rows while 200 fit above the 30 + 20 of the
    // footers: rows at 258, 458, 658 (858 + 200 > 1065 - 50). Then the footers and group 2 on a
    // new page.
    std::vector<int> rows;
    for (const QRect& fill : Fills(0))
        rows.push_back(fill.top());
    EXPECT_EQ(rows, (std::vector<int>{58, 258, 458, 658}));
    EXPECT_EQ(Texts(0), (QStringList{"Gruppo 1", "r1", "Piede", "Fine 1", "Gruppo 2"}));
    EXPECT_EQ(Run(0, "Piede").Y, 859);
    ASSERT_EQ(PageCount(), 2);
    EXPECT_EQ(Texts(1).first(), "r2");
}

TEST_F(TLayoutTest, TheBackgroundPrintsOnEveryPageAndObjectsOfNoBandOnTheFirst)
{
    MakeDataSet("dsRighe", MakeTable("Righe", {"SNome"}, Numbered(60)));
    AddBand(btBackground, 500, 40);
    AddMemo(300, 500, 100, 18, "Sfondo");
    AddMemo(300, 600, 100, 18, "Libero");
    AddBand(btMasterData, 100, 20, "dsRighe");
    AddMemo(50, 100, 200, 18, "[SNome]");
    Prepare();
    ASSERT_EQ(PageCount(), 2);
    EXPECT_EQ(Run(0, "Sfondo").Y, 501);
    EXPECT_EQ(Run(0, "Sfondo").X, 302);
    EXPECT_EQ(Run(1, "Sfondo").Y, 501);
    EXPECT_EQ(Run(0, "Libero").Y, 601);
    EXPECT_TRUE(Run(1, "Libero").Text.isEmpty());
}

TEST_F(TLayoutTest, APageWithoutBandObjectsDrawsEveryObjectWhereItLies)
{
    AddMemo(120, 300, 100, 18, "Qui");
    AddMemo(400, 900, 100, 18, "e qui");
    Prepare();
    ASSERT_EQ(PageCount(), 1);
    EXPECT_EQ(Run(0, "Qui").X, 122);
    EXPECT_EQ(Run(0, "Qui").Y, 301);
    EXPECT_EQ(Run(0, "e qui").Y, 901);
}

TEST_F(TLayoutTest, OnDataSetWorkReportsEveryMoveAndMayLimitACountedRange)
{
    TnbDBDataSet* ds = MakeDataSet("dsRighe", MakeTable("Righe", {"SNome"}, Numbered(3)));
    TnbBandView* band = AddBand(btMasterData, 100, 20, "dsRighe");
    AddMemo(50, 100, 200, 18, "[SNome]");
    QStringList log;
    Report->OnDataSetWork = [&](const QString& name, TDataSet* dataSet, int32_t& count, TnbDataSetOperation op) {
        log << QStringLiteral("%1 %2 %3").arg(name).arg(dataSet ? dataSet->Name() : "-").arg(int(op));
        if (op == dsoBeginRun && ds->RangeEnd == reCount)
            count = 2;
    };
    Prepare();
    const QString prefix = band->Name + " Righe ";
    EXPECT_EQ(log, (QStringList{prefix + "0", prefix + "2", prefix + "3", prefix + "3", prefix + "3", prefix + "1"}));
    EXPECT_EQ(Texts(0), (QStringList{"r1", "r2", "r3"}));

    ds->RangeEnd = reCount;
    Prepare();
    EXPECT_EQ(Texts(0), (QStringList{"r1", "r2"}));
}

TEST_F(TLayoutTest, AHiddenBandTakesNoRoomAndStillFiresItsEvents)
{
    MakeDataSet("dsRighe", MakeTable("Righe", {"SNome"}, Numbered(3)));
    TnbBandView* band = AddBand(btMasterData, 100, 20, "dsRighe");
    AddMemo(50, 100, 200, 18, "[SNome]");
    AddBand(btColumnHeader, 40, 500); // a band object without objects takes no room either
    int before = 0, after = 0;
    Report->OnDrawObject = [&](TnbView* view) {
        if (view == band)
            band->Visible = ++before == 2 ? 0 : 1;
    };
    Report->OnDrawedObject = [&](TnbView* view) {
        if (view == band)
            ++after;
    };
    Prepare();
    EXPECT_EQ(Texts(0), (QStringList{"r1", "r3"}));
    EXPECT_EQ(Run(0, "r3").Y, 59);
    EXPECT_EQ(before, 3);
    EXPECT_EQ(after, 3);
}

TEST_F(TLayoutTest, TwoMasterBandsWithoutASecondDatasetPrintTogether)
{
    MakeDataSet("dsRighe", MakeTable("Righe", {"SNome"}, Numbered(2)));
    AddBand(btMasterData, 100, 20, "dsRighe");
    AddMemo(50, 100, 200, 18, "[SNome]");
    AddBand(btMasterData, 130, 25);
    AddMemo(50, 130, 200, 18, "[SNome] bis");
    Prepare();
    EXPECT_EQ(Texts(0), (QStringList{"r1", "r1 bis", "r2", "r2 bis"}));
    EXPECT_EQ(Run(0, "r2").Y, 38 + 45 + 1);
}

TEST_F(TLayoutTest, ADesignPageAppendedToThePreviousContinuesBelowItsReportFooter)
{
    AddBand(btReportTitle, 20, 20);
    AddMemo(50, 20, 100, 18, "Primo");
    TnbBandView* footer = AddBand(btReportFooter, 100, 20);
    AddMemo(50, 100, 100, 18, "Fine primo");
    TnbPage* second = Report->Pages->Add();
    second->AppendToPrevious = -1;
    AddBand(second, btReportTitle, 20, 20);
    AddMemo(second, 50, 20, 100, 18, "Secondo");
    Prepare();
    ASSERT_EQ(PageCount(), 1);
    EXPECT_EQ(Texts(0), (QStringList{"Primo", "Fine primo", "Secondo"}));
    EXPECT_EQ(Run(0, "Secondo").Y, 79);

    // The first page ends exactly at its bottom limit: the second starts a new output page.
    footer->DY = 1065 - 58;
    Prepare();
    ASSERT_EQ(PageCount(), 2);
    EXPECT_EQ(Texts(1), QStringList{"Secondo"});
    EXPECT_EQ(Run(1, "Secondo").Y, 39);
    for (int i = 0; i < PageCount(); ++i)
        EXPECT_FALSE(Report->EMFPages->Pages(i).Canvas) << "page " << i << " completed";
}

TEST_F(TLayoutTest, CancellingStopsTheRecordsAndKeepsThePagesBuilt)
{
    MakeDataSet("dsRighe", MakeTable("Righe", {"SNome"}, Numbered(5)));
    AddBand(btMasterData, 100, 20, "dsRighe");
    AddMemo(50, 100, 200, 18, "[SNome]");
    int moves = 0;
    Report->OnDataSetWork = [&](const QString&, TDataSet*, int32_t&, TnbDataSetOperation op) {
        if (op == dsoNext && ++moves == 2)
            Report->Terminated = true;
    };
    Report->PrepareReport();
    EXPECT_FALSE(Engine().PreparationFailed);
    ASSERT_EQ(PageCount(), 1);
    EXPECT_EQ(Texts(0), (QStringList{"r1", "r2"}));
}

TEST_F(TLayoutTest, AnErrorWhileDrawingNamesTheObjectTheBandAndThePage)
{
    MakeDataSet("dsRighe", MakeTable("Righe", {"SNome"}, Numbered(3)));
    AddBand(btMasterData, 100, 20, "dsRighe");
    AddMemo(50, 100, 200, 18, "[SNome] [Sconosciuto]", "Importo");
    Report->PrepareReport();
    ASSERT_TRUE(Engine().PreparationFailed);
    const QString& text = Engine().PreparationError;
    EXPECT_TRUE(text.startsWith("Si è verificato un errore durante la fase di preparazione\nErrore. ")) << text.toStdString();
    EXPECT_TRUE(text.endsWith("\nOggetto: Importo\nBanda: Dati principali\nPagina: 1")) << text.toStdString();
    EXPECT_FALSE(Page->Bands[0]) << "the bands are freed";
}

TEST_F(TLayoutTest, EveryPreparedPagePassesTheStrictParser)
{
    MakeDataSet("dsRighe", MakeTable("Righe", {"SNome"}, Numbered(70)));
    AddBand(btPageHeader, 10, 20);
    AddMemo(50, 10, 200, 18, "Testata");
    AddBand(btMasterData, 100, 20, "dsRighe");
    TnbMemoView* cell = AddMemo(50, 100, 200, 18, "[SNome]");
    cell->FrameLines = flAll;
    cell->FillColor = 0xEEEEEE;
    AddBand(btPageFooter, 1000, 20);
    AddMemo(50, 1000, 200, 18, "Pagina [PAGE#]");
    Prepare();
    ASSERT_EQ(PageCount(), 2);
    for (int i = 0; i < PageCount(); ++i) {
        const QByteArray emf = Report->EMFPages->Pages(i).MetafileData();
        EXPECT_EQ(EmfTest::CheckStructure(emf), "") << "page " << i;
        const QString path = EmfTest::OutputPath(QStringLiteral("layout-page%1.emf").arg(i));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(emf);
        file.close();
        EXPECT_EQ(EmfTest::Emf2Svg(path), "") << "page " << i;
    }
}

TEST_F(TLayoutTest, ARecordedPageRecordsItsBandsAndMovesInsteadOfDrawing)
{
    MakeDataSet("dsRighe", MakeTable("Righe", {"SNome"}, Numbered(2)));
    AddBand(btReportTitle, 20, 20);
    AddMemo(50, 20, 100, 18, "Titolo");
    AddBand(btMasterHeader, 60, 20);
    AddMemo(50, 60, 100, 18, "Intestazione");
    AddBand(btMasterData, 100, 20, "dsRighe");
    AddMemo(50, 100, 100, 18, "[SNome]");
    Engine().ActiveReport = Report;
    Engine().RunningReport = Report;
    Engine().EngineMode = 1;
    Page->BeginPreparation();
    Page->RecordingMode = 1;
    Page->GenerateOutput();
    QStringList actions;
    for (const TnbRecordedAction& action : Page->Recording)
        actions << QStringLiteral("%1:%2").arg(action.Band->BandType).arg(action.Action) +
                       (action.Action == akDraw ? QStringLiteral(" L%1").arg(action.LineNo) : QString());
    // No title and no output page: the header and the records wait for the playback, each
    // record with the line number it prints with.
    EXPECT_EQ(actions, (QStringList{"5:1", "4:0 L1", "5:0 L1", "5:2", "5:0 L2", "5:2"}));
    EXPECT_EQ(PageCount(), 0);
    Page->EndPreparation();
    EXPECT_TRUE(Page->Recording.empty());
}

TEST_F(TLayoutTest, ASubreportPagePrintsNoTitleAndTheNextBandFollowsBelowTheBandHoldingIt)
{
    AddBand(btReportTitle, 20, 100);
    AddMemo(50, 20, 100, 18, "Con sottoreport");
    auto* sub = new TnbSubReportView(Report);
    sub->PageIndex = 1;
    sub->X = 50;
    sub->Y = 60;
    sub->DX = 300;
    sub->DY = 50;
    Page->Objects.push_back(sub);
    AddBand(btReportFooter, 200, 20);
    AddMemo(50, 200, 100, 18, "Dopo");
    TnbPage* shown = Report->Pages->Add();
    AddBand(shown, btReportTitle, 20, 20);
    AddMemo(shown, 50, 20, 100, 18, "Nel sottoreport");
    Prepare();
    ASSERT_EQ(PageCount(), 1) << "the page a subreport shows has no pages of its own";
    EXPECT_EQ(Texts(0), (QStringList{"Con sottoreport", "Dopo"})) << "a recorded page runs its data levels only";
    EXPECT_EQ(Run(0, "Dopo").Y, 38 + 100 + 1);
}

TEST_F(TLayoutTest, AHostFailingInItsDrawEventsOrAGroupConditionStopsTheBuild)
{
    MakeDataSet("dsRighe", MakeTable("Righe", {"G", "SNome"}, {{1, "r1"}, {2, "r2"}}));
    TnbBandView* group = AddBand(btGroupHeader, 60, 20, "G");
    AddMemo(50, 60, 100, 18, "Gruppo");
    AddBand(btMasterData, 100, 20, "dsRighe");
    TnbMemoView* cell = AddMemo(50, 100, 100, 18, "[SNome]", "Cella");
    Report->OnDrawObject = [cell](TnbView* view) {
        if (view == cell)
            throw Exception(QStringLiteral("rifiutato"));
    };
    Report->PrepareReport();
    ASSERT_TRUE(Engine().PreparationFailed);
    EXPECT_EQ(Engine().PreparationError, QStringLiteral("Si è verificato un errore durante la fase di preparazione\n"
                                                        "Errore. rifiutato\nOggetto: Cella\nBanda: Dati principali\n"
                                                        "Pagina: 1"));
    EXPECT_EQ(cell->X, 50) << "the object is back at its place";

    Report->OnDrawObject = nullptr;
    group->FormatStr = "G +";
    Report->PrepareReport();
    ASSERT_TRUE(Engine().PreparationFailed);
    EXPECT_TRUE(Engine().PreparationError.contains("\nErrore. ")) << Engine().PreparationError.toStdString();
    EXPECT_TRUE(Engine().PreparationError.endsWith("\nBanda: Intestazione gruppo\nPagina: 1"))
        << Engine().PreparationError.toStdString();

    // A condition failing at the second record names no object: the one drawn last is not at
    // fault, and the counting pass of two has drawn none.
    group->FormatStr = "10 / (G - 2)";
    for (const bool twoPass : {false, true}) {
        SCOPED_TRACE(twoPass ? "two passes" : "one pass");
        Report->TwoPass = twoPass ? -1 : 0;
        Report->PrepareReport();
        ASSERT_TRUE(Engine().PreparationFailed);
        EXPECT_TRUE(Engine().PreparationError.endsWith("10 / (G - 2)\nBanda: Dati principali\nPagina: 1"))
            << Engine().PreparationError.toStdString();
    }
}

TEST_F(TLayoutTest, FurnitureThatLeavesTheListNoRoomStopsTheBuildWithAnErrorNamingIt)
{
    // Bands print from 38 down to 1065 less the page footer: footers and headers of 1027 or more
    // in all leave no pixel for any record, on any page; 1026 leaves one, and the records print
    // there, cut, one a page.
    struct Row {
        const char* Name;
        int Columns;
        int PageFooter; // heights, 0: none
        int ColumnFooter;
        int PageHeader;
        int ColumnHeader;
        QString Error; // empty: it prepares, one record a page
    };
    const QString prefix = "Si è verificato un errore durante la fase di preparazione\nErrore. La banda ";
    const Row rows[] = {
        {"a page footer of 1100", 1, 1100, 0, 0, 0,
         prefix + "Piè di pagina è alta 1100 pixel e non lascia spazio alle altre bande della pagina\n"
                  "Banda: Piè di pagina\nPagina: 1"},
        {"a page footer of 1100, two columns", 2, 1100, 0, 0, 0,
         prefix + "Piè di pagina è alta 1100 pixel e non lascia spazio alle altre bande della pagina\n"
                  "Banda: Piè di pagina\nPagina: 1"},
        {"a page footer ending the room exactly", 1, 1027, 0, 0, 0,
         prefix + "Piè di pagina è alta 1027 pixel e non lascia spazio alle altre bande della pagina\n"
                  "Banda: Piè di pagina\nPagina: 1"},
        {"a column footer of 1100", 1, 0, 1100, 0, 0,
         prefix + "Piè di pagina colonna è alta 1100 pixel e non lascia spazio alle altre bande della pagina\n"
                  "Banda: Piè di pagina colonna\nPagina: 1"},
        {"a column footer taking what the page footer leaves, two columns", 2, 500, 527, 0, 0,
         prefix + "Piè di pagina colonna è alta 527 pixel e con le bande Piè di pagina (500 pixel) non lascia "
                  "spazio alle altre bande della pagina (1027 pixel su 1027)\n"
                  "Banda: Piè di pagina colonna\nPagina: 1"},
        // Headers used to print alone, page after page, and the records were lost without a word.
        {"a page header of 1100", 1, 0, 0, 1100, 0,
         prefix + "Instestazione pagina è alta 1100 pixel e non lascia spazio alle altre bande della pagina\n"
                  "Banda: Instestazione pagina\nPagina: 1"},
        {"a column header taking what the footers and the page header leave", 1, 300, 300, 300, 127,
         prefix + "Intestazione colonna è alta 127 pixel e con le bande Piè di pagina (300 pixel), Piè di "
                  "pagina colonna (300 pixel), Instestazione pagina (300 pixel) non lascia spazio alle altre "
                  "bande della pagina (1027 pixel su 1027)\n"
                  "Banda: Intestazione colonna\nPagina: 1"},
        {"a page header taking what the footers leave, two columns", 2, 20, 40, 967, 20,
         prefix + "Instestazione pagina è alta 967 pixel e con le bande Piè di pagina (20 pixel), Piè di pagina "
                  "colonna (40 pixel) non lascia spazio alle altre bande della pagina (1027 pixel su 1027)\n"
                  "Banda: Instestazione pagina\nPagina: 1"},
        {"a page footer leaving one pixel", 1, 1026, 0, 0, 0, {}},
        {"a column footer leaving one pixel", 1, 0, 1026, 0, 0, {}},
        {"footers and headers leaving one pixel", 1, 300, 300, 300, 126, {}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.Name);
        TearDown();
        SetUp();
        Page->ColumnCount = row.Columns;
        MakeDataSet("dsRighe", MakeTable("Righe", {"SNome"}, Numbered(5)));
        AddBand(btMasterData, 100, 20, "dsRighe");
        AddMemo(50, 100, 100, 18, "[SNome]");
        const std::pair<int, int> furniture[] = {{btPageFooter, row.PageFooter},
                                                 {btColumnFooter, row.ColumnFooter},
                                                 {btPageHeader, row.PageHeader},
                                                 {btColumnHeader, row.ColumnHeader}};
        int y = 1200;
        for (const auto& [type, height] : furniture) {
            if (height == 0)
                continue;
            AddBand(type, y, height);
            AddMemo(50, y, 100, 18, "Arredo");
            y += 1200;
        }
        Report->PrepareReport();
        EXPECT_EQ(Engine().PreparationError, row.Error);
        if (!row.Error.isEmpty())
            continue;
        EXPECT_EQ(PageCount(), 5);
    }
}

TEST_F(TLayoutTest, AnAppendedPageSharesThePageFooterThePreviousOnePrinted)
{
    AddBand(btReportTitle, 20, 20);
    AddMemo(50, 20, 100, 18, "A");
    AddBand(btPageFooter, 1000, 20);
    AddMemo(50, 1000, 100, 18, "Piede A");
    TnbPage* second = Report->Pages->Add();
    second->AppendToPrevious = -1;
    AddBand(second, btReportTitle, 20, 20);
    AddMemo(second, 50, 20, 100, 18, "B");
    AddBand(second, btPageFooter, 1000, 20);
    AddMemo(second, 50, 1000, 100, 18, "Piede B");
    Prepare();
    ASSERT_EQ(PageCount(), 1);
    EXPECT_EQ(Texts(0), (QStringList{"A", "Piede A", "B"}));
    EXPECT_EQ(Run(0, "B").Y, 59);
    EXPECT_EQ(Run(0, "Piede A").Y, 1046);
}

TEST_F(TLayoutTest, ADesignPageThatWouldAddPagesBeyondTheLimitStopsTheBuildWithAnError)
{
    // 30 rows of 400 pixels take 15 pages; with room for 4 the fifth page is refused.
    MakeDataSet("dsRighe", MakeTable("Righe", {"SNome"}, Numbered(30)));
    AddBand(btMasterData, 100, 400, "dsRighe");
    AddMemo(50, 100, 200, 18, "[SNome]");
    Engine().OutputPageLimit = 4;
    Report->PrepareReport();
    EXPECT_TRUE(Engine().PreparationFailed);
    EXPECT_EQ(Engine().PreparationError.section(u'\n', 0, 1),
              "Si è verificato un errore durante la fase di preparazione\nErrore. Una pagina del modello produce più di 4 pagine");
    EXPECT_EQ(PageCount(), 4);
}

TEST_F(TLayoutTest, ARecordLoopThatNeverPrintsEndsTheBuildWithAnErrorWithoutAProgressWindow)
{
    // Nothing but the record loop could stop these builds: no page is ever started, and with
    // ShowProgress off no window offers a Cancel.
    struct Row {
        const char* Name;
        std::function<void()> Build;
        QString Error;
    };
    const Row rows[] = {
        {"the report's own dataset, whose range ends at the last record no handler ever names, "
         "under a master band with nothing in it",
         [this] {
             auto* endless = new TnbDataset(Form.get());
             endless->SetName(QStringLiteral("dsSenzaFine"));
             AddBand(btMasterData, 100, 20, "dsSenzaFine");
         },
         "Errore. Il nbDataset dsSenzaFine ha scorso più di 1000000 record senza stampare nulla\n"
         "Banda: Dati principali"},
        {"a detail over its master's own table, counting no record: each detail run rewinds the "
         "master, which prints nothing without its detail",
         [this] {
             TClientDataSet* table = MakeTable("Righe", {"SNome"}, Numbered(4));
             MakeDataSet("dsMaster", table);
             TnbDBDataSet* detail = MakeDataSet("dsDettaglio", table);
             detail->RangeEnd = reCount;
             detail->RangeEndCount = 0;
             AddBand(btMasterData, 100, 20, "dsMaster");
             AddMemo(50, 100, 200, 18, "[SNome]");
             AddBand(btDetailData, 200, 20, "dsDettaglio");
             AddMemo(50, 200, 200, 18, "dettaglio");
         },
         "Errore. Il nbDataset dsDettaglio di un livello di dettaglio scorre la stessa tabella (Righe) del "
         "nbDataset dsMaster del livello superiore\nBanda: Dati dettagli"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.Name);
        TearDown();
        SetUp();
        row.Build();
        ASSERT_FALSE(Report->ShowProgress);
        Report->PrepareReport();
        EXPECT_TRUE(Engine().PreparationFailed);
        EXPECT_EQ(Engine().PreparationError,
                  "Si è verificato un errore durante la fase di preparazione\n" + row.Error + "\nPagina: 1");
        EXPECT_EQ(PageCount(), 1);
        EXPECT_EQ(Texts(0), QStringList{});
    }
}

TEST_F(TLayoutTest, WhatTheCountingPassAndTheGroupFootersLeaveUnformattedStaysVisibleToTheHostAndTheResult)
{
    // The counting pass lays out only the texts that fix a height, and a group footer's texts
    // are evaluated for every record without being formatted. Errors, host functions and the
    // last value must come out as if everything were laid out.
    struct Row {
        const char* Name;
        bool TwoPass;
        const char* DataText;   // a text of the stretched data band that is not stretched itself
        const char* FooterText; // the group footer's text
        bool HostFunction;      // the host answers CONTA and counts its calls
        const char* Error;      // the end of the preparation error, or empty
        int Pages;
        int HostCalls;
        const char* LastPageFoot; // the page footer of the last page
        const char* FirstTexts = ""; // the first texts of the first page, joined by "|"
    };
    const Row rows[] = {
        {"FooterFailsInsideItsGroup", false, "[Codice]", "[10/(Codice-2)]", false,
         "10/(Codice-2)\nOggetto: Totale\nBanda: Piè di pagina gruppo\nPagina: 1", 1, 0, ""},
        {"DataTextFailsInTheCountingPass", true, "[10/(Codice-3)]", "Fine", false,
         "10/(Codice-3)\nOggetto: Dato\nBanda: Dati principali\nPagina: 1", 0, 0, ""},
        {"ValueAfterATextLeftUnformatted", true, "[SNome]", "Fine", false, "", 2, 0, "2 di 2"},
        {"ValueOfTheLastFieldOfATextOfFields", true, "[Codice]: [SNome]", "Fine", false, "", 2, 0, "2 di 2"},
        {"ValueOfAShortLastField", true, "[SNome] [Codice]", "Fine", false, "", 1, 0, "1 di 1"},
        {"ValueAfterTheTotalsOfAFooter", true, "Riga", "[COUNT()] righe, [SUM(Codice)]", false, "", 1, 0, "1 di 1",
         "Gruppo 0|Riga|0|Riga|1|Riga|3|Riga|6"},
        {"ValueAfterTheTotalsOfAFooterInOnePass", false, "Riga", "[COUNT()] righe, [SUM(Codice)]", false, "", 1, 0,
         "1 di 0", "Gruppo 0|Riga|0|Riga|1|Riga|3|Riga|6"},
        {"HostFunctionInTheFooter", false, "[Codice]", "[CONTA]", true, "", 1, 34, "1 di 0"},
        {"HostFunctionInTheCountingPass", true, "[CONTA]", "[SUM(Codice)]", true, "", 1, 187, "1 di 1"},
    };
    std::vector<QVariantList> records;
    for (int i = 1; i <= 30; ++i)
        records.push_back({i, (i - 1) / 10, QString(QStringLiteral("parola ")).repeated(i % 4 == 0 ? 12 : 1)});
    MakeDataSet("dsRighe", MakeTable("Righe", {"Codice", "Gruppo", "SNome"}, records));
    AddBand(btGroupHeader, 60, 20, "Gruppo");
    AddMemo(50, 60, 100, 18, "Gruppo [Gruppo]");
    AddBand(btMasterData, 100, 20, "dsRighe", boStretched);
    TnbMemoView* data = AddMemo(50, 100, 300, 18, QString(), "Dato");
    // The last value, from the text before it: long texts wrap into more lines.
    TnbMemoView* wrapped = AddMemo(400, 100, 60, 18, "[VALUE]");
    wrapped->Flags = flStretched | flWordWrap;
    AddBand(btGroupFooter, 140, 20);
    TnbMemoView* footer = AddMemo(50, 140, 300, 18, QString(), "Totale");
    AddBand(btPageFooter, 1000, 20);
    AddMemo(50, 1000, 200, 18, "[PAGE#] di [TOTALPAGES]");
    for (const Row& row : rows) {
        SCOPED_TRACE(row.Name);
        data->Memo.SetText(row.DataText);
        footer->Memo.SetText(row.FooterText);
        Report->TwoPass = row.TwoPass ? -1 : 0;
        int calls = 0;
        Report->OnUserFunction = nullptr;
        if (row.HostFunction)
            Report->OnUserFunction = [&calls](const QString&, const Variant&, const Variant&, const Variant&,
                                              Variant& value) { value = Variant(int32_t(++calls)); };
        Report->PrepareReport();
        if (*row.Error) {
            ASSERT_TRUE(Engine().PreparationFailed);
            EXPECT_TRUE(Engine().PreparationError.endsWith(QString::fromUtf8(row.Error)))
                << Engine().PreparationError.toStdString();
        } else {
            ASSERT_FALSE(Engine().PreparationFailed) << Engine().PreparationError.toStdString();
        }
        EXPECT_EQ(PageCount(), row.Pages);
        if (row.HostFunction) {
            EXPECT_EQ(calls, row.HostCalls);
        }
        if (*row.LastPageFoot && PageCount() > 0) {
            EXPECT_EQ(Texts(PageCount() - 1).last(), QString::fromUtf8(row.LastPageFoot));
        }
        if (*row.FirstTexts && PageCount() > 0) {
            const QString first = QString::fromUtf8(row.FirstTexts);
            EXPECT_EQ(Texts(0).mid(0, first.count(u'|') + 1).join(u'|'), first);
        }
    }
}

TEST_F(TLayoutTest, InterleavedPageNumbersArePositionsInTwoPassesAndTheBuildOrderInOne)
{
    // Design page A lists a1..a3, B lists b1, b2, one record a page; the pages print A B A B A.
    // One pass draws each page before the order exists: PAGE# is its place in the build, also
    // when an earlier build of the report left an order behind.
    struct Row {
        const char* Name;
        bool TwoPass;
        int Builds;
        const char* Pages;
    };
    const Row rows[] = {
        {"two passes", true, 1, "a1 p1 | b1 p2 | a2 p3 | b2 p4 | a3 p5"},
        {"one pass", false, 1, "a1 p1 | b1 p4 | a2 p2 | b2 p5 | a3 p3"},
        {"one pass after an earlier build", false, 2, "a1 p1 | b1 p4 | a2 p2 | b2 p5 | a3 p3"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.Name);
        TearDown();
        SetUp();
        MakeDataSet("dsA", MakeTable("A", {"SNome"}, Names({"a1", "a2", "a3"})));
        MakeDataSet("dsB", MakeTable("B", {"SNome"}, Names({"b1", "b2"})));
        AddBand(btMasterData, 100, 1000, "dsA");
        AddMemo(50, 100, 200, 18, "[SNome] p[PAGE#]");
        TnbPage* second = Report->Pages->Add();
        AddBand(second, btMasterData, 100, 1000, "dsB");
        AddMemo(second, 50, 100, 200, 18, "[SNome] p[PAGE#]");
        Report->InterleavePages = -1;
        Report->InterleavedNumbering = 1;
        Report->TwoPass = row.TwoPass ? -1 : 0;
        for (int i = 0; i < row.Builds; ++i)
            Prepare();
        EXPECT_EQ(AllTexts(), row.Pages);
    }
}

TEST_F(TLayoutTest, PageHeadersThatGrowToLeaveNoRoomStopTheBuildWithAnErrorNamingThem)
{
    // The page header, 20 high, shows the record's memo of n lines, stretched: it grows to
    // n * 15 + 4. Records of 60 under it, a page footer of 300: 727 pixels from 38 down to 765.
    // 47 lines (709) leave 18, and each record prints there, cut, on a page of its own, as under
    // a header of 709 that does not grow; 49 (739) leave none, and the records would all be cut
    // to nothing.
    struct Row {
        const char* Name;
        std::vector<int> Lines; // of each record's memo
        int Columns;
        bool TwoPass;
        QString Error; // empty: it prepares, one record a page
    };
    const QString error = "Si è verificato un errore durante la fase di preparazione\nErrore. La banda Instestazione "
                          "pagina è alta 739 pixel e con le bande Piè di pagina (300 pixel) non lascia spazio alle "
                          "altre bande della pagina (1039 pixel su 1027)\nBanda: Instestazione pagina\nPagina: 1";
    const Row rows[] = {
        {"49 lines", {49, 49, 49}, 1, false, error},
        {"49 lines, two columns, two passes", {49, 49, 49, 49, 49}, 2, true, error},
        {"49 lines on the second record's page", {47, 49, 47}, 1, false, error},
        {"47 lines", {47, 47, 47}, 1, false, {}},
        {"47 lines, two passes", {47, 47, 47}, 1, true, {}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.Name);
        TearDown();
        SetUp();
        auto* table = new TClientDataSet(Form.get());
        table->SetName("Righe");
        table->FieldDefs().Add("SNome", ftString, 30);
        table->FieldDefs().Add("SMemo", ftString, 2000);
        table->CreateDataSet();
        for (size_t i = 0; i < row.Lines.size(); ++i) {
            QStringList lines;
            for (int line = 1; line <= row.Lines[i]; ++line)
                lines << QStringLiteral("L%1").arg(line);
            table->Append();
            table->Fields(0)->SetAsString(QStringLiteral("r%1").arg(i + 1));
            table->Fields(1)->SetAsString(lines.join("\r\n"));
            table->Post();
        }
        table->First();
        MakeDataSet("dsRighe", table);
        Page->ColumnCount = row.Columns;
        Report->TwoPass = row.TwoPass ? -1 : 0;
        AddBand(btPageHeader, 10, 20, {}, boStretched);
        AddMemo(50, 10, 100, 18, "[SMemo]")->Flags = flStretched;
        AddBand(btMasterData, 100, 60, "dsRighe");
        AddMemo(50, 101, 100, 18, "[SNome]");
        AddBand(btPageFooter, 1000, 300);
        AddMemo(50, 1000, 100, 18, "PF [PAGE#]");
        Report->PrepareReport();
        EXPECT_EQ(Engine().PreparationError, row.Error);
        if (!row.Error.isEmpty())
            continue;
        ASSERT_EQ(PageCount(), int(row.Lines.size()));
        for (int i = 0; i < PageCount(); ++i)
            EXPECT_EQ(Texts(i).mid(47), QStringList({QStringLiteral("r%1").arg(i + 1), QStringLiteral("PF %1").arg(i + 1)}));
    }
}

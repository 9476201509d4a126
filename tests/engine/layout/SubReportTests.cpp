// Subreports played back at their objects' places and cross-table rows, read back from the
// prepared pages. Page geometry: A4 portrait at 96 dpi with the default margins, so bands print
// from Y 38 down to 1065 between X 38 and 755; a text object writes its text 2 pixels right of
// and 1 pixel below its top left corner.

#include "engine/layout/LayoutFixture.h"

#include <cstring>
#include <functional>

using namespace LayoutTest;

namespace {

std::vector<QVariantList> Rows(const QString& prefix, int count)
{
    std::vector<QVariantList> rows;
    for (int i = 1; i <= count; ++i)
        rows.push_back({prefix + QString::number(i)});
    return rows;
}

class TSubReportTest : public TLayoutTest {
public:
    // The layout table's rows build their templates through these.
    using TLayoutTest::AddBand;
    using TLayoutTest::AddMemo;
    using TLayoutTest::MakeDataSet;
    using TLayoutTest::MakeTable;
    using TLayoutTest::Page;
    using TLayoutTest::Report;

    TnbSubReportView* AddSubReport(TnbPage* page, int x, int y, int showsPage)
    {
        auto* sub = new TnbSubReportView(Report);
        sub->PageIndex = showsPage;
        sub->X = x;
        sub->Y = y;
        sub->DX = 300;
        sub->DY = 20;
        page->Objects.push_back(sub);
        return sub;
    }
    // A page a subreport shows: one data band of rows of that height over a table of count
    // rows named prefix1, prefix2, ...; with filler rows, the rows' text has a background.
    TnbPage* AddListPage(const QString& prefix, int count, int rowHeight, uint16_t flags = 0)
    {
        TnbPage* page = Report->Pages->Add();
        const QString name = "ds" + prefix;
        MakeDataSet(name, MakeTable("T" + prefix, {"SNome"}, Rows(prefix, count)));
        AddBand(page, btMasterData, 100, rowHeight, name, flags);
        TnbMemoView* text = AddMemo(page, 50, 100, 100, 18, "[SNome]");
        if (flags & boFillWithEmptyRows)
            text->FillColor = 0xCCCCCC;
        return page;
    }
    TnbBandView* AddStrip(TnbPage* page, int type, int x, int width, const QString& dataSet = {})
    {
        TnbBandView* strip = AddBand(page, type, 0, 10, dataSet);
        strip->X = x;
        strip->DX = width;
        return strip;
    }
    TnbBandView* AddStrip(int type, int x, int width, const QString& dataSet = {})
    {
        return AddStrip(Page, type, x, width, dataSet);
    }
    // Every printed text with its reference point, page by page.
    std::vector<QStringList> Layout() const
    {
        std::vector<QStringList> pages;
        for (int i = 0; i < PageCount(); ++i) {
            QStringList texts;
            for (const TRun& run : Runs(i))
                texts << QStringLiteral("%1@%2,%3").arg(run.Text).arg(run.X).arg(run.Y);
            pages.push_back(texts);
        }
        return pages;
    }
    // The top left corner of every filled rectangle (an object's background), page by page.
    std::vector<QStringList> FillCorners() const
    {
        std::vector<QStringList> pages;
        for (int i = 0; i < PageCount(); ++i) {
            QStringList corners;
            for (const QRect& fill : Fills(i))
                corners << QStringLiteral("%1,%2").arg(fill.left()).arg(fill.top());
            pages.push_back(corners);
        }
        return pages;
    }
};

// The corners of count filled rows at x, one every step pixels from y.
QStringList FillColumn(int x, int y, int count, int step)
{
    QStringList corners;
    for (int i = 0; i < count; ++i, y += step)
        corners << QStringLiteral("%1,%2").arg(x).arg(y);
    return corners;
}

// A list of texts at one X, one every step pixels from y.
QStringList Column(const QString& prefix, int from, int to, int x, int y, int step)
{
    QStringList texts;
    for (int i = from; i <= to; ++i, y += step)
        texts << QStringLiteral("%1%2@%3,%4").arg(prefix).arg(i).arg(x).arg(y);
    return texts;
}

// A title 950 high (38 to 988), then a report footer 70 high whose subreport starts 65 below its
// top, at 1053, 12 pixels above the page's end; the subreport lists r1..r3 in rows of 60.
void ListBelowATallTitle(TSubReportTest& t, int columns)
{
    t.AddBand(btReportTitle, 20, 950);
    t.AddMemo(50, 20, 100, 18, "Titolo");
    t.AddBand(btReportFooter, 1000, 70);
    t.AddSubReport(t.Page, 0, 1065, 1);
    t.AddListPage("r", 3, 60)->ColumnCount = columns;
}

// A page header holding a subreport of that many rows of 20 from the page's top, over records
// rec1..rec3 60 high.
void PageHeaderHoldingASubreport(TSubReportTest& t, int rows, uint16_t flags = 0)
{
    t.AddBand(btPageHeader, 0, 20);
    t.AddSubReport(t.Page, 0, 0, 1);
    t.AddListPage("h", rows, 20, flags);
    t.MakeDataSet("dsRec", t.MakeTable("Rec", {"SNome"}, Rows("rec", 3)));
    t.AddBand(btMasterData, 200, 60, "dsRec");
    t.AddMemo(50, 201, 100, 18, "[SNome]");
}

// Records b1..b3 20 high under a header of that type (a page header, or a column header of a
// page of two columns) 30 high, on page: its text "H page" at x 200, its subreport 10 below its
// top showing the next page added (a list of rows of 20: twelve take 250 with the 10 above
// them).
void RecordsUnderAHeaderHoldingASubreport(TSubReportTest& t, TnbPage* page, int headerType)
{
    if (headerType == btColumnHeader)
        page->ColumnCount = 2;
    t.AddBand(page, headerType, 10, 30);
    t.AddMemo(page, 200, 10, 100, 18, "H [PAGE#]");
    t.AddSubReport(page, 0, 20, t.Report->Pages->Count());
    t.MakeDataSet("dsb", t.MakeTable("Tb", {"SNome"}, Rows("b", 3)));
    t.AddBand(page, btMasterData, 200, 20, "dsb");
    t.AddMemo(page, 50, 200, 100, 18, "[SNome]");
}

// Page A lists a1..a<records> 20 high from 38, ending at 38 + 20 * records; page B, appended to
// it, prints its records under a header holding a subreport, with a page footer "PF" 20 high
// where asked; the subreport's page comes last.
void SectionAppendedToAListUnderAHeaderHoldingASubreport(TSubReportTest& t, int records, int headerType,
                                                          bool pageFooter = false, int rows = 12)
{
    t.MakeDataSet("dsa", t.MakeTable("Ta", {"SNome"}, Rows("a", records)));
    t.AddBand(btMasterData, 100, 20, "dsa");
    t.AddMemo(50, 100, 100, 18, "[SNome]");
    TnbPage* section = t.Report->Pages->Add();
    section->AppendToPrevious = -1;
    RecordsUnderAHeaderHoldingASubreport(t, section, headerType);
    if (pageFooter) {
        t.AddBand(section, btPageFooter, 1000, 20);
        t.AddMemo(section, 50, 1000, 100, 18, "PF");
    }
    t.AddListPage("h", rows, 20);
}

// A page footer "page/pages" 20 high, right of any cross-table strip: it prints at 1045.
void NumberedPageFooter(TSubReportTest& t)
{
    t.AddBand(btPageFooter, 1040, 20);
    t.AddMemo(650, 1040, 100, 18, "[PAGE#]/[TOTALPAGES]");
}

// A title holding a subreport of that many rows of 40, 20 below its top (none: no subreport), a
// page header "PH page" printed on the first page, and a report footer "Dopo".
void TitleAndPageHeader(TSubReportTest& t, int records, int titleHeight = 40)
{
    t.AddBand(btPageHeader, 0, 20);
    t.AddMemo(50, 0, 100, 18, "PH [PAGE#]");
    t.AddBand(btReportTitle, 40, titleHeight);
    t.AddMemo(50, 40, 100, 18, "Titolo");
    if (records > 0) {
        t.AddSubReport(t.Page, 0, 60, 1);
        t.AddListPage("r", records, 40);
    }
    t.AddBand(btReportFooter, 60 + titleHeight, 20);
    t.AddMemo(50, 60 + titleHeight, 100, 18, "Dopo");
}

// One master record "m1" whose band, 40 high, holds a subreport of page 1 20 below its top, and
// a report footer "RF". The bands lie below any a row adds above them.
void OneRecordHoldingASubreport(TSubReportTest& t)
{
    t.MakeDataSet("dsM", t.MakeTable("M", {"SNome"}, Rows("m", 1)));
    t.AddBand(btMasterData, 1100, 40, "dsM");
    t.AddMemo(50, 1100, 100, 18, "[SNome]");
    t.AddSubReport(t.Page, 0, 1120, 1);
    t.AddBand(btReportFooter, 1160, 20);
    t.AddMemo(50, 1160, 100, 18, "RF");
}

// A subreport page listing one row "<prefix>1" whose band, 40 high, holds a subreport 20 below
// its top of the page after it; with rows, that page follows, listing "q1" ... "q<rows>".
TnbPage* AddListHoldingASubreport(TSubReportTest& t, int index, int rows, const QString& prefix = "p")
{
    TnbPage* page = t.AddListPage(prefix, 1, 40);
    t.AddSubReport(page, 0, 120, index + 1);
    if (rows > 0)
        t.AddListPage("q", rows, 20);
    return page;
}

// Master rows "H" over a cross table of four columns c1..c4, 200 wide from 138: the fourth
// would end at 938 > 755 and goes on a continuation page, from its left edge.
void WideCrossTable(TSubReportTest& t, int rows = 2, int rowHeight = 20)
{
    t.MakeDataSet("dsRighe", t.MakeTable("Righe", {"SNome"}, Rows("r", rows)));
    t.MakeDataSet("dsColonne", t.MakeTable("Colonne", {"SC"}, Rows("c", 4)));
    t.AddStrip(btTableHeader, 38, 100);
    t.AddStrip(btTableData, 138, 200, "dsColonne");
    t.AddBand(btMasterData, 100, rowHeight, "dsRighe");
    t.AddMemo(40, 100, 90, 18, "H");
    t.AddMemo(140, 100, 190, 18, "[SC]");
}

void FooterWithCrossCells(TSubReportTest& t)
{
    t.AddBand(btPageFooter, 1040, 20);
    t.AddMemo(50, 1040, 80, 18, "Piede");
    t.AddMemo(140, 1040, 190, 18, "P[SC]");
    t.AddMemo(650, 1040, 100, 18, "Fine [PAGE#]");
}

QStringList WideCrossTablePage1()
{
    return {"H@42,39", "c1@142,39", "c2@342,39", "c3@542,39", "H@42,59", "c1@142,59", "c2@342,59", "c3@542,59"};
}

// Masters s1, s2, s3 with V 1, 2, 3 and group G 1, 1, 2 on page, numbered; their details (d11,
// d12 for s1, d31 for s3, none for s2) under them. s2 prints nothing and counts nowhere.
void MastersWithAnEmptyDetail(TSubReportTest& t, TnbPage* page)
{
    t.MakeDataSet("dsMaestri", t.MakeTable("Maestri", {"SNome", "V", "G"}, {{"s1", 1, 1}, {"s2", 2, 1}, {"s3", 3, 2}}));
    TnbDBDataSet* details = t.MakeDataSet("dsDettagli", t.MakeTable("Dettagli", {"M", "SD"}, {{1, "d11"}, {1, "d12"}, {3, "d31"}}));
    details->Filter = QStringLiteral("M = Maestri.V");
    details->Filtered = true;
    t.AddBand(page, btMasterData, 100, 20, "dsMaestri");
    t.AddMemo(page, 50, 100, 300, 18, "[SNome] L=[LINE#] T=[LINETHROUGH#] C=[CURRENT#]");
    t.AddBand(page, btDetailData, 140, 20, "dsDettagli");
    t.AddMemo(page, 80, 140, 300, 18, "[SD] L=[LINE#] T=[LINETHROUGH#] C=[CURRENT#]");
}

// The title's subreport lists a1 (G 1) and a2 (G 2) in groups, rows 20 high from 38; its group
// footer "GF [G]", 40 high, holds 20 below its top a subreport of rows 20 high over q1..qN of
// group 1 and z1 of group 2, filtered by the group.
void GroupFooterWithASubreport(TSubReportTest& t, int groupOneRows)
{
    t.AddBand(btReportTitle, 20, 40);
    t.AddSubReport(t.Page, 0, 20, 1);
    TnbPage* groups = t.Report->Pages->Add();
    t.MakeDataSet("dsGruppi", t.MakeTable("Gruppi", {"G", "SNome"}, {{1, "a1"}, {2, "a2"}}));
    t.AddBand(groups, btGroupHeader, 60, 20, "G");
    t.AddMemo(groups, 50, 60, 100, 18, "GH [G]");
    t.AddBand(groups, btMasterData, 100, 20, "dsGruppi");
    t.AddMemo(groups, 50, 100, 100, 18, "[SNome]");
    t.AddBand(groups, btGroupFooter, 140, 40);
    t.AddMemo(groups, 50, 140, 100, 18, "GF [G]");
    t.AddSubReport(groups, 0, 160, 2);
    TnbPage* rows = t.Report->Pages->Add();
    std::vector<QVariantList> records;
    for (int i = 1; i <= groupOneRows; ++i)
        records.push_back({1, QStringLiteral("q%1").arg(i)});
    records.push_back({2, "z1"});
    TnbDBDataSet* dataSet = t.MakeDataSet("dsRighe", t.MakeTable("Righe", {"G", "SNome"}, records));
    dataSet->Filter = QStringLiteral("G = Gruppi.G");
    dataSet->Filtered = true;
    t.AddBand(rows, btMasterData, 100, 20, "dsRighe");
    t.AddMemo(rows, 50, 100, 100, 18, "[SNome]");
}

// A cross table of three columns c1..c3, 100 wide from 138, whose captions "Tc1" ... are the
// cells of a band of that type, 20 high at 20 (the background at 500); with a list, master rows
// r1, r2 below it show the columns too. The list runs a counted range of its table, which a
// first pass leaves at its end.
void CaptionedCrossTable(TSubReportTest& t, int captionBand, bool twoPass, bool list = true)
{
    t.Report->TwoPass = twoPass ? -1 : 0;
    t.MakeDataSet("dsColonne", t.MakeTable("Colonne", {"SC"}, Rows("c", 3)));
    t.AddStrip(btTableData, 138, 100, "dsColonne");
    const int y = captionBand == btBackground ? 500 : 20;
    t.AddBand(captionBand, y, 20);
    t.AddMemo(140, y, 90, 18, "T[SC]");
    if (!list)
        return;
    TnbDBDataSet* rows = t.MakeDataSet("dsRighe", t.MakeTable("Righe", {"SNome"}, Rows("r", 3)));
    rows->RangeEnd = reCount;
    rows->RangeEndCount = 2;
    t.AddBand(btMasterData, 100, 20, "dsRighe");
    t.AddMemo(40, 100, 90, 18, "[SNome]");
    t.AddMemo(140, 100, 90, 18, "[SC]");
}

// The captions' row at y, then the master rows below it from rowsY.
QStringList CaptionedPage(int y, int rowsY)
{
    QStringList texts;
    for (int c = 1; c <= 3; ++c)
        texts << QStringLiteral("Tc%1@%2,%3").arg(c).arg(42 + 100 * c).arg(y);
    for (int r = 1; r <= 2; ++r, rowsY += 20) {
        texts << QStringLiteral("r%1@42,%2").arg(r).arg(rowsY);
        for (int c = 1; c <= 3; ++c)
            texts << QStringLiteral("c%1@%2,%3").arg(c).arg(42 + 100 * c).arg(rowsY);
    }
    return texts;
}

// Records r1..r7 in rows of 200 from the page's top (five to a page), and a subreport object of
// page 1, at X 400 and that Y, that lies in a band of that type (the title, 20 high at 20;
// the background, 20 high at y) or in none; its page lists that many rows of the given height.
void ListBesideASubreport(TSubReportTest& t, int bandType, int y, int rows, int rowHeight = 20)
{
    t.MakeDataSet("dsM", t.MakeTable("M", {"SNome"}, Rows("r", 7)));
    if (bandType == btReportTitle)
        t.AddBand(btReportTitle, 20, 20);
    else if (bandType == btBackground)
        t.AddBand(btBackground, y, 20);
    t.AddBand(btMasterData, 1200, 200, "dsM");
    t.AddMemo(50, 1200, 100, 18, "[SNome]");
    t.AddSubReport(t.Page, 400, y, 1);
    t.AddListPage("s", rows, rowHeight);
}

// Sections in the order a designer lists them, from "A", "S" and "B": A lists a1..a3 in rows of
// 20 and its report footer, 20 high, shows S, the subreport's page, listing s1, s2; B lists
// b1..b3. The letters of the pages set to append to the section before.
void SectionsAroundASubreportPage(TSubReportTest& t, const char* order, const char* appending)
{
    for (const char* c = order; *c; ++c) {
        TnbPage* page = c == order ? t.Page : t.Report->Pages->Add();
        page->AppendToPrevious = std::strchr(appending, *c) ? -1 : 0;
    }
    auto at = [&](char letter) { return int(std::strchr(order, letter) - order); };
    TnbPage* a = t.Report->Pages->Pages(at('A'));
    t.MakeDataSet("dsA", t.MakeTable("TA", {"SNome"}, Rows("a", 3)));
    t.AddBand(a, btMasterData, 100, 20, "dsA");
    t.AddMemo(a, 50, 100, 100, 18, "[SNome]");
    t.AddBand(a, btReportFooter, 140, 20);
    t.AddSubReport(a, 0, 140, at('S'));
    TnbPage* s = t.Report->Pages->Pages(at('S'));
    t.MakeDataSet("dsS", t.MakeTable("TS", {"SNome"}, Rows("s", 2)));
    t.AddBand(s, btMasterData, 100, 20, "dsS");
    t.AddMemo(s, 50, 100, 100, 18, "[SNome]");
    TnbPage* b = t.Report->Pages->Pages(at('B'));
    t.MakeDataSet("dsB", t.MakeTable("TB", {"SNome"}, Rows("b", 3)));
    t.AddBand(b, btMasterData, 100, 20, "dsB");
    t.AddMemo(b, 50, 100, 100, 18, "[SNome]");
}

} // namespace

TEST_F(TSubReportTest, ASubreportPrintsItsRowsAtItsPlaceAndTheNextBandBelowBoth)
{
    struct Row {
        const char* Name;
        int Records;
        int After; // Y of the report footer's text
    } rows[] = {
        // Rows from 38 + (60 - 20) = 78, 20 apart: five end at 178, below the title's 138.
        {.Name = "subreport longer than its band", .Records = 5, .After = 179},
        {.Name = "subreport shorter than its band", .Records = 1, .After = 139},
        {.Name = "empty subreport", .Records = 0, .After = 139},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.Name);
        TearDown();
        SetUp();
        AddBand(btReportTitle, 20, 100);
        AddMemo(50, 20, 100, 18, "Titolo");
        AddSubReport(Page, 0, 60, 1);
        AddBand(btReportFooter, 200, 20);
        AddMemo(50, 200, 100, 18, "Dopo");
        AddListPage("r", row.Records, 20);
        Prepare();
        ASSERT_EQ(PageCount(), 1);
        // The subreport page's own left edge (38) lands at the object's X (0) in the column
        // (38): the text object at 50 prints at 50.
        const QStringList expected =
            QStringList{"Titolo@52,39"} + Column("r", 1, row.Records, 52, 79, 20) + QStringList{QString("Dopo@52,%1").arg(row.After)};
        EXPECT_EQ(Layout()[0], expected);
    }
}

TEST_F(TSubReportTest, SubreportsAndCrossRowsLayOutAsTheirPagesAndTablesAsk)
{
    struct Row {
        const char* Name;
        std::function<void(TSubReportTest&)> Build;
        std::vector<QStringList> Pages;
    };
    // Rows 200 high: five fit from 38 (to 1038) above 1065.
    const Row rows[] = {
        {.Name = "two subreports side by side, the second twice as long",
         .Build =
             [](TSubReportTest& t) {
                 t.AddBand(btReportTitle, 20, 40);
                 t.AddSubReport(t.Page, 0, 20, 1);
                 t.AddSubReport(t.Page, 400, 20, 2);
                 t.AddBand(btReportFooter, 200, 20);
                 t.AddMemo(50, 200, 100, 18, "Dopo");
                 t.AddListPage("a", 3, 200);
                 t.AddListPage("b", 7, 200);
             },
         // Both start at the band's Y; the longer one goes on on a new page, and the report
         // footer follows below it there.
         .Pages = {Column("a", 1, 3, 52, 39, 200) + Column("b", 1, 5, 452, 39, 200),
                   Column("b", 6, 7, 452, 39, 200) + QStringList{"Dopo@52,439"}}},
        {.Name = "a subreport page with two columns",
         .Build =
             [](TSubReportTest& t) {
                 t.AddBand(btReportTitle, 20, 40);
                 t.AddSubReport(t.Page, 0, 20, 1);
                 t.AddBand(btReportFooter, 200, 20);
                 t.AddMemo(50, 200, 100, 18, "Dopo");
                 TnbPage* sub = t.AddListPage("r", 12, 200);
                 sub->ColumnCount = 2;
             },
         // Columns 358 wide: the second begins at the subreport's Y before a new page starts.
         .Pages = {Column("r", 1, 5, 52, 39, 200) + Column("r", 6, 10, 52 + 358, 39, 200),
                   Column("r", 11, 12, 52, 39, 200) + QStringList{"Dopo@52,439"}}},
        {.Name = "an empty table dataset under master records",
         .Build =
             [](TSubReportTest& t) {
                 t.MakeDataSet("dsRighe", t.MakeTable("Righe", {"SNome"}, Rows("r", 2)));
                 t.MakeDataSet("dsColonne", t.MakeTable("Colonne", {"SC"}, {}));
                 t.AddStrip(btTableHeader, 38, 100);
                 t.AddStrip(btTableData, 138, 100, "dsColonne");
                 t.AddStrip(btTableFooter, 238, 100);
                 t.AddBand(btMasterData, 100, 20, "dsRighe");
                 t.AddMemo(40, 100, 90, 18, "H");
                 t.AddMemo(140, 100, 90, 18, "[SC]");
                 t.AddMemo(240, 100, 90, 18, "F");
             },
         // The footer strip follows the header strip at once.
         .Pages = {{"H@42,39", "F@142,39", "H@42,59", "F@142,59"}}},
        {.Name = "a cross-table row wider than the page, header repeated",
         .Build =
             [](TSubReportTest& t) {
                 t.Page->RepeatCrossHeader = 1;
                 t.MakeDataSet("dsRighe", t.MakeTable("Righe", {"SNome"}, Rows("r", 2)));
                 t.MakeDataSet("dsColonne", t.MakeTable("Colonne", {"SC"}, Rows("c", 4)));
                 t.AddStrip(btTableHeader, 38, 100);
                 t.AddStrip(btTableData, 138, 200, "dsColonne");
                 t.AddStrip(btTableFooter, 338, 100);
                 t.AddBand(btMasterData, 100, 20, "dsRighe");
                 t.AddMemo(40, 100, 90, 18, "H");
                 t.AddMemo(140, 100, 190, 18, "[SC]");
                 t.AddMemo(340, 100, 90, 18, "F");
             },
         // Columns at 138, 338, 538; the fourth would end at 938 > 755 and goes on the next
         // page after the repeated header; the second row reuses that page at its own Y.
         .Pages = {{"H@42,39", "c1@142,39", "c2@342,39", "c3@542,39", "H@42,59", "c1@142,59", "c2@342,59",
                    "c3@542,59"},
                   {"H@42,39", "c4@142,39", "F@342,39", "H@42,59", "c4@142,59", "F@342,59"}}},
        {.Name = "a master footer row after five table columns",
         .Build =
             [](TSubReportTest& t) {
                 t.MakeDataSet("dsRighe", t.MakeTable("Righe", {"SNome"}, Rows("r", 2)));
                 auto* columns = t.MakeTable("Colonne", {"V"}, {{1}, {2}, {3}, {4}, {5}});
                 t.MakeDataSet("dsColonne", columns);
                 t.AddStrip(btTableHeader, 38, 100);
                 t.AddStrip(btTableData, 138, 100, "dsColonne");
                 t.AddStrip(btTableFooter, 238, 100);
                 t.AddBand(btMasterData, 100, 20, "dsRighe");
                 t.AddMemo(140, 100, 90, 18, "[V]");
                 t.AddBand(btMasterFooter, 150, 20);
                 t.AddMemo(40, 150, 90, 18, "Totale");
                 t.AddMemo(140, 150, 90, 18, "[SUM(V)]");
                 t.AddMemo(240, 150, 90, 18, "Fine");
             },
         // The table dataset has ended; the footer row still shows five columns, each with the
         // sum of its two master rows.
         .Pages = {{"1@142,39", "2@242,39", "3@342,39", "4@442,39", "5@542,39", "1@142,59", "2@242,59", "3@342,59",
                    "4@442,59", "5@542,59", "Totale@42,79", "2@142,79", "4@242,79", "6@342,79", "8@442,79",
                    "10@542,79", "Fine@642,79"}}},
        {.Name = "a subreport 12 pixels above the page's end, one column",
         .Build = [](TSubReportTest& t) { ListBelowATallTitle(t, 1); },
         // Not one row fits at 1053: the list begins on the next page.
         .Pages = {{"Titolo@52,39"}, Column("r", 1, 3, 52, 39, 60)}},
        {.Name = "a subreport 12 pixels above the page's end, two columns",
         .Build = [](TSubReportTest& t) { ListBelowATallTitle(t, 2); },
         // The second column begins at the same 1053 and holds no row either: the list begins
         // on the next page in its first column, no row printed cut to nothing.
         .Pages = {{"Titolo@52,39"}, Column("r", 1, 3, 52, 39, 60)}},
        {.Name = "a cross table in a subreport, two passes",
         .Build =
             [](TSubReportTest& t) {
                 t.Report->TwoPass = -1;
                 t.AddBand(btReportTitle, 20, 40);
                 t.AddSubReport(t.Page, 0, 20, 1);
                 NumberedPageFooter(t);
                 TnbPage* sub = t.Report->Pages->Add();
                 t.MakeDataSet("dsRighe", t.MakeTable("Righe", {"SNome"}, Rows("r", 2)));
                 t.MakeDataSet("dsColonne", t.MakeTable("Colonne", {"V"}, {{1}, {2}}));
                 t.AddStrip(sub, btTableData, 138, 100, "dsColonne");
                 t.AddBand(sub, btMasterData, 100, 20, "dsRighe");
                 t.AddMemo(sub, 50, 100, 80, 18, "[SNome]");
                 t.AddMemo(sub, 140, 100, 90, 18, "[V]");
             },
         .Pages = {{"r1@52,39", "1@142,39", "2@242,39", "r2@52,59", "1@142,59", "2@242,59", "1/1@652,1046"}}},
        {.Name = "a master footer row after the data runs onto a continuation page, two passes",
         .Build =
             [](TSubReportTest& t) {
                 t.Report->TwoPass = -1;
                 t.MakeDataSet("dsRighe", t.MakeTable("Righe", {"SNome"}, Rows("r", 2)));
                 t.MakeDataSet("dsColonne", t.MakeTable("Colonne", {"V"}, {{1}, {2}, {3}, {4}, {5}}));
                 t.AddStrip(btTableData, 38, 200, "dsColonne");
                 t.AddBand(btMasterData, 100, 500, "dsRighe");
                 t.AddMemo(40, 100, 150, 18, "[V]");
                 t.AddBand(btMasterFooter, 700, 20);
                 t.AddMemo(40, 700, 150, 18, "[SUM(V)]");
                 NumberedPageFooter(t);
             },
         // Three columns of 200 fit from 38; the fourth and fifth go on a continuation page. The
         // footer row does not fit below the two rows: it starts page 3 and runs onto page 4.
         // The counting pass builds those four pages too.
         .Pages = {{"1@42,39", "2@242,39", "3@442,39", "1@42,539", "2@242,539", "3@442,539", "1/4@652,1046"},
                   {"4@42,39", "5@242,39", "4@42,539", "5@242,539", "2/4@652,1046"},
                   {"2@42,39", "4@242,39", "6@442,39", "3/4@652,1046"},
                   {"8@42,39", "10@242,39", "4/4@652,1046"}}},
        {.Name = "a cross-table row wider than the page under a page footer of plain text",
         .Build =
             [](TSubReportTest& t) {
                 WideCrossTable(t);
                 t.AddBand(btPageFooter, 1040, 20);
                 t.AddMemo(650, 1040, 100, 18, "Fine [PAGE#]");
             },
         // The continuation page gets the page footer as the page it continues does.
         .Pages = {WideCrossTablePage1() + QStringList{"Fine 1@652,1046"},
                   {"c4@42,39", "c4@42,59", "Fine 2@652,1046"}}},
        {.Name = "a page footer holding cells of a cross table wider than the page",
         .Build =
             [](TSubReportTest& t) {
                 WideCrossTable(t);
                 FooterWithCrossCells(t);
             },
         // The footer's row prints once, from the page it belongs to onto the continuation page
         // the data rows made, as they do; the continuation page's own footer prints no row of
         // its own, which would start the columns afresh and another page after it, page after
         // page.
         .Pages = {WideCrossTablePage1() +
                       QStringList{"Fine 1@652,1046", "Piede@52,1046", "Pc1@142,1046", "Pc2@342,1046", "Pc3@542,1046"},
                   {"c4@42,39", "c4@42,59", "Pc4@42,1046", "Fine 2@652,1046"}}},
        {.Name = "a page footer holding cells of a cross table wider than the page, the data on two pages",
         .Build =
             [](TSubReportTest& t) {
                 WideCrossTable(t, 3, 500);
                 FooterWithCrossCells(t);
             },
         // Two rows of 500 fit from 38; the third starts the next page after the first page and
         // its continuation page got their footers, and has a continuation page of its own.
         .Pages = {WideCrossTablePage1().replaceInStrings(",59", ",539") +
                       QStringList{"Fine 1@652,1046", "Piede@52,1046", "Pc1@142,1046", "Pc2@342,1046", "Pc3@542,1046"},
                   {"c4@42,39", "c4@42,539", "Pc4@42,1046", "Fine 2@652,1046"},
                   {"H@42,39", "c1@142,39", "c2@342,39", "c3@542,39", "Fine 3@652,1046", "Piede@52,1046",
                    "Pc1@142,1046", "Pc2@342,1046", "Pc3@542,1046"},
                   {"c4@42,39", "Pc4@42,1046", "Fine 4@652,1046"}}},
        {.Name = "a title without subreports, page header on the first page",
         .Build = [](TSubReportTest& t) { TitleAndPageHeader(t, 0); },
         // The page header follows the title on its page.
         .Pages = {{"Titolo@52,39", "PH 1@52,79", "Dopo@52,99"}}},
        {.Name = "a title leaving no room for the page header",
         .Build = [](TSubReportTest& t) { TitleAndPageHeader(t, 0, 1020); },
         // The title ends at 1058: the header does not fit below it, and the next page begins
         // with it once.
         .Pages = {{"Titolo@52,39"}, {"PH 2@52,39", "Dopo@52,59"}}},
        {.Name = "a title whose subreport runs onto the next page, page header on the first page",
         .Build = [](TSubReportTest& t) { TitleAndPageHeader(t, 30); },
         // Rows from 58, 40 apart: r25 ends at 1058. Page 2 begins with its page header like
         // any new page; it is not printed again where the title ends.
         .Pages = {QStringList{"Titolo@52,39"} + Column("r", 1, 25, 52, 59, 40),
                   QStringList{"PH 2@52,39"} + Column("r", 26, 30, 52, 59, 40) + QStringList{"Dopo@52,259"}}},
        {.Name = "a title whose subreport runs onto the next page, with a column footer",
         .Build =
             [](TSubReportTest& t) {
                 t.AddBand(btColumnFooter, 1000, 30);
                 t.AddMemo(50, 1000, 100, 18, "CF");
                 t.AddBand(btReportTitle, 40, 40);
                 t.AddMemo(50, 40, 100, 18, "Titolo");
                 t.AddSubReport(t.Page, 0, 60, 1);
                 t.AddListPage("r", 30, 40);
                 t.AddBand(btReportFooter, 200, 20);
                 t.AddMemo(50, 200, 100, 18, "Dopo");
             },
         // The rows keep the column footer's 30 pixels free above 1065: 24 fit from 58, and
         // the column footer follows the last of them on its page.
         .Pages = {QStringList{"Titolo@52,39"} + Column("r", 1, 24, 52, 59, 40) + QStringList{"CF@52,1019"},
                   Column("r", 25, 30, 52, 39, 40) + QStringList{"CF@52,279", "Dopo@52,309"}}},
        {.Name = "a page header whose subreport leaves 27 pixels",
         .Build = [](TSubReportTest& t) { PageHeaderHoldingASubreport(t, 50); },
         // The rows end at 1038: each record prints there, cut, on a page of its own, as under a
         // page header of fixed height leaving that room.
         .Pages = {Column("h", 1, 50, 52, 39, 20) + QStringList{"rec1@52,1040"},
                   Column("h", 1, 50, 52, 39, 20) + QStringList{"rec2@52,1040"},
                   Column("h", 1, 50, 52, 39, 20) + QStringList{"rec3@52,1040"}}},
        {.Name = "a page header whose subreport leaves 7 pixels",
         .Build = [](TSubReportTest& t) { PageHeaderHoldingASubreport(t, 51); },
         // Each record is cut to 7 pixels, too few for its line of text, on a page of its own.
         .Pages = {Column("h", 1, 51, 52, 39, 20), Column("h", 1, 51, 52, 39, 20), Column("h", 1, 51, 52, 39, 20)}},
        {.Name = "a group footer whose subreport fits its page",
         .Build = [](TSubReportTest& t) { GroupFooterWithASubreport(t, 3); },
         // The footer's subreport starts 20 below its top (78): q1 at 98; the next group follows
         // it at 158.
         .Pages = {QStringList{"GH 1@52,39", "a1@52,59", "GF 1@52,79"} + Column("q", 1, 3, 52, 99, 20) +
                   QStringList{"GH 2@52,159", "a2@52,179", "GF 2@52,199", "z1@52,219"}}},
        {.Name = "a group footer whose subreport runs onto the next page",
         .Build = [](TSubReportTest& t) { GroupFooterWithASubreport(t, 60); },
         // 48 rows fit from 98 (q48 ends at 1056); the other twelve of group 1 follow on page 2,
         // then the next group below them.
         .Pages = {QStringList{"GH 1@52,39", "a1@52,59", "GF 1@52,79"} + Column("q", 1, 48, 52, 99, 20),
                   Column("q", 49, 60, 52, 39, 20) + QStringList{"GH 2@52,279", "a2@52,299", "GF 2@52,319", "z1@52,339"}}},
        {.Name = "a subreport inside a subreport runs onto the next page, with a column footer",
         .Build =
             [](TSubReportTest& t) {
                 OneRecordHoldingASubreport(t);
                 t.AddBand(btColumnFooter, 1000, 20);
                 t.AddMemo(50, 1000, 100, 18, "CF");
                 AddListHoldingASubreport(t, 1, 60);
             },
         // The column footer keeps its 20 pixels free above 1065 and prints below the inner
         // rows on both pages.
         .Pages = {QStringList{"m1@52,39", "p1@52,59"} + Column("q", 1, 48, 52, 79, 20) + QStringList{"CF@52,1039"},
                   Column("q", 49, 60, 52, 39, 20) + QStringList{"CF@52,279", "RF@52,299"}}},
        {.Name = "three levels of subreports run onto the next page, with a column footer",
         .Build =
             [](TSubReportTest& t) {
                 OneRecordHoldingASubreport(t);
                 t.AddBand(btColumnFooter, 1000, 20);
                 t.AddMemo(50, 1000, 100, 18, "CF");
                 AddListHoldingASubreport(t, 1, 0);
                 AddListHoldingASubreport(t, 2, 60, "u");
             },
         .Pages = {QStringList{"m1@52,39", "p1@52,59", "u1@52,79"} + Column("q", 1, 47, 52, 99, 20) +
                       QStringList{"CF@52,1039"},
                   Column("q", 48, 60, 52, 39, 20) + QStringList{"CF@52,299", "RF@52,319"}}},
        {.Name = "a subreport in the page's second column runs onto the next page",
         .Build =
             [](TSubReportTest& t) {
                 t.Page->ColumnCount = 2;
                 t.AddBand(btMasterHeader, 60, 1020);
                 t.AddMemo(50, 60, 100, 18, "MH");
                 OneRecordHoldingASubreport(t);
                 t.AddListPage("s", 60, 20);
             },
         // Columns 358 wide: the header fills the first, the record and its rows start the
         // second; on the next page the rows go on in the first column, as the page does.
         .Pages = {QStringList{"MH@52,39", "m1@410,39"} + Column("s", 1, 50, 410, 59, 20),
                   Column("s", 51, 60, 52, 39, 20) + QStringList{"RF@52,239"}}},
        {.Name = "a subreport in the page's first column runs onto the next page",
         .Build =
             [](TSubReportTest& t) {
                 t.Page->ColumnCount = 2;
                 OneRecordHoldingASubreport(t);
                 t.AddListPage("s", 60, 20);
             },
         .Pages = {QStringList{"m1@52,39"} + Column("s", 1, 50, 52, 59, 20),
                   Column("s", 51, 60, 52, 39, 20) + QStringList{"RF@52,239"}}},
        {.Name = "a subreport inside a two-column subreport goes on in its second column",
         .Build =
             [](TSubReportTest& t) {
                 OneRecordHoldingASubreport(t);
                 AddListHoldingASubreport(t, 1, 55)->ColumnCount = 2;
             },
         // The outer subreport's second column begins at its own place (58); the inner rows
         // follow it there. The report footer follows below the lower column, on the next page.
         .Pages = {QStringList{"m1@52,39", "p1@52,59"} + Column("q", 1, 49, 52, 79, 20) +
                       Column("q", 50, 55, 410, 59, 20),
                   {"RF@52,39"}}},
        // Whether a section continues the page before is its own choice, whatever subreport
        // pages the designer put between: a subreport page's own option is never read.
        {.Name = "a section appended across the subreport page before it",
         .Build = [](TSubReportTest& t) { SectionsAroundASubreportPage(t, "ASB", "B"); },
         .Pages = {Column("a", 1, 3, 52, 39, 20) + Column("s", 1, 2, 52, 99, 20) + Column("b", 1, 3, 52, 139, 20)}},
        {.Name = "a section after a subreport page set to append, not set itself",
         .Build = [](TSubReportTest& t) { SectionsAroundASubreportPage(t, "ASB", "S"); },
         .Pages = {Column("a", 1, 3, 52, 39, 20) + Column("s", 1, 2, 52, 99, 20), Column("b", 1, 3, 52, 39, 20)}},
        {.Name = "a section and the subreport page before it both set to append",
         .Build = [](TSubReportTest& t) { SectionsAroundASubreportPage(t, "ASB", "SB"); },
         .Pages = {Column("a", 1, 3, 52, 39, 20) + Column("s", 1, 2, 52, 99, 20) + Column("b", 1, 3, 52, 139, 20)}},
        {.Name = "sections around a subreport page, none set to append",
         .Build = [](TSubReportTest& t) { SectionsAroundASubreportPage(t, "ASB", ""); },
         .Pages = {Column("a", 1, 3, 52, 39, 20) + Column("s", 1, 2, 52, 99, 20), Column("b", 1, 3, 52, 39, 20)}},
        {.Name = "a section appended with the subreport page after it",
         .Build = [](TSubReportTest& t) { SectionsAroundASubreportPage(t, "ABS", "B"); },
         .Pages = {Column("a", 1, 3, 52, 39, 20) + Column("s", 1, 2, 52, 99, 20) + Column("b", 1, 3, 52, 139, 20)}},
        // Column captions in the bands above the list print in one pass and in two, as those of
        // a master header do; over no master list, the table shows every record.
        {.Name = "column captions in the title, two passes",
         .Build = [](TSubReportTest& t) { CaptionedCrossTable(t, btReportTitle, true); },
         .Pages = {CaptionedPage(39, 59)}},
        {.Name = "column captions in the page header, two passes",
         .Build = [](TSubReportTest& t) { CaptionedCrossTable(t, btPageHeader, true); },
         .Pages = {CaptionedPage(39, 59)}},
        {.Name = "column captions in the column header, two passes",
         .Build = [](TSubReportTest& t) { CaptionedCrossTable(t, btColumnHeader, true); },
         .Pages = {CaptionedPage(39, 59)}},
        {.Name = "column captions in the background, two passes",
         .Build = [](TSubReportTest& t) { CaptionedCrossTable(t, btBackground, true); },
         // The background prints first, at its own place; the rows begin at the page's top.
         .Pages = {CaptionedPage(501, 39)}},
        {.Name = "column captions in a master header, two passes",
         .Build = [](TSubReportTest& t) { CaptionedCrossTable(t, btMasterHeader, true); },
         .Pages = {CaptionedPage(39, 59)}},
        {.Name = "column captions in a title over no master list, one pass",
         .Build = [](TSubReportTest& t) { CaptionedCrossTable(t, btReportTitle, false, false); },
         .Pages = {CaptionedPage(39, 59).mid(0, 3)}},
        {.Name = "column captions in a title over no master list, two passes",
         .Build = [](TSubReportTest& t) { CaptionedCrossTable(t, btReportTitle, true, false); },
         .Pages = {CaptionedPage(39, 59).mid(0, 3)}},
        // A subreport object apart from the flowing bands prints its rows where it stands and
        // leaves the list as it prints without it.
        {.Name = "a subreport object in no band low on the page, printing nothing",
         .Build = [](TSubReportTest& t) { ListBesideASubreport(t, btNone, 1000, 0); },
         .Pages = {Column("r", 1, 5, 52, 39, 200), Column("r", 6, 7, 52, 39, 200)}},
        {.Name = "a subreport object in no band, printing rows",
         .Build = [](TSubReportTest& t) { ListBesideASubreport(t, btNone, 300, 3); },
         // On the first page only, as every object of no band.
         .Pages = {Column("s", 1, 3, 452, 301, 20) + Column("r", 1, 5, 52, 39, 200), Column("r", 6, 7, 52, 39, 200)}},
        {.Name = "a subreport in the background",
         .Build = [](TSubReportTest& t) { ListBesideASubreport(t, btBackground, 300, 3); },
         .Pages = {Column("s", 1, 3, 452, 301, 20) + Column("r", 1, 5, 52, 39, 200),
                   Column("s", 1, 3, 452, 301, 20) + Column("r", 6, 7, 52, 39, 200)}},
        {.Name = "a subreport in the background running past the page's end",
         .Build = [](TSubReportTest& t) { ListBesideASubreport(t, btBackground, 800, 10, 100); },
         // Rows of 100 from 800: two end above 1065, the rest is cut off on every page.
         .Pages = {Column("s", 1, 2, 452, 801, 100) + Column("r", 1, 5, 52, 39, 200),
                   Column("s", 1, 2, 452, 801, 100) + Column("r", 6, 7, 52, 39, 200)}},
        {.Name = "the same subreport in the title",
         .Build = [](TSubReportTest& t) { ListBesideASubreport(t, btReportTitle, 20, 3); },
         // In a flowing band it takes its room: the list follows below its rows.
         .Pages = {Column("s", 1, 3, 452, 39, 20) + Column("r", 1, 4, 52, 99, 200),
                   Column("r", 5, 7, 52, 39, 200)}},
        {.Name = "a subreport right of a cross table",
         .Build =
             [](TSubReportTest& t) {
                 t.MakeDataSet("dsRighe", t.MakeTable("Righe", {"SNome"}, Rows("r", 2)));
                 t.MakeDataSet("dsColonne", t.MakeTable("Colonne", {"SC"}, Rows("c", 2)));
                 t.AddStrip(btTableData, 138, 100, "dsColonne");
                 t.AddBand(btMasterData, 100, 40, "dsRighe");
                 t.AddMemo(40, 100, 90, 18, "[SNome]");
                 t.AddMemo(140, 100, 90, 18, "[SC]");
                 t.AddSubReport(t.Page, 400, 120, 1);
                 t.AddListPage("s", 2, 20);
             },
         // Each record's rows print 20 below its top, its cells after them; the next record
         // follows below the rows.
         .Pages = {{"r1@42,39", "s1@452,59", "s2@452,79", "c1@142,39", "c2@242,39", "r2@42,99", "s1@452,119",
                    "s2@452,139", "c1@142,99", "c2@242,99"}}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.Name);
        TearDown();
        SetUp();
        row.Build(*this);
        Prepare();
        EXPECT_EQ(Layout(), row.Pages);
    }
}

TEST_F(TSubReportTest, WhatFollowsATitleWhoseSubreportEndsAtThePagesEndPrintsOnTheNextPage)
{
    // The title's subreport lists rows of 53 from 58 down to 1065, the page's end: 18 rows and
    // a master footer "MF" of 53, or 5 rows and filler rows. The columns of the first page
    // begin below the title; none has room for the records r1, r2 and the report footer, which
    // begin the next page in its first column.
    struct Row {
        const char* Name;
        int Columns;
        bool Filler;
    } rows[] = {
        {.Name = "one column", .Columns = 1, .Filler = false},
        {.Name = "one column, filler rows", .Columns = 1, .Filler = true},
        {.Name = "two columns", .Columns = 2, .Filler = false},
        {.Name = "two columns, filler rows", .Columns = 2, .Filler = true},
        {.Name = "three columns", .Columns = 3, .Filler = false},
        {.Name = "four columns, filler rows", .Columns = 4, .Filler = true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.Name);
        TearDown();
        SetUp();
        Page->ColumnCount = row.Columns;
        AddBand(btReportTitle, 20, 40);
        AddMemo(50, 20, 100, 18, "Titolo");
        AddSubReport(Page, 0, 40, 1);
        MakeDataSet("dsRighe", MakeTable("Righe", {"SNome"}, Rows("r", 2)));
        AddBand(btMasterData, 100, 20, "dsRighe");
        AddMemo(50, 100, 100, 18, "[SNome]");
        AddBand(btReportFooter, 140, 20);
        AddMemo(50, 140, 100, 18, "Fine");
        const int listed = row.Filler ? 5 : 18;
        TnbPage* sub = AddListPage("s", listed, 53);
        QStringList footer;
        if (row.Filler) {
            sub->Objects[0]->Flags = boFillWithEmptyRows;
        } else {
            AddBand(sub, btMasterFooter, 200, 53);
            AddMemo(sub, 50, 200, 100, 18, "MF");
            footer << "MF@52,1013";
        }
        Prepare();
        EXPECT_EQ(Layout(), (std::vector<QStringList>{
                                QStringList{"Titolo@52,39"} + Column("s", 1, listed, 52, 59, 53) + footer,
                                {"r1@52,39", "r2@52,59", "Fine@52,79"}}));
    }
}

TEST_F(TSubReportTest, ABandThatMaySplitBesideACrossTablePrintsItsCellsWithItsRecord)
{
    // Below a title 1000 high, 25 pixels are left above 1065 for the records r1, r2 in bands of
    // 60 that may split: their text 30 below their top does not begin there.
    struct Row {
        const char* Name;
        bool Cells;
        int TextY; // below the band's top
        std::vector<QStringList> Pages;
    } rows[] = {
        // The record moves whole to the next page, its cells with it.
        {.Name = "cells beside a record that begins on the next page",
         .Cells = true,
         .TextY = 30,
         .Pages = {{"Titolo@52,39"}, {"c1@142,39", "c2@242,39", "r1@52,69", "c1@142,99", "c2@242,99", "r2@52,129"}}},
        {.Name = "no cells, a record that begins on the next page",
         .Cells = false,
         .TextY = 30,
         .Pages = {{"Titolo@52,39"}, {"r1@52,69", "r2@52,129"}}},
        // r1's text begins in the first part, its cells beside it; r2, with no room left at
        // 1065, moves whole, its cells with it.
        {.Name = "cells beside a record that begins on the first page",
         .Cells = true,
         .TextY = 0,
         .Pages = {{"Titolo@52,39", "c1@142,1039", "c2@242,1039", "r1@52,1039"}, {"c1@142,39", "c2@242,39", "r2@52,39"}}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.Name);
        TearDown();
        SetUp();
        AddBand(btReportTitle, 20, 1000);
        AddMemo(50, 20, 100, 18, "Titolo");
        MakeDataSet("dsRighe", MakeTable("Righe", {"SNome"}, Rows("r", 2)));
        AddBand(btMasterData, 1100, 60, "dsRighe", boMaySplit);
        AddMemo(50, 1100 + row.TextY, 80, 18, "[SNome]");
        if (row.Cells) {
            MakeDataSet("dsColonne", MakeTable("Colonne", {"SC"}, Rows("c", 2)));
            AddStrip(btTableData, 138, 100, "dsColonne");
            AddMemo(140, 1100, 90, 18, "[SC]");
        }
        Prepare();
        EXPECT_EQ(Layout(), row.Pages);
    }
}

TEST_F(TSubReportTest, FillerRowsBesideACrossTablePaintTheBandsOwnObjectsOnly)
{
    // Records r1, r2 in rows of 20 with filler rows down to 1065, their text at 50 with a
    // background; with cells, a table of two columns 100 wide from 138 whose cells have one too.
    struct Row {
        const char* Name;
        bool Cells;
        QStringList Fills;
    } rows[] = {
        // The cells stand beside the records only: an empty row paints no cell, least of all
        // one at the page's left edge over its own text.
        {.Name = "cells beside the records",
         .Cells = true,
         .Fills = QStringList{"50,38", "140,38", "240,38", "50,58", "140,58", "240,58"} + FillColumn(50, 78, 49, 20)},
        {.Name = "no cross table", .Cells = false, .Fills = FillColumn(50, 38, 51, 20)},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.Name);
        TearDown();
        SetUp();
        MakeDataSet("dsRighe", MakeTable("Righe", {"SNome"}, Rows("r", 2)));
        AddBand(btMasterData, 100, 20, "dsRighe", boFillWithEmptyRows);
        AddMemo(50, 100, 80, 18, "[SNome]")->FillColor = 0xCCCCCC;
        if (row.Cells) {
            MakeDataSet("dsColonne", MakeTable("Colonne", {"SC"}, Rows("c", 2)));
            AddStrip(btTableData, 138, 100, "dsColonne");
            AddMemo(140, 100, 90, 18, "[SC]")->FillColor = 0xCCCCCC;
        }
        Prepare();
        EXPECT_EQ(FillCorners(), std::vector<QStringList>{row.Fills});
    }
}

// A subreport page listing s1, s2, s3 in groups of G (1, 1, 2) with filler rows: a group
// header, the rows, a group footer and a master footer, each 20 high.
void GroupedListWithFillerRows(TSubReportTest& t, TnbPage* page)
{
    t.MakeDataSet("dsS", t.MakeTable("S", {"G", "SNome"}, {{1, "s1"}, {1, "s2"}, {2, "s3"}}));
    t.AddBand(page, btGroupHeader, 60, 20, "G");
    t.AddMemo(page, 50, 60, 100, 18, "G [G]");
    t.AddBand(page, btMasterData, 100, 20, "dsS", boFillWithEmptyRows);
    t.AddMemo(page, 50, 100, 100, 18, "[SNome]")->FillColor = 0xCCCCCC;
    t.AddBand(page, btGroupFooter, 140, 20);
    t.AddMemo(page, 50, 140, 100, 18, "GF [G]");
    t.AddBand(page, btMasterFooter, 170, 20);
    t.AddMemo(page, 50, 170, 100, 18, "MF");
}

// A subreport page listing s1 (Id 1) with the details d1 and d2 (V 1 and 2) of its own, a
// detail footer "DF" with their sum, and the flags of the master and detail bands.
void ListWithDetails(TSubReportTest& t, TnbPage* page, uint16_t masterFlags, uint16_t detailFlags)
{
    t.MakeDataSet("dsS", t.MakeTable("S", {"Id", "SNome"}, {{1, "s1"}}));
    auto* details = t.MakeDataSet("dsD", t.MakeTable("D", {"MId", "V", "SD"}, {{1, 1, "d1"}, {1, 2, "d2"}}));
    details->Filter = QStringLiteral("MId = S.Id");
    details->Filtered = true;
    t.AddBand(page, btMasterData, 100, 20, "dsS", masterFlags);
    t.AddMemo(page, 50, 100, 100, 18, "[SNome]");
    t.AddBand(page, btDetailData, 130, 20, "dsD", detailFlags);
    t.AddMemo(page, 50, 130, 100, 18, "[SD]")->FillColor = 0xCCCCCC;
    t.AddBand(page, btDetailFooter, 160, 20);
    t.AddMemo(page, 50, 160, 100, 18, "DF [SUM(V)]");
}

// A title "Titolo" 40 high whose subreport, 20 below its top, shows page 1.
void TitleHoldingASubreport(TSubReportTest& t)
{
    t.AddBand(btReportTitle, 20, 40);
    t.AddMemo(50, 20, 100, 18, "Titolo");
    t.AddSubReport(t.Page, 0, 40, 1);
}

TEST_F(TSubReportTest, FillerRowsOfASubreportPrintUnderItAndKeepTheRoomOfItsOwnFooters)
{
    struct Row {
        const char* Name;
        std::function<void(TSubReportTest&)> Build;
        std::vector<QStringList> Pages;
        std::vector<QStringList> Fills;
    };
    const Row rows[] = {
        {.Name = "filler rows of a subreport at the page's left edge",
         .Build =
             [](TSubReportTest& t) {
                 OneRecordHoldingASubreport(t);
                 t.AddListPage("s", 3, 20, boFillWithEmptyRows);
             },
         // Rows from 58, then filler rows while 20 fit above 1065; the report footer follows on
         // the next page.
         .Pages = {QStringList{"m1@52,39"} + Column("s", 1, 3, 52, 59, 20), {"RF@52,39"}},
         .Fills = {FillColumn(50, 58, 50, 20), {}}},
        {.Name = "filler rows of a subreport beside another",
         .Build =
             [](TSubReportTest& t) {
                 t.AddBand(btReportTitle, 20, 40);
                 t.AddSubReport(t.Page, 0, 20, 1);
                 t.AddSubReport(t.Page, 360, 20, 2);
                 t.AddListPage("p", 30, 20);
                 t.AddListPage("q", 3, 20, boFillWithEmptyRows);
             },
         // The filler rows stand under their own rows, at 50 + 360, not over the other list.
         .Pages = {Column("p", 1, 30, 52, 39, 20) + Column("q", 1, 3, 412, 39, 20)},
         .Fills = {FillColumn(410, 38, 51, 20)}},
        {.Name = "filler rows of a subreport in the page's second column",
         .Build =
             [](TSubReportTest& t) {
                 t.Page->ColumnCount = 2;
                 t.AddBand(btMasterHeader, 60, 1020);
                 t.AddMemo(50, 60, 100, 18, "MH");
                 OneRecordHoldingASubreport(t);
                 t.AddListPage("s", 3, 20, boFillWithEmptyRows);
             },
         // Under the rows in the second column (358 to the right), inside the page.
         .Pages = {QStringList{"MH@52,39", "m1@410,39"} + Column("s", 1, 3, 410, 59, 20), {"RF@52,39"}},
         .Fills = {FillColumn(408, 58, 50, 20), {}}},
        {.Name = "filler rows of a master band with details in a subreport",
         .Build =
             [](TSubReportTest& t) {
                 TitleHoldingASubreport(t);
                 TnbPage* list = t.Report->Pages->Add();
                 t.MakeDataSet("dsS", t.MakeTable("S", {"Id", "SNome"}, {{1, "m1"}, {2, "m2"}, {3, "m3"}}));
                 auto* details = t.MakeDataSet(
                     "dsD", t.MakeTable("D", {"MId", "SD"}, {{1, "d11"}, {1, "d12"}, {2, "d21"}, {3, "d31"}}));
                 details->Filter = QStringLiteral("MId = S.Id");
                 details->Filtered = true;
                 t.AddBand(list, btMasterData, 100, 20, "dsS", boFillWithEmptyRows);
                 t.AddMemo(list, 50, 100, 100, 18, "[SNome]")->FillColor = 0xCCCCCC;
                 t.AddBand(list, btDetailData, 130, 20, "dsD");
                 t.AddMemo(list, 50, 130, 100, 18, "[SD]");
                 t.AddBand(list, btMasterFooter, 160, 20);
                 t.AddMemo(list, 50, 160, 100, 18, "MF");
             },
         // The filler rows follow the last detail, once, and keep the master footer's 20 free.
         .Pages = {{"Titolo@52,39", "m1@52,59", "d11@52,79", "d12@52,99", "m2@52,119", "d21@52,139", "m3@52,159",
                    "d31@52,179", "MF@52,1039"}},
         .Fills = {QStringList{"50,58", "50,118", "50,158"} + FillColumn(50, 198, 42, 20)}},
        {.Name = "filler rows of a detail band in a subreport keep the detail footer's room",
         .Build =
             [](TSubReportTest& t) {
                 OneRecordHoldingASubreport(t);
                 ListWithDetails(t, t.Report->Pages->Add(), 0, boFillWithEmptyRows);
             },
         // Filler rows from 118 while 20 fit above the detail footer's 20; the host's report
         // footer follows on the next page.
         .Pages = {{"m1@52,39", "s1@52,59", "d1@52,79", "d2@52,99", "DF 3@52,1039"}, {"RF@52,39"}},
         .Fills = {FillColumn(50, 78, 48, 20), {}}},
        {.Name = "filler rows of a grouped list in a subreport keep the room of the footers a group closes",
         .Build =
             [](TSubReportTest& t) {
                 TitleHoldingASubreport(t);
                 GroupedListWithFillerRows(t, t.Report->Pages->Add());
             },
         // Group 1 fills its page above its two footers; group 2 fills the next page.
         .Pages = {{"Titolo@52,39", "G 1@52,59", "s1@52,79", "s2@52,99", "MF@52,1019", "GF 1@52,1039"},
                   {"G 2@52,39", "s3@52,59", "MF@52,1019", "GF 2@52,1039"}},
         .Fills = {FillColumn(50, 78, 47, 20), FillColumn(50, 58, 48, 20)}},
        {.Name = "filler rows of the second list of a chain in a subreport keep the room of its own footer",
         .Build =
             [](TSubReportTest& t) {
                 TitleHoldingASubreport(t);
                 TnbPage* lists = t.Report->Pages->Add();
                 t.MakeDataSet("dsA", t.MakeTable("A", {"SNome"}, Rows("a", 2)));
                 t.MakeDataSet("dsB", t.MakeTable("B", {"SNome"}, Rows("b", 2)));
                 t.AddBand(lists, btMasterData, 100, 20, "dsA");
                 t.AddMemo(lists, 50, 100, 100, 18, "[SNome]");
                 t.AddBand(lists, btMasterFooter, 130, 20);
                 t.AddMemo(lists, 50, 130, 100, 18, "AF");
                 t.AddBand(lists, btMasterData, 200, 20, "dsB", boFillWithEmptyRows);
                 t.AddMemo(lists, 50, 200, 100, 18, "[SNome]")->FillColor = 0xCCCCCC;
                 t.AddBand(lists, btMasterFooter, 230, 200);
                 t.AddMemo(lists, 50, 230, 100, 18, "BF");
             },
         // B's rows stop 200 above the page's end, where its footer prints, not list A's 20.
         .Pages = {{"Titolo@52,39", "a1@52,59", "a2@52,79", "AF@52,99", "b1@52,119", "b2@52,139", "BF@52,859"}},
         .Fills = {FillColumn(50, 118, 37, 20)}},
        {.Name = "filler rows of a detail band in a subreport keep the room of the footers of the group its master "
                 "closes",
         .Build =
             [](TSubReportTest& t) {
                 TitleHoldingASubreport(t);
                 TnbPage* list = t.Report->Pages->Add();
                 t.MakeDataSet("dsS", t.MakeTable("S", {"Id", "G", "SNome"}, {{1, 1, "m1"}, {2, 2, "m2"}}));
                 auto* details =
                     t.MakeDataSet("dsD", t.MakeTable("D", {"MId", "SD"}, {{1, "d11"}, {1, "d12"}, {2, "d21"}}));
                 details->Filter = QStringLiteral("MId = S.Id");
                 details->Filtered = true;
                 t.AddBand(list, btGroupHeader, 60, 20, "G");
                 t.AddMemo(list, 50, 60, 100, 18, "G [G]");
                 t.AddBand(list, btMasterData, 100, 20, "dsS");
                 t.AddMemo(list, 50, 100, 100, 18, "[SNome]");
                 t.AddBand(list, btDetailData, 130, 20, "dsD", boFillWithEmptyRows);
                 t.AddMemo(list, 50, 130, 100, 18, "[SD]")->FillColor = 0xCCCCCC;
                 t.AddBand(list, btMasterFooter, 160, 20);
                 t.AddMemo(list, 50, 160, 100, 18, "MF");
                 t.AddBand(list, btGroupFooter, 190, 20);
                 t.AddMemo(list, 50, 190, 100, 18, "GF [G]");
             },
         // m1's detail rows stop above its master footer and the footer of the group m2 closes.
         .Pages = {{"Titolo@52,39", "G 1@52,59", "m1@52,79", "d11@52,99", "d12@52,119", "MF@52,1019", "GF 1@52,1039"},
                   {"G 2@52,39", "m2@52,59", "d21@52,79", "MF@52,1019", "GF 2@52,1039"}},
         .Fills = {FillColumn(50, 98, 46, 20), FillColumn(50, 78, 47, 20)}},
        {.Name = "filler rows of a detail band in a subreport keep the master footer's room when no later master "
                 "prints",
         .Build =
             [](TSubReportTest& t) {
                 TitleHoldingASubreport(t);
                 TnbPage* list = t.Report->Pages->Add();
                 t.MakeDataSet("dsS", t.MakeTable("S", {"Id", "SNome"}, {{1, "m1"}, {2, "m2"}}));
                 auto* details = t.MakeDataSet("dsD", t.MakeTable("D", {"MId", "SD"}, {{1, "d11"}}));
                 details->Filter = QStringLiteral("MId = S.Id");
                 details->Filtered = true;
                 t.AddBand(list, btMasterData, 100, 20, "dsS");
                 t.AddMemo(list, 50, 100, 100, 18, "[SNome]");
                 t.AddBand(list, btDetailData, 130, 20, "dsD", boFillWithEmptyRows);
                 t.AddMemo(list, 50, 130, 100, 18, "[SD]")->FillColor = 0xCCCCCC;
                 t.AddBand(list, btMasterFooter, 160, 20);
                 t.AddMemo(list, 50, 160, 100, 18, "MF");
             },
         // m2 has no detail and prints nothing: the master footer follows the rows at once.
         .Pages = {{"Titolo@52,39", "m1@52,59", "d11@52,79", "MF@52,1039"}},
         .Fills = {FillColumn(50, 78, 48, 20)}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.Name);
        TearDown();
        SetUp();
        row.Build(*this);
        Prepare();
        EXPECT_EQ(Layout(), row.Pages);
        EXPECT_EQ(FillCorners(), row.Fills);
    }
}

TEST_F(TSubReportTest, FillerRowsOfASubreportGiveTheSamePagesInOnePassAndInTwo)
{
    for (const int16_t twoPass : {int16_t(0), int16_t(-1)}) {
        SCOPED_TRACE(twoPass ? "two passes" : "one pass");
        TearDown();
        SetUp();
        Report->TwoPass = twoPass;
        TitleHoldingASubreport(*this);
        NumberedPageFooter(*this);
        TnbPage* list = AddListPage("s", 2, 20, boFillWithEmptyRows);
        AddBand(list, btMasterFooter, 200, 100);
        AddMemo(list, 50, 200, 100, 18, "MF");
        Prepare();
        // Filler rows from 98 while 20 fit above the master footer's 100 and the page footer's
        // 20: the footer ends at 1038, on the one page. (One pass knows no page count.)
        const QString footer = QStringLiteral("1/%1@652,1046").arg(twoPass ? 1 : 0);
        EXPECT_EQ(Layout(), (std::vector<QStringList>{{"Titolo@52,39", "s1@52,59", "s2@52,79", "MF@52,939", footer}}));
    }
}

TEST_F(TSubReportTest, AGroupFooterInASubreportTotalsEachGroupOnItsLastRecord)
{
    MakeDataSet("dsClienti", MakeTable("Clienti", {"SNome"}, Rows("cliente", 2)));
    AddBand(btMasterData, 100, 30, "dsClienti");
    AddMemo(50, 100, 100, 18, "[SNome]");
    AddSubReport(Page, 0, 120, 1);
    TnbPage* sub = Report->Pages->Add();
    MakeDataSet("dsRighe", MakeTable("Righe", {"G", "V", "SNome"}, {{1, 10, "r1"}, {1, 20, "r2"}, {2, 5, "r3"}}));
    AddBand(sub, btGroupHeader, 60, 20, "G");
    AddMemo(sub, 50, 60, 100, 18, "Gruppo [G]");
    AddBand(sub, btMasterData, 100, 20, "dsRighe");
    AddMemo(sub, 50, 100, 100, 18, "[SNome]");
    AddBand(sub, btGroupFooter, 140, 20);
    AddMemo(sub, 50, 140, 200, 18, "Fine [SNome] [SUM(V)]");
    Prepare();
    ASSERT_EQ(PageCount(), 1);
    // The subreport is recorded and played again for each customer; each group's footer shows
    // the group's last row and its own total.
    const QStringList once{"Gruppo 1", "r1", "r2", "Fine r2 30", "Gruppo 2", "r3", "Fine r3 5"};
    EXPECT_EQ(Texts(0), QStringList{"cliente1"} + once + QStringList{"cliente2"} + once);
    // The second customer follows the 7 rows of the first one's subreport: 38 + 20 + 7 * 20.
    EXPECT_EQ(Run(0, "cliente2").Y, 38 + 20 + 7 * 20 + 1);
}

TEST_F(TSubReportTest, ABandTallerThanAnyPageOfTheSubreportPrintsCutOnAPageOfItsOwn)
{
    AddBand(btReportTitle, 20, 40);
    AddMemo(50, 20, 100, 18, "Titolo");
    AddSubReport(Page, 0, 40, 1);
    AddBand(btReportFooter, 200, 20);
    AddMemo(50, 200, 100, 18, "Dopo");
    AddListPage("r", 2, 2000);
    Prepare();
    // The first row does not fit below the title: on the fresh page it prints, cut; so does the
    // second, and the report footer follows on a page of its own.
    EXPECT_EQ(Layout(), (std::vector<QStringList>{{"Titolo@52,39"}, {"r1@52,39"}, {"r2@52,39"}, {"Dopo@52,39"}}));
}

TEST_F(TSubReportTest, ASubreportPageShownInsideItselfStopsTheBuildWithAnError)
{
    AddBand(btReportTitle, 20, 40);
    AddSubReport(Page, 0, 20, 1);
    TnbPage* sub = AddListPage("r", 2, 20);
    AddSubReport(sub, 0, 100, 1)->Name = QStringLiteral("Dentro");
    Report->PrepareReport();
    ASSERT_TRUE(Engine().PreparationFailed);
    // The subreport is named, not the text drawn last, which the counting pass of two would not name.
    EXPECT_TRUE(Engine().PreparationError.contains(
        "\nSottoreport non valido: la pagina 2 è già in stampa\nOggetto: Dentro\nBanda: Dati principali\n"))
        << Engine().PreparationError.toStdString();
}

TEST_F(TSubReportTest, ASubreportInACellOfACrossTableStopsTheBuildNamingIt)
{
    // A cell draws itself in every column, where a subreport object would print its caption.
    struct Row {
        const char* Name;
        int16_t TwoPass;
        int Strip;
        const char* StripName;
    } rows[] = {
        {"in the data strip, one pass", 0, btTableData, "Dati Tabella"},
        {"in the data strip, two passes", -1, btTableData, "Dati Tabella"},
        {"in the header strip", 0, btTableHeader, "Intestazione Tabella"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.Name);
        TearDown();
        SetUp();
        Report->TwoPass = row.TwoPass;
        MakeDataSet("dsRighe", MakeTable("Righe", {"SNome"}, Rows("r", 2)));
        MakeDataSet("dsColonne", MakeTable("Colonne", {"SC"}, Rows("c", 2)));
        AddStrip(row.Strip, 138, 400, row.Strip == btTableData ? "dsColonne" : QString());
        AddBand(btMasterData, 100, 40, "dsRighe");
        AddMemo(40, 100, 90, 18, "[SNome]");
        AddSubReport(Page, 150, 120, 1)->Name = QStringLiteral("Righe");
        AddListPage("s", 2, 20);
        Report->PrepareReport();
        EXPECT_EQ(Engine().PreparationError,
                  QStringLiteral("Si è verificato un errore durante la fase di preparazione\n"
                                 "Il sottoreport Righe sta in una cella della tabella incrociata (bande %1 e Dati "
                                 "principali): una cella non può mostrare un sottoreport\nOggetto: Righe\nBanda: %1\n"
                                 "Pagina: 1")
                      .arg(row.StripName));
        EXPECT_EQ(PageCount(), 0);
    }
}

TEST_F(TSubReportTest, ASubreportOverADatasetWithNoEndStopsEveryPassWithAnErrorAndALongOnePrints)
{
    // The subreport's data run records its rows and prints nothing until it is played, so no page
    // limit would end a run that never ends; with ShowProgress off no window offers a Cancel.
    struct Row {
        const char* Name;
        int16_t TwoPass;
        int32_t Count; // the report dataset's counted range; 0 runs without end
        QString Error; // empty when it prepares
        int Pages;
    };
    const QString endless = "Si è verificato un errore durante la fase di preparazione\n"
                            "Errore. Il nbDataset dsSenzaFine di un sottoreport ha scorso più di 1000000 record\n"
                            "Banda: Dati principali\nPagina: 1";
    const Row rows[] = {
        {"one pass: the page holding the subreport is kept", 0, 0, endless, 1},
        {"two passes: the first stops, and the final pass does not start again", -1, 0, endless, 0},
        {"a long counted run prints every row, 51 to a page", 0, 3000, QString(), 59},
        {"a long counted run in two passes", -1, 3000, QString(), 59},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.Name);
        TearDown();
        SetUp();
        Report->TwoPass = row.TwoPass;
        AddBand(btReportTitle, 20, 20);
        AddSubReport(Page, 0, 20, 1);
        TnbPage* shown = Report->Pages->Add();
        auto* rows = new TnbDataset(Form.get());
        rows->SetName(QStringLiteral("dsSenzaFine"));
        if (row.Count > 0) {
            rows->RangeEnd = reCount;
            rows->RangeEndCount = row.Count;
        }
        AddBand(shown, btMasterData, 100, 20, "dsSenzaFine");
        AddMemo(shown, 50, 100, 100, 18, "riga [LINE#]");
        ASSERT_FALSE(Report->ShowProgress);
        Report->PrepareReport();
        EXPECT_EQ(Engine().PreparationError, row.Error);
        EXPECT_EQ(PageCount(), row.Pages);
        if (row.Error.isEmpty()) {
            EXPECT_EQ(Texts(0).first(), "riga 1");
            EXPECT_EQ(Texts(PageCount() - 1).last(), "riga 3000");
        }
    }
}

TEST_F(TSubReportTest, ABandThatMaySplitPrintsItsCrossRowAndRunsItsSubreportsInThePartHoldingThem)
{
    struct Row {
        const char* Name;
        int TitleHeight;
        std::vector<QStringList> Pages;
    } rows[] = {
        // The band fits: its row, its text and its subreport 20 below its top; the next record
        // follows below the subreport (78 + 20 + 3 * 20 = 158).
        {.Name = "band that fits whole",
         .TitleHeight = 40,
         .Pages = {{"Titolo@52,39", "H@612,79", "r1@52,79", "s1@52,99", "s2@52,119", "s3@52,139", "H@612,159",
                    "r2@52,159", "s1@52,179", "s2@52,199", "s3@52,219"}}},
        // At 1038 only 25 pixels are left: the first part holds the text and the subreport,
        // whose rows go on on the next page; the next record follows them there.
        {.Name = "band split at the page's end",
         .TitleHeight = 1000,
         .Pages = {{"Titolo@52,39", "H@612,1039", "r1@52,1039"},
                   {"s1@52,39", "s2@52,59", "s3@52,79", "H@612,99", "r2@52,99", "s1@52,119", "s2@52,139",
                    "s3@52,159"}}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.Name);
        TearDown();
        SetUp();
        MakeDataSet("dsRighe", MakeTable("Righe", {"SNome"}, Rows("r", 2)));
        AddBand(btReportTitle, 20, row.TitleHeight);
        AddMemo(50, 20, 100, 18, "Titolo");
        AddStrip(btTableHeader, 600, 100);
        AddBand(btMasterData, 1100, 60, "dsRighe", boMaySplit);
        AddMemo(50, 1100, 100, 18, "[SNome]");
        AddMemo(610, 1100, 80, 18, "H");
        AddSubReport(Page, 0, 1120, 1);
        AddListPage("s", 3, 20);
        Prepare();
        EXPECT_EQ(Layout(), row.Pages);
    }
}

TEST_F(TSubReportTest, ABandWhoseOwnSubreportNeedsANewPageGoesOnThereAndCountsAsPrinted)
{
    AddBand(btReportTitle, 20, 60);
    AddMemo(50, 20, 100, 18, "Titolo");
    AddSubReport(Page, 0, 60, 1);
    AddBand(btReportFooter, 200, 20);
    AddMemo(50, 200, 100, 18, "Dopo");
    TnbPage* inner = AddListPage("a", 1, 40);
    AddSubReport(inner, 0, 120, 2);
    AddListPage("s", 7, 200);
    Prepare();
    // The inner subreport starts 20 below "a1" (78) and fills the page with four rows; its band
    // waits, and on the next page the rest follows at the top without "a1" printed again.
    EXPECT_EQ(Layout(), (std::vector<QStringList>{
                            QStringList{"Titolo@52,39", "a1@52,79"} + Column("s", 1, 4, 52, 99, 200),
                            Column("s", 5, 7, 52, 39, 200) + QStringList{"Dopo@52,639"}}));
}

TEST_F(TSubReportTest, APageFootersSubreportPrintsInItsRoomAndIsCutThere)
{
    struct Row {
        const char* Name;
        int Records;
        QStringList Footer;
    } rows[] = {
        // The footer band stands at 1065 - 60 = 1005 and ends at 1065: the subreport starts at
        // its top, and what does not fit above 1065 is dropped.
        {.Name = "two rows fit", .Records = 2, .Footer = Column("f", 1, 2, 52, 1006, 20)},
        {.Name = "five rows are cut after three", .Records = 5, .Footer = Column("f", 1, 3, 52, 1006, 20)},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.Name);
        TearDown();
        SetUp();
        AddBand(btReportTitle, 20, 20);
        AddMemo(50, 20, 100, 18, "Titolo");
        AddBand(btPageFooter, 1000, 60);
        AddSubReport(Page, 0, 1000, 1);
        AddListPage("f", row.Records, 20);
        Prepare();
        EXPECT_EQ(Layout(), (std::vector<QStringList>{QStringList{"Titolo@52,39"} + row.Footer}));
    }
}

TEST_F(TSubReportTest, APageFootersNestedSubreportCutAtThePagesEndPrintsAgainOnTheNextPage)
{
    // The footer (1005 to 1065) lists p1, whose subreport lists q1..q10 from 1025: two fit, the
    // rest is dropped with the page, and the next page's footer plays the same rows afresh, not
    // refused as a page already printing.
    MakeDataSet("dsRec", MakeTable("Rec", {"SNome"}, Rows("rec", 3)));
    AddBand(btMasterData, 200, 400, "dsRec");
    AddMemo(50, 200, 100, 18, "[SNome]");
    AddBand(btPageFooter, 1000, 60);
    AddSubReport(Page, 0, 1000, 1);
    TnbPage* outer = AddListPage("p", 1, 40);
    AddSubReport(outer, 0, 120, 2);
    AddListPage("q", 10, 20);
    Prepare();
    const QStringList footer{"p1@52,1006", "q1@52,1026", "q2@52,1046"};
    EXPECT_EQ(Layout(), (std::vector<QStringList>{QStringList{"rec1@52,39", "rec2@52,439"} + footer,
                                                  QStringList{"rec3@52,39"} + footer}));
}

TEST_F(TSubReportTest, ACrossRowOverATableDatasetThatNeverEndsStopsAtThePageLimit)
{
    // Its columns run on to new output pages, which no record loop counts; with ShowProgress off
    // no window offers a Cancel.
    MakeDataSet("dsRighe", MakeTable("Righe", {"SNome"}, Rows("r", 1)));
    auto* endless = new TnbDataset(Form.get());
    endless->SetName(QStringLiteral("dsSenzaFine"));
    AddStrip(btTableHeader, 38, 100);
    AddStrip(btTableData, 138, 100, "dsSenzaFine");
    AddBand(btMasterData, 100, 20, "dsRighe");
    AddMemo(140, 100, 90, 18, "c[COLUMN#]");
    Engine().OutputPageLimit = 4;
    ASSERT_FALSE(Report->ShowProgress);
    Report->PrepareReport();
    EXPECT_EQ(Engine().PreparationError, "Si è verificato un errore durante la fase di preparazione\n"
                                         "Errore. Una pagina del modello produce più di 4 pagine\n"
                                         "Banda: Dati principali\nPagina: 1");
    ASSERT_EQ(PageCount(), 4);
    // Columns 100 pixels wide up to 755: six on the first page from 138, seven on each
    // continuation page from the left margin.
    EXPECT_EQ(Texts(3).last(), "c27");
}

TEST_F(TSubReportTest, ATableDataStripNarrowerThanAPixelIsRefusedBeforeAnyPage)
{
    // Its columns would never reach the page's edge: over a table dataset that never ends, one
    // page would take cells until memory runs out.
    MakeDataSet("dsRighe", MakeTable("Righe", {"SNome"}, Rows("r", 1)));
    auto* endless = new TnbDataset(Form.get());
    endless->SetName(QStringLiteral("dsSenzaFine"));
    AddStrip(btTableData, 138, 0, "dsSenzaFine");
    AddBand(btMasterData, 100, 20, "dsRighe");
    AddMemo(138, 100, 0, 18, "c");
    ASSERT_FALSE(Report->ShowProgress);
    Report->PrepareReport();
    EXPECT_EQ(Engine().PreparationError, "Si è verificato un errore durante la fase di preparazione\n"
                                         "La striscia dei dati della tabella è più stretta di un pixel (0 pixel)\n"
                                         "Banda: Dati Tabella\nPagina: 1");
    EXPECT_EQ(PageCount(), 0);
}

TEST_F(TSubReportTest, ASubreportsListNumbersItsLinesAsOnAPageOfItsOwn)
{
    struct Row {
        const char* Name;
        void (*Build)(TSubReportTest& t, TnbPage* page);
        const char* Texts; // ", " between texts
    } rows[] = {
        {.Name = "masters whose detail is empty",
         .Build = MastersWithAnEmptyDetail,
         .Texts = "s1 L=1 T=1 C=1, d11 L=1 T=1 C=1, d12 L=2 T=2 C=2, s3 L=2 T=2 C=4, d31 L=1 T=3 C=4"},
        {.Name = "details whose sub-detail is empty",
         .Build =
             [](TSubReportTest& t, TnbPage* page) {
                 t.MakeDataSet("dsUno", t.MakeTable("Uno", {"SNome"}, Rows("m", 1)));
                 t.MakeDataSet("dsDettagli", t.MakeTable("Dettagli", {"K", "SD"}, {{1, "e1"}, {2, "e2"}, {3, "e3"}}));
                 TnbDBDataSet* sub = t.MakeDataSet("dsSotto", t.MakeTable("Sotto", {"K", "SF"}, {{1, "f1"}, {3, "f3"}}));
                 sub->Filter = QStringLiteral("K = Dettagli.K");
                 sub->Filtered = true;
                 t.AddBand(page, btMasterData, 100, 20, "dsUno");
                 t.AddMemo(page, 50, 100, 300, 18, "[SNome] L=[LINE#] C=[CURRENT#]");
                 t.AddBand(page, btDetailData, 140, 20, "dsDettagli");
                 t.AddMemo(page, 50, 140, 300, 18, "[SD] L=[LINE#] T=[LINETHROUGH#] C=[CURRENT#]");
                 t.AddBand(page, btSubDetailData, 180, 20, "dsSotto");
                 t.AddMemo(page, 50, 180, 300, 18, "[SF] L=[LINE#] C=[CURRENT#]");
             },
         .Texts = "m1 L=1 C=1, e1 L=1 T=1 C=1, f1 L=1 C=1, e3 L=2 T=2 C=3, f3 L=1 C=3"},
        {.Name = "groups, one closed by a record that prints nothing",
         .Build =
             [](TSubReportTest& t, TnbPage* page) {
                 MastersWithAnEmptyDetail(t, page);
                 t.AddBand(page, btGroupHeader, 60, 20, "G");
                 t.AddMemo(page, 50, 60, 300, 18, "GH[G] L=[LINE#] T=[LINETHROUGH#]");
                 t.AddBand(page, btGroupFooter, 200, 20);
                 t.AddMemo(page, 50, 200, 300, 18, "GF[G] L=[LINE#]");
             },
         // Every data level starts its group headers' counts afresh.
         .Texts = "GH1 L=1 T=1, s1 L=1 T=1 C=1, d11 L=1 T=1 C=1, d12 L=2 T=2 C=2, GF1 L=1, GH2 L=1 T=1, "
                  "s3 L=1 T=2 C=4, d31 L=1 T=3 C=4, GF2 L=1"},
    };
    for (const Row& row : rows)
        for (const bool shown : {false, true}) {
            SCOPED_TRACE(std::string(row.Name) + (shown ? ", shown by a subreport" : ", on a page of its own"));
            TearDown();
            SetUp();
            TnbPage* page = Page;
            if (shown) {
                AddBand(btReportTitle, 20, 40);
                AddSubReport(Page, 0, 20, 1);
                page = Report->Pages->Add();
            }
            row.Build(*this, page);
            Prepare();
            ASSERT_EQ(PageCount(), 1);
            EXPECT_EQ(Texts(0).join(", "), row.Texts);
        }
}

TEST_F(TSubReportTest, ASubreportWalkingTheTableOfAListBeingPrintedStopsTheBuildWithAnError)
{
    // Its rows would move that list's record: the list would go on from where they left it.
    struct Row {
        const char* Name;
        void (*Build)(TSubReportTest& t, TnbPage* shown, TDataSet* table);
        QString Error; // empty when it prepares
    };
    const QString before = "Si è verificato un errore durante la fase di preparazione\nErrore. ";
    const Row rows[] = {
        {.Name = "a master band's subreport over the band's own dataset",
         .Build = [](TSubReportTest& t, TnbPage* shown, TDataSet*) { t.AddBand(shown, btMasterData, 100, 20, "dsRighe"); },
         .Error = before + "Il nbDataset dsRighe del sottoreport Sotto scorre la stessa tabella (Righe) del nbDataset "
                           "dsRighe di una lista in stampa\nOggetto: Sotto\nBanda: Dati principali\nPagina: 1"},
        {.Name = "a master band's subreport over another dataset of the band's table",
         .Build =
             [](TSubReportTest& t, TnbPage* shown, TDataSet* table) {
                 t.MakeDataSet("dsAltro", table);
                 t.AddBand(shown, btMasterData, 100, 20, "dsAltro");
             },
         .Error = before + "Il nbDataset dsAltro del sottoreport Sotto scorre la stessa tabella (Righe) del nbDataset "
                           "dsRighe di una lista in stampa\nOggetto: Sotto\nBanda: Dati principali\nPagina: 1"},
        {.Name = "a subreport in the rows of a master band's subreport, over the band's table",
         .Build =
             [](TSubReportTest& t, TnbPage* shown, TDataSet*) {
                 t.MakeDataSet("dsUno", t.MakeTable("Uno", {"SNome"}, Rows("u", 1)));
                 t.AddBand(shown, btMasterData, 100, 20, "dsUno");
                 t.AddSubReport(shown, 0, 100, 2)->Name = QStringLiteral("Interno");
                 TnbPage* inner = t.Report->Pages->Add();
                 t.AddBand(inner, btMasterData, 100, 20, "dsRighe");
                 t.AddMemo(inner, 50, 100, 100, 18, "[SNome]");
             },
         .Error = before + "Il nbDataset dsRighe del sottoreport Interno scorre la stessa tabella (Righe) del nbDataset "
                           "dsRighe di una lista in stampa\nOggetto: Interno\nBanda: Dati principali\nPagina: 1"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.Name);
        TearDown();
        SetUp();
        TDataSet* table = MakeTable("Righe", {"SNome"}, Rows("r", 5));
        MakeDataSet("dsRighe", table);
        AddBand(btMasterData, 100, 40, "dsRighe");
        AddMemo(50, 100, 100, 18, "[SNome]");
        AddSubReport(Page, 0, 120, 1)->Name = QStringLiteral("Sotto");
        TnbPage* shown = Report->Pages->Add();
        row.Build(*this, shown, table);
        AddMemo(shown, 50, 100, 100, 18, "s[SNome]");
        Report->PrepareReport();
        EXPECT_EQ(Engine().PreparationError, row.Error);
    }
}

TEST_F(TSubReportTest, ATitlesSubreportOverTheTableOfTheListBelowPrintsBothWhole)
{
    // The title prints before the list starts: the list begins at its first record all the same.
    MakeDataSet("dsRighe", MakeTable("Righe", {"SNome"}, Rows("r", 3)));
    AddBand(btReportTitle, 20, 40);
    AddSubReport(Page, 0, 20, 1);
    AddBand(btMasterData, 100, 20, "dsRighe");
    AddMemo(50, 100, 100, 18, "[SNome]");
    TnbPage* shown = Report->Pages->Add();
    AddBand(shown, btMasterData, 100, 20, "dsRighe");
    AddMemo(shown, 50, 100, 100, 18, "s[SNome]");
    Prepare();
    EXPECT_EQ(AllTexts(), "sr1 sr2 sr3 r1 r2 r3");
}

TEST_F(TSubReportTest, SubreportsSideBySideInABandThatSplitsPlayOnceWhereTheLowestOfThemIsReached)
{
    // The title's text of 80 lines runs from 38 over two pages; the subreport under it (x 0) is
    // pushed below its last line, the one beside it (x 400) is not: both play there, once, the
    // one beside the text from the top of the part.
    AddBand(btReportTitle, 20, 60, {}, boStretched | boMaySplit);
    QStringList lines;
    for (int i = 1; i <= 80; ++i)
        lines << QStringLiteral("L%1").arg(i);
    AddMemo(50, 20, 300, 18, lines.join("\r\n"))->Flags = flStretched;
    AddSubReport(Page, 0, 40, 1);
    AddSubReport(Page, 400, 40, 2);
    AddListPage("a", 3, 20);
    AddListPage("b", 3, 20);
    Prepare();
    // 68 lines of 15 fit from 38; the text's last line prints at 203 on page 2, the subreport
    // under it 2 below the text's end (222), the one beside it at the page's top.
    EXPECT_EQ(Layout(), (std::vector<QStringList>{Column("L", 1, 68, 52, 39, 15),
                                                  Column("L", 69, 80, 52, 39, 15) + Column("a", 1, 3, 52, 223, 20) +
                                                      Column("b", 1, 3, 452, 39, 20)}));
}

TEST_F(TSubReportTest, ASubreportLeftOfABandThatSplitsBeginsANewPageOnlyWhenItPrints)
{
    // A title ends at 1028; the record's band, 60 high, splits there: its text prints at the
    // page's end, its subreport's place (40 below the band's top) lies beyond it.
    for (const int rows : {0, 2}) {
        SCOPED_TRACE(rows ? "the subreport prints rows" : "the subreport prints nothing");
        TearDown();
        SetUp();
        AddBand(btReportTitle, 20, 990);
        AddMemo(50, 20, 100, 18, "Titolo");
        MakeDataSet("dsM", MakeTable("M", {"SNome"}, Rows("m", 1)));
        AddBand(btMasterData, 1100, 60, "dsM", boMaySplit);
        AddMemo(50, 1100, 100, 18, "[SNome]");
        AddSubReport(Page, 0, 1140, 1);
        AddListPage("s", rows, 20);
        Prepare();
        std::vector<QStringList> pages{{"Titolo@52,39", "m1@52,1029"}};
        // The rest of the band begins the next page, the subreport's place just below its top.
        if (rows)
            pages.push_back(Column("s", 1, rows, 52, 44, 20));
        EXPECT_EQ(Layout(), pages);
    }
}

TEST_F(TSubReportTest, APageHeaderWhoseSubreportLeavesNoRoomStopsTheBuildWithAnErrorNamingIt)
{
    // 52 rows of 20 from 38 would take 1040 of the 1027 pixels down to 1065: the next page would
    // begin with the same header, and every record would be cut to nothing. The error gives the
    // height the rows take.
    PageHeaderHoldingASubreport(*this, 52);
    Report->PrepareReport();
    EXPECT_EQ(Engine().PreparationError,
              "Si è verificato un errore durante la fase di preparazione\nErrore. La banda Instestazione pagina è alta "
              "1040 pixel e non lascia spazio alle altre bande della pagina\nBanda: Instestazione pagina\n"
              "Pagina: 1");
}

TEST_F(TSubReportTest, AHeaderWhoseSubreportDoesNotFitBelowWhatPrecedesItBeginsTheNextPageWithItsRows)
{
    // The header band (30) fits below A's list up to 49 records, ending at 1018; with its
    // subreport's rows (250) only up to 38, ending at 798. Past that the header, its rows and
    // the records under it begin the next page, as the header alone does past 49.
    struct Row {
        const char* Name;
        std::function<void(TSubReportTest&)> Build;
        std::vector<QStringList> Pages;
        QString Error;
    };
    const QStringList header2 = QStringList{"H 2@202,39"} + Column("h", 1, 12, 52, 49, 20);
    const QStringList records2 = Column("b", 1, 3, 52, 289, 20);
    const Row rows[] = {
        {.Name = "page header below a list of 30 records",
         .Build = [](TSubReportTest& t) { SectionAppendedToAListUnderAHeaderHoldingASubreport(t, 30, btPageHeader); },
         .Pages = {Column("a", 1, 30, 52, 39, 20) + QStringList{"H 1@202,639"} + Column("h", 1, 12, 52, 649, 20) +
                   Column("b", 1, 3, 52, 889, 20)}},
        {.Name = "page header below a list of 36 records",
         .Build = [](TSubReportTest& t) { SectionAppendedToAListUnderAHeaderHoldingASubreport(t, 36, btPageHeader); },
         // b3 at 1048 does not fit: the next page begins with the header and its rows again.
         .Pages = {Column("a", 1, 36, 52, 39, 20) + QStringList{"H 1@202,759"} + Column("h", 1, 12, 52, 769, 20) +
                       Column("b", 1, 2, 52, 1009, 20),
                   header2 + QStringList{"b3@52,289"}}},
        {.Name = "page header below a list of 39 records",
         .Build = [](TSubReportTest& t) { SectionAppendedToAListUnderAHeaderHoldingASubreport(t, 39, btPageHeader); },
         .Pages = {Column("a", 1, 39, 52, 39, 20), header2 + records2}},
        {.Name = "page header below a list of 49 records",
         .Build = [](TSubReportTest& t) { SectionAppendedToAListUnderAHeaderHoldingASubreport(t, 49, btPageHeader); },
         .Pages = {Column("a", 1, 49, 52, 39, 20), header2 + records2}},
        {.Name = "page header below a list of 50 records, where the header band does not fit",
         .Build = [](TSubReportTest& t) { SectionAppendedToAListUnderAHeaderHoldingASubreport(t, 50, btPageHeader); },
         .Pages = {Column("a", 1, 50, 52, 39, 20), header2 + records2}},
        {.Name = "page header below a list of 39 records, with a page footer",
         .Build =
             [](TSubReportTest& t) { SectionAppendedToAListUnderAHeaderHoldingASubreport(t, 39, btPageHeader, true); },
         .Pages = {Column("a", 1, 39, 52, 39, 20) + QStringList{"PF@52,1046"},
                   header2 + records2 + QStringList{"PF@52,1046"}}},
        {.Name = "column header of two columns below a list of 39 records",
         .Build = [](TSubReportTest& t) { SectionAppendedToAListUnderAHeaderHoldingASubreport(t, 39, btColumnHeader); },
         .Pages = {Column("a", 1, 39, 52, 39, 20), header2 + records2}},
        {.Name = "page header below a title of 800",
         .Build =
             [](TSubReportTest& t) {
                 t.AddBand(btReportTitle, 300, 800);
                 t.AddMemo(50, 300, 100, 18, "Titolo");
                 RecordsUnderAHeaderHoldingASubreport(t, t.Page, btPageHeader);
                 t.AddListPage("h", 12, 20);
             },
         .Pages = {{"Titolo@52,39"}, header2 + records2}},
        // The column header lists the rows of the record it heads: r1's one below the title,
        // r5's twelve at its break to the second column, which begins at 940 below the title
        // too and has no room for them. r5 goes on to the page they begin.
        {.Name = "column header whose rows no longer fit the second column below a title",
         .Build =
             [](TSubReportTest& t) {
                 t.Page->ColumnCount = 2;
                 t.AddBand(btReportTitle, 300, 902);
                 t.AddMemo(50, 300, 100, 18, "Titolo");
                 t.AddBand(btColumnHeader, 10, 20);
                 t.AddSubReport(t.Page, 0, 20, 1);
                 t.MakeDataSet("dsRighe", t.MakeTable("Righe", {"V"}, {{1}, {2}, {3}, {4}, {5}}));
                 t.AddBand(btMasterData, 200, 20, "dsRighe");
                 t.AddMemo(50, 200, 100, 18, "r[V]");
                 std::vector<QVariantList> rows{{1, "h1"}};
                 for (int i = 1; i <= 12; ++i)
                     rows.push_back({5, QStringLiteral("k%1").arg(i)});
                 TnbDBDataSet* shown = t.MakeDataSet("dsh", t.MakeTable("Th", {"M", "SNome"}, rows));
                 shown->Filter = QStringLiteral("M = Righe.V");
                 shown->Filtered = true;
                 TnbPage* list = t.Report->Pages->Add();
                 t.AddBand(list, btMasterData, 100, 20, "dsh");
                 t.AddMemo(list, 50, 100, 100, 18, "[SNome]");
             },
         .Pages = {{"Titolo@52,39", "h1@52,951", "r1@52,971", "r2@52,991", "r3@52,1011", "r4@52,1031"},
                   Column("k", 1, 12, 52, 49, 20) + QStringList{"r5@52,289"}}},
        // 60 rows take 1210 with the 10 above them: the header fits no page, and is refused on
        // the page it begins, whose room it fills, not below the list, with that height.
        {.Name = "page header whose rows fit no page, below a list of 39 records",
         .Build =
             [](TSubReportTest& t) {
                 SectionAppendedToAListUnderAHeaderHoldingASubreport(t, 39, btPageHeader, false, 60);
             },
         .Pages = {Column("a", 1, 39, 52, 39, 20), QStringList{"H 2@202,39"} + Column("h", 1, 50, 52, 49, 20)},
         .Error = "Si è verificato un errore durante la fase di preparazione\nErrore. La banda Instestazione pagina è "
                  "alta 1210 pixel e non lascia spazio alle altre bande della pagina\nBanda: Instestazione "
                  "pagina\nPagina: 2"},
        {.Name = "column header whose rows fit no page, below a list of 39 records",
         .Build =
             [](TSubReportTest& t) {
                 SectionAppendedToAListUnderAHeaderHoldingASubreport(t, 39, btColumnHeader, false, 60);
             },
         .Pages = {Column("a", 1, 39, 52, 39, 20), QStringList{"H 2@202,39"} + Column("h", 1, 50, 52, 49, 20)},
         .Error = "Si è verificato un errore durante la fase di preparazione\nErrore. La banda Intestazione colonna è "
                  "alta 1210 pixel e non lascia spazio alle altre bande della pagina\nBanda: Intestazione "
                  "colonna\nPagina: 2"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.Name);
        TearDown();
        SetUp();
        row.Build(*this);
        Report->PrepareReport();
        EXPECT_EQ(Engine().PreparationError, row.Error);
        EXPECT_EQ(Layout(), row.Pages);
    }
}

TEST_F(TSubReportTest, AHeaderTriedBelowATitleNumbersItsRowsAsPrintedOnlyWhereItBegins)
{
    // The header's rows are tried below the title and do not fit: they print first on page 2,
    // numbered from 1 there, and carry on on page 3 as on any later page.
    for (const bool twoPass : {false, true}) {
        SCOPED_TRACE(twoPass ? "two passes" : "one pass");
        TearDown();
        SetUp();
        Report->TwoPass = twoPass ? -1 : 0;
        // The title ends at 1028: the header band (30) fits below it, not with its rows (50).
        AddBand(btReportTitle, 300, 990);
        AddMemo(50, 300, 100, 18, "Titolo");
        AddBand(btPageHeader, 10, 30);
        AddSubReport(Page, 0, 20, 1);
        MakeDataSet("dsb", MakeTable("Tb", {"SNome"}, Rows("b", 2)));
        AddBand(btMasterData, 200, 600, "dsb");
        AddMemo(50, 200, 100, 18, "[SNome]");
        TnbPage* list = Report->Pages->Add();
        MakeDataSet("dsh", MakeTable("Th", {"SNome"}, Rows("h", 2)));
        AddBand(list, btMasterData, 100, 20, "dsh");
        AddMemo(list, 50, 100, 300, 18, "[SNome] L=[LINE#] T=[LINETHROUGH#] C=[CURRENT#]");
        Prepare();
        EXPECT_EQ(Layout(), (std::vector<QStringList>{
                                {"Titolo@52,39"},
                                {"h1 L=1 T=1 C=1@52,49", "h2 L=2 T=2 C=2@52,69", "b1@52,89"},
                                {"h1 L=1 T=3 C=3@52,49", "h2 L=2 T=4 C=4@52,69", "b2@52,89"}}));
    }
}

TEST_F(TSubReportTest, APageHeaderWhoseSubreportCompletesItsListWithEmptyRowsStopsTheBuildAboveOtherBands)
{
    // Filler rows of 20 from 98 fill the header down to 1058: every band below it would be cut
    // to the 7 pixels left, page after page, its text never seen.
    const QString error = "Si è verificato un errore durante la fase di preparazione\nErrore. La banda Instestazione "
                          "pagina stampa un sottoreport che completa l'elenco del nbDataset dsh con righe vuote fino al "
                          "fondo della pagina e non lascia spazio alle altre bande della pagina\nBanda: Instestazione "
                          "pagina\nPagina: 1";
    struct Row {
        const char* Name;
        std::function<void(TSubReportTest&)> Build;
        std::vector<QStringList> Pages;
        std::vector<QStringList> Fills;
        QString Error;
    };
    const Row rows[] = {
        {.Name = "over records",
         .Build = [](TSubReportTest& t) { PageHeaderHoldingASubreport(t, 3, boFillWithEmptyRows); },
         .Pages = {Column("h", 1, 3, 52, 39, 20)},
         .Error = error},
        // Tried below the title before it prints: refused there, naming the header and no
        // object, the title's text drawn last included.
        {.Name = "below a title, over records",
         .Build =
             [](TSubReportTest& t) {
                 t.AddBand(btReportTitle, 300, 40);
                 t.AddMemo(50, 300, 100, 18, "Titolo");
                 PageHeaderHoldingASubreport(t, 3, boFillWithEmptyRows);
             },
         .Pages = {{"Titolo@52,39"}},
         .Error = error},
        {.Name = "below a title whose subreport runs onto the next page",
         .Build =
             [](TSubReportTest& t) {
                 t.AddBand(btPageHeader, 0, 20);
                 t.AddSubReport(t.Page, 0, 0, 2);
                 t.AddBand(btReportTitle, 40, 40);
                 t.AddMemo(50, 40, 100, 18, "Titolo");
                 t.AddSubReport(t.Page, 0, 60, 1);
                 t.AddListPage("r", 30, 40);
                 t.AddListPage("h", 3, 20, boFillWithEmptyRows);
                 t.AddBand(btReportFooter, 100, 20);
                 t.AddMemo(50, 100, 100, 18, "Dopo");
             },
         // The title's rows r1..r25 fill page 1; page 2 begins with the header, whose rows
         // take that page.
         .Pages = {QStringList{"Titolo@52,39"} + Column("r", 1, 25, 52, 59, 40), Column("h", 1, 3, 52, 39, 20)},
         .Error = error},
        {.Name = "through a subreport nested in the header's, over records",
         .Build =
             [](TSubReportTest& t) {
                 t.AddBand(btPageHeader, 0, 20);
                 t.AddSubReport(t.Page, 0, 0, 1);
                 TnbPage* outer = t.AddListPage("p", 1, 40);
                 t.AddSubReport(outer, 0, 120, 2);
                 t.AddListPage("q", 3, 20, boFillWithEmptyRows);
                 t.MakeDataSet("dsRec", t.MakeTable("Rec", {"SNome"}, Rows("rec", 3)));
                 t.AddBand(btMasterData, 200, 60, "dsRec");
                 t.AddMemo(50, 201, 100, 18, "[SNome]");
             },
         // q1 begins 20 below p1's top, at 58.
         .Pages = {QStringList{"p1@52,39"} + Column("q", 1, 3, 52, 59, 20)},
         .Error = QString(error).replace("dsh", "dsq")},
        // Its rows need more than a page before any filler row: refused for their height, which
        // filler rows do not add to.
        {.Name = "with more rows than a page holds, over records",
         .Build = [](TSubReportTest& t) { PageHeaderHoldingASubreport(t, 60, boFillWithEmptyRows); },
         .Pages = {Column("h", 1, 51, 52, 39, 20)},
         .Error = "Si è verificato un errore durante la fase di preparazione\nErrore. La banda Instestazione pagina è "
                  "alta 1200 pixel e non lascia spazio alle altre bande della pagina\nBanda: Instestazione pagina\n"
                  "Pagina: 1"},
        {.Name = "alone on its page",
         .Build =
             [](TSubReportTest& t) {
                 t.AddBand(btPageHeader, 0, 20);
                 t.AddSubReport(t.Page, 0, 0, 1);
                 t.AddListPage("h", 3, 20, boFillWithEmptyRows);
             },
         // Its rows fill the page: the three printed and 48 filler rows from 98 to 1058.
         .Pages = {Column("h", 1, 3, 52, 39, 20)},
         .Fills = {FillColumn(50, 38, 51, 20)},
         .Error = {}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.Name);
        TearDown();
        SetUp();
        row.Build(*this);
        Report->PrepareReport();
        EXPECT_EQ(Engine().PreparationError, row.Error);
        EXPECT_EQ(Layout(), row.Pages);
        if (!row.Fills.empty()) {
            EXPECT_EQ(FillCorners(), row.Fills);
        }
    }
}

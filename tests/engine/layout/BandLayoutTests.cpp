// One table of small reports and the layout each prints: every text, with the top of its object,
// page by page. The page is A4 with the default margins: bands print from y 38 down to 1065,
// less a page footer's height; a page footer stands at that limit. Text objects are Arial 10:
// a line is 15 pixels high, and a text object of n lines grows to n * 15 + 2.

#include "LayoutFixture.h"

using namespace LayoutTest;

namespace {

class TBandLayoutTest;

struct LayoutCase {
    const char* Name;
    void (*Build)(TBandLayoutTest& t);
    // Page by page ("|" between pages), "text@top" of every text printed, in drawing order.
    const char* Pages;
};

void PrintTo(const LayoutCase& row, std::ostream* os)
{
    *os << row.Name;
}

class TBandLayoutTest : public TLayoutTest, public ::testing::WithParamInterface<LayoutCase> {
public:
    using TLayoutTest::AddBand;
    using TLayoutTest::AddMemo;
    using TLayoutTest::MakeDataSet;
    using TLayoutTest::MakeTable;
    using TLayoutTest::Page;
    using TLayoutTest::Report;

    // A master dataset "dsRighe" over records r1..rN, with V = 1..N and G, where given, the
    // group of each record.
    TnbDBDataSet* Rows(int count, const std::vector<int>& groups = {})
    {
        std::vector<QVariantList> rows;
        for (int i = 1; i <= count; ++i)
            rows.push_back({QStringLiteral("r%1").arg(i), i, groups.empty() ? 0 : groups[size_t(i - 1)]});
        return MakeDataSet("dsRighe", MakeTable("Righe", {"SNome", "V", "G"}, rows));
    }

    // Every page's texts with their objects' tops.
    QString Layout() const
    {
        QStringList pages;
        for (int i = 0; i < PageCount(); ++i) {
            QStringList texts;
            for (const TRun& run : Runs(i))
                texts << QStringLiteral("%1@%2").arg(run.Text).arg(run.Y - 1);
            pages << texts.join(QStringLiteral(", "));
        }
        return pages.join(QStringLiteral(" | "));
    }
};

// A text object at the band's top, x 50, one line high.
TnbMemoView* Text(TBandLayoutTest& t, int bandY, const QString& text)
{
    return t.AddMemo(50, bandY, 300, 18, text);
}

// A band across the page with a text object at its top; a master data band runs over "dsRighe".
TnbMemoView* Band(TBandLayoutTest& t, int type, int y, int height, const QString& text, uint16_t flags = 0,
                  const QString& formatStr = {})
{
    t.AddBand(type, y, height, type == btMasterData && formatStr.isEmpty() ? QStringLiteral("dsRighe") : formatStr,
              flags);
    return Text(t, y, text);
}

// A title "A" of that height, then a design page of two columns appended to it: its title "B",
// 20 high, may split; its column footer "CF" is 55 high.
void TwoColumnPageAppendedBelowATitle(TBandLayoutTest& t, int titleHeight)
{
    Band(t, btReportTitle, 10, titleHeight, "A");
    TnbPage* second = t.Report->Pages->Add();
    second->AppendToPrevious = -1;
    second->ColumnCount = 2;
    t.AddBand(second, btReportTitle, 10, 20, {}, boMaySplit);
    t.AddMemo(second, 50, 10, 300, 18, "B");
    t.AddBand(second, btColumnFooter, 500, 55);
    t.AddMemo(second, 50, 500, 300, 18, "CF");
}

// The master records' names, then a master footer showing the name of the record it stands on.
void RecordsAndFooter(TBandLayoutTest& t)
{
    Band(t, btMasterData, 100, 20, "[SNome]");
    Band(t, btMasterFooter, 140, 20, "F [SNome]");
}

// A page that ends at 222, with a page footer "page/pages" at 202 and two passes.
void ShortNumberedPages(TBandLayoutTest& t)
{
    t.Report->TwoPass = -1;
    t.Page->Margins[3] = 900;
    Band(t, btPageFooter, 1000, 20, "[PAGE#]/[TOTALPAGES]");
}

// Lines L1..Ln of a text object, one per line.
QString NumberedLines(int count)
{
    QStringList lines;
    for (int i = 1; i <= count; ++i)
        lines << QStringLiteral("L%1").arg(i);
    return lines.join(QStringLiteral("\r\n"));
}

// A 900 title, then one record of ten lines in a stretched band that may split; with a column
// footer 40 high.
void SplitRecordUnderATallTitle(TBandLayoutTest& t, bool columnFooter)
{
    t.Rows(1);
    Band(t, btReportTitle, 10, 900, "Titolo");
    t.AddBand(btMasterData, 1000, 20, "dsRighe", boStretched | boMaySplit);
    QStringList lines{"[SNome]"};
    for (int i = 1; i < 10; ++i)
        lines << QStringLiteral("[SNome]:%1").arg(i);
    t.AddMemo(50, 1000, 300, 18, lines.join("\r\n"))->Flags = flStretched;
    if (columnFooter)
        Band(t, btColumnFooter, 1100, 40, "CF");
}

// Records (seven unless told) in a band 60 high that may split, an 18 text at +1, on pages
// whose bottom margin is bottomMargin.
void SplitRows(TBandLayoutTest& t, int bottomMargin, int records = 7)
{
    t.Rows(records);
    t.Page->Margins[3] = bottomMargin;
    t.AddBand(btMasterData, 100, 60, "dsRighe", boMaySplit);
    t.AddMemo(50, 101, 300, 18, "[SNome]");
}

// Seven records numbered "rN pPAGE#/TOTALPAGES" in a band 60 high with flags, a text at +1, on
// pages ending at 230, in two passes; a stretched band's text stretches.
void NumberedRows(TBandLayoutTest& t, uint16_t flags)
{
    t.Rows(7);
    t.Report->TwoPass = -1;
    t.Page->Margins[3] = 892;
    t.AddBand(btMasterData, 100, 60, "dsRighe", flags);
    t.AddMemo(50, 101, 300, 18, "[SNome] p[PAGE#]/[TOTALPAGES]")->Flags = (flags & boStretched) ? flStretched : 0;
}

// A title at 10, height high, that may split and stretch, holding a stretched text of lines
// L1..Ln at its top.
void SplitTitle(TBandLayoutTest& t, int height, int lines)
{
    t.AddBand(btReportTitle, 10, height, {}, boStretched | boMaySplit);
    t.AddMemo(50, 10, 300, 18, NumberedLines(lines))->Flags = flStretched;
}

// Two lists one after the other, each its own master data band over its own dataset, with its
// own header and footer: A holds a1..a3 (V 1, 2, 3), B holds b1, b2 (V 10, 20). Qualified, the
// texts name their dataset.
void TwoLists(TBandLayoutTest& t, bool qualified)
{
    t.MakeDataSet("dsA", t.MakeTable("A", {"SNome", "V"}, {{"a1", 1}, {"a2", 2}, {"a3", 3}}));
    t.MakeDataSet("dsB", t.MakeTable("B", {"SNome", "V"}, {{"b1", 10}, {"b2", 20}}));
    int y = 60;
    for (const QString& list : {QStringLiteral("A"), QStringLiteral("B")}) {
        const QString prefix = qualified ? list + u'.' : QString();
        Band(t, btMasterHeader, y, 20, u'H' + list);
        Band(t, btMasterData, y + 40, 20, QStringLiteral("[%1SNome] [LINE#] [SUM(%1V)]").arg(prefix), 0,
             QStringLiteral("ds") + list);
        Band(t, btMasterFooter, y + 80, 20, QStringLiteral("F%1 [SUM(%2V)] [COUNT()]").arg(list, prefix));
        y += 120;
    }
}

// Records r1..r4 with V 10, 20, 30, 40 in outer groups A 1, 1, 1, 2 and inner groups B 1, 1, 2,
// 3; each group header shows its group's value, the data band (of that height) the record's name.
void TwoGroupLevels(TBandLayoutTest& t, int dataHeight = 20)
{
    t.MakeDataSet("dsRighe", t.MakeTable("Righe", {"SNome", "V", "A", "B"},
                                         {{"r1", 10, 1, 1}, {"r2", 20, 1, 1}, {"r3", 30, 1, 2}, {"r4", 40, 2, 3}}));
    Band(t, btGroupHeader, 40, 20, "A[A]", 0, "A");
    Band(t, btGroupHeader, 70, 20, "B[B]", 0, "B");
    Band(t, btMasterData, 100, dataHeight, "[SNome]");
}

// Two lists, A (a1, a2 with V 1, 2 and G 7) at 60 and B (b1, b2, b3 with V 10, 20, 30 and G 1, 1,
// 2) at 140, and one group whose header and footer lie at the Ys given; the group's condition
// and footer name the fields with prefix ("B." names list B's dataset, "" leaves them bare).
void GroupedLists(TBandLayoutTest& t, int headerY, int footerY, const QString& prefix)
{
    t.MakeDataSet("dsA", t.MakeTable("A", {"SNome", "V", "G"}, {{"a1", 1, 7}, {"a2", 2, 7}}));
    t.MakeDataSet("dsB", t.MakeTable("B", {"SNome", "V", "G"}, {{"b1", 10, 1}, {"b2", 20, 1}, {"b3", 30, 2}}));
    Band(t, btMasterData, 60, 20, "A:[SNome]", 0, "dsA");
    Band(t, btMasterData, 140, 20, "B:[SNome]", 0, "dsB");
    Band(t, btGroupHeader, headerY, 20, QStringLiteral("GH [%1G]").arg(prefix), 0, prefix + u'G');
    Band(t, btGroupFooter, footerY, 20, QStringLiteral("GF last=[%1SNome] S=[SUM(%1V)] C=[COUNT()]").arg(prefix));
}

// Records r1..rN, each its own group, under a group header, a master header and, with footers,
// a master footer and a group footer; a master prints only with its details, given as
// {record, text}.
void GroupsOfMastersLeftOut(TBandLayoutTest& t, int records, const std::vector<QVariantList>& details,
                            bool footers = true)
{
    std::vector<int> groups;
    for (int i = 1; i <= records; ++i)
        groups.push_back(i);
    t.Rows(records, groups);
    auto* ds = t.MakeDataSet("dsDett", t.MakeTable("Dettagli", {"M", "SD"}, details));
    ds->Filter = QStringLiteral("M = Righe.V");
    ds->Filtered = true;
    Band(t, btGroupHeader, 40, 20, "GH [G]", 0, "G");
    Band(t, btMasterHeader, 70, 20, "MH");
    Band(t, btMasterData, 100, 20, "[SNome]");
    t.AddBand(btDetailData, 130, 20, "dsDett");
    t.AddMemo(80, 130, 200, 18, "[SD]");
    if (!footers)
        return;
    Band(t, btMasterFooter, 170, 20, "MF");
    Band(t, btGroupFooter, 200, 20, "GF [G]");
}

// A title "Titolo" at 10 of that height over a page of two columns 10 apart.
void TitleOverTwoColumns(TBandLayoutTest& t, int height)
{
    t.Page->ColumnCount = 2;
    t.Page->ColumnGap = 10;
    Band(t, btReportTitle, 10, height, "Titolo");
}

// A title "Titolo" ending at titleEnd, then a header of that type 80 high ("PH page" or "CH")
// over records r1..r5 20 high; a column header on a page of two columns.
void HeaderOverRecordsBelowATitle(TBandLayoutTest& t, int headerType, int titleEnd)
{
    if (headerType == btColumnHeader)
        TitleOverTwoColumns(t, titleEnd - 38);
    else
        Band(t, btReportTitle, 10, titleEnd - 38, "Titolo");
    Band(t, headerType, 1100, 80, headerType == btPageHeader ? QStringLiteral("PH [PAGE#]") : QStringLiteral("CH"));
    t.Rows(5);
    Band(t, btMasterData, 1200, 20, "[SNome]");
}

// Page A lists records r1..r6 of that height; page B, appended to it, has a page header "PH
// page" 80 high over records b1..b5 20 high.
void SectionWithAPageHeaderAppendedToAList(TBandLayoutTest& t, int recordHeight)
{
    t.Rows(6);
    Band(t, btMasterData, 100, recordHeight, "[SNome]");
    TnbPage* second = t.Report->Pages->Add();
    second->AppendToPrevious = -1;
    t.MakeDataSet("dsB", t.MakeTable("B", {"SNome"}, {{"b1"}, {"b2"}, {"b3"}, {"b4"}, {"b5"}}));
    t.AddBand(second, btPageHeader, 10, 80);
    t.AddMemo(second, 50, 10, 300, 18, "PH [PAGE#]");
    t.AddBand(second, btMasterData, 100, 20, "dsB");
    t.AddMemo(second, 50, 100, 300, 18, "[SNome]");
}

// Page A, A3 portrait, lists records r1..rN 100 high; page B, A4 landscape (bands down to 736)
// in that many columns, appended to it, lists b1..b3.
void ListThenAppendedPage(TBandLayoutTest& t, int records, int columns)
{
    t.Page->ApplyPaper(8, 0, 0, 0);
    t.Rows(records);
    Band(t, btMasterData, 100, 100, "[SNome]");
    TnbPage* second = t.Report->Pages->Add();
    second->ApplyPaper(9, 0, 0, 1);
    second->ColumnCount = columns;
    second->AppendToPrevious = -1;
    t.MakeDataSet("dsB", t.MakeTable("B", {"SNome"}, {{"b1"}, {"b2"}, {"b3"}}));
    t.AddBand(second, btMasterData, 100, 20, "dsB");
    t.AddMemo(second, 50, 100, 300, 18, "[SNome]");
}

// Page A lists one record r1 200 high; page B, appended to it or not, has a one-line title "T"
// of that height, a page header "PH" 124 high, a column footer "CF" 20 high and a record b1.
void TitledSectionAfterARecord(TBandLayoutTest& t, int titleHeight, bool appended)
{
    t.Rows(1);
    Band(t, btMasterData, 100, 200, "[SNome]");
    TnbPage* second = t.Report->Pages->Add();
    second->AppendToPrevious = appended ? -1 : 0;
    t.MakeDataSet("dsB", t.MakeTable("B", {"SNome"}, {{"b1"}}));
    t.AddBand(second, btReportTitle, 10, titleHeight);
    t.AddMemo(second, 50, 10, 300, 18, "T");
    t.AddBand(second, btPageHeader, 1000, 124);
    t.AddMemo(second, 50, 1000, 300, 18, "PH");
    t.AddBand(second, btMasterData, 1200, 20, "dsB");
    t.AddMemo(second, 50, 1200, 300, 18, "[SNome]");
    t.AddBand(second, btColumnFooter, 1300, 20);
    t.AddMemo(second, 50, 1300, 300, 18, "CF");
}

const LayoutCase kCases[] = {
    // ---- layouts that were right already ----
    {"PlainListOverThreePages",
     [](TBandLayoutTest& t) {
         t.Rows(8);
         Band(t, btMasterData, 100, 300, "[SNome]");
     },
     "r1@38, r2@338, r3@638 | r4@38, r5@338, r6@638 | r7@38, r8@338"},
    {"HeaderAndFooterNotOnTheFirstAndLastPage",
     [](TBandLayoutTest& t) {
         t.Rows(5);
         t.Page->PageHeaderOnFirst = 0;
         t.Page->PageFooterOnLast = 0;
         Band(t, btPageHeader, 10, 20, "Testata");
         Band(t, btMasterData, 100, 300, "[SNome]");
         Band(t, btPageFooter, 1000, 20, "Piede");
     },
     "r1@38, r2@338, r3@638, Piede@1045 | Testata@38, r4@58, r5@358"},
    {"NestedGroups",
     [](TBandLayoutTest& t) {
         t.Rows(4, {1, 1, 2, 3});
         Band(t, btGroupHeader, 40, 20, "O[LINE#]", 0, "V < 3");
         Band(t, btGroupHeader, 70, 20, "I[G]", 0, "G");
         Band(t, btMasterData, 100, 20, "[SNome]-[LINE#]");
         Band(t, btGroupFooter, 140, 20, "FI[G]");
         Band(t, btGroupFooter, 170, 20, "FO");
     },
     "O1@38, I1@58, r1-1@78, r2-2@98, FI1@118, FO@138, O2@158, I2@178, r3-1@198, FI2@218, I3@238, r4-1@258, "
     "FI3@278, FO@298"},
    {"MasterDetailWithAnEmptyDetail",
     [](TBandLayoutTest& t) {
         t.Rows(3);
         t.MakeDataSet("dsDettagli", t.MakeTable("Dettagli", {"SD"}, {}));
         auto* details = t.MakeTable("Dettagli2", {"M", "SD"}, {{1, "d1"}, {3, "d3a"}, {3, "d3b"}});
         auto* ds = t.MakeDataSet("dsDett", details);
         ds->Filter = QStringLiteral("M = Righe.V");
         ds->Filtered = true;
         Band(t, btMasterHeader, 60, 20, "Elenco");
         Band(t, btMasterData, 100, 20, "[SNome]");
         t.AddBand(btDetailData, 130, 20, "dsDett");
         t.AddMemo(80, 130, 200, 18, "[SD]");
         Band(t, btMasterFooter, 170, 20, "Fine");
     },
     "Elenco@38, r1@58, d1@78, r3@98, d3a@118, d3b@138, Fine@158"},
    {"TwoColumns",
     [](TBandLayoutTest& t) {
         t.Rows(5);
         t.Page->ColumnCount = 2;
         t.Page->ColumnGap = 10;
         Band(t, btColumnHeader, 60, 20, "Colonna");
         Band(t, btMasterData, 100, 400, "[SNome]");
         Band(t, btColumnFooter, 600, 20, "FineColonna");
     },
     "Colonna@38, r1@58, r2@458, FineColonna@858, Colonna@38, r3@58, r4@458, FineColonna@858 | Colonna@38, r5@58, "
     "FineColonna@458"},

    // ---- bands taller than the room a page has ----
    // A record 1200 high moves to a page of its own and prints there, cut at the page's end:
    // what lies below it ("sotto", 1100 down) is not printed.
    {"ABandTallerThanThePagePrintsCutOnAPageOfItsOwn",
     [](TBandLayoutTest& t) {
         t.Rows(2);
         Band(t, btReportTitle, 10, 20, "Titolo");
         Band(t, btMasterData, 100, 1200, "[SNome]");
         Text(t, 1200, "sotto");
         Band(t, btReportFooter, 1400, 20, "Fine");
     },
     "Titolo@38 | r1@38 | r2@38 | Fine@38"},
    // 1010 does not fit below the page header (58 + 1010 > 1065), nor would it on any page.
    {"ABandThatFitsNoPageBelowThePageHeaderSharesThePageWithIt",
     [](TBandLayoutTest& t) {
         t.Rows(2);
         Band(t, btPageHeader, 10, 20, "Testata");
         Band(t, btMasterData, 100, 1010, "[SNome]");
     },
     "Testata@38, r1@58 | Testata@38, r2@58"},
    // A page ending at 222: the text grows to 20 lines (302), more than any page holds; it moves
    // once and prints the lines that fit.
    {"AStretchedTextTallerThanThePagePrintsCutAfterOneBreak",
     [](TBandLayoutTest& t) {
         t.Rows(1);
         t.Page->Margins[3] = 900;
         Band(t, btReportTitle, 10, 20, "Titolo");
         t.AddBand(btMasterData, 100, 20, "dsRighe", boStretched);
         QStringList lines{"[SNome]"};
         for (int i = 2; i <= 20; ++i)
             lines << QStringLiteral("L%1").arg(i);
         t.AddMemo(50, 100, 300, 18, lines.join("\r\n"))->Flags = flStretched;
     },
     "Titolo@38 | r1@38, L2@53, L3@68, L4@83, L5@98, L6@113, L7@128, L8@143, L9@158, L10@173, L11@188, L12@203"},

    // A band that may split, 3000 high: its second object lies 2500 down. The page after the
    // first part does not stay empty while the band's empty stretch goes by; the object prints
    // there, 2500 - 1025 (the first part's room) - 1025 (the empty stretch) = 450 down.
    {"ASplitBandLeavesNoPageOfFurnitureAlone",
     [](TBandLayoutTest& t) {
         Band(t, btReportTitle, 10, 3000, "cima", boMaySplit);
         Text(t, 2510, "fondo");
     },
     "cima@38 | fondo@488"},

    // A page ending at 221: the text of 20 lines is cut after 11, and its rest starts the next
    // page. The objects under it follow, the wide one as well as the one within the text's
    // width, and stand as far under its last line as on one page: 25.
    {"ObjectsUnderATextCutByASplitFollowItsRest",
     [](TBandLayoutTest& t) {
         t.Page->Margins[3] = 901;
         t.AddBand(btReportTitle, 10, 500, {}, boMaySplit);
         QStringList lines;
         for (int i = 1; i <= 20; ++i)
             lines << QStringLiteral("L%1").arg(i);
         t.AddMemo(100, 10, 100, 302, lines.join("\r\n"));
         t.AddMemo(120, 320, 50, 18, "stretto");
         t.AddMemo(50, 320, 300, 18, "largo");
     },
     "L1@38, L2@53, L3@68, L4@83, L5@98, L6@113, L7@128, L8@143, L9@158, L10@173, L11@188 | L12@38, L13@53, "
     "L14@68, L15@83, L16@98, L17@113, L18@128, L19@143, L20@158, stretto@183, largo@183"},

    // ---- bands that split ----
    // A 900 title leaves 85 above the 40 of the column footer: the record's first five lines
    // print there, the column footer below them in the room kept for it, the rest on page 2.
    {"AColumnFooterPrintsInItsRoomBelowASplitRecord",
     [](TBandLayoutTest& t) { SplitRecordUnderATallTitle(t, true); },
     "Titolo@38, r1@938, r1:1@953, r1:2@968, r1:3@983, r1:4@998, CF@1025 | r1:5@38, r1:6@53, r1:7@68, r1:8@83, "
     "r1:9@98, CF@117"},
    // The columns start below the title: the rest fits the second column, its footer follows it.
    {"EachColumnFooterPrintsInItsRoomBelowASplitRecord",
     [](TBandLayoutTest& t) {
         t.Page->ColumnCount = 2;
         SplitRecordUnderATallTitle(t, true);
     },
     "Titolo@38, r1@938, r1:1@953, r1:2@968, r1:3@983, r1:4@998, CF@1025, r1:5@938, r1:6@953, r1:7@968, "
     "r1:8@983, r1:9@998, CF@1017"},
    {"ARecordSplitWithoutAColumnFooterUsesItsRoom",
     [](TBandLayoutTest& t) { SplitRecordUnderATallTitle(t, false); },
     "Titolo@38, r1@938, r1:1@953, r1:2@968, r1:3@983, r1:4@998, r1:5@1013, r1:6@1028, r1:7@1043 | r1:8@38, "
     "r1:9@53"},
    // A page ending at 222 with a 40 column footer: 142 of room, nine lines a page.
    {"AColumnFooterPrintsBelowEachPartOfATextSplitOverThreePages",
     [](TBandLayoutTest& t) {
         t.Page->Margins[3] = 900;
         SplitTitle(t, 20, 25);
         Band(t, btColumnFooter, 100, 40, "CF");
     },
     "L1@38, L2@53, L3@68, L4@83, L5@98, L6@113, L7@128, L8@143, L9@158, CF@182 | L10@38, L11@53, L12@68, L13@83, "
     "L14@98, L15@113, L16@128, L17@143, L18@158, CF@182 | L19@38, L20@53, L21@68, L22@83, L23@98, L24@113, "
     "L25@128, CF@147"},
    // Records of 23 with an 18 text at +1, the first at 1024 above a page footer at 1045: its
    // line fits, its band does not; the band ends the page and r2 starts the next one.
    {"ARecordWhoseLinesFitEndsThePageWithoutABlankPage",
     [](TBandLayoutTest& t) {
         t.Rows(3);
         t.Report->TwoPass = -1;
         Band(t, btReportTitle, 10, 986, "Titolo");
         t.AddBand(btMasterData, 1000, 23, "dsRighe", boMaySplit);
         t.AddMemo(50, 1001, 300, 18, "[SNome]");
         Band(t, btPageFooter, 1100, 20, "[PAGE#]/[TOTALPAGES]");
     },
     "Titolo@38, r1@1025, 1/2@1045 | r2@39, r3@62, 2/2@1045"},
    // A page ending at 222: twelve lines on page 1, eleven on page 2, seven on page 3; the object
    // 20 under the text's top stands 19 under its last line, as on one page.
    {"AnObjectUnderATextSplitOverThreePagesStaysUnderItsLastLine",
     [](TBandLayoutTest& t) {
         t.Page->Margins[3] = 900;
         SplitTitle(t, 40, 30);
         t.AddMemo(50, 30, 300, 18, "sotto");
     },
     "L1@38, L2@53, L3@68, L4@83, L5@98, L6@113, L7@128, L8@143, L9@158, L10@173, L11@188, L12@203 | L13@38, "
     "L14@53, L15@68, L16@83, L17@98, L18@113, L19@128, L20@143, L21@158, L22@173, L23@188 | L24@38, L25@53, "
     "L26@68, L27@83, L28@98, L29@113, L30@128, sotto@147"},
    // Rows of 60 with an 18 text at +1 on pages ending at 230: r4 at 218 has room for no line
    // and moves whole to the next page, keeping its spacing there.
    {"ARowWithRoomForNoLineMovesWholeAndKeepsItsSpacing",
     [](TBandLayoutTest& t) { SplitRows(t, 892); },
     "r1@39, r2@99, r3@159 | r4@39, r5@99, r6@159 | r7@39"},
    // On pages ending at 240, r4's line fits at 218 but its 60 do not: it ends the page.
    {"ARowWhoseEmptySpaceDoesNotFitEndsItsPage",
     [](TBandLayoutTest& t) { SplitRows(t, 882); },
     "r1@39, r2@99, r3@159, r4@219 | r5@39, r6@99, r7@159"},

    // The page numbers of a row that moves whole are those of the page it prints on.
    {"APageNumberOnARowThatMovesWholeIsItsNewPages",
     [](TBandLayoutTest& t) { NumberedRows(t, 0); },
     "r1 p1/3@39, r2 p1/3@99, r3 p1/3@159 | r4 p2/3@39, r5 p2/3@99, r6 p2/3@159 | r7 p3/3@39"},
    {"APageNumberOnARowThatMaySplitAndMovesWholeIsItsNewPages",
     [](TBandLayoutTest& t) { NumberedRows(t, boMaySplit); },
     "r1 p1/3@39, r2 p1/3@99, r3 p1/3@159 | r4 p2/3@39, r5 p2/3@99, r6 p2/3@159 | r7 p3/3@39"},
    {"APageNumberOnAStretchedRowThatMaySplitAndMovesWholeIsItsNewPages",
     [](TBandLayoutTest& t) { NumberedRows(t, boMaySplit | boStretched); },
     "r1 p1/3@39, r2 p1/3@99, r3 p1/3@159 | r4 p2/3@39, r5 p2/3@99, r6 p2/3@159 | r7 p3/3@39"},

    // Pages ending at 197, a page footer at 177: r3 at 158 has room for no line and moves whole;
    // the footer of the page it leaves totals the records above it.
    {"AFooterAtABreakLeavesOutTheRowThatMovesWhole",
     [](TBandLayoutTest& t) {
         SplitRows(t, 925, 4);
         Band(t, btPageFooter, 1000, 20, "P[SUM(V)]/[COUNT()]");
     },
     "r1@39, r2@99, P3/2@177 | r3@39, r4@99, P10/4@177"},

    // ---- columns under a title ----
    // The columns of the first page begin below the title, and so does the second: what does not
    // fit the first fits the second no better, and moves on to the next page, never printed cut
    // to nothing below the title.
    {"AGroupHeaderThatFitsNoColumnUnderATitleMovesToTheNextPage",
     [](TBandLayoutTest& t) {
         TitleOverTwoColumns(t, 1017); // 10 pixels left below it
         t.Rows(3, {1, 1, 2});
         Band(t, btGroupHeader, 1040, 40, "GH [G]", 0, "G");
         Band(t, btMasterData, 1100, 20, "[SNome]");
     },
     "Titolo@38 | GH 1@38, r1@78, r2@98, GH 2@118, r3@158"},
    {"RecordsUnderATitleEndingAtThePagesEndInTwoColumnsStartTheNextPage",
     [](TBandLayoutTest& t) {
         TitleOverTwoColumns(t, 1027); // ends at 1065
         t.Rows(2);
         Band(t, btMasterData, 1100, 20, "[SNome]");
         Band(t, btReportFooter, 1140, 20, "Fine");
     },
     "Titolo@38 | r1@38, r2@58, Fine@78"},
    {"AReportFooterUnderATitleEndingJustAboveThePagesEndInTwoColumnsStartsTheNextPage",
     [](TBandLayoutTest& t) {
         TitleOverTwoColumns(t, 1026);
         Band(t, btReportFooter, 1140, 29, "Fine");
     },
     "Titolo@38 | Fine@38"},
    {"AReportFooterUnderATitleEndingBelowThePagesEndInTwoColumnsStartsTheNextPage",
     [](TBandLayoutTest& t) {
         TitleOverTwoColumns(t, 1040);
         Band(t, btReportFooter, 1140, 29, "Fine");
     },
     "Titolo@38 | Fine@38"},
    // The header (20) fits above the page's end at 1006 but not above the column footer (45):
    // the second column begins at the same 1006 and has no more room, and the page after it does.
    {"AGroupHeaderThatFitsNoColumnAboveTheColumnFooterUnderATitleMovesToTheNextPage",
     [](TBandLayoutTest& t) {
         TitleOverTwoColumns(t, 948);
         t.Rows(1, {1});
         Band(t, btColumnHeader, 1000, 20, "CH");
         Band(t, btColumnFooter, 1030, 45, "CF");
         Band(t, btGroupHeader, 1100, 20, "GH [G]", 0, "G");
         Band(t, btMasterData, 1140, 20, "[SNome]");
     },
     "Titolo@38, CH@986, CF@1006, CH@986, CF@1006 | CH@38, GH 1@58, r1@78, CF@98"},
    // Records that may split, their text 30 below their top: 25 pixels are left below the
    // title, where not one line of it prints, in either column.
    {"ARecordThatMaySplitAndPrintsNothingInTheColumnsUnderATitleMovesWhole",
     [](TBandLayoutTest& t) {
         TitleOverTwoColumns(t, 1000);
         t.Rows(2);
         t.AddBand(btMasterData, 1100, 60, "dsRighe", boMaySplit);
         t.AddMemo(50, 1130, 300, 18, "[SNome]");
     },
     "Titolo@38 | r1@68, r2@128"},
    // A record taller than any page leaves the columns under the title for a new page, where it
    // prints cut in the first column; the report footer follows in the second.
    {"ABandTallerThanThePageUnderATitleInTwoColumnsPrintsCutOnANewPage",
     [](TBandLayoutTest& t) {
         TitleOverTwoColumns(t, 20);
         t.Rows(1);
         Band(t, btMasterData, 100, 1200, "[SNome]");
         Band(t, btReportFooter, 1400, 20, "Fine");
     },
     "Titolo@38 | r1@38, Fine@38"},
    // Guards: one column under the same titles, and two columns whose second column holds what
    // the first one had no room for.
    {"AReportFooterUnderATitleEndingAtThePagesEndInOneColumnStartsTheNextPage",
     [](TBandLayoutTest& t) {
         Band(t, btReportTitle, 10, 1027, "Titolo");
         Band(t, btReportFooter, 1140, 29, "Fine");
     },
     "Titolo@38 | Fine@38"},
    {"AGroupHeaderUnderATitleInOneColumnStartsTheNextPage",
     [](TBandLayoutTest& t) {
         Band(t, btReportTitle, 10, 1017, "Titolo");
         t.Rows(3, {1, 1, 2});
         Band(t, btGroupHeader, 1040, 40, "GH [G]", 0, "G");
         Band(t, btMasterData, 1100, 20, "[SNome]");
     },
     "Titolo@38 | GH 1@38, r1@78, r2@98, GH 2@118, r3@158"},
    {"RecordsUnderATallTitleFillBothColumnsBelowIt",
     [](TBandLayoutTest& t) {
         TitleOverTwoColumns(t, 900);
         t.Rows(5);
         Band(t, btMasterData, 1000, 60, "[SNome]");
     },
     "Titolo@38, r1@938, r2@998, r3@938, r4@998 | r5@38"},

    // ---- the column header below a title ----
    {"TheColumnHeaderFollowsTheTitle",
     [](TBandLayoutTest& t) {
         Band(t, btReportTitle, 10, 100, "Titolo");
         Band(t, btColumnHeader, 200, 20, "CH");
         t.Rows(2);
         Band(t, btMasterData, 300, 500, "[SNome]");
     },
     "Titolo@38, CH@138, r1@158 | CH@38, r2@58"},
    // On pages ending at 222 the title of 16 lines runs on to page 2: the column header follows
    // it there once, not at the page's top as well.
    {"TheColumnHeaderFollowsATitleThatRunsOnToTheNextPageOnce",
     [](TBandLayoutTest& t) {
         t.Page->Margins[3] = 900;
         SplitTitle(t, 20, 16);
         Band(t, btColumnHeader, 200, 20, "CH");
         t.Rows(1);
         Band(t, btMasterData, 300, 20, "[SNome]");
     },
     "L1@38, L2@53, L3@68, L4@83, L5@98, L6@113, L7@128, L8@143, L9@158, L10@173, L11@188, L12@203 | L13@38, L14@53, "
     "L15@68, L16@83, CH@102, r1@122"},
    {"TheColumnHeaderFollowsATitleThatRunsOnToTheNextColumnOnce",
     [](TBandLayoutTest& t) {
         t.Page->Margins[3] = 900;
         t.Page->ColumnCount = 2;
         SplitTitle(t, 20, 16);
         Band(t, btColumnHeader, 200, 20, "CH");
         t.Rows(1);
         Band(t, btMasterData, 300, 20, "[SNome]");
     },
     "L1@38, L2@53, L3@68, L4@83, L5@98, L6@113, L7@128, L8@143, L9@158, L10@173, L11@188, L12@203, L13@38, L14@53, "
     "L15@68, L16@83, CH@102, r1@122"},
    // The title ends at 1058: the header no longer fits below it, and begins the next page once.
    {"AColumnHeaderThatNoLongerFitsBelowTheTitleBeginsTheNextPageOnce",
     [](TBandLayoutTest& t) {
         Band(t, btReportTitle, 10, 1020, "Titolo");
         Band(t, btColumnHeader, 1100, 20, "CH");
         t.Rows(1);
         Band(t, btMasterData, 1200, 20, "[SNome]");
     },
     "Titolo@38 | CH@38, r1@58"},
    // Nothing follows the title: no page is begun for the header alone.
    {"AColumnHeaderThatNoLongerFitsBelowTheTitleBeginsNoPageOfItsOwn",
     [](TBandLayoutTest& t) {
         Band(t, btReportTitle, 10, 1020, "Titolo");
         Band(t, btColumnHeader, 1100, 20, "CH");
         t.Rows(0);
         Band(t, btMasterData, 1200, 20, "[SNome]");
     },
     "Titolo@38"},
    // A header taller than a record: the records print below it where it fits under the title,
    // and where it does not, they go on to the page it begins, not under no header.
    {"APageHeaderFollowsATitleEndingAt940AboveTheRecordsThatFit",
     [](TBandLayoutTest& t) { HeaderOverRecordsBelowATitle(t, btPageHeader, 940); },
     "Titolo@38, PH 1@940, r1@1020, r2@1040 | PH 2@38, r3@118, r4@138, r5@158"},
    {"APageHeaderFollowsATitleEndingAt980WhereNoRecordFits",
     [](TBandLayoutTest& t) { HeaderOverRecordsBelowATitle(t, btPageHeader, 980); },
     "Titolo@38, PH 1@980 | PH 2@38, r1@118, r2@138, r3@158, r4@178, r5@198"},
    {"RecordsBelowATitleLeavingNoRoomForThePageHeaderGoOnToThePageItBegins",
     [](TBandLayoutTest& t) { HeaderOverRecordsBelowATitle(t, btPageHeader, 1000); },
     "Titolo@38 | PH 2@38, r1@118, r2@138, r3@158, r4@178, r5@198"},
    {"AColumnHeaderFollowsATitleEndingAt940InBothColumns",
     [](TBandLayoutTest& t) { HeaderOverRecordsBelowATitle(t, btColumnHeader, 940); },
     "Titolo@38, CH@940, r1@1020, r2@1040, CH@940, r3@1020, r4@1040 | CH@38, r5@118"},
    {"RecordsBelowATitleLeavingNoRoomForTheColumnHeaderGoOnToThePageItBegins",
     [](TBandLayoutTest& t) { HeaderOverRecordsBelowATitle(t, btColumnHeader, 1000); },
     "Titolo@38 | CH@38, r1@118, r2@138, r3@158, r4@178, r5@198"},
    {"EachColumnBelowATitleBeginsWithItsHeader",
     [](TBandLayoutTest& t) {
         TitleOverTwoColumns(t, 100);
         Band(t, btColumnHeader, 200, 20, "CH");
         t.Rows(3);
         Band(t, btMasterData, 300, 500, "[SNome]");
     },
     "Titolo@38, CH@138, r1@158, CH@138, r2@158 | CH@38, r3@58"},

    // ---- design pages appended to the previous one ----
    // A ends at 1138, below the 736 where B's bands end: B's columns begin there and hold
    // nothing, and B's records go on to a page of their own.
    {"AnAppendedPageInTwoColumnsAfterAListEndingBelowItsRoomPrintsOnANewPage",
     [](TBandLayoutTest& t) { ListThenAppendedPage(t, 11, 2); },
     "r1@38, r2@138, r3@238, r4@338, r5@438, r6@538, r7@638, r8@738, r9@838, r10@938, r11@1038 | b1@38, b2@58, "
     "b3@78"},
    {"AnAppendedPageInOneColumnAfterAListEndingBelowItsRoomPrintsOnANewPage",
     [](TBandLayoutTest& t) { ListThenAppendedPage(t, 11, 1); },
     "r1@38, r2@138, r3@238, r4@338, r5@438, r6@538, r7@638, r8@738, r9@838, r10@938, r11@1038 | b1@38, b2@58, "
     "b3@78"},
    // B's page header (80) fits below A's list ending at 938, not below one ending at 998: B's
    // records go on to the page it begins.
    {"ASectionAppendedToAListEndingAt938PrintsItsPageHeaderThere",
     [](TBandLayoutTest& t) { SectionWithAPageHeaderAppendedToAList(t, 150); },
     "r1@38, r2@188, r3@338, r4@488, r5@638, r6@788, PH 1@938, b1@1018, b2@1038 | PH 2@38, b3@118, b4@138, b5@158"},
    {"RecordsOfASectionAppendedToAListLeavingNoRoomForItsPageHeaderGoOnToThePageItBegins",
     [](TBandLayoutTest& t) { SectionWithAPageHeaderAppendedToAList(t, 160); },
     "r1@38, r2@198, r3@358, r4@518, r5@678, r6@838 | PH 2@38, b1@118, b2@138, b3@158, b4@178, b5@198"},
    {"AnAppendedPageInTwoColumnsAfterAListEndingHighFollowsIt",
     [](TBandLayoutTest& t) { ListThenAppendedPage(t, 3, 2); },
     "r1@38, r2@138, r3@238, b1@338, b2@358, b3@378"},
    // B's title (926) fits below A's record on the page A begins, not below it: it begins the
    // next page as it begins B's first page when B is not appended, at its top and before the
    // page header, which no longer fits below it and takes b1 to the page it begins.
    {"ATitleOfAnAppendedSectionThatFitsBelowTheRecordBeforePrintsThere",
     [](TBandLayoutTest& t) { TitledSectionAfterARecord(t, 800, true); },
     "r1@38, T@238, CF@1038 | PH@38, b1@162, CF@182"},
    {"ATitleOfASectionNotAppendedBeginsItsPageBeforeThePageHeader",
     [](TBandLayoutTest& t) { TitledSectionAfterARecord(t, 926, false); },
     "r1@38 | T@38, CF@964 | PH@38, b1@162, CF@182"},
    {"ATitleOfAnAppendedSectionThatDoesNotFitBelowTheRecordBeforeBeginsTheNextPageAboveThePageHeader",
     [](TBandLayoutTest& t) { TitledSectionAfterARecord(t, 926, true); },
     "r1@38, CF@238 | T@38, CF@964 | PH@38, b1@162, CF@182"},

    // ---- new pages ----
    // The new page follows the report footer, and nothing follows it: the footer prints where it
    // falls, and no page is started after it.
    {"AReportFooterWithNewPagePrintsWhereItFalls",
     [](TBandLayoutTest& t) {
         t.Rows(2);
         Band(t, btMasterData, 100, 20, "[SNome]");
         Band(t, btReportFooter, 200, 20, "Fine", boForceNewPage);
         Band(t, btPageFooter, 1000, 20, "Piede");
     },
     "r1@38, r2@58, Fine@78, Piede@1045"},
    // What prints after it, a design page appended to this one, takes the new page.
    {"AReportFooterWithNewPageSeparatesAnAppendedDesignPage",
     [](TBandLayoutTest& t) {
         t.Rows(2);
         Band(t, btMasterData, 100, 20, "[SNome]");
         Band(t, btReportFooter, 200, 20, "Fine", boForceNewPage);
         TnbPage* second = t.Report->Pages->Add();
         second->AppendToPrevious = -1;
         t.AddBand(second, btReportTitle, 10, 20);
         t.AddMemo(second, 50, 10, 300, 18, "B");
     },
     "r1@38, r2@58, Fine@78 | B@38"},
    {"AReportFooterWithNewPageStaysOnAPageOfFurnitureAlone",
     [](TBandLayoutTest& t) {
         t.Rows(0);
         Band(t, btPageHeader, 10, 20, "Testata");
         Band(t, btMasterData, 100, 20, "[SNome]");
         Band(t, btReportFooter, 200, 20, "Fine", boForceNewPage);
         Band(t, btPageFooter, 1000, 20, "Piede");
     },
     "Testata@38, Fine@58, Piede@1045"},
    {"ANewPageAfterTheLastBandIsNotStarted",
     [](TBandLayoutTest& t) {
         t.Rows(1);
         Band(t, btMasterData, 100, 20, "[SNome]");
         Band(t, btMasterFooter, 200, 20, "Totale", boForceNewPage);
         Band(t, btPageFooter, 1000, 20, "Piede");
     },
     "r1@38, Totale@58, Piede@1045"},
    // The new page the title asks for is not started at the end of its design page; the design
    // page appended to it still begins on a page of its own.
    {"ANewPageAfterTheLastBandStillSeparatesAnAppendedDesignPage",
     [](TBandLayoutTest& t) {
         Band(t, btReportTitle, 10, 20, "A", boForceNewPage);
         TnbPage* second = t.Report->Pages->Add();
         second->AppendToPrevious = -1;
         t.AddBand(second, btReportTitle, 10, 20);
         t.AddMemo(second, 50, 10, 300, 18, "B");
     },
     "A@38 | B@38"},

    // A design page of two columns appended 3 pixels above the page's end: both its columns
    // begin there, below what the page before printed, and its title, which may split, fits
    // neither. It begins the next page; it used to be cut to nothing in the second column.
    {"ATitleThatFitsNoColumnOfAnAppendedPageBeginsTheNextPage",
     [](TBandLayoutTest& t) { TwoColumnPageAppendedBelowATitle(t, 1024); },
     "A@38, CF@1062, CF@1062 | B@38, CF@58"},
    {"ATitleThatFitsBelowTheDesignPageItIsAppendedToPrintsThere",
     [](TBandLayoutTest& t) { TwoColumnPageAppendedBelowATitle(t, 900); }, "A@38, B@938, CF@958"},
    // ---- column footers ----
    // The report footer (120) does not fit below the column footer at 938: the column footer is
    // not printed again; the report footer's own column gets one.
    {"AColumnFooterPrintsOnceInEachColumnWhenTheReportFooterMovesOn",
     [](TBandLayoutTest& t) {
         t.Rows(3);
         Band(t, btMasterData, 100, 300, "[SNome]");
         Band(t, btColumnFooter, 500, 20, "Colonna");
         Band(t, btReportFooter, 600, 120, "Fine");
     },
     "r1@38, r2@338, r3@638, Colonna@938 | Fine@38, Colonna@158"},
    // Filler rows (100 high, frames only) stop while the master and column footers still fit.
    {"FillerRowsKeepRoomForTheColumnFooter",
     [](TBandLayoutTest& t) {
         t.Rows(3);
         Band(t, btMasterData, 100, 100, "[SNome]", boFillWithEmptyRows)->FrameLines = flAll;
         Band(t, btMasterFooter, 300, 20, "Piede");
         Band(t, btColumnFooter, 500, 20, "Colonna");
     },
     "r1@38, r2@138, r3@238, Piede@938, Colonna@958"},

    // ---- totals at a break ----
    // Ten records of V = 1..10 fit page 1; the page and column footers printed because r11 moved
    // on show their sum and count, not r11's.
    {"FootersAtABreakTotalTheRecordsPrintedAboveThem",
     [](TBandLayoutTest& t) {
         t.Rows(12);
         Band(t, btMasterData, 100, 90, "[SNome]");
         Band(t, btColumnFooter, 300, 20, "C[SUM(V)]/[COUNT()]");
         Band(t, btPageFooter, 1000, 20, "P[SUM(V)]/[COUNT()]");
     },
     "r1@38, r2@128, r3@218, r4@308, r5@398, r6@488, r7@578, r8@668, r9@758, r10@848, C55/10@938, P55/10@1045 | "
     "r11@38, r12@128, C78/12@218, P78/12@1045"},

    // ---- totals of groups ----
    // The outer footer's count and mean cover its whole group, as its sum does: A 1 holds r1, r2
    // and r3 (10 + 20 + 30 = 60, 3 records, mean 20).
    {"AnOuterGroupFooterCountsAndAveragesEveryRecordOfItsGroup",
     [](TBandLayoutTest& t) {
         TwoGroupLevels(t);
         Band(t, btGroupFooter, 140, 20, "FB [SUM(V)] [COUNT()] [AVG(V)]");
         Band(t, btGroupFooter, 170, 20, "FA [SUM(V)] [COUNT()] [AVG(V)]");
     },
     "A1@38, B1@58, r1@78, r2@98, FB 30 2 15@118, B2@138, r3@158, FB 30 1 30@178, FA 60 3 20@198, A2@218, B3@238, "
     "r4@258, FB 40 1 40@278, FA 40 1 40@298"},
    // Three group headers, two footers: the outer group has no footer of its own. When it closes,
    // the groups inside it start their totals again (Y's footer in X 2 shows r3 alone).
    {"AGroupWithoutAFooterRestartsTheTotalsOfTheGroupsInsideIt",
     [](TBandLayoutTest& t) {
         t.MakeDataSet("dsRighe", t.MakeTable("Righe", {"SNome", "V", "X", "Y", "Z"},
                                              {{"r1", 10, 1, 1, 1}, {"r2", 20, 1, 1, 2}, {"r3", 30, 2, 1, 3}}));
         Band(t, btGroupHeader, 10, 20, "X[X]", 0, "X");
         Band(t, btGroupHeader, 40, 20, "Y[Y]", 0, "Y");
         Band(t, btGroupHeader, 70, 20, "Z[Z]", 0, "Z");
         Band(t, btMasterData, 100, 20, "[SNome]");
         Band(t, btGroupFooter, 140, 20, "FZ [SUM(V)] [COUNT()] [AVG(V)]");
         Band(t, btGroupFooter, 170, 20, "FY [SUM(V)] [COUNT()] [AVG(V)]");
     },
     "X1@38, Y1@58, Z1@78, r1@98, FZ 10 1 10@118, Z2@138, r2@158, FZ 20 1 20@178, FY 30 2 15@198, X2@218, Y1@238, "
     "Z3@258, r3@278, FZ 30 1 30@298, FY 30 1 30@318"},
    // A subreport's list runs once to be recorded and once for every record that shows it; each
    // run's outer group starts its totals afresh (10 + 20 + 6 over 3 records in each).
    {"AnOuterGroupFooterInASubreportTotalsItsGroupInEveryRun",
     [](TBandLayoutTest& t) {
         t.MakeDataSet("dsClienti", t.MakeTable("Clienti", {"SNome"}, {{"c1"}, {"c2"}}));
         Band(t, btMasterData, 100, 30, "[SNome]", 0, "dsClienti");
         auto* subReport = new TnbSubReportView(t.Report);
         subReport->PageIndex = 1;
         subReport->X = 0;
         subReport->Y = 120;
         subReport->DX = 300;
         subReport->DY = 10;
         t.Page->Objects.push_back(subReport);
         TnbPage* sub = t.Report->Pages->Add();
         t.MakeDataSet("dsRighe", t.MakeTable("Righe", {"G", "V", "SNome"}, {{1, 10, "r1"}, {1, 20, "r2"}, {2, 6, "r3"}}));
         t.AddBand(sub, btGroupHeader, 30, 20, "1");
         t.AddMemo(sub, 50, 30, 300, 18, "T");
         t.AddBand(sub, btGroupHeader, 60, 20, "G");
         t.AddMemo(sub, 50, 60, 300, 18, "G[G]");
         t.AddBand(sub, btMasterData, 100, 20, "dsRighe");
         t.AddMemo(sub, 50, 100, 300, 18, "[SNome]");
         t.AddBand(sub, btGroupFooter, 140, 20);
         t.AddMemo(sub, 50, 140, 300, 18, "FG [SUM(V)] [COUNT()]");
         t.AddBand(sub, btGroupFooter, 170, 20);
         t.AddMemo(sub, 50, 170, 300, 18, "FT [SUM(V)] [COUNT()] [AVG(V)]");
     },
     "c1@38, T@58, G1@78, r1@98, r2@118, FG 30 2@138, G2@158, r3@178, FG 6 1@198, FT 36 3 12@218, c2@238, T@258, "
     "G1@278, r1@298, r2@318, FG 30 2@338, G2@358, r3@378, FG 6 1@398, FT 36 3 12@418"},
    {"OneGroupLevelCountsAndAveragesItsGroup",
     [](TBandLayoutTest& t) {
         t.Rows(3, {1, 1, 2});
         Band(t, btGroupHeader, 60, 20, "G[G]", 0, "G");
         Band(t, btMasterData, 100, 20, "[SNome]");
         Band(t, btGroupFooter, 140, 20, "FG [SUM(V)] [COUNT()] [AVG(V)]");
     },
     "G1@38, r1@58, r2@78, FG 3 2 1,5@98, G2@118, r3@138, FG 3 1 3@158"},
    // The master and report footers total the records since the last group break, of any level.
    {"MasterAndReportFootersTotalTheRecordsSinceTheLastGroupBreak",
     [](TBandLayoutTest& t) {
         TwoGroupLevels(t);
         Band(t, btGroupFooter, 140, 20, "FB");
         Band(t, btGroupFooter, 170, 20, "FA");
         Band(t, btMasterFooter, 200, 20, "M [SUM(V)] [COUNT()] [AVG(V)]");
         Band(t, btReportFooter, 240, 20, "R [SUM(V)] [COUNT()] [AVG(V)]");
     },
     "A1@38, B1@58, r1@78, r2@98, M 30 2 15@118, FB@138, B2@158, r3@178, M 30 1 30@198, FB@218, FA@238, A2@258, "
     "B3@278, r4@298, M 40 1 40@318, FB@338, FA@358, R 40 1 40@378"},
    // Page footers total the records printed above them since the last group break: the break
    // after r2 folded r3 in already, and page 1's footer leaves it out.
    {"PageFootersTotalTheRecordsAboveThemSinceTheLastGroupBreak",
     [](TBandLayoutTest& t) {
         TwoGroupLevels(t, 50);
         ShortNumberedPages(t);
         Band(t, btGroupFooter, 160, 20, "FB");
         Band(t, btGroupFooter, 190, 20, "FA");
         t.AddMemo(400, 1000, 300, 18, "P [SUM(V)] [COUNT()] [AVG(V)]");
     },
     "A1@38, B1@58, r1@78, r2@128, FB@178, 1/3@202, P 30 2 15@202 | B2@38, r3@58, FB@108, FA@128, A2@148, B3@168, "
     "2/3@202, P 30 1 30@202 | r4@38, FB@88, FA@108, 3/3@202, P 40 1 40@202"},

    // ---- the last record under a filter ----
    // Three of six records pass; the filler rows keep the master footer's 50 free below them.
    {"FillerRowsUnderAFilterKeepRoomForTheMasterFooter",
     [](TBandLayoutTest& t) {
         TnbDBDataSet* ds = t.Rows(6);
         ds->Filter = QStringLiteral("V mod 2 = 1");
         ds->Filtered = true;
         Band(t, btMasterData, 100, 90, "[SNome]", boFillWithEmptyRows);
         Band(t, btMasterFooter, 300, 50, "Piede");
     },
     "r1@38, r3@128, r5@218, Piede@938"},

    // ---- footers show the last record their data band printed ----
    {"AFooterAtTheEndOfTheTableShowsItsLastRecord",
     [](TBandLayoutTest& t) {
         t.Rows(3);
         RecordsAndFooter(t);
     },
     "r1@38, r2@58, r3@78, F r3@98"},
    // The detail's table ends with z9, a record of no master: each detail footer shows the last
    // detail of its own master.
    {"ADetailFooterUnderAFilterShowsTheLastDetailOfItsMaster",
     [](TBandLayoutTest& t) {
         t.MakeDataSet("dsM", t.MakeTable("M", {"Id", "SM"}, {{1, "m1"}, {2, "m2"}}));
         auto* ds = t.MakeDataSet("dsD", t.MakeTable("D", {"MId", "SD"}, {{1, "d1a"}, {1, "d1b"}, {2, "d2a"}, {9, "z9"}}));
         ds->Filter = QStringLiteral("MId = M.Id");
         ds->Filtered = true;
         Band(t, btMasterData, 100, 20, "[SM]", 0, "dsM");
         Band(t, btDetailData, 130, 20, "[SD]", 0, "dsD");
         Band(t, btDetailFooter, 160, 20, "F [SD]");
     },
     "m1@38, d1a@58, d1b@78, F d1b@98, m2@118, d2a@138, F d2a@158"},
    {"AMasterFooterAfterACountedRangeShowsTheRangesLastRecord",
     [](TBandLayoutTest& t) {
         TnbDBDataSet* ds = t.Rows(6);
         ds->RangeEnd = reCount;
         ds->RangeEndCount = 3;
         RecordsAndFooter(t);
     },
     "r1@38, r2@58, r3@78, F r3@98"},
    {"AMasterFooterAfterARangeOfTheCurrentRecordShowsThatRecord",
     [](TBandLayoutTest& t) {
         TnbDBDataSet* ds = t.Rows(8);
         ds->AssignedDataSet()->SetRecNo(5);
         ds->RangeBegin = rbCurrent;
         ds->RangeEnd = reCurrent;
         RecordsAndFooter(t);
     },
     "r5@38, F r5@58"},
    // r8, the table's last record, does not pass.
    {"AMasterFooterUnderAFilterShowsTheLastRecordThatPassed",
     [](TBandLayoutTest& t) {
         TnbDBDataSet* ds = t.Rows(8);
         ds->Filter = QStringLiteral("V mod 2 = 1");
         ds->Filtered = true;
         RecordsAndFooter(t);
     },
     "r1@38, r3@58, r5@78, r7@98, F r7@118"},
    // r7, the table's last record, passes: the footer shows it without a step back.
    {"AMasterFooterUnderAFilterWhoseLastRecordPassesShowsIt",
     [](TBandLayoutTest& t) {
         TnbDBDataSet* ds = t.Rows(7);
         ds->Filter = QStringLiteral("V mod 2 = 1");
         ds->Filtered = true;
         RecordsAndFooter(t);
     },
     "r1@38, r3@58, r5@78, r7@98, F r7@118"},
    {"TheLastGroupFooterOfACountedRangeShowsTheRangesLastRecord",
     [](TBandLayoutTest& t) {
         TnbDBDataSet* ds = t.Rows(6, {1, 1, 2, 2, 3, 3});
         ds->RangeEnd = reCount;
         ds->RangeEndCount = 4;
         Band(t, btGroupHeader, 60, 20, "G[G]", 0, "G");
         Band(t, btMasterData, 100, 20, "[SNome]");
         Band(t, btGroupFooter, 140, 20, "FG [SNome]");
     },
     "G1@38, r1@58, r2@78, FG r2@98, G2@118, r3@138, r4@158, FG r4@178"},
    {"AMasterFooterAfterTheHostEndedTheDataShowsTheLastRecord",
     [](TBandLayoutTest& t) {
         TnbDBDataSet* ds = t.Rows(5);
         ds->OnCheckEOF = [ds](TComponent*, bool& eof) { eof = eof || ds->RecordNo >= 2; };
         RecordsAndFooter(t);
     },
     "r1@38, r2@58, F r2@78"},

    // ---- page x of y: the counting pass lays out the pages the final one prints ----
    {"PageNumbersWithoutASplitBand",
     [](TBandLayoutTest& t) {
         t.Rows(5);
         ShortNumberedPages(t);
         Band(t, btMasterData, 100, 60, "[SNome]");
     },
     "r1@38, r2@98, 1/3@202 | r3@38, r4@98, 2/3@202 | r5@38, 3/3@202"},
    {"PageNumbersWithATitleThatSplits",
     [](TBandLayoutTest& t) {
         ShortNumberedPages(t);
         SplitTitle(t, 20, 25);
         Band(t, btReportFooter, 100, 20, "Fine");
     },
     "L1@38, L2@53, L3@68, L4@83, L5@98, L6@113, L7@128, L8@143, L9@158, L10@173, 1/3@202 | L11@38, L12@53, "
     "L13@68, L14@83, L15@98, L16@113, L17@128, L18@143, L19@158, L20@173, 2/3@202 | L21@38, L22@53, L23@68, "
     "L24@83, L25@98, Fine@117, 3/3@202"},
    {"PageNumbersWithGroupedRecordsThatSplit",
     [](TBandLayoutTest& t) {
         t.Rows(6, {1, 1, 2, 2, 3, 3});
         ShortNumberedPages(t);
         Band(t, btGroupHeader, 60, 20, "G[G]", 0, "G");
         t.AddBand(btMasterData, 100, 20, "dsRighe", boStretched | boMaySplit);
         t.AddMemo(50, 100, 300, 18, "[SNome]\r\nb\r\nc\r\nd\r\ne\r\nf")->Flags = flStretched;
     },
     "G1@38, r1@58, b@73, c@88, d@103, e@118, f@133, r2@152, b@167, c@182, 1/4@202 | d@38, e@53, f@68, G2@87, "
     "r3@107, b@122, c@137, d@152, e@167, f@182, 2/4@202 | r4@38, b@53, c@68, d@83, e@98, f@113, G3@132, r5@152, "
     "b@167, c@182, 3/4@202 | d@38, e@53, f@68, r6@87, b@102, c@117, d@132, e@147, f@162, 4/4@202"},

    // ---- lists one after the other ----
    {"TwoListsShowTheirOwnRecordsAndTotals", [](TBandLayoutTest& t) { TwoLists(t, false); },
     "HA@38, a1 1 1@58, a2 2 3@78, a3 3 6@98, FA 6 3@118, HB@138, b1 1 10@158, b2 2 30@178, FB 30 2@198"},
    {"TwoListsNamingTheirDatasetsShowTheirOwnTotals", [](TBandLayoutTest& t) { TwoLists(t, true); },
     "HA@38, a1 1 1@58, a2 2 3@78, a3 3 6@98, FA 6 3@118, HB@138, b1 1 10@158, b2 2 30@178, FB 30 2@198"},
    // A band without a dataset of its own prints with the list above it and shows its records.
    {"ABandWithoutADatasetShowsTheRecordsOfItsList",
     [](TBandLayoutTest& t) {
         t.Rows(2);
         Band(t, btMasterData, 100, 20, "[SNome] [SUM(V)]");
         t.AddBand(btMasterData, 130, 20);
         Text(t, 130, "bis [SNome] [SUM(V)]");
     },
     "r1 1@38, bis r1 1@58, r2 3@78, bis r2 3@98"},

    // A chain of lists whose last list goes on with a band of no dataset: the footer under that
    // band closes list B.
    {"AFooterUnderTheChainOfTheLastListPrintsWithItsTotals",
     [](TBandLayoutTest& t) {
         t.MakeDataSet("dsA", t.MakeTable("A", {"SNome", "V"}, {{"a1", 1}, {"a2", 2}}));
         t.MakeDataSet("dsB", t.MakeTable("B", {"SNome", "V"}, {{"b1", 10}, {"b2", 20}}));
         Band(t, btMasterData, 60, 20, "A:[SNome]", 0, "dsA");
         Band(t, btMasterData, 100, 20, "B:[SNome]", 0, "dsB");
         t.AddBand(btMasterData, 130, 20);
         Text(t, 130, "bis [SNome]");
         Band(t, btMasterFooter, 170, 20, "F [SNome] [SUM(V)] [COUNT()]");
     },
     "A:a1@38, A:a2@58, B:b1@78, bis b1@98, B:b2@118, bis b2@138, F b2 30 2@158"},

    // ---- chains of two data bands ----
    // The second master band has no dataset: it prints with every record of the first, and the
    // master footer under both closes the list.
    {"AMasterFooterUnderAChainOfTwoMasterBandsPrintsAfterItsLastRecord",
     [](TBandLayoutTest& t) {
         t.Rows(3);
         Band(t, btMasterHeader, 60, 20, "MH");
         Band(t, btMasterData, 100, 20, "[SNome]");
         t.AddBand(btMasterData, 130, 20);
         Text(t, 130, "second row of [SNome]");
         Band(t, btMasterFooter, 170, 20, "MF [SNome] [SUM(V)] [COUNT()]");
         Band(t, btReportFooter, 210, 20, "RF");
     },
     "MH@38, r1@58, second row of r1@78, r2@98, second row of r2@118, r3@138, second row of r3@158, "
     "MF r3 6 3@178, RF@198"},
    {"AMasterFooterBetweenTheTwoChainBandsPrintsAfterItsLastRecord",
     [](TBandLayoutTest& t) {
         t.Rows(2);
         Band(t, btMasterData, 100, 20, "[SNome]");
         Band(t, btMasterFooter, 125, 20, "MF [SNome] [SUM(V)] [COUNT()]");
         t.AddBand(btMasterData, 150, 20);
         Text(t, 150, "bis [SNome]");
     },
     "r1@38, bis r1@58, r2@78, bis r2@98, MF r2 3 2@118"},
    {"ADetailFooterUnderAChainOfTwoDetailBandsPrintsAfterEachMastersDetails",
     [](TBandLayoutTest& t) {
         t.MakeDataSet("dsM", t.MakeTable("M", {"Id", "SM"}, {{1, "m1"}, {2, "m2"}}));
         auto* ds = t.MakeDataSet("dsD", t.MakeTable("D", {"MId", "SD", "V"}, {{1, "d1a", 1}, {1, "d1b", 2}, {2, "d2a", 5}}));
         ds->Filter = QStringLiteral("MId = M.Id");
         ds->Filtered = true;
         Band(t, btMasterData, 100, 20, "[SM]", 0, "dsM");
         Band(t, btDetailData, 130, 20, "[SD]", 0, "dsD");
         t.AddBand(btDetailData, 160, 20);
         Text(t, 160, "bis [SD]");
         Band(t, btDetailFooter, 190, 20, "FD [SD] [SUM(V)] [COUNT()]");
     },
     "m1@38, d1a@58, bis d1a@78, d1b@98, bis d1b@118, FD d1b 3 2@138, m2@158, d2a@178, bis d2a@198, FD d2a 5 1@218"},

    // ---- groups placed with one list of a chain of lists ----
    // The group's header lies between the lists and its footer under B: the groups go by B's
    // records, with B's fields, totals and last record.
    {"GroupsPlacedWithTheSecondListGroupItsRecordsByBareNames",
     [](TBandLayoutTest& t) { GroupedLists(t, 100, 180, QString()); },
     "A:a1@38, A:a2@58, GH 1@78, B:b1@98, B:b2@118, GF last=b2 S=30 C=2@138, GH 2@158, B:b3@178, "
     "GF last=b3 S=30 C=1@198"},
    {"GroupsPlacedWithTheSecondListGroupItsRecordsByQualifiedNames",
     [](TBandLayoutTest& t) { GroupedLists(t, 100, 180, QStringLiteral("B.")); },
     "A:a1@38, A:a2@58, GH 1@78, B:b1@98, B:b2@118, GF last=b2 S=30 C=2@138, GH 2@158, B:b3@178, "
     "GF last=b3 S=30 C=1@198"},
    // Header above A, footer between the lists: the groups are A's, and B prints ungrouped.
    {"GroupsPlacedWithTheFirstListLeaveTheSecondUngrouped",
     [](TBandLayoutTest& t) { GroupedLists(t, 30, 100, QString()); },
     "GH 7@38, A:a1@58, A:a2@78, GF last=a2 S=3 C=2@98, B:b1@118, B:b2@138, B:b3@158"},

    // ---- line numbers ----
    // r2 closes group 1 and prints nothing (its detail is empty): group 2 still counts from 1.
    {"LineNumbersStartAtOneAfterAGroupWhoseLastRecordPrintedNothing",
     [](TBandLayoutTest& t) {
         t.Rows(4, {1, 1, 2, 2});
         auto* ds = t.MakeDataSet("dsDett", t.MakeTable("Dettagli", {"M", "SD"}, {{1, "d1"}, {3, "d3"}, {4, "d4"}}));
         ds->Filter = QStringLiteral("M = Righe.V");
         ds->Filtered = true;
         Band(t, btGroupHeader, 60, 20, "G[G]", 0, "G");
         Band(t, btMasterData, 100, 20, "[SNome]-[LINE#]");
         t.AddBand(btDetailData, 130, 20, "dsDett");
         t.AddMemo(80, 130, 200, 18, "[SD]");
     },
     "G1@38, r1-1@58, d1@78, G2@98, r3-1@118, d3@138, r4-2@158, d4@178"},

    // ---- headers, footers, filler rows and new pages where lists and groups meet ----
    // The master header lies between the list and the band that prints with each of its records:
    // it heads the list.
    {"AHeaderBetweenAListAndItsSecondBandPrintsBeforeTheFirstRecord",
     [](TBandLayoutTest& t) {
         t.Rows(2);
         Band(t, btMasterData, 100, 20, "[SNome]");
         Band(t, btMasterHeader, 130, 20, "MH");
         t.AddBand(btMasterData, 160, 20);
         Text(t, 160, "row2 [SNome]");
         Band(t, btReportFooter, 200, 20, "RF");
     },
     "MH@38, r1@58, row2 r1@78, r2@98, row2 r2@118, RF@138"},
    // The same in a chain of lists: the header heads list B and shows B's first record.
    {"AHeaderBetweenTheLastListAndItsSecondBandHeadsThatList",
     [](TBandLayoutTest& t) {
         t.MakeDataSet("dsA", t.MakeTable("A", {"SNome"}, {{"a1"}, {"a2"}}));
         t.MakeDataSet("dsB", t.MakeTable("B", {"SNome"}, {{"b1"}, {"b2"}}));
         Band(t, btMasterData, 60, 20, "A:[SNome]", 0, "dsA");
         Band(t, btMasterData, 100, 20, "B:[SNome]", 0, "dsB");
         Band(t, btMasterHeader, 130, 20, "HB [SNome]");
         t.AddBand(btMasterData, 160, 20);
         Text(t, 160, "bis [SNome]");
     },
     "A:a1@38, A:a2@58, HB b1@78, B:b1@98, bis b1@118, B:b2@138, bis b2@158"},
    // Page 1 ends with list B's first record, page 2 holds B alone: each page's footers total
    // the list printed last above them.
    {"PageAndColumnFootersTotalTheListPrintedAboveThem",
     [](TBandLayoutTest& t) {
         t.Page->Margins[3] = 900;
         t.MakeDataSet("dsA", t.MakeTable("A", {"SNome", "V"}, {{"a1", 1}, {"a2", 2}}));
         t.MakeDataSet("dsB", t.MakeTable("B", {"SNome", "V"}, {{"b1", 10}, {"b2", 20}, {"b3", 30}}));
         Band(t, btMasterData, 60, 40, "[SNome]", 0, "dsA");
         Band(t, btMasterData, 120, 40, "[SNome]", 0, "dsB");
         Band(t, btColumnFooter, 300, 20, "CF S=[SUM(V)]");
         Band(t, btPageFooter, 1000, 20, "PF S=[SUM(V)]");
     },
     "a1@38, a2@78, b1@118, CF S=10@158, PF S=10@202 | b2@38, b3@78, CF S=60@118, PF S=60@202"},
    // List B's filler rows stop above B's own footer (200 high) and its group's, not A's.
    {"FillerRowsOfAGroupedSecondListKeepRoomForItsOwnFooters",
     [](TBandLayoutTest& t) {
         t.MakeDataSet("dsA", t.MakeTable("A", {"SNome", "V"}, {{"a1", 1}, {"a2", 2}}));
         t.MakeDataSet("dsB", t.MakeTable("B", {"SNome", "V", "G"}, {{"b1", 10, 1}, {"b2", 20, 1}, {"b3", 30, 2}}));
         Band(t, btMasterData, 60, 20, "A:[SNome]", 0, "dsA");
         Band(t, btMasterFooter, 90, 20, "FA");
         Band(t, btGroupHeader, 115, 20, "GH [G]", 0, "G");
         Band(t, btMasterData, 140, 20, "B:[SNome]", boFillWithEmptyRows, "dsB");
         Band(t, btMasterFooter, 170, 200, "MF B S=[SUM(V)]");
         Band(t, btGroupFooter, 380, 20, "GF [G]");
     },
     "A:a1@38, A:a2@58, FA@78, GH 1@98, B:b1@118, B:b2@138, MF B S=30@838, GF 1@1038 | GH 2@38, B:b3@58, "
     "MF B S=30@838, GF 2@1038"},
    {"FillerRowsOfTheSecondListKeepRoomForItsOwnFooter",
     [](TBandLayoutTest& t) {
         t.MakeDataSet("dsA", t.MakeTable("A", {"SNome", "V"}, {{"a1", 1}, {"a2", 2}}));
         t.MakeDataSet("dsB", t.MakeTable("B", {"SNome", "V"}, {{"b1", 10}, {"b2", 20}, {"b3", 30}}));
         Band(t, btMasterData, 60, 20, "A:[SNome]", 0, "dsA");
         Band(t, btMasterFooter, 90, 20, "FA");
         Band(t, btMasterData, 140, 20, "B:[SNome]", boFillWithEmptyRows, "dsB");
         Band(t, btMasterFooter, 170, 200, "MF B S=[SUM(V)]");
     },
     "A:a1@38, A:a2@58, FA@78, B:b1@98, B:b2@118, B:b3@138, MF B S=60@858"},
    // m1 closes group 1: its details' filler rows keep room for the master and group footers the
    // break prints; m2, the last record, keeps room for them too.
    {"FillerRowsOfADetailKeepRoomForTheFootersOfTheGroupItsMasterCloses",
     [](TBandLayoutTest& t) {
         t.MakeDataSet("dsM", t.MakeTable("M", {"Id", "SM", "G", "V"}, {{1, "m1", 1, 1}, {2, "m2", 2, 2}}));
         auto* ds = t.MakeDataSet("dsD", t.MakeTable("D", {"MId", "SD"}, {{1, "d11"}, {1, "d12"}, {2, "d21"}}));
         ds->Filter = QStringLiteral("MId = M.Id");
         ds->Filtered = true;
         Band(t, btGroupHeader, 40, 20, "GH [G]", 0, "G");
         Band(t, btMasterData, 100, 20, "[SM]", 0, "dsM");
         Band(t, btDetailData, 130, 20, "[SD]", boFillWithEmptyRows, "dsD");
         Band(t, btMasterFooter, 170, 20, "MF S=[SUM(V)]");
         Band(t, btGroupFooter, 200, 20, "GF [G]");
     },
     "GH 1@38, m1@58, d11@78, d12@98, MF S=1@1018, GF 1@1038 | GH 2@38, m2@58, d21@78, MF S=2@1018, GF 2@1038"},
    // m2 has no detail and prints nothing: m1's details are the last, and the master footer
    // follows their filler rows on page 1.
    {"FillerRowsOfADetailKeepRoomForTheMasterFooterWhenNoLaterMasterPrints",
     [](TBandLayoutTest& t) {
         t.MakeDataSet("dsM", t.MakeTable("M", {"Id", "SM", "V"}, {{1, "m1", 1}, {2, "m2", 2}}));
         auto* ds = t.MakeDataSet("dsD", t.MakeTable("D", {"MId", "SD"}, {{1, "d11"}}));
         ds->Filter = QStringLiteral("MId = M.Id");
         ds->Filtered = true;
         Band(t, btMasterData, 100, 20, "[SM]", 0, "dsM");
         Band(t, btDetailData, 130, 20, "[SD]", boFillWithEmptyRows, "dsD");
         Band(t, btMasterFooter, 170, 20, "MF S=[SUM(V)]");
     },
     "m1@38, d11@58, MF S=3@1038"},
    // r1 prints nothing (its detail is empty) and closes group 1: the master header waiting for
    // a first record prints there, as group 2's break prints it, once under each group's header.
    {"AMasterHeaderWaitingAtAGroupBreakPrintsOnceInEachGroup",
     [](TBandLayoutTest& t) { GroupsOfMastersLeftOut(t, 2, {{2, "d1"}}, false); },
     "GH 1@38, MH@58, GH 2@78, MH@98, r2@118, d1@138"},
    // Groups 1 and 3 print no record: every group shows its header and footers alike.
    {"AGroupThatPrintsNoRecordShowsTheMasterHeaderAboveTheMasterFooterFirstOrLater",
     [](TBandLayoutTest& t) { GroupsOfMastersLeftOut(t, 3, {{2, "d1"}}); },
     "GH 1@38, MH@58, MF@78, GF 1@98, GH 2@118, MH@138, r2@158, d1@178, MF@198, GF 2@218, GH 3@238, MH@258, MF@278, "
     "GF 3@298"},
    {"ALaterGroupThatPrintsNoRecordShowsTheMasterHeaderAboveTheMasterFooter",
     [](TBandLayoutTest& t) { GroupsOfMastersLeftOut(t, 2, {{1, "d1"}}); },
     "GH 1@38, MH@58, r1@78, d1@98, MF@118, GF 1@138, GH 2@158, MH@178, MF@198, GF 2@218"},
    // One record per page, each under its group's header.
    {"ANewPageAfterEachRecordComesBeforeTheNextGroupsHeader",
     [](TBandLayoutTest& t) {
         t.Rows(2, {1, 2});
         Band(t, btGroupHeader, 40, 20, "GH [G]", 0, "G");
         Band(t, btMasterData, 100, 20, "[SNome]", boForceNewPage);
         Band(t, btGroupFooter, 140, 20, "GF [G]");
     },
     "GH 1@38, r1@58, GF 1@78 | GH 2@38, r2@58, GF 2@78"},
    {"ANewPageAfterEachRecordWithoutGroupsLeavesTheFooterWithTheLast",
     [](TBandLayoutTest& t) {
         t.Rows(2);
         Band(t, btMasterHeader, 60, 20, "MH");
         Band(t, btMasterData, 100, 20, "[SNome]", boForceNewPage);
         Band(t, btMasterFooter, 140, 20, "MF");
     },
     "MH@38, r1@58 | r2@38, MF@58"},

    // ---- stretched objects ----
    // The left text grows by 29 (3 lines), the right one by 14 (2 lines). The wide object under
    // both is pushed although its edges lie outside them; the one whose edges lie inside both is
    // pushed by the larger growth, not by the sum.
    {"AnObjectUnderGrownTextsIsPushedByTheLargestGrowth",
     [](TBandLayoutTest& t) {
         t.Rows(1);
         t.AddBand(btMasterData, 100, 45, "dsRighe", boStretched);
         t.AddMemo(50, 100, 100, 18, "[SNome]\r\nb\r\nc")->Flags = flStretched;
         t.AddMemo(200, 100, 100, 18, "d\r\ne")->Flags = flStretched;
         t.AddMemo(20, 120, 400, 18, "largo");
         t.AddMemo(120, 125, 120, 18, "mezzo");
         Band(t, btMasterFooter, 200, 20, "Fine");
     },
     "r1@38, b@53, c@68, d@38, e@53, largo@87, mezzo@92, Fine@110"},
};

TEST_P(TBandLayoutTest, PrintsTheLayoutOfItsRow)
{
    GetParam().Build(*this);
    Prepare();
    EXPECT_EQ(Layout(), QString::fromUtf8(GetParam().Pages));
}

INSTANTIATE_TEST_SUITE_P(Layouts, TBandLayoutTest, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<LayoutCase>& info) { return std::string(info.param.Name); });

} // namespace

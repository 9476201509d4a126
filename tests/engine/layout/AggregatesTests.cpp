// Running aggregates and the statistic functions: prepared end to end and read back from the
// pages, and the stores driven directly where a whole report would hide the rule.

#include "LayoutFixture.h"

#include "engine/layout/Aggregates.h"
#include "engine/expr/Expr.h"
#include "engine/Preparation.h"

using namespace LayoutTest;

namespace {

// Extends the layout fixture with a three-record table and a shortcut to the engine's preparation
// error text.
class TAggregatesTest : public TLayoutTest {
protected:
    // Records with V = 10, 20, 30 (and G = 1, 1, 2) on a master data band.
    void MakeValues()
    {
        MakeDataSet("dsRighe", MakeTable("Righe", {"G", "V"}, {{1, 10}, {1, 20}, {2, 30}}));
    }
    QString PreparationText() const { return Engine().PreparationError; }
};

// Every recorded preparation error starts with this line, followed by the detail, object, band and
// page lines.
const QString kErrorStart = QStringLiteral("Si è verificato un errore durante la fase di preparazione\n");

} // namespace

// Each data row's aggregates already include that row, so the second record shows SUM 30, AVG 15
// and COUNT 2. In the report footer, spaces inside the parentheses and the table-qualified name
// Righe.V reach the same total and count.
TEST_F(TAggregatesTest, RunningValuesIncludeTheRecordBeingPrinted)
{
    MakeValues();
    AddBand(btMasterData, 100, 20, "dsRighe");
    AddMemo(50, 100, 300, 18, "[V]: [SUM(V)] [AVG(V)] [MIN(V)] [MAX(V)] [COUNT()]");
    AddBand(btMasterFooter, 140, 20);
    AddMemo(50, 140, 300, 18, "Totale [SUM(V)] [AVG(V)] [MIN(V)] [MAX(V)] [COUNT()]");
    AddBand(btReportFooter, 180, 20);
    AddMemo(50, 180, 300, 18, "Report [SUM( V )] [COUNT(Righe.V)]");
    Prepare();
    EXPECT_EQ(Texts(0), (QStringList{"10: 10 10 10 10 1", "20: 30 15 10 20 2", "30: 60 20 10 30 3",
                                     "Totale 60 20 10 30 3", "Report 60 3"}));
}

// The IF gives an empty text for 20 and 30, which counts as 0. So SUM is 10 + 0 + 0, MIN drops to
// 0 and MAX stays 10.
TEST_F(TAggregatesTest, AnEmptyTextCountsAsZero)
{
    MakeValues();
    AddBand(btMasterData, 100, 20, "dsRighe");
    AddMemo(50, 100, 300, 18, "[V]");
    AddBand(btMasterFooter, 140, 20);
    AddMemo(50, 140, 300, 18, "[SUM(IF(V > 15, '', V))] [MIN(IF(V > 15, '', V))] [MAX(IF(V > 15, '', V))]");
    Prepare();
    EXPECT_EQ(Texts(0).last(), "10 0 10");
}

// The two objects share the argument Uno() but keep separate sums, so each record prints its count
// once per object. The counter shows the shared argument runs three times, not six.
TEST_F(TAggregatesTest, OneArgumentForSeveralObjectsIsEvaluatedOncePerRecord)
{
    MakeValues();
    int calls = 0;
    Report->OnUserFunction = [&](const QString& name, const Variant&, const Variant&, const Variant&, Variant& value) {
        if (name.compare("Uno", Qt::CaseInsensitive) == 0) {
            ++calls;
            value = Variant(int32_t(1));
        }
    };
    AddBand(btMasterData, 100, 20, "dsRighe");
    AddMemo(50, 100, 100, 18, "[SUM(Uno())]");
    AddMemo(200, 100, 100, 18, "b[SUM(Uno())]");
    Prepare();
    EXPECT_EQ(Texts(0), (QStringList{"1", "b1", "2", "b2", "3", "b3"}));
    EXPECT_EQ(calls, 3) << "the scan registers without evaluating; each record evaluates once";
}

// SA is the outer group and G the inner. When G goes from 1 to 2, only the inner level restarts:
// record 30 shows SUM 30 and COUNT 1, while FO at the outer level reaches 60. When SA changes to y
// both levels restart, and the report footer's SUM reads 40, not 100.
TEST_F(TAggregatesTest, GroupBreaksResetTheirLevelAndTheLevelsInside)
{
    MakeDataSet("dsRighe", MakeTable("Righe", {"SA", "G", "V"}, {{"x", 1, 10}, {"x", 1, 20}, {"x", 2, 30}, {"y", 3, 40}}));
    AddBand(btGroupHeader, 40, 20, "SA");
    AddMemo(50, 40, 200, 18, "O [SA]");
    AddBand(btGroupHeader, 70, 20, "G");
    AddMemo(50, 70, 200, 18, "I [G]");
    AddBand(btMasterData, 100, 20, "dsRighe");
    AddMemo(50, 100, 200, 18, "[V] [SUM(V)] [COUNT()]");
    AddBand(btGroupFooter, 140, 20);
    AddMemo(50, 140, 200, 18, "FI [SUM(V)] [COUNT()]");
    AddBand(btGroupFooter, 170, 20);
    AddMemo(50, 170, 200, 18, "FO [SUM(V)]");
    AddBand(btReportFooter, 220, 20);
    AddMemo(50, 220, 200, 18, "Report [SUM(V)]");
    Prepare();
    EXPECT_EQ(Texts(0), (QStringList{"O x", "I 1", "10 10 1", "20 30 2", "FI 30 2", "I 2", "30 30 1", "FI 30 1",
                                     "FO 60", "O y", "I 3", "40 40 1", "FI 40 1", "FO 40", "Report 40"}));
}

// Each row adds a band at y 500 holding one faulty object named Errato and prepares the whole
// report. The recorded failure must name that object, its band and page 1. Row 2 differs from the
// valid COUNT(Righe.V) of the first test only by the space after the parenthesis.
TEST_F(TAggregatesTest, TheStatisticFunctionsRecordTheirErrors)
{
    MakeValues();
    AddBand(btMasterData, 100, 20, "dsRighe");
    AddMemo(50, 100, 200, 18, "[V]");
    // Each row: the band and text of the object in error; the detail and band line recorded;
    // whether pages were generated before the error.
    struct Row {
        int Band;
        const char* Text;
        const char* Detail;
        const char* BandName;
    };
    const Row rows[] = {
        /* 0 */ {btPageHeader, "[SUM(V)]", "Non è possibile inserire in una banda non abilitata la funzione statistica : SUM",
                 "Instestazione pagina"},
        /* 1 */ {btReportTitle, "[COUNT()]", "Non è possibile inserire in una banda non abilitata la funzione statistica : COUNT",
                 "Titolo report"},
        /* 2 */ {btReportFooter, "[COUNT( Righe.V)]", "Formato parametri non valido nella funzione : COUNT", "Piè di pagina report"},
        /* 3 */ {btReportFooter, "[SUM(V, 2)]", "E' stato inserito un numero di parametri errato per la funzione : SUM",
                 "Piè di pagina report"},
        /* 4 */ {btReportFooter, "[MAX()]", "E' stato inserito un numero di parametri errato per la funzione : MAX",
                 "Piè di pagina report"},
    };
    for (size_t i = 0; i < std::size(rows); ++i) {
        TnbBandView* band = AddBand(rows[i].Band, 500, 20);
        TnbMemoView* memo = AddMemo(50, 500, 200, 18, QString::fromUtf8(rows[i].Text), "Errato");
        Report->PrepareReport();
        EXPECT_TRUE(Engine().PreparationFailed) << "row " << i;
        EXPECT_EQ(PreparationText(), kErrorStart + QString::fromUtf8(rows[i].Detail) + "\nOggetto: Errato\nBanda: " +
                                         QString::fromUtf8(rows[i].BandName) + "\nPagina: 1")
            << "row " << i;
        EXPECT_EQ(PageCount(), 0) << "row " << i << ": the scan found it before any page";
        // The band and memo were appended last, so two pops take them off the page before they are
        // deleted. That leaves only the valid data band for the next row.
        Page->Objects.pop_back();
        Page->Objects.pop_back();
        delete memo;
        delete band;
    }
}

// A key is the function name, the expression in parentheses, the object name, character 6 and the
// level as a character; the expression may itself hold a parenthesis. The store keeps keys sorted
// ignoring case. MAX lands at 0, SUM after it at 1, and AVG before both at 0. A MAX key differing
// only in case returns the existing index 1 and keeps its start value of -1e200.
TEST_F(TAggregatesTest, KeysTakeTheirPartsApartAndSortIgnoringCase)
{
    const QString key = AggregateKey("SUM", "a)b", "Memo12", 3);
    EXPECT_EQ(key, QString("SUM(a)b)Memo12") + QChar(6) + QChar(3));
    TnbAggregateStore store;
    EXPECT_EQ(store.Add(AggregateKey("MAX", "V", "memo1", 0), AggregateStart(afMax)), 0);
    EXPECT_EQ(store.Add(key, AggregateStart(afSum)), 1);
    EXPECT_EQ(store.Add(AggregateKey("AVG", "V", "Memo1", 0), AggregateStart(afAvg)), 0);
    EXPECT_EQ(store.Add(AggregateKey("MAX", "v", "MEMO1", 0), Variant(int32_t(5))), 1) << "present: unchanged";
    EXPECT_EQ(store.Add("SUM(V", Variant()), -1) << "not a key";
    ASSERT_EQ(store.Count(), 3);
    EXPECT_EQ(store[0].Function, afAvg);
    EXPECT_EQ(store[1].Value, Variant(-1e200));
    EXPECT_EQ(store[2].Expression, "a)b");
    EXPECT_EQ(store[2].ObjectName, "Memo12");
    EXPECT_EQ(store[2].Level, 3);
    // Find ignores case in the expression and object name but requires the same level.
    EXPECT_NE(store.Find(afSum, "A)B", "memo12", 3), nullptr);
    EXPECT_EQ(store.Find(afSum, "a)b", "Memo12", 0), nullptr) << "another level";
    // MIN starts at 1e200 and MAX at -1e200, while SUM starts at Integer 0.
    EXPECT_EQ(AggregateStart(afMin), Variant(1e200));
    EXPECT_EQ(AggregateStart(afSum), Variant(int32_t(0)));
}

TEST_F(TAggregatesTest, ResetsGoByLevelAndTheCountingPassNeitherResetsNorAccumulates)
{
    auto* table = MakeTable("Righe", {"V"}, {{10}, {20}});
    TnbDBDataSet* ds = MakeDataSet("dsRighe", table);
    // A band is assembled by hand, with A and C at level 0 and B at level 1, and aggregated over
    // two records, 10 and 20. Values print in key order AVG, SUM A, SUM B.
    TnbBand band(btMasterData, Page);
    band.Aggregates.Add(AggregateKey("SUM", "V", "A", 0), AggregateStart(afSum));
    band.Aggregates.Add(AggregateKey("SUM", "V", "B", 1), AggregateStart(afSum));
    band.Aggregates.Add(AggregateKey("AVG", "V", "C", 0), AggregateStart(afAvg));
    // Bare names in the expressions are the band's own dataset's, through its band object.
    TnbBandView* view = AddBand(btMasterData, 100, 20, "dsRighe");
    band.View = view;
    Engine().ActiveReport = Report;
    Engine().ActivePage = Page;
    Page->Bands[btMasterData] = &band;
    ds->BeginRun();
    band.DataSet = ds;
    auto values = [&band] {
        QStringList texts;
        for (int i = 0; i < band.Aggregates.Count(); ++i)
            texts << band.Aggregates[i].Value.ToText();
        return texts.join(' ');
    };
    ds->First();
    UpdateAggregates(band, dsoFirst);
    ds->Next();
    UpdateAggregates(band, dsoNext);
    EXPECT_EQ(values(), "15 30 30"); // AVG(C), SUM(A), SUM(B)
    EXPECT_EQ(band.RecordsAggregated, 2);
    // Resetting level 0 clears A and C but not B, and Resets counts the two entries cleared.
    ResetAggregates(band, 0);
    EXPECT_EQ(values(), "0 0 30") << "level 1 keeps its value";
    EXPECT_EQ(band.Resets, 2);
    // ... and its count: what COUNT() shows, and what an AVG of the level weighs its mean by.
    EXPECT_EQ(RecordsOfLevel(band, 0), 0);
    EXPECT_EQ(RecordsOfLevel(band, 1), 2);

    // With drawing suppressed, neither UpdateAggregates nor ResetAggregates changes a value or the
    // reset count.
    Engine().SuppressDrawing = true;
    ds->First();
    UpdateAggregates(band, dsoFirst);
    ResetAggregates(band, 1);
    EXPECT_EQ(values(), "0 0 30");
    EXPECT_EQ(band.Resets, 2);
    Engine().SuppressDrawing = false;

    // At the end of the data nothing is folded in.
    ds->Next();
    ds->Next();
    ASSERT_TRUE(ds->Eof());
    // With the dataset past its last record, accumulating folds nothing in and RecordsAggregated
    // reads 0.
    AccumulateAggregates(band);
    EXPECT_EQ(band.RecordsAggregated, 0);
    // The band is a local object, so its dataset link, the page's pointer to it and its view link
    // are cleared before it goes out of scope.
    band.DataSet = nullptr;
    ds->EndRun();
    Page->Bands[btMasterData] = nullptr;
    band.View = nullptr;
}

TEST_F(TAggregatesTest, TableCellsInAFooterBandRegisterColumnAggregates)
{
    MakeValues();
    // The footer strip spans x 600 to 720 over the whole height, so both cells at x 610 fall
    // inside it.
    TnbBandView* strip = AddBand(btTableFooter, 0, 1000);
    strip->X = 600;
    strip->DX = 120;
    AddBand(btMasterData, 100, 20, "dsRighe");
    TnbMemoView* rowCell = AddMemo(610, 100, 100, 18, "[SUM(V)]", "Riga");
    AddBand(btReportFooter, 300, 20);
    TnbMemoView* footerCell = AddMemo(610, 300, 100, 18, "[SUM(V)]", "Totale");
    Engine().ActiveReport = Report;
    Engine().RunningReport = Report;
    Engine().EngineMode = 1;
    // Only the preparation scan runs here. It gives the report-footer cell a table aggregate held
    // by the table data band, and leaves the data-band cell's SUM among that band's ordinary
    // aggregates.
    Page->BeginPreparation();
    ASSERT_FALSE(Engine().PreparationFailed) << PreparationText().toStdString();
    const TnbBand* table = Page->Bands[btTableData];
    EXPECT_EQ(footerCell->HasTableAggregate, 1);
    EXPECT_EQ(rowCell->HasTableAggregate, 0);
    ASSERT_EQ(table->TableAggregates.Count(), 1);
    EXPECT_EQ(table->TableAggregates[0].ObjectName, "Totale");
    ASSERT_EQ(table->Aggregates.Count(), 1) << "the strip's cell outside footers keeps an ordinary key";
    EXPECT_EQ(table->Aggregates[0].ObjectName, "Riga");
    Page->EndPreparation();
}

TEST_F(TAggregatesTest, TableColumnsAccumulateEachMasterRowAndTheFooterCombinesThem)
{
    auto* rows = MakeTable("Righe", {"V"}, {{1}, {2}});
    TnbDBDataSet* masterData = MakeDataSet("dsRighe", rows);
    auto* columns = MakeTable("Colonne", {"C"}, {{100}, {200}, {300}});
    TnbDBDataSet* columnData = MakeDataSet("dsColonne", columns);
    TnbBand* master = new TnbBand(btMasterData, Page);
    TnbBand* table = new TnbBand(btTableData, Page);
    Page->Bands[btMasterData] = master;
    Page->Bands[btTableData] = table;
    table->View = AddBand(btTableData, 0, 500, "dsColonne");
    table->View->X = 400;
    table->View->DX = 80;
    table->X = 400;
    table->Width = 80;
    // The table band, at x 400 and 80 wide, keeps one AVG key at level -1 for a column value times
    // the master's V.
    table->TableAggregates.Add(AggregateKey("AVG", "C * Righe.V", "Cella", -1));
    Engine().ActiveReport = Report;
    Engine().ActivePage = Page;
    masterData->BeginRun();
    columnData->BeginRun();
    master->DataSet = masterData;
    table->DataSet = columnData;

    // Two master rows, each walking the three columns as a cross-table row would.
    Engine().ActiveBand = master;
    // Each master record restarts the column dataset and walks its three records, first with
    // dsoFirst and then twice with dsoNext. Each column thus collects one value per master record:
    // 100 and 200, then 200 and 400, then 300 and 600.
    for (masterData->First(); !masterData->Eof(); masterData->Next()) {
        columnData->First();
        UpdateAggregates(*table, dsoFirst);
        for (int c = 1; c < 3; ++c) {
            columnData->Next();
            UpdateAggregates(*table, dsoNext);
        }
    }
    EXPECT_EQ(table->MaxRecords, 3);
    const TnbTableAggregate& avg = table->TableAggregates[0];
    ASSERT_EQ(avg.Values.size(), 3u);
    // Column means over the rows: (100 + 200) / 2, (200 + 400) / 2, (300 + 600) / 2.
    EXPECT_EQ(avg.Values[0].ToFloat(), 150.0);
    EXPECT_EQ(avg.Values[2].ToFloat(), 450.0);

    // A cell of the table footer strip inside a footer band combines the columns; a cell of the
    // data strip reads the column being drawn.
    TnbMemoView* cell = AddMemo(410, 900, 60, 18, "", "Cella");
    cell->DesignX = 410;
    cell->DX = 60;
    Engine().ActiveView = cell;
    cell->HasTableAggregate = 1;
    // The cell lies within the table band's x range. With HasTableAggregate set, the footer value
    // combines the columns into 300, which is both the mean of the column means 150, 300 and 450
    // and the mean of all six products.
    EXPECT_EQ(EvaluateExpression("AVG(C * Righe.V)").ToFloat(), 300.0);
    cell->HasTableAggregate = 0;
    // Without the flag the cell reads one column, chosen by CrossColumn counted from 1: column 2
    // gives 300 and column 3 gives 450.
    Engine().CrossColumn = 2;
    EXPECT_EQ(EvaluateExpression("AVG(C * Righe.V)").ToFloat(), 300.0);
    Engine().CrossColumn = 3;
    EXPECT_EQ(EvaluateExpression("AVG(C * Righe.V)").ToFloat(), 450.0);
    // After these reads LastAggregateBand holds the table band.
    EXPECT_EQ(Engine().LastAggregateBand, table);

    Engine().ActiveView = nullptr;
    master->DataSet = nullptr;
    table->DataSet = nullptr;
    masterData->EndRun();
    columnData->EndRun();
}

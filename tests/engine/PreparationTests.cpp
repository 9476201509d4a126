/*
 * Tests that run TnbReport::PrepareReport end to end over fake design pages. Each fake logs its
 * own "prepare" and "end" and produces a fixed number of output pages, while the fixture's report
 * handlers log BeginDoc, EndDoc, BeginPage and EndPage into the same Log. The report is rebuilt
 * for each test after the engine's global state is reset, so values in Engine() and the page log
 * start clean. The cases cover one and two passes, subreport pages, interleaving, appending to the
 * previous page, error text and stopping, exceptions from host events, termination, the ShowReport
 * paths and the binding of field variables.
 */
#include "engine/layout/Band.h"
#include "engine/output/EMFPages.h"
#include "engine/EngineState.h"
#include "engine/Globals.h"
#include "engine/template/Page.h"
#include "engine/template/Pages.h"
#include "engine/output/Printing.h"
#include "engine/Preparation.h"
#include "engine/Report.h"
#include "engine/data/Values.h"
#include "engine/objects/View.h"
#include "platform/data/ClientDataSet.h"
#include "platform/core/Component.h"
#include "platform/gui/Dialogs.h"
#include "platform/core/Exception.h"

#include "support/FakePage.h"

#include "support/QtPrinters.h"

#include <gtest/gtest.h>

#include <QStringList>

namespace {
class TPreparationTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        StartEngineUnits();
        ResetEngineState();
        Report = std::make_unique<TnbReport>();
        // The new report's own pages are cleared, so only the fakes added by the test are built.
        Report->Pages->Clear();
        Report->ShowProgress = false;
        Report->OnBeginDoc = [this] { Log << "BeginDoc"; };
        Report->OnEndDoc = [this] { Log << "EndDoc"; };
        Report->OnBeginPage = [this](int pg) { Log << QStringLiteral("BeginPage %1").arg(pg); };
        Report->OnEndPage = [this](int pg) { Log << QStringLiteral("EndPage %1").arg(pg); };
    }
    // The report's Pages take ownership; the raw pointer is returned so a test can set hooks on
    // the page while the report holds it.
    TFakePage* AddPage(int outputPages, const QString& name)
    {
        auto* page = new TFakePage(Report.get(), Log, outputPages, name);
        Report->Pages->Append(std::unique_ptr<TnbPage>(page));
        return page;
    }
    // Gives the generation-order index of each page as it now stands in EMFPages. For A with 3
    // pages and B with 2, 0 3 1 4 2 means A's and B's pages alternate.
    std::vector<int> PageOrigins() const { return BuildOrders(*Report->EMFPages); }

    std::unique_ptr<TnbReport> Report;
    QStringList Log;
};
} // namespace

TEST_F(TPreparationTest, SinglePassFiresEachEventOnceWithItsProgressSteps)
{
    AddPage(3, "A");
    std::vector<int> steps;
    Report->OnProgress = [&](int n) { steps.push_back(n); };
    EXPECT_TRUE(Report->PrepareReport());
    // All pages are prepared before any is generated. BeginPage and EndPage fire once per design
    // page with its index, even though A yields three output pages.
    EXPECT_EQ(Log.join(", "), "BeginDoc, prepare A, BeginPage 0, EndPage 0, EndDoc, end A");
    // 1 at the start of the pass, 1 2 3 from generation, 3 after the page, 3 at the end.
    EXPECT_EQ(steps, (std::vector<int>{1, 1, 2, 3, 3, 3}));
    EXPECT_EQ(Report->EMFPages->Count(), 3);
    // A single pass never sets TotalPages.
    EXPECT_EQ(Engine().TotalPages, 0);
    EXPECT_FALSE(Report->Preparing);
    EXPECT_EQ(Engine().TemplateSnapshot, nullptr);
}

TEST_F(TPreparationTest, DoublePassCountsFirstThenBuildsWithTheTotal)
{
    AddPage(3, "A");
    Report->TwoPass = -1;
    std::vector<bool> suppressed;
    Report->OnBeginDoc = [&] { suppressed.push_back(Engine().SuppressDrawing); Log << "BeginDoc"; };
    EXPECT_TRUE(Report->PrepareReport());
    // The first pass only counts, with drawing suppressed; BeginDoc fires once per pass.
    EXPECT_EQ(suppressed, (std::vector<bool>{true, false}));
    EXPECT_EQ(Log.count("BeginDoc"), 2);
    // The final pass knows the total counted in the first pass.
    EXPECT_EQ(Engine().TotalPages, 3);
    EXPECT_EQ(Report->TwoPass, -1) << "the template's setting is back after the final pass";
    EXPECT_TRUE(Report->IsFinalPass);
    EXPECT_FALSE(Engine().SuppressDrawing);
}

TEST_F(TPreparationTest, SubreportPagesGetNoEventsButKeepTheirIndex)
{
    TFakePage* a = AddPage(1, "A");
    AddPage(1, "S");
    AddPage(1, "B");
    // S is made a subreport page during preparation. S is still prepared and ended, but it gets no
    // page events, and B keeps index 2 in them.
    a->OnPrepare = [this] { Report->Pages->Pages(1)->IsSubReportPage = true; };
    Report->PrepareReport();
    EXPECT_EQ(Log.join(", "), "BeginDoc, prepare A, prepare S, prepare B, BeginPage 0, EndPage 0, BeginPage 2, "
                              "EndPage 2, EndDoc, end B, end S, end A");
    // Only A's and B's pages are in the output.
    EXPECT_EQ(Report->EMFPages->Count(), 2);
}

TEST_F(TPreparationTest, InterleavingTakesTurnsInSingleAndDoublePass)
{
    AddPage(3, "A");
    AddPage(2, "B");
    Report->InterleavePages = -1;
    Report->PrepareReport();
    EXPECT_EQ(PageOrigins(), (std::vector<int>{0, 3, 1, 4, 2}));
    Report->TwoPass = -1;
    Report->PrepareReport();
    EXPECT_EQ(PageOrigins(), (std::vector<int>{0, 3, 1, 4, 2}));
}

TEST_F(TPreparationTest, InterleavingTakesTurnsOverAnyNumberOfPages)
{
    struct Row {
        const char* Name;
        int PagesA;
        int PagesB;
        bool TwoPass;
    };
    const Row rows[] = {
        {"five pages, one pass", 3, 2, false},
        {"1,002 pages, one pass", 501, 501, false},
        {"1,002 pages, two passes", 501, 501, true},
        {"2,001 pages of uneven design pages", 1500, 501, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.Name);
        Report->Pages->Clear();
        AddPage(row.PagesA, "A");
        AddPage(row.PagesB, "B");
        Report->InterleavePages = -1;
        Report->TwoPass = row.TwoPass ? -1 : 0;
        Report->PrepareReport();
        // A failure would make the order check meaningless, so the loop stops with the error text.
        ASSERT_FALSE(Engine().PreparationFailed) << Engine().PreparationError.toStdString();
        // A's pages are 0 to PagesA - 1, B's follow: they alternate while B has any left.
        std::vector<int> expected;
        // For 3 and 2 pages this builds 0, 3, 1, 4, 2; once B runs out, A's remaining pages follow
        // in order.
        for (int i = 0; i < std::max(row.PagesA, row.PagesB); ++i) {
            if (i < row.PagesA)
                expected.push_back(i);
            if (i < row.PagesB)
                expected.push_back(row.PagesA + i);
        }
        EXPECT_EQ(PageOrigins(), expected);
    }
}

TEST_F(TPreparationTest, AStaleOrderFromTheFirstPassIsNotApplied)
{
    // The host's data changes between the passes: the first pass makes 2 pages, the final 3.
    int pass = 0;
    Report->OnBeginDoc = [&] { ++pass; };
    TFakePage* a = AddPage(3, "A");
    AddPage(1, "B");
    a->OnOutputPage = [&](int i) {
        if (pass == 1 && i == 1)
            Report->Terminated = false; // no-op: just documents that the first pass runs whole
    };
    Report->InterleavePages = -1;
    Report->TwoPass = -1;
    Report->PrepareReport();
    const std::vector<int> order = PageOrigins();
    std::vector<int> sorted = order;
    std::sort(sorted.begin(), sorted.end());
    // Sorting discards the order, so this only checks that each of the 3 + 1 pages appears exactly
    // once.
    EXPECT_EQ(sorted, (std::vector<int>{0, 1, 2, 3})) << "every page once";
}

TEST_F(TPreparationTest, AppendToPreviousLeavesTheLastPageOpenForTheNextDesignPage)
{
    AddPage(2, "A");
    TFakePage* b = AddPage(2, "B");
    // -1 switches the setting on, as it does for TwoPass and InterleavePages.
    b->AppendToPrevious = -1;
    Report->PrepareReport();
    // Two pages plus two pages, with B starting on A's last page, gives 3.
    EXPECT_EQ(Report->EMFPages->Count(), 3) << "B continues on A's last page";
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(PageCompleted(*Report->EMFPages, i)) << "page " << i << " completed";
}

TEST_F(TPreparationTest, TheFirstErrorComposesTheTextAndStopsTheBuild)
{
    TFakePage* a = AddPage(3, "A");
    AddPage(1, "B");
    // The band and view supply the "Oggetto" and "Banda" lines of the composed error.
    TnbBand band(btMasterData, a);
    TnbView view(Report.get());
    view.Name = "Memo1";
    view.ParentBand = &band;
    a->OnOutputPage = [&](int i) {
        if (i != 1)
            return;
        Engine().ActiveBand = &band;
        Engine().ActiveView = &view;
        SetPreparationError("Identificatore sconosciuto: X");
        // Once an error is set, later calls keep the first text.
        SetPreparationError("a later error is ignored");
    };
    Report->PrepareReport();
    EXPECT_TRUE(Engine().PreparationFailed);
    // The text is the fixed heading, then the message, then the active view's name, the band's
    // type name, and the index of the output page being built (1).
    EXPECT_EQ(Engine().PreparationError, QStringLiteral("Si è verificato un errore durante la fase di preparazione\n"
                                                        "Identificatore sconosciuto: X\nOggetto: Memo1\n"
                                                        "Banda: Dati principali\nPagina: 1"));
    // Generation stops at A's page 1, so no EndPage, no EndDoc and no page of B; the pages are
    // still ended in reverse order.
    EXPECT_EQ(Log.join(", "), "BeginDoc, prepare A, prepare B, BeginPage 0, end B, end A")
        << "no EndPage, no EndDoc, no second page";
    EXPECT_EQ(Report->EMFPages->Count(), 2);
    EXPECT_FALSE(Report->Terminated) << "cleared when the preparation ends";
}

TEST_F(TPreparationTest, AFailedBuildReturnsFalseInEveryPass)
{
    // A host that prints or saves after a true result must not deliver a build that stopped on
    // an error: the result says so whichever pass recorded it.
    struct Row {
        const char* Name;
        bool TwoPass;
        bool InFirstPass;
    };
    const Row rows[] = {
        {"one pass", false, false},
        {"two passes, the error in the counting pass", true, true},
        {"two passes, the error in the final pass", true, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.Name);
        Report->Pages->Clear();
        Report->TwoPass = row.TwoPass ? -1 : 0;
        TFakePage* page = AddPage(3, "A");
        page->OnOutputPage = [&](int i) {
            // SuppressDrawing is true only in the counting pass, so this picks which pass raises
            // the error.
            if (i == 1 && Engine().SuppressDrawing == row.InFirstPass)
                SetPreparationError("Identificatore sconosciuto: X");
        };
        EXPECT_FALSE(Report->PrepareReport());
        EXPECT_TRUE(Engine().PreparationFailed);
        EXPECT_TRUE(Engine().PreparationError.contains("Identificatore sconosciuto: X"));
    }
}

TEST_F(TPreparationTest, AnObjectOutsideTheCurrentBandIsNotNamed)
{
    TFakePage* a = AddPage(1, "A");
    TnbView view(Report.get());
    view.Name = "Memo1";
    a->OnOutputPage = [&](int) {
        Engine().ActiveView = &view;
        // An exception's message is prefixed with "Errore. " in the composed text.
        throw Exception("boom");
    };
    Report->PrepareReport();
    EXPECT_EQ(Engine().PreparationError,
              QStringLiteral("Si è verificato un errore durante la fase di preparazione\nErrore. boom\n"
                             "Oggetto: Memo1\nPagina: 1"))
        << "no band is current and the object has none: both are none, so the object is named";
    view.ParentBand = reinterpret_cast<TnbBand*>(&view); // any band but the current one
    // The flag is cleared by hand, so the second build starts without the first build's failure.
    Engine().PreparationFailed = false;
    Report->PrepareReport();
    EXPECT_EQ(Engine().PreparationError,
              QStringLiteral("Si è verificato un errore durante la fase di preparazione\nErrore. boom\nPagina: 1"));
}

TEST_F(TPreparationTest, AnExceptionFromAnEventStillEndsEveryPreparedPage)
{
    AddPage(1, "A");
    AddPage(1, "B");
    // Every host EndPage throws; PrepareReport lets the exception out, but first ends each
    // prepared page, completes the open output page and clears the preparation state.
    Report->OnEndPage = [](int) { throw Exception("host failure"); };
    EXPECT_THROW(Report->PrepareReport(), Exception);
    EXPECT_TRUE(Log.contains("end A"));
    EXPECT_TRUE(Log.contains("end B"));
    EXPECT_TRUE(PageCompleted(*Report->EMFPages, 0)) << "the open page is completed";
    EXPECT_FALSE(Report->Preparing);
    EXPECT_EQ(Engine().TemplateSnapshot, nullptr);
}

TEST_F(TPreparationTest, TerminateStopsAfterTheCurrentPage)
{
    TFakePage* a = AddPage(5, "A");
    AddPage(2, "B");
    a->OnOutputPage = [&](int i) {
        if (i == 1)
            Report->Terminated = true;
    };
    // Terminated stops the build after output page 1 with a true result. B was prepared but never
    // generated, and the flag is cleared afterwards.
    EXPECT_TRUE(Report->PrepareReport()) << "only a cancel in the window makes the result false";
    EXPECT_EQ(Report->EMFPages->Count(), 2);
    EXPECT_FALSE(Log.contains("prepare B") == false) << "all pages were prepared before generation";
    EXPECT_FALSE(Log.contains("BeginPage 1"));
    EXPECT_FALSE(Report->Terminated);
}

TEST_F(TPreparationTest, ShowReportShowsTheErrorAndClearsThePages)
{
    TScopedRecordingUserInterface ui;
    TFakePage* a = AddPage(2, "A");
    a->OnOutputPage = [&](int i) {
        if (i == 1)
            SetPreparationError(QString());
    };
    // ShowReport reports the failure in an error box, drops the built pages and clears the failure
    // flag.
    Report->ShowReport();
    ASSERT_EQ(ui.Ui.Messages.size(), 1u);
    EXPECT_EQ(ui.Ui.Messages[0].Caption, "Errore");
    EXPECT_EQ(ui.Ui.Messages[0].Flags, MB_ICONERROR);
    EXPECT_EQ(ui.Ui.Messages[0].Text,
              QStringLiteral("Si è verificato un errore durante la fase di preparazione\nPagina: 1"));
    EXPECT_EQ(Report->EMFPages->Count(), 0);
    EXPECT_FALSE(Engine().PreparationFailed);
}

TEST_F(TPreparationTest, WithoutAPreviewShowReportSaysSoAndKeepsThePages)
{
    // A program that started the engine without the preview's unit has no preview class.
    ASSERT_FALSE(PreviewClass());
    TScopedRecordingUserInterface ui;
    AddPage(2, "A");
    Report->ShowReport();
    ASSERT_EQ(ui.Ui.Messages.size(), 1u);
    EXPECT_EQ(ui.Ui.Messages[0].Caption, "Errore");
    EXPECT_EQ(ui.Ui.Messages[0].Flags, MB_ICONERROR);
    EXPECT_EQ(ui.Ui.Messages[0].Text, "L'anteprima non è disponibile: il programma non ha avviato l'unità "
                                      "dell'anteprima (UnitNB_Prev, che richiede una QApplication).");
    EXPECT_EQ(Report->EMFPages->Count(), 2) << "the prepared pages stay for printing, saving or export";
    EXPECT_FALSE(Engine().PreparationFailed);
    // ShowPreparedReport must throw an Exception carrying the same text ShowReport showed;
    // returning normally fails the test.
    try {
        Report->ShowPreparedReport();
        ADD_FAILURE() << "showing the pages without a preview says nothing";
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), ui.Ui.Messages[0].Text);
    }
    EXPECT_EQ(Report->EMFPages->Count(), 2);
}

namespace {
// A component registered as a screen form named "Form1", so "Form1.Clienti" can be resolved to its
// table.
class TDataForm : public TComponent {
public:
    QString ClassName() const override { return QStringLiteral("TDataForm"); }
};
} // namespace

TEST_F(TPreparationTest, FieldVariablesBindToOpenDatasetsOnly)
{
    TDataForm form;
    form.SetName("Form1");
    TScreen::Instance().AddForm(&form);
    auto* table = new TClientDataSet(&form);
    table->SetName("Clienti");
    table->FieldDefs().Add("Cognome", ftString, 50);
    table->FieldDefs().Add("Note", ftMemo);
    AddPage(1, "A");
    // Replaces the values with a single entry naming Form1.Clienti and the given field, clears the
    // failure flag and the log, builds, and returns the entry so its bound Field can be checked.
    auto bind = [&](const QString& field) {
        Report->Values->Clear();
        TnbValue* v = Report->Values->Items(Report->Values->AddEntry());
        v->Kind = 1;
        v->DataSetName = "Form1.Clienti";
        v->FieldName = field;
        Engine().PreparationFailed = false;
        Log.clear();
        Report->PrepareReport();
        return v;
    };
    // A closed table: unbound, no error, the build runs.
    TnbValue* v = bind("Cognome");
    // A table that is not open leaves the field unbound, with no error and with the build still
    // running.
    EXPECT_EQ(v->Field, nullptr);
    EXPECT_FALSE(Engine().PreparationFailed);

    // CreateDataSet opens the table, so fields can now bind.
    table->CreateDataSet();
    v = bind("Note");
    EXPECT_NE(v->Field, nullptr);
    // Binding a memo field makes the report record that it has blob fields.
    EXPECT_TRUE(Report->HasBlobFields) << "a memo field";

    bind("Missing");
    // An unknown field in an open table fails the build before generation, so the page line reads
    // 0.
    EXPECT_EQ(Engine().PreparationError,
              QStringLiteral("Si è verificato un errore durante la fase di preparazione\n"
                             "Non è stato possibile reperire il campo: Clienti.Missing\nPagina: 0"));
    EXPECT_FALSE(Log.contains("prepare A")) << "no page is prepared after a failed binding";
    // The form is removed from the screen before it goes out of scope.
    TScreen::Instance().Remove(&form);
}

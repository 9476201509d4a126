/*
 * Tests the progress window that a report build shows: cancelling by button, Escape key or
 * Cancel() at chosen moments, the labels of each pass, an exception from the work, the disabled
 * title-bar close, the width the caption needs, and a build run from a worker thread. The fixture
 * starts the windowed engine units, resets engine state, takes the global progress form as the
 * real TProgressWindow and makes a fresh report with no pages. Each test appends fake pages whose
 * OnOutputPage callback acts at chosen page indices. Cancels go through zero-delay timers, so they
 * fire from events handled while the build is still running.
 */
#include "engine/Globals.h"
#include "engine/template/Pages.h"
#include "engine/Report.h"
#include "preview/PreviewUnits.h"
#include "platform/core/Exception.h"
#include "preview/ProgressWindow.h"
#include "preview/StandardPreview.h"
#include "platform/gui/Dialogs.h"
#include "platform/gui/Printer.h"
#include "engine/EngineState.h"
#include "support/FakePage.h"
#include "support/QtWarnings.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <thread>
#include <vector>

#include <QFontMetrics>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QTimer>

namespace {
class TProgressWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        StartWindowedEngineUnits();
        ResetEngineState();
        // dynamic_cast gives null if the global form is another kind, and the ASSERT then ends
        // SetUp.
        Window = dynamic_cast<TProgressWindow*>(Globals().ProgressForm.get());
        ASSERT_NE(Window, nullptr) << "the windowed units install the real window";
        Report = std::make_unique<TnbReport>();
        // Starts each test with only the pages it appends itself.
        Report->Pages->Clear();
        Report->Title = "Clienti";
    }
    // The report owns the page through the unique_ptr, so the returned raw pointer stays valid
    // only until Pages->Clear().
    TFakePage* AddPage(int outputPages)
    {
        auto* page = new TFakePage(Report.get(), Log, outputPages, "A");
        Report->Pages->Append(std::unique_ptr<TnbPage>(page));
        return page;
    }
    TProgressWindow* Window = nullptr;
    std::unique_ptr<TnbReport> Report;
    QStringList Log;
};
} // namespace

TEST_F(TProgressWindowTest, CancelStopsTheBuildAndTheWindowWaitsForTheWork)
{
    // 0: the Cancel button, 1: the Escape key; both only set flags while the work runs.
    for (int way = 0; way < 2; ++way) {
        TFakePage* page = AddPage(5);
        std::vector<bool> visibleAfterCancel;
        page->OnOutputPage = [&](int i) {
            // The cancel is posted here and runs later from the event queue. Its lambda records
            // visibility right away, and that must be true, because a cancel only sets flags while
            // the work runs.
            if (i == 1)
                QTimer::singleShot(0, Window, [&, way] {
                    if (way == 0)
                        QTest::mouseClick(Window->Button1, Qt::LeftButton);
                    else
                        QTest::keyClick(Window, Qt::Key_Escape);
                    visibleAfterCancel.push_back(Window->isVisible());
                });
            // A second entry here would mean page 3 was still output. Expecting {true} and three
            // kept pages shows the build stopped after page 2.
            if (i == 3)
                visibleAfterCancel.push_back(Window->isVisible());
        };
        EXPECT_FALSE(Report->PrepareReport()) << "way " << way;
        EXPECT_EQ(visibleAfterCancel, (std::vector<bool>{true})) << "way " << way << ": no page after the cancel";
        EXPECT_EQ(Report->EMFPages->Count(), 3) << "way " << way << ": the pages built until then stay";
        EXPECT_FALSE(Window->isVisible());
        EXPECT_FALSE(Report->Terminated);
        // Empties the report so the next way starts again with a single five-page fake.
        Report->Pages->Clear();
    }
}

TEST_F(TProgressWindowTest, ACancelEndsTheBuildAsThePassItStopsSays)
{
    // A cancel in the counting pass ends the build: false, and no page, since the count that
    // would number them was cut. A cancel that stops the pass whose pages are kept ends a
    // cancelled build: false, with the pages built until then, as in a single pass. A host's
    // zero-delay timer may cancel before the window has begun its work: that is a cancel of the
    // pass to come.
    enum TWhen { BeforeTheWork, FirstPass, FinalPass };
    enum TWay { Button, WindowCancel };
    struct Row {
        const char* Name;
        bool TwoPass;
        TWhen When;
        TWay Way;
        bool ShowReport; // through ShowReport, whose preview shows the pages kept
        bool Result;
        int Pages;
    };
    const Row rows[] = {
        {"two passes, the button before the work", true, BeforeTheWork, Button, false, false, 0},
        {"two passes, the window's cancel before the work", true, BeforeTheWork, WindowCancel, false, false, 0},
        {"two passes, the button in the first pass", true, FirstPass, Button, false, false, 0},
        {"two passes, the button in the final pass after page 2", true, FinalPass, Button, false, false, 3},
        {"one pass, the window's cancel before the work", false, BeforeTheWork, WindowCancel, false, false, 0},
        {"ShowReport, two passes, the button before the work", true, BeforeTheWork, Button, true, false, 0},
        {"ShowReport, two passes, the button in the final pass", true, FinalPass, Button, true, false, 3},
    };
    TScopedRecordingUserInterface ui;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.Name);
        Report->Pages->Clear();
        // -1 asks for two passes and 0 for one, as the row's TwoPass flag says.
        Report->TwoPass = row.TwoPass ? -1 : 0;
        TFakePage* page = AddPage(5);
        bool cancelled = false, cancelledBeforeWork = false;
        // Kept so the cancel can tell whether any pass had begun when it ran.
        const uint32_t passesBefore = Engine().BuildPass;
        auto cancel = [&, row] {
            cancelled = true;
            cancelledBeforeWork = Engine().BuildPass == passesBefore;
            if (row.Way == Button)
                QTest::mouseClick(Window->Button1, Qt::LeftButton);
            else
                Window->Cancel();
        };
        if (row.When == BeforeTheWork)
            QTimer::singleShot(0, Window, cancel);
        page->OnOutputPage = [&, row](int i) {
            // SuppressDrawing set is taken as the counting pass.
            const bool firstPass = Engine().SuppressDrawing;
            // The cancel is scheduled once, at page 1 of the pass the row names. For FinalPass,
            // firstPass is false, matching When == FirstPass, which is false. The cancel then
            // lands in the kept pass, and pages 0 to 2 remain, three in all.
            if (!cancelled && i == 1 && firstPass == (row.When == FirstPass) && row.When != BeforeTheWork)
                QTimer::singleShot(0, Window, cancel);
        };
        int shownPages = -1;
        bool result = true;
        if (row.ShowReport) {
            // With interval 0 the timer fires on every loop turn and polls for the preview. It
            // closes the preview after reading its page count, so ShowReport can return.
            QTimer closer;
            QObject::connect(&closer, &QTimer::timeout, [&] {
                auto* preview = Globals().PreviewList.empty()
                                    ? nullptr
                                    : dynamic_cast<TStandardPreview*>(Globals().PreviewList.front());
                if (preview && preview->isVisible()) {
                    shownPages = preview->PageCount();
                    preview->close();
                }
            });
            closer.start(0);
            Report->ShowReport();
        } else {
            result = Report->PrepareReport();
        }
        ASSERT_TRUE(cancelled);
        EXPECT_EQ(cancelledBeforeWork, row.When == BeforeTheWork) << "the cancel came when the row says";
        if (row.ShowReport) {
            EXPECT_EQ(shownPages, row.Pages) << "the preview shows the pages kept";
            // The recording interface shows that a cancel puts up no message.
            EXPECT_TRUE(ui.Ui.Messages.empty());
        } else {
            EXPECT_EQ(result, row.Result);
            EXPECT_EQ(Report->EMFPages->Count(), row.Pages);
        }
        EXPECT_FALSE(Engine().PreparationFailed) << "a cancel is no error";
        EXPECT_FALSE(Report->Terminated);
        EXPECT_FALSE(Window->isVisible());
        // Flushes posted events and deferred deletes so this row's closed preview and timers
        // cannot reach the next row.
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

TEST_F(TProgressWindowTest, LabelsShowThePassAndThePageCounts)
{
    TFakePage* page = AddPage(3);
    QStringList labels;
    // Each page output reads the label. The first pass shows a running count, and the second shows
    // the page against the total of 3 that the first pass counted.
    page->OnOutputPage = [&](int) { labels << Window->Label1->text(); };
    Report->TwoPass = -1;
    EXPECT_TRUE(Report->PrepareReport());
    EXPECT_EQ(Window->windowTitle(), "Report in preparazione - Clienti");
    EXPECT_EQ(labels.join("|"), QStringLiteral("Esecuzione 1° passo:  1|Esecuzione 1° passo:  2|Esecuzione 1° passo:  3|"
                                               "Pagina in costruzione:  1 di 3|Pagina in costruzione:  2 di 3|"
                                               "Pagina in costruzione:  3 di 3"));
    EXPECT_FALSE(Window->isVisible());
}

TEST_F(TProgressWindowTest, AnExceptionOfTheWorkClosesTheWindowAndReachesTheCaller)
{
    // The throw comes from the host's end-of-document hook. It must leave PrepareReport, with the
    // window hidden and Preparing cleared.
    Report->OnEndDoc = [] { throw Exception("host failure"); };
    AddPage(1);
    EXPECT_THROW(Report->PrepareReport(), Exception);
    EXPECT_FALSE(Window->isVisible());
    EXPECT_FALSE(Report->Preparing);
}

TEST_F(TProgressWindowTest, TheTitleBarCannotCloseTheWindow)
{
    EXPECT_FALSE(Window->windowFlags() & Qt::WindowCloseButtonHint);
    TFakePage* page = AddPage(2);
    bool stillVisible = false;
    page->OnOutputPage = [&](int i) {
        // close() during the build must not hide a window that has no close hint. The build still
        // succeeds and the button keeps its cancel caption.
        if (i == 0) {
            Window->close();
            stillVisible = Window->isVisible();
        }
    };
    EXPECT_TRUE(Report->PrepareReport());
    EXPECT_TRUE(stillVisible);
    EXPECT_EQ(Window->Button1->text(), "&Annulla");
}

TEST_F(TProgressWindowTest, TheWholeCaptionHasRoomBesideATitleBarsIconAndButtons)
{
    // Openbox keeps its icon, minimise, maximise and close buttons on every title bar whatever the
    // window asks; under Xvfb its default theme took 109 pixels of the title bar for them, and
    // clipped "Report in preparazione - Clienti" in a window 278 pixels wide.
    constexpr int kOpenboxDecorations = 109;
    struct Row {
        const char* Name;
        const char* Title;   // the report's, for the preparation's caption
        bool Export;         // the export's own window, with its own caption
        bool Widens;
    };
    const Row rows[] = {
        {"preparation of a report with a title", "Clienti", false, true},
        {"preparation of a report without one keeps the designed width", "", false, false},
        {"a title longer than the screen stays on the screen",
         "Elenco dei clienti con il codice sanitario e il codice a barre, ordinato per cognome e nome, anno 2026 "
         "e seguenti, con le note di ciascuno e i recapiti",
         false, true},
        {"the export's caption keeps the designed width", nullptr, true, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.Name);
        std::unique_ptr<TProgressFilterWindow> exportWindow;
        QDialog* window = Window;
        QString caption;
        std::vector<QWidget*> controls = {Window->Label1, Window->Button1};
        // A window of the same kind at its designed width shows where the controls belong.
        std::unique_ptr<QDialog> designed = std::make_unique<TProgressWindow>();
        if (row.Export) {
            exportWindow = std::make_unique<TProgressFilterWindow>();
            window = exportWindow.get();
            // The export window brings its own caption instead of the report title.
            caption = exportWindow->Caption();
            controls = {exportWindow->Label1, exportWindow->ProgressBar1, exportWindow->Button1};
            designed = std::make_unique<TProgressFilterWindow>();
            window->show();
        } else {
            Report->Title = QString::fromUtf8(row.Title);
            // Read during the build, because the window is hidden again once PrepareReport
            // returns.
            AddPage(1)->OnOutputPage = [&](int) { caption = window->windowTitle(); };
            ASSERT_TRUE(Report->PrepareReport());
            Report->Pages->Clear();
        }
        QFont bold = window->font();
        bold.setBold(true);
        const int screen = window->screen()->availableGeometry().width();
        // The caption is measured in bold, plus the room the decorations take, and capped at the
        // screen width. A caption 200 pixels wide needs 309, so that window must grow past 278.
        const int needed = std::min(QFontMetrics(bold).horizontalAdvance(caption) + kOpenboxDecorations, screen);
        EXPECT_GE(window->width(), needed) << caption.toStdString();
        EXPECT_LE(window->width(), screen);
        // Growing past the designed 278 pixels must happen exactly when the row says.
        EXPECT_EQ(window->width() > 278, row.Widens);
        EXPECT_EQ(window->height(), 106);
        // The controls keep their places from the middle of the window.
        ASSERT_EQ(designed->width(), 278);
        const QList<QWidget*> designedControls = designed->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
        for (QWidget* control : controls) {
            // The twin is the first direct child of the same class in a window at the designed
            // size.
            const auto twin = std::find_if(designedControls.begin(), designedControls.end(), [&](QWidget* w) {
                return w->metaObject() == control->metaObject();
            });
            ASSERT_NE(twin, designedControls.end());
            // Controls keep their offset from the centre. With a width of 378, a control at x 20
            // in the designed window must sit at 70.
            EXPECT_EQ(control->x() - window->width() / 2, (*twin)->x() - 278 / 2) << control->metaObject()->className();
            EXPECT_EQ(control->y(), (*twin)->y());
        }
    }
}

TEST_F(TProgressWindowTest, ABuildAndAPrintInAWorkerThreadLeaveTheGuiThreadsWindowAlone)
{
    // ShowProgress stays on, as a host that forgot it leaves it: the window belongs to the GUI
    // thread, so a worker's build and print run without it and count no window's labels.
    TFakePage* page = AddPage(3);
    Report->TwoPass = -1;
    bool shownDuringBuild = false;
    // The OR keeps any moment of visibility once it has been seen.
    page->OnOutputPage = [&](int) { shownDuringBuild = shownDuringBuild || Window->isVisible(); };
    auto recording = std::make_unique<TRecordingPrinter>();
    TRecordingPrinter* printer = recording.get();
    // The printer's ownership passes to InstallPrinter, and the raw pointer is kept to read what
    // was printed.
    InstallPrinter(std::move(recording));
    // Taken before the worker runs, so that any write to the GUI thread's label shows up
    // afterwards.
    const QString label = Window->Label1->text();
    // Collects Qt warnings the worker raises. They are stopped before they are checked.
    TQtWarnings warnings;
    bool prepared = false;
    QString failure;
    std::thread worker([&] {
        try {
            prepared = Report->PrepareReport();
            Report->PrintPreparedReport(1, 3, 1, false);
        } catch (const Exception& error) {
            // The error is kept as text and checked on the test thread after the join, not
            // asserted from the worker.
            failure = error.Message();
        }
    });
    // Joined before any of the variables the worker wrote are read.
    worker.join();
    warnings.Stop();
    EXPECT_EQ(failure, QString());
    EXPECT_TRUE(prepared);
    EXPECT_EQ(Report->EMFPages->Count(), 3);
    EXPECT_EQ(printer->PrintedPages.size(), 3u);
    EXPECT_FALSE(shownDuringBuild);
    EXPECT_EQ(Window->Label1->text(), label) << "the worker wrote to the GUI thread's window";
    EXPECT_EQ(warnings.Texts(), QStringList());
}

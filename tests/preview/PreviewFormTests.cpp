// Showing prepared pages: the registered preview class, modal on the caller's report or
// non-modal on a private copy of the pages.

#include "PreviewTestSupport.h"

#include "engine/Globals.h"
#include "engine/template/Pages.h"
#include "engine/output/PrinterSettings.h"
#include "engine/output/Printing.h"
#include "platform/core/Exception.h"
#include "platform/gui/Printer.h"
#include "platform/gui/QtPrinter.h"
#include "preview/ProgressWindow.h"
#include "support/ApplicationChild.h"
#include "support/FakePage.h"

#include <QDir>
#include <QLabel>
#include <QTimer>
#include <QToolButton>

#include <algorithm>
#include <functional>

using namespace PreviewTest;

namespace {
class TPreviewFormTest : public TPreviewFixture {
protected:
    void AddPages(int count)
    {
        for (int i = 0; i < count; ++i)
            AddPage(*Report, [](TCanvas& c) { Box(c, QRect(100, 100, 50, 50), 0x0000FF); });
    }
    static TStandardPreview* Listed(size_t i)
    {
        auto& list = Globals().PreviewList;
        return i < list.size() ? dynamic_cast<TStandardPreview*>(list[i]) : nullptr;
    }
    // Once the modal preview shows, looks at it and closes it (the work before it may run
    // pending events, so a single shot could come too early).
    static void WhenShown(std::function<void(TStandardPreview&)> look)
    {
        auto* timer = new QTimer;
        QObject::connect(timer, &QTimer::timeout, [timer, look] {
            TStandardPreview* window = Listed(0);
            if (!window || !window->isVisible())
                return;
            timer->stop();
            timer->deleteLater();
            look(*window);
            window->close();
        });
        timer->start(0);
    }
};
} // namespace

TEST_F(TPreviewFormTest, AModalPreviewWorksOnTheCallersReport)
{
    AddPages(3);
    struct Seen {
        bool Listed = false, Visible = false, Modal = false, Maximized = false;
        QString Caption, Label;
        TnbReport* Report = nullptr;
    } seen;
    QPointer<TStandardPreview> window;
    WhenShown([&](TStandardPreview& shown) {
        window = &shown;
        seen.Listed = Globals().PreviewList.size() == 1;
        seen.Visible = window->isVisible();
        seen.Modal = window->isModal();
        seen.Maximized = window->windowState() & Qt::WindowMaximized;
        seen.Caption = window->windowTitle();
        seen.Report = window->Report;
        seen.Label = window->LabelPage->text();
    });
    Report->ShowPreparedReport();
    EXPECT_TRUE(seen.Listed);
    EXPECT_TRUE(seen.Visible);
    EXPECT_TRUE(seen.Modal);
    EXPECT_TRUE(seen.Maximized);
    EXPECT_EQ(seen.Caption, "Anteprima - Clienti");
    EXPECT_EQ(seen.Report, Report.get());
    EXPECT_EQ(seen.Label, "1 di 3");
    EXPECT_TRUE(Globals().PreviewList.empty()) << "a hidden window leaves the list";
    EXPECT_EQ(Report->EMFPages->Count(), 3) << "closing frees nothing of the caller's report";
    Pump();
    EXPECT_FALSE(window) << "the window frees itself once hidden";
}

TEST_F(TPreviewFormTest, ShowReportPreviewsTheBuildAndClearsThePagesAfterwards)
{
    // A report without a title shows "Anteprima".
    QStringList log;
    Report->Pages->Clear();
    Report->Pages->Append(std::make_unique<TFakePage>(Report.get(), log, 2, "A"));
    Report->Title.clear();
    Report->ShowProgress = false;
    QString caption;
    int pagesWhileShown = 0;
    WhenShown([&](TStandardPreview& window) {
        caption = window.windowTitle();
        pagesWhileShown = window.PageCount();
    });
    Report->ShowReport();
    EXPECT_EQ(caption, "Anteprima");
    EXPECT_EQ(pagesWhileShown, 2);
    EXPECT_EQ(Report->EMFPages->Count(), 0);
    EXPECT_TRUE(Recorded().Messages.empty());
}

TEST_F(TPreviewFormTest, AReportFreedWhileItsModalPreviewShowsClosesThePreview)
{
    // A host's timer or shutdown handler frees the report, or the window that owns it, while
    // ShowReport runs the modal preview: the preview lets go of it and closes, and ShowReport
    // returns without touching it (the sanitizers' build sees any access).
    struct Row {
        const char* Name;
        bool FreeOwner;
    };
    const Row rows[] = {{"the report itself", false}, {"the window that owns it", true}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.Name);
        QStringList log;
        auto* owner = new TComponent;
        auto* report = new TnbReport(owner);
        report->Pages->Clear();
        report->Pages->Append(std::make_unique<TFakePage>(report, log, 2, "A"));
        report->ShowProgress = false;
        bool freed = false, stillOpen = false;
        QTimer timer;
        QObject::connect(&timer, &QTimer::timeout, [&] {
            TStandardPreview* window = Listed(0);
            if (!freed && window && window->isVisible()) {
                freed = true;
                if (row.FreeOwner)
                    delete owner;
                else
                    delete report;
                return; // one more turn: the preview must be gone by then
            }
            if (!freed)
                return;
            timer.stop();
            if (window && window->isVisible()) {
                stillOpen = true;
                window->close();
            }
        });
        timer.start(20);
        report->ShowReport();
        EXPECT_TRUE(freed);
        EXPECT_FALSE(stillOpen) << "the preview closes when its report goes";
        EXPECT_TRUE(Globals().PreviewList.empty());
        Pump();
        if (!row.FreeOwner)
            delete owner;
    }
}

TEST_F(TPreviewFormTest, AReportFreedWhileItsPreviewPrintsStopsThePrintAndClosesThePreview)
{
    // The user prints from the preview of ShowReport into a PDF file; while the job's progress
    // window runs, a host's timer frees the report, or the window that owns it. The job stops as
    // a cancelled one does (no file), the preview closes, and nothing touches the freed report
    // (the sanitizers' build sees any access).
    struct Row {
        const char* Name;
        bool FreeOwner;
    };
    const Row rows[] = {{"the report itself", false}, {"the window that owns it", true}};
    QDir().mkpath(QStringLiteral(NB_TEST_OUTPUT_DIR));
    const QString file = QStringLiteral(NB_TEST_OUTPUT_DIR "/liberato.pdf");
    InstallPrinter(std::make_unique<TQtPrinter>(file));
    auto* progress = dynamic_cast<TProgressWindow*>(Globals().ProgressForm.get());
    ASSERT_NE(progress, nullptr);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.Name);
        QFile::remove(file);
        QStringList log;
        auto* owner = new TComponent;
        auto* report = new TnbReport(owner);
        report->Pages->Clear();
        report->Pages->Append(std::make_unique<TFakePage>(report, log, 4, "A"));
        Recorded().PrintConfirm = true;
        Recorded().PrintChoice = {.OutputFileName = file, .MinPage = 1, .MaxPage = 4, .FromPage = 1, .ToPage = 4,
                                  .Copies = 1, .AllPages = true};
        QPointer<TStandardPreview> preview;
        QString labelWhenFreed;
        bool freed = false;
        // Stampa, once the preview shows.
        QTimer press;
        QObject::connect(&press, &QTimer::timeout, [&] {
            TStandardPreview* window = Listed(0);
            if (!window || !window->isVisible())
                return;
            press.stop();
            preview = window;
            QTest::mouseClick(window->PrintBtn, Qt::LeftButton);
        });
        // The host frees the report after the job's first page.
        QTimer host;
        QObject::connect(&host, &QTimer::timeout, [&] {
            if (freed || !progress->isVisible() || progress->Label1->text() != "Pagina in stampa:  1")
                return;
            freed = true;
            labelWhenFreed = progress->Label1->text();
            if (row.FreeOwner)
                delete owner;
            else
                delete report;
        });
        press.start(0);
        host.start(0);
        report->ShowReport();
        host.stop();
        ASSERT_TRUE(freed) << "the print never reached its first page";
        EXPECT_FALSE(progress->isVisible());
        EXPECT_EQ(progress->Report, nullptr) << "the window's cancel reaches no freed report";
        EXPECT_TRUE(Globals().PreviewList.empty());
        EXPECT_TRUE(!preview || !preview->isVisible()) << "the preview closes when its report goes";
        EXPECT_FALSE(QFile::exists(file)) << "the job stopped as a cancelled one";
        EXPECT_FALSE(Engine().IsPrinting);
        EXPECT_TRUE(Recorded().Messages.empty()) << Recorded().Messages.at(0).Text.toStdString();
        Pump();
        EXPECT_FALSE(preview);
        if (!row.FreeOwner)
            delete owner;
    }
    PrinterSettings().LoadPrinterList(nullptr);
    InstallPrinter(nullptr);
}

TEST_F(TPreviewFormTest, ANonModalPreviewKeepsItsOwnCopyOfThePages)
{
    AddPages(3);
    Report->ModalPreview = false;
    Report->ShowPreparedReport(); // returns at once
    TStandardPreview* first = Listed(0);
    ASSERT_NE(first, nullptr);
    QPointer<TStandardPreview> window(first);
    EXPECT_TRUE(window->isVisible());
    EXPECT_FALSE(window->isModal());
    EXPECT_TRUE(window->windowFlags() & Qt::WindowStaysOnTopHint);
    ASSERT_NE(window->Report, Report.get());
    EXPECT_EQ(window->PageCount(), 3);

    // The caller's pages go; the window still shows, draws and prints all its own.
    Report->EMFPages->Clear();
    EXPECT_EQ(window->PageCount(), 3);
    const QImage image = window->PaintPanel->grab().toImage();
    EXPECT_TRUE(IsRed(image.pixel(window->PageOrigin(0) + QPoint(125, 125))));
    auto printer = std::make_unique<TRecordingPrinter>();
    TRecordingPrinter* recording = printer.get();
    InstallPrinter(std::move(printer));
    window->Report->ShowProgress = false;
    window->Report->PrintPreparedReport(1, 3, 1, true);
    EXPECT_EQ(recording->PrintedPages.size(), 3u);
    EXPECT_EQ(recording->Log.filter("BeginDoc"), QStringList{"BeginDoc NimboReport- " + Report->Title})
        << "the job carries the report's title";
    PrinterSettings().LoadPrinterList(nullptr);
    InstallPrinter(nullptr);

    // A second report shown the same way gets a window of its own.
    TnbReport other;
    AddPage(other);
    other.ModalPreview = false;
    other.ShowPreparedReport();
    ASSERT_EQ(Globals().PreviewList.size(), 2u);
    QPointer<TStandardPreview> second(Listed(1));
    EXPECT_EQ(second->PageCount(), 1);

    window->close();
    EXPECT_EQ(Globals().PreviewList.size(), 1u);
    EXPECT_EQ(Listed(0), second.data());
    EXPECT_EQ(window->Report, nullptr) << "the private report is freed when the window hides";
    second->close();
    Pump();
    EXPECT_FALSE(window);
    EXPECT_FALSE(second);
    EXPECT_TRUE(Globals().PreviewList.empty());
}

TEST_F(TPreviewFormTest, AWindowOutsideTheListLeavesItAlone)
{
    AddPages(1);
    Report->ModalPreview = false;
    Report->ShowPreparedReport();
    QPointer<TStandardPreview> listed(Listed(0));
    ASSERT_TRUE(listed);
    // A window the engine did not list (here shown directly) hides without touching the list.
    auto* unlisted = new TStandardPreview();
    QPointer<TStandardPreview> guard(unlisted);
    unlisted->Report = Report.get();
    unlisted->show();
    unlisted->close();
    EXPECT_EQ(Globals().PreviewList.size(), 1u);
    EXPECT_EQ(Listed(0), listed.data());
    Pump();
    EXPECT_FALSE(guard);
    delete listed.data();
    EXPECT_TRUE(Globals().PreviewList.empty()) << "a window freed while listed leaves the list";
}

TEST_F(TPreviewFormTest, TheStandardPreviewIsTheRegisteredClass)
{
    ASSERT_TRUE(PreviewClass());
    std::unique_ptr<TnbPreviewWindow> window(PreviewClass()(nullptr));
    EXPECT_NE(dynamic_cast<TStandardPreview*>(window.get()), nullptr);
}

namespace {
QString MessageOf(const std::function<void()>& work)
{
    try {
        work();
    } catch (const Exception& e) {
        return e.Message();
    }
    return QStringLiteral("(nessun errore)");
}
} // namespace

TEST(HostApplication, EachUseRefusesAnApplicationClassItCannotRunOn)
{
    // Qt ends a program at the first text it measures without a QGuiApplication, and at the
    // first window without a QApplication: the engine says so first, in a clear error.
    const QString engineNeeds = QStringLiteral(
        "Il motore dei report richiede una QGuiApplication (una QApplication per l'anteprima): con una "
        "QCoreApplication non può misurare né disegnare il testo.");
    const QString previewNeeds = QStringLiteral(
        "L'anteprima richiede una QApplication: il programma ha creato una QCoreApplication o una "
        "QGuiApplication.");
    struct Row {
        const char* Class;
        QString Prepare, Print, ShowReport, PreviewStart;
    };
    const QString none = QStringLiteral("(nessun errore)");
    const Row rows[] = {
        {"QCoreApplication", engineNeeds, engineNeeds, engineNeeds, previewNeeds},
        {"QGuiApplication", none, none, NoPreviewMessage(), previewNeeds},
    };
    const QString inThisRun = ApplicationChild::ClassInThisRun();
    if (inThisRun.isEmpty()) {
        for (const Row& row : rows) {
            SCOPED_TRACE(row.Class);
            const ApplicationChild::TRun run = ApplicationChild::Run(
                QStringLiteral("HostApplication.EachUseRefusesAnApplicationClassItCannotRunOn"),
                QString::fromLatin1(row.Class));
            EXPECT_TRUE(run.Passed) << run.Output.toStdString();
        }
        return;
    }
    // In the child, as a host of that class starts the engine: the engine's own units start
    // (programs that write templates by code need no more), the preview's does not.
    const Row& row = *std::find_if(std::begin(rows), std::end(rows),
                                   [&](const Row& r) { return inThisRun == QLatin1String(r.Class); });
    TScopedRecordingUserInterface ui;
    EXPECT_EQ(MessageOf([] { StartEngineUnits(); }), none);
    EXPECT_EQ(MessageOf([] { TUnits::Start({UnitNB_Prev()}); }), row.PreviewStart);
    InstallPrinter(std::make_unique<TRecordingPrinter>());
    {
        TnbReport report;
        report.ShowProgress = false;
        EXPECT_EQ(MessageOf([&] { report.PrepareReport(); }), row.Prepare);
        EXPECT_EQ(MessageOf([&] { report.PrintPreparedReport(1, 1, 1, false); }), row.Print);
        EXPECT_EQ(MessageOf([&] {
                      report.ShowReport();
                      if (!ui.Ui.Messages.empty())
                          throw Exception(ui.Ui.Messages.back().Text);
                  }),
                  row.ShowReport);
    }
    InstallPrinter(nullptr);
    TUnits::Stop();
}

// Calls on a report while it builds or prints, made by the host's own code: a timer that frees
// the document (a data module owning the table and the report) or the report, a preview closed
// while it prints, and value handlers that call back into the report being built. The work stops
// as a cancelled one, touches nothing freed (the sanitizers' build sees any access), and refuses
// the calls that would change what it is using. Also: a cancel of the counting pass of two.

#include "PreviewTestSupport.h"

#include "engine/data/Dataset.h"
#include "engine/data/Values.h"
#include "engine/Globals.h"
#include "engine/layout/Band.h"
#include "engine/objects/BandView.h"
#include "engine/objects/MemoView.h"
#include "engine/output/PrinterSettings.h"
#include "engine/template/Pages.h"
#include "platform/core/Exception.h"
#include "platform/core/Streams.h"
#include "platform/data/ClientDataSet.h"
#include "platform/gui/Printer.h"
#include "platform/gui/QtPrinter.h"
#include "platform/metafile/EmfReader.h"
#include "preview/ProgressWindow.h"

#include <QDir>
#include <QFile>
#include <QTimer>
#include <QPushButton>
#include <QToolButton>

#include <functional>

using namespace PreviewTest;

namespace {

constexpr int kRows = 120; // three pages of customers

// A data module as a host makes one: it owns the customers' table, the report's dataset over
// it and the report, whose one data band prints a customer and a value the host supplies.
struct TDocument {
    TComponent* Owner = nullptr;
    TnbReport* Report = nullptr;

    TDocument()
    {
        Owner = new TComponent;
        auto* table = new TClientDataSet(Owner);
        table->SetName(QStringLiteral("Clienti"));
        table->FieldDefs().Add(QStringLiteral("Nome"), ftString, 30);
        table->CreateDataSet();
        for (int i = 1; i <= kRows; ++i) {
            table->Append();
            table->Fields(0)->SetValue(QStringLiteral("Cliente %1").arg(i));
            table->Post();
        }
        table->First();
        auto* dataSet = new TnbDBDataSet(Owner);
        dataSet->SetName(QStringLiteral("dsClienti"));
        dataSet->SetDataSet(table);
        Report = new TnbReport(Owner);
        Report->SetName(QStringLiteral("nbReport"));
        Report->Title = QStringLiteral("Clienti");
        Report->PixelsPerInch = 96;
        Report->Pages->Clear();
        Report->Pages->Add();
        Band(btMasterData, 100, QStringLiteral("dsClienti"));
        Text(100, QStringLiteral("[Nome] [Sconto]"));
        const int entry = Report->Values->AddEntry();
        Report->Values->NameList.SetString(entry, QStringLiteral("Sconto"));
    }
    void Band(int type, int y, const QString& dataSet = {})
    {
        auto* band = new TnbBandView(Report);
        band->FrameLines = uint16_t(type);
        band->X = 0;
        band->Y = y;
        band->DX = 793;
        band->DY = 20;
        band->FormatStr = dataSet;
        Report->Pages->Pages(0)->Objects.push_back(band);
    }
    void Text(int y, const QString& text)
    {
        TnbPage& page = *Report->Pages->Pages(0);
        auto* memo = new TnbMemoView(Report);
        memo->Name = QStringLiteral("Testo%1").arg(page.Objects.size());
        memo->X = 40;
        memo->Y = y;
        memo->DX = 400;
        memo->DY = 20;
        memo->Memo.SetText(text);
        page.Objects.push_back(memo);
    }
};

class TReportWorkTest : public TPreviewFixture {
protected:
    void SetUp() override
    {
        TPreviewFixture::SetUp();
        Progress = dynamic_cast<TProgressWindow*>(Globals().ProgressForm.get());
        ASSERT_NE(Progress, nullptr) << "the windowed units install the real window";
        QDir().mkpath(QStringLiteral(NB_TEST_OUTPUT_DIR));
    }
    void TearDown() override
    {
        PrinterSettings().LoadPrinterList(nullptr);
        InstallPrinter(nullptr);
        TPreviewFixture::TearDown();
    }
    static TStandardPreview* Listed(size_t i)
    {
        auto& list = Globals().PreviewList;
        return i < list.size() ? dynamic_cast<TStandardPreview*>(list[i]) : nullptr;
    }
    // Runs act once the first preview shows.
    static void WhenShown(QTimer& timer, std::function<void(TStandardPreview&)> act)
    {
        QObject::connect(&timer, &QTimer::timeout, [&timer, act] {
            TStandardPreview* window = Listed(0);
            if (!window || !window->isVisible())
                return;
            timer.stop();
            act(*window);
        });
        timer.start(0);
    }
    // The user confirms the print dialog: every page, into a PDF file.
    void ConfirmPrintInto(const QString& file)
    {
        InstallPrinter(std::make_unique<TQtPrinter>(file));
        Recorded().PrintConfirm = true;
        Recorded().PrintChoice = {.OutputFileName = file, .MinPage = 1, .MaxPage = 3, .FromPage = 1, .ToPage = 3,
                                  .Copies = 1, .AllPages = true};
    }

    TProgressWindow* Progress = nullptr;
};

QString Refusal(const QString& call)
{
    return QStringLiteral("Il report è in preparazione: %1 si può chiamare solo quando la preparazione è finita.")
        .arg(call);
}

} // namespace

TEST_F(TReportWorkTest, CallsOnAReportWhileItBuildsOrPrints)
{
    enum TStart { Prepare, Show, PrintFromModalPreview, PrintFromNonModalPreview };
    enum TAct { FreeOwner, FreeReport, ClosePreview, ReenterPrepare, ReenterLoad, ReenterClear, ReenterShow };
    struct Row {
        const char* Name;
        TStart Start;
        TAct Act;
        bool FromHandler; // OnGetValue acts, while a record prints; else a host's zero-delay timer
        bool ReportFreed; // by the end of the call
        QString Error;    // the build's recorded detail line; empty: none
    };
    const Row rows[] = {
        {"the owner freed at the first event of a build", Prepare, FreeOwner, false, true, {}},
        {"the report freed at the first event of a build", Prepare, FreeReport, false, true, {}},
        {"the owner freed at the first event of a ShowReport", Show, FreeOwner, false, true, {}},
        {"the owner freed at the first event of a print from the modal preview", PrintFromModalPreview, FreeOwner,
         false, true, {}},
        {"the report freed at the first event of a print from the modal preview", PrintFromModalPreview,
         FreeReport, false, true, {}},
        {"the non-modal preview closed at the first event of its print", PrintFromNonModalPreview, ClosePreview,
         false, false, {}},
        {"OnGetValue calls PrepareReport", Prepare, ReenterPrepare, true, false, Refusal("PrepareReport")},
        {"OnGetValue calls LoadFromFile", Prepare, ReenterLoad, true, false, Refusal("LoadFromFile")},
        {"OnGetValue calls Clear", Prepare, ReenterClear, true, false, Refusal("Clear")},
        {"OnGetValue calls ShowReport", Prepare, ReenterShow, true, false, Refusal("ShowReport")},
        {"OnGetValue deletes the report", Prepare, FreeReport, true, true, {}},
        {"OnGetValue frees the owner", Prepare, FreeOwner, true, true, {}},
    };
    const QString pdf = QStringLiteral(NB_TEST_OUTPUT_DIR "/report-al-lavoro.pdf");
    const QString nbf = QStringLiteral(NB_TEST_OUTPUT_DIR "/report-al-lavoro.nbf");
    for (const Row& row : rows) {
        SCOPED_TRACE(row.Name);
        QFile::remove(pdf);
        Recorded().Messages.clear();
        TDocument doc;
        {
            TFileStream file(nbf, TFileStream::fmCreate);
            doc.Report->SaveToStream(file);
            file.Commit();
        }
        TFreeWatch reportGone(doc.Report);
        TFreeWatch ownerGone(doc.Owner);
        QPointer<TStandardPreview> preview;
        bool acted = false;
        auto act = [&] {
            if (acted)
                return;
            acted = true;
            switch (row.Act) {
            case FreeOwner: delete doc.Owner; break;
            case FreeReport: delete doc.Report; break;
            case ClosePreview: preview->close(); break;
            case ReenterPrepare: doc.Report->PrepareReport(); break;
            case ReenterLoad: doc.Report->LoadFromFile(nbf); break;
            case ReenterClear: doc.Report->Clear(); break;
            case ReenterShow: doc.Report->ShowReport(); break;
            }
        };
        doc.Report->OnGetValue = [&](const QString& name, Variant& value) {
            value = Variant(QStringLiteral("15%"));
            // A record is being printed: the handler acts inside the pages' generation.
            if (row.FromHandler && name == QStringLiteral("Sconto") && Engine().ActiveBand && Engine().OutputPageIndex > 0)
                act();
        };

        bool result = true;
        QTimer press;
        switch (row.Start) {
        case Prepare:
            if (!row.FromHandler)
                QTimer::singleShot(0, act);
            result = doc.Report->PrepareReport();
            break;
        case Show:
            QTimer::singleShot(0, act);
            doc.Report->ShowReport();
            break;
        case PrintFromModalPreview:
            ConfirmPrintInto(pdf);
            WhenShown(press, [&](TStandardPreview& window) {
                preview = &window;
                QTimer::singleShot(0, act);
                QTest::mouseClick(window.PrintBtn, Qt::LeftButton);
            });
            doc.Report->ShowReport();
            break;
        case PrintFromNonModalPreview:
            ConfirmPrintInto(pdf);
            doc.Report->ModalPreview = false;
            doc.Report->ShowReport();
            preview = Listed(0);
            ASSERT_TRUE(preview);
            QTimer::singleShot(0, act);
            QTest::mouseClick(preview->PrintBtn, Qt::LeftButton);
            break;
        }

        EXPECT_TRUE(acted);
        EXPECT_EQ(reportGone.Freed, row.ReportFreed);
        if (row.Start == Prepare) {
            EXPECT_FALSE(result) << "the build stopped as a cancelled or failed one";
        }
        if (row.Error.isEmpty()) {
            EXPECT_FALSE(Engine().PreparationFailed) << Engine().PreparationError.toStdString();
        } else {
            const QStringList lines = Engine().PreparationError.split(u'\n');
            ASSERT_GE(lines.size(), 2);
            EXPECT_EQ(lines[1], QStringLiteral("Errore. ") + row.Error);
        }
        EXPECT_TRUE(Recorded().Messages.empty()) << Recorded().Messages.at(0).Text.toStdString();
        EXPECT_FALSE(Progress->isVisible());
        EXPECT_FALSE(Engine().IsPrinting);
        if (row.Start == PrintFromModalPreview || row.Start == PrintFromNonModalPreview) {
            EXPECT_FALSE(QFile::exists(pdf)) << "the print stopped as a cancelled one";
            EXPECT_TRUE(!preview || !preview->isVisible()) << "the preview closes";
        }
        EXPECT_TRUE(Globals().PreviewList.empty() || row.Start == PrintFromNonModalPreview);
        Pump();
        if (!reportGone.Freed) {
            // What the refused call would have changed is whole: the report builds its pages.
            doc.Report->OnGetValue = nullptr;
            EXPECT_TRUE(doc.Report->PrepareReport());
            EXPECT_EQ(doc.Report->EMFPages->Count(), 3);
            EXPECT_FALSE(doc.Report->Terminated);
        }
        if (!ownerGone.Freed)
            delete doc.Owner;
        Pump();
        EXPECT_TRUE(Globals().PreviewList.empty());
    }
}

TEST_F(TReportWorkTest, ACancelAtTheFirstEventOfATwoPassBuildEndsIt)
{
    // "Pagina [PAGE#] di [TOTALPAGES]" makes two passes; Annulla is pressed as the build starts,
    // in the counting pass. No page of a wrong total is built.
    TDocument doc;
    doc.Band(btPageHeader, 20);
    doc.Text(20, QStringLiteral("Pagina [PAGE#] di [TOTALPAGES]"));
    doc.Report->TwoPass = -1;
    QTimer::singleShot(0, [&] { QTest::mouseClick(Progress->Button1, Qt::LeftButton); });
    EXPECT_FALSE(doc.Report->PrepareReport());
    EXPECT_EQ(doc.Report->EMFPages->Count(), 0);
    EXPECT_FALSE(Engine().PreparationFailed);
    EXPECT_FALSE(doc.Report->Terminated);
    EXPECT_FALSE(Progress->isVisible());
    // The same build, not cancelled, numbers its pages against their total.
    EXPECT_TRUE(doc.Report->PrepareReport());
    ASSERT_EQ(doc.Report->EMFPages->Count(), 3);
    for (int i = 0; i < 3; ++i) {
        QStringList texts;
        for (const TEmfRecord& r : TEmfRecords(doc.Report->EMFPages->Pages(i).MetafileData()))
            if (r.Type == Emf::EMR_EXTTEXTOUTW)
                texts << TEmfRecords::TextRun(r).Text();
        EXPECT_TRUE(texts.contains(QStringLiteral("Pagina %1 di 3").arg(i + 1))) << texts.join(u'|').toStdString();
    }
    delete doc.Owner;
}

TEST_F(TReportWorkTest, ACallBackIntoAReportThatPrintsIsRefusedNamingThePrint)
{
    // OnBeforePrint runs inside the print job, before its first page: a call there that would
    // change or replace the pages being printed reaches the caller of PrintPreparedReport as the
    // refusal, and nothing is printed.
    struct Row {
        const char* Call;
        std::function<void(TnbReport&)> Make;
    };
    const QString nbp = QStringLiteral(NB_TEST_OUTPUT_DIR "/report-al-lavoro.nbp");
    const Row rows[] = {
        {"Clear", [](TnbReport& r) { r.Clear(); }},
        {"LoadPreparedReport", [&](TnbReport& r) { r.LoadPreparedReport(nbp); }},
        {"PrintPreparedReport", [](TnbReport& r) { r.PrintPreparedReport(1, 1, 1, false); }},
        {"PrepareReport", [](TnbReport& r) { r.PrepareReport(); }},
    };
    TDocument doc;
    ASSERT_TRUE(doc.Report->PrepareReport());
    doc.Report->SavePreparedReport(nbp);
    auto printer = std::make_unique<TRecordingPrinter>();
    TRecordingPrinter* recording = printer.get();
    InstallPrinter(std::move(printer));
    for (const Row& row : rows) {
        SCOPED_TRACE(row.Call);
        doc.Report->OnBeforePrint = [&](bool&) { row.Make(*doc.Report); };
        QString error;
        try {
            doc.Report->PrintPreparedReport(1, 3, 1, true);
        } catch (const Exception& e) {
            error = e.Message();
        }
        EXPECT_EQ(error, QStringLiteral("Il report è in stampa: %1 si può chiamare solo quando la stampa è finita.")
                             .arg(QString::fromLatin1(row.Call)));
        EXPECT_TRUE(recording->PrintedPages.empty());
        EXPECT_EQ(doc.Report->EMFPages->Count(), 3);
        EXPECT_FALSE(Progress->isVisible());
    }
    doc.Report->OnBeforePrint = nullptr;
    doc.Report->PrintPreparedReport(1, 3, 1, true);
    EXPECT_EQ(recording->PrintedPages.size(), 3u);
    delete doc.Owner;
}

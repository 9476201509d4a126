// What a host program meets: each error of a build names what is at fault, is recorded or thrown
// as the host programmer's guide says, and ShowReport shows it in its "Errore" box either way; a
// picture takes its image from its band's field; builds run one at a time, in any one thread.
// The report: customers (with a BLOB field "Foto") and their orders, the orders a detail list
// filtered by customer.

#include "engine/layout/LayoutFixture.h"
#include "engine/objects/PictureView.h"
#include "platform/core/Exception.h"
#include "platform/gui/Dialogs.h"
#include "platform/gui/Printer.h"
#include "platform/gui/QtPrinter.h"
#include "platform/gui/TextMeasure.h"
#include "engine/output/PrinterSettings.h"

#include "support/PdfSheets.h"
#include "support/TemplateFixtures.h"

#include <QDir>
#include <QThread>
#include <QTest>
#include <QThreadPool>

#include <atomic>
#include <functional>
#include <thread>

using namespace LayoutTest;

namespace {

QImage Red(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::red);
    return image;
}

// Public, for the rows below to spoil the report each their way.
class THostErrorsFixture : public TLayoutTest {
public:
    using TLayoutTest::Report;

protected:
    void SetUp() override
    {
        TLayoutTest::SetUp();
        Customers = new TClientDataSet(Form.get());
        Customers->SetName(QStringLiteral("Clienti"));
        Customers->FieldDefs().Add(QStringLiteral("Id"), ftInteger);
        Customers->FieldDefs().Add(QStringLiteral("Nome"), ftString, 30);
        Customers->FieldDefs().Add(QStringLiteral("Fatturato"), ftInteger);
        Customers->FieldDefs().Add(QStringLiteral("Foto"), ftBlob);
        Customers->CreateDataSet();
        for (const auto& [id, name] : {std::pair{1, "Bianchi"}, std::pair{2, "Rossi"}}) {
            Customers->Append();
            Customers->Fields(0)->SetValue(id);
            Customers->Fields(1)->SetValue(QString::fromLatin1(name));
            Customers->Fields(2)->SetValue(id * 100);
            Customers->Post();
        }
        Customers->First();
        auto* orders = MakeTable(QStringLiteral("Ordini"), {"Cliente", "SArticolo"}, {{1, "Penne"}, {2, "Carta"}});
        MasterDataSet = MakeDataSet(QStringLiteral("dsClienti"), Customers);
        DetailDataSet = MakeDataSet(QStringLiteral("dsOrdini"), orders);
        DetailDataSet->Filter = QStringLiteral("Cliente = Clienti.Id");
        DetailDataSet->Filtered = true;
        MasterBand = AddBand(btMasterData, 100, 60, QStringLiteral("dsClienti"));
        NameMemo = AddMemo(40, 100, 200, 20, QStringLiteral("[Nome]"), QStringLiteral("Nome"));
        AddBand(btDetailData, 200, 20, QStringLiteral("dsOrdini"));
        AddMemo(60, 200, 200, 20, QStringLiteral("[SArticolo]"), QStringLiteral("Articolo"));
    }
public:
    // A picture object in the master band whose first line names the customer's "Foto".
    TnbPictureView* AddPhoto()
    {
        auto* picture = new TnbPictureView(Report);
        picture->Name = QStringLiteral("Ritratto");
        picture->X = 300;
        picture->Y = 100;
        picture->DX = 40;
        picture->DY = 40;
        picture->Memo.Add(QStringLiteral("[Foto]"));
        Page->Objects.push_back(picture);
        return picture;
    }
    void SetPhotos(const QByteArray& bytes)
    {
        for (Customers->First(); !Customers->Eof(); Customers->Next()) {
            Customers->Edit();
            Customers->FindField(QStringLiteral("Foto"))->SetValue(bytes);
            Customers->Post();
        }
        Customers->First();
    }
    // The pictures drawn on a prepared page.
    int PictureRecords(int index) const
    {
        int count = 0;
        for (const TEmfRecord& record : TEmfRecords(Report->EMFPages->Pages(index).MetafileData()))
            count += record.Type == Emf::EMR_STRETCHDIBITS ? 1 : 0;
        return count;
    }

    TClientDataSet* Customers = nullptr;
    TnbDBDataSet* MasterDataSet = nullptr;
    TnbDBDataSet* DetailDataSet = nullptr;
    TnbBandView* MasterBand = nullptr;
    TnbMemoView* NameMemo = nullptr;
};

const QString kRecorded = QStringLiteral("Si è verificato un errore durante la fase di preparazione\n");

struct TErrorRow {
    const char* Name;
    std::function<void(THostErrorsFixture&)> Spoil;
    bool Thrown; // by PrepareReport; else recorded in PreparationError
    QString Message;
};

class TBuildErrorTest : public THostErrorsFixture, public ::testing::WithParamInterface<TErrorRow> {};

const TErrorRow kErrorRows[] = {
    {.Name = "FilterThatCannotBeRead",
     .Spoil = [](THostErrorsFixture& f) { f.DetailDataSet->Filter = QStringLiteral("Cliente = = Clienti.Id"); },
     .Thrown = true,
     .Message = QStringLiteral("Errore nell'espressione del filtro della banda.\n"
                               "Filtro del dataset \"dsOrdini\": Cliente = = Clienti.Id\n"
                               "Identificatore sconosciuto: Cliente = = Clienti.Id\n"
                               "Banda: Dati dettagli\nPagina: 1")},
    {.Name = "ReportDatasetNamedLikeATableOfTheWindow",
     .Spoil =
         [](THostErrorsFixture& f) {
             THostErrorsFixture& t = f;
             t.MasterDataSet->SetName(QStringLiteral("N1"));
             auto* clash = new TnbDBDataSet(nullptr);
             clash->SetName(QStringLiteral("Clienti"));
             clash->SetDataSet(t.Customers);
             t.Report->Datasets.Add(QStringLiteral("Clienti"), clash);
             t.MasterBand->FormatStr = QStringLiteral("Clienti");
         },
     .Thrown = true,
     .Message = QStringLiteral("Typecast non valido: il componente \"Clienti\" (TClientDataSet) non è un nbDataset\n"
                               "La banda cerca il suo dataset prima tra i componenti di \"FormLayout\": dare al "
                               "dataset del report un nome che nessuno di essi ha (per esempio \"dsClienti\"), anche "
                               "nella banda\nBanda: Dati principali\nPagina: 1")},
    {.Name = "DivisionByZero",
     .Spoil = [](THostErrorsFixture& f) { f.NameMemo->Memo.SetText(QStringLiteral("[Fatturato / 0]")); },
     .Thrown = false,
     .Message = kRecorded + QStringLiteral("Errore. Divisione per zero nell'espressione: Fatturato / 0\n"
                                           "Oggetto: Nome\nBanda: Dati principali\nPagina: 1")},
    {.Name = "UnknownName",
     .Spoil = [](THostErrorsFixture& f) { f.NameMemo->Memo.SetText(QStringLiteral("[Cognome]")); },
     .Thrown = false,
     .Message = kRecorded + QStringLiteral("Errore. Identificatore sconosciuto: Cognome\n"
                                           "Oggetto: Nome\nBanda: Dati principali\nPagina: 1")},
    {.Name = "PngInThePictureField",
     .Spoil =
         [](THostErrorsFixture& f) {
             THostErrorsFixture& t = f;
             t.AddPhoto();
             t.SetPhotos(Encoded(Red(4, 4), "PNG"));
         },
     .Thrown = false,
     .Message = kRecorded + QStringLiteral("Errore. Il campo Foto contiene un'immagine PNG, un formato che il motore "
                                           "non legge: le immagini possono essere bitmap, metafile, icone o JPEG.\n"
                                           "Oggetto: Ritratto\nBanda: Dati principali\nPagina: 1")},
};

} // namespace

TEST_P(TBuildErrorTest, BuildErrorsAreRecordedOrThrownWhereTheGuideSaysSo)
{
    const TErrorRow& row = GetParam();
    row.Spoil(*this);

    QString thrown;
    bool prepared = false;
    try {
        prepared = Report->PrepareReport();
    } catch (const Exception& error) {
        thrown = error.Message();
    }
    if (row.Thrown) {
        EXPECT_EQ(thrown, row.Message);
        EXPECT_FALSE(Engine().PreparationFailed);
    } else {
        EXPECT_EQ(thrown, QString());
        EXPECT_FALSE(prepared) << "a recorded error makes the result false";
        EXPECT_TRUE(Engine().PreparationFailed);
        EXPECT_EQ(Engine().PreparationError, row.Message);
    }

    // From a button's slot, nothing may leave ShowReport: the same text in its box.
    TScopedRecordingUserInterface ui;
    Report->ShowReport();
    ASSERT_EQ(ui.Ui.Messages.size(), 1u);
    EXPECT_EQ(ui.Ui.Messages[0].Caption, QStringLiteral("Errore"));
    EXPECT_EQ(ui.Ui.Messages[0].Flags, MB_ICONERROR);
    EXPECT_EQ(ui.Ui.Messages[0].Text, row.Message);
    EXPECT_FALSE(Engine().PreparationFailed);
    EXPECT_EQ(Report->EMFPages->Count(), 0);
}

INSTANTIATE_TEST_SUITE_P(HostErrors, TBuildErrorTest, ::testing::ValuesIn(kErrorRows),
                         [](const ::testing::TestParamInfo<TErrorRow>& info) { return std::string(info.param.Name); });

using THostPictureTest = THostErrorsFixture;

TEST_F(THostPictureTest, APictureNamingAFieldOfItsBandsDatasetDrawsTheFieldsImage)
{
    // No report variable is bound to a BLOB field: the picture's own first line is enough.
    AddPhoto();
    SetPhotos(Encoded(Red(8, 8), "BMP"));
    Prepare();
    ASSERT_EQ(PageCount(), 1);
    EXPECT_EQ(PictureRecords(0), 2) << "one picture for each customer";
    EXPECT_FALSE(Report->HasBlobFields);
}

using TConcurrentBuildTest = THostErrorsFixture;

TEST_F(TConcurrentBuildTest, ABuildOrPrintStartedInAnotherThreadWhileOneRunsIsRefusedAndTheFirstGoesOn)
{
    // A second report of the window, as a server's second request would have.
    auto* other = new TnbReport(Form.get());
    other->ShowProgress = false;
    InstallPrinter(std::make_unique<TRecordingPrinter>());
    Prepare();
    const QString alone = AllTexts();

    QStringList refusals;
    TScopedRecordingUserInterface ui;
    Report->OnBeginPage = [&](int) {
        std::thread worker([&] {
            const std::function<void()> attempts[] = {[&] { other->PrepareReport(); },
                                                      [&] { Report->PrintPreparedReport(1, 1, 1, false); },
                                                      [&] {
                                                          other->ShowReport();
                                                          throw Exception(ui.Ui.Messages.empty()
                                                                              ? QStringLiteral("(nessuna finestra)")
                                                                              : ui.Ui.Messages.back().Text);
                                                      }};
            for (const auto& attempt : attempts) {
                try {
                    attempt();
                    refusals << QStringLiteral("(accettato)");
                } catch (const Exception& error) {
                    refusals << error.Message();
                }
            }
        });
        worker.join();
    };
    Prepare();
    const QString refused = QStringLiteral("Il motore dei report sta già preparando o stampando un report in un "
                                           "altro thread: si può preparare o stampare un report alla volta.");
    EXPECT_EQ(refusals.join(u'|'), QStringList({refused, refused, refused}).join(u'|'));
    EXPECT_EQ(AllTexts(), alone);
    EXPECT_EQ(other->EMFPages->Count(), 0);

    // Once the build has ended, another thread may build.
    Report->OnBeginPage = nullptr;
    QString later;
    std::thread printer([&] {
        try {
            Report->PrintPreparedReport(1, 1, 1, false);
        } catch (const Exception& error) {
            later = error.Message();
        }
    });
    printer.join();
    EXPECT_EQ(later, QString());
    InstallPrinter(nullptr);
}

TEST_F(TConcurrentBuildTest, ALoneBuildInAWorkerThreadGivesTheMainThreadsPages)
{
    Report->TwoPass = -1; // the final pass is a nested preparation in the same thread
    AddBand(btPageFooter, 1000, 20);
    AddMemo(40, 1000, 200, 20, QStringLiteral("Pagina [PAGE#] di [TOTALPAGES]"));
    Prepare();
    const QString inMain = AllTexts();
    ASSERT_TRUE(inMain.contains(QStringLiteral("Pagina 1 di 1"))) << inMain.toStdString();

    QString failure;
    std::thread worker([&] {
        try {
            Report->PrepareReport();
        } catch (const Exception& error) {
            failure = error.Message();
        }
    });
    worker.join();
    EXPECT_EQ(failure, QString());
    EXPECT_FALSE(Engine().PreparationFailed) << Engine().PreparationError.toStdString();
    EXPECT_EQ(AllTexts(), inMain);
}

namespace {
// A server's request: the report built and printed into a PDF file of its own, in whatever
// thread runs it. The failure, if any, goes back to the test in Failure.
struct TPdfRequest {
    TnbReport* Report;
    QString File;
    QString Failure;

    void operator()()
    {
        try {
            Printer()->SetOutputFileName(File);
            if (!Report->PrepareReport())
                Failure = QStringLiteral("preparazione: ") + Engine().PreparationError;
            else
                Report->PrintPreparedReport(1, Report->EMFPages->Count(), 1, false);
        } catch (const Exception& error) {
            Failure = error.Message();
        }
    }
};

QString OutputFile(const QString& name)
{
    QDir().mkpath(QStringLiteral(NB_TEST_OUTPUT_DIR));
    const QString file = QStringLiteral(NB_TEST_OUTPUT_DIR "/") + name + QStringLiteral(".pdf");
    QFile::remove(file);
    return file;
}
} // namespace

TEST_F(TConcurrentBuildTest, RequestsPrintedInThreadsThatComeAndGoPrintAsALoneOne)
{
    InstallPrinter(std::make_unique<TQtPrinter>(OutputFile(QStringLiteral("richiesta-sola"))));
    TPdfRequest lone{Report, OutputFile(QStringLiteral("richiesta-sola"))};
    lone();
    ASSERT_EQ(lone.Failure, QString());
    const QStringList expected = SheetTexts(lone.File);
    ASSERT_EQ(expected, QStringList({QStringLiteral("Bianchi Penne Rossi Carta")}));

    // As in a server that has measured no text before its first request.
    TextMeasure::ClearCache();
    std::vector<TPdfRequest> requests;
    for (const char* name : {"richiesta-thread-1", "richiesta-thread-2", "richiesta-pool-1", "richiesta-pool-2",
                             "richiesta-gui"})
        requests.push_back({Report, OutputFile(QString::fromLatin1(name))});

    // Each in a thread of its own, the first ended before the second starts.
    for (int i = 0; i < 2; ++i) {
        std::thread worker(std::ref(requests[i]));
        worker.join();
    }
    // Through a pool whose only thread expires, idle, between the two: the second runs in a new
    // thread of the system on the same thread object.
    QThreadPool pool;
    pool.setMaxThreadCount(1);
    pool.setExpiryTimeout(1);
    for (int i = 2; i < 4; ++i) {
        std::atomic<QThread*> thread = nullptr;
        pool.start([&, i] {
            thread = QThread::currentThread();
            requests[i]();
        });
        ASSERT_TRUE(QTest::qWaitFor([&] { return thread && thread.load()->isFinished(); }, 60000))
            << "the pool's thread did not expire";
    }
    // And the GUI thread again, with the fonts the workers measured.
    requests[4]();

    for (const TPdfRequest& request : requests) {
        SCOPED_TRACE(request.File.toStdString());
        EXPECT_EQ(request.Failure, QString());
        EXPECT_EQ(SheetTexts(request.File), expected);
    }
    PrinterSettings().LoadPrinterList(nullptr);
    InstallPrinter(nullptr);
}

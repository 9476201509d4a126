// The host programmer's guide's claims that no example program shows, each run as the guide's
// snippet writes it: what the totals of master and detail footers cover, how Null values count,
// what OnGetValue and OnUserFunction are asked, and how a stretched text breaks its lines.

#include "engine/data/Values.h"
#include "engine/expr/FormatValue.h"
#include "engine/output/Export.h"
#include "engine/output/ProgressForm.h"
#include "platform/core/Exception.h"
#include "platform/core/Streams.h"
#include "platform/gui/Dialogs.h"
#include "platform/locale/FormatSettings.h"
#include "platform/gui/Printer.h"
#include "engine/layout/LayoutFixture.h"

#include <QCoreApplication>
#include <QFile>
#include <QMutex>
#include <QThread>

#include <functional>
#include <thread>

using namespace LayoutTest;

namespace {

// Gives each test a customers table in which Verdi's Fatturato is Null and an orders table
// filtered to the current customer. The report sees them as dsClienti and dsOrdini; each test then
// adds its own bands and memos and calls Prepare.
class THostGuideTest : public TLayoutTest {
protected:
    void SetUp() override
    {
        TLayoutTest::SetUp();
        // Fatturato of Verdi is Null.
        Customers = MakeTable(QStringLiteral("Clienti"), {"Id", "SNome", "Fatturato"},
                              {{1, "Bianchi", 100}, {2, "Rossi", 250}, {3, "Verdi", QVariant()}});
        // Customer 1 has two orders (10 and 20), customer 2 has one (5) and customer 3 has none.
        // The footer totals below are traced from these numbers.
        Orders = MakeTable(QStringLiteral("Ordini"), {"Cliente", "Importo"}, {{1, 10}, {1, 20}, {2, 5}});
        MakeDataSet(QStringLiteral("dsClienti"), Customers);
        auto* orders = MakeDataSet(QStringLiteral("dsOrdini"), Orders);
        // The filter names the table Clienti, so it follows the master's current record: while
        // Bianchi is printed, only the rows with Cliente 1 pass.
        orders->Filter = QStringLiteral("Cliente = Clienti.Id");
        orders->Filtered = true;
    }
    // Kept as fields so that later tests can empty, refill, redefine or edit the customers after
    // SetUp.
    TClientDataSet* Customers = nullptr;
    TClientDataSet* Orders = nullptr;
};

} // namespace

TEST_F(THostGuideTest, ADetailFooterTotalsItsMastersDetailsAndAMasterFooterTheWholeList)
{
    // boPrintIfDetailEmpty keeps Verdi, who has no orders, in the output. No detail footer follows
    // Verdi, as the expected text shows.
    AddBand(btMasterData, 100, 20, QStringLiteral("dsClienti"), boPrintIfDetailEmpty);
    AddMemo(40, 100, 300, 18, QStringLiteral("[SNome]"));
    AddBand(btDetailData, 130, 20, QStringLiteral("dsOrdini"));
    AddMemo(60, 130, 300, 18, QStringLiteral("[Importo]"));
    AddBand(btDetailFooter, 160, 20);
    // Worked: for Bianchi SUM(Importo) is 10 + 20 = 30 and COUNT() is 2. Both restart for Rossi (5
    // in 1).
    AddMemo(60, 160, 300, 18, QStringLiteral("Ordini: [SUM(Importo)] in [COUNT()]"));
    AddBand(btMasterFooter, 190, 20);
    // Here COUNT() counts master records, so Verdi is included and the result is 3.
    AddMemo(40, 190, 300, 18, QStringLiteral("Clienti: [COUNT()]"));
    Prepare();
    EXPECT_EQ(AllTexts(), QStringLiteral("Bianchi 10 20 Ordini: 30 in 2 Rossi 5 Ordini: 5 in 1 Verdi Clienti: 3"));
}

TEST_F(THostGuideTest, NullValuesInTotals)
{
    AddBand(btMasterData, 100, 20, QStringLiteral("dsClienti"));
    AddMemo(40, 100, 300, 18, QStringLiteral("[SNome]"));
    AddBand(btMasterFooter, 190, 20);
    // The memo is 700 wide so that the whole line of totals stays on one line.
    AddMemo(40, 190, 700, 18,
            QStringLiteral("SUM [SUM(Fatturato)] AVG [AVG(Fatturato)] MIN [MIN(Fatturato)] MAX [MAX(Fatturato)] "
                           "COUNT [COUNT()]"));
    // Worked: AVG is 350 / 3, not 350 / 2, which gives 116,666666666667 with a comma as the
    // decimal separator.
    Prepare();
    // Verdi's Null counts as 0: in the average's count and as the minimum.
    EXPECT_EQ(Texts(0).last(), QStringLiteral("SUM 350 AVG 116,666666666667 MIN 0 MAX 250 COUNT 3"));
}

TEST_F(THostGuideTest, OnGetValueIsAskedForDeclaredVariablesAndOnUserFunctionForEveryOtherUnknownName)
{
    // The guide's snippet.
    const int entry = Report->Values->AddEntry();
    // Declaring Sconto in the report's value list is what routes it to OnGetValue; undeclared
    // names go to OnUserFunction.
    Report->Values->NameList.SetString(entry, QStringLiteral("Sconto"));
    QStringList asked;
    // For names other than Sconto, value is left as it came.
    Report->OnGetValue = [&](const QString& name, Variant& value) {
        asked << QStringLiteral("OnGetValue ") + name;
        if (name == QStringLiteral("Sconto"))
            value = Variant(int32_t(15));
    };
    // The third argument is ignored, since Netto takes only two.
    Report->OnUserFunction = [&](const QString& name, const Variant& p1, const Variant& p2, const Variant&,
                                 Variant& value) {
        asked << QStringLiteral("OnUserFunction %1(%2, %3)").arg(name, p1.ToText(), p2.ToText());
        // Worked: for Bianchi, Netto(100, 15) is 100 * (100 - 15) / 100 = 85; for Rossi it is 250
        // * 85 / 100 = 212,5.
        if (name.compare(QStringLiteral("Netto"), Qt::CaseInsensitive) == 0)
            value = Variant(p1.ToFloat() * (100 - p2.ToFloat()) / 100);
    };

    AddBand(btMasterData, 100, 20, QStringLiteral("dsClienti"));
    AddMemo(40, 100, 300, 18, QStringLiteral("[SNome] [Netto(Fatturato, Sconto)]"));
    Prepare();
    EXPECT_EQ(Texts(0), (QStringList{"Bianchi 85", "Rossi 212,5", "Verdi 0"})) << "Verdi's Null is 0 as a number";
    // The whole bracket is first asked as one name, with no arguments; then its parts.
    EXPECT_EQ(asked.mid(0, 3), (QStringList{"OnUserFunction Netto(Fatturato, Sconto)(, )", "OnGetValue Sconto",
                                            "OnUserFunction Netto(100, 15)"}));
    // Each round asks three times (the whole bracket, Sconto, Netto), so four rounds give 12
    // entries.
    EXPECT_EQ(asked.size(), 4 * 3) << "once before the pages are built, then once for each record";
}

TEST_F(THostGuideTest, WithoutWordWrapAStretchedTextIsOneCutLine)
{
    // The band must stretch as well as the memo, or the memo has no room to grow.
    AddBand(btMasterData, 100, 20, QStringLiteral("dsClienti"), boStretched);
    TnbMemoView* memo = AddMemo(40, 100, 120, 18, QStringLiteral("[SNome]: una nota che non entra in una riga"));
    // Stretched without word wrap: each record still gives one text run, although the text is
    // wider than 120.
    memo->Flags = flStretched;
    Prepare();
    EXPECT_EQ(Texts(0), (QStringList{"Bianchi: una nota che non entra in una riga", "Rossi: una nota che non entra in una riga",
                                     "Verdi: una nota che non entra in una riga"}));

    // The same memo object is reused. The next Prepare rebuilds the pages with word wrap on, so
    // the text breaks at spaces to fit 120 and each broken line keeps its trailing space.
    memo->Flags = flStretched | flWordWrap;
    Prepare();
    EXPECT_EQ(Texts(0).mid(0, 3), (QStringList{"Bianchi: una nota ", "che non entra in ", "una riga"}));
}

// ---- The report's events ----

TEST_F(THostGuideTest, TheEventsOfABuildAndOfAPrintInTheirOrder)
{
    // Design page 0 lists the customers two to an output page; design page 1 is one page.
    AddBand(btMasterData, 100, 500, QStringLiteral("dsClienti"));
    AddMemo(40, 100, 300, 18, QStringLiteral("[SNome]"));
    // The added design page is index 1 in the event arguments; page 0 is the one the fixture's
    // bands go on.
    TnbPage* second = Report->Pages->Add();
    // A single report title prints once, so design page 1 yields exactly one output page.
    AddBand(second, btReportTitle, 100, 20);
    AddMemo(second, 40, 100, 300, 18, QStringLiteral("Fine"));

    // The guide's snippet.
    QStringList log;
    // IsFinalPass tells the counting pass of a two-pass build from the pass that keeps the pages.
    Report->OnBeginDoc = [&] { log << (Report->IsFinalPass ? "BeginDoc" : "BeginDoc (counting pass)"); };
    Report->OnBeginPage = [&](int32_t pg) { log << QStringLiteral("BeginPage %1").arg(pg); };
    Report->OnEndPage = [&](int32_t pg) { log << QStringLiteral("EndPage %1").arg(pg); };
    Report->OnEndDoc = [&] { log << "EndDoc"; };
    Report->OnProgress = [&](int32_t n) { log << QStringLiteral("Progress %1").arg(n); };
    // The handler sets go to true, so printing goes ahead and OnAfterPrint is logged.
    Report->OnBeforePrint = [&](bool& go) {
        log << "BeforePrint";
        go = true; // false: nothing is printed, and OnAfterPrint does not come
    };
    Report->OnAfterPrint = [&] { log << "AfterPrint"; };

    Prepare();
    // A 500-high band fits two customers on an output page, so the three customers take two pages;
    // with page 1 that makes 3.
    ASSERT_EQ(PageCount(), 3);
    // The design pages' indexes from 0; the progress steps, the numbers of output pages.
    const QString pass = QStringLiteral("Progress 1, BeginPage 0, Progress 1, EndPage 0, Progress 2, BeginPage 1, "
                                        "EndPage 1, Progress 3, EndDoc, Progress 3");
    // BeginPage and EndPage come once for each design page, not for each output page. Design page
    // 0 makes two output pages but logs one pair.
    EXPECT_EQ(log.join(", "), "BeginDoc, " + pass);
    log.clear();
    // TwoPass = -1 adds a counting pass, which raises the same events as the final pass.
    Report->TwoPass = -1;
    Prepare();
    EXPECT_EQ(log.join(", "), "BeginDoc (counting pass), " + pass + ", BeginDoc, " + pass);
    log.clear();

    // The recording printer takes the print job, so no device is used.
    InstallPrinter(std::make_unique<TRecordingPrinter>());
    Report->PrintPreparedReport(1, 3, 1, false);
    // Uninstalling the printer here keeps it out of later tests.
    InstallPrinter(nullptr);
    // While printing: each printed page's number, then the share of the job done in percent.
    EXPECT_EQ(log.join(", "),
              "BeforePrint, Progress 1, Progress 33, Progress 2, Progress 66, Progress 3, Progress 100, AfterPrint");
}

// ---- Export ----

namespace {
// The guide's snippet: a filter that writes every text run of a page on a line of its own.
class TTextFilter : public TnbExportFilter {
public:
    using TnbExportFilter::TnbExportFilter;
    // Writes a header with the page's size before the page's texts.
    void BeginPage(int32_t width, int32_t height) override
    {
        Stream.WriteBytes(QStringLiteral("-- %1 x %2\n").arg(width).arg(height).toUtf8());
    }
    // Writes one line for each text run, with its position and font name. The test compares these
    // lines byte for byte.
    void AddText(int32_t x, int32_t y, const QString& text, const TFontDesc& font) override
    {
        Stream.WriteBytes(QStringLiteral("%1 %2 %3 (%4)\n").arg(x).arg(y).arg(text, font.Name).toUtf8());
    }
};

// Presses Annulla of the export's window while the first page is sent.
class TCancellingFilter : public TTextFilter {
public:
    using TTextFilter::TTextFilter;
    void BeginPage(int32_t width, int32_t height) override
    {
        TTextFilter::BeginPage(width, height);
        // Cancelling on the progress form while the first page is sent makes ExportTo stop and set
        // ExportCancelled.
        ProgressFilterForm->Cancel();
    }
};

// Returns an empty array when the file cannot be opened, so a missing file never equals the
// expected bytes.
QByteArray FileBytes(const QString& name)
{
    QFile file(name);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}
} // namespace

TEST_F(THostGuideTest, AFilterReceivesThePagesTextsAndOnlyExportCancelledTellsACancel)
{
    AddBand(btMasterData, 100, 20, QStringLiteral("dsClienti"));
    AddMemo(40, 100, 300, 18, QStringLiteral("[SNome]"));
    // Remembers the registry's size so that the filter added below can be dropped at the end by
    // restoring the count.
    const int registered = ExportFilterCount;
    const QString file = QStringLiteral(NB_TEST_OUTPUT_DIR "/clienti-esportati.txt");
    // Removing the old file keeps output from an earlier run from passing the check.
    QFile::remove(file);

    // The guide's snippet.
    RegisterExportFilter(ExportFilterClassOf<TTextFilter>(), QStringLiteral("Testo semplice"), QStringLiteral("*.txt"));
    ExportCancelled = false; // set again only once the export's window starts
    Report->ExportTo(ExportFilterClassOf<TTextFilter>(), file);
    if (ExportCancelled)
        ADD_FAILURE() << "Annulla: the file is as it was";

    // The newly registered filter sits at the index the registry's old size gave.
    EXPECT_EQ(ExportFilters[size_t(registered)].Description, "Testo semplice");
    // Prepared first, as the report had no pages; positions in pixels, top to bottom.
    const QByteArray exported("-- 793 x 1122\n42 39 Bianchi (Arial)\n42 59 Rossi (Arial)\n42 79 Verdi (Arial)\n");
    EXPECT_EQ(FileBytes(file), exported);

    // Exports into the same file. The comparison after it shows that the cancelled export leaves
    // the first export's bytes unchanged.
    Report->ExportTo(ExportFilterClassOf<TCancellingFilter>(), file);
    EXPECT_TRUE(ExportCancelled);
    EXPECT_EQ(FileBytes(file), exported) << "a cancelled export leaves the file as it was";
    // Drops the filter this test registered, so the registry is as other tests expect.
    ExportFilterCount = registered;
}

// ---- Refilling a table ----

TEST_F(THostGuideTest, ATableIsRefilledBetweenReportsAndItsColumnsChangedOnlyWhileClosed)
{
    AddBand(btMasterData, 100, 20, QStringLiteral("dsClienti"));
    AddMemo(40, 100, 300, 18, QStringLiteral("[SNome]"));
    Prepare();
    EXPECT_EQ(Texts(0), (QStringList{"Bianchi", "Rossi", "Verdi"}));

    // The guide's snippet: the same columns, new records.
    Customers->EmptyDataSet();
    // Only SNome is set; Id and Fatturato of the new rows stay empty, which is enough for a memo
    // that prints only names.
    for (const char* name : {"Neri", "Galli"}) {
        Customers->Append();
        Customers->FieldByName(QStringLiteral("SNome"))->SetAsString(QString::fromUtf8(name));
        Customers->Post();
    }
    // The same report and dataset show the new records without being set up again.
    Prepare();
    EXPECT_EQ(Texts(0), (QStringList{"Neri", "Galli"}));

    // Other columns: only on a closed table, its old definitions cleared first.
    auto message = [](const std::function<void()>& call) {
        // Returns the message of a thrown Exception, or an empty string when the call does not
        // throw.
        try {
            call();
        } catch (const Exception& e) {
            return e.Message();
        }
        return QString();
    };
    // CreateDataSet on an open table throws instead of redefining its columns.
    EXPECT_EQ(message([&] { Customers->CreateDataSet(); }), "Clienti: CreateDataSet richiede il dataset chiuso");
    Customers->Close();
    // Even on a closed table, adding a column already defined throws, which is why the definitions
    // are cleared first below.
    EXPECT_EQ(message([&] { Customers->FieldDefs().Add(QStringLiteral("SNome"), ftString, 30); }),
              "Il campo 'SNome' è già definito");
    // The guide's snippet.
    Customers->Close();
    Customers->FieldDefs().Clear();
    Customers->FieldDefs().Add(QStringLiteral("SNome"), ftString, 30);
    Customers->FieldDefs().Add(QStringLiteral("Citta"), ftString, 30);
    // CreateDataSet opens the table again with the new column list, empty, ready for Append.
    Customers->CreateDataSet();
    Customers->Append();
    Customers->FieldByName(QStringLiteral("SNome"))->SetAsString(QStringLiteral("Conti"));
    Customers->Post();
    // The memo names only SNome, so the table with new columns still prints.
    Prepare();
    EXPECT_EQ(Texts(0), (QStringList{"Conti"}));
}

// ---- Format settings ----

TEST_F(THostGuideTest, ItalianFormatSettingsAreChosenForTheWholeProcess)
{
    AddBand(btMasterData, 100, 20, QStringLiteral("dsClienti"));
    TnbMemoView* amount = AddMemo(40, 100, 300, 18, QStringLiteral("[Fatturato]"));
    amount->Format = MakeFormat(fcNumber, 3, 2, ',');
    // The default settings are shared by the whole process, so they are saved here and restored at
    // the end.
    const TFormatSettings saved = DefaultFormatSettings();

    // Starts from the Italian settings and swaps only the two separators, to stand for an English
    // locale.
    TFormatSettings english = TFormatSettings::Italian();
    english.DecimalSeparator = u'.';
    english.ThousandSeparator = u',';
    DefaultFormatSettings() = english; // as read from an English system locale
    Prepare();
    // 100,00 still has a comma for its decimals under English separators. The decimal separator
    // here is the memo format's own.
    EXPECT_EQ(Texts(0).mid(0, 2), (QStringList{"100,00", "250,00"}));
    Customers->First();
    Customers->Edit();
    // Raising Bianchi's value to 1200 brings a thousands separator into the text.
    Customers->FieldByName(QStringLiteral("Fatturato"))->SetValue(1200);
    Customers->Post();
    Prepare();
    EXPECT_EQ(Texts(0).first(), "1,200,00") << "the thousands separator is the settings'";

    // The guide's snippet.
    DefaultFormatSettings() = TFormatSettings::Italian(); // "," "." "/" ":" "€", Italian month names
    Prepare();
    // Under the Italian settings, the thousands separator becomes a dot: 1.200,00.
    EXPECT_EQ(Texts(0).first(), "1.200,00");
    DefaultFormatSettings() = saved;
}

// ---- Message boxes of worker threads ----

namespace {
// The guide's snippet: the boxes of worker threads go to the program's log; the GUI thread's, and
// the preview's file and print dialogs, to the service the preview's unit installed.
class TWorkerUserInterface : public TUserInterface {
public:
    // Every method except the worker-thread branch of MessageBox dereferences this field, so it
    // must be set before the service is installed or used.
    TUserInterface* Windows = nullptr; // what SetUserInterface returned
    QStringList Log;

    // On the GUI thread, the box is forwarded to the previous service. On any other thread, it is
    // appended to Log and answered with mrOk, without showing anything.
    int MessageBox(const QString& text, const QString& caption, int flags) override
    {
        if (QThread::currentThread() == QCoreApplication::instance()->thread())
            return Windows->MessageBox(text, caption, flags);
        // The mutex serialises appends from several worker threads calling at once.
        const QMutexLocker lock(&FMutex);
        Log << caption + QStringLiteral(": ") + text;
        return mrOk;
    }
    // Beep and the dialogs are forwarded whatever the calling thread.
    void Beep() override { Windows->Beep(); }
    QString OpenFileName(const QString& filter, const QString& defaultExt) override
    {
        return Windows->OpenFileName(filter, defaultExt);
    }
    QString OpenFileName(const QString& title, const QString& filter, const QString& defaultExt) override
    {
        return Windows->OpenFileName(title, filter, defaultExt);
    }
    QString SaveFileName(const QString& filter, const QString& defaultExt, int& filterIndex) override
    {
        return Windows->SaveFileName(filter, defaultExt, filterIndex);
    }
    QString SaveFileName(const QString& title, const QString& filter, const QString& defaultExt, int& filterIndex,
                         const TSaveNameRule& finalName) override
    {
        return Windows->SaveFileName(title, filter, defaultExt, filterIndex, finalName);
    }
    bool PrintDialog(TPrintDialogData& data) override { return Windows->PrintDialog(data); }

private:
    QMutex FMutex;
};
} // namespace

TEST_F(THostGuideTest, OneUserInterfaceServesEveryThread)
{
    TScopedRecordingUserInterface windows; // stands for the preview unit's windows
    // The guide's snippet.
    TWorkerUserInterface ui;
    // SetUserInterface returns the service it replaces. That service is kept both for forwarding
    // and for restoring later.
    ui.Windows = SetUserInterface(&ui); // before the worker starts: one service for the whole process

    // The worker's box takes the logging branch, so it never reaches the recording windows.
    std::thread worker([] { MessageBox(QStringLiteral("dal lavoro"), QStringLiteral("Attenzione"), MB_OK); });
    worker.join();
    // This is the GUI thread, so the box is forwarded and recorded as the windows' single message.
    MessageBox(QStringLiteral("dalla finestra"), QStringLiteral("Errore"), MB_ICONERROR);
    // PrintConfirm makes the recorded print dialog return true.
    windows.Ui.PrintConfirm = true;
    TPrintDialogData data;
    EXPECT_TRUE(UserInterface().PrintDialog(data)) << "the preview's print dialog still opens";
    // The old service is restored before windows goes out of scope, since ui.Windows points to it.
    SetUserInterface(ui.Windows);

    EXPECT_EQ(ui.Log, QStringList{"Attenzione: dal lavoro"});
    ASSERT_EQ(windows.Ui.Messages.size(), 1u);
    EXPECT_EQ(windows.Ui.Messages[0].Text, "dalla finestra");
}

TEST_F(THostGuideTest, AnExceptionFromAHandlerIsDiscardedRecordedOrThrownAsTheGuidesTableSays)
{
    AddBand(btMasterData, 100, 20, QStringLiteral("dsClienti"));
    // Naming the memo Nome makes the recorded errors say "Oggetto: Nome". [Sconto] asks OnGetValue
    // and [Netto(1)] asks OnUserFunction.
    AddMemo(40, 100, 300, 18, QStringLiteral("[SNome] [Sconto] [Netto(1)]"), QStringLiteral("Nome"));
    Report->Values->NameList.SetString(Report->Values->AddEntry(), QStringLiteral("Sconto"));
    struct Row {
        const char* Name;
        std::function<void(TnbReport&)> Set;
        bool Result;         // what PrepareReport returns, when it returns
        const char* Thrown;  // the exception PrepareReport throws, if any
        const char* Recorded; // the build's error, if any
    };
    // Every throwing handler throws a copy of this one exception, so each row expects the message
    // guasto.
    const Exception failure(QStringLiteral("guasto"));
    const Row rows[] = {
        {"OnBeginDoc: discarded, the build goes on", [&](TnbReport& r) { r.OnBeginDoc = [&] { throw failure; }; },
         true, nullptr, nullptr},
        {"OnGetValue: the build's error", [&](TnbReport& r) { r.OnGetValue = [&](const QString&, Variant&) { throw failure; }; },
         false, nullptr,
         "Si è verificato un errore durante la fase di preparazione\nErrore. guasto\nOggetto: Nome\nBanda: Dati "
         "principali\nPagina: 1"},
        {"OnUserFunction: the build's error",
         [&](TnbReport& r) {
             r.OnUserFunction = [&](const QString&, const Variant&, const Variant&, const Variant&, Variant&) {
                 throw failure;
             };
         },
         false, nullptr,
         "Si è verificato un errore durante la fase di preparazione\nErrore. guasto\nOggetto: Nome\nBanda: Dati "
         "principali\nPagina: 1"},
        {"OnEndPage: thrown by PrepareReport", [&](TnbReport& r) { r.OnEndPage = [&](int32_t) { throw failure; }; },
         false, "guasto", nullptr},
    };
    // All four handlers are reset for every row, so only the row's own handler throws and the rows
    // do not leak into each other.
    for (const Row& row : rows) {
        SCOPED_TRACE(row.Name);
        Report->OnBeginDoc = nullptr;
        Report->OnGetValue = nullptr;
        // The default OnUserFunction answers 1, so Netto(1) and the other unknown names resolve
        // without error in rows that do not replace it.
        Report->OnUserFunction = [](const QString&, const Variant&, const Variant&, const Variant&, Variant& value) {
            value = Variant(int32_t(1));
        };
        Report->OnEndPage = nullptr;
        row.Set(*Report);
        QString thrown;
        bool result = false;
        try {
            result = Report->PrepareReport();
        } catch (const Exception& e) {
            thrown = e.Message();
        }
        EXPECT_EQ(thrown, QString::fromUtf8(row.Thrown ? row.Thrown : ""));
        // result is assigned only when PrepareReport returns, so it is checked only for rows that
        // throw nothing.
        if (!row.Thrown) {
            EXPECT_EQ(result, row.Result);
        }
        // PreparationFailed is expected set exactly when the row records an error; it stays clear
        // for the discarded and thrown cases.
        EXPECT_EQ(Engine().PreparationFailed, row.Recorded != nullptr);
        if (row.Recorded) {
            EXPECT_EQ(Engine().PreparationError, QString::fromUtf8(row.Recorded));
        }
    }
}

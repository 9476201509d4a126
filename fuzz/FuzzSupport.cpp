/*
 * Keeps one shared fuzzing host for the whole process. The first call to Start sets up an
 * offscreen Qt application, the engine's units plus the barcode unit, a recording user interface,
 * and a host window "FormMain" that owns a four-row table "ClientDataSet". Later calls to Start
 * only clear what the recording interface kept. Customers, Messages and FillPictures reach that
 * state through gHost and gUserInterface, so Start must run before any of them.
 * PrepareWithinBounds wraps one report's preparation with a page cap, a timer and a byte bound on
 * the prepared metafiles.
 */
#include "fuzz/FuzzSupport.h"

#include "barcode/CodeBarreView.h"
#include "engine/Globals.h"
#include "platform/core/Application.h"
#include "platform/data/ClientDataSet.h"
#include "platform/core/Component.h"
#include "platform/gui/Dialogs.h"

#include "engine/EngineState.h"
#include "engine/output/EMFPages.h"
#include "engine/Report.h"
#include "platform/data/Field.h"

#include <QGuiApplication>
#include <QTimer>

#include <cstdio>
#include <cstdlib>

namespace Fuzz {

namespace {
// The engine's output page limit and the progress callback both use this cap, so a template
// heading past 50 pages is stopped.
constexpr int kPageCap = 50;
constexpr int kTimeLimitMs = 3000;
// 256 << 20 is 268,435,456 bytes (256 MiB), the total size of all prepared metafiles past which
// the run aborts.
constexpr qint64 kPagesByteBound = 256ll << 20;

// The order of the field definitions sets the indexes used below: 0 Cognome, 1 Nome, 2 Importo.
// Foto stays empty until FillPictures fills it. The amounts include zero and a negative value.
void FillCustomers(TClientDataSet& table)
{
    struct Row {
        const char* Cognome;
        const char* Nome;
        double Importo;
    };
    constexpr Row kRows[] = {
        {"Bianchi", "Laura", 120.5}, {"Colombo", "Marco", 0}, {"Esposito", "Giulia", -3.25}, {"Ferrari", "Luca", 99},
    };
    table.FieldDefs().Add(QStringLiteral("Cognome"), ftString, 30);
    table.FieldDefs().Add(QStringLiteral("Nome"), ftString, 30);
    table.FieldDefs().Add(QStringLiteral("Importo"), ftFloat, 0);
    table.FieldDefs().Add(QStringLiteral("Foto"), ftBlob, 0);
    table.CreateDataSet();
    for (const Row& r : kRows) {
        table.Append();
        table.Fields(0)->SetAsString(QString::fromUtf8(r.Cognome));
        table.Fields(1)->SetAsString(QString::fromUtf8(r.Nome));
        table.Fields(2)->SetValue(r.Importo);
        table.Post();
    }
}

struct TFuzzHost {
    TFuzzHost()
    {
        Window.SetName(QStringLiteral("FormMain"));
        // The window is registered with the screen so that names such as "FormMain.ClientDataSet"
        // in templates and expressions can reach this table.
        TScreen::Instance().AddForm(&Window);
        Table = new TClientDataSet(&Window);
        Table->SetName(QStringLiteral("ClientDataSet"));
        FillCustomers(*Table);
    }
    TComponent Window;
    TClientDataSet* Table = nullptr;
};

TFuzzHost* gHost = nullptr;
TRecordingUserInterface* gUserInterface = nullptr;

void ForgetLastInput()
{
    gUserInterface->Messages.clear();
    gUserInterface->OpenAnswers.clear();
    gUserInterface->SaveAnswers.clear();
    gUserInterface->DialogTitles.clear();
    gUserInterface->DialogFilters.clear();
    gUserInterface->PrintDialogs.clear();
    gUserInterface->Beeps = 0;
}
} // namespace

void Start()
{
    // Only the first call builds anything; every later call just clears the recordings kept for
    // the previous input.
    static bool started = false;
    if (started) {
        ForgetLastInput();
        return;
    }
    started = true;
    // This must be set before the application object exists, because Qt chooses its platform
    // plugin when the application is built.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // These are static because Qt's application object keeps references to argc and argv, which
    // must outlive it.
    static int argc = 1;
    static char name[] = "fuzz";
    static char* argv[] = {name, nullptr};
    new QGuiApplication(argc, argv); // lives as long as the process
    StartEngineUnits();
    TUnits::Start({UnitNB_CBar()});
    static TRecordingUserInterface ui;
    gUserInterface = &ui;
    SetUserInterface(&ui);
    // The host is made last, after the application and units exist; neither it nor the application
    // is ever deleted.
    gHost = new TFuzzHost;
}

TClientDataSet& Customers()
{
    return *gHost->Table;
}

QStringList Messages()
{
    QStringList texts;
    for (const TRecordingUserInterface::Message& m : gUserInterface->Messages)
        texts << m.Text;
    return texts;
}

void FillPictures(const QByteArray& bytes)
{
    TClientDataSet& table = *gHost->Table;
    TField* foto = table.FindField(QStringLiteral("Foto"));
    int row = 0;
    // Rows 0 and 2 get the bytes, row 1 gets an empty field, and row 3 gets eight 0x01 bytes
    // followed by the bytes.
    for (table.First(); !table.Eof(); table.Next(), ++row) {
        table.Edit();
        if (row == 1)
            foto->Clear();
        else
            foto->SetValue(row == 3 ? QByteArray(8, '\1') + bytes : bytes);
        table.Post();
    }
    // Leaves the cursor back on the first record after the edits.
    table.First();
}

bool PrepareWithinBounds(TnbReport& report)
{
    report.ShowProgress = false;
    bool stopped = false;
    Engine().OutputPageLimit = kPageCap;
    report.OnProgress = [&](int page) {
        if (page > kPageCap) {
            stopped = true;
            report.Terminated = true;
        }
    };
    // The build lets pending events run between records, so the time limit holds also while
    // no page is started. Each pass of a two-pass template starts with Terminated cleared: once
    // the time is up the timer fires again at once, so it stops the final pass too.
    QTimer limit;
    QObject::connect(&limit, &QTimer::timeout, [&] {
        stopped = true;
        report.Terminated = true;
        limit.setInterval(1);
    });
    limit.start(kTimeLimitMs);
    report.PrepareReport();
    limit.stop();
    report.OnProgress = nullptr;
    // The page limit's own error is a bound too, not a result.
    if (Engine().PreparationError.contains(QStringLiteral("più di %1 ").arg(kPageCap)))
        stopped = true;
    // Adds up every prepared page's metafile size; this check runs even when a bound stopped the
    // preparation.
    qint64 bytes = 0;
    for (int i = 0; i < report.EMFPages->Count(); ++i)
        bytes += report.EMFPages->Pages(i).MetafileData().size();
    if (bytes > kPagesByteBound) {
        std::fprintf(stderr, "fuzz: the prepared pages take %lld bytes\n", static_cast<long long>(bytes));
        std::abort();
    }
    // True only when neither the page cap, the timer nor the page-limit error stopped the
    // preparation.
    return !stopped;
}

QImage SmallPage(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::white);
    return image;
}

} // namespace Fuzz

#include "fuzz/FuzzSupport.h"

#include "barcode/CodeBarreView.h"
#include "engine/Globals.h"
#include "platform/core/Application.h"
#include "platform/data/ClientDataSet.h"
#include "platform/core/Component.h"
#include "platform/gui/Dialogs.h"

#include <QGuiApplication>

namespace Fuzz {

namespace {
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
        TScreen::Instance().AddForm(&Window);
        Table = new TClientDataSet(&Window);
        Table->SetName(QStringLiteral("ClientDataSet"));
        FillCustomers(*Table);
    }
    TComponent Window;
    TClientDataSet* Table = nullptr;
};

TFuzzHost* gHost = nullptr;
} // namespace

void Start()
{
    static bool started = false;
    if (started)
        return;
    started = true;
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char name[] = "fuzz";
    static char* argv[] = {name, nullptr};
    new QGuiApplication(argc, argv); // lives as long as the process
    StartEngineUnits();
    TUnits::Start({UnitNB_CBar()});
    static TRecordingUserInterface ui;
    SetUserInterface(&ui);
    gHost = new TFuzzHost;
}

TClientDataSet& Customers()
{
    return *gHost->Table;
}


QImage SmallPage(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::white);
    return image;
}

} // namespace Fuzz

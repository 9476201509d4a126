// A host program whose report template is written by code, as every template is (the engine has
// no designer): the customers grouped by city, each with the orders a filter picks from a second
// table, a total per city, a grand total, and "Pagina x di y" at the foot of every page.
//
//   CustomersByCity OUT.pdf           writes the template, loads it back, prints it to OUT.pdf
//   CustomersByCity OUT.pdf --texts   also writes every page's texts, one a line
//
// The build compiles it and a test runs it and checks the texts; the host programmer's guide
// (docs/HostGuide.md) quotes it.

#include "engine/EngineState.h"
#include "engine/Globals.h"
#include "engine/Report.h"
#include "engine/data/Dataset.h"
#include "engine/expr/FormatValue.h"
#include "engine/layout/Band.h"
#include "engine/objects/BandView.h"
#include "engine/objects/MemoView.h"
#include "engine/output/EMFPages.h"
#include "engine/template/Page.h"
#include "engine/template/Pages.h"
#include "platform/core/Component.h"
#include "platform/core/Exception.h"
#include "platform/core/Streams.h"
#include "platform/data/ClientDataSet.h"
#include "platform/gui/QtPrinter.h"
#include "platform/locale/FormatSettings.h"
#include "platform/metafile/EmfReader.h"
#include "preview/PreviewUnits.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>

#include <cstdio>
#include <memory>

namespace {

// ---- The host's tables ----

struct Customer {
    int Id;
    const char* Nome;
    const char* Citta;
    double Fatturato;
};
// Sorted by city: a group breaks where its condition's value changes from one record to the next.
constexpr Customer kCustomers[] = {
    {1, "Bianchi Laura", "Milano", 1200.5}, {2, "Colombo Marco", "Milano", 300},
    {3, "Esposito Giulia", "Napoli", 950}, {4, "Ferrari Luca", "Torino", 80.25},
    {5, "Greco Sara", "Torino", 410},
};
struct Order {
    int Cliente;
    const char* Articolo;
};
constexpr Order kOrders[] = {{1, "Scrivania"}, {1, "Lampada"}, {3, "Libreria"}, {5, "Sedia"}};

void FillCustomers(TClientDataSet& table)
{
    table.FieldDefs().Add(QStringLiteral("Id"), ftInteger, 0);
    table.FieldDefs().Add(QStringLiteral("Nome"), ftString, 40);
    table.FieldDefs().Add(QStringLiteral("Citta"), ftString, 30);
    table.FieldDefs().Add(QStringLiteral("Fatturato"), ftFloat, 0);
    table.CreateDataSet();
    for (const Customer& c : kCustomers) {
        table.Append();
        table.Fields(0)->SetValue(c.Id);
        table.Fields(1)->SetAsString(QString::fromUtf8(c.Nome));
        table.Fields(2)->SetAsString(QString::fromUtf8(c.Citta));
        table.Fields(3)->SetValue(c.Fatturato);
        table.Post();
    }
}

void FillOrders(TClientDataSet& table)
{
    table.FieldDefs().Add(QStringLiteral("Cliente"), ftInteger, 0);
    table.FieldDefs().Add(QStringLiteral("Articolo"), ftString, 40);
    table.CreateDataSet();
    for (const Order& o : kOrders) {
        table.Append();
        table.Fields(0)->SetValue(o.Cliente);
        table.Fields(1)->SetAsString(QString::fromUtf8(o.Articolo));
        table.Post();
    }
}

// ---- The template, by code ----

// A band object: its type in FrameLines, the report dataset it runs over (a data band) or its
// condition (a group header) in FormatStr, its options in Flags. Pixels at 96 per inch.
TnbBandView* AddBand(TnbReport& report, int type, int y, int height, const QString& formatStr = {},
                     uint16_t flags = 0)
{
    auto* band = new TnbBandView(&report);
    band->FrameLines = uint16_t(type);
    band->X = 0;
    band->Y = y;
    band->DX = 718;
    band->DY = height;
    band->FormatStr = formatStr;
    band->Flags = flags;
    report.Pages->Pages(0)->Objects.push_back(band);
    return band;
}

// A text object: plain text with expressions in square brackets. It belongs to the band whose
// strip holds it.
TnbMemoView* AddText(TnbReport& report, int x, int y, int width, const QString& text)
{
    auto* memo = new TnbMemoView(&report);
    memo->X = x;
    memo->Y = y;
    memo->DX = width;
    memo->DY = 18;
    memo->Memo.SetText(text);
    report.Pages->Pages(0)->Objects.push_back(memo);
    return memo;
}

// A report dataset over a host table; the template stores the table as "Window.Table".
void AddDataset(TnbReport& report, const QString& name, TDataSet* table, const QString& filter = {})
{
    auto* dataset = new TnbDBDataSet(nullptr); // the report frees it
    dataset->SetName(name);
    dataset->SetDataSet(table);
    dataset->Filter = filter;
    dataset->Filtered = !filter.isEmpty();
    report.Datasets.Add(name, dataset);
}

QByteArray BuildTemplate(TComponent& window)
{
    TnbReport report;
    Engine().ActiveReport = &report;
    report.TwoPass = -1; // TOTALPAGES is known only after a first pass has counted the pages
    AddDataset(report, QStringLiteral("dsClienti"), static_cast<TDataSet*>(window.FindComponent("Clienti")));
    // The detail: the orders of the customer the master band stands on.
    AddDataset(report, QStringLiteral("dsOrdini"), static_cast<TDataSet*>(window.FindComponent("Ordini")),
               QStringLiteral("Cliente = Clienti.Id"));

    AddBand(report, btPageHeader, 20, 30);
    AddText(report, 40, 25, 400, QStringLiteral("Clienti per città"));
    // The outer group never breaks (its condition is a constant): its footer totals every
    // record. The first group header must hold an object: without one there are no groups.
    AddBand(report, btGroupHeader, 60, 20, QStringLiteral("'tutti'"));
    AddText(report, 40, 60, 400, QStringLiteral("Tutte le città"));
    AddBand(report, btGroupHeader, 90, 20, QStringLiteral("Citta"));
    AddText(report, 40, 90, 400, QStringLiteral("[Citta]"));
    // Printed also for a customer without orders; else such a customer would be left out.
    AddBand(report, btMasterData, 120, 20, QStringLiteral("dsClienti"), boPrintIfDetailEmpty);
    AddText(report, 60, 120, 300, QStringLiteral("[LINE#]. [Nome]"));
    TnbMemoView* amount = AddText(report, 400, 120, 200, QStringLiteral("[Fatturato]"));
    amount->Format = MakeFormat(fcNumber, 3, 2, ','); // thousands, two decimals, decimal comma
    AddBand(report, btDetailData, 150, 20, QStringLiteral("dsOrdini"));
    AddText(report, 80, 150, 300, QStringLiteral("- [Articolo]"));
    AddBand(report, btGroupFooter, 180, 20);
    // One format word for every bracket of an object: the count stands in an object of its own.
    AddText(report, 40, 180, 300, QStringLiteral("Totale [Citta]: [SUM(Fatturato)]"))->Format = amount->Format;
    AddText(report, 400, 180, 200, QStringLiteral("Clienti: [COUNT()]"));
    AddBand(report, btGroupFooter, 210, 20);
    AddText(report, 40, 210, 560, QStringLiteral("Totale generale: [SUM(Fatturato)], media [AVG(Fatturato)]"))
        ->Format = amount->Format;
    // After groups, the report footer's totals are those of the last group only (Torino's).
    AddBand(report, btReportFooter, 240, 20);
    AddText(report, 40, 240, 560, QStringLiteral("Ultimo gruppo: [SUM(Fatturato)]"))->Format = amount->Format;
    AddBand(report, btPageFooter, 1000, 20);
    AddText(report, 40, 1000, 400, QStringLiteral("Pagina [PAGE#] di [TOTALPAGES]"));

    TMemoryStream stream;
    report.SaveToStream(stream);
    Engine().ActiveReport = nullptr;
    return stream.Data();
}

// ---- What the pages hold ----

void WriteTexts(const TnbEMFPages& pages)
{
    for (int i = 0; i < pages.Count(); ++i) {
        std::printf("-- pagina %d\n", i + 1);
        for (const TEmfRecord& record : TEmfRecords(pages.Pages(i).MetafileData()))
            if (record.Type == Emf::EMR_EXTTEXTOUTW)
                std::printf("%s\n", qPrintable(TEmfRecords::TextRun(record).Text()));
    }
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: CustomersByCity OUT.pdf [--texts]\n");
        return 2;
    }
    QApplication app(argc, argv);
    const QString pdf = QString::fromLocal8Bit(argv[1]);
    const bool texts = argc > 2 && QByteArray(argv[2]) == "--texts";
    DefaultFormatSettings() = TFormatSettings::Italian(); // the same texts whatever the system's locale
    InstallPrinter(std::make_unique<TQtPrinter>(pdf));
    StartWindowedEngineUnits();
    int result = 0;
    try {
        // The host's window (here a data module) owns its tables; the template names them
        // "FormMain.Clienti" and "FormMain.Ordini".
        TDataModule window;
        window.SetName(QStringLiteral("FormMain"));
        TScreen::Instance().AddDataModule(&window);
        auto* customers = new TClientDataSet(&window);
        customers->SetName(QStringLiteral("Clienti"));
        FillCustomers(*customers);
        auto* orders = new TClientDataSet(&window);
        orders->SetName(QStringLiteral("Ordini"));
        FillOrders(*orders);

        const QString file = QFileInfo(pdf).absolutePath() + QStringLiteral("/ClientiPerCitta.nbf");
        QFile out(file);
        const QByteArray bytes = BuildTemplate(window);
        if (!out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size())
            throw Exception(QStringLiteral("Impossibile scrivere %1").arg(file));
        out.close();

        auto* report = new TnbReport(&window);
        report->ShowProgress = false;
        if (!report->LoadFromFile(file))
            throw Exception(QStringLiteral("Modello non caricato"));
        report->PrepareReport();
        // True also when the build failed: the engine records its first error instead.
        if (Engine().PreparationFailed)
            throw Exception(Engine().PreparationError);
        if (texts)
            WriteTexts(*report->EMFPages);
        report->PrintPreparedReport(1, report->EMFPages->Count(), 1, false);
        TScreen::Instance().Remove(&window);
    } catch (const Exception& e) {
        std::fprintf(stderr, "%s\n", qPrintable(e.Message()));
        result = 1;
    }
    TUnits::Stop();
    return result;
}

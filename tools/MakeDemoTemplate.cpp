// Writes the demonstration's report template "BarCodeDemo.nbf" and a starting customer table
// "Clienti.xml" into the folder given on the command line (the current folder without one).
//
// The template is written by the engine's own writer, so it always matches what the engine
// reads. Its dataset names the demonstration window's table as "FormMain.ClientDataSet".

#include "barcode/Barcode.h"
#include "barcode/CodeBarreView.h"
#include "engine/layout/Band.h"
#include "engine/objects/BandView.h"
#include "engine/data/Dataset.h"
#include "engine/EngineState.h"
#include "engine/Globals.h"
#include "engine/objects/MemoView.h"
#include "engine/template/Page.h"
#include "engine/template/Pages.h"
#include "engine/Report.h"
#include "platform/data/ClientDataSet.h"
#include "platform/core/Exception.h"
#include "platform/core/Streams.h"

#include <QCoreApplication>
#include <QDir>
#include <QSaveFile>

#include <cstdio>

namespace {

struct Customer {
    const char* Cognome;
    const char* Nome;
    const char* CS;
    const char* BarCode;
};

// Invented people; the codes are twelve digits, to which EAN-13 adds its check digit.
constexpr Customer kCustomers[] = {
    {"Bianchi", "Laura", "BNCLRA80A41F205X", "800123456781"},
    {"Colombo", "Marco", "CLMMRC75C12L219K", "800123456798"},
    {"Esposito", "Giulia", "SPSGLI90E55F839Q", "800123456804"},
    {"Ferrari", "Luca", "FRRLCU68H03A944T", "800123456811"},
    {"Greco", "Sara", "GRCSRA85M62H501Z", "800123456828"},
    {"Romano", "Paolo", "RMNPLA72P20D612W", "800123456835"},
};

// Creates a band at X 0 spanning 718 units across, appends it to the first page's objects and
// returns it, with the report given as its owner.
TnbBandView* AddBand(TnbReport& report, int type, int y, int height, const QString& dataset = {})
{
    auto* band = new TnbBandView(&report);
    // The band type, one of the bt constants, is carried in FrameLines.
    band->FrameLines = uint16_t(type);
    band->X = 0;
    band->Y = y;
    band->DX = 718;
    band->DY = height;
    // The dataset name goes into FormatStr; the title and header bands leave it empty, and only
    // the master data band gets "Clienti", the name the dataset is registered under in
    // BuildTemplate.
    band->FormatStr = dataset;
    report.Pages->Pages(0)->Objects.push_back(band);
    return band;
}

// Adds a memo on the first page with default 10-point text and no style; text such as "[Cognome]"
// in brackets stands for a field of the band's dataset.
TnbMemoView* AddText(TnbReport& report, int x, int y, int dx, int dy, const QString& text, int points = 10,
                     uint8_t style = 0)
{
    auto* memo = new TnbMemoView(&report);
    memo->X = x;
    memo->Y = y;
    memo->DX = dx;
    memo->DY = dy;
    memo->Memo.SetText(text);
    memo->Font.SetSize(points);
    memo->Font.Style = style;
    report.Pages->Pages(0)->Objects.push_back(memo);
    return memo;
}

QByteArray BuildTemplate()
{
    // The dataset reference is written as the owner's name and the table's name.
    TComponent form;
    form.SetName(QStringLiteral("FormMain"));
    // The table is created with the form as its owner, so both names are in place when the report
    // writes the reference.
    auto* table = new TClientDataSet(&form);
    table->SetName(QStringLiteral("ClientDataSet"));

    TnbReport report;
    // The report is the engine's active report while its objects are created and saved, and the
    // pointer is cleared again before the local report is destroyed.
    Engine().ActiveReport = &report;
    // The engine dataset wraps the table and is added under "Clienti", the same name the master
    // data band refers to.
    auto* clienti = new TnbDBDataSet(nullptr);
    clienti->SetName(QStringLiteral("Clienti"));
    clienti->SetDataSet(table);
    report.Datasets.Add(QStringLiteral("Clienti"), clienti);

    // Bands stack down the page: title 40 to 90, header 100 to 130, data 140 to 210; every text
    // lies inside its band, e.g. header labels at 105 to 125.
    AddBand(report, btReportTitle, 40, 50);
    AddText(report, 40, 50, 640, 30, QStringLiteral("Elenco clienti con codice a barre"), 16, fsBold);

    AddBand(report, btPageHeader, 100, 30);
    AddText(report, 40, 105, 150, 20, QStringLiteral("Cognome"), 10, fsBold);
    AddText(report, 200, 105, 130, 20, QStringLiteral("Nome"), 10, fsBold);
    AddText(report, 340, 105, 170, 20, QStringLiteral("Codice sanitario"), 10, fsBold);
    AddText(report, 520, 105, 160, 20, QStringLiteral("Codice a barre"), 10, fsBold);

    AddBand(report, btMasterData, 140, 70, QStringLiteral("Clienti"));
    AddText(report, 40, 150, 150, 20, QStringLiteral("[Cognome]"));
    AddText(report, 200, 150, 130, 20, QStringLiteral("[Nome]"));
    AddText(report, 340, 150, 170, 20, QStringLiteral("[CS]"));
    // The barcode sits at 520, 145 with height 60, inside the 140 to 210 data band, and takes its
    // value from the BarCode field; its width is not set here.
    auto* barcode = new TnbCodeBarreView(&report);
    barcode->X = 520;
    barcode->Y = 145;
    barcode->DY = 60;
    barcode->Memo.SetText(QStringLiteral("[BarCode]"));
    barcode->Params.SetTyp(bcCodeEAN13);
    report.Pages->Pages(0)->Objects.push_back(barcode);

    TMemoryStream stream;
    // Saving goes to a memory stream, whose bytes are returned and written out by WriteFile.
    report.SaveToStream(stream);
    Engine().ActiveReport = nullptr;
    return stream.Data();
}

void WriteFile(const QString& fileName, const QByteArray& bytes)
{
    CheckWritableTarget(fileName);
    // QSaveFile writes to a temporary file and replaces the target only on commit, so a failed
    // open, a short write or a failed commit leaves any existing file untouched and throws with
    // Qt's error text.
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        throw Exception(QStringLiteral("Impossibile scrivere %1: %2").arg(fileName, file.errorString()));
}

void WriteCustomers(const QString& fileName)
{
    // Field sizes match the data: the CS codes have 16 characters and the barcodes 12 digits; the
    // four fields are filled by position in the order of the Customer members.
    TClientDataSet table;
    table.FieldDefs().Add(QStringLiteral("Cognome"), ftString, 50);
    table.FieldDefs().Add(QStringLiteral("Nome"), ftString, 50);
    table.FieldDefs().Add(QStringLiteral("CS"), ftString, 16);
    table.FieldDefs().Add(QStringLiteral("BarCode"), ftString, 12);
    table.CreateDataSet();
    for (const Customer& c : kCustomers) {
        // Each row is appended, filled and posted before the next one.
        table.Append();
        table.Fields(0)->SetAsString(QString::fromUtf8(c.Cognome));
        table.Fields(1)->SetAsString(QString::fromUtf8(c.Nome));
        table.Fields(2)->SetAsString(QString::fromUtf8(c.CS));
        table.Fields(3)->SetAsString(QString::fromUtf8(c.BarCode));
        table.Post();
    }
    table.SaveToFile(fileName);
    table.Close();
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    // The first argument, if given, is the output folder; otherwise the current folder is used.
    const QDir folder(args.size() > 1 ? args[1] : QDir::currentPath());
    try {
        // The engine units and the barcode unit are started before any report object is built, and
        // both files are written before the units are stopped.
        StartEngineUnits();
        TUnits::Start({UnitNB_CBar()});
        WriteFile(folder.filePath(QStringLiteral("BarCodeDemo.nbf")), BuildTemplate());
        WriteCustomers(folder.filePath(QStringLiteral("Clienti.xml")));
        TUnits::Stop();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    return 0;
}

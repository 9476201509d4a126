// A host program that prints a barcode for each record: it writes a template holding a barcode
// object, loads it back, prepares it, saves the prepared pages, reads them back and prints them
// to a PDF file. The barcode object lives in its own library (barcode/)
// and its own unit, UnitNB_CBar, which the program starts beside the engine's: a template with a
// barcode reads back only when that unit has started.
//
//   BarcodeLabels OUT.pdf           writes Etichette.nbf and Etichette.nbp beside OUT.pdf, prints to it
//   BarcodeLabels OUT.pdf --texts   also writes every page's texts, one a line
//
// The build compiles it and a test runs it and checks the texts; the host programmer's guide
// (docs/HostGuide.md) quotes it.

#include "barcode/Barcode.h"
#include "barcode/CodeBarreView.h"
#include "engine/EngineState.h"
#include "engine/Report.h"
#include "engine/data/Dataset.h"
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
#include "platform/metafile/EmfReader.h"
#include "preview/PreviewUnits.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>

#include <cstdio>
#include <memory>

namespace {

struct Article {
    const char* Codice; // twelve digits: EAN-13 adds the thirteenth, its check digit
    const char* Nome;
};
constexpr Article kArticles[] = {{"800123456781", "Quaderno a righe"}, {"800123456798", "Matita HB"}};

void FillArticles(TClientDataSet& table)
{
    table.FieldDefs().Add(QStringLiteral("Codice"), ftString, 12);
    table.FieldDefs().Add(QStringLiteral("Nome"), ftString, 40);
    table.CreateDataSet();
    for (const Article& a : kArticles) {
        table.Append();
        table.Fields(0)->SetAsString(QString::fromLatin1(a.Codice));
        table.Fields(1)->SetAsString(QString::fromUtf8(a.Nome));
        table.Post();
    }
}

QByteArray BuildTemplate(TComponent& window)
{
    TnbReport report;
    Engine().ActiveReport = &report;
    auto* dataset = new TnbDBDataSet(nullptr); // the report frees it
    dataset->SetName(QStringLiteral("dsArticoli"));
    dataset->SetDataSet(static_cast<TDataSet*>(window.FindComponent("Articoli")));
    report.Datasets.Add(dataset->Name(), dataset);

    auto* band = new TnbBandView(&report);
    band->FrameLines = btMasterData;
    band->Y = 40;
    band->DX = 718;
    band->DY = 80;
    band->FormatStr = QStringLiteral("dsArticoli");
    report.Pages->Pages(0)->Objects.push_back(band);

    auto* name = new TnbMemoView(&report);
    name->X = 40;
    name->Y = 40;
    name->DX = 300;
    name->DY = 18;
    name->Memo.SetText(QStringLiteral("[Nome]"));
    report.Pages->Pages(0)->Objects.push_back(name);

    // The barcode's first line is its expression; the bars take the width they need.
    auto* barcode = new TnbCodeBarreView(&report);
    barcode->X = 400;
    barcode->Y = 45;
    barcode->DY = 60;
    barcode->Memo.SetText(QStringLiteral("[Codice]"));
    barcode->Params.SetTyp(bcCodeEAN13);
    barcode->Params.SetShowCheckSumText(true); // the text under the bars ends with the check digit
    report.Pages->Pages(0)->Objects.push_back(barcode);

    TMemoryStream stream;
    report.SaveToStream(stream);
    Engine().ActiveReport = nullptr;
    return stream.Data();
}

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
        std::fprintf(stderr, "usage: BarcodeLabels OUT.pdf [--texts]\n");
        return 2;
    }
    QApplication app(argc, argv);
    const QString pdf = QString::fromLocal8Bit(argv[1]);
    const bool texts = argc > 2 && QByteArray(argv[2]) == "--texts";
    // The printer goes in before the engine's units start: their printer settings read it. This
    // one is the system's default printer until the program gives it a PDF file.
    InstallPrinter(std::make_unique<TQtPrinter>());
    StartWindowedEngineUnits();
    TUnits::Start({UnitNB_CBar()}); // the barcode object: without it the template below reads back as an error
    int result = 0;
    try {
        TDataModule window;
        window.SetName(QStringLiteral("FormMain"));
        TScreen::Instance().AddDataModule(&window);
        auto* articles = new TClientDataSet(&window);
        articles->SetName(QStringLiteral("Articoli"));
        FillArticles(*articles);

        const QString file = QFileInfo(pdf).absolutePath() + QStringLiteral("/Etichette.nbf");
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
        if (Engine().PreparationFailed)
            throw Exception(Engine().PreparationError);

        // The prepared pages saved, and read back by another report: what it prints is what the
        // build made, without the template or the table.
        const QString prepared = QFileInfo(pdf).absolutePath() + QStringLiteral("/Etichette.nbp");
        report->SavePreparedReport(prepared);
        auto* saved = new TnbReport(&window);
        saved->ShowProgress = false;
        saved->LoadPreparedReport(prepared);
        if (texts)
            WriteTexts(*saved->EMFPages);
        Printer()->SetOutputFileName(pdf); // from now on the printer writes this PDF file
        saved->PrintPreparedReport(1, saved->EMFPages->Count(), 1, false);
        TScreen::Instance().Remove(&window);
    } catch (const Exception& e) {
        std::fprintf(stderr, "%s\n", qPrintable(e.Message()));
        result = 1;
    }
    TUnits::Stop();
    return result;
}

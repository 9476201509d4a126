// What a host program writes to use the engine: its own table, a report pointed at a template,
// then the report shown in the preview, or printed to a PDF file.
//
//   HostReport TEMPLATE.nbf TABLE.xml          shows the report in the preview window
//   HostReport TEMPLATE.nbf TABLE.xml OUT.pdf  prints every page to OUT.pdf, no window
//
// The build compiles it and a test runs the second form over the demonstration's template, so
// that this example keeps up with the engine.

#include "barcode/CodeBarreView.h"
#include "engine/EngineState.h"
#include "engine/Globals.h"
#include "engine/Report.h"
#include "engine/output/EMFPages.h"
#include "platform/core/Component.h"
#include "platform/core/Exception.h"
#include "platform/data/ClientDataSet.h"
#include "platform/gui/QtPrinter.h"
#include "preview/PreviewUnits.h"

#include <QApplication>
#include <QFileInfo>

#include <cstdio>
#include <memory>

int main(int argc, char** argv)
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: HostReport TEMPLATE.nbf TABLE.xml [OUT.pdf]\n");
        return 2;
    }
    QApplication app(argc, argv);
    const QString pdf = argc > 3 ? QString::fromLocal8Bit(argv[3]) : QString();
    // The printer goes in before the engine starts: its printer settings read it.
    InstallPrinter(pdf.isEmpty() ? std::make_unique<TQtPrinter>() : std::make_unique<TQtPrinter>(pdf));
    TUnits::Start({UnitNB_Expr(), UnitNB_Utils(), UnitNB_Prntr(), UnitNB_Find(), UnitNB_Prev(), UnitNB_Class(),
                   UnitNB_CBar()});
    int result = 0;
    try {
        // The template names its dataset "FormMain.ClientDataSet": a window or data module of
        // that name, and a dataset of that name that it owns.
        TDataModule form;
        form.SetName(QStringLiteral("FormMain"));
        TScreen::Instance().AddDataModule(&form);
        auto* table = new TClientDataSet(&form);
        table->SetName(QStringLiteral("ClientDataSet"));
        table->SetFileName(QString::fromLocal8Bit(argv[2]));
        table->Open();

        auto* report = new TnbReport(&form);
        report->Title = QStringLiteral("Clienti");
        if (!report->LoadFromFile(QFileInfo(QString::fromLocal8Bit(argv[1])).absoluteFilePath()))
            throw Exception(QStringLiteral("Modello non caricato"));
        if (pdf.isEmpty()) {
            report->ShowReport(); // preview, or the "Errore" box with what went wrong
        } else {
            report->ShowProgress = false;
            report->PrepareReport();
            if (Engine().PreparationFailed) // the build records its first error instead of throwing
                throw Exception(Engine().PreparationError);
            report->PrintPreparedReport(1, report->EMFPages->Count(), 1, false);
        }
        TScreen::Instance().Remove(&form);
    } catch (const Exception& e) {
        std::fprintf(stderr, "%s\n", qPrintable(e.Message()));
        result = 1;
    }
    TUnits::Stop();
    return result;
}

// The demonstration program: a customer table with barcodes and its report.

#include "barcode/CodeBarreView.h"
#include "editors/CodeBarreForm.h"
#include "editors/FmtForm.h"
#include "demo/MainWindow.h"
#include "engine/Globals.h"
#include "platform/gui/Dialogs.h"
#include "platform/core/Exception.h"
#include "platform/gui/QtPrinter.h"
#include "preview/PreviewUnits.h"

#include <QApplication>

#include <memory>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    // The system's printers (or a PDF file), before the printer settings start.
    InstallPrinter(std::make_unique<TQtPrinter>());
    TUnits::Start({UnitNB_Expr(), UnitNB_Utils(), UnitNB_Prntr(), UnitNB_Find(), UnitNB_Prev(), UnitNB_Class(),
                   UnitNB_CBar(), UnitNB_fmted(), UnitNB_CBarEditor()});
    int result = 1;
    try {
        auto window = std::make_unique<TFormMain>();
        window->show();
        result = app.exec();
    } catch (const Exception& e) {
        MessageBox(e.Message(), QStringLiteral("Errore"), MB_ICONERROR);
    }
    TUnits::Stop();
    return result;
}

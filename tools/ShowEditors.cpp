// Shows each editor dialog on a small report and saves a picture of the screen for each, so that
// captions and items can be checked with the fonts of the machine: ShowEditors <folder>.

#include "barcode/CodeBarreView.h"
#include "editors/CodeBarreForm.h"
#include "editors/ExprEditor.h"
#include "editors/FieldsForm.h"
#include "editors/FmtForm.h"
#include "editors/ParamFct.h"
#include "editors/VarForm.h"
#include "engine/EngineState.h"
#include "engine/expr/FormatValue.h"
#include "engine/Globals.h"
#include "engine/Report.h"
#include "platform/data/ClientDataSet.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QScreen>
#include <QTabBar>
#include <QThread>

#include <cstdio>
#include <functional>

namespace {
// Plain component subclass used as the "FormMain" window that owns the report and the table.
class TWindow : public TComponent {
public:
    using TComponent::TComponent;
};

// Runs the event loop for the given number of rounds with a 25 ms pause each, so 20 rounds give
// the dialog about half a second to lay out and paint.
void Settle(int rounds = 20)
{
    for (int i = 0; i < rounds; ++i) {
        QApplication::processEvents();
        QThread::msleep(25);
    }
}

// Shows the dialog, lets it settle, runs the optional prepare step, such as opening a combo box
// popup, settles again, then saves and prints the picture and hides the dialog.
void Shoot(QDialog& dialog, const QString& file, const std::function<void()>& prepare = {})
{
    dialog.show();
    Settle();
    if (prepare)
        prepare();
    Settle();
    // The grabbed area is the frame widened by 4 on each side and 30 above, e.g. a frame at 100,
    // 200 of size 400 by 300 gives 96, 170 of size 408 by 334.
    const QRect frame = dialog.frameGeometry().adjusted(-4, -30, 4, 4);
    // Grabbing by screen coordinates rather than the dialog's own widget also captures popups
    // drawn over the dialog.
    QPixmap shot = dialog.screen()->grabWindow(0, frame.x(), frame.y(), frame.width(), frame.height());
    shot.save(file);
    std::printf("%s\n", qPrintable(file));
    dialog.hide();
    Settle(4);
}
} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    // Without an argument the pictures go to the current folder; mkpath creates the folder and any
    // missing parents.
    const QString folder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral(".");
    QDir().mkpath(folder);
    StartEngineUnits();

    TWindow form;
    form.SetName(QStringLiteral("FormMain"));
    // The form, the report, its variables and the Clienti table are all set up, and the report
    // made active, before any editor dialog is created.
    TScreen::Instance().AddForm(&form);
    auto* report = new TnbReport(&form);
    report->Variables.SetText(QStringLiteral("Cliente\r\n Nome\r\n Cognome\r\nTotali\r\n Somma fatture\r\n"));
    auto* table = new TClientDataSet(&form);
    table->SetName(QStringLiteral("Clienti"));
    for (const char* field : {"Cognome", "Nome", "CS", "BarCode"})
        table->FieldDefs().Add(QString::fromLatin1(field), ftString, 50);
    table->CreateDataSet();
    Engine().ActiveReport = report;

    TFmtForm fmt;
    fmt.Format = MakeFormat(fcNumber, 3, 2, ',');
    Shoot(fmt, folder + QStringLiteral("/format-number.png"));
    TFmtForm custom;
    custom.Format = MakeFormat(fcDate, 4, 0, ',');
    custom.Edit1->setText(QStringLiteral("dddd d mmmm yyyy"));
    // The custom text is set before showing; the prepare step opens ComboBox2 so its list appears
    // in the picture.
    Shoot(custom, folder + QStringLiteral("/format-custom.png"), [&] { custom.ComboBox2->showPopup(); });

    TExprEditor expr;
    expr.moExpres->setPlainText(QStringLiteral("COPY([Cognome],1,3)"));
    Shoot(expr, folder + QStringLiteral("/expression-math.png"), [&] { expr.cbCatFunction->showPopup(); });
    // The same expression dialog is shot a second time after switching to the second tab,
    // selecting FORMATDATETIME and choosing the last data category.
    Shoot(expr, folder + QStringLiteral("/expression-logic.png"), [&] {
        expr.tbOper->setCurrentIndex(1);
        expr.lbFunction->setCurrentItem(expr.lbFunction->findItems(QStringLiteral("FORMATDATETIME"), Qt::MatchExactly)[0]);
        expr.rbData->click();
        const int other = expr.cbCatData->count() - 1;
        expr.cbCatData->setCurrentIndex(other);
        // setCurrentIndex does not emit activated, which Qt emits only for user choices, so the
        // signal is emitted by hand to run the dialog's reaction to a chosen category.
        emit expr.cbCatData->activated(other);
    });

    TedParamFct param;
    param.hlp1->setText(QStringLiteral("COPY(<X>,<Y>,<Z>) "));
    param.hlp2->setPlainText(QStringLiteral("Restituisce una sotto-stringa copiata dalla stringa <X> a partire dalla "
                                            "posizione <Y> per <Z> caratteri"));
    Shoot(param, folder + QStringLiteral("/parameters.png"));

    TFieldsForm fields;
    Shoot(fields, folder + QStringLiteral("/fields.png"));
    TFieldsForm special;
    // The category is set between the two fields dialogs, so only the second shot is taken with
    // "Altro" in place.
    LastFieldCategory() = QStringLiteral("Altro");
    Shoot(special, folder + QStringLiteral("/fields-special.png"));
    TVarForm variables;
    Shoot(variables, folder + QStringLiteral("/variables.png"));

    TCodeBarreForm barcode;
    barcode.M1->setText(QStringLiteral("[Clienti.\"BarCode\"]"));
    Shoot(barcode, folder + QStringLiteral("/barcode.png"));
    // The barcode dialog is shot twice, the second time with the type list open.
    Shoot(barcode, folder + QStringLiteral("/barcode-types.png"), [&] { barcode.cbType->showPopup(); });
    // The active report is cleared before the form and report are destroyed on return.
    Engine().ActiveReport = nullptr;
    return 0;
}

#include "preview/ReportPrintDialog.h"

#include <QBoxLayout>
#include <QChildEvent>
#include <QLabel>
#include <QMessageBox>
#include <QRadioButton>
#include <QSpinBox>

namespace {
// Qt's own names for the parts of its dialog that the report decides or that hold the range.
const QString kPageSettings = QStringLiteral("pageSetup");
const QString kRangeChoice = QStringLiteral("printRange");
const QString kFirstPage = QStringLiteral("from");
const QString kLastPage = QStringLiteral("to");
const QString kNoteName = QStringLiteral("reportPageSettingsNote");

// Proprietà: the page settings stay in view, greyed, under a line that says why.
void LockPageSettings(QWidget* properties)
{
    QWidget* settings = properties->findChild<QWidget*>(kPageSettings);
    if (!settings || !settings->inherits("QPageSetupWidget"))
        return;
    settings->setEnabled(false);
    if (properties->findChild<QLabel*>(kNoteName))
        return;
    auto* note = new QLabel(QStringLiteral("Carta, orientamento e margini sono quelli di ogni pagina del report: "
                                           "qui non si cambiano."),
                            properties);
    note->setObjectName(kNoteName);
    note->setWordWrap(true);
    if (auto* column = qobject_cast<QBoxLayout*>(properties->layout()))
        column->insertWidget(0, note);
}
} // namespace

TReportPrintDialog::TReportPrintDialog(QPrinter* printer, QWidget* parent) : QPrintDialog(printer, parent) {}

// Qt makes Proprietà when it is first asked for, and again for another printer: each one is
// caught as it shows.
void TReportPrintDialog::childEvent(QChildEvent* event)
{
    if (event->type() == QEvent::ChildAdded && event->child()->isWidgetType())
        event->child()->installEventFilter(this);
    QPrintDialog::childEvent(event);
}

bool TReportPrintDialog::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Show && watched != this) {
        if (auto* properties = qobject_cast<QDialog*>(watched))
            LockPageSettings(properties);
    }
    return QPrintDialog::eventFilter(watched, event);
}

// Of a range from a later page to an earlier one, Qt would print the first page alone.
void TReportPrintDialog::accept()
{
    if (RangeIsReversed()) {
        RefuseReversedRange();
        return;
    }
    QPrintDialog::accept();
}

bool TReportPrintDialog::RangeIsReversed() const
{
    const auto* range = findChild<QRadioButton*>(kRangeChoice);
    auto* first = findChild<QSpinBox*>(kFirstPage);
    auto* last = findChild<QSpinBox*>(kLastPage);
    if (!range || !first || !last || !range->isChecked())
        return false;
    // A number still being typed counts as the user sees it.
    first->interpretText();
    last->interpretText();
    return first->value() > last->value();
}

void TReportPrintDialog::RefuseReversedRange()
{
    auto* first = findChild<QSpinBox*>(kFirstPage);
    auto* last = findChild<QSpinBox*>(kLastPage);
    QMessageBox box(QMessageBox::Warning, QStringLiteral("Attenzione"),
                    QStringLiteral("Intervallo di pagine non valido: la pagina iniziale (%1) viene dopo quella finale (%2).")
                        .arg(first->value())
                        .arg(last->value()),
                    QMessageBox::Ok, this);
    box.exec();
    first->setFocus(Qt::OtherFocusReason);
    first->selectAll();
}

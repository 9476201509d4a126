#include "preview/WidgetUserInterface.h"

#include <QApplication>
#include <QFileDialog>
#include <QMessageBox>
#include <QPrintDialog>
#include <QPrinter>

namespace {
// "Report files (*.nbp)|*.nbp" becomes "Report files (*.nbp)", one filter per pair.
QStringList QtFilters(const QString& filter)
{
    const QStringList parts = filter.split(u'|');
    QStringList out;
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2)
        out.append(parts[i]);
    return out;
}

QString WithExtension(QString name, const QString& defaultExt)
{
    if (!name.isEmpty() && !defaultExt.isEmpty() && !name.section(u'/', -1).contains(u'.'))
        name += u'.' + defaultExt;
    return name;
}
} // namespace

int TWidgetUserInterface::MessageBox(const QString& text, const QString& caption, int flags)
{
    QMessageBox box;
    box.setWindowTitle(caption);
    QString shown = text;
    shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(u'\r', u'\n');
    box.setText(shown);
    switch (flags & 0xF0) {
    case MB_ICONERROR: box.setIcon(QMessageBox::Critical); break;
    case MB_ICONQUESTION: box.setIcon(QMessageBox::Question); break;
    case MB_ICONWARNING: box.setIcon(QMessageBox::Warning); break;
    case MB_ICONINFORMATION: box.setIcon(QMessageBox::Information); break;
    default: break;
    }
    switch (flags & 0x0F) {
    case MB_OKCANCEL: box.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel); break;
    case MB_YESNO: box.setStandardButtons(QMessageBox::Yes | QMessageBox::No); break;
    default: box.setStandardButtons(QMessageBox::Ok); break;
    }
    switch (box.exec()) {
    case QMessageBox::Cancel: return mrCancel;
    case QMessageBox::Yes: return mrYes;
    case QMessageBox::No: return mrNo;
    default: return mrOk;
    }
}

void TWidgetUserInterface::Beep()
{
    QApplication::beep();
}

QString TWidgetUserInterface::OpenFileName(const QString& filter, const QString& defaultExt)
{
    return OpenFileName(QString(), filter, defaultExt);
}

QString TWidgetUserInterface::SaveFileName(const QString& filter, const QString& defaultExt, int& filterIndex)
{
    return SaveFileName(QString(), filter, defaultExt, filterIndex);
}

QString TWidgetUserInterface::OpenFileName(const QString& title, const QString& filter, const QString& defaultExt)
{
    const QString name = QFileDialog::getOpenFileName(nullptr, title, QString(), QtFilters(filter).join(";;"));
    return WithExtension(name, defaultExt);
}

QString TWidgetUserInterface::SaveFileName(const QString& title, const QString& filter, const QString& defaultExt,
                                           int& filterIndex)
{
    const QStringList filters = QtFilters(filter);
    QString selected = filters.value(filterIndex - 1);
    const QString name = QFileDialog::getSaveFileName(nullptr, title, QString(), filters.join(";;"), &selected);
    filterIndex = int(filters.indexOf(selected)) + 1;
    return WithExtension(name, defaultExt);
}

bool TWidgetUserInterface::PrintDialog(TPrintDialogData& data)
{
    // The dialog chooses the range and the copies; the pages go to the program's printer.
    QPrinter printer;
    printer.setCopyCount(data.Copies);
    printer.setCollateCopies(data.Collate);
    QPrintDialog dialog(&printer);
    dialog.setOption(QAbstractPrintDialog::PrintPageRange, true);
    dialog.setMinMax(data.MinPage, data.MaxPage);
    dialog.setFromTo(data.FromPage, data.ToPage);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    data.AllPages = dialog.printRange() != QAbstractPrintDialog::PageRange;
    if (!data.AllPages) {
        data.FromPage = dialog.fromPage();
        data.ToPage = dialog.toPage();
    }
    data.Copies = printer.copyCount();
    data.Collate = printer.collateCopies();
    return true;
}

#include "preview/WidgetUserInterface.h"

#include "platform/core/LineFeeds.h"
#include "preview/DialogLocale.h"
#include "preview/ReportPrintDialog.h"

#include <QApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QMessageBox>
#include <QPrintDialog>
#include <QPrinter>
#include <QTranslator>

#include <memory>

// Made at build time from translations/qtdialogs_it.ts.
extern const unsigned char QtDialogsItalian[];
extern const int QtDialogsItalian_SIZE;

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

// The save dialog: before it checks for an existing file, the typed name becomes the name the
// command will write, so the overwrite prompt asks about that file.
class TSaveDialog : public QFileDialog {
public:
    TSaveDialog(const QString& title, const QStringList& filters, const TSaveNameRule& finalName)
        : QFileDialog(nullptr, title), FFilters(filters), FFinalName(finalName)
    {
        // Qt's own dialog on every desktop: a native one would not call accept() below.
        setOption(QFileDialog::DontUseNativeDialog);
        setAcceptMode(QFileDialog::AcceptSave);
        setFileMode(QFileDialog::AnyFile);
        setNameFilters(filters);
    }
    int FilterIndex() const { return int(FFilters.indexOf(selectedNameFilter())) + 1; }

    void accept() override
    {
        const QStringList files = selectedFiles();
        if (FFinalName && files.size() == 1 && !QFileInfo(files.first()).isDir()) {
            const QString written = FFinalName(files.first(), FilterIndex());
            if (written != files.first()) {
                // The dialog leaves the name box alone while the user is typing in it.
                if (QWidget* typing = focusWidget())
                    typing->clearFocus();
                selectFile(written);
            }
        }
        QFileDialog::accept();
    }

private:
    QStringList FFilters;
    TSaveNameRule FFinalName;
};

} // namespace

int TWidgetUserInterface::MessageBox(const QString& text, const QString& caption, int flags)
{
    QMessageBox box;
    box.setWindowTitle(caption);
    box.setText(LineFeedLines(text));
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
    // Qt's own dialog, which gives a typed name without an extension the default one before it
    // looks for the file: "dodici" opens "dodici.nbp".
    QFileDialog dialog(nullptr, title);
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setNameFilters(QtFilters(filter));
    dialog.setDefaultSuffix(defaultExt);
    UseItalianFileList(dialog);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return QString();
    return dialog.selectedFiles().first();
}

QString TWidgetUserInterface::SaveFileName(const QString& title, const QString& filter, const QString& defaultExt,
                                           int& filterIndex, const TSaveNameRule& finalName)
{
    const QStringList filters = QtFilters(filter);
    TSaveDialog dialog(title, filters, finalName);
    UseItalianFileList(dialog);
    if (!defaultExt.isEmpty())
        dialog.setDefaultSuffix(defaultExt);
    dialog.selectNameFilter(filters.value(filterIndex - 1));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return QString();
    filterIndex = dialog.FilterIndex();
    return dialog.selectedFiles().first();
}

bool TWidgetUserInterface::PrintDialog(TPrintDialogData& data)
{
    // The dialog chooses where the job goes, the range and the copies; the program's printer
    // then prints the pages there.
    QPrinter printer;
    if (!data.OutputFileName.isEmpty()) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(data.OutputFileName);
    } else if (!data.PrinterName.isEmpty()) {
        printer.setPrinterName(data.PrinterName);
    }
    printer.setCopyCount(data.Copies);
    printer.setCollateCopies(data.Collate);
    printer.setPageOrder(data.Reverse ? QPrinter::LastPageFirst : QPrinter::FirstPageFirst);
    // Proprietà shows lengths in millimetres ("3,53mm"): left to Qt, the unit would follow the
    // host's default locale (inches in an American one).
    QPageLayout layout = printer.pageLayout();
    layout.setUnits(QPageLayout::Millimeter);
    printer.setPageLayout(layout);
    TReportPrintDialog dialog(&printer);
    TItalianDialog italian(dialog);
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
    data.Reverse = printer.pageOrder() == QPrinter::LastPageFirst;
    const bool toFile = printer.outputFormat() == QPrinter::PdfFormat && !printer.outputFileName().isEmpty();
    data.OutputFileName = toFile ? printer.outputFileName() : QString();
    data.PrinterName = toFile ? QString() : printer.printerName();
    return true;
}

namespace {
std::unique_ptr<QTranslator>& QtTranslator()
{
    static std::unique_ptr<QTranslator> translator;
    return translator;
}

// The captions Qt's Italian catalogue lacks ("Pagine", "Stampa fronte/retro", "Avanzate"...).
std::unique_ptr<QTranslator>& OwnTranslator()
{
    static std::unique_ptr<QTranslator> translator;
    return translator;
}

void InstallOwnTranslations()
{
    auto translator = std::make_unique<QTranslator>();
    if (!translator->load(QtDialogsItalian, QtDialogsItalian_SIZE))
        return;
    QCoreApplication::installTranslator(translator.get());
    OwnTranslator() = std::move(translator);
}
} // namespace

bool InstallQtTranslations()
{
    if (!QCoreApplication::instance())
        return false;
    RemoveQtTranslations();
    // The translator installed last is asked first: ours goes in before Qt's, so that Qt's own
    // entries win wherever it has them.
    InstallOwnTranslations();
    auto translator = std::make_unique<QTranslator>();
    if (!translator->load(DialogLocale(), QStringLiteral("qtbase"), QStringLiteral("_"),
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        return false;
    QCoreApplication::installTranslator(translator.get());
    QtTranslator() = std::move(translator);
    return true;
}

void RemoveQtTranslations()
{
    for (std::unique_ptr<QTranslator>* translator : {&QtTranslator(), &OwnTranslator()}) {
        if (*translator && QCoreApplication::instance())
            QCoreApplication::removeTranslator(translator->get());
        translator->reset();
    }
}

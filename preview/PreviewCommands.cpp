// The standard preview's open, save, print and find commands.

#include "engine/output/EMFPages.h"
#include "engine/output/Export.h"
#include "engine/Report.h"
#include "platform/core/Application.h"
#include "platform/gui/Dialogs.h"
#include "platform/gui/Printer.h"
#include "preview/FindForm.h"
#include "preview/StandardPreview.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QPointer>
#include <QRadioButton>

namespace {
// The working folder as it was, put back when a command ends, also when it fails.
class TKeepWorkingFolder {
public:
    TKeepWorkingFolder() : FFolder(QDir::currentPath()) {}
    ~TKeepWorkingFolder() { QDir::setCurrent(FFolder); }

private:
    QString FFolder;
};

// The name with its extension (from the last "." of its last part) replaced, or appended.
QString ChangeFileExt(const QString& fileName, const QString& extension)
{
    const qsizetype dot = fileName.lastIndexOf(u'.');
    const qsizetype slash = fileName.lastIndexOf(u'/');
    return (dot > slash ? fileName.left(dot) : fileName) + extension;
}

// The file a save writes for the chosen type: the prepared report's own rule for the report,
// ".emf" appended to a page's name unless it already ends in it, an export filter's extension.
QString SavedFileName(const QString& name, int filterIndex)
{
    switch (filterIndex) {
    case 1: return PreparedReportFileName(name);
    case 2: return name.toUpper().endsWith(QStringLiteral(".EMF")) ? name : name + QStringLiteral(".emf");
    default: break;
    }
    // An export filter's entry: the extension its mask gives, from the mask's second character.
    if (filterIndex >= 3 && filterIndex - 3 < ExportFilterCount)
        return ChangeFileExt(name, ExportFilters[size_t(filterIndex - 3)].Mask.mid(1, 255));
    return name;
}

// The print dialog opens on where the program's printer sends its jobs.
void OfferPrintTarget(TPrintDialogData& data)
{
    if (TPrinter* printer = Printer()) {
        data.OutputFileName = printer->OutputFileName();
        data.PrinterName = data.OutputFileName.isEmpty() ? printer->Device() : QString();
    }
}

// The job goes to exactly the printer, or the PDF file, chosen in the dialog.
void SendJobToChosenTarget(const TPrintDialogData& data)
{
    TPrinter* printer = Printer();
    if (!printer)
        return;
    printer->SetOutputFileName(data.OutputFileName);
    if (data.OutputFileName.isEmpty()) {
        const int index = int(printer->Printers().indexOf(data.PrinterName));
        if (index >= 0)
            printer->SetPrinterIndex(index);
    }
}
} // namespace

bool TStandardPreview::ReportLeftByEvents()
{
    // The host's events run here: one may close this window (which frees a non-modal window's
    // report and releases the window) or free a modal window's report.
    const QPointer<TStandardPreview> alive(this);
    Application::ProcessMessages();
    return !alive || !Report;
}

void TStandardPreview::OpenReport()
{
    ApplyZoomText();
    TKeepWorkingFolder folder;
    const QString fileName = UserInterface().OpenFileName(QStringLiteral("Apre un report."),
                                                          QStringLiteral("Report files (*.nbp)|*.nbp"),
                                                          QStringLiteral("nbp"));
    if (fileName.isEmpty() || !Report || ReportLeftByEvents())
        return;
    Report->LoadPreparedReport(fileName);
    PrevZoom = 0;
    FormShow();
}

void TStandardPreview::SaveReport()
{
    ApplyZoomText();
    TKeepWorkingFolder folder;
    QString filter = QStringLiteral("Report file (*.nbp)|*.nbp|Enhanced Meta File - File Grafico (*.emf)|*.emf");
    for (int i = 0; i < ExportFilterCount; ++i)
        filter += u'|' + ExportFilters[size_t(i)].Description + u'|' + ExportFilters[size_t(i)].Mask;
    int filterIndex = 1;
    const QString typed =
        UserInterface().SaveFileName(QStringLiteral("Salva il report."), filter, QString(), filterIndex, SavedFileName);
    if (typed.isEmpty() || !Report)
        return;
    const QString fileName = SavedFileName(typed, filterIndex);
    if (ReportLeftByEvents())
        return;
    if (filterIndex == 1) {
        Report->SavePreparedReport(fileName);
    } else if (filterIndex == 2) {
        // No page, nothing to save as a page.
        if (CurrentPage < 1 || CurrentPage > PageCount()) {
            UserInterface().Beep();
            return;
        }
        Report->EMFPages->Pages(CurrentPage - 1).Metafile.SaveToFile(fileName);
    } else if (filterIndex >= 3 && filterIndex - 3 < ExportFilterCount) {
        Report->ExportTo(ExportFilters[size_t(filterIndex - 3)].FilterClass, fileName);
    }
}

void TStandardPreview::PrintReport()
{
    ApplyZoomText();
    const int count = PageCount();
    if (!Report || count == 0)
        return;
    TPrintDialogData data;
    data.MinPage = 1;
    data.MaxPage = count;
    data.FromPage = 1;
    data.ToPage = count;
    data.Copies = 1;
    OfferPrintTarget(data);
    if (!UserInterface().PrintDialog(data))
        return;
    if (ReportLeftByEvents())
        return;
    SendJobToChosenTarget(data);
    // The engine prints the copies itself; the printer makes one of each page.
    const int copies = data.Copies;
    data.Copies = 1;
    const int from = data.AllPages ? 1 : data.FromPage;
    const int to = data.AllPages ? count : data.ToPage;
    Report->PrintPreparedReport(from, to, copies, data.Collate, data.Reverse);
}

void TStandardPreview::Find()
{
    ApplyZoomText();
    if (PageCount() == 0)
        return;
    TFindForm form;
    OldData& saved = SavedFindState();
    form.LoadState(saved);
    OldData remembered;
    form.SaveState(remembered);
    if (form.exec() == QDialog::Accepted) {
        const bool stepping = form.FindNext->isChecked() || form.FindPrevious->isChecked();
        const QString text = form.FindText->currentText();
        const bool found = SearchPages(text, form.FindCase->isChecked(), form.FindSub->isChecked(),
                                       form.FindNext->isChecked(), form.FindPrevious->isChecked(),
                                       form.FindCurrentPage->isChecked());
        if (found) {
            form.FindNext->setEnabled(true);
            form.FindPrevious->setEnabled(stepping);
            if (form.FindText->findText(text, Qt::MatchFixedString) < 0)
                form.FindText->addItem(text);
            form.FindText->setEditText(text);
        } else {
            MessageBox(QStringLiteral("Non è stato trovato nessun elemento che soddisfi la richiesta."),
                       QStringLiteral("Messaggio."), 0x1030);
        }
    } else {
        form.LoadState(remembered);
    }
    form.SaveState(saved);
}

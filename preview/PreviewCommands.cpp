// The standard preview's open, save, print and find commands.

#include "engine/EMFPages.h"
#include "engine/Report.h"
#include "platform/Application.h"
#include "platform/Dialogs.h"
#include "preview/FindForm.h"
#include "preview/StandardPreview.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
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
} // namespace

void TStandardPreview::OpenReport()
{
    ApplyZoomText();
    TKeepWorkingFolder folder;
    const QString fileName = UserInterface().OpenFileName(QStringLiteral("Apre un report."),
                                                          QStringLiteral("Report files (*.nbp)|*.nbp"),
                                                          QStringLiteral("nbp"));
    if (fileName.isEmpty() || !Report)
        return;
    Application::ProcessMessages();
    Report->LoadPreparedReport(fileName);
    PrevZoom = 0;
    FormShow();
}

void TStandardPreview::SaveReport()
{
    ApplyZoomText();
    TKeepWorkingFolder folder;
    // No export filter is registered in this program, so only the two built-in types are offered.
    const QString filter =
        QStringLiteral("Report file (*.nbp)|*.nbp|Enhanced Meta File - File Grafico (*.emf)|*.emf");
    int filterIndex = 1;
    QString fileName = UserInterface().SaveFileName(QStringLiteral("Salva il report."), filter, QString(), filterIndex);
    if (fileName.isEmpty() || !Report)
        return;
    Application::ProcessMessages();
    if (filterIndex == 1) {
        Report->SavePreparedReport(fileName);
    } else if (filterIndex == 2) {
        if (!fileName.toUpper().endsWith(QStringLiteral(".EMF")))
            fileName += QStringLiteral(".emf");
        Report->EMFPages->Pages(CurrentPage - 1).Metafile.SaveToFile(fileName);
    }
}

void TStandardPreview::PrintReport()
{
    ApplyZoomText();
    if (!Report)
        return;
    const int count = PageCount();
    TPrintDialogData data;
    data.MinPage = 1;
    data.MaxPage = count;
    data.FromPage = 1;
    data.ToPage = count;
    data.Copies = 1;
    if (!UserInterface().PrintDialog(data))
        return;
    Application::ProcessMessages();
    // The engine prints the copies itself; the printer makes one of each page.
    const int copies = data.Copies;
    data.Copies = 1;
    const int from = data.AllPages ? 1 : data.FromPage;
    const int to = data.AllPages ? count : data.ToPage;
    Report->PrintPreparedReport(from, to, copies, data.Collate);
}

void TStandardPreview::Find()
{
    ApplyZoomText();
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

#pragma once

#include <QLocale>
#include <QObject>

class QFileDialog;
class QWidget;

// Qt's file and print dialogs speak Italian through a locale of their own. The program's default
// locale belongs to the host, which may run in another language and keep working (timers, sockets,
// widgets it creates) while one of these dialogs is open, so the dialogs never change it.
const QLocale& DialogLocale();

// The dialog, with every widget and window it holds, shows numbers in Italian. A widget made
// later inside it follows; a window it makes later (a dialog of its own) does not by itself.
void UseDialogLocale(QWidget& dialog);

// The file list of one of Qt's own file dialogs in Italian: sizes ("1,22 KiB"), dates
// ("16 dic 2026 04:07") and file types ("Sconosciuto"), which Qt writes in the system's or the
// default locale's language, and columns wide enough for their Italian headings.
void UseItalianFileList(QFileDialog& dialog);

// While it lives, a dialog of Qt's and every window it opens by itself (Proprietà, the "..." file
// chooser of the print dialog) speak Italian: their locale, and a file chooser's list.
class TItalianDialog : public QObject {
public:
    explicit TItalianDialog(QWidget& dialog);
    ~TItalianDialog() override;
    TItalianDialog(const TItalianDialog&) = delete;
    TItalianDialog& operator=(const TItalianDialog&) = delete;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget& FDialog;
};

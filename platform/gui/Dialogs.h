#pragma once

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

// Message-box flags and results with the platform's values.
enum TMsgBoxFlag : int {
    MB_OK = 0x0,
    MB_OKCANCEL = 0x1,
    MB_YESNO = 0x4,
    MB_ICONERROR = 0x10,
    MB_ICONQUESTION = 0x20,
    MB_ICONWARNING = 0x30,
    MB_ICONINFORMATION = 0x40,
};
enum TModalResult : int { mrNone = 0, mrOk = 1, mrCancel = 2, mrYes = 6, mrNo = 7 };

// What the print dialog offers and what the user chose: where the job goes, the page range and
// the copies.
struct TPrintDialogData {
    // A printer of the system by name, or, when OutputFileName is set, a PDF file.
    QString PrinterName;
    QString OutputFileName;
    int MinPage = 1;
    int MaxPage = 1;
    int FromPage = 1;
    int ToPage = 1;
    int Copies = 1;
    bool Collate = false;
    bool Reverse = false; // each copy from the last page back to the first
    bool AllPages = true; // the user kept the whole range
};

using TSaveNameRule = std::function<QString(const QString& name, int filterIndex)>;

// User-interface services that tests replace: the engine never opens a window itself.
class TUserInterface {
public:
    virtual ~TUserInterface() = default;
    virtual int MessageBox(const QString& text, const QString& caption, int flags) = 0;
    virtual void Beep() {}
    // Empty text when the user cancels.
    virtual QString OpenFileName(const QString& /*filter*/, const QString& /*defaultExt*/) { return {}; }
    virtual QString SaveFileName(const QString& /*filter*/, const QString& /*defaultExt*/, int& /*filterIndex*/)
    {
        return {};
    }
    // The same with the dialog's window title.
    virtual QString OpenFileName(const QString& /*title*/, const QString& filter, const QString& defaultExt)
    {
        return OpenFileName(filter, defaultExt);
    }
    // finalName turns the typed name into the file the command will write for the chosen type
    // (1-based), so that the dialog asks about overwriting that file.
    virtual QString SaveFileName(const QString& /*title*/, const QString& filter, const QString& defaultExt,
                                 int& filterIndex, const TSaveNameRule& finalName = {})
    {
        const QString name = SaveFileName(filter, defaultExt, filterIndex);
        return finalName && !name.isEmpty() ? finalName(name, filterIndex) : name;
    }
    // The print dialog; false when the user cancels.
    virtual bool PrintDialog(TPrintDialogData& /*data*/) { return false; }
};

// Installs the service (the windowing library installs its own at start-up); returns the old one.
TUserInterface* SetUserInterface(TUserInterface* ui);
TUserInterface& UserInterface();

// The application's message box.
int MessageBox(const QString& text, const QString& caption, int flags);

// A double that records every message and answers with a preset result.
class TRecordingUserInterface : public TUserInterface {
public:
    struct Message {
        QString Text, Caption;
        int Flags;
    };
    std::vector<Message> Messages;
    int Answer = mrOk;
    int Beeps = 0;
    QStringList OpenAnswers, SaveAnswers;
    int SaveFilterIndex = 1;
    // The titles and filters of the file dialogs shown, in order.
    QStringList DialogTitles, DialogFilters;
    // The print dialogs shown, and the choice the user confirms (none: cancel).
    std::vector<TPrintDialogData> PrintDialogs;
    bool PrintConfirm = false;
    TPrintDialogData PrintChoice;

    int MessageBox(const QString& text, const QString& caption, int flags) override;
    void Beep() override { ++Beeps; }
    QString OpenFileName(const QString&, const QString&) override;
    QString SaveFileName(const QString&, const QString&, int& filterIndex) override;
    QString OpenFileName(const QString& title, const QString& filter, const QString& defaultExt) override;
    QString SaveFileName(const QString& title, const QString& filter, const QString& defaultExt,
                         int& filterIndex, const TSaveNameRule& finalName = {}) override;
    bool PrintDialog(TPrintDialogData& data) override;
};

// Installs a recording double for the life of a scope.
class TScopedRecordingUserInterface {
public:
    TScopedRecordingUserInterface() : FOld(SetUserInterface(&Ui)) {}
    ~TScopedRecordingUserInterface() { SetUserInterface(FOld); }
    TRecordingUserInterface Ui;

private:
    TUserInterface* FOld;
};

#pragma once

#include <QString>

#include <functional>
#include <memory>

class TnbReport;

// The window that hosts long work (preparation and printing) in its modal loop. The engine knows
// only this interface; the windowing library supplies the real window at start-up. Without one,
// the work simply runs in the caller, as it would with the window hidden.
class TProgressForm {
public:
    virtual ~TProgressForm() = default;

    TnbReport* Report = nullptr;
    std::function<void(TProgressForm* sender)> OnWork;
    QString CaptionPrefix;

    virtual void SetCaption(const QString& caption) { FCaption = caption; }
    QString Caption() const { return FCaption; }
    // Label1, the progress text.
    virtual void SetLabel(const QString& text) { FLabel = text; }
    QString Label() const { return FLabel; }
    virtual bool Visible() const { return FRunning; }
    virtual void SetModalResult(int result) { FModalResult = result; }
    int ModalResult() const { return FModalResult; }

    // Runs OnWork inside the window's modal loop and returns the modal result (2 Cancel, 1 OK).
    // An exception of the work ends the loop and is raised here, after the window has closed.
    virtual int RunModal(TnbReport* report);

    // What the Cancel button (and Escape) does: sets flags only; the window closes after the work.
    void Cancel();

protected:
    QString FCaption;
    QString FLabel = QStringLiteral("1");
    int FModalResult = 0;
    bool FRunning = false;
};

// The progress window of an export: a bar instead of a page counter.
class TProgressFilterForm {
public:
    virtual ~TProgressFilterForm() = default;

    std::function<void(TProgressFilterForm* sender)> OnWork;
    std::function<void()> OnCancel; // sets the export's own cancel flag

    virtual void SetCaption(const QString& caption) { FCaption = caption; }
    QString Caption() const { return FCaption; }
    virtual void SetLabel(const QString& text) { FLabel = text; }
    QString Label() const { return FLabel; }
    virtual void SetProgressMax(int max) { FMax = max; }
    virtual void SetProgress(int position) { FPosition = position; }
    int ProgressMax() const { return FMax; }
    int Progress() const { return FPosition; }
    virtual void Close() { FModalResult = 2; }
    virtual void SetModalResult(int result) { FModalResult = result; }
    int ModalResult() const { return FModalResult; }
    virtual void RunModal();
    void Cancel();

protected:
    QString FCaption = QStringLiteral("Esportazione...");
    QString FLabel;
    int FMax = 100;
    int FPosition = 0;
    int FModalResult = 0;
};

// Installed by the windowing library before the engine starts.
using TProgressFormFactory = std::function<std::unique_ptr<TProgressForm>()>;
using TProgressFilterFormFactory = std::function<std::unique_ptr<TProgressFilterForm>()>;
void SetProgressFormFactories(TProgressFormFactory form, TProgressFilterFormFactory filterForm);
std::unique_ptr<TProgressForm> CreateProgressForm();
std::unique_ptr<TProgressFilterForm> CreateProgressFilterForm();
// The process's progress window for a build or a print. A window belongs to the GUI thread: in any
// other thread there is none, and the work runs as without ShowProgress.
TProgressForm* ProgressWindow();

#include "engine/output/ProgressForm.h"

#include "engine/Globals.h"
#include "engine/Report.h"
#include "platform/core/Application.h"

namespace {
TProgressFormFactory gFormFactory;
TProgressFilterFormFactory gFilterFactory;
} // namespace

int TProgressForm::RunModal(TnbReport* report)
{
    Report = report;
    FModalResult = 0;
    FRunning = true;
    // The report is the window's only while it runs: a Cancel after the run reaches none, and
    // the report may be freed by then.
    struct Done {
        TProgressForm& window;
        ~Done()
        {
            window.FRunning = false;
            window.Report = nullptr;
        }
    } done{*this};
    if (OnWork)
        OnWork(this);
    return FModalResult;
}

void TProgressForm::Cancel()
{
    if (Report)
        Report->Terminated = true;
    SetModalResult(2);
}

void TProgressFilterForm::RunModal()
{
    FModalResult = 0;
    if (OnWork)
        OnWork(this);
}

void TProgressFilterForm::Cancel()
{
    if (OnCancel)
        OnCancel();
    SetModalResult(2);
}

void SetProgressFormFactories(TProgressFormFactory form, TProgressFilterFormFactory filterForm)
{
    gFormFactory = std::move(form);
    gFilterFactory = std::move(filterForm);
}

std::unique_ptr<TProgressForm> CreateProgressForm()
{
    return gFormFactory ? gFormFactory() : std::make_unique<TProgressForm>();
}

std::unique_ptr<TProgressFilterForm> CreateProgressFilterForm()
{
    // A worker's export shows no window; the plain form runs the work as the window would.
    if (!Application::InMainThread())
        return std::make_unique<TProgressFilterForm>();
    return gFilterFactory ? gFilterFactory() : std::make_unique<TProgressFilterForm>();
}

TProgressForm* ProgressWindow()
{
    return Application::InMainThread() ? Globals().ProgressForm.get() : nullptr;
}

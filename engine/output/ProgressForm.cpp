#include "engine/output/ProgressForm.h"

#include "engine/Report.h"

namespace {
TProgressFormFactory gFormFactory;
TProgressFilterFormFactory gFilterFactory;
} // namespace

int TProgressForm::RunModal(TnbReport* report)
{
    Report = report;
    FModalResult = 0;
    FRunning = true;
    struct Done {
        bool& running;
        ~Done() { running = false; }
    } done{FRunning};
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
    return gFilterFactory ? gFilterFactory() : std::make_unique<TProgressFilterForm>();
}

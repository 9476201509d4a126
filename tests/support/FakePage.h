#pragma once

#include "engine/EMFPages.h"
#include "engine/EngineState.h"
#include "engine/Page.h"
#include "engine/Report.h"

#include <QStringList>

#include <functional>

// A design page that makes a fixed number of output pages, as page generation would, and logs
// the driver's calls.
class TFakePage : public TnbPage {
public:
    TFakePage(TnbReport* report, QStringList& log, int outputPages, QString name)
        : TnbPage(9, 0, 0, 0, report), FReport(report), FLog(log), FOutputPages(outputPages), FName(std::move(name))
    {
    }
    void BeginPreparation() override
    {
        FLog << "prepare " + FName;
        if (OnPrepare)
            OnPrepare();
    }
    void GenerateOutput() override
    {
        TnbEngineState& e = Engine();
        for (int i = 0; i < FOutputPages; ++i) {
            if (FReport->Terminated)
                return;
            if (!(i == 0 && e.AppendToLastPage))
                FReport->EMFPages->Add(this);
            e.OutputPageIndex = FReport->EMFPages->Count();
            FReport->ReportProgress(e.OutputPageIndex);
            if (OnOutputPage)
                OnOutputPage(i);
        }
    }
    void EndPreparation() override { FLog << "end " + FName; }

    std::function<void()> OnPrepare;
    std::function<void(int)> OnOutputPage;

private:
    TnbReport* FReport;
    QStringList& FLog;
    int FOutputPages;
    QString FName;
};

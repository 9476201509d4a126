#pragma once

#include "engine/output/EMFPages.h"
#include "engine/EngineState.h"
#include "engine/template/Page.h"
#include "engine/Report.h"
#include "platform/metafile/EmfReader.h"

#include <QStringList>

#include <functional>
#include <vector>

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
            if (!(i == 0 && e.AppendToLastPage)) {
                FReport->EMFPages->Add(this);
                // The build order, written on the page, tells the pages apart after reordering.
                e.OutputCanvas->TextOut(0, 0, QString::number(FReport->EMFPages->Count() - 1));
            }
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

// The build order written on each prepared page by TFakePage, in page order.
inline std::vector<int> BuildOrders(const TnbEMFPages& pages)
{
    std::vector<int> orders;
    for (int i = 0; i < pages.Count(); ++i) {
        const TEmfRecords records(pages.Pages(i).MetafileData());
        for (const TEmfRecord& r : records)
            if (r.Type == Emf::EMR_EXTTEXTOUTW) {
                orders.push_back(TEmfRecords::TextRun(r).Text().toInt());
                break;
            }
    }
    return orders;
}

// Whether a prepared page's metafile is complete (its canvas freed).
inline bool PageCompleted(const TnbEMFPages& pages, int index)
{
    return !pages.Pages(index).Canvas;
}

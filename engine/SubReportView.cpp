#include "engine/SubReportView.h"

#include "engine/Pages.h"
#include "engine/Report.h"

TnbSubReportView::TnbSubReportView(TnbReport* report) : TnbView(report, QStringLiteral("TnbSubReportView"))
{
    ObjectType = otSubReport;
}

TnbSubReportView::~TnbSubReportView()
{
    if (Deleting)
        return;
    Deleting = 1;
    // Destroying the object removes the page it shows; a link that names no page removes nothing.
    if (!Report || !Report->Pages || PageIndex < 0 || PageIndex >= Report->Pages->Count())
        return;
    try {
        Report->Pages->Delete(PageIndex);
    } catch (...) {
        // Freeing never stops on an object that fails.
    }
}

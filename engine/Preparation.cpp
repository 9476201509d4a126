#include "engine/Preparation.h"

#include "engine/layout/Band.h"
#include "engine/Constants.h"
#include "engine/output/EMFPages.h"
#include "engine/EngineState.h"
#include "engine/Globals.h"
#include "engine/template/Page.h"
#include "engine/template/Pages.h"
#include "engine/output/Printing.h"
#include "engine/output/ProgressForm.h"
#include "engine/Report.h"
#include "engine/data/Values.h"
#include "engine/objects/View.h"
#include "platform/core/Application.h"
#include "platform/core/Exception.h"
#include "platform/core/LineFeeds.h"
#include "platform/gui/Dialogs.h"
#include "platform/core/Streams.h"

#include <algorithm>
#include <numeric>
#include <optional>
#include <utility>
#include <vector>

namespace {
int PreparedCount(const TnbReport& report)
{
    return report.EMFPages->Count();
}

// Completes the metafiles of the pages from OutputPageIndex on whose canvas is still open.
void CloseCanvasesFrom(TnbReport& report)
{
    TnbEngineState& e = Engine();
    while (e.OutputPageIndex < PreparedCount(report) && report.EMFPages->HasMetafile(e.OutputPageIndex)) {
        report.EMFPages->CloseCanvas(e.OutputPageIndex);
        ++e.OutputPageIndex;
    }
}

// Frees the bands of every prepared page, last first, even when one of them fails; the first
// failure is raised after all have run.
void EndPreparedPages(TnbReport& report, int last)
{
    std::exception_ptr first;
    for (int i = last; i >= 0; --i) {
        try {
            report.Pages->Pages(i)->EndPreparation();
        } catch (...) {
            if (!first)
                first = std::current_exception();
        }
    }
    if (first)
        std::rethrow_exception(first);
}

// A page left open for a successor that never came (the build stopped, an event failed, or only
// subreport pages followed) would be an incomplete metafile.
void CloseAllCanvases(TnbReport& report)
{
    TnbEngineState& e = Engine();
    e.OutputPageIndex = 0;
    CloseCanvasesFrom(report);
    e.OutputPageIndex = PreparedCount(report);
    e.AppendToLastPage = false;
}
} // namespace

void SetPreparationError(const QString& detail)
{
    TnbEngineState& e = Engine();
    if (e.PreparationFailed)
        return;
    e.PreparationFailed = true;
    // Lines joined by line feeds, the detail's own lines too: a host logs the text as it is.
    QString text = QStringLiteral("Si è verificato un errore durante la fase di preparazione");
    if (!detail.isEmpty())
        text += u'\n' + LineFeedLines(detail);
    if (e.ActiveView && e.ActiveView->ParentBand == e.ActiveBand)
        text += QStringLiteral("\nOggetto: ") + e.ActiveView->Name;
    if (e.ActiveBand)
        text += QStringLiteral("\nBanda: ") + BandTypeName(e.ActiveBand->BandType);
    text += QStringLiteral("\nPagina: ") + QString::number(e.DesignPageNo);
    e.PreparationError = text;
    if (e.RunningReport)
        e.RunningReport->Terminated = true;
}

bool TnbReport::PrepareReport()
{
    const TEngineUse use;
    // The build's own call for its final pass is the one call it makes while it runs.
    if (!std::exchange(FRunningFinalPass, false))
        CheckNotWorking(QStringLiteral("PrepareReport"));
    TnbEngineState& e = Engine();
    if (!e.TemplateSnapshot) {
        RequireGuiApplication();
        ReloadIfChanged();
    }
    // Before anything below touches the report: the host may free it from here on.
    const TReportWork work(*this, TReportWork::wkBuild);
    std::unique_ptr<TMemoryStream> snapshot;
    if (!e.TemplateSnapshot) {
        snapshot = std::make_unique<TMemoryStream>();
        e.TemplateSnapshot = snapshot.get();
        e.PreparationFailed = false;
        // PAGE# under interleaved numbering reads the order this build makes, never an earlier
        // build's.
        e.SetPageOrder({});
    }
    const bool outermost = snapshot != nullptr;
    struct TEnd {
        TnbReport& report;
        std::unique_ptr<TMemoryStream>& snapshot;
        ~TEnd()
        {
            TnbEngineState& e = Engine();
            if (!e.TemplateSnapshot)
                return;
            Application::ProcessMessages();
            e.SuppressDrawing = false;
            report.Terminated = false;
            report.Preparing = false;
            e.TemplateSnapshot = nullptr;
            snapshot.reset();
        }
    } end{*this, snapshot};

    e.ActivePage = nullptr;
    e.ActiveReport = nullptr;
    e.ActiveView = nullptr;
    e.SetLastMemoValue(Variant::Null());
    Terminated = false;
    Preparing = true;
    bool result = true;
    e.AppendToLastPage = false;
    e.ReportDate = DateTime::Date();
    e.ReportTime = DateTime::Time();
    e.RunningReport = this;
    e.SuppressDrawing = false;
    IsFinalPass = true;
    e.OutputPageIndex = 0;
    // An error while the variables are bound, before any design page starts, names page 0 rather
    // than a page of the previous build.
    e.DesignPageNo = 0;
    EMFPages->Clear();

    TProgressForm* window = ProgressWindow();
    const bool direct = OnProgress || !ShowProgress || !window;
    const QString caption = Title.isEmpty() ? QStringLiteral("Report in preparazione")
                                            : QStringLiteral("Report in preparazione - ") + Title;
    auto setUpWindow = [&](const QString& prefix) {
        window->SetCaption(caption);
        window->CaptionPrefix = prefix;
        window->SetLabel(prefix + QStringLiteral("  1"));
        window->OnWork = [this](TProgressForm* sender) { RunPreparation(sender); };
    };

    if (TwoPass != 0) {
        e.SuppressDrawing = true;
        IsFinalPass = false;
        e.FirstPassCancelled = false;
        if (direct) {
            RunPreparation(nullptr);
        } else {
            setUpWindow(QStringLiteral("Esecuzione 1° passo:"));
            // The final pass runs in this window and leaves its result there: a Cancel that
            // stopped it keeps only the pages built until then, as in a single pass.
            if (window->RunModal(this) == mrCancel)
                result = false;
        }
        // A cancelled count ended the build: no page was built.
        if (e.FirstPassCancelled)
            result = false;
    } else {
        if (outermost)
            e.TotalPages = 0;
        if (direct) {
            RunPreparation(nullptr);
        } else {
            setUpWindow(QStringLiteral("Pagina in costruzione:"));
            if (window->Visible()) {
                if (!e.FirstPassCancelled)
                    TwoPass = -1;
                RunPreparation(window);
            } else if (window->RunModal(this) == mrCancel) {
                result = false;
            }
        }
    }
    // A recorded error makes the result false however the build ran: in the window it ended the
    // loop as a Cancel would, but without the window, or in a first pass, nothing else would.
    if (outermost && e.PreparationFailed)
        result = false;
    // Freed by the host meanwhile: the build stopped as a cancelled one.
    if (FLetGo)
        result = false;
    return result;
}

void TnbReport::RunPreparation(TProgressForm* sender)
{
    TnbEngineState& e = Engine();
    BuildOutputPages();
    if (IsFinalPass) {
        if (sender)
            sender->SetModalResult(Terminated ? mrCancel : mrOk);
        return;
    }
    e.FirstPassCancelled = Terminated;
    e.TotalPages = PreparedCount(*this);
    if (Terminated) {
        // A count that was cut gives no total to number the pages by: a Cancel ends the build in
        // either pass, and the counting pass's undrawn pages go.
        EMFPages->Clear();
        if (sender)
            sender->SetModalResult(mrCancel);
        return;
    }
    TwoPass = 0;
    struct TRestoreTwoPass {
        TnbReport& report;
        ~TRestoreTwoPass() { report.TwoPass = -1; }
    } restore{*this};
    FRunningFinalPass = true;
    PrepareReport();
}

namespace {

// Whether the next design page that prints output of its own continues the last output page of
// design page k. The subreport pages between them are passed over: their output comes from the
// subreports that show them, so their own option to append means nothing, and where designers
// place them says nothing about the sections around them.
bool NextGeneratedAppends(TnbPages& pages, int k)
{
    for (int next = k + 1; next < pages.Count(); ++next)
        if (!pages.Pages(next)->IsSubReportPage)
            return pages.Pages(next)->AppendToPrevious != 0;
    return false;
}

} // namespace

void TnbReport::BuildOutputPages()
{
    TnbEngineState& e = Engine();
    // Counted across resets of the engine state as well: a text object may outlive them.
    static uint32_t passes = 0;
    e.BuildPass = ++passes;
    Rebuildable = true;
    e.EngineMode = 1;
    Values->NameList.SetSorted(true);
    struct TUnsort {
        TnbValues& values;
        ~TUnsort() { values.NameList.SetSorted(false); }
    } unsort{*Values};

    try {
        BeginDoc();
    } catch (...) {
        // The host's start of document and the binding of variables may fail; the pass goes on.
    }

    const int designPages = Pages->Count();
    std::vector<int> first(size_t(designPages), 0), count(size_t(designPages), 0);
    if (!e.PreparationFailed) {
        int lastPrepared = -1;
        try {
            ReportProgress(e.OutputPageIndex + 1);
            for (int k = 0; k < designPages; ++k)
                Pages->Pages(k)->IsSubReportPage = false;
            for (int k = 0; k < designPages && !e.PreparationFailed; ++k) {
                e.DesignPageNo = k + 1;
                lastPrepared = k;
                Pages->Pages(k)->BeginPreparation();
            }
            if (!e.PreparationFailed) {
                for (int k = 0; k < designPages; ++k) {
                    TnbPage* page = Pages->Pages(k);
                    CurrentPage = page;
                    if (!page->IsSubReportPage) {
                        if (OnBeginPage)
                            OnBeginPage(k);
                        page->RecordingMode = 0;
                        first[size_t(k)] = PreparedCount(*this);
                        e.DesignPageNo = k + 1;
                        try {
                            page->GenerateOutput();
                        } catch (const Exception& ex) {
                            SetPreparationError(QStringLiteral("Errore. ") + ex.Message());
                        } catch (const std::exception& ex) {
                            SetPreparationError(QStringLiteral("Errore. ") + QString::fromUtf8(ex.what()));
                        }
                        if (!e.PreparationFailed && OnEndPage)
                            OnEndPage(k);
                        e.AppendToLastPage = false;
                        if (e.OutputPageIndex > 0) {
                            --e.OutputPageIndex;
                            const bool nextAppends = NextGeneratedAppends(*Pages, k);
                            if (nextAppends && !e.PreparationFailed && !Terminated) {
                                e.AppendToLastPage = true;
                            } else {
                                CloseCanvasesFrom(*this);
                                ReportProgress(e.OutputPageIndex);
                            }
                        }
                        if (!e.PreparationFailed)
                            count[size_t(k)] = PreparedCount(*this) - first[size_t(k)];
                    }
                    if (e.RunningReport && e.RunningReport->Terminated)
                        break;
                }
                if (OnEndDoc && !e.PreparationFailed)
                    OnEndDoc();
            }
        } catch (...) {
            // No object may keep band-relative coordinates and no page may stay open.
            try {
                EndPreparedPages(*this, lastPrepared);
            } catch (...) {
            }
            CloseAllCanvases(*this);
            throw;
        }
        EndPreparedPages(*this, lastPrepared);
    }
    CloseAllCanvases(*this);

    if (!e.PreparationFailed) {
        ReportProgress(e.OutputPageIndex);
        if (InterleavePages != 0 && !(e.RunningReport && e.RunningReport->Terminated))
            Interleave(first.data(), count.data(), designPages);
    }
}

namespace {

// The design pages take turns, one output page each; one that has run out drops out of the later
// rounds. Pages the counts do not cover (a failed page) keep their place at the end.
std::vector<int32_t> InterleavedOrder(const int* first, const int* count, int designPages, int total)
{
    std::vector<int32_t> order;
    order.reserve(size_t(total));
    std::vector<int> next(first, first + designPages);
    std::vector<int> left(count, count + designPages);
    for (bool any = true; any && int(order.size()) < total;) {
        any = false;
        for (int k = 0; k < designPages && int(order.size()) < total; ++k) {
            if (left[size_t(k)] <= 0)
                continue;
            order.push_back(next[size_t(k)]++);
            --left[size_t(k)];
            any = true;
        }
    }
    for (int n = int(order.size()); n < total; ++n)
        order.push_back(n);
    return order;
}

bool IsPermutation(const std::vector<int32_t>& order, int total)
{
    if (int(order.size()) != total)
        return false;
    std::vector<bool> seen(size_t(total), false);
    for (const int32_t p : order) {
        if (p < 0 || p >= total || seen[size_t(p)])
            return false;
        seen[size_t(p)] = true;
    }
    return true;
}

} // namespace

void TnbReport::Interleave(const int* first, const int* count, int designPages)
{
    TnbEngineState& e = Engine();
    const int total = PreparedCount(*this);
    const bool build = (TwoPass != 0 && e.SuppressDrawing) || (TwoPass == 0 && !e.SuppressDrawing);
    // A final pass that keeps its first pass's order applies it only when it still describes the
    // pages built now: a host's data may have changed between the passes.
    if (build || !IsPermutation(e.PageOrder, total)) {
        std::vector<int32_t> order = InterleavedOrder(first, count, designPages, total);
        if (!IsPermutation(order, total))
            std::iota(order.begin(), order.end(), 0);
        e.SetPageOrder(std::move(order));
    }
    if (!e.SuppressDrawing)
        EMFPages->Reorder(std::vector<int>(e.PageOrder.begin(), e.PageOrder.end()));
}

void TnbReport::BeginDoc()
{
    Application::ProcessMessages();
    Engine().ActiveReport = this;
    if (OnBeginDoc)
        OnBeginDoc();
    PrepareValues();
}

void TnbReport::PrepareValues()
{
    TnbEngineState& e = Engine();
    if (e.PreparationFailed)
        return;
    HasBlobFields = false;
    ::BindFieldVariables(*Values, HasBlobFields);
}

void TnbReport::ReportProgress(int32_t n)
{
    if (OnProgress) {
        OnProgress(n);
        return;
    }
    if (!ShowProgress)
        return;
    TnbEngineState& e = Engine();
    if (TProgressForm* window = ProgressWindow()) {
        QString text = window->CaptionPrefix + QStringLiteral("  ") + QString::number(n);
        if (e.RunningReport && e.RunningReport->TwoPass != 0 && e.RunningReport->IsFinalPass)
            text += QStringLiteral(" di ") + QString::number(e.TotalPages);
        window->SetLabel(text);
    }
    Application::ProcessMessages();
}

void TnbReport::ShowReport()
{
    // Taken before the state is touched below: refused, nothing of another thread's build changes.
    std::optional<TEngineUse> use;
    try {
        use.emplace();
    } catch (const Exception& error) {
        MessageBox(error.Message(), QStringLiteral("Errore"), MB_ICONERROR);
        return;
    }
    // A call back from the report's own build or print (a handler's) is refused to that handler.
    CheckNotWorking(QStringLiteral("ShowReport"));
    // The host may free the report from here on (a timer, its window closing, a handler): the
    // build or the preview then stops, and nothing of the report is touched again.
    // While it is held, a report the host frees is only let go (FLetGo) and stays readable.
    const TReportWork work(*this, TReportWork::wkShow);
    struct TClearFailed {
        ~TClearFailed() { Engine().PreparationFailed = false; }
    } clearFailed;
    // A design page's preparation may throw rather than record its error (a filter that cannot be
    // read, a report dataset named like a component of the window); a button's slot that calls
    // this must get the same box as for every other error, not an exception.
    try {
        PrepareReport();
    } catch (const EAbort&) {
        return;
    } catch (const Exception& error) {
        if (!FLetGo)
            MessageBox(error.Message(), QStringLiteral("Errore"), MB_ICONERROR);
        return;
    }
    if (FLetGo)
        return;
    TnbEngineState& e = Engine();
    if (e.PreparationFailed) {
        MessageBox(e.PreparationError, QStringLiteral("Errore"), MB_ICONERROR);
    } else if (!PreviewClass()) {
        // The pages stay for the host to print, save or export.
        MessageBox(NoPreviewMessage(), QStringLiteral("Errore"), MB_ICONERROR);
        return;
    } else {
        ShowPreparedReport();
        if (FLetGo)
            return;
    }
    EMFPages->Clear();
}

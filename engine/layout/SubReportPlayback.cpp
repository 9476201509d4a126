// Subreports and cross-table rows: a band that holds subreport objects records the pages they
// show and plays the recordings back side by side at the objects' places; a band that shares
// cells with the cross-table strips prints its row of cells after its own objects.

#include "engine/layout/Band.h"
#include "engine/data/Dataset.h"
#include "engine/output/EMFPages.h"
#include "engine/EngineState.h"
#include "engine/objects/MemoView.h"
#include "engine/template/Page.h"
#include "engine/layout/PageGeneration.h"
#include "engine/template/Pages.h"
#include "engine/Preparation.h"
#include "engine/Report.h"
#include "engine/objects/SubReportView.h"
#include "engine/objects/View.h"

#include <QScopeGuard>

#include <algorithm>
#include <exception>
#include <utility>

namespace {

// The design page a subreport object of the band shows; none for any other object (a cell a
// strip shares with the band, or a subreport object that lies in a strip).
TnbPage* ShownPage(const TnbBand& band, const TnbView* view)
{
    const auto* sub = dynamic_cast<const TnbSubReportView*>(view);
    const TnbReport* report = Engine().ActiveReport;
    if (!sub || sub->ParentBand != &band || !report)
        return nullptr;
    if (sub->PageIndex < 0 || sub->PageIndex >= report->Pages->Count())
        return nullptr;
    return report->Pages->Pages(sub->PageIndex);
}

// Records the page a subreport shows; the page printing its band goes on after it.
void RecordShownPage(TnbPage& shown)
{
    TnbEngineState& e = Engine();
    TnbPage* activePage = e.ActivePage;
    TnbBand* activeBand = e.ActiveBand;
    const int32_t dataLevel = e.DataLevel;
    auto restore = qScopeGuard([&] {
        e.ActivePage = activePage;
        e.ActiveBand = activeBand;
        e.DataLevel = dataLevel;
        shown.RecordingMode = 0;
    });
    shown.RecordingMode = 1;
    shown.GenerateOutput();
}

// Whether a recording prints anything when played: a band with objects, or filler rows.
bool RecordingPrints(const TnbPage& page)
{
    return std::any_of(page.Recording.begin(), page.Recording.end(), [](const TnbRecordedAction& action) {
        return (action.Action == akDraw && !action.Band->Objects.empty()) || action.Action == akFill;
    });
}

// What a trial playback moves besides the pages it would print on: the engine's current page,
// band and object, the trial's own flags, the band page's cursor, columns and room, the counters
// every recording of a page carries on, and the recordings themselves. Put back when the trial ends, so that the print
// that follows numbers its rows as if the trial had never run.
class TTrialPlaybackState {
public:
    explicit TTrialPlaybackState(TnbPage& page) : FPage(page), FEngine(Engine())
    {
        const TnbReport* report = Engine().ActiveReport;
        if (!report)
            return;
        for (TnbPage* shown : report->Pages->Items) {
            FPages.push_back({shown, shown->CurrentNo, shown->ColumnNo, shown->Recording.empty()});
            for (TnbBand* head : shown->Bands)
                for (TnbBand* band = head; band; band = band->Next)
                    FBands.push_back({band, band->LineNo, band->LineThroughNo});
        }
    }
    ~TTrialPlaybackState()
    {
        for (const TPageCounters& saved : FPages) {
            saved.Page->CurrentNo = saved.CurrentNo;
            saved.Page->ColumnNo = saved.ColumnNo;
            // A page left parked when the trial stopped keeps no recording for the next print.
            if (saved.NotRecording && !saved.Page->Recording.empty()) {
                saved.Page->FreeRecording();
                saved.Page->ParkedBand = nullptr;
            }
        }
        for (const TBandCounters& saved : FBands) {
            saved.Band->LineNo = saved.LineNo;
            saved.Band->LineThroughNo = saved.LineThroughNo;
        }
        TnbEngineState& e = Engine();
        // An error that ends the trial ends the build: it names the band and object it was
        // raised for, not those current before the trial.
        if (std::uncaught_exceptions() == FUncaught) {
            e.ActivePage = FEngine.ActivePage;
            e.ActiveBand = FEngine.ActiveBand;
            e.ActiveView = FEngine.ActiveView;
        }
        e.SuppressDrawing = FEngine.SuppressDrawing;
        e.DataLevel = FEngine.DataLevel;
        e.CrossColumn = FEngine.CrossColumn;
        e.LastMemoValue = FEngine.LastMemoValue;
        e.LastMemoField = FEngine.LastMemoField;
        e.TryingHeaderRows = FEngine.TryingHeaderRows;
        e.HeaderRowsOverflow = FEngine.HeaderRowsOverflow;
        e.MeasuringHeaderRows = FEngine.MeasuringHeaderRows;
        FPage.CursorY = FCursorY;
        FPage.ColumnHasContent = FColumnHasContent;
        FPage.ColumnIndex = FColumnIndex;
        FPage.ColumnX = FColumnX;
        FPage.ColumnTopY = FColumnTopY;
        FPage.ParkedBand = FParkedBand;
        FPage.BottomLimitY = FBottomLimitY;
    }
    TTrialPlaybackState(const TTrialPlaybackState&) = delete;
    TTrialPlaybackState& operator=(const TTrialPlaybackState&) = delete;

private:
    struct TPageCounters {
        TnbPage* Page;
        int32_t CurrentNo;
        int32_t ColumnNo;
        bool NotRecording;
    };
    struct TBandCounters {
        TnbBand* Band;
        int32_t LineNo;
        int32_t LineThroughNo;
    };
    // The engine's state as it was; only the fields put back are read.
    struct TEngineFields {
        explicit TEngineFields(const TnbEngineState& e)
            : ActivePage(e.ActivePage), ActiveBand(e.ActiveBand), ActiveView(e.ActiveView),
              SuppressDrawing(e.SuppressDrawing), DataLevel(e.DataLevel), CrossColumn(e.CrossColumn),
              LastMemoValue(e.LastMemoValue), LastMemoField(e.LastMemoField),
              TryingHeaderRows(e.TryingHeaderRows), HeaderRowsOverflow(e.HeaderRowsOverflow),
              MeasuringHeaderRows(e.MeasuringHeaderRows)
        {
        }
        TnbPage* ActivePage;
        TnbBand* ActiveBand;
        TnbView* ActiveView;
        bool SuppressDrawing;
        int32_t DataLevel;
        int32_t CrossColumn;
        Variant LastMemoValue;
        const TField* LastMemoField;
        bool TryingHeaderRows;
        bool HeaderRowsOverflow;
        bool MeasuringHeaderRows;
    };
    TnbPage& FPage;
    TEngineFields FEngine;
    int FUncaught = std::uncaught_exceptions();
    int32_t FCursorY = FPage.CursorY;
    bool FColumnHasContent = FPage.ColumnHasContent;
    int32_t FColumnIndex = FPage.ColumnIndex;
    int32_t FColumnX = FPage.ColumnX;
    int32_t FColumnTopY = FPage.ColumnTopY;
    TnbBand* FParkedBand = FPage.ParkedBand;
    int32_t FBottomLimitY = FPage.BottomLimitY;
    std::vector<TPageCounters> FPages;
    std::vector<TBandCounters> FBands;
};

// The rest of a subreport's rows is dropped with its page: the pages its parked bands were
// playing keep no recording either, so that the next print records them afresh.
void DropParkedPlayback(TnbPage& page)
{
    TnbBand* parked = std::exchange(page.ParkedBand, nullptr);
    if (!parked)
        return;
    for (size_t i = size_t(std::max(0, parked->FirstSubReport)); i < parked->Objects.size(); ++i)
        if (TnbPage* shown = ShownPage(*parked, parked->Objects[i])) {
            DropParkedPlayback(*shown);
            shown->FreeRecording();
        }
    parked->EndParking();
}

} // namespace

// ---- Recording and playback ----

bool TnbBand::SubReportsFitAtCursor()
{
    const bool holdsSubReports = std::any_of(Objects.begin(), Objects.end(), [this](const TnbView* view) {
        return view->ObjectType == otSubReport && view->ParentBand == this;
    });
    if (!holdsSubReports || MaySplit)
        return true;
    return TrySubReportRows(Page->CursorY, false) >= 0;
}

int64_t TnbBand::HeightWithSubReportRows(int32_t top)
{
    // The print that stopped is refused next: whatever recordings it left, the rows start afresh.
    if (const TnbReport* report = Engine().ActiveReport)
        for (TnbPage* page : report->Pages->Items) {
            page->FreeRecording();
            page->ParkedBand = nullptr;
        }
    return TrySubReportRows(top, true);
}

int64_t TnbBand::TrySubReportRows(int32_t top, bool withoutEnd)
{
    // Nothing is painted, no cross-table row adds a page, and the header's overflow is only
    // noted: the trial ends where the rows would need the next page.
    TnbEngineState& e = Engine();
    TnbPage& page = *Page;
    TTrialPlaybackState state(page);
    e.TryingHeaderRows = true;
    e.HeaderRowsOverflow = false;
    e.MeasuringHeaderRows = withoutEnd;
    e.SuppressDrawing = true;
    // A page without end: far below any page, with room for coordinates beyond it.
    if (withoutEnd)
        page.BottomLimitY = INT32_MAX / 2;
    page.CursorY = top;
    PlaceAndDraw();
    return e.HeaderRowsOverflow ? -1 : int64_t(page.CursorY) - top;
}

void TnbBand::RunSubReports(size_t first)
{
    FirstSubReport = int32_t(first);
    FSubReportStartPage = Engine().OutputPageIndex;
    Done = 1;
    // The bands placed at the cursor take no room from what stands apart from them, nor do the
    // columns count it as their content.
    TnbPage& page = *Page;
    const int32_t cursor = page.CursorY;
    const bool content = page.ColumnHasContent;
    StartSubReports();
    PlaySubReports();
    if (SubReportsStandApart()) {
        page.CursorY = cursor;
        page.ColumnHasContent = content;
    }
}

void TnbBand::KeepBelowOwnObjects(int32_t ownBottom)
{
    if (Done && Engine().OutputPageIndex == FSubReportStartPage)
        Page->CursorY = std::max(Page->CursorY, ownBottom);
}

int32_t TnbBand::SubReportLimit() const
{
    // A page footer stands below the page's limit: its subreports may use its own room. What
    // stands apart from the bands may reach the page's bottom margin, as its other objects do.
    // The subreports of any other band keep the column footer's room free, as every band does.
    if (SubReportsStandApart())
        return Page->MarginBottomY();
    return BandType == btPageFooter ? Page->BottomLimitY + Height : Page->BottomLimitY - Page->ColumnFooterReserve();
}

void TnbBand::StartSubReports()
{
    const size_t first = size_t(std::max(0, FirstSubReport));
    SubReportDone.assign(Objects.size() - std::min(first, Objects.size()), 1);
    for (size_t i = first; i < Objects.size(); ++i) {
        TnbView* view = Objects[i];
        TnbPage* sp = ShownPage(*this, view);
        if (!sp)
            continue;
        if (!FRecordedAhead) {
            if (!sp->Recording.empty()) {
                // A page shown inside itself, or twice at once, would overwrite the recording its
                // own playback still reads. The subreport is at fault, not the object drawn last,
                // which only one pass has drawn.
                Engine().ActiveBand = this;
                Engine().ActiveView = view;
                SetPreparationError(QStringLiteral("Sottoreport non valido: la pagina %1 è già in stampa")
                                        .arg(static_cast<TnbSubReportView*>(view)->PageIndex + 1));
                continue;
            }
            RecordShownPage(*sp);
        }
        sp->CursorY = view->Y + Y;
        sp->BottomLimitY = SubReportLimit();
        sp->ColumnX = Page->ColumnX + view->X;
        sp->ColumnIndex = Page->ColumnIndex;
        sp->PlaybackIndex = 0;
        sp->PlaybackFresh = false;
        sp->ParkedBand = nullptr;
        sp->ShownInHeader = HeaderOfSubReports();
        SubReportDone[i - first] = 0;
    }
    FRecordedAhead = false;
    Page->ParkedBand = nullptr;
}

TnbBand* TnbBand::HeaderOfSubReports()
{
    if (Page->IsSubReportPage)
        return Page->ShownInHeader;
    return BandType == btPageHeader || BandType == btColumnHeader ? this : nullptr;
}

bool TnbBand::SubReportsLeftPrintNothing()
{
    if (FRecordedAhead)
        return false;
    std::vector<TnbPage*> recorded;
    auto dropRecordings = [&] {
        for (TnbPage* sp : recorded)
            sp->FreeRecording();
    };
    for (const TnbView* view : Objects) {
        if (!view->Selected)
            continue;
        if (view->ObjectType != otSubReport)
            return false;
        TnbPage* sp = ShownPage(*this, view);
        if (!sp)
            continue;
        if (!sp->Recording.empty()) {
            // Shown twice, or inside itself: the part that plays them says so.
            dropRecordings();
            return false;
        }
        RecordShownPage(*sp);
        recorded.push_back(sp);
    }
    const bool prints =
        std::any_of(recorded.begin(), recorded.end(), [](const TnbPage* sp) { return RecordingPrints(*sp); });
    if (prints) {
        FRecordedAhead = true;
        return false;
    }
    dropRecordings();
    return true;
}

void TnbBand::PlaySubReports()
{
    TnbPage& page = *Page;
    const size_t first = size_t(std::max(0, FirstSubReport));
    std::vector<TnbPage*> shown;
    std::vector<int32_t> tops; // where each subreport's next column begins
    TnbPage* sp0 = nullptr;
    size_t first0 = 0;
    for (size_t i = first; i < Objects.size(); ++i) {
        TnbPage* sp = ShownPage(*this, Objects[i]);
        shown.push_back(sp);
        // On a resumed playback the columns begin at the top of the fresh page.
        tops.push_back(Done ? Objects[i]->Y + Y : page.CursorY);
        if (sp && !sp0) {
            sp0 = sp;
            first0 = i - first;
        }
    }
    auto finished = [&](size_t k) { return k >= SubReportDone.size() || SubReportDone[k] != 0; };
    bool nextColumn = false;
    int32_t columnBottom = -1;
    // Whether the next cycle, and a next column, begin at the top of a page, where no later
    // column or page gives more room: only there does a band that does not fit print cut. A
    // next column beginning at the subreport's own place lower down is no such top. A resumed
    // playback begins where the band page's own playback placed it.
    bool fresh = Done == 0 && page.PlaybackFresh;
    bool topsFresh = fresh;
    int32_t pageBottom = -1; // the lowest the subreports printed to on this output page
    do {
        if (Done == 0) {
            for (size_t k = 0; k < shown.size(); ++k)
                if (shown[k] && !finished(k)) {
                    shown[k]->CursorY = nextColumn ? tops[k] : page.CursorY;
                    shown[k]->BottomLimitY = SubReportLimit();
                    shown[k]->PlaybackFresh = fresh;
                    // Unless the first subreport moved on to a column of its own, each goes on
                    // where the band's page goes on: its first column on a new page, the column
                    // a subreport page holding the band moved to.
                    if (!nextColumn) {
                        shown[k]->ColumnIndex = page.ColumnIndex;
                        shown[k]->ColumnX = page.ColumnX + Objects[first + k]->X;
                    }
                }
        }
        Done = 1;
        SubReportY = page.CursorY;
        bool othersPending = false;
        for (size_t k = 0; k < shown.size(); ++k) {
            TnbPage* sp = shown[k];
            if (!sp || finished(k))
                continue;
            // What the subreport prints fills the band page's column.
            sp->ColumnHasContent = false;
            const bool more = sp->ReplayRecording();
            pageBottom = std::max(pageBottom, sp->CursorY);
            page.ColumnHasContent = page.ColumnHasContent || sp->ColumnHasContent;
            if (more) {
                Done = 0;
                othersPending = othersPending || sp != sp0;
                continue;
            }
            SubReportDone[k] = 1;
            // Every subreport's lowest bottom counts, in every column it used.
            if (sp->ColumnIndex > 0)
                SubReportY = std::max(SubReportY, columnBottom);
            SubReportY = std::max(SubReportY, sp->CursorY);
        }
        if (Done != 0)
            break;
        if (page.IsSubReportPage) {
            // The playback of this band's page continues it on its next column or page. What the
            // subreports printed here counts as that page's, for the column footer printed below
            // them and for the bottom of its column.
            page.ParkedBand = this;
            page.CursorY = std::max(page.CursorY, pageBottom);
            return;
        }
        // Only the first subreport's page has columns to move to; the others would print over
        // what they printed, so with them still running a new page follows.
        if (sp0 && !finished(first0) && !othersPending && sp0->ColumnIndex < sp0->ColumnCount - 1) {
            columnBottom = std::max(columnBottom, sp0->CursorY);
            ++sp0->ColumnIndex;
            sp0->ColumnX += sp0->ColumnWidth + sp0->ColumnGap;
            nextColumn = true;
            fresh = topsFresh;
        } else if (BandType == btPageFooter || SubReportsStandApart()) {
            // A page footer's subreports end with its page, and so do the background's.
            Done = 1;
            for (TnbPage* sp : shown)
                if (sp)
                    DropParkedPlayback(*sp);
        } else if (BandType == btPageHeader || BandType == btColumnHeader) {
            // The next page would begin with this header, and its subreports again. Tried below
            // what precedes it, the header begins the next page instead.
            if (!Engine().TryingHeaderRows)
                page.RefuseHeaderOverflow(this);
            Engine().HeaderRowsOverflow = true;
            Done = 1;
        } else {
            // The column footer of the page left behind prints below what the subreports printed.
            page.CursorY = std::max(page.CursorY, pageBottom);
            page.StartOutputPage();
            pageBottom = -1;
            std::fill(tops.begin(), tops.end(), page.CursorY);
            columnBottom = -1;
            nextColumn = false;
            fresh = true;
            topsFresh = true;
        }
    } while (Done == 0 && !BuildTerminated());
    for (TnbPage* sp : shown)
        if (sp)
            sp->FreeRecording();
    page.CursorY = SubReportY;
    page.ParkedBand = nullptr;
}

bool TnbPage::ReplayRecording()
{
    TnbEngineState& e = Engine();
    while (PlaybackIndex < int32_t(Recording.size())) {
        const TnbRecordedAction action = Recording[size_t(PlaybackIndex)];
        TnbBand& band = *action.Band;
        const bool moves = band.DataSet != nullptr;
        e.ActivePage = this;
        switch (action.Action) {
        case akDraw:
            if (TnbBand* parked = ParkedBand) {
                parked->PlaySubReports();
                if (ParkedBand)
                    return true;
                parked->EndParking();
                PlaybackFresh = false;
                break; // its subreports are printed: the action that parked it is done
            }
            if (DrawRecordedBand(action))
                return true;
            break;
        case akFirst:
            e.ActiveBand = &band;
            if (moves)
                MoveDataSet(&band, dsoFirst, true);
            break;
        case akNext:
        case akMove:
            e.ActiveBand = &band;
            if (moves)
                MoveDataSet(&band, dsoNext, action.Action == akNext);
            break;
        case akFill:
            PrintFillerRows(&band, action.Room);
            break;
        case akGroupBreak:
            e.ActiveBand = &band;
            if (Bands[btMasterData] && moves && !band.DataSet->Eof())
                RestartGroupTotals(action.Level);
            break;
        default: break;
        }
        ++PlaybackIndex;
    }
    return false;
}

bool TnbPage::DrawRecordedBand(const TnbRecordedAction& action)
{
    // The band prints with the numbers it was recorded with; the counters go on from where the
    // recording left them, for the page's next recording.
    TnbBand& band = *action.Band;
    const int32_t lineNo = std::exchange(band.LineNo, action.LineNo);
    const int32_t lineThroughNo = std::exchange(band.LineThroughNo, action.LineThroughNo);
    const int32_t currentNo = std::exchange(CurrentNo, action.CurrentNo);
    auto restore = qScopeGuard([&] {
        band.LineNo = lineNo;
        band.LineThroughNo = lineThroughNo;
        CurrentNo = currentNo;
    });
    return band.Draw();
}

// ---- Cross-table rows ----

void TnbBand::DrawCrossRow()
{
    TnbEngineState& e = Engine();
    // A row takes no height of its own: a trial of a header's subreports has no use for it.
    if (e.CrossRowActive || e.TryingHeaderRows)
        return;
    e.CrossRowActive = true;
    TnbPage& page = *Page;
    const int32_t savedIndex = e.OutputPageIndex;
    auto restore = qScopeGuard([&] {
        e.OutputPageIndex = savedIndex;
        TnbEMFPages& pages = *BuildReport()->EMFPages;
        if (savedIndex >= 0 && savedIndex < pages.Count())
            e.OutputCanvas = pages.Pages(savedIndex).Canvas.get();
        e.CrossRowActive = false;
    });
    page.ColumnNo = 1;
    int32_t x = 0;
    TnbBand* header = page.Bands[btTableHeader];
    TnbBand* data = page.Bands[btTableData];
    TnbBand* footer = page.Bands[btTableFooter];
    if (TnbPage::HasObjects(header)) {
        header->DrawCrossCell(this, header->X);
        x = header->X + header->Width;
    }
    if (TnbPage::HasObjects(data)) {
        if (x == 0)
            x = data->X;
        if (data->DataSet)
            DrawCrossColumns(data, x);
    }
    if (TnbPage::HasObjects(footer)) {
        if (x == 0)
            x = footer->X;
        CrossPageOverflow(footer, x);
        footer->DrawCrossCell(this, x);
    }
}

void TnbBand::DrawCrossColumns(TnbBand* data, int32_t& x)
{
    TnbEngineState& e = Engine();
    TnbPage& page = *Page;
    const TnbBand* master = page.Bands[btMasterData];
    TnbDataset* masterData = master ? master->DataSet : nullptr;
    e.ActiveBand = this;
    page.MoveDataSet(data, dsoFirst, true);
    e.CrossColumn = 1;
    // Without a master list, a row (in a title, say) shows every record of the table.
    auto more = [&] {
        const bool masterEnded = masterData && masterData->Eof();
        return (!data->DataSet->Eof() && !masterEnded) || (masterEnded && data->MaxRecords >= e.CrossColumn);
    };
    while (more()) {
        CrossPageOverflow(data, x);
        data->DrawCrossCell(this, x);
        // The counting pass folds no record in, so it counts here the columns a master data row
        // reaches: a row printed after the data shows as many as in the final pass, and the
        // continuation pages they need are counted too.
        if (e.SuppressDrawing && BandType == btMasterData && masterData && !masterData->Eof())
            data->MaxRecords = std::max(data->MaxRecords, e.CrossColumn);
        x += data->Width;
        ++page.ColumnNo;
        e.ActiveBand = this;
        page.MoveDataSet(data, dsoNext, true);
        if (BuildTerminated())
            break;
        ++e.CrossColumn;
    }
}

void TnbBand::CrossPageOverflow(TnbBand* strip, int32_t& x)
{
    TnbPage& page = *Page;
    if (int64_t(x) + strip->Width <= page.RightX())
        return;
    TnbEngineState& e = Engine();
    TnbReport* report = BuildReport();
    TnbEMFPages& pages = *report->EMFPages;
    x = page.LeftX();
    ++e.OutputPageIndex;
    if (e.OutputPageIndex >= pages.Count()) {
        // A table dataset that never ends would add pages without end.
        page.RefusePageBeyondLimit();
        pages.Add(&page);
        // The continuation page gets its background and page header at the page's top; the
        // row goes on at its own Y.
        const int32_t cursor = page.CursorY;
        page.CursorY = page.TopY();
        page.OutputBand(page.Bands[btBackground]);
        page.OutputBand(page.Bands[btPageHeader]);
        page.CursorY = cursor;
        report->ReportProgress(e.OutputPageIndex);
    } else {
        e.OutputCanvas = pages.Pages(e.OutputPageIndex).Canvas.get();
    }
    TnbBand* header = page.Bands[btTableHeader];
    if (page.RepeatCrossHeader && TnbPage::HasObjects(header)) {
        header->DrawCrossCell(this, page.LeftX());
        x = page.LeftX() + header->Width;
    }
}

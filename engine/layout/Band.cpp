#include "engine/layout/Band.h"

#include "engine/objects/BandView.h"
#include "engine/Constants.h"
#include "engine/data/Dataset.h"
#include "engine/EngineState.h"
#include "engine/expr/Expr.h"
#include "engine/expr/FunctionLibrary.h"
#include "engine/objects/MemoView.h"
#include "engine/template/Page.h"
#include "engine/layout/PageGeneration.h"
#include "engine/Preparation.h"
#include "engine/Report.h"
#include "engine/expr/Resolver.h"
#include "engine/objects/View.h"
#include "platform/core/Exception.h"
#include "platform/core/LikelyCast.h"
#include "platform/data/DataSet.h"

#include <QScopeGuard>

#include <algorithm>
#include <utility>

namespace {

QString MessageOf(const std::exception& error)
{
    if (const auto* e = dynamic_cast<const Exception*>(&error))
        return e->Message();
    return QString::fromUtf8(error.what());
}

void RecordDrawingError(const std::exception& error)
{
    SetPreparationError(QStringLiteral("Errore. ") + MessageOf(error));
}

void FireDrawObject(TnbView* view)
{
    if (TnbReport* report = Engine().ActiveReport)
        report->DoDrawObject(view);
}

void FireDrawedObject(TnbView* view)
{
    if (TnbReport* report = Engine().ActiveReport)
        report->DoDrawedObject(view);
}

// Draws an object where it was placed, between the host's events for it. A host event failing
// for this object names this object, not the one drawn before.
void DrawBetweenEvents(TnbView* view)
{
    TnbEngineState& e = Engine();
    e.ActiveView = view;
    FireDrawObject(view);
    if (e.OutputCanvas)
        view->Draw(*e.OutputCanvas);
    FireDrawedObject(view);
}

// Measuring a band again for the same record and page gives the same heights and leaves the same
// state, unless someone outside can see or answer the measuring: the host's drawing, value,
// function or dataset events, or a function library.
bool MeasureRepeats()
{
    const TnbEngineState& e = Engine();
    if (e.PreparationFailed || FunctionLibraryCount > 0)
        return false;
    for (const TnbReport* report : {e.ActiveReport, e.RunningReport})
        if (report && (report->OnDrawObject || report->OnDrawedObject || report->OnGetValue || report->OnUserFunction ||
                       report->OnDataSetWork))
            return false;
    return true;
}

// The height a band's break test just measured, for the draw that follows on the same record and
// page; no band when that draw must measure again.
const TnbBand* gTestedBand = nullptr;
int32_t gTestedHeight = 0;

// Page footers, backgrounds and the objects of no band keep their own place; every other band
// is placed at the cursor.
bool IsPlacedType(int bandType)
{
    return bandType != btPageFooter && bandType != btBackground && bandType != btNone;
}

// Beyond every page: the sides of a clip that only cuts at the bottom.
constexpr int32_t kFarAway = 100000;

bool IsStripType(int bandType)
{
    return bandType >= btTableHeader && bandType <= btTableFooter;
}

// Whether a text's first line fits a part that leaves it height, once cut to whole lines.
bool OneLineFits(const TnbCustomMemoView& memo, int32_t height)
{
    int32_t removed = 0;
    return CutToWholeLines(height, memo.GetLineHeight(), memo.GapY, removed) >= memo.GetLineHeight();
}

} // namespace

bool IsFurnitureType(int bandType)
{
    return bandType == btPageHeader || bandType == btPageFooter || bandType == btBackground ||
           bandType == btColumnHeader || bandType == btColumnFooter || bandType == btNone;
}

TnbTotalsBeforePendingRecord::TnbTotalsBeforePendingRecord(TnbBand* band) : FBand(band && band->RecordPending ? band : nullptr)
{
    if (FBand)
        FBand->SwapPendingTotals();
}

TnbTotalsBeforePendingRecord::~TnbTotalsBeforePendingRecord()
{
    if (FBand)
        FBand->SwapPendingTotals();
}

void TnbBand::KeepTotalsBeforeRecord()
{
    FTotalsBefore.resize(size_t(Aggregates.Count()));
    for (int i = 0; i < Aggregates.Count(); ++i)
        FTotalsBefore[size_t(i)] = Aggregates[i].Value;
    FRecordsBefore = RecordsAggregated;
    RecordPending = true;
}

void TnbBand::SwapPendingTotals()
{
    for (int i = 0; i < Aggregates.Count() && size_t(i) < FTotalsBefore.size(); ++i)
        std::swap(Aggregates[i].Value, FTotalsBefore[size_t(i)]);
    std::swap(RecordsAggregated, FRecordsBefore);
}

int32_t CutToWholeLines(int32_t height, int32_t lineHeight, int32_t gapY, int32_t& removed)
{
    if (lineHeight <= 0) {
        removed = 0;
        return height;
    }
    // As many whole lines as fit between the two gaps: a gap wider than a line takes off more
    // than the one line a thin frame ever needs.
    const int64_t frame = 2 * int64_t(gapY) + 1;
    const int64_t room = int64_t(height) - frame;
    const int64_t lines = room >= 0 ? room / lineHeight : -1;
    const int32_t cut = lines >= 1 ? int32_t(lines * lineHeight + frame) : 0;
    removed = int32_t(std::clamp<int64_t>(int64_t(height) - cut + 1, INT32_MIN, INT32_MAX));
    return cut;
}

TnbBand::TnbBand(int bandType, TnbPage* page) : Page(page), BandType(uint8_t(bandType)), ChainTail(this) {}

TnbBand::~TnbBand()
{
    // The chain goes from its tail back to its head.
    std::vector<TnbBand*> rest;
    for (TnbBand* b = Next; b; b = b->Next)
        rest.push_back(b);
    Next = nullptr;
    for (auto it = rest.rbegin(); it != rest.rend(); ++it) {
        (*it)->Next = nullptr;
        delete *it;
    }
    try {
        ReleaseDataSet();
    } catch (...) {
        // A host's handler failing while the build ends cannot stop a band from going.
    }
}

QString TnbBand::BandAndPageLines() const
{
    return QStringLiteral("\nBanda: ") + BandTypeName(BandType) + QStringLiteral("\nPagina: ")
        + QString::number(Engine().DesignPageNo);
}

void TnbBand::BindDataSet(const QString& name)
{
    if (BandType == btGroupHeader || name.isEmpty())
        return;
    TnbEngineState& e = Engine();
    TnbReport* report = e.ActiveReport;
    TnbDataset* dataSet = nullptr;
    if (report && report->Owner()) {
        if (TComponent* component = report->Owner()->FindComponent(name)) {
            dataSet = dynamic_cast<TnbDataset*>(component);
            if (!dataSet)
                throw EInvalidCast(
                    QStringLiteral("Typecast non valido: il componente \"%1\" (%2) non è un nbDataset\n"
                                   "La banda cerca il suo dataset prima tra i componenti di \"%3\": dare al dataset "
                                   "del report un nome che nessuno di essi ha (per esempio \"ds%1\"), anche nella banda")
                        .arg(component->Name(), component->ClassName(), report->Owner()->Name())
                    + BandAndPageLines());
        }
    }
    if (!dataSet && report) {
        const int index = report->Datasets.IndexOf(name);
        if (index >= 0)
            dataSet = static_cast<TnbDataset*>(report->Datasets.Objects(index));
    }
    if (!dataSet) {
        SetPreparationError(QStringLiteral("Non è stato trovato il nbDataset: ") + name);
        return;
    }
    auto* dbDataSet = dynamic_cast<TnbDBDataSet*>(dataSet);
    if (dbDataSet && report)
        dbDataSet->DisableControlsDuringRun = report->DisableDataSetControls ? 1 : 0;
    try {
        dataSet->BeginRun();
    } catch (const EAbort&) {
        throw;
    } catch (const Exception& error) {
        // Thrown before any band prints, the error would name no band.
        throw Exception(error.Message() + BandAndPageLines());
    }
    if (dbDataSet && !dbDataSet->ErrorText.isEmpty()) {
        e.ActiveView = nullptr;
        SetPreparationError(dbDataSet->ErrorText);
        return;
    }
    DataSet = dataSet;
    NotifyDataSetWork(this, dsoBeginRun);
}

void TnbBand::ReleaseDataSet()
{
    if (!DataSet)
        return;
    auto forget = qScopeGuard([this] { DataSet = nullptr; });
    DataSet->EndRun();
    NotifyDataSetWork(this, dsoEndRun);
}

void TnbBand::NoteListPlaced()
{
    // The page and column footers from here on total this list.
    if (BandType == btMasterData && DataSet)
        Page->PrintedList = this;
}

bool TnbBand::HasSharedObjects() const
{
    for (const TnbView* view : Objects)
        if (view->ParentBand != this && view->ParentBand && IsStripType(view->ParentBand->BandType))
            return true;
    return false;
}

TnbBand* TnbBand::DataBandOfFooter() const
{
    switch (BandType) {
    case btGroupFooter: return ListBand ? ListBand : Page->Bands[btMasterData];
    case btMasterFooter:
    case btDetailFooter:
    case btSubDetailFooter: return ListBand ? ListBand : Page->Bands[size_t(BandType - 1)];
    default: return nullptr;
    }
}

bool TnbBand::StandsPastLastRecord() const
{
    if (!DataSet->Eof())
        return true;
    // At its end the run stands on its last record, unless what ended it (a range, a filter,
    // the host) had already moved the table on to a record the run never reached.
    const auto* db = dynamic_cast<const TnbDBDataSet*>(DataSet);
    const TDataSet* table = db ? db->AssignedDataSet() : nullptr;
    return table && LastRecNo >= 1 && table->RecNo() != LastRecNo;
}

TnbBand* TnbBand::StepBackFooterData()
{
    TnbBand* data = DataBandOfFooter();
    if (!data || !data->DataSet || !data->StandsPastLastRecord())
        return nullptr;
    data->DataSet->Prior();
    NotifyDataSetWork(data, dsoPrior);
    return data;
}

void TnbBand::StepForwardFooterData(TnbBand* stepped)
{
    if (!stepped || !stepped->DataSet)
        return;
    stepped->DataSet->Next();
    NotifyDataSetWork(stepped, dsoNext);
}

bool TnbBand::TakesRequestedPage() const
{
    return Page->NewPageRequested() && !Objects.empty() && !FillerMode && !(View && View->Visible == 0) &&
           !IsFurnitureType(BandType) && !Page->IsSubReportPage;
}

bool TnbBand::Draw()
{
    gTestedBand = nullptr;
    // Filler rows above it are there to stay.
    if (!FillerMode && !Objects.empty())
        Page->PaintKeptFillerRows();
    const bool events = View && !Objects.empty();
    // A new page asked for after an earlier band is complete before this band's events fire; a
    // footer's page footers then see the record the footer shows, as at any break it causes.
    TnbBand* stepped = nullptr;
    if (TakesRequestedPage()) {
        stepped = StepBackFooterData();
        Page->StartRequestedPage();
    }
    if (events)
        FireDrawObject(View);
    bool answer = false;
    if (View && View->Visible == 0) {
        // Hidden, also by the host in OnDrawObject: nothing printed, the cursor stays.
    } else if (FillerMode) {
        PaintFillerRow();
        answer = true;
    } else {
        answer = PrintAtCursor(stepped);
    }
    if (answer && Done == 0 && Page->ParkedBand == this) {
        // Its subreports go on on the next column or page, still over the record the band shows:
        // a footer's over its own group.
        FSteppedWhileParked = stepped;
    } else {
        StepForwardFooterData(stepped);
    }
    if (events)
        FireDrawedObject(View);
    return answer;
}

void TnbBand::EndParking()
{
    StepForwardFooterData(std::exchange(FSteppedWhileParked, nullptr));
}

bool TnbBand::PrintAtCursor(TnbBand*& stepped)
{
    if (BandType == btColumnHeader)
        Page->ColumnTopY = Page->CursorY;
    if (BandType == btColumnFooter)
        Page->ColumnFooterPrinted = true;
    if (BandType == btPageFooter)
        Y = Page->BottomLimitY;
    if (Objects.empty())
        return false;
    // Footers show the last record of the data they close.
    if (!stepped)
        stepped = StepBackFooterData();
    bool broke = false;
    if (!TestRoom(broke))
        return true;
    Page->PlaybackFresh = false;
    Done = 1;
    if (IsDataBand() && Next && !Next->DataSet) {
        for (TnbBand* b = this; b; b = b->Next)
            b->PlaceAndDraw();
    } else {
        PlaceAndDraw();
        gTestedBand = nullptr;
        // A forced new page follows the band: it starts when something prints after it.
        if (!IsDataBand() && BandType != btGroupHeader && NewPage)
            Page->RequestNewPage();
    }
    return broke || Done == 0;
}

bool TnbBand::TestRoom(bool& broke)
{
    // The column footer's room is kept free below every other band, so it is never tested itself.
    const bool tested = IsPlacedType(BandType) && BandType != btColumnFooter && !MaySplit;
    if (!tested)
        return true;
    if (Page->IsSubReportPage) {
        // The playback moves on, not the page; the room of a column footer counts too. At the
        // top of a fresh column or page asking again would never end: the band prints there,
        // cut at the page's bottom.
        const bool movesOn = !Page->PlaybackFresh && FitOrBreak(Page->CursorY, BreakTestHeight(), true);
        gTestedBand = nullptr; // a playback page measures again
        return !movesOn;
    }
    if (Page->CursorY + BreakTestHeight() > Page->BottomLimitY) {
        broke = true;
        gTestedBand = nullptr; // measured for the page it does not fit on
        FitOrBreak(0, 10000, false);
    }
    return true;
}

void TnbBand::PaintFillerRow()
{
    // Filler rows stand where the band's rows print: a subreport page's column begins where its
    // subreport object stands, in whatever column of the page that holds it.
    const int32_t dx = Page->ColumnX - Page->LeftX();
    const int32_t dy = Page->CursorY;
    if (Page->KeepsFillerRows())
        Page->KeepFillerRow(this, dx, dy);
    else
        PaintFillerAt(dx, dy);
    Page->CursorY += Height;
    Page->ColumnHasContent = true;
}

void TnbBand::PaintFillerAt(int32_t dx, int32_t dy)
{
    TnbEngineState& e = Engine();
    for (TnbView* view : Objects) {
        // The cells a cross table shares with the band belong to the table's rows, which stand
        // only beside the list's records: an empty row has none.
        if (view->ParentBand != this)
            continue;
        view->X += dx;
        view->Y += dy;
        view->DY = view->DesignDY;
        if (e.OutputCanvas) {
            // The object's canvas of an earlier draw may belong to a page already completed.
            view->Canvas = e.OutputCanvas;
            view->PaintBackground();
            view->PaintFrame();
        }
        view->X -= dx;
        view->Y -= dy;
    }
}

int32_t TnbBand::BreakTestHeight()
{
    if (IsDataBand() && Next && !Next->DataSet) {
        int32_t sum = 0;
        for (TnbBand* b = this; b; b = b->Next)
            sum += b->CalcStretchedHeight();
        return sum;
    }
    if (!Stretched)
        return Height;
    const int32_t height = CalcStretchedHeight();
    gTestedBand = !MaySplit && MeasureRepeats() ? this : nullptr;
    gTestedHeight = height;
    return height;
}

void TnbBand::MoveOnUntilFits(int32_t height)
{
    TnbPage& page = *Page;
    // A break may land in a column that begins below a title, no roomier than the one left: the
    // band moves on from there too, to the top of a page at the latest.
    for (int32_t moves = 0; FitOrBreak(Y, height, false) && moves < page.ColumnCount; ++moves) {
        Y = page.CursorY;
        if (page.IsSubReportPage || page.ColumnIsFresh())
            break;
    }
    Y = page.CursorY;
}

bool TnbBand::FitOrBreak(int32_t y, int32_t height, bool onlyTest)
{
    TnbPage& page = *Page;
    if (int64_t(y) + page.ColumnFooterReserve() + height <= page.BottomLimitY)
        return false;
    // A subreport page's playback moves to the next column or page itself, and a trial of a
    // header's rows begins none.
    if (onlyTest || page.IsSubReportPage || Engine().TryingHeaderRows)
        return true;
    // What does not fit a column holding nothing but furniture at the top of its page fits no
    // later one either: it prints here, cut at the column's end.
    if (page.ColumnIsFresh())
        return true;
    page.PaintKeptFillerRows();
    // The later columns of a page begin where this empty one does, below a title or an earlier
    // design page: only a new page has more room. Nor does a column below them whose header
    // would not fit there: the page the header begins has.
    if (page.ColumnIndex < page.ColumnCount - 1 && page.ColumnHasContent && page.NextColumnHoldsItsHeader()) {
        if (!page.ColumnFooterPrinted) {
            TnbTotalsBeforePendingRecord totals(page.FooterTotalsList());
            page.OutputBand(page.Bands[btColumnFooter]);
        }
        ++page.ColumnIndex;
        page.ColumnX += page.ColumnWidth + page.ColumnGap;
        page.CursorY = page.ColumnTopY;
        page.StartColumn();
        page.PrintColumnHeader();
    } else {
        page.StartOutputPage();
    }
    return true;
}

int32_t TnbBand::CalcStretchedHeight()
{
    TnbEngineState& e = Engine();
    e.ActiveBand = this;
    e.ActivePage = Page;
    e.StretchBottom = Height;
    const bool heightsOnly = e.MeasuringHeightsOnly;
    auto restore = qScopeGuard([&] { e.MeasuringHeightsOnly = heightsOnly; });
    // The counting pass paints nothing; a band that may split counts its text lines, though.
    e.MeasuringHeightsOnly = e.SuppressDrawing && !MaySplit && MeasureRepeats();
    for (TnbView* view : Objects) {
        if (view->ParentBand != this || view->ObjectType != otMemo)
            continue;
        auto* memo = LikelyCast<TnbCustomMemoView, TnbMemoView>(view);
        if (!memo)
            continue;
        memo->DrawMode = dmMeasure;
        try {
            DrawBetweenEvents(memo);
        } catch (const std::exception& error) {
            RecordDrawingError(error);
        }
        e.StretchBottom = std::max(e.StretchBottom, memo->Y + memo->DY);
    }
    // A text of fields left its last field for the value: read while the record is the same.
    if (e.LastMemoField)
        ReadLastMemoValue();
    return e.StretchBottom;
}

void TnbBand::ShiftStretchedObjects(int32_t& bottom)
{
    // Worked out from the design places, top first, so that an object under a grown text that
    // was itself pushed follows it; texts side by side above an object do not add up their growth.
    // Runs for every record: the scratch lists are the band's, so nothing is allocated once they
    // have grown to the band's object count.
    std::vector<TShiftEntry>& order = FShiftOrder;
    order.clear();
    for (TnbView* view : Objects) {
        const auto* memo = LikelyCast<const TnbCustomMemoView, const TnbMemoView>(view);
        // Kept stable by hand: objects of one Y stay in object order.
        TShiftEntry entry{view, memo && memo->IsStretched(), false, 0};
        auto at = order.end();
        while (at != order.begin() && (at - 1)->View->Y > view->Y)
            --at;
        order.insert(at, entry);
    }
    // Only a growing object pushes: each object looks at the growing ones before it.
    std::vector<size_t>& growers = FShiftGrowers;
    growers.clear();
    for (size_t i = 0; i < order.size(); ++i) {
        TShiftEntry& r = order[i];
        for (const size_t j : growers) {
            const TShiftEntry& q = order[j];
            if (!(q.View->Y + q.View->DesignDY < r.View->Y))
                continue;
            if (r.View->X > q.View->X + q.View->DX || q.View->X > r.View->X + r.View->DesignDX)
                continue; // no horizontal overlap
            const int32_t amount = q.Push + (q.View->DY - q.View->DesignDY);
            r.Push = r.Pushed ? std::max(r.Push, amount) : amount;
            r.Pushed = true;
        }
        if (r.Grows)
            growers.push_back(i);
    }
    for (const TShiftEntry& entry : order) {
        if (!entry.Pushed)
            continue;
        TnbView* r = entry.View;
        if (r->PendingY == -1)
            r->PendingY = r->Y;
        r->Y += entry.Push;
        bottom = std::max(bottom, r->Y + r->DY);
    }
}

void TnbBand::RestorePendingY()
{
    for (TnbView* view : Objects)
        if (view->PendingY != -1) {
            view->Y = view->PendingY;
            view->PendingY = -1;
        }
}

bool TnbBand::DrawObjects(uint8_t drawMode)
{
    for (size_t i = 0; i < Objects.size(); ++i) {
        if (Objects[i]->ObjectType == otSubReport) {
            RunSubReports(i);
            return true;
        }
        DrawObject(Objects[i], drawMode);
        if (BuildTerminated())
            break;
    }
    return false;
}

void TnbBand::DrawObject(TnbView* view, uint8_t drawMode)
{
    TnbEngineState& e = Engine();
    if (e.PreparationFailed)
        return;
    e.ActivePage = Page;
    e.ActiveBand = this;
    // Subreport objects are played, never drawn, during a build.
    if (view->ParentBand != this || view->ObjectType == otSubReport || !e.OutputCanvas)
        return;
    // The counting pass paints nothing; a text painted in parts still moves on to its next line
    // there, so that it counts the pages the final pass prints.
    const bool counting = e.SuppressDrawing;
    if (counting && (drawMode != dmPaintPart || view->ObjectType != otMemo))
        return;
    if (FCutRoom >= 0 && BandType != btNone) {
        if (view->Y >= FCutRoom)
            return; // wholly below the column's end
        if (int64_t(view->Y) + view->DY > FCutRoom) {
            DrawObjectCut(view, drawMode);
            return;
        }
    }
    const int32_t savedX = view->X;
    const int32_t savedY = view->Y;
    auto restore = qScopeGuard([&] {
        view->X = savedX;
        view->Y = savedY;
    });
    try {
        if (BandType != btNone) {
            view->X += Page->ColumnX - Page->LeftX();
            view->Y += Y;
        }
        if (view->ObjectType == otMemo)
            if (auto* memo = LikelyCast<TnbCustomMemoView, TnbMemoView>(view))
                memo->DrawMode = drawMode;
        if (counting) {
            // Nothing is painted, so the host sees no paint.
            e.ActiveView = view;
            view->Draw(*e.OutputCanvas);
        } else {
            DrawBetweenEvents(view);
        }
    } catch (const std::exception& error) {
        RecordDrawingError(error);
    }
}

void TnbBand::DrawCrossCell(TnbBand* row, int32_t x)
{
    TnbEngineState& e = Engine();
    if (e.PreparationFailed || e.SuppressDrawing || !e.OutputCanvas)
        return;
    e.ActivePage = Page;
    e.ActiveBand = row;
    for (TnbView* view : Objects) {
        if (std::find(row->Objects.begin(), row->Objects.end(), view) == row->Objects.end())
            continue;
        const int32_t savedX = view->X;
        const int32_t savedY = view->Y;
        auto restore = qScopeGuard([&] {
            view->X = savedX;
            view->Y = savedY;
            view->ParentBand = this;
        });
        try {
            view->X += x;
            view->Y += row->Y;
            view->ParentBand = row;
            if (auto* memo = dynamic_cast<TnbCustomMemoView*>(view))
                memo->DrawMode = dmDraw;
            DrawBetweenEvents(view);
        } catch (const std::exception& error) {
            RecordDrawingError(error);
            return;
        }
    }
}

void TnbBand::DrawObjectCut(TnbView* view, uint8_t drawMode)
{
    TCanvas& canvas = *Engine().OutputCanvas;
    const int32_t room = FCutRoom;
    const int32_t savedDY = view->DY;
    canvas.SaveDC();
    auto restore = qScopeGuard([&] {
        canvas.RestoreDC(-1);
        view->DY = savedDY;
        FCutRoom = room;
    });
    canvas.IntersectClipRect(-kFarAway, -kFarAway, kFarAway, Y + room);
    // A text object paints only the lines that fit; anything else is clipped.
    if (view->ObjectType == otMemo)
        view->DY = room - view->Y;
    FCutRoom = -1;
    DrawObject(view, drawMode);
}

void TnbBand::PlaceAndDraw()
{
    if (Objects.empty())
        return;
    TnbPage& page = *Page;
    const int32_t savedY = Y;
    auto restore = qScopeGuard([&] {
        Y = savedY;
        FCutRoom = -1;
        if (Stretched)
            RestorePendingY();
    });
    const bool placed = IsPlacedType(BandType);
    // The column footer's room was kept free by every band above it.
    const bool tested = placed && BandType != btColumnFooter;
    if (placed)
        Y = page.CursorY;
    const int32_t h = MeasureForPrint();
    if (MaySplit) {
        SplitBand(dmPaint);
        return;
    }
    if (tested)
        MoveOnUntilFits(h);
    RecordPending = false;
    NoteListPlaced();
    // Still too tall where nothing else stands: printed here, cut at the column's end.
    const int32_t room = page.BottomLimitY - page.ColumnFooterReserve() - Y;
    const bool cut = tested && h > room;
    if (cut)
        FCutRoom = std::max(0, room);
    // A band cut to nothing (the furniture took the whole column) leaves the column as it was.
    if (!IsFurnitureType(BandType) && !(cut && FCutRoom == 0))
        page.ColumnHasContent = true;
    const bool tookOver = DrawObjects(Stretched ? dmPaint : dmDraw);
    if (HasSharedObjects())
        DrawCrossRow();
    if (placed && !tookOver)
        page.CursorY += cut ? FCutRoom : h;
    else if (placed)
        KeepBelowOwnObjects(Y + (cut ? FCutRoom : h));
}

int32_t TnbBand::MeasureForPrint()
{
    if (Stretched) {
        // The break test measured this record on this page already.
        int32_t h = gTestedBand == this ? gTestedHeight : CalcStretchedHeight();
        gTestedBand = nullptr;
        for (TnbView* view : Objects)
            view->PendingY = -1;
        ShiftStretchedObjects(h);
        StretchedHeight = h;
        return h;
    }
    if (MaySplit)
        StretchedHeight = CalcStretchedHeight();
    return Height;
}

void TnbBand::SplitBand(uint8_t drawMode)
{
    TnbPage& page = *Page;
    MoveOnWhenFirstPartEmpty();
    for (TnbView* view : Objects) {
        view->Selected = 1;
        view->SplitRect = QRect(view->X, view->Y, view->DX, view->DY);
    }
    auto restore = qScopeGuard([this] {
        for (TnbView* view : Objects) {
            view->X = view->SplitRect.x();
            view->Y = view->SplitRect.y();
            view->DX = view->SplitRect.width();
            view->DY = view->SplitRect.height();
            view->Selected = 0;
        }
    });
    // The empty space below the band's objects belongs to the band, wherever its parts fall.
    FSplitEnd = StretchedHeight;
    // The record prints from here on: the footers of a page its parts leave count it.
    RecordPending = false;
    NoteListPlaced();
    // The band's cross-table row prints with its first part; its subreports take over from
    // the part that holds them.
    bool tookOver = false;
    int32_t partY = Y;
    if (!FitOrBreak(Y, StretchedHeight, true)) {
        page.ColumnHasContent = true;
        if (HasSharedObjects())
            DrawCrossRow();
        tookOver = DrawObjects(drawMode);
    } else {
        tookOver = DrawSplitParts(drawMode, partY);
    }
    if (tookOver)
        KeepBelowOwnObjects(partY + StretchedHeight);
    else
        page.CursorY += StretchedHeight;
}

int32_t TnbBand::SplitRoom() const
{
    // A band placed below the room's end starts with an empty part.
    return std::max(0, Page->BottomLimitY - Page->ColumnFooterReserve() - Y - 2);
}

void TnbBand::MoveOnWhenFirstPartEmpty()
{
    TnbPage& page = *Page;
    // A fresh column is the best place the band gets. Where nothing of the band would print, it
    // starts on the next column, as a band that may not split, and keeps its own spacing there,
    // its cross-table cells with it; a column below a title may hold no more, and the band moves
    // on from there too.
    for (int32_t moves = 0; moves <= page.ColumnCount; ++moves) {
        if (page.ColumnIsFresh() || !FitOrBreak(Y, StretchedHeight, true) || FirstPartPrints(SplitRoom()))
            return;
        FitOrBreak(Y, 10000, false);
        Y = page.CursorY;
        // Its texts show the page and column it prints on (PAGE#), not the one it left.
        if (Stretched)
            RestorePendingY();
        MeasureForPrint();
    }
}

bool TnbBand::FirstPartPrints(int32_t room) const
{
    for (const TnbView* view : Objects) {
        // Cross-table cells print with the band's first part wherever it falls: they alone are
        // no part of the record there.
        const int32_t d = view->Y;
        if (d < 0 || d >= room || view->ParentBand != this)
            continue;
        if (view->ObjectType == otSubReport || int64_t(d) + view->DY < room)
            return true;
        const auto* memo =
            view->ObjectType == otMemo ? LikelyCast<const TnbCustomMemoView, const TnbMemoView>(view) : nullptr;
        if (memo && OneLineFits(*memo, room - d + 1))
            return true;
    }
    return false;
}

bool TnbBand::DrawSplitParts(uint8_t drawMode, int32_t& partY)
{
    TnbPage& page = *Page;
    for (bool firstPart = true;; firstPart = false) {
        if (firstPart && HasSharedObjects())
            DrawCrossRow();
        partY = Y;
        FSplitPlayed = false;
        TSplitPart part{.Room = SplitRoom(), .DrawMode = drawMode, .Fresh = page.ColumnIsFresh()};
        DrawSplitPart(part);
        if (!part.Drew && part.Fresh && (part.Room == 0 || !AnyObjectBelow(part.Room)))
            DrawWhatIsLeftCut(part);
        if (part.Drew)
            page.ColumnHasContent = true;
        const bool stop = BuildTerminated() || Engine().PreparationFailed;
        if (!stop && AnyObjectLeft() && SubReportsLeftPrintNothing())
            for (TnbView* view : Objects)
                view->Selected = 0;
        if (!AnyObjectLeft() || stop) {
            StretchedHeight = LastPartHeight(part);
            return FSplitPlayed;
        }
        StartNextPart(part);
    }
}

bool TnbBand::AnyObjectLeft() const
{
    return std::any_of(Objects.begin(), Objects.end(), [](const TnbView* view) { return view->Selected; });
}

int32_t TnbBand::LastPartHeight(const TSplitPart& part) const
{
    const int32_t height = std::max(part.Bottom, FSplitEnd + part.Push);
    // A band whose objects fit but whose empty space does not ends its column there.
    const int32_t columnLeft = Page->BottomLimitY - Page->ColumnFooterReserve() - Y;
    return height <= columnLeft ? height : std::max(part.Bottom, columnLeft);
}

void TnbBand::StartNextPart(const TSplitPart& part)
{
    TnbPage& page = *Page;
    for (TnbView* view : Objects)
        view->Y -= part.Room;
    FSplitEnd += part.Push - part.Room;
    // The part fills its column: the column footer takes the room kept for it, below the part.
    if (page.ColumnHasContent && !FSplitPlayed)
        page.CursorY = std::max(page.CursorY, page.BottomLimitY - page.ColumnFooterReserve());
    FitOrBreak(Y, 10000, false);
    Y = page.CursorY;
}

void TnbBand::DrawWhatIsLeftCut(TSplitPart& part)
{
    // A column holding nothing else has no room at all, or printed nothing while no object
    // waits below the part: the parts would never move on. What is left is printed cut at its
    // end, and the band ends. (A part that printed nothing above objects further down moves
    // them up by the room.)
    FCutRoom = part.Room;
    for (TnbView* view : Objects)
        if (view->Selected) {
            DrawObject(view, part.DrawMode);
            view->Selected = 0;
        }
    FCutRoom = -1;
    part.Bottom = part.Room;
    part.Drew = true;
}

bool TnbBand::AnyObjectBelow(int32_t room) const
{
    return std::any_of(Objects.begin(), Objects.end(), [room](const TnbView* view) {
        return view->Selected && view->Y >= room;
    });
}

void TnbBand::DrawSplitPart(TSplitPart& part)
{
    FPartPushOf.assign(Objects.size(), 0);
    for (size_t i = 0; i < Objects.size(); ++i) {
        TnbView* view = Objects[i];
        if (!view->Selected)
            continue;
        const int32_t d = view->Y;
        if (view->ObjectType == otSubReport) {
            // Subreport objects come last and play side by side, once: in the part that holds
            // the lowest of their places.
            if (AllSubReportsReached(i, part.Room)) {
                StartSubReportsInPart(i);
                FSplitPlayed = true;
                part.Drew = true;
            }
            return;
        }
        auto* memo = view->ObjectType == otMemo ? LikelyCast<TnbCustomMemoView, TnbMemoView>(view) : nullptr;
        if (d >= 0 && d < part.Room)
            DrawStartingObject(view, memo, part);
        else if (d < 0)
            DrawContinuingText(view, memo, part);
        // Any other object lies beyond the room and waits.
    }
}

bool TnbBand::AllSubReportsReached(size_t first, int32_t room) const
{
    for (size_t j = first; j < Objects.size(); ++j)
        if (Objects[j]->ObjectType == otSubReport && Objects[j]->Selected && Objects[j]->Y >= room)
            return false;
    return true;
}

void TnbBand::StartSubReportsInPart(size_t first)
{
    // One pushed below a text that ran on over earlier parts is reached last; those whose place
    // lay in an earlier part start at this part's top, beside it.
    for (size_t j = first; j < Objects.size(); ++j)
        if (Objects[j]->ObjectType == otSubReport)
            Objects[j]->Y = std::max(0, Objects[j]->Y);
    RunSubReports(first);
    for (size_t j = first; j < Objects.size(); ++j)
        Objects[j]->Selected = 0;
}

void TnbBand::FinishSplitObject(TnbView* view, int32_t bottom, TSplitPart& part)
{
    part.Bottom = std::max(part.Bottom, bottom);
    part.Drew = true;
    view->Selected = 0;
}

void TnbBand::PushObjectsBelow(const TnbView* q, int32_t amount, TSplitPart& part)
{
    // Objects under two texts cut side by side follow the one that moves on furthest.
    const int64_t bottom = int64_t(q->Y) + q->DY;
    for (size_t j = 0; j < Objects.size(); ++j) {
        TnbView* r = Objects[j];
        if (r == q || bottom >= r->Y || q->X > r->X + r->DX || r->X > q->X + q->DX)
            continue;
        if (amount > FPartPushOf[j]) {
            r->Y += amount - FPartPushOf[j];
            FPartPushOf[j] = amount;
        }
    }
    part.Push = std::max(part.Push, amount);
}

void TnbBand::DrawStartingObject(TnbView* view, TnbCustomMemoView* memo, TSplitPart& part)
{
    const int32_t d = view->Y;
    if (int64_t(d) + view->DY < part.Room) {
        DrawObject(view, part.DrawMode);
        FinishSplitObject(view, d + view->DY, part);
        return;
    }
    if (memo && OneLineFits(*memo, part.Room - d + 1)) {
        CutStartingText(view, memo, part);
        return;
    }
    if (part.Fresh && d == 0) {
        // At the very top of a column that holds nothing else it would fit no later one
        // either: it is printed where it stands, cut at the column's end.
        DrawCutAtPartEnd(view, memo, part);
        return;
    }
    // Not one line of it fits: it starts the next part, and what lies below it follows.
    PushObjectsBelow(view, part.Room - d, part);
    view->Y = part.Room;
}

void TnbBand::DrawCutAtPartEnd(TnbView* view, TnbCustomMemoView* memo, TSplitPart& part)
{
    FCutRoom = part.Room;
    if (memo) {
        memo->FirstLine = 0;
        DrawObject(view, dmPaintPart);
    } else {
        DrawObject(view, part.DrawMode);
    }
    FCutRoom = -1;
    FinishSplitObject(view, std::min(part.Room, view->Y + view->DY), part);
}

void TnbBand::CutStartingText(TnbView* view, TnbCustomMemoView* memo, TSplitPart& part)
{
    const int32_t savedDY = view->DY;
    int32_t removed = 0;
    view->DY = CutToWholeLines(part.Room - view->Y + 1, memo->GetLineHeight(), view->GapY, removed);
    memo->FirstLine = 0;
    DrawObject(view, dmPaintPart);
    part.Drew = true;
    const int32_t paintedBottom = view->Y + view->DY;
    view->DY = savedDY;
    MoveRestOfText(view, memo, view->Y, 0, paintedBottom, part);
}

void TnbBand::MoveRestOfText(TnbView* view, TnbCustomMemoView* memo, int32_t top, int first, int32_t paintedBottom,
                             TSplitPart& part)
{
    // A paint that stops before the last line leaves FirstLine on the first line it did not paint.
    if (memo->FirstLine <= first) {
        FinishSplitObject(view, paintedBottom, part);
        return;
    }
    // The next line starts the next part: the text and what lies below it move on by as much as
    // that line moves, so that they keep the distance they have on one page.
    const int32_t shift = part.Room - top - (memo->FirstLine - first) * memo->GetLineHeight();
    PushObjectsBelow(view, shift, part);
    view->DY += shift;
}

void TnbBand::DrawContinuingText(TnbView* view, TnbCustomMemoView* memo, TSplitPart& part)
{
    const int32_t d = view->Y;
    if (int64_t(d) + view->DY < 0 || !memo) {
        // Wholly above this part: what it had to print went out with the parts before.
        view->Selected = 0;
        return;
    }
    if (int64_t(d) + view->DY < part.Room) {
        DrawRestOfText(view, memo, part);
        return;
    }
    const int32_t savedY = view->Y;
    const int32_t savedDY = view->DY;
    int32_t removed = 0;
    view->Y = 0;
    view->DY = CutToWholeLines(part.Room, memo->GetLineHeight(), view->GapY, removed);
    if (view->DY < memo->GetLineHeight() && part.Fresh) {
        // A whole part cannot hold one of its lines: the rest is painted here, cut.
        view->DY = savedDY + savedY;
        FCutRoom = part.Room;
        DrawObject(view, dmPaintPart);
        FCutRoom = -1;
        const int32_t bottom = std::min(part.Room, view->DY);
        view->Y = savedY;
        view->DY = savedDY;
        FinishSplitObject(view, bottom, part);
        return;
    }
    const int first = memo->FirstLine;
    // Not one line fits a part below other content: the rest waits for the next part.
    if (view->DY > 0) {
        DrawObject(view, dmPaintPart);
        part.Drew = true;
    }
    const int32_t paintedBottom = view->DY;
    view->Y = savedY;
    view->DY = savedDY;
    if (paintedBottom > 0) {
        MoveRestOfText(view, memo, 0, first, paintedBottom, part);
        return;
    }
    PushObjectsBelow(view, part.Room, part);
    view->DY += part.Room;
}

void TnbBand::DrawRestOfText(TnbView* view, TnbCustomMemoView* memo, TSplitPart& part)
{
    // The rest ends in this part; a rest no taller than half a line holds no line to paint.
    const int32_t lineHeight = memo->GetLineHeight();
    const int32_t savedY = view->Y;
    const int32_t savedDY = view->DY;
    view->DY = view->DY + view->Y;
    view->Y = 0;
    if (view->DY > lineHeight / 2) {
        view->DY = (memo->DisplayLines.Count() - memo->FirstLine) * lineHeight + 2 * view->GapY + 1;
        DrawObject(view, dmPaintPart);
        part.Bottom = std::max(part.Bottom, view->Y + view->DY);
        part.Drew = true;
    }
    view->Y = savedY;
    view->DY = savedDY;
    view->Selected = 0;
}

void TnbBand::InitGroup()
{
    TnbEngineState& e = Engine();
    e.ActiveBand = this;
    e.ActivePage = Page;
    for (TnbBand* header = this; header; header = header->Next) {
        // Bare field names in a group condition are the master data's, whatever was drawn last.
        TnbView* savedView = e.ActiveView;
        if (header->View) {
            header->View->BandKind = btGroupHeader;
            e.ActiveView = header->View;
        }
        try {
            // A blank condition never breaks; it is no expression to evaluate either.
            Variant value = Variant::Null();
            if (!header->GroupCondition.trimmed().isEmpty())
                EvaluateExpression(header->GroupCondition, value);
            header->GroupValue = value;
        } catch (const std::exception& error) {
            RecordDrawingError(error);
        }
        e.ActiveView = savedView;
    }
}

void TnbBand::UpdateGroupFooter()
{
    TnbEngineState& e = Engine();
    e.ActiveBand = this;
    e.ActivePage = Page;
    // The footer expands its texts again when it prints, so the texts of every record are only
    // seen by the host's handlers; without any, the values are evaluated and not formatted.
    const bool formatted = !MeasureRepeats();
    // A text showing only totals cannot fail or call out on a later record when it did not on
    // the first: its evaluation is then repeated by what it leaves behind, the totals it read
    // (which in the counting pass never move). Cross-table columns move on in ways of their own,
    // so their pages are left out.
    const TnbBand* table = Page->Bands[btTableData];
    const bool keptTotals = !formatted && !TnbPage::HasObjects(table);
    for (TnbView* view : Objects) {
        e.ActiveView = view;
        if (auto* memo = LikelyCast<TnbMemoView, TnbMemoView>(view)) {
            const uint16_t highlight = memo->HighlightEnabled;
            auto restore = qScopeGuard([&] { memo->HighlightEnabled = highlight ? 0xFFFF : 0; });
            if (formatted) {
                memo->ExpandText();
            } else if (!keptTotals || !memo->RepeatTotalsOnly()) {
                memo->EvaluateText();
                if (keptTotals)
                    memo->KeepTotalsOnly();
            }
        }
    }
}

// Page generation: a prepared design page becomes output pages. It decides which band prints
// when (title, headers, the data loops of three levels with their groups, footers and breaks);
// the bands print themselves.

#include "engine/layout/PageGeneration.h"

#include "engine/layout/Aggregates.h"
#include "engine/layout/Band.h"
#include "engine/objects/BandView.h"
#include "engine/data/DataLookup.h"
#include "engine/data/Dataset.h"
#include "engine/output/EMFPages.h"
#include "engine/Constants.h"
#include "engine/EngineState.h"
#include "engine/expr/Expr.h"
#include "engine/template/Page.h"
#include "engine/template/Pages.h"
#include "engine/Report.h"
#include "engine/objects/SubReportView.h"
#include "engine/objects/View.h"
#include "platform/core/Application.h"
#include "platform/core/Exception.h"
#include "platform/core/LikelyCast.h"
#include "platform/data/DataSet.h"

#include <QScopeGuard>

#include <algorithm>
#include <utility>

namespace {

constexpr int kDataTypes[3] = {btMasterData, btDetailData, btSubDetailData};
// The progress window stays alive with events twenty times a second; pumping them for every
// record would cost more than printing it.
constexpr int kRecordMessagesInterval = 50;
// How many records a data level may go through in a row without printing anything before the
// build stops: far more than any report skips, yet reached in about a second by a run that
// never ends (a report dataset with no end, a detail that keeps rewinding its master).
constexpr int64_t kMaxSilentRecords = 1'000'000;

// Counts the records of one data level's loop since a band was last printed, and stops the build
// with an error when the count passes the bound: nothing else would end a build that shows no
// progress window. A level over a host table may skip every record of the table on top of it.
// A subreport's data run prints nothing while it records, and what it records is kept until it
// is played: there every record counts, or a run that never ends would record until memory runs
// out.
class TSilentRecords {
public:
    TSilentRecords(TnbDataset& dataSet, uint64_t output, bool recording)
        : FDataSet(dataSet), FOutput(output), FRecording(recording)
    {
        FLimit = kMaxSilentRecords;
        if (auto* db = dynamic_cast<TnbDBDataSet*>(&dataSet); db && db->AssignedDataSet())
            FLimit += std::max(0, db->AssignedDataSet()->RecordCount());
    }
    void Count(uint64_t output)
    {
        if (output != FOutput && !FRecording) {
            FOutput = output;
            FSilent = 0;
        } else if (++FSilent > FLimit) {
            Engine().ActiveView = nullptr; // the run is at fault, no object of its band
            throw Exception((FRecording ? QStringLiteral("Il nbDataset %1 di un sottoreport ha scorso più di %2 record")
                                        : QStringLiteral("Il nbDataset %1 ha scorso più di %2 record senza stampare nulla"))
                                .arg(FDataSet.Name())
                                .arg(FLimit));
        }
    }

private:
    TnbDataset& FDataSet;
    uint64_t FOutput;
    bool FRecording;
    int64_t FSilent = 0;
    int64_t FLimit;
};

// The band object of the active report that names the band's dataset, for OnDataSetWork.
TnbView* FindWorkView(const TnbReport& report, const TnbBand& band)
{
    const QString& name = band.DataSet->Name();
    for (const TnbPage* page : report.Pages->Items)
        for (TnbView* view : page->Objects)
            if (const auto* bandView = view->ObjectType == otBand ? dynamic_cast<const TnbBandView*>(view) : nullptr;
                bandView && IsDataBandType(bandView->BandType()) && bandView->BandType() == band.BandType &&
                view->FormatStr == name)
                return view;
    return nullptr;
}

// Whether the run of a report dataset ends after its current record: its range stops here, or
// no later record of the platform dataset passes the filter. Looks ahead on the platform dataset
// and puts it back, so the run itself does not move.
bool NoFurtherRecordInRun(TnbDBDataSet& db)
{
    TDataSet* table = db.AssignedDataSet();
    if (!table || !table->Active() || table->Eof())
        return true;
    const int current = table->RecNo();
    if (db.RangeEnd == reCurrent && current == db.SavedRecNo)
        return true;
    auto back = qScopeGuard([&] {
        if (current >= 1)
            table->SetRecNo(current);
    });
    table->Next();
    while (!table->Eof() && db.Filtered && FilterRejectsRecord(db.Filter, table))
        table->Next();
    return table->Eof();
}

TDataSet* HostTable(const TnbDataset* dataSet)
{
    const auto* db = dynamic_cast<const TnbDBDataSet*>(dataSet);
    return db ? db->AssignedDataSet() : nullptr;
}

// A detail level whose dataset walks the host table of a level above it moves that level's
// record whenever it starts its own run: the level above never gets past its first records.
void RefuseDetailOverMasterTable(const TnbPage& page, int depth)
{
    for (int level = 2; level <= depth; ++level)
        for (TnbBand* detail = page.Bands[size_t(kDataTypes[level - 1])]; detail && detail->DataSet; detail = detail->Next)
            for (int above = 1; above < level; ++above)
                for (TnbBand* master = page.Bands[size_t(kDataTypes[above - 1])]; master && master->DataSet;
                     master = master->Next) {
                    TDataSet* table = HostTable(detail->DataSet);
                    if (!table || table != HostTable(master->DataSet))
                        continue;
                    Engine().ActiveBand = detail;
                    Engine().ActiveView = nullptr; // no object of the band is at fault
                    throw Exception(QStringLiteral("Il nbDataset %1 di un livello di dettaglio scorre la stessa tabella (%2) "
                                                   "del nbDataset %3 del livello superiore")
                                        .arg(detail->DataSet->Name(), table->Name(), master->DataSet->Name()));
                }
}

// Whether the page prints something besides its furniture: a title, data, their headers and
// footers.
bool PrintsBody(const TnbPage& page)
{
    for (int type = 0; type < btTableHeader; ++type)
        for (const TnbBand* band = page.Bands[size_t(type)]; band && !IsFurnitureType(type); band = band->Next)
            if (TnbPage::HasObjects(band))
                return true;
    return false;
}

// A furniture band and the room it takes on a page.
struct TFurnitureRoom {
    TnbBand* Band = nullptr;
    int64_t Height = 0;
};

// The furniture band that takes the last of the room below the page's top, counted in the order
// the bands take it (page footer, column footer, page header, column header); none while room is
// left. before gets the furniture that took the rest. The headers take their design height unless
// the heights they printed at are given.
TFurnitureRoom FurnitureFillingThePage(const TnbPage& page, std::vector<TFurnitureRoom>& before,
                                       int64_t pageHeaderHeight = -1, int64_t columnHeaderHeight = -1)
{
    // BottomY has the page footer's room taken off already; the column footer keeps its room
    // even without objects.
    int64_t room = int64_t(page.BottomY()) - page.TopY();
    TnbBand* pageFooter = TnbPage::HasObjects(page.Bands[btPageFooter]) ? page.Bands[btPageFooter] : nullptr;
    if (room <= 0)
        return {pageFooter, pageFooter ? pageFooter->Height : 0}; // without one, the margins leave no room
    if (pageFooter)
        before.push_back({pageFooter, pageFooter->Height});
    const std::pair<int, int64_t> furniture[] = {
        {btColumnFooter, -1}, {btPageHeader, pageHeaderHeight}, {btColumnHeader, columnHeaderHeight}};
    for (const auto& [type, printed] : furniture) {
        TnbBand* band = page.Bands[size_t(type)];
        if (type != btColumnFooter && !TnbPage::HasObjects(band))
            continue;
        const int64_t height = printed >= 0 ? printed : band->Height;
        if (height == 0)
            continue;
        room -= height;
        if (room <= 0)
            return {band, height};
        before.push_back({band, height});
    }
    return {};
}

// more: the band takes more than its height says, all the room it had and what did not fit.
QString NoRoomMessage(const TnbPage& page, const TFurnitureRoom& full, const std::vector<TFurnitureRoom>& before,
                      bool more = false)
{
    const QString high = more ? QStringLiteral("più di ") : QString();
    if (before.empty())
        return QStringLiteral("La banda %1 è alta %2%3 pixel e non lascia spazio alle altre bande della pagina")
            .arg(BandTypeName(full.Band->BandType), high)
            .arg(full.Height);
    QStringList others;
    int64_t height = full.Height;
    for (const TFurnitureRoom& taken : before) {
        others << QStringLiteral("%1 (%2 pixel)").arg(BandTypeName(taken.Band->BandType)).arg(taken.Height);
        height += taken.Height;
    }
    return QStringLiteral("La banda %1 è alta %2%3 pixel e con le bande %4 non lascia spazio alle altre bande della "
                          "pagina (%2%5 pixel su %6)")
        .arg(BandTypeName(full.Band->BandType), high)
        .arg(full.Height)
        .arg(others.join(QStringLiteral(", ")))
        .arg(height)
        .arg(int64_t(page.MarginBottomY()) - page.TopY());
}

[[noreturn]] void RefuseRoomTakenBy(const TnbPage& page, const TFurnitureRoom& full,
                                    const std::vector<TFurnitureRoom>& before, bool more = false)
{
    Engine().ActiveBand = full.Band;
    Engine().ActiveView = nullptr; // the band's height is at fault, not an object in it
    throw Exception(NoRoomMessage(page, full, before, more));
}

// Furniture that together leaves no room below the page's top would have every other band cut
// to nothing, page after page: the build stops, naming the band that takes the last of the room,
// rather than drop the data.
void RefuseFurnitureLeavingNoRoom(const TnbPage& page)
{
    if (!PrintsBody(page))
        return;
    std::vector<TFurnitureRoom> before;
    if (const TFurnitureRoom full = FurnitureFillingThePage(page, before); full.Band)
        RefuseRoomTakenBy(page, full, before);
}

// The design page a subreport object shows; none when it names no page.
const TnbPage* PageShownBy(const TnbView* view)
{
    const auto* sub = view->ObjectType == otSubReport ? dynamic_cast<const TnbSubReportView*>(view) : nullptr;
    const TnbPages& pages = *BuildReport()->Pages;
    return sub && sub->PageIndex >= 0 && sub->PageIndex < pages.Count() ? pages.Pages(sub->PageIndex) : nullptr;
}

// A list a subreport's page runs: its dataset, the subreport showing that page and its band.
struct TShownList {
    TnbDataset* DataSet;
    TnbView* SubReport;
    const TnbBand* Band;
};

// The lists a subreport (view in band) shows: its page's data bands' and its table strip's, and
// those of the subreports in its headers, data, footers and groups, which print while its loops
// run.
void AddShownLists(TnbView* view, const TnbBand* band, std::vector<const TnbPage*>& seen, std::vector<TShownList>& lists)
{
    // A page already in print (shown inside itself) is refused as such when it starts again.
    const TnbPage* page = PageShownBy(view);
    if (!page || page->RecordingMode || !page->Recording.empty() || std::find(seen.begin(), seen.end(), page) != seen.end())
        return;
    seen.push_back(page);
    int depth = 0;
    for (int level = 1; level <= 3; ++level)
        if (TnbPage::HasObjects(page->Bands[size_t(kDataTypes[level - 1])]))
            depth = level;
    for (int level = 1; level <= depth; ++level)
        for (const TnbBand* list = page->Bands[size_t(kDataTypes[level - 1])]; list && list->DataSet; list = list->Next)
            lists.push_back({list->DataSet, view, band});
    if (const TnbBand* strip = page->Bands[btTableData]; TnbPage::HasObjects(strip) && strip->DataSet)
        lists.push_back({strip->DataSet, view, band});
    for (int type = btMasterHeader; type < kBandTypeCount; ++type) {
        if (type > btSubDetailFooter && type != btGroupHeader && type != btGroupFooter)
            continue;
        for (const TnbBand* inner = page->Bands[size_t(type)]; inner; inner = inner->Next)
            for (TnbView* object : inner->Objects)
                if (object->ParentBand == inner)
                    AddShownLists(object, inner, seen, lists);
    }
}

// The list of a running loop whose dataset is dataSet or walks the same table; none when the
// dataset is free to move.
const TnbBand* ListMovedBy(const TnbDataset* dataSet)
{
    const TDataSet* table = HostTable(dataSet);
    for (const TnbPage* page : BuildReport()->Pages->Items)
        for (const TnbBand* list : page->RunningLists())
            if (list->DataSet == dataSet || (table && HostTable(list->DataSet) == table))
                return list;
    return nullptr;
}

Variant GroupConditionValue(TnbBand* header)
{
    // Bare field names in a group condition are the master data's.
    TnbEngineState& e = Engine();
    TnbView* savedView = e.ActiveView;
    auto restore = qScopeGuard([&] { e.ActiveView = savedView; });
    if (header->View) {
        header->View->BandKind = btGroupHeader;
        e.ActiveView = header->View;
    }
    Variant value;
    try {
        EvaluateExpression(header->GroupCondition, value);
    } catch (...) {
        // The condition is at fault, not the object drawn last, which only one pass has drawn.
        restore.dismiss();
        e.ActiveView = nullptr;
        throw;
    }
    return value;
}

} // namespace

TnbReport* BuildReport()
{
    const TnbEngineState& e = Engine();
    return e.RunningReport ? e.RunningReport : e.ActiveReport;
}

bool BuildTerminated()
{
    const TnbReport* report = Engine().RunningReport;
    return report && report->Terminated;
}

bool IsLastRecord(TnbDataset* dataSet)
{
    if (!dataSet)
        return false;
    // A loop that ended stands on its last record.
    if (dataSet->Eof())
        return true;
    if (dataSet->RangeEnd == reCount && dataSet->RecordNo >= dataSet->RangeEndCount - 1)
        return true;
    if (auto* db = dynamic_cast<TnbDBDataSet*>(dataSet))
        return NoFurtherRecordInRun(*db);
    return false;
}

void NotifyDataSetWork(TnbBand* band, TnbDataSetOperation operation)
{
    TnbReport* report = Engine().ActiveReport;
    if (!report || !report->OnDataSetWork || !band || !band->DataSet)
        return;
    if (!band->WorkViewKnown) {
        band->WorkView = FindWorkView(*report, *band);
        band->WorkViewKnown = true;
    }
    if (!band->WorkView)
        return;
    TnbDataset* dataSet = band->DataSet;
    auto* db = dynamic_cast<TnbDBDataSet*>(dataSet);
    int32_t count = dataSet->RangeEndCount;
    report->OnDataSetWork(band->WorkView->Name, db ? db->AssignedDataSet() : nullptr, count, operation);
    dataSet->RangeEndCount = count;
}

void TnbPage::GenerateOutput()
{
    TnbEngineState& e = Engine();
    TnbReport* report = BuildReport();
    if (!Bands[0] || !report)
        return; // not prepared
    e.ActivePage = this;
    PlaceMasterForCrossRows();
    if (!RecordingMode) {
        RefuseFurnitureLeavingNoRoom(*this);
        OpenOutput(*report->EMFPages);
        PrintTitleAndHeaders();
    }
    StartDataRun();
    RunDataLevel(1);
    if (RecordingMode)
        return;
    CloseOutput();
}

void TnbPage::OpenOutput(TnbEMFPages& pages)
{
    TnbEngineState& e = Engine();
    // The previous design page left no room, or its last page is no longer open: start anew.
    const bool pageOpen = e.OutputPageIndex >= 0 && e.OutputPageIndex < pages.Count() &&
                          pages.Pages(e.OutputPageIndex).Canvas != nullptr;
    if (e.AppendToLastPage && (e.AppendCursorY == e.AppendBottomLimit || !pageOpen)) {
        e.AppendToLastPage = false;
        e.LastPageFooterDrawn = false;
        while (e.OutputPageIndex < pages.Count()) {
            pages.CloseCanvas(e.OutputPageIndex);
            ++e.OutputPageIndex;
        }
    }
    BottomLimitY = e.AppendToLastPage && e.LastPageFooterDrawn ? e.AppendBottomLimit : BottomY();
    // The background and the objects of no band are drawn in the first column.
    ColumnIndex = 0;
    ColumnX = LeftX();
    FNewPageRequested = false;
    FHeadersMovedOn = false;
    FPassColumns = 0;
    StartColumn();
    ColumnsBelowContent = false;
    FPassFirstPage = e.AppendToLastPage ? e.OutputPageIndex : pages.Count();
    if (!e.AppendToLastPage) {
        pages.Add(this);
        CursorY = TopY();
        OutputBand(Bands[btBackground]);
        OutputBand(Bands[btNone]);
    } else {
        CursorY = e.AppendCursorY;
        e.OutputCanvas = pages.Pages(e.OutputPageIndex).Canvas.get();
        // The design page before printed on it, and the columns begin below that: a band that
        // fits none of them moves on to a new page, the title too.
        ColumnHasContent = CursorY > TopY();
        ColumnsBelowContent = ColumnHasContent;
    }
    ColumnIndex = 0;
    ColumnX = LeftX();
    ColumnTopY = CursorY;
}

void TnbPage::PrintTitleAndHeaders()
{
    // A title that does not fit below the design page this one is appended to begins the next
    // page as it begins a page of its own: at its top, with the first page's headers after it.
    // Begun by its break, the page's header would stand above it and push it past the page's end.
    if (!TitleFitsBelowAppendedContent())
        StartOutputPage(false);
    const int32_t titlePage = Engine().OutputPageIndex;
    {
        FTitlePrinting = true;
        auto done = qScopeGuard([this] { FTitlePrinting = false; });
        OutputBand(Bands[btReportTitle]);
    }
    // The first page's header follows the title on the title's page. A title that ran on to
    // further pages gave each of them its header as it began them, and its first page has no
    // room left. (Where nothing but furniture stands, it prints, cut.)
    TnbBand* header = Bands[btPageHeader];
    const bool pageHeader =
        HasObjects(header) && PageHeaderOnFirst != 0 && Engine().OutputPageIndex == titlePage;
    // The columns begin below the title, or below the design page this one is appended to.
    ColumnsBelowContent = ColumnHasContent;
    if (pageHeader && ColumnHasContent && !HeaderFitsBelowContent(header)) {
        // A header that no longer fits below the title would only begin a page that begins with
        // it anyway; what it heads goes there with it, the column header too.
        RequestPageForHeaders();
        ColumnTopY = CursorY;
        PrintHeaders(false, false);
        return;
    }
    PrintHeaders(pageHeader);
}

bool TnbPage::TitleFitsBelowAppendedContent()
{
    TnbBand* title = Bands[btReportTitle];
    // A title that may split prints what fits here and runs on as it does on any page.
    if (!Engine().AppendToLastPage || !ColumnHasContent || !HasObjects(title) || title->MaySplit ||
        (title->View && title->View->Visible == 0))
        return true;
    return !title->FitOrBreak(CursorY, title->BreakTestHeight(), true);
}

bool TnbPage::HeaderFitsBelowContent(TnbBand* header)
{
    if (header->FitOrBreak(CursorY, header->BreakTestHeight(), true))
        return false;
    // Its subreports are refused before a trial moves a running list's record, as before a print.
    RefuseSubReportOverRunningList(header);
    return header->SubReportsFitAtCursor();
}

void TnbPage::PrintHeaders(bool pageHeader, bool columnHeader)
{
    const int32_t pageHeaderHeight = PrintedHeight(Bands[btPageHeader], pageHeader);
    const int32_t columnHeaderHeight = PrintedHeight(Bands[btColumnHeader], columnHeader);
    // Headers that grew with the records (a stretched text, a subreport) may take the room the
    // furniture of fixed height left: the build stops as it does for those, rather than print
    // pages of furniture alone or the records cut to nothing.
    if (!PrintsBody(*this))
        return;
    std::vector<TFurnitureRoom> before;
    if (const TFurnitureRoom full = FurnitureFillingThePage(*this, before, pageHeaderHeight, columnHeaderHeight);
        full.Band)
        RefuseRoomTakenBy(*this, full, before);
}

void TnbPage::RefuseHeaderOverflow(TnbBand* header)
{
    // Named with the height its rows take on a page without end, beside the furniture that
    // leaves it less than that.
    const bool isPageHeader = header->BandType == btPageHeader;
    const int64_t height = std::min<int64_t>(header->HeightWithSubReportRows(header->Y), INT32_MAX);
    std::vector<TFurnitureRoom> before;
    TFurnitureRoom full = FurnitureFillingThePage(*this, before, isPageHeader ? height : -1, isPageHeader ? -1 : height);
    if (full.Band == header && height > 0)
        RefuseRoomTakenBy(*this, full, before);
    // Otherwise with all the room left to it.
    before.clear();
    full = FurnitureFillingThePage(*this, before, isPageHeader ? INT32_MAX : -1, isPageHeader ? -1 : INT32_MAX);
    if (full.Band == header) {
        full.Height = int64_t(MarginBottomY()) - TopY();
        for (const TFurnitureRoom& taken : before)
            full.Height -= taken.Height;
    }
    RefuseRoomTakenBy(*this, full, before, full.Band == header);
}

int32_t TnbPage::PrintedHeight(TnbBand* band, bool print)
{
    if (!print || !band)
        return 0;
    const int32_t top = CursorY;
    // What its subreports print is furniture too: the column still holds nothing of the body.
    const bool hadContent = ColumnHasContent;
    if (band->BandType == btColumnHeader)
        PrintColumnHeader();
    else
        OutputBand(band);
    ColumnHasContent = hadContent;
    // A band cut at the column's end took all it wanted.
    const int32_t taken = CursorY - top;
    return taken > 0 && band->Stretched ? std::max(taken, band->StretchedHeight) : taken;
}

void TnbPage::PrintColumnHeader()
{
    // A title that runs on to new columns or pages is followed by its columns' header where it
    // ends, not at their tops.
    TnbBand* header = Bands[btColumnHeader];
    if (FTitlePrinting) {
        ColumnTopY = CursorY;
        return;
    }
    // A header that no longer fits below what stands above its column would only begin a column
    // or page that begins with it anyway; what it heads goes on to the page it begins.
    if (HasObjects(header) && !ColumnIsFresh() && !HeaderFitsBelowContent(header)) {
        ColumnTopY = CursorY;
        RequestPageForHeaders();
        return;
    }
    OutputBand(header);
}

bool TnbPage::NextColumnHoldsItsHeader()
{
    TnbBand* header = Bands[btColumnHeader];
    if (!ColumnsBelowContent || !HasObjects(header))
        return true;
    // The header is tried where the next column would print it: at the top the columns share,
    // with the room of that column's footer kept below it.
    const int32_t cursor = std::exchange(CursorY, ColumnTopY);
    const int32_t index = ColumnIndex++;
    const int32_t x = std::exchange(ColumnX, ColumnX + ColumnWidth + ColumnGap);
    const bool footerPrinted = std::exchange(ColumnFooterPrinted, false);
    auto back = qScopeGuard([&] {
        CursorY = cursor;
        ColumnIndex = index;
        ColumnX = x;
        ColumnFooterPrinted = footerPrinted;
    });
    return HeaderFitsBelowContent(header);
}

void TnbPage::StartDataRun()
{
    FHeaderQueue.clear();
    FOpenFillAction = -1;
    FLevelList = {};
    PrintedList = nullptr;
    FDataDepth = 0;
    for (int level = 3; level >= 1 && FDataDepth == 0; --level)
        if (HasObjects(Bands[size_t(kDataTypes[level - 1])]))
            FDataDepth = level;
    FHasGroups = HasObjects(Bands[btGroupHeader]);
    RefuseDetailOverMasterTable(*this, FDataDepth);
}

void TnbPage::PlaceMasterForCrossRows()
{
    // A cross-table row printed above the master data (in the background, the title, the page or
    // column header) finds the master dataset on a record, also where an earlier pass left it at
    // its end.
    TnbBand* master = Bands[btMasterData];
    if (HasObjects(Bands[btTableData]) && Bands[btTableData]->DataSet && master->DataSet) {
        master->DataSet->First();
        NotifyDataSetWork(master, dsoFirst);
    }
}

void TnbPage::CloseOutput()
{
    TnbEngineState& e = Engine();
    PaintKeptFillerRows();
    OutputBand(Bands[btColumnFooter]);
    OutputBand(Bands[btReportFooter]);
    // A report footer that moved on to a new column or page gives it its column footer too.
    if (!ColumnFooterPrinted)
        OutputBand(Bands[btColumnFooter]);
    e.AppendCursorY = ColumnIndex > 0 ? BottomY() : CursorY;
    e.AppendBottomLimit = BottomLimitY;
    // A new page asked for after the last band is not started here, where nothing would print on
    // it; a design page appended to this one starts on a new page instead. Headers that moved on
    // ahead of nothing leave the room to it: it has headers of its own.
    if (FNewPageRequested && !FHeadersMovedOn)
        e.AppendCursorY = e.AppendBottomLimit;
    FNewPageRequested = false;
    FHeadersMovedOn = false;
    ColumnIndex = 0;
    ColumnX = LeftX();
    const int32_t current = e.OutputPageIndex;
    e.LastPageFooterDrawn = PageFooterOnLast != 0 && HasObjects(Bands[btPageFooter]);
    if (e.LastPageFooterDrawn)
        FinishPages(false);
    e.OutputPageIndex = current + 1;
}

void TnbPage::RunDataLevel(int level)
{
    TnbEngineState& e = Engine();
    e.DataLevel = level;
    bool fillerPrinted = false;
    for (TnbBand* p = Bands[size_t(kDataTypes[level - 1])]; p && p->DataSet; p = p->Next) {
        TnbDataset* dataSet = p->DataSet;
        FRunningLists.push_back(p);
        auto ended = qScopeGuard([this] { FRunningLists.pop_back(); });
        FLevelList[size_t(level - 1)] = p;
        e.ActiveBand = p;
        MoveDataSet(p, dsoFirst, true);
        if (RecordingMode)
            RecordAction(p, akFirst);
        p->LineNo = 1;
        for (TnbBand* header = Bands[btGroupHeader]; header; header = header->Next) {
            header->LineNo = 0;
            header->LineThroughNo = 0;
        }
        if (dataSet->Eof())
            continue; // no records: nothing of the band, its headers or its footers
        const bool groups = level == 1 && FHasGroups && p == GroupList();
        if (groups)
            StartGroups(Bands[btGroupHeader]);
        // What this level queues waits for a record of the deepest level; a flush prints it.
        const size_t levelStart = FHeaderQueue.size();
        const int flushesAtStart = FFlushCount;
        LevelHeaders(p, false);
        TListRun run{.QueueStart = levelStart, .FillerPrinted = fillerPrinted};
        TSilentRecords silence(*dataSet, FBandsOutput, RecordingMode != 0);
        while (!dataSet->Eof()) {
            Application::ProcessMessagesEvery(kRecordMessagesInterval);
            if (BuildTerminated())
                break;
            silence.Count(FBandsOutput);
            const size_t recordStart = FHeaderQueue.size();
            QueueBand(p);
            bool counts = true;
            if (FDataDepth > level) {
                const int flushes = FFlushCount;
                RunDataLevel(level + 1);
                if (FFlushCount == flushes) {
                    // The detail printed nothing.
                    if (p->PrintIfDetailEmpty) {
                        FlushQueue();
                    } else {
                        FHeaderQueue.resize(recordStart);
                        counts = false;
                    }
                }
            } else {
                FlushQueue();
            }
            if (groups)
                for (TnbBand* footer = Bands[btGroupFooter]; footer; footer = footer->Next)
                    footer->UpdateGroupFooter();
            MoveDataSet(p, dsoNext, false);
            bool groupBreak = false;
            if (groups) {
                e.ActiveBand = p;
                run.RecordCounts = counts && !RecordingMode;
                groupBreak = TestGroupBreak(p, run);
                fillerPrinted = run.FillerPrinted;
            }
            if (!groupBreak) {
                e.ActiveBand = p;
                FoldRecord(p, dsoNext);
            }
            // The group break recorded the move already.
            if (RecordingMode && !groupBreak)
                RecordAction(p, akNext);
            if (counts) {
                ++CurrentNo;
                ++p->LineThroughNo;
                ++p->LineNo;
                // A group break asked for it before the next group's headers.
                if (!dataSet->Eof() && p->NewPage && !RecordingMode && !groupBreak)
                    RequestNewPage();
            }
            // A group's first printed line is 1, also when the record that closed the group before
            // it printed nothing and so did not count.
            if (groupBreak)
                p->LineNo = 1;
            if (BuildTerminated())
                break;
        }
        if (FFlushCount != flushesAtStart) {
            if (p->FillEmptyRows && !fillerPrinted) {
                FillEmptyRows(p);
                fillerPrinted = true;
            }
            // The closing group break at the end of the data printed them already.
            if (!run.FootersPrinted) {
                if (FillerRowsOpen())
                    LeaveRoomBelowFillerRows(FootersHeight(p));
                LevelFooters(p);
            }
        } else if (FHeaderQueue.size() > levelStart) {
            // Nothing of this level was printed: its headers are not either.
            FHeaderQueue.resize(levelStart);
        }
    }
}

TnbBand* TnbPage::ChangedGroup(bool atEnd)
{
    for (TnbBand* header = Bands[btGroupHeader]; header; header = header->Next) {
        if (QStringView(header->GroupCondition).trimmed().isEmpty())
            return nullptr;
        const Variant value = GroupConditionValue(header);
        if (atEnd || VarCompare(value, header->GroupValue) != 0)
            return header;
    }
    return nullptr;
}

bool TnbPage::TestGroupBreak(TnbBand* data, TListRun& run)
{
    const bool atEnd = data->DataSet->Eof();
    TnbBand* closing = ChangedGroup(atEnd);
    if (!closing)
        return false;
    CloseGroups(data, closing, run);
    run.FootersPrinted = run.FootersPrinted || atEnd;
    return true;
}

template <typename F>
void TnbPage::ForEachLevelFooter(TnbBand* dataBand, F&& action)
{
    const TnbBand* next = dataBand->NextList();
    for (TnbBand* footer = Bands[size_t(dataBand->BandType + 1)]; footer; footer = footer->Next)
        if (footer->Y > dataBand->Y && (!next || footer->Y < next->Y))
            action(footer);
}

TnbBand* TnbPage::PeekClosingGroup(TnbBand* list)
{
    TnbBand* outermost = Bands[btGroupHeader];
    if (QStringView(outermost->GroupCondition).trimmed().isEmpty())
        return nullptr; // no break is ever detected
    TnbDataset* dataSet = list->DataSet;
    if (IsLastRecord(dataSet))
        return outermost;
    // The next record tells, and the dataset goes back to this one; neither the host nor the
    // totals hear of the look ahead.
    TDataSet* table = HostTable(dataSet);
    const int32_t recNo = table ? table->RecNo() : 0;
    dataSet->Next();
    auto back = qScopeGuard([&] {
        if (!table || table->RecNo() != recNo)
            dataSet->Prior();
    });
    return dataSet->Eof() ? outermost : ChangedGroup(false);
}

int32_t TnbPage::FootersHeight(TnbBand* list)
{
    int32_t height = 0;
    ForEachLevelFooter(list, [&](TnbBand* footer) {
        if (HasObjects(footer))
            height += footer->CalcStretchedHeight();
    });
    return height;
}

int32_t TnbPage::GroupFootersHeight(TnbBand* closing)
{
    int32_t height = 0;
    for (TnbBand* header = Bands[btGroupHeader]->ChainTail; header; header = header->Prev) {
        if (HasObjects(header->PairedFooter))
            height += header->PairedFooter->CalcStretchedHeight();
        if (header == closing)
            break;
    }
    return height;
}

int32_t TnbPage::FootersRoomAfterList(TnbBand* list, int level)
{
    // The list's own footers follow its filler rows, and so do those of the lists around it
    // whose record is their last, or closes a group.
    int32_t room = FootersHeight(list);
    for (int outer = level - 1; outer >= 1 && !list->NextList(); --outer) {
        list = FLevelList[size_t(outer - 1)];
        if (!list || !list->DataSet)
            break;
        if (outer == 1 && FHasGroups && list == GroupList()) {
            if (TnbBand* closing = PeekClosingGroup(list))
                room += FootersHeight(list) + GroupFootersHeight(closing);
            break;
        }
        if (!IsLastRecord(list->DataSet))
            break;
        room += FootersHeight(list);
    }
    return room;
}

void TnbPage::CloseGroups(TnbBand* data, TnbBand* closing, TListRun& run)
{
    TnbBand* innermost = Bands[btGroupHeader]->ChainTail;
    if (RecordingMode)
        RecordAction(data, akMove);
    // A group none of whose records printed still shows the level's headers waiting for one
    // above its footers: every later group prints them at its break, before its first record.
    if (FHeaderQueue.size() > run.QueueStart)
        FlushQueue();
    // Measuring a footer evaluates its texts, host functions too: only for filler rows, once.
    if (data->FillEmptyRows || FillerRowsOpen()) {
        const int32_t footers = FootersHeight(data) + GroupFootersHeight(closing);
        if (data->FillEmptyRows) {
            FillList(data, footers);
            run.FillerPrinted = true;
        }
        if (FillerRowsOpen())
            LeaveRoomBelowFillerRows(footers);
    }
    LevelFooters(data);
    // The groups inside the closing one close with it, and so do their totals: also when the
    // closing header has no footer, and so no level above theirs.
    uint8_t level = closing->GroupLevel;
    for (TnbBand* header = innermost; header && header != closing; header = header->Prev) {
        OutputBand(header->PairedFooter);
        header->LineNo = 0;
        level = std::max(level, header->GroupLevel);
    }
    OutputBand(closing->PairedFooter);
    if (!data->DataSet->Eof()) {
        // The record's own new page comes before the next group's headers, which head its page.
        if (closing->NewPage || (data->NewPage && run.RecordCounts))
            RequestNewPage();
        StartGroups(closing);
        // The first record of the new group stands for this record's aggregate update.
        Engine().ActiveBand = data;
        RestartGroupTotals(level);
        if (RecordingMode)
            RecordAction(data, akGroupBreak, level);
        // The level's headers still waiting for a first record print here, once.
        FHeaderQueue.resize(std::min(FHeaderQueue.size(), run.QueueStart));
        LevelHeaders(data, true);
    }
    data->LineNo = 0;
}

void TnbPage::StartGroups(TnbBand* header)
{
    if (!header)
        return;
    header->InitGroup();
    for (TnbBand* h = header; h; h = h->Next) {
        ++h->LineNo;
        ++h->LineThroughNo;
        OutputBand(h);
    }
}

void TnbPage::QueueBand(TnbBand* band)
{
    if (band)
        FHeaderQueue.push_back(band);
}

void TnbPage::FlushQueue()
{
    ++FFlushCount;
    for (size_t i = 0; i < FHeaderQueue.size(); ++i)
        if (HasObjects(FHeaderQueue[i]))
            OutputBand(FHeaderQueue[i]);
    FHeaderQueue.clear();
}

void TnbPage::LevelHeaders(TnbBand* dataBand, bool print)
{
    // Header, data and footer types of a level follow each other.
    const int32_t above = dataBand->Prev ? dataBand->Prev->Y : 0;
    const int32_t below = dataBand->LastBandOfList()->Y;
    for (TnbBand* header = Bands[size_t(dataBand->BandType - 1)]; header; header = header->Next)
        if (header->Y > above && header->Y < below) {
            if (print)
                OutputBand(header);
            else
                QueueBand(header);
        }
}

void TnbPage::LevelFooters(TnbBand* dataBand)
{
    ForEachLevelFooter(dataBand, [this](TnbBand* footer) { OutputBand(footer); });
}

void TnbPage::RefuseSubReportOverRunningList(const TnbBand* band) const
{
    std::vector<const TnbPage*> seen;
    std::vector<TShownList> lists;
    for (; band; band = band->IsDataBand() && band->Next && !band->Next->DataSet ? band->Next : nullptr) {
        // Subreport objects come last in a band's objects.
        size_t first = band->Objects.size();
        while (first > 0 && band->Objects[first - 1]->ObjectType == otSubReport)
            --first;
        for (size_t i = first; i < band->Objects.size(); ++i)
            if (band->Objects[i]->ParentBand == band)
                AddShownLists(band->Objects[i], band, seen, lists);
    }
    for (const TShownList& shown : lists) {
        const TnbBand* list = ListMovedBy(shown.DataSet);
        if (!list)
            continue;
        TnbEngineState& e = Engine();
        e.ActiveBand = const_cast<TnbBand*>(shown.Band);
        e.ActiveView = shown.SubReport;
        const QString& name = shown.SubReport->Name.Text();
        const TDataSet* table = HostTable(shown.DataSet);
        if (!table)
            throw Exception(QStringLiteral("Il nbDataset %1 del sottoreport %2 è quello di una lista in stampa")
                                .arg(shown.DataSet->Name(), name));
        throw Exception(QStringLiteral("Il nbDataset %1 del sottoreport %2 scorre la stessa tabella (%3) del nbDataset "
                                       "%4 di una lista in stampa")
                            .arg(shown.DataSet->Name(), name, table->Name(), list->DataSet->Name()));
    }
}

bool TnbPage::OutputBand(TnbBand* band)
{
    if (!band)
        return false;
    // Its subreports would move the record of a list that goes on after them.
    RefuseSubReportOverRunningList(band);
    if (!band->Objects.empty())
        ++FBandsOutput;
    if (RecordingMode) {
        if (!band->Objects.empty())
            FOpenFillAction = -1;
        RecordAction(band, akDraw);
        return false;
    }
    return band->Draw();
}

void TnbPage::StartOutputPage(bool printHeaders)
{
    // A band printed while a new page starts (an oversized header) cannot start yet another.
    if (FStartingPage > 0)
        return;
    ++FStartingPage;
    auto done = qScopeGuard([this] { --FStartingPage; });
    TnbEngineState& e = Engine();
    TnbReport* report = BuildReport();
    FNewPageRequested = false;
    FHeadersMovedOn = false;
    PaintKeptFillerRows();
    report->ReportProgress(e.OutputPageIndex + 1);
    {
        TnbTotalsBeforePendingRecord totals(FooterTotalsList());
        if (!ColumnFooterPrinted)
            OutputBand(Bands[btColumnFooter]);
        FinishPages(true);
    }
    BottomLimitY = BottomY();
    RefusePageBeyondLimit();
    report->EMFPages->Add(this);
    StartColumn();
    ColumnsBelowContent = false;
    e.AppendToLastPage = false;
    OutputBand(Bands[btBackground]);
    CursorY = TopY();
    if (printHeaders)
        PrintHeaders(true);
    else
        ColumnTopY = CursorY;
}

void TnbPage::RefusePageBeyondLimit() const
{
    const int32_t limit = Engine().OutputPageLimit;
    if (BuildReport()->EMFPages->Count() - FPassFirstPage >= limit)
        throw Exception(QStringLiteral("Una pagina del modello produce più di %1 pagine").arg(limit));
}

void TnbPage::FinishPages(bool closeCanvases)
{
    TnbEngineState& e = Engine();
    PaintKeptFillerRows();
    ColumnIndex = 0;
    ColumnX = LeftX();
    TnbEMFPages& pages = *BuildReport()->EMFPages;
    const int32_t current = e.OutputPageIndex;
    while (e.OutputPageIndex < pages.Count() && pages.HasMetafile(e.OutputPageIndex)) {
        TnbOutputPage& page = pages.Pages(e.OutputPageIndex);
        if (page.Canvas) {
            e.OutputCanvas = page.Canvas.get();
            if (!(e.AppendToLastPage && e.LastPageFooterDrawn))
                PrintPageFooter(e.OutputPageIndex > current);
        }
        if (closeCanvases)
            pages.CloseCanvas(e.OutputPageIndex);
        ++e.OutputPageIndex;
    }
}

void TnbPage::PrintPageFooter(bool onContinuationPage)
{
    // The footer's cross-table row printed with the footer of the page it continues, across
    // this page as every row does. Printed again here, it would start its columns afresh and
    // add a continuation page of its own, whose footer would add the next, without end.
    TnbEngineState& e = Engine();
    const bool rowActive = e.CrossRowActive;
    e.CrossRowActive = rowActive || onContinuationPage;
    auto restore = qScopeGuard([&] { e.CrossRowActive = rowActive; });
    OutputBand(Bands[btPageFooter]);
}

void TnbPage::FillEmptyRows(TnbBand* band)
{
    FillList(band, FootersRoomAfterList(band, (band->BandType - btMasterData) / 3 + 1));
}

void TnbPage::FillList(TnbBand* band, int32_t room)
{
    if (!RecordingMode) {
        PrintFillerRows(band, room);
        return;
    }
    // A subreport page's filler rows print where its playback gets to this point.
    RecordAction(band, akFill);
    Recording.back().Room = room;
    FOpenFillAction = int32_t(Recording.size()) - 1;
}

bool TnbPage::FillerRowsOpen() const
{
    return HasKeptFillerRows() || (RecordingMode && FOpenFillAction >= 0);
}

void TnbPage::LeaveRoomBelowFillerRows(int32_t height)
{
    if (HasKeptFillerRows())
        TakeBackFillerRows(height);
    if (RecordingMode && FOpenFillAction >= 0) {
        int32_t& room = Recording[size_t(FOpenFillAction)].Room;
        room = std::max(room, height);
    }
}

void TnbPage::PrintFillerRows(TnbBand* band, int32_t room)
{
    // On a page without end they would never end: a header's rows measured there have none.
    if (Engine().MeasuringHeaderRows)
        return;
    room += ColumnFooterReserve();
    if (ShownInHeader && BottomLimitY - CursorY - room >= band->Height)
        RefuseFillerRowsInHeader(*band);
    band->FillerMode = 1;
    FKeepFillerRows = !IsSubReportPage && !RecordingMode;
    auto off = qScopeGuard([this, band] {
        band->FillerMode = 0;
        FKeepFillerRows = false;
    });
    while (BottomLimitY - CursorY - room >= band->Height && !BuildTerminated()) {
        // A row that takes no room (a band of no height, or one the host hides) would never
        // fill the list.
        const int32_t before = CursorY;
        OutputBand(band);
        if (CursorY <= before)
            break;
    }
}

void TnbPage::RefuseFillerRowsInHeader(const TnbBand& band) const
{
    // A header that prints alone may fill its page; above other bands it would print again on
    // every page they move on to, leaving them each less room than a row, page after page.
    TnbBand* header = ShownInHeader;
    if (!PrintsBody(*header->Page))
        return;
    Engine().ActiveBand = header;
    Engine().ActiveView = nullptr; // the option of a band of the subreport's page is at fault
    throw Exception(QStringLiteral("La banda %1 stampa un sottoreport che completa l'elenco del nbDataset %2 con righe "
                                   "vuote fino al fondo della pagina e non lascia spazio alle altre bande della pagina")
                        .arg(BandTypeName(header->BandType), band.DataSet->Name()));
}

void TnbPage::KeepFillerRow(TnbBand* band, int32_t dx, int32_t y)
{
    FKeptFillerRows.push_back({band, dx, y});
}

void TnbPage::PaintKeptFillerRows()
{
    std::vector<TKeptFillerRow> rows;
    rows.swap(FKeptFillerRows);
    for (const TKeptFillerRow& row : rows)
        row.Band->PaintFillerAt(row.Dx, row.Y);
}

void TnbPage::TakeBackFillerRows(int32_t height)
{
    // Footers bound for a new page leave the rows to this one.
    if (FKeptFillerRows.empty() || FNewPageRequested)
        return;
    const TKeptFillerRow& last = FKeptFillerRows.back();
    const int32_t rowHeight = last.Band->Height;
    // Only rows that end at the cursor, with nothing printed below them.
    if (rowHeight <= 0 || last.Y + rowHeight != CursorY)
        return;
    const int64_t over = int64_t(CursorY) + ColumnFooterReserve() + height - BottomLimitY;
    if (over <= 0)
        return;
    const int64_t rows = (over + rowHeight - 1) / rowHeight;
    if (rows > int64_t(FKeptFillerRows.size()) || FKeptFillerRows[FKeptFillerRows.size() - size_t(rows)].Band != last.Band)
        return; // the footers go on to the next page anyway: the rows fill this one
    FKeptFillerRows.resize(FKeptFillerRows.size() - size_t(rows));
    CursorY -= int32_t(rows) * rowHeight;
}

int32_t TnbPage::ColumnFooterReserve() const
{
    const TnbBand* footer = Bands[btColumnFooter];
    return footer && !ColumnFooterPrinted ? footer->Height : 0;
}

void TnbPage::StartColumn()
{
    // A column holds what a page of one column holds: the bound on the pages a design page may
    // add counts them, or a page of thousands of columns would grow it without limit.
    const int32_t limit = Engine().OutputPageLimit;
    if (++FPassColumns > limit)
        throw Exception(QStringLiteral("Una pagina del modello riempie più di %1 colonne").arg(limit));
    ColumnHasContent = false;
    ColumnFooterPrinted = false;
}

void TnbPage::RequestNewPage()
{
    FNewPageRequested = true;
    FHeadersMovedOn = false;
}

void TnbPage::RequestPageForHeaders()
{
    if (FNewPageRequested)
        return;
    FNewPageRequested = true;
    FHeadersMovedOn = true;
}

void TnbPage::StartRequestedPage()
{
    if (!FNewPageRequested)
        return;
    FNewPageRequested = false;
    FHeadersMovedOn = false;
    // A later column of the page exists only because an earlier one holds something.
    if (ColumnHasContent || ColumnIndex > 0)
        StartOutputPage();
}

void TnbPage::MoveDataSet(TnbBand* band, TnbDataSetOperation operation, bool fold)
{
    if (operation == dsoFirst) {
        band->DataSet->First();
    } else {
        // A footer printed when the run has ended shows this record unless the table moved on.
        if (auto* db = LikelyCast<TnbDBDataSet, TnbDBDataSet>(band->DataSet))
            if (const TDataSet* table = db->AssignedDataSet())
                band->LastRecNo = table->RecNo();
        band->DataSet->Next();
    }
    NotifyDataSetWork(band, operation);
    if (fold)
        FoldRecord(band, operation);
}

void TnbPage::RestartGroupTotals(int level)
{
    TnbBand* list = GroupList();
    list->KeepTotalsBeforeRecord();
    ResetAggregates(*list, uint8_t(level));
    AccumulateAggregates(*list);
}

void TnbPage::FoldRecord(TnbBand* band, TnbDataSetOperation operation)
{
    // Only the master lists' totals reach the page and column footers.
    if (band->BandType == btMasterData)
        band->KeepTotalsBeforeRecord();
    UpdateAggregates(*band, operation);
}

void TnbPage::RecordAction(TnbBand* band, uint8_t action, uint8_t level)
{
    Recording.push_back({band, action, level, band->LineNo, band->LineThroughNo, CurrentNo});
}

void TnbPage::FreeRecording()
{
    Recording.clear();
    PlaybackIndex = 0;
    FOpenFillAction = -1;
}

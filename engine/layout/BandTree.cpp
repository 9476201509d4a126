// A design page's band tree: built from its band objects when a build prepares the page, freed
// when the build ends, with the page geometry the layout reads.

#include "engine/layout/Band.h"
#include "engine/objects/BandView.h"
#include "engine/data/DataLookup.h"
#include "engine/data/Dataset.h"
#include "engine/Constants.h"
#include "engine/EngineState.h"
#include "engine/expr/Expr.h"
#include "engine/objects/MemoView.h"
#include "engine/Preparation.h"
#include "engine/template/Page.h"
#include "engine/template/Pages.h"
#include "engine/Report.h"
#include "engine/objects/SubReportView.h"
#include "engine/objects/View.h"
#include "engine/Preparation.h"

#include <QScopeGuard>

#include <algorithm>
#include <exception>
#include <memory>

namespace {

// The band that holds a view: its parent band, or the band built from a band object.
const TnbBand* HolderOf(const TnbPage& page, const TnbView& view)
{
    if (view.ParentBand)
        return view.ParentBand;
    if (view.ObjectType != otBand || view.BandKind >= kBandTypeCount)
        return nullptr;
    for (const TnbBand* b = page.Bands[view.BandKind]; b; b = b->Next)
        if (b->View == &view)
            return b;
    return nullptr;
}

// Bare field names find the dataset of the first band of a type on the page being printed, or,
// in a chain of lists, that of the list the view belongs to.
TnbDataset* PageBandDataSet(TnbPage* page, const TnbView* view, int bandType)
{
    if (!page || bandType < 0 || bandType >= kBandTypeCount)
        return nullptr;
    const TnbBand* band = page->Bands[size_t(bandType)];
    if (!band)
        return nullptr;
    if (band->Next && view)
        if (const TnbBand* holder = HolderOf(*page, *view))
            if (const TnbBand* list = holder->ListBand; list && list->BandType == bandType && list->Page == page)
                band = list;
    return band->DataSet;
}

TnbBandView* AsBandView(TnbView* view)
{
    return view->ObjectType == otBand ? dynamic_cast<TnbBandView*>(view) : nullptr;
}

bool IsStrip(const TnbBand* band)
{
    return band && band->BandType >= btTableHeader && band->BandType <= btTableFooter;
}

// The band whose store holds the aggregates of a text object in a band of that type; band 21
// stands for none (the resolver rejects aggregates there).
int AggregateOwnerType(int bandKind)
{
    switch (bandKind) {
    case btReportFooter:
    case btPageFooter:
    case btMasterData:
    case btMasterFooter:
    case btColumnFooter:
    case btGroupFooter: return btMasterData;
    case btDetailData:
    case btDetailFooter: return btDetailData;
    case btSubDetailData:
    case btSubDetailFooter: return btSubDetailData;
    case btTableData:
    case btTableFooter: return btTableData;
    default: return btNone;
    }
}

// One band object to bind, in the order of its type and, within a type, the reverse order of
// the band objects.
struct TBinding {
    int Type;
    TnbBand* Band;
    TnbView* View;
};

std::vector<TnbBand*> ChainOf(TnbBand* head)
{
    std::vector<TnbBand*> chain;
    for (TnbBand* b = head; b; b = b->Next)
        chain.push_back(b);
    return chain;
}

// ---- The steps of BuildBands ----

// Every object waits for its band, with its design geometry saved; a band object of a strip type
// becomes its strip's band object. Marks the pages subreport objects show. True when the page has
// a strip.
bool AwaitBands(TnbPage& page)
{
    TnbEngineState& e = Engine();
    bool anyStrip = false;
    for (TnbView* view : page.Objects) {
        TnbBandView* bandView = AsBandView(view);
        if (bandView) {
            const int type = bandView->BandType();
            bandView->BandKind = uint8_t(type);
            if (type >= btTableHeader && type <= btTableFooter) {
                page.Bands[size_t(type)]->View = bandView;
                anyStrip = true;
            }
        }
        view->Selected = bandView ? 0 : 1;
        view->DesignX = view->X;
        view->DesignY = view->Y;
        view->DesignDY = view->DY;
        view->DesignDX = view->DX;
        view->ParentBand = nullptr;
        if (view->ObjectType == otSubReport && e.ActiveReport)
            if (const auto* sub = dynamic_cast<const TnbSubReportView*>(view))
                e.ActiveReport->Pages->Pages(sub->PageIndex)->IsSubReportPage = true;
    }
    return anyStrip;
}

// Cross-table strips: the last band object of a type gives its place and width, and its dataset
// is bound once.
void PlaceStrips(TnbPage& page, std::vector<TBinding>& bindings)
{
    for (TnbView* view : page.Objects) {
        TnbBandView* bandView = AsBandView(view);
        if (!bandView || bandView->BandType() < btTableHeader || bandView->BandType() > btTableFooter)
            continue;
        TnbBand* strip = page.Bands[bandView->BandType()];
        if (strip->View == bandView) {
            strip->X = view->X;
            strip->Width = view->DX;
            bindings.push_back({strip->BandType, strip, view});
        }
    }
}

// Each strip takes the objects that lie wholly inside it horizontally, X made relative to it; they
// still await the row band that crosses them.
void GiveObjectsToStrips(TnbPage& page)
{
    for (int t = btTableHeader; t <= btTableFooter; ++t) {
        TnbBand* strip = page.Bands[size_t(t)];
        if (!strip->View)
            continue;
        for (TnbView* view : page.Objects) {
            if (!view->Selected || view->ParentBand)
                continue;
            if (strip->X <= view->X && int64_t(view->X) + view->DX <= int64_t(strip->X) + strip->Width) {
                view->X -= strip->X;
                view->ParentBand = strip;
                strip->Objects.push_back(view);
            }
        }
    }
}

// A band takes its place, height, condition and options from its band object. A page a subreport
// shows never breaks its bands.
void ConfigureBand(TnbBand& band, TnbBandView& bandView, bool shownBySubReport)
{
    band.Y = bandView.Y;
    band.Height = bandView.DY;
    band.View = &bandView;
    if (band.BandType == btGroupHeader)
        band.GroupCondition = bandView.FormatStr;
    band.FillEmptyRows = bandView.FillWithEmptyRows();
    band.Stretched = bandView.IsStretched();
    band.PrintIfDetailEmpty = bandView.PrintIfDetailEmpty();
    if (!shownBySubReport) {
        band.NewPage = bandView.ForceNewPage();
        band.MaySplit = bandView.MaySplit();
    }
}

// The band takes the objects still awaiting a band whose top lies in it, Y made relative to it:
// ordinary objects, then the cells shared with strips, then subreport objects.
void TakeObjects(TnbPage& page, TnbBand* band)
{
    auto lies = [band](const TnbView* o) {
        return o->Selected && band->Y <= o->Y && int64_t(o->Y) < int64_t(band->Y) + band->Height - 1;
    };
    for (TnbView* o : page.Objects)
        if (lies(o) && !o->ParentBand && o->ObjectType != otSubReport) {
            o->ParentBand = band;
            o->Y -= band->Y;
            o->Selected = 0;
            band->Objects.push_back(o);
        }
    for (TnbView* o : page.Objects)
        if (lies(o) && IsStrip(o->ParentBand)) {
            o->Y -= band->Y;
            o->Selected = 0;
            band->Objects.push_back(o);
        }
    for (TnbView* o : page.Objects)
        if (lies(o) && !o->ParentBand && o->ObjectType == otSubReport) {
            o->ParentBand = band;
            o->Y -= band->Y;
            o->Selected = 0;
            band->Objects.push_back(o);
        }
}

// The chain of a type sorted by Y; bands of equal Y keep the order of their band objects.
void SortChain(TnbPage& page, int type)
{
    std::vector<TnbBand*> chain = ChainOf(page.Bands[size_t(type)]);
    std::stable_sort(chain.begin(), chain.end(), [](const TnbBand* a, const TnbBand* b) { return a->Y < b->Y; });
    for (size_t i = 0; i < chain.size(); ++i) {
        chain[i]->Prev = i > 0 ? chain[i - 1] : nullptr;
        chain[i]->Next = i + 1 < chain.size() ? chain[i + 1] : nullptr;
        chain[i]->ChainTail = chain[i];
    }
    chain.front()->ChainTail = chain.back();
    page.Bands[size_t(type)] = chain.front();
}

// The chain of one horizontal band type: the head takes the first band object of the type, each
// further one a new band; each band takes its objects.
void BuildChain(TnbPage& page, int type, bool shownBySubReport, std::vector<TBinding>& bindings)
{
    TnbBand* last = nullptr;
    for (TnbView* view : page.Objects) {
        TnbBandView* bandView = AsBandView(view);
        if (!bandView || bandView->BandType() != type)
            continue;
        TnbBand* band = last ? new TnbBand(type, &page) : page.Bands[size_t(type)];
        if (last) {
            last->Next = band;
            band->Prev = last;
        }
        last = band;
        ConfigureBand(*band, *bandView, shownBySubReport);
        bindings.push_back({type, band, view});
        TakeObjects(page, band);
    }
    SortChain(page, type);
}

// What lies in no band is drawn at its own place on the page.
void GiveLeftoversToNone(TnbPage& page)
{
    TnbBand* none = page.Bands[btNone];
    none->Y = 0;
    for (TnbView* view : page.Objects) {
        if (!view->Selected)
            continue;
        if (IsStrip(view->ParentBand))
            view->X += view->ParentBand->X;
        view->ParentBand = none;
        view->Selected = 0;
        none->Objects.push_back(view);
    }
}

// A cell draws itself in every column of its row, and a subreport object drawn so would print
// its design caption, not its page: the preparation stops, naming it. One that crosses no band
// lies in no cell and is drawn where it lies.
void RefuseSubReportsInCells(TnbPage& page)
{
    for (TnbView* view : page.Objects) {
        if (view->ObjectType != otSubReport || !IsStrip(view->ParentBand))
            continue;
        const TnbBand* row = nullptr;
        for (int t = 0; t < btTableHeader && !row; ++t)
            for (const TnbBand* b = page.Bands[size_t(t)]; b && !row; b = b->Next)
                if (std::find(b->Objects.begin(), b->Objects.end(), view) != b->Objects.end())
                    row = b;
        TnbEngineState& e = Engine();
        e.ActiveBand = view->ParentBand;
        e.ActiveView = view;
        SetPreparationError(QStringLiteral("Il sottoreport %1 sta in una cella della tabella incrociata (bande %2 e %3): "
                                           "una cella non può mostrare un sottoreport")
                                .arg(view->Name.Text(), BandTypeName(view->ParentBand->BandType),
                                     row ? BandTypeName(row->BandType) : QString()));
        return;
    }
}

// The innermost group header pairs with the outermost-placed footer, at level 0.
void PairGroups(TnbPage& page)
{
    uint8_t level = 0;
    for (TnbBand *header = page.Bands[btGroupHeader]->ChainTail, *footer = page.Bands[btGroupFooter];
         header && footer; header = header->Prev, footer = footer->Next) {
        header->PairedFooter = footer;
        header->GroupLevel = level;
        footer->GroupLevel = level;
        ++level;
    }
}

// Binding, by band type and, within a type, in the reverse order of the band objects: field
// lookups in a dataset's filter read the band kind of a stand-in text object. The band being
// bound is the current one, so an error names it and not the stand-in, which lies in no band of
// the template.
void BindDataSets(TnbPage& page, std::vector<TBinding>& bindings)
{
    TnbEngineState& e = Engine();
    e.ActivePage = &page;
    TnbBand* const savedBand = e.ActiveBand;
    auto standIn = std::make_unique<TnbMemoView>(nullptr);
    e.ActiveView = standIn.get();
    auto clearView = qScopeGuard([&] {
        if (e.ActiveView == standIn.get())
            e.ActiveView = nullptr;
    });
    std::reverse(bindings.begin(), bindings.end());
    std::stable_sort(bindings.begin(), bindings.end(), [](const TBinding& a, const TBinding& b) { return a.Type < b.Type; });
    for (const TBinding& binding : bindings) {
        if (e.PreparationFailed)
            break;
        standIn->BandKind = uint8_t(binding.Type);
        e.ActiveBand = binding.Band;
        binding.Band->BindDataSet(binding.View->FormatStr);
    }
    e.ActiveView = nullptr;
    e.ActiveBand = savedBand;
}

// The master list a group band lies with: a header above the list and below the list before
// it, a footer below the list and above the list after it; none elsewhere.
TnbBand* ListOfGroupBand(const std::vector<TnbBand*>& lists, const TnbBand& band)
{
    const bool header = band.BandType == btGroupHeader;
    for (size_t i = 0; i < lists.size(); ++i) {
        const TnbBand* before = i > 0 ? lists[i - 1] : nullptr;
        const TnbBand* after = i + 1 < lists.size() ? lists[i + 1] : nullptr;
        const bool lies = header ? (!before || band.Y > before->Y) && band.Y < lists[i]->Y
                                 : band.Y > lists[i]->Y && (!after || band.Y < after->Y);
        if (lies)
            return lists[i];
    }
    return nullptr;
}

// Groups that would go by two lists, or by none, give wrong figures whichever records they
// followed: the preparation stops, naming the band.
void RefuseGroupPlacement(TnbBand& band, const TnbBand* list)
{
    TnbEngineState& e = Engine();
    e.ActiveBand = &band;
    e.ActiveView = nullptr; // the band's place is at fault, not an object in it
    const QString where = list ? QStringLiteral("con la lista dei suoi gruppi (nbDataset %1)").arg(list->DataSet->Name())
                               : QStringLiteral("con nessuna lista");
    SetPreparationError(QStringLiteral("La banda di gruppo %1 non sta %2: le bande di gruppo vanno poste sopra e "
                                       "sotto una sola lista")
                            .arg(band.View->Name.Text(), where));
}

// Every program that builds pages has the lookup from the start.
[[maybe_unused]] const bool kLookupInstalled = (InstallBandDataSetLookup(), true);

} // namespace

void InstallBandDataSetLookup()
{
    SetBandDataSetLookup(&PageBandDataSet);
}

// ---- Geometry ----

int32_t TnbPage::LeftX() const
{
    return Margins[0] != 0 ? Margins[0] : PrinterInfo.PrintableLeft;
}

int32_t TnbPage::TopY() const
{
    return Margins[1] != 0 ? Margins[1] : PrinterInfo.PrintableTop;
}

int32_t TnbPage::RightX() const
{
    return Margins[2] != 0 ? PrinterInfo.Width - Margins[2] : PrinterInfo.PrintableLeft + PrinterInfo.PrintableWidth;
}

QString TnbPage::ColumnsError() const
{
    const int64_t room = int64_t(RightX()) - LeftX();
    const int32_t columns = std::max(ColumnCount, 1);
    if (room / columns >= 1)
        return QString();
    return QStringLiteral("Le colonne della pagina sono più strette di un pixel (%1 colonne in %2 pixel)")
        .arg(columns)
        .arg(room);
}

QString TnbPage::MarginsError() const
{
    if (RightX() > LeftX() && MarginBottomY() > TopY())
        return QString();
    return QStringLiteral("Margini senza area di stampa (%1, %2, %3, %4).")
        .arg(Margins[0])
        .arg(Margins[1])
        .arg(Margins[2])
        .arg(Margins[3]);
}

int32_t TnbPage::MarginBottomY() const
{
    return Margins[3] != 0 ? PrinterInfo.Height - Margins[3] : PrinterInfo.PrintableTop + PrinterInfo.PrintableHeight;
}

int32_t TnbPage::BottomY() const
{
    int32_t bottom = MarginBottomY();
    if (HasObjects(Bands[btPageFooter]))
        bottom -= Bands[btPageFooter]->Height;
    return bottom;
}

bool TnbPage::HasObjects(const TnbBand* band)
{
    return band && !band->Objects.empty();
}

// ---- Preparation ----

void TnbPage::BeginPreparation()
{
    InstallBandDataSetLookup();
    if (Bands[0])
        FreeBands();
    for (int t = 0; t < kBandTypeCount; ++t)
        Bands[size_t(t)] = new TnbBand(t, this);
    BuildBands();
    if (Engine().PreparationFailed)
        return;
    LinkLists();
    if (Engine().PreparationFailed)
        return;
    PrepareMemos();
    Prepared = true;
    ColumnNo = 1;
    CurrentNo = 1;
}

bool TnbPage::IsShownBySubReport() const
{
    const TnbReport* report = Engine().ActiveReport;
    if (!report || !report->Pages)
        return false;
    const int index = report->Pages->IndexOf(this);
    if (index < 0)
        return false;
    for (const TnbPage* page : report->Pages->Items)
        for (const TnbView* view : page->Objects)
            if (view->ObjectType == otSubReport)
                if (const auto* sub = dynamic_cast<const TnbSubReportView*>(view); sub && sub->PageIndex == index)
                    return true;
    return false;
}

void TnbPage::BuildBands()
{
    FBandsBuilt = true;
    std::vector<TBinding> bindings;
    const bool anyStrip = AwaitBands(*this);
    PlaceStrips(*this, bindings);
    if (anyStrip)
        GiveObjectsToStrips(*this);
    // The horizontal bands, type by type; the lower type takes an object two bands share.
    const bool shownBySubReport = IsShownBySubReport();
    for (int t = 0; t < btTableHeader; ++t)
        BuildChain(*this, t, shownBySubReport, bindings);
    GiveLeftoversToNone(*this);
    RefuseSubReportsInCells(*this);
    if (Engine().PreparationFailed)
        return;
    PairGroups(*this);
    if (ColumnCount <= 0)
        ColumnCount = 1;
    ColumnWidth = (RightX() - LeftX()) / ColumnCount;
    // A page built in code, or whose margins a host set after the template was read, is refused
    // as the reader refuses it.
    for (const QString& error : {MarginsError(), ColumnsError()}) {
        if (error.isEmpty())
            continue;
        Engine().ActiveBand = nullptr;
        Engine().ActiveView = nullptr;
        SetPreparationError(error);
        return;
    }
    // A table's data columns move right by the strip's width until the page's edge: a strip
    // narrower than a pixel never gets there, and its row would grow one page without end.
    if (TnbBand* strip = Bands[btTableData]; HasObjects(strip) && strip->Width < 1) {
        Engine().ActiveBand = strip;
        Engine().ActiveView = nullptr;
        SetPreparationError(QStringLiteral("La striscia dei dati della tabella è più stretta di un pixel (%1 pixel)")
                                .arg(strip->Width));
        return;
    }
    BindDataSets(*this, bindings);
}

TnbBand* TnbPage::AggregateOwnerOf(const TnbView& view) const
{
    const int type = AggregateOwnerType(view.BandKind);
    // In a chain of lists, each list owns the totals of its own bands.
    if (const TnbBand* holder = view.ParentBand; holder && holder->ListBand && holder->ListBand->BandType == type)
        return holder->ListBand;
    return Bands[size_t(type)];
}

void TnbPage::LinkLists()
{
    for (const int dataType : {btMasterData, btDetailData, btSubDetailData}) {
        // The lists are the bands with datasets at the head of the chain; the generation stops at
        // the first band without one, which prints with the list above it.
        std::vector<TnbBand*> lists;
        for (TnbBand* b = Bands[size_t(dataType)]; b && b->DataSet; b = b->Next)
            lists.push_back(b);
        if (dataType == btMasterData)
            PlaceGroups(lists);
        if (lists.size() < 2)
            continue; // the head serves every band of the level
        for (TnbBand* b = lists.back(); b; b = b->Next)
            b->ListBand = lists.back();
        for (TnbBand* list : lists) {
            list->ListBand = list;
            // The headers printed above the list and the footers printed below it, as the data
            // loop chooses them.
            const int32_t above = list->Prev ? list->Prev->Y : 0;
            const int32_t below = list->LastBandOfList()->Y;
            for (TnbBand* header = Bands[size_t(dataType - 1)]; header; header = header->Next)
                if (header->Y > above && header->Y < below)
                    header->ListBand = list;
            const TnbBand* next = list->NextList();
            for (TnbBand* footer = Bands[size_t(dataType + 1)]; footer; footer = footer->Next)
                if (footer->Y > list->Y && (!next || footer->Y < next->Y))
                    footer->ListBand = list;
        }
    }
}

void TnbPage::PlaceGroups(const std::vector<TnbBand*>& lists)
{
    FGroupList = Bands[btMasterData];
    // One list takes its groups wherever they lie.
    if (lists.size() < 2 || !HasObjects(Bands[btGroupHeader]))
        return;
    TnbBand* list = nullptr;
    for (TnbBand* header = Bands[btGroupHeader]; header; header = header->Next)
        for (TnbBand* band : {header, header->PairedFooter}) {
            if (!band || !band->View)
                continue;
            TnbBand* own = ListOfGroupBand(lists, *band);
            if (!list)
                list = own;
            if (!own || own != list) {
                RefuseGroupPlacement(*band, list);
                return;
            }
        }
    FGroupList = list;
    for (const int type : {btGroupHeader, btGroupFooter})
        for (TnbBand* band = Bands[size_t(type)]; band; band = band->Next)
            band->ListBand = list;
}

TnbBand* TnbPage::GroupList() const
{
    return FGroupList ? FGroupList : Bands[btMasterData];
}

TnbBand* TnbPage::FooterTotalsList() const
{
    return PrintedList ? PrintedList : Bands[btMasterData];
}

void TnbPage::PrepareMemos()
{
    if (Prepared)
        return;
    TnbEngineState& e = Engine();
    e.ActivePage = this;
    auto clearOwner = qScopeGuard([&] { e.AggregateOwner = nullptr; });
    for (TnbView* view : Objects) {
        if (e.PreparationFailed)
            break;
        if (AsBandView(view))
            continue;
        view->BandKind = view->ParentBand ? view->ParentBand->BandType : uint8_t(btNone);
        auto* memo = dynamic_cast<TnbCustomMemoView*>(view);
        if (!memo)
            continue;
        e.ActiveView = memo;
        e.ActiveBand = memo->ParentBand;
        e.AggregateOwner = AggregateOwnerOf(*memo);
        const bool suppressed = e.SuppressDrawing;
        e.SuppressDrawing = false;
        memo->HasTableAggregate = 0;
        memo->HasLineBreaks = 0;
        SetExpressionErrorMode(1);
        auto restore = qScopeGuard([&] {
            SetExpressionErrorMode(0);
            e.SuppressDrawing = suppressed;
        });
        memo->ExpandText();
    }
}

// ---- End of a build ----

void TnbPage::EndPreparation()
{
    std::exception_ptr failure;
    // Each band ends its dataset's run, the chains in type order, each from its tail back.
    for (TnbBand* head : Bands) {
        std::vector<TnbBand*> chain = ChainOf(head);
        for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
            try {
                (*it)->ReleaseDataSet();
            } catch (...) {
                if (!failure)
                    failure = std::current_exception();
            }
        }
    }
    FreeBands();
    if (FBandsBuilt) {
        for (TnbView* view : Objects) {
            view->ParentBand = nullptr;
            if (view->ObjectType == otBand)
                continue;
            view->X = view->DesignX;
            view->Y = view->DesignY;
            view->DY = view->DesignDY;
            view->DX = view->DesignDX;
            view->Selected = 0;
        }
    }
    FBandsBuilt = false;
    Prepared = false;
    if (failure)
        std::rethrow_exception(failure);
}

void TnbPage::FreeBands()
{
    TnbEngineState& e = Engine();
    for (TnbBand*& head : Bands) {
        for (TnbBand* b = head; b; b = b->Next) {
            // No engine state may keep a band that goes.
            if (e.ActiveBand == b)
                e.ActiveBand = nullptr;
            if (e.AggregateOwner == b)
                e.AggregateOwner = nullptr;
            if (e.LastAggregateBand == b)
                e.LastAggregateBand = nullptr;
        }
        delete head;
        head = nullptr;
    }
    FHeaderQueue.clear();
    FreeRecording();
    FKeptFillerRows.clear();
    ParkedBand = nullptr;
    ShownInHeader = nullptr; // a band of another page, freed with it
    FGroupList = nullptr;
    PrintedList = nullptr;
    FLevelList = {};
}

void TnbPage::DiscardBands()
{
    // The page goes while its bands still exist (a build that never ended): the datasets they
    // hold may be gone already, so none is touched.
    for (TnbBand* head : Bands)
        for (TnbBand* b = head; b; b = b->Next)
            b->DataSet = nullptr;
    FreeBands();
}

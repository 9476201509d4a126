/*
 * Keeps the running totals behind the report language's SUM, AVG, MIN, MAX and COUNT. Statistic
 * calls work in two modes, chosen by whether the engine has an AggregateOwner. During the scan,
 * each call registers a key (function, expression, object name, group level) in the owner band's
 * sorted store, or in its table store for table cells. While printing, AccumulateAggregates folds
 * each data record into those accumulators and ResetAggregates restarts them by group level; a
 * text object's call then reads back the accumulator stored under its own key. Engine state
 * (ActiveBand, ActiveView, ActivePage, LastAggregateBand, CrossColumn) decides which band and
 * column a call refers to.
 */
#include "engine/layout/Aggregates.h"

#include "engine/layout/Band.h"
#include "engine/objects/BandView.h"
#include "engine/data/DataLookup.h"
#include "engine/data/Dataset.h"
#include "engine/EngineState.h"
#include "engine/expr/Expr.h"
#include "engine/objects/MemoView.h"
#include "engine/template/Page.h"
#include "engine/Preparation.h"
#include "engine/Report.h"
#include "engine/objects/View.h"
#include "platform/core/LikelyCast.h"
#include "platform/core/StringList.h"

#include <algorithm>

namespace {

// Object names are cut to this length both when a key is built and when the active name is read,
// so that registration and lookup agree and the length fits the key's length character.
constexpr int kMaxObjectNameLength = 255;
// Passed as a reset level, this restarts every level, since each stored level is a byte.
constexpr uint8_t kEveryLevel = 0xFF;

// Case folding keeps a text's length, and texts that match exactly need no folding.
bool SameText(const QString& a, const QString& b)
{
    return a.size() == b.size() && (a == b || TStringList::CompareText(a, b) == 0);
}

// The parts of a key: "NAME(" expression ")" object name, its length and (band store) the level.
bool ParseKey(const QString& key, bool withLevel, TnbAggregateFunction& function, QString& expression,
              QString& objectName, uint8_t& level)
{
    // The level, when present, is the last character and the name length comes just before it. The
    // shortest valid key is the three-letter function, "(", ")" and the tail, with an empty
    // expression and name.
    const qsizetype tail = withLevel ? 2 : 1;
    if (key.size() < 5 + tail || key[3] != u'(' || !AggregateFunctionOf(key.left(3), function))
        return false;
    // Example: "SUM(a)x" followed by characters 1 and 0 has size 9, so nameLength is 1 and
    // expressionLength is 9-5-2-1 = 1. key[5] is ')', which gives expression "a", name "x" and
    // level 0.
    const qsizetype nameLength = key[key.size() - tail].unicode();
    const qsizetype expressionLength = key.size() - 5 - tail - nameLength;
    // A negative length means the stored name length exceeds the key. A misplaced ')' means the
    // key was not built by AggregateKey.
    if (expressionLength < 0 || key[4 + expressionLength] != u')')
        return false;
    expression = key.mid(4, expressionLength);
    objectName = key.mid(5 + expressionLength, nameLength);
    level = withLevel ? uint8_t(key.back().unicode()) : 0;
    return true;
}

// A text value that is empty counts as 0 in every aggregate.
const Variant& Aggregable(const Variant& value)
{
    static const Variant zero(int32_t(0));
    // The shared zero is returned by reference, so callers fold it without a copy.
    return value.IsText() && value.RawText().isEmpty() ? zero : value;
}

// Folds one value into an accumulator; n is the number of values folded in before (AVG).
void Fold(TnbAggregateFunction function, Variant& accumulator, const Variant& value, int32_t n)
{
    switch (function) {
    // The running mean is rebuilt from the previous mean times its count. Example: a mean of 4
    // over n = 2 values, folding in 7, gives (8 + 7) / 3 = 5.
    case afSum: accumulator = VarArith(TVarOp::Add, accumulator, value); break;
    case afAvg:
        accumulator = VarArith(TVarOp::Divide,
                               VarArith(TVarOp::Add, VarArith(TVarOp::Multiply, accumulator, Variant(n)), value),
                               Variant(int32_t(n + 1)));
        break;
    case afMin:
        // Ties keep the earlier value. The first value always replaces the start of ±1e200 from
        // AggregateStart unless it lies beyond that bound.
        if (VarCompare(value, accumulator) < 0)
            accumulator = value;
        break;
    case afMax:
        if (VarCompare(value, accumulator) > 0)
            accumulator = value;
        break;
    }
}

// While the records of a band are folded in, bare field names in the expressions are those of
// the band's own level, whatever object was drawn last: the band's object stands as the view.
class TBandViewScope {
public:
    // The saved view and page are restored in the destructor, so an exception from
    // EvaluateExpression still leaves the engine's active objects as they were.
    explicit TBandViewScope(TnbBand& band) : FSavedView(Engine().ActiveView), FSavedPage(Engine().ActivePage)
    {
        TnbEngineState& e = Engine();
        e.ActivePage = band.Page;
        if (band.View) {
            // Setting the band's type on its view lets expressions evaluated under it know which
            // band kind stands as the view.
            band.View->BandKind = band.BandType;
            e.ActiveView = band.View;
        }
    }
    ~TBandViewScope()
    {
        Engine().ActiveView = FSavedView;
        Engine().ActivePage = FSavedPage;
    }
    TBandViewScope(const TBandViewScope&) = delete;
    TBandViewScope& operator=(const TBandViewScope&) = delete;

private:
    TnbView* FSavedView;
    TnbPage* FSavedPage;
};

// Falls back to the active band's page when no page is active, and gives null when neither exists.
TnbPage* CurrentPage()
{
    const TnbEngineState& e = Engine();
    if (e.ActivePage)
        return e.ActivePage;
    return e.ActiveBand ? e.ActiveBand->Page : nullptr;
}

// Bands is indexed by band type, so this is the current page's single band of that type, or null.
TnbBand* PageBand(int bandType)
{
    TnbPage* page = CurrentPage();
    return page ? page->Bands[size_t(bandType)] : nullptr;
}

// Page and column footers total the list printed above them, of the lists of a chain.
bool IsPageTotalsFooter(const TnbBand& band)
{
    return band.BandType == btPageFooter || band.BandType == btColumnFooter;
}

// The data band whose totals a band of a data level reads: in a chain of lists the band's own
// list, else the head of the level's chain.
TnbBand* TotalsBand(const TnbBand* active, int dataType)
{
    // A band belonging to a list of the requested type reads that list, so each list in a chain
    // keeps separate totals.
    if (active && active->ListBand && active->ListBand->BandType == dataType)
        return active->ListBand;
    // Page and column footers of a master chain read whichever list the page reports as printed
    // above them.
    if (active && IsPageTotalsFooter(*active) && dataType == btMasterData && active->Page)
        return active->Page->FooterTotalsList();
    return PageBand(dataType);
}

void RejectStatistic(const QString& upperName)
{
    SetPreparationError(QStringLiteral("Non è possibile inserire in una banda non abilitata la funzione statistica : ") +
                        upperName);
}

QString ActiveObjectName()
{
    const TnbView* view = Engine().ActiveView;
    // Uses the same truncation as AggregateKey so that name-based lookups match registered keys.
    return view ? view->Name.Text().left(kMaxObjectNameLength) : QString();
}

// COUNT(name): the record count of the dataset the name leads to.
void CountRecords(const QString& upperName, const QString& argument, Variant& value)
{
    TDataSet* dataSet = nullptr;
    TField* field = nullptr;
    // On failure the value stays unchanged and only a preparation error is recorded. The call
    // still counts as done.
    FindFieldInCurrentBand(argument, dataSet, field);
    if (dataSet)
        value = Variant(int32_t(GetRecordCount(dataSet)));
    else
        SetPreparationError(QStringLiteral("Formato parametri non valido nella funzione : ") + upperName);
}

// COUNT(): the records folded in since the last reset of the band's level, or the cross-table
// rows of the table strip.
void CountAggregated(const QString& upperName, Variant& value)
{
    const TnbBand* active = Engine().ActiveBand;
    const TnbBand* source = nullptr;
    bool resets = false;
    // A cell lying horizontally inside the table data band counts cross-table rows, which are the
    // band's resets and not its records.
    if (ViewInBandHorizontally(btTableData)) {
        source = PageBand(btTableData);
        resets = true;
    } else if (active) {
        switch (active->BandType) {
        case btReportFooter:
        case btPageFooter:
        case btMasterData:
        case btMasterFooter:
        case btColumnFooter:
        case btGroupFooter: source = TotalsBand(active, btMasterData); break;
        case btDetailData:
        case btDetailFooter: source = TotalsBand(active, btDetailData); break;
        case btSubDetailData:
        case btSubDetailFooter: source = TotalsBand(active, btSubDetailData); break;
        case btTableFooter:
            source = PageBand(btTableData);
            resets = true;
            break;
        default: break;
        }
    }
    if (!source) {
        RejectStatistic(upperName);
        return;
    }
    // Example: with RecordsFolded 10 and group level 2 restarted at 7, this yields 3. At level 0
    // it yields RecordsAggregated.
    value = Variant(int32_t(resets ? source->Resets : RecordsOfLevel(*source, active ? active->GroupLevel : 0)));
}

// The scan: registers the key of this call in the owner band's store.
void RegisterAggregate(TnbReport& report, const QString& upperName, const QString& argument, Variant& value)
{
    TnbEngineState& e = Engine();
    // The caller calls this only when AggregateOwner is set, so owner is not null here.
    TnbBand* owner = e.AggregateOwner;
    if (owner->BandType == btNone) {
        RejectStatistic(upperName);
        return;
    }
    const TnbBand* active = e.ActiveBand;
    const uint8_t activeType = active ? active->BandType : uint8_t(btNone);
    // A table footer object registers as a table aggregate only when it also lies inside one of
    // the report, page, master or column footers.
    const bool footerCell = activeType == btTableFooter && ViewInFooterBand();
    if (activeType == btTableData || footerCell) {
        if (footerCell)
            if (auto* memo = dynamic_cast<TnbCustomMemoView*>(e.ActiveView))
                memo->HasTableAggregate = 1;
        // Level -1 leaves the level character out, which is the form ParseKey expects for the
        // table store.
        owner->TableAggregates.Add(AggregateKey(upperName, argument, ActiveObjectName(), -1));
    } else {
        const QString key = AggregateKey(upperName, argument, ActiveObjectName(), active ? active->GroupLevel : 0);
        // Every list of a chain keeps the totals of the page and column footers it may end up above.
        const bool everyList = active && IsPageTotalsFooter(*active) && owner->BandType == btMasterData;
        // Without everyList the loop runs once, for the owner alone.
        for (TnbBand* list = owner; list; list = everyList ? list->NextList() : nullptr) {
            Variant start;
            report.AggregateStartValue(upperName, start);
            // Add keeps the existing entry when the key is already stored, so a second
            // registration does not reset its accumulator.
            list->Aggregates.Add(key, start);
        }
    }
    // During the scan the call evaluates to Integer 1 rather than to any total.
    value = Variant(int32_t(1));
}

// The accumulators of the table columns combined, for a cell of the table footer strip.
Variant CombineColumns(TnbAggregateFunction function, const std::vector<Variant>& values, int32_t columns)
{
    Variant result = AggregateStart(function);
    // AVG over columns is the plain mean of the column means, not weighted by their record counts.
    // Example: column means 2, 4 and 9 give 15 / 3 = 5. With no columns the result is Integer 0.
    if (function == afAvg) {
        if (columns <= 0)
            return result;
        for (int32_t i = 0; i < columns; ++i)
            result = VarArith(TVarOp::Add, result, values[size_t(i)]);
        return VarArith(TVarOp::Divide, result, Variant(columns));
    }
    // For SUM, MIN and MAX this folds the column accumulators in the same way as record values.
    for (int32_t i = 0; i < columns; ++i)
        Fold(function, result, values[size_t(i)], i);
    return result;
}

// A printed text object: the accumulator of its key.
void ReadAggregate(TnbAggregateFunction function, const QString& argument, Variant& value)
{
    TnbEngineState& e = Engine();
    const TnbBand* active = e.ActiveBand;
    const auto* memo = LikelyCast<const TnbCustomMemoView, const TnbMemoView>(e.ActiveView);
    // The memo flag is set only by RegisterAggregate for table footer cells.
    const bool acrossColumns = memo && memo->HasTableAggregate;
    if (acrossColumns || ViewInBandHorizontally(btTableData)) {
        TnbBand* table = PageBand(btTableData);
        // Recorded even when no entry is found, so a later object of no band reads from the table
        // band.
        e.LastAggregateBand = table;
        const TnbTableAggregate* entry =
            table ? table->TableAggregates.Find(function, argument, ActiveObjectName()) : nullptr;
        if (!entry)
            return;
        const auto count = int32_t(entry->Values.size());
        if (!acrossColumns) {
            // CrossColumn is 1-based. A column without an accumulator leaves the value unchanged.
            if (e.CrossColumn >= 1 && count >= e.CrossColumn)
                value = entry->Values[size_t(e.CrossColumn - 1)];
        } else if (count >= table->MaxRecords) {
            // Columns are combined only once every column up to the widest row count has an
            // accumulator.
            value = CombineColumns(function, entry->Values, table->MaxRecords);
        }
        return;
    }
    TnbBand* band = nullptr;
    if (ViewInBandHorizontally(btTableFooter)) {
        band = PageBand(btTableData);
    } else if (active) {
        const int t = active->BandType;
        // These ranges rely on the numeric order of the band type constants, where each data
        // level's bands lie between its header and footer types.
        if (t <= btMasterFooter || (t >= btColumnHeader && t <= btGroupFooter))
            band = TotalsBand(active, btMasterData);
        else if (t <= btDetailFooter)
            band = TotalsBand(active, btDetailData);
        else if (t <= btSubDetailFooter)
            band = TotalsBand(active, btSubDetailData);
        else if (t >= btTableHeader && t <= btTableFooter)
            band = PageBand(btTableData);
        else
            band = e.LastAggregateBand; // background and the objects of no band
    }
    // Updated even when no band is found, which clears the fallback for objects of no band.
    e.LastAggregateBand = band;
    if (!band)
        return;
    if (const TnbAggregate* entry = FindReadAggregate(*band, function, argument))
        value = entry->Value;
}

} // namespace

bool AggregateFunctionOf(const QString& upperName, TnbAggregateFunction& function)
{
    // Comparison is exact, so callers must pass the name already in upper case.
    if (upperName == u"SUM")
        function = afSum;
    else if (upperName == u"AVG")
        function = afAvg;
    else if (upperName == u"MIN")
        function = afMin;
    else if (upperName == u"MAX")
        function = afMax;
    else
        return false;
    return true;
}

Variant AggregateStart(TnbAggregateFunction function)
{
    switch (function) {
    case afSum:
    case afAvg: return Variant(int32_t(0));
    // MIN starts at Float 1e200 and MAX at Float -1e200. An out-of-range function value falls
    // through to MAX's start.
    case afMin: return Variant(1e200);
    case afMax: break;
    }
    return Variant(-1e200);
}

// Example: ("SUM", "Qta", "Memo1", 2) gives "SUM(Qta)Memo1" followed by the characters 5 and 2. A
// negative level leaves out the last character.
QString AggregateKey(const QString& upperName, const QString& argument, const QString& objectName, int level)
{
    const QString name = objectName.left(kMaxObjectNameLength);
    QString key;
    key.reserve(upperName.size() + argument.size() + name.size() + 4);
    key += upperName;
    key += u'(';
    key += argument;
    key += u')';
    key += name;
    key += QChar(char16_t(name.size()));
    // Only the low byte is kept, so kEveryLevel and any level above 255 wrap into 0..255.
    if (level >= 0)
        key += QChar(char16_t(level & 0xFF));
    return key;
}

// ---- TnbAggregateStore ----

int TnbAggregateStore::IndexOf(const QString& key) const
{
    // Items are kept sorted by CompareText, so a binary search finds the first candidate and
    // SameText confirms it.
    const auto at = std::lower_bound(FItems.begin(), FItems.end(), key, [](const TnbAggregate& item, const QString& k) {
        return TStringList::CompareText(item.Key, k) < 0;
    });
    if (at != FItems.end() && SameText(at->Key, key))
        return int(at - FItems.begin());
    return -1;
}

int TnbAggregateStore::Add(const QString& key, const Variant& value)
{
    TnbAggregate item;
    // An unparsable key stores nothing and returns -1.
    if (!ParseKey(key, true, item.Function, item.Expression, item.ObjectName, item.Level))
        return -1;
    const auto at = std::lower_bound(FItems.begin(), FItems.end(), key, [](const TnbAggregate& entry, const QString& k) {
        return TStringList::CompareText(entry.Key, k) < 0;
    });
    // A duplicate key returns its index and keeps the stored value; the passed value is ignored.
    if (at != FItems.end() && SameText(at->Key, key))
        return int(at - FItems.begin());
    item.Key = key;
    item.Value = value;
    // Inserting shifts indices, so the ReuseFrom links must be rebuilt before the next
    // accumulation.
    FReuseKnown = false;
    const auto index = at - FItems.begin();
    FItems.insert(at, std::move(item));
    return int(index);
}

// Lookup is linear and needs the level to match exactly. When several keys match, the first in
// sorted key order wins.
const TnbAggregate* TnbAggregateStore::Find(TnbAggregateFunction function, const QString& argument,
                                            const QString& objectName, uint8_t level) const
{
    for (const TnbAggregate& item : FItems)
        if (item.Function == function && item.Level == level && SameText(item.Expression, argument) &&
            SameText(item.ObjectName, objectName))
            return &item;
    return nullptr;
}

void TnbAggregateStore::LinkReuse()
{
    // Each item points to the first earlier item that has the same expression (compared
    // case-sensitively) and evaluates it itself. Sources therefore come earlier and are never
    // chained. Example: AVG(a) sorts before SUM(a), so SUM(a) copies AVG(a)'s record value.
    for (size_t i = 0; i < FItems.size(); ++i) {
        FItems[i].ReuseFrom = -1;
        for (size_t j = 0; j < i; ++j)
            if (FItems[j].ReuseFrom < 0 && FItems[j].Expression == FItems[i].Expression) {
                FItems[i].ReuseFrom = int(j);
                break;
            }
    }
    FReuseKnown = true;
}

// ---- TnbTableAggregateStore ----

int TnbTableAggregateStore::IndexOf(const QString& key) const
{
    for (size_t i = 0; i < FItems.size(); ++i)
        if (SameText(FItems[i].Key, key))
            return int(i);
    return -1;
}

// Unlike the band store, this one keeps insertion order and searches linearly, and its keys carry
// no level.
int TnbTableAggregateStore::Add(const QString& key)
{
    // Duplicates are checked before parsing, so a repeated key returns its index without being
    // parsed again.
    const int existing = IndexOf(key);
    if (existing >= 0)
        return existing;
    TnbTableAggregate item;
    uint8_t level = 0;
    if (!ParseKey(key, false, item.Function, item.Expression, item.ObjectName, level))
        return -1;
    item.Key = key;
    FItems.push_back(std::move(item));
    return int(FItems.size()) - 1;
}

const TnbTableAggregate* TnbTableAggregateStore::Find(TnbAggregateFunction function, const QString& argument,
                                                      const QString& objectName) const
{
    for (const TnbTableAggregate& item : FItems)
        if (item.Function == function && SameText(item.Expression, argument) && SameText(item.ObjectName, objectName))
            return &item;
    return nullptr;
}

// ---- Accumulation ----

void ResetAggregates(TnbBand& band, uint8_t level)
{
    // While drawing is suppressed, the counters and accumulators are left as they were.
    if (Engine().SuppressDrawing)
        return;
    for (int i = 0; i < band.Aggregates.Count(); ++i) {
        TnbAggregate& item = band.Aggregates[i];
        // Only levels at or below the reset level restart, so an inner group's reset keeps the
        // outer totals.
        if (item.Level <= level)
            item.Value = AggregateStart(item.Function);
    }
    band.RecordsAggregated = 0;
    ++band.Resets;
    // Grows the list so that entries 0 through level exist before they are overwritten with the
    // current folded count.
    if (band.LevelRestartedAt.size() <= level)
        band.LevelRestartedAt.resize(size_t(level) + 1);
    std::fill_n(band.LevelRestartedAt.begin(), size_t(level) + 1, band.RecordsFolded);
}

int32_t RecordsOfLevel(const TnbBand& band, uint8_t level)
{
    // Every restart reaches level 0; RecordsAggregated alone also follows the totals a page
    // footer shows without the record still to be printed.
    if (level == 0)
        return band.RecordsAggregated;
    // A level that has never been restarted counts from the first folded record.
    const int32_t restartedAt = level < band.LevelRestartedAt.size() ? band.LevelRestartedAt[level] : 0;
    return band.RecordsFolded - restartedAt;
}

void AccumulateAggregates(TnbBand& band)
{
    TnbEngineState& e = Engine();
    // Nothing is folded or counted while drawing is suppressed, without a dataset, or past its
    // end.
    if (e.SuppressDrawing || !band.DataSet || band.DataSet->Eof())
        return;
    TnbAggregateStore& store = band.Aggregates;
    if (store.Count() > 0) {
        TBandViewScope scope(band);
        if (!store.FReuseKnown)
            store.LinkReuse();
        for (TnbAggregate& item : store.FItems) {
            // The source comes earlier in FItems, so its RecordValue for this record is already
            // set.
            if (item.ReuseFrom >= 0)
                item.RecordValue = store.FItems[size_t(item.ReuseFrom)].RecordValue;
            else
                EvaluateExpression(item.Expression, item.RecordValue);
            // The count passed in is taken before this record's increments below, which is what
            // the AVG fold needs.
            Fold(item.Function, item.Value, Aggregable(item.RecordValue), RecordsOfLevel(band, item.Level));
        }
    }
    // RecordsAggregated restarts on every reset, while RecordsFolded only grows, which lets
    // restart marks measure each level.
    ++band.RecordsAggregated;
    ++band.RecordsFolded;

    // A master data row adds one value to each table column's accumulator.
    const TnbBand* active = e.ActiveBand;
    const TnbBand* master = band.Page ? band.Page->Bands[btMasterData] : nullptr;
    // Table columns advance only on master data rows while the master dataset still has a record.
    if (!active || active->BandType != btMasterData || !master || !master->DataSet || master->DataSet->Eof())
        return;
    // Already incremented above, so the column index is 1-based. Example: the third master row
    // fills column 3.
    const int32_t column = band.RecordsAggregated;
    if (band.TableAggregates.Count() > 0) {
        TBandViewScope scope(band);
        for (int i = 0; i < band.TableAggregates.Count(); ++i) {
            TnbTableAggregate& item = band.TableAggregates[i];
            // A new accumulator is appended only for the next column in order.
            if (int32_t(item.Values.size()) == column - 1) {
                item.Values.push_back(AggregateStart(item.Function));
                item.Counts.push_back(0);
            }
            if (int32_t(item.Values.size()) < column)
                continue; // a column reached out of order has no accumulator to take the value
            Variant value;
            EvaluateExpression(item.Expression, value);
            // Each column keeps its own folded count, so AVG within a column divides by that
            // column's records.
            int32_t& folded = item.Counts[size_t(column - 1)];
            Fold(item.Function, item.Values[size_t(column - 1)], Aggregable(value), folded);
            ++folded;
        }
    }
    // MaxRecords is the widest column count, which ReadAggregate needs before combining columns.
    band.MaxRecords = std::max(band.MaxRecords, band.RecordsAggregated);
}

void UpdateAggregates(TnbBand& band, TnbDataSetOperation operation)
{
    // Other dataset operations neither reset nor fold.
    if (operation == dsoFirst) {
        // A run starts its groups afresh, the outer ones too: a subreport's list runs once for
        // every record that shows it, besides the run that records it.
        ResetAggregates(band, kEveryLevel);
        AccumulateAggregates(band);
    } else if (operation == dsoNext) {
        AccumulateAggregates(band);
    }
}

// ---- The resolver's statistic functions ----

bool ViewInBandHorizontally(int bandType)
{
    // True only when the page has a band of that type with a view and the object's design span
    // lies within the band's horizontal bounds. The right edges are summed in 64 bits.
    const TnbView* view = Engine().ActiveView;
    const TnbBand* band = PageBand(bandType);
    if (!view || !band || !band->View)
        return false;
    return view->DesignX >= band->X && int64_t(view->DesignX) + view->DX <= int64_t(band->X) + band->Width;
}

bool ViewInFooterBand()
{
    // Tests vertical containment of the object's design box against each footer band's view top
    // and height.
    const TnbView* view = Engine().ActiveView;
    if (!view)
        return false;
    for (int type : {btReportFooter, btPageFooter, btMasterFooter, btColumnFooter}) {
        const TnbBand* band = PageBand(type);
        if (!band || !band->View)
            continue;
        const int32_t top = band->View->Y;
        if (view->DesignY >= top && int64_t(view->DesignY) + view->DY <= int64_t(top) + band->Height)
            return true;
    }
    return false;
}

TnbBuiltInCall CallStatisticFunction(TnbReport& report, const QString& upperName, const QStringList& arguments,
                                     Variant& value)
{
    // COUNT takes zero or one argument. Conversion or lookup failures inside it are reported as
    // preparation errors, not through the return code.
    if (upperName == u"COUNT") {
        if (arguments.size() > 1)
            return TnbBuiltInCall::WrongArgumentCount;
        if (arguments.size() == 1)
            CountRecords(upperName, arguments[0], value);
        else
            CountAggregated(upperName, value);
        return TnbBuiltInCall::Done;
    }
    TnbAggregateFunction function;
    if (!AggregateFunctionOf(upperName, function))
        return TnbBuiltInCall::NotBuiltIn;
    if (arguments.size() != 1)
        return TnbBuiltInCall::WrongArgumentCount;
    // A set AggregateOwner means a template scan, where calls register keys; otherwise they read
    // printed totals.
    if (Engine().AggregateOwner)
        RegisterAggregate(report, upperName, arguments[0], value);
    else
        ReadAggregate(function, arguments[0], value);
    return TnbBuiltInCall::Done;
}

const TnbAggregate* FindReadAggregate(const TnbBand& band, TnbAggregateFunction function, const QString& argument)
{
    // Uses the active band's group level and object name, the same parts under which
    // RegisterAggregate stored the key.
    const TnbBand* active = Engine().ActiveBand;
    return band.Aggregates.Find(function, argument, ActiveObjectName(), active ? active->GroupLevel : 0);
}

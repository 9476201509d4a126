#pragma once

#include "engine/expr/Functions.h"
#include "engine/expr/Variant.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <vector>

class TnbBand;
class TnbReport;
enum TnbDataSetOperation : uint8_t;

// The running aggregates SUM, AVG, MIN and MAX of a data band. The page's scan registers one key
// per text object and call (the resolver answers 1 meanwhile); every move of the band's dataset
// folds the record in; group breaks reset them by level; a printed text object reads its key.

enum TnbAggregateFunction : uint8_t { afSum, afAvg, afMin, afMax };

// The function of a name in upper case ("SUM", ...); false for any other name.
bool AggregateFunctionOf(const QString& upperName, TnbAggregateFunction& function);
// SUM and AVG start at the Integer 0, MIN at 1e200, MAX at -1e200.
Variant AggregateStart(TnbAggregateFunction function);

// The key of one aggregate: NAME "(" ARG ")" OBJ, one character holding the length of OBJ and,
// for the band store, one character holding the group level (level < 0: the table key, without).
QString AggregateKey(const QString& upperName, const QString& argument, const QString& objectName, int level);

// One accumulator of a band's store, with its key taken apart once.
struct TnbAggregate {
    QString Key;
    QString Expression;
    QString ObjectName;
    TnbAggregateFunction Function = afSum;
    uint8_t Level = 0;
    Variant Value;
    // An earlier accumulator of the same expression: its value of the record serves this one too.
    int ReuseFrom = -1;
    Variant RecordValue; // the expression's value for the record being folded in
};

// The band's store: accumulators sorted by key, compared without regard to case as the
// platform's sorted string lists do.
class TnbAggregateStore {
public:
    int Count() const { return int(FItems.size()); }
    TnbAggregate& operator[](int i) { return FItems[size_t(i)]; }
    const TnbAggregate& operator[](int i) const { return FItems[size_t(i)]; }
    int IndexOf(const QString& key) const;
    // Adds the key with its start value when it is missing; returns its index. A key whose form
    // is not that of AggregateKey is refused (-1).
    int Add(const QString& key, const Variant& value);
    // The accumulator of one call of a printed text object, found without building its key.
    const TnbAggregate* Find(TnbAggregateFunction function, const QString& argument, const QString& objectName,
                             uint8_t level) const;
    void Clear() { FItems.clear(); }

private:
    friend void AccumulateAggregates(TnbBand& band);
    void LinkReuse();
    std::vector<TnbAggregate> FItems;
    bool FReuseKnown = false;
};

// One table aggregate: an accumulator per cross-table column.
struct TnbTableAggregate {
    QString Key;
    QString Expression;
    QString ObjectName;
    TnbAggregateFunction Function = afSum;
    std::vector<Variant> Values;
    std::vector<int32_t> Counts; // values folded into each column, the weight of its AVG
};

// The table data strip's store, in the order the keys were registered.
class TnbTableAggregateStore {
public:
    int Count() const { return int(FItems.size()); }
    TnbTableAggregate& operator[](int i) { return FItems[size_t(i)]; }
    const TnbTableAggregate& operator[](int i) const { return FItems[size_t(i)]; }
    int IndexOf(const QString& key) const;
    // Adds the key with no column values when it is missing; returns its index (-1 for a key not
    // of the table form).
    int Add(const QString& key);
    const TnbTableAggregate* Find(TnbAggregateFunction function, const QString& argument,
                                  const QString& objectName) const;
    void Clear() { FItems.clear(); }

private:
    std::vector<TnbTableAggregate> FItems;
};

// The accumulator of band's store that the text object being printed (ActiveView, in
// ActiveBand) reads for one call of function on argument; none when there is no such key.
const TnbAggregate* FindReadAggregate(const TnbBand& band, TnbAggregateFunction function, const QString& argument);

// Puts the start value back into every accumulator of the level or below and starts the count
// again. Nothing in the counting pass of a double pass.
void ResetAggregates(TnbBand& band, uint8_t level);
// The records folded into band's accumulators of that level since they last restarted: what
// COUNT() shows in a band of that group level, and the weight of an AVG of that level.
int32_t RecordsOfLevel(const TnbBand& band, uint8_t level);
// Folds the band's current record into its accumulators (and, for a master data row, into the
// current table column). Nothing in the counting pass, nor when the dataset is at its end.
void AccumulateAggregates(TnbBand& band);
// The step after a dataset operation: dsoFirst resets every level and folds the first record
// in, dsoNext folds the record in.
void UpdateAggregates(TnbBand& band, TnbDataSetOperation operation);

// The resolver's statistic functions COUNT, SUM, AVG, MIN and MAX: NotBuiltIn for other names,
// WrongArgumentCount (nothing recorded) for a bad count; their other errors are recorded here and
// leave the value Empty. While the page's scan runs (AggregateOwner set), SUM, AVG, MIN and MAX
// register their keys and give 1.
TnbBuiltInCall CallStatisticFunction(TnbReport& report, const QString& upperName, const QStringList& arguments,
                                     Variant& value);

// Whether ActiveView lies within the horizontal span of the active page's band of that type.
bool ViewInBandHorizontally(int bandType);
// Whether ActiveView lies within a report footer, page footer, master footer or column footer
// band of the active page, vertically.
bool ViewInFooterBand();

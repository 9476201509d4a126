/*
 * Implements the report datasets that bands iterate. TnbDataset only numbers records and forwards
 * each move to its host's events. TnbDBDataSet also drives a platform dataset, named by a stored
 * reference that is resolved once the form is loaded. BeginRun and EndRun bracket a run and nest
 * through RunCount: the outermost run opens the platform dataset if needed, saves its record and
 * may disable its controls, and the matching last EndRun restores all of it. When Filtered is set,
 * every move skips the records the Filter rejects, and ErrorText holds the last problem found with
 * the dataset.
 */
#include "engine/data/Dataset.h"

#include "engine/EngineState.h"
#include "engine/Preparation.h"
#include "engine/Report.h"
#include "platform/data/DataSet.h"
#include "platform/core/Exception.h"

namespace {
// The first line of every filter error raised by SkipFiltered.
const QString kFilterError = QStringLiteral("Errore nell'espressione del filtro della banda.");

// Without a point, the reference names a component of owner; with one, the text before the first
// point names a global window. Unlike the expression-layer lookups, a missing component throws
// here.
TDataSet* ResolveComponentReference(TComponent* owner, const QString& reference)
{
    TComponent* component = nullptr;
    const qsizetype dot = reference.indexOf(u'.');
    if (dot < 0) {
        component = owner ? owner->FindComponent(reference) : nullptr;
    } else if (TComponent* window = TScreen::Instance().FindGlobalComponent(reference.left(dot))) {
        component = window->FindComponent(reference.mid(dot + 1));
    }
    if (!component)
        throw Exception(QStringLiteral("Il dataset \"%1\" non esiste").arg(reference));
    auto* dataSet = dynamic_cast<TDataSet*>(component);
    if (!dataSet)
        throw EInvalidCast(QStringLiteral("Il componente \"%1\" non è un dataset").arg(reference));
    return dataSet;
}
} // namespace

TnbDataset::TnbDataset(TComponent* owner) : TComponent(owner)
{
    // The object's address makes the name distinct among live objects.
    if (!owner)
        SetName(QStringLiteral("N") + QString::number(quintptr(this)));
}

TnbDataset::~TnbDataset()
{
    // The dataset is removed only from the active report's Datasets list, and only when it is
    // listed there.
    if (TnbReport* report = Engine().ActiveReport) {
        const int i = report->Datasets.IndexOfObject(this);
        if (i >= 0)
            report->Datasets.Delete(i);
    }
}

std::vector<TPropInfo> TnbDataset::PublishedProperties()
{
    return {TPropInfo::Integer(QStringLiteral("Tag"), [this] { return Tag; }, [this](int64_t v) { Tag = int32_t(v); }, 0)};
}

void TnbDataset::First()
{
    // The number restarts at 0 before OnFirst runs, so the handler already sees the new value.
    RecordNo = 0;
    if (OnFirst)
        OnFirst(this);
}

void TnbDataset::Next()
{
    ++RecordNo;
    if (OnNext)
        OnNext(this);
}

void TnbDataset::Prior()
{
    --RecordNo;
    if (OnPrior)
        OnPrior(this);
}

bool TnbDataset::Eof()
{
    // With RangeEnd reCount and RangeEndCount 3, for example, the run ends once RecordNo reaches
    // 3, after records 0, 1 and 2; any other range leaves the decision to OnCheckEOF, which may
    // change eof either way.
    bool eof = RangeEnd == reCount && RecordNo >= RangeEndCount;
    if (OnCheckEOF)
        OnCheckEOF(this, eof);
    return eof;
}

TnbDBDataSet::TnbDBDataSet(TComponent* owner) : TnbDataset(owner) {}

TnbDBDataSet::~TnbDBDataSet()
{
    // A run still open (its band never released it) gives the host its dataset back.
    if (RunCount > 0) {
        // Forcing the count to 1 makes the single EndRun call below the outermost one, so the host
        // is restored; its exceptions are swallowed because the destructor must not throw.
        RunCount = 1;
        try {
            EndRun();
        } catch (...) {
        }
    }
    // Stops the removal notices from the platform dataset before this object goes away.
    SetDataSet(nullptr);
}

std::vector<TPropInfo> TnbDBDataSet::PublishedProperties()
{
    std::vector<TPropInfo> props = TnbDataset::PublishedProperties();
    props.push_back(TPropInfo::String(QStringLiteral("Filter"), [this] { return Filter; },
                                      [this](const QString& v) { Filter = v; }));
    props.push_back(TPropInfo::Boolean(QStringLiteral("Filtered"), [this] { return Filtered; },
                                       [this](bool v) { Filtered = v; }, false));
    props.push_back(TPropInfo::String(QStringLiteral("DataSet"), [this] { return DataSetReference(); },
                                      [this](const QString& v) {
                                          // While the form is still being read, the name waits for
                                          // Loaded; otherwise it resolves at once and may throw.
                                          FPendingReference = v;
                                          if (!Loading())
                                              ResolveDataSetReference();
                                      }));
    props.push_back(TPropInfo::Integer(QStringLiteral("RangeBegin"), [this] { return int64_t(RangeBegin); },
                                       [this](int64_t v) {
                                           // Only rbFirst and rbCurrent are accepted.
                                           if (v != rbFirst && v != rbCurrent)
                                               throw Exception(QStringLiteral("Valore di RangeBegin non valido: %1").arg(v));
                                           RangeBegin = TRangeBegin(v);
                                       },
                                       rbFirst));
    props.push_back(TPropInfo::Integer(QStringLiteral("RangeEnd"), [this] { return int64_t(RangeEnd); },
                                       [this](int64_t v) {
                                           // Accepts reLast through reCount, the three TRangeEnd
                                           // values.
                                           if (v < reLast || v > reCount)
                                               throw Exception(QStringLiteral("Valore di RangeEnd non valido: %1").arg(v));
                                           RangeEnd = TRangeEnd(v);
                                       },
                                       reLast));
    props.push_back(TPropInfo::Integer(QStringLiteral("RangeEndCount"), [this] { return RangeEndCount; },
                                       [this](int64_t v) {
                                           // Values outside the int32_t range are refused, not
                                           // truncated.
                                           if (v < INT32_MIN || v > INT32_MAX)
                                               throw Exception(QStringLiteral("Valore di RangeEndCount non valido: %1").arg(v));
                                           RangeEndCount = int32_t(v);
                                       },
                                       0));
    return props;
}

void TnbDBDataSet::Loaded()
{
    TnbDataset::Loaded();
    // The other components of the form exist by now, wherever the reference stood in it.
    if (!FPendingReference.isEmpty())
        ResolveDataSetReference();
}

QString TnbDBDataSet::DataSetReference() const
{
    // Until it is resolved, the pending name is reported exactly as it was stored.
    if (!FDataSet)
        return FPendingReference;
    // A dataset Orders on window Data, seen from another owner, is written "Data.Orders"; on the
    // same owner it is just "Orders".
    if (FDataSet->Owner() && FDataSet->Owner() != Owner())
        return FDataSet->Owner()->Name() + u'.' + FDataSet->Name();
    return FDataSet->Name();
}

void TnbDBDataSet::ResolveDataSetReference()
{
    // The name is cleared before resolving, so it is not kept even when resolution throws.
    const QString reference = FPendingReference;
    FPendingReference.clear();
    // An empty reference unassigns the dataset.
    SetDataSet(reference.isEmpty() ? nullptr : ResolveComponentReference(Owner(), reference));
}

void TnbDBDataSet::SetDataSet(TDataSet* dataSet)
{
    // Assigning the same dataset again must not drop and re-request its notice.
    if (dataSet == FDataSet)
        return;
    // Template datasets have no owner to pass removal notices on, so each one asks for its own.
    if (FDataSet)
        RemoveFreeNotification(FDataSet);
    FDataSet = dataSet;
    if (dataSet)
        FreeNotification(dataSet);
}

void TnbDBDataSet::Notification(TComponent* component, TOperation operation)
{
    TnbDataset::Notification(component, operation);
    // Without this, FDataSet would keep pointing at a freed platform dataset.
    if (operation == opRemove && component == FDataSet)
        FDataSet = nullptr;
}

TDataSet* TnbDBDataSet::GetDataSet()
{
    if (!FDataSet) {
        // ErrorText names this dataset when nothing is assigned and the platform dataset when it
        // is closed during a run; it is cleared once the dataset is open, and a closed dataset
        // outside a run leaves it as it was.
        ErrorText = QStringLiteral("Dataset non assegnato: ") + Name();
        return nullptr;
    }
    if (FDataSet->Active())
        ErrorText.clear();
    else if (Running)
        ErrorText = QStringLiteral("Dataset chiuso: ") + FDataSet->Name();
    return FDataSet;
}

bool TnbDBDataSet::OpenPlatformDataSet(TDataSet* dataSet)
{
    // An already open dataset needs nothing here; WasActive, not this result, decides whether it
    // is closed later.
    if (dataSet->Active())
        return true;
    try {
        // Only Exception is caught; its message becomes ErrorText and BeginRun then starts no run,
        // while other exceptions leave the call.
        dataSet->Open();
    } catch (const Exception& e) {
        ErrorText = QStringLiteral("Non è stato possibile aprire il Dataset: ") + dataSet->Name() + QStringLiteral("\n") +
                    e.Message();
        return false;
    }
    return true;
}

void TnbDBDataSet::StartOutermostRun(TDataSet* dataSet)
{
    // Recorded before opening, so that RestoreHost knows whether to close the dataset again.
    WasActive = dataSet->Active();
    if (!OpenPlatformDataSet(dataSet))
        return;
    SavedRecNo = dataSet->RecNo();
    ControlsWereDisabled = dataSet->ControlsDisabled();
    // Controls that were already disabled are left alone, so EnableControls later undoes only this
    // run's DisableControls.
    FDisabledControls = DisableControlsDuringRun && !ControlsWereDisabled;
    if (FDisabledControls)
        dataSet->DisableControls();
}

void TnbDBDataSet::BeginRun()
{
    // A text left by an earlier run would fail this one.
    ErrorText.clear();
    // Taken before the count changes, so only a run starting from zero saves the host's state.
    const bool outermost = RunCount == 0;
    if (TDataSet* dataSet = GetDataSet()) {
        // A nested run finds the dataset as the outer run left it; only that run remembers.
        ErrorText.clear();
        if (outermost)
            StartOutermostRun(dataSet);
        else
            OpenPlatformDataSet(dataSet);
        // A failed open leaves ErrorText set and RunCount unchanged, so no run is counted.
        if (ErrorText.isEmpty()) {
            try {
                // The count goes up before the skip, so the EndRun in the handler undoes exactly
                // this run.
                ++RunCount;
                Running = 1;
                SkipFiltered(true);
            } catch (...) {
                // The band never takes a dataset whose run failed to begin, so nobody would end it.
                EndRun();
                throw;
            }
        }
    }
    // With RunCount 0 and a failed open, Running ends at 0; a nested run that fails still shows 1
    // because of the outer run.
    RangeEndReached = 0;
    Running = RunCount > 0;
}

void TnbDBDataSet::EndRun()
{
    // An EndRun without an open run is ignored.
    if (RunCount == 0)
        return;
    // Inner runs only decrement the count; the state is restored only when the outermost run ends.
    if (--RunCount > 0)
        return;
    Running = 0;
    RestoreHost();
}

void TnbDBDataSet::RestoreHost()
{
    // The flag is taken and cleared first so that controls are enabled at most once, and it is
    // cleared even when no dataset is assigned any more.
    const bool disabled = FDisabledControls;
    FDisabledControls = false;
    TDataSet* dataSet = GetDataSet();
    if (!dataSet)
        return;
    // Put the record back before the controls wake, so the host's grid hears of the run once.
    if (WasActive) {
        try {
            // Goes back to the record the outermost run saved; a dataset that was closed before
            // the run is closed again instead.
            dataSet->SetRecNo(SavedRecNo);
        } catch (...) {
            // The record may be gone; the dataset stays where it is.
        }
    } else {
        try {
            dataSet->SetActive(false);
        } catch (const Exception& e) {
            // A band ends its run while it is freed, so this must not throw. Closing failed (a
            // client dataset could not write its file): the table stays open with its records.
            SetPreparationError(QStringLiteral("Non è stato possibile chiudere il Dataset: ") + dataSet->Name() +
                                QStringLiteral("\n") + e.Message());
        }
    }
    if (disabled)
        dataSet->EnableControls();
}

void TnbDBDataSet::First()
{
    if (TDataSet* dataSet = GetDataSet()) {
        // An rbCurrent range starts from the record the host stood on when the outermost run
        // began; a dataset at its end is refreshed before the move.
        if (RangeBegin == rbFirst) {
            dataSet->First();
        } else {
            if (dataSet->Eof())
                dataSet->Refresh();
            try {
                dataSet->SetRecNo(SavedRecNo);
            } catch (...) {
                // The saved record may be gone; the run starts where the dataset stands.
            }
        }
    }
    SkipFiltered(true);
    // Any range end seen during an earlier pass is forgotten.
    RangeEndReached = 0;
    TnbDataset::First();
}

void TnbDBDataSet::Next()
{
    RangeEndReached = 0;
    TDataSet* dataSet = GetDataSet();
    // An reCurrent range ends at the saved record: moving off it sets RangeEndReached, which Eof
    // reports after the move.
    if (RangeEnd == reCurrent && dataSet && dataSet->RecNo() == SavedRecNo)
        RangeEndReached = 1;
    if (dataSet)
        dataSet->Next();
    SkipFiltered(true);
    TnbDataset::Next();
}

void TnbDBDataSet::Prior()
{
    RangeEndReached = 0;
    TDataSet* dataSet = GetDataSet();
    if (RangeEnd == reCurrent && dataSet && dataSet->RecNo() == SavedRecNo)
        RangeEndReached = 1;
    if (dataSet)
        dataSet->Prior();
    // Moving backward skips rejected records towards the beginning and stops at Bof.
    SkipFiltered(false);
    TnbDataset::Prior();
}

bool TnbDBDataSet::Eof()
{
    // The run ends on the base count or OnCheckEOF first, then at the platform dataset's end, then
    // once an reCurrent range has passed its saved record.
    if (TnbDataset::Eof())
        return true;
    if (TDataSet* dataSet = GetDataSet())
        if (dataSet->Eof())
            return true;
    return RangeEndReached != 0;
}

void TnbDBDataSet::SkipFiltered(bool forward)
{
    // Without Filtered, no expression is evaluated at all.
    if (!Filtered)
        return;
    try {
        TDataSet* dataSet = GetDataSet();
        if (!dataSet)
            throw Exception(QStringLiteral("Dataset non assegnato"));
        if (forward) {
            // Each rejected record costs one evaluation; the loop stops at the first accepted
            // record, or at the end with the dataset at Eof.
            while (!dataSet->Eof() && FilterRejectsRecord(Filter, dataSet))
                dataSet->Next();
        } else {
            while (!dataSet->Bof() && FilterRejectsRecord(Filter, dataSet))
                dataSet->Prior();
        }
    } catch (const std::exception& error) {
        // Any std::exception from a move or an evaluation is rethrown as one Exception that
        // carries the dataset name, the filter and the cause.
        throw Exception(FilterErrorText(error));
    }
}

// The band's filter error, with the dataset, the filter and the evaluator's own words: the
// first line alone named nothing the author could look for.
QString TnbDBDataSet::FilterErrorText(const std::exception& error) const
{
    // The message of a platform Exception comes from Message(); any other exception falls back to
    // what(), read as UTF-8.
    const auto* exception = dynamic_cast<const Exception*>(&error);
    const QString cause = exception ? exception->Message() : QString::fromUtf8(error.what());
    QString text = kFilterError + QStringLiteral("\nFiltro del dataset \"%1\": %2").arg(Name(), Filter);
    // An empty cause adds no trailing line.
    if (!cause.isEmpty())
        text += u'\n' + cause;
    return text;
}

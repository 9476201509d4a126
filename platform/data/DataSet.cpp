/*
 * Implements the dataset cursor on top of storage that subclasses supply through the Internal*
 * calls. The base class keeps the current record index, the BOF and EOF flags, the state and an
 * edit buffer: Edit or Insert fills FBuffer, SetFieldValue changes it, and Post hands it to
 * storage. Every change is reported through DataEvent to the attached data sources, which pass it
 * on to their data links, and DisableControls holds these events back. Datasets, sources and links
 * keep raw pointers to each other, which their destructors and removal notices clear.
 */
#include "platform/data/DataSet.h"

#include "platform/core/Exception.h"
#include "platform/core/Streams.h"

#include <algorithm>

namespace {
QString DataSetLabel(const TDataSet& dataSet)
{
    // Every error message names the dataset this way, with a fixed placeholder when the name is
    // empty.
    return dataSet.Name().isEmpty() ? QStringLiteral("senza nome") : dataSet.Name();
}

// One counter for every dataset: a dataset made where a freed one lived starts from a generation
// that one never had.
uint64_t gLastFieldListGeneration = 0;
} // namespace

TDataSet::TDataSet(TComponent* owner) : TComponent(owner)
{
    // A new dataset takes a generation at once, so it is always higher than any generation handed
    // out before.
    FieldListChanged();
}

void TDataSet::FieldListChanged()
{
    // The counter is pre-incremented, so the first generation is 1 and 0 is never used.
    FFieldListGeneration = ++gLastFieldListGeneration;
}

TDataSet::~TDataSet()
{
    // The subclass has closed the table already; only the links are left to cut.
    for (TDataSource* source : FDataSources) {
        // With its back pointer cleared, the source's own later SetDataSet(nullptr) returns early
        // and never reaches this freed dataset.
        source->FDataSet = nullptr;
        RemoveFreeNotification(source);
    }
    FDataSources.clear();
}

void TDataSet::SetActive(bool active)
{
    // Opening an open dataset or closing a closed one does nothing and sends no event.
    if (active == Active())
        return;
    if (active)
        OpenCursor();
    else
        CloseCursor();
}

void TDataSet::OpenCursor()
{
    InternalOpen();
    // If binding throws, the generated fields are dropped and the table is closed again before the
    // rethrow, so a failed open leaves the state unchanged.
    try {
        BindFields();
    } catch (...) {
        UnbindFields();
        InternalClose();
        throw;
    }
    FState = dsBrowse;
    // With rows, the cursor is on index 0 with BOF set; with none, it is at -1 with both flags
    // set.
    FCurrent = InternalRecordCount() > 0 ? 0 : -1;
    FBof = true;
    FEof = FCurrent < 0;
    DoAfterOpen();
    DataEvent(TDataEvent::ActiveChanged);
}

void TDataSet::CloseCursor()
{
    // A pending edit or insert is posted, not discarded, before the table closes.
    CheckBrowseMode();
    DoBeforeClose();
    InternalClose();
    UnbindFields();
    FState = dsInactive;
    FCurrent = -1;
    FBof = FEof = true;
    FBuffer.clear();
    DataEvent(TDataEvent::ActiveChanged);
}

void TDataSet::BindFields()
{
    // If any field was declared, the declared fields are only checked against the definitions;
    // otherwise one field is made per definition, so definitions A, B, C give fields numbered 1,
    // 2, 3.
    const bool persistent = std::any_of(FFields.begin(), FFields.end(), [](const auto& f) { return f->FPersistent; });
    FieldListChanged();
    if (!persistent) {
        FFields.clear();
        for (int i = 0; i < FFieldDefs.Count(); ++i) {
            const TFieldDef& def = FFieldDefs[i];
            auto field = std::make_unique<TField>(this, def.Name, def.DataType, def.Size);
            field->FRequired = def.Required;
            // Field numbers are 1-based; 0 means unbound, and readers subtract 1 to get the
            // column.
            field->FFieldNo = i + 1;
            FFields.push_back(std::move(field));
        }
        return;
    }
    CheckFieldsFit(FFieldDefs);
    // IndexOf returns -1 for a missing name, so such a field gets number 0; CheckFieldsFit has
    // already thrown for any declared field that is missing.
    for (auto& field : FFields)
        field->FFieldNo = FFieldDefs.IndexOf(field->FFieldName) + 1;
}

void TDataSet::CheckFieldsFit(const TFieldDefs& defs) const
{
    for (const auto& field : FFields) {
        if (!field->FPersistent)
            continue;
        const int column = defs.IndexOf(field->FFieldName);
        if (column < 0)
            throw Exception(QStringLiteral("%1: campo '%2' non trovato").arg(DataSetLabel(*this), field->FFieldName));
        const TFieldDef& def = defs[column];
        // Only categories must match, so a declared field can bind to a column of a different type
        // in the same category.
        if (FieldCategory(def.DataType) != field->Category())
            throw Exception(QStringLiteral("%1: il campo '%2' è di tipo %3 invece di %4")
                                .arg(DataSetLabel(*this), field->FFieldName, FieldTypeName(def.DataType),
                                     FieldTypeName(field->FDataType)));
    }
}

void TDataSet::UnbindFields()
{
    // Generated fields are destroyed, and declared ones remain unbound with number 0 until the
    // next open.
    std::erase_if(FFields, [](const auto& f) { return !f->FPersistent; });
    FieldListChanged();
    for (auto& field : FFields)
        field->FFieldNo = 0;
}

void TDataSet::SetState(TDataSetState state)
{
    if (state == FState)
        return;
    FState = state;
    DataEvent(TDataEvent::StateChanged);
}

void TDataSet::CheckActive() const
{
    if (!Active())
        throw Exception(QStringLiteral("Operazione non consentita su un dataset chiuso: %1").arg(DataSetLabel(*this)));
}

void TDataSet::CheckBrowseMode()
{
    CheckActive();
    // Because every move goes through here, navigating commits a pending edit or insert first.
    if (FState == dsEdit || FState == dsInsert)
        Post();
}

void TDataSet::First()
{
    CheckBrowseMode();
    FCurrent = InternalRecordCount() > 0 ? 0 : -1;
    FBof = true;
    FEof = FCurrent < 0;
    DataEvent(TDataEvent::Scrolled);
}

void TDataSet::Last()
{
    CheckBrowseMode();
    // On an empty table this gives -1, and both flags end up true.
    FCurrent = InternalRecordCount() - 1;
    FEof = true;
    FBof = FCurrent < 0;
    DataEvent(TDataEvent::Scrolled);
}

void TDataSet::Next()
{
    CheckBrowseMode();
    // At EOF, Next does nothing and sends no event.
    if (FEof)
        return;
    FBof = false;
    // On the last row the index stays put and only EOF is set: with 3 rows and index 2, 3 < 3
    // fails.
    if (FCurrent + 1 < InternalRecordCount())
        ++FCurrent;
    else
        FEof = true;
    DataEvent(TDataEvent::Scrolled);
}

void TDataSet::Prior()
{
    CheckBrowseMode();
    if (FBof)
        return;
    FEof = false;
    // Stepping back from index 0 leaves the index at 0 and sets BOF.
    if (FCurrent > 0)
        --FCurrent;
    else
        FBof = true;
    DataEvent(TDataEvent::Scrolled);
}

int TDataSet::RecNo() const
{
    // A record being inserted has no number yet; otherwise the 1-based position is returned.
    if (!Active() || FState == dsInsert)
        return -1;
    return FCurrent < 0 ? -1 : FCurrent + 1;
}

void TDataSet::SetRecNo(int recNo)
{
    CheckBrowseMode();
    // Valid numbers run from 1 to the count; recNo 3 selects index 2.
    if (recNo < 1 || recNo > InternalRecordCount())
        throw Exception(QStringLiteral("%1: il record %2 non esiste").arg(DataSetLabel(*this)).arg(recNo));
    FCurrent = recNo - 1;
    FBof = FEof = false;
    DataEvent(TDataEvent::Scrolled);
}

int TDataSet::RecordCount() const
{
    return Active() ? InternalRecordCount() : 0;
}

void TDataSet::Refresh()
{
    CheckBrowseMode();
    Resync();
}

void TDataSet::Resync()
{
    const int count = InternalRecordCount();
    // The cursor is kept on a real row after rows vanish: index 7 with 5 rows becomes 4.
    FCurrent = count == 0 ? -1 : std::clamp(FCurrent, 0, count - 1);
    FBof = FEof = count == 0;
    DataEvent(TDataEvent::DataSetChanged);
}

void TDataSet::Insert()
{
    CheckBrowseMode();
    // The new record goes before the current one, or at 0 on an empty table; FCurrent itself does
    // not change until Post.
    FInsertAt = std::max(FCurrent, 0);
    FBuffer.assign(size_t(FFieldDefs.Count()), QVariant());
    FBof = FEof = false;
    SetState(dsInsert);
}

void TDataSet::Append()
{
    CheckBrowseMode();
    // Inserting at the count places the record after the last row.
    FInsertAt = InternalRecordCount();
    FBuffer.assign(size_t(FFieldDefs.Count()), QVariant());
    FBof = FEof = false;
    SetState(dsInsert);
}

void TDataSet::Edit()
{
    CheckActive();
    if (FState == dsEdit || FState == dsInsert)
        return;
    // Editing with no current record turns into an append.
    if (FCurrent < 0) {
        Append();
        return;
    }
    // The buffer holds a copy of every column, and changes stay in that copy until Post.
    FBuffer.resize(size_t(FFieldDefs.Count()));
    for (int c = 0; c < FFieldDefs.Count(); ++c)
        FBuffer[size_t(c)] = InternalGetValue(FCurrent, c);
    SetState(dsEdit);
}

void TDataSet::Post()
{
    CheckActive();
    if (FState == dsEdit) {
        InternalSetRecord(FCurrent, std::move(FBuffer));
    } else if (FState == dsInsert) {
        InternalInsertRecord(FInsertAt, std::move(FBuffer));
        // After an insert the cursor moves onto the new record.
        FCurrent = FInsertAt;
    } else {
        return;
    }
    FBuffer.clear();
    FBof = FEof = false;
    SetState(dsBrowse);
    DataEvent(TDataEvent::DataSetChanged);
}

void TDataSet::Cancel()
{
    CheckActive();
    if (FState != dsEdit && FState != dsInsert)
        return;
    const bool inserting = FState == dsInsert;
    FBuffer.clear();
    if (inserting) {
        // Insert left FCurrent unchanged, so the flags are rebuilt from it; a cancelled edit keeps
        // the flags it had.
        FBof = FEof = FCurrent < 0;
    }
    SetState(dsBrowse);
    DataEvent(TDataEvent::RecordChanged);
}

void TDataSet::Delete()
{
    CheckActive();
    // During an insert, Delete only drops the unposted record; during an edit it drops the changes
    // and then deletes the stored row.
    if (FState == dsInsert) {
        Cancel();
        return;
    }
    if (FState == dsEdit)
        Cancel();
    if (FCurrent < 0)
        throw Exception(QStringLiteral("%1: non ci sono record da cancellare").arg(DataSetLabel(*this)));
    InternalDeleteRecord(FCurrent);
    const int count = InternalRecordCount();
    // The same index now holds the following row, or steps back when the last row went: deleting
    // index 2 of 3 gives 1, and deleting the only row gives -1.
    FCurrent = std::min(FCurrent, count - 1);
    FBof = FEof = count == 0;
    DataEvent(TDataEvent::DataSetChanged);
}

void TDataSet::DisableControls()
{
    // Calls nest, and events wait until every call has been matched by EnableControls.
    ++FDisableCount;
}

void TDataSet::EnableControls()
{
    // An unmatched EnableControls is ignored.
    if (FDisableCount == 0)
        return;
    if (--FDisableCount > 0)
        return;
    const bool pending = FEventPending;
    const bool activeChanged = FActiveChangePending;
    FEventPending = FActiveChangePending = false;
    // Deferred events collapse into one: ActiveChanged if an open or close happened, else a
    // DataSetChanged that stands for the rest, without their field.
    if (activeChanged)
        DataEvent(TDataEvent::ActiveChanged);
    else if (pending)
        DataEvent(TDataEvent::DataSetChanged);
}

void TDataSet::DataEvent(TDataEvent event, TField* field)
{
    if (FDisableCount > 0) {
        FEventPending = true;
        if (event == TDataEvent::ActiveChanged)
            FActiveChangePending = true;
        return;
    }
    // A handler may detach a data source; walk a copy.
    const auto sources = FDataSources;
    // A source detached by an earlier handler in this loop is skipped.
    for (TDataSource* source : sources)
        if (std::find(FDataSources.begin(), FDataSources.end(), source) != FDataSources.end())
            source->DataEvent(event, field);
}

TField* TDataSet::FindField(const QString& name) const
{
    if (name.isEmpty())
        return nullptr;
    // Case folding keeps a name's length: a name of another length is never the one asked for.
    for (const auto& field : FFields)
        if (field->FFieldName.size() == name.size() && field->FFieldName.compare(name, Qt::CaseInsensitive) == 0)
            return field.get();
    return nullptr;
}

TField* TDataSet::FieldByName(const QString& name) const
{
    TField* field = FindField(name);
    if (!field)
        throw Exception(QStringLiteral("%1: campo '%2' non trovato").arg(DataSetLabel(*this), name));
    return field;
}

TField* TDataSet::AddField(const QString& name, TFieldType type, int size)
{
    // Fields can only be declared while the dataset is closed.
    if (Active())
        throw Exception(QStringLiteral("%1: i campi si dichiarano a dataset chiuso").arg(DataSetLabel(*this)));
    if (name.isEmpty() || FindField(name))
        throw Exception(QStringLiteral("%1: nome di campo non valido o già usato: '%2'").arg(DataSetLabel(*this), name));
    // Fields made from a previous opening give way to the declared ones.
    std::erase_if(FFields, [](const auto& f) { return !f->FPersistent; });
    auto field = std::make_unique<TField>(this, name, type, size);
    field->FPersistent = true;
    FFields.push_back(std::move(field));
    // Every change to the field list takes a new generation.
    FieldListChanged();
    return FFields.back().get();
}

std::unique_ptr<TStream> TDataSet::CreateBlobStream(TField* field, TBlobStreamMode)
{
    if (!field || field->DataSet() != this)
        throw Exception(QStringLiteral("%1: campo non valido per CreateBlobStream").arg(DataSetLabel(*this)));
    // The mode is ignored; the stream starts from the field's bytes at the time of the call.
    return std::make_unique<TMemoryStream>(field->AsBytes());
}

const QVariant TDataSet::kNoValue;

QVariant TDataSet::GetFieldValue(const TField* field) const
{
    if (const QVariant* stored = StoredFieldValue(*field))
        return *stored;
    // Only a table that makes its values stores none: a record is current and the column real.
    return InternalGetValue(FCurrent, field->FFieldNo - 1);
}

void TDataSet::SetFieldValue(TField* field, const QVariant& value)
{
    if (FState != dsEdit && FState != dsInsert)
        throw Exception(QStringLiteral("%1: il dataset non è in modifica né in inserimento").arg(DataSetLabel(*this)));
    const int column = field->FFieldNo - 1;
    // at() throws std::out_of_range for an unbound field, whose number 0 gives column -1, which
    // the size_t cast makes huge.
    FBuffer.at(size_t(column)) = value;
    DataEvent(TDataEvent::FieldChanged, field);
}

TDataLink::~TDataLink()
{
    // Leaving the source's list keeps it from calling this link once it has been freed.
    SetDataSource(nullptr);
}

void TDataLink::SetDataSource(TDataSource* source)
{
    if (source == FDataSource)
        return;
    // The link leaves its old source's list before joining the new one, so it sits in at most one
    // list.
    if (FDataSource)
        std::erase(FDataSource->FLinks, this);
    FDataSource = source;
    if (source)
        source->FLinks.push_back(this);
}

TDataSet* TDataLink::DataSet() const
{
    return FDataSource ? FDataSource->DataSet() : nullptr;
}

TDataSource::TDataSource(TComponent* owner) : TComponent(owner) {}

TDataSource::~TDataSource()
{
    // Leaving the dataset first stops new events; clearing the links' pointers then keeps their
    // destructors off this freed source.
    SetDataSet(nullptr);
    for (TDataLink* link : FLinks)
        link->FDataSource = nullptr;
    FLinks.clear();
}

void TDataSource::SetDataSet(TDataSet* dataSet)
{
    if (dataSet == FDataSet)
        return;
    if (FDataSet) {
        std::erase(FDataSet->FDataSources, this);
        RemoveFreeNotification(FDataSet);
    }
    FDataSet = dataSet;
    if (dataSet) {
        dataSet->FDataSources.push_back(this);
        // Asks for a removal notice when the dataset is freed, which Notification handles.
        FreeNotification(dataSet);
    }
    // Links hear ActiveChanged even when the dataset becomes null, so they can drop what they
    // show.
    DataEvent(TDataEvent::ActiveChanged, nullptr);
}

void TDataSource::Notification(TComponent* component, TOperation operation)
{
    TComponent::Notification(component, operation);
    // Forgets a freed dataset so no later call goes through the stale pointer.
    if (operation == opRemove && component == FDataSet)
        FDataSet = nullptr;
}

void TDataSource::DataEvent(TDataEvent event, TField* field)
{
    // A disabled source drops events, and they are not replayed later.
    if (!FEnabled)
        return;
    const auto links = FLinks;
    for (TDataLink* link : links)
        if (std::find(FLinks.begin(), FLinks.end(), link) != FLinks.end())
            link->DataEvent(event, field);
    // ActiveChanged triggers both handlers, StateChanged only OnStateChange, and every other event
    // only OnDataChange.
    if (event == TDataEvent::StateChanged || event == TDataEvent::ActiveChanged) {
        if (OnStateChange)
            OnStateChange(this);
    }
    if (event != TDataEvent::StateChanged && OnDataChange)
        OnDataChange(this, field);
}

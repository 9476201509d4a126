#pragma once

#include "platform/core/Component.h"
#include "platform/data/Field.h"

#include <QVariant>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class TDataSource;
class TStream;

enum TDataSetState { dsInactive, dsBrowse, dsEdit, dsInsert };

// What a dataset tells the data-aware controls through its data sources.
enum class TDataEvent {
    ActiveChanged,  // opened or closed
    DataSetChanged, // records added, removed or reloaded: redraw everything
    Scrolled,       // the current record moved
    RecordChanged,  // the current record's values changed (post, cancel)
    FieldChanged,   // one field of the record being edited changed
    StateChanged,   // browse, edit or insert
};

enum TBlobStreamMode { bmRead };

// A table of records with a cursor. Navigation keeps the classic meaning: Next past the last
// record sets Eof and stays on that record, Prior before the first sets Bof; an empty table is at
// both ends. Records are numbered from 1 (RecNo). A subclass supplies the records through the
// Internal* operations; it must close itself in its own destructor, since closing calls them.
class TDataSet : public TComponent {
public:
    explicit TDataSet(TComponent* owner = nullptr);
    ~TDataSet() override;
    QString ClassName() const override { return QStringLiteral("TDataSet"); }

    bool Active() const { return FState != dsInactive; }
    void SetActive(bool active);
    void Open() { SetActive(true); }
    void Close() { SetActive(false); }
    TDataSetState State() const { return FState; }
    // Where the record being inserted will stand (0-based), while the state is dsInsert.
    int InsertPosition() const { return FInsertAt; }

    void First();
    void Last();
    void Next();
    void Prior();
    bool Eof() const { return FEof; }
    bool Bof() const { return FBof; }
    bool IsEmpty() const { return RecordCount() == 0; }
    // 1-based number of the current record; -1 when there is none (closed or empty).
    int RecNo() const;
    // Moves to a record; a number outside 1..RecordCount is an error and moves nothing.
    void SetRecNo(int recNo);
    int RecordCount() const;
    // Posts a pending edit and leaves the ends: Eof and Bof are cleared unless the table is empty.
    void Refresh();

    void Insert();
    void Append();
    void Edit();
    void Post();
    void Cancel();
    void Delete();
    // Posts a pending edit, as moving away from a record does.
    void CheckBrowseMode();

    // While disabled (calls nest), data-aware controls hear nothing; the last EnableControls
    // tells them once that the data changed. An enable without a pending disable does nothing.
    void DisableControls();
    void EnableControls();
    bool ControlsDisabled() const { return FDisableCount > 0; }

    TFieldDefs& FieldDefs() { return FFieldDefs; }
    const TFieldDefs& FieldDefs() const { return FFieldDefs; }
    int FieldCount() const { return int(FFields.size()); }
    TField* Fields(int i) const { return FFields.at(size_t(i)).get(); }
    // Compares names ignoring case; none when there is no such field.
    TField* FindField(const QString& name) const;
    TField* FieldByName(const QString& name) const; // throws when there is no such field
    // Changes whenever the field list may have changed, and is never shared by two datasets (nor
    // by two lifetimes at one address): the same dataset with the same generation finds the same
    // fields under the same names, so a lookup remembered with both stays true.
    uint64_t FieldListGeneration() const { return FFieldListGeneration; }
    // A field's value as TField::Value() gives it, where the dataset stores it (no copy); nullptr
    // where only Value() can make it. Read for every field of every record a report shows.
    const QVariant* StoredFieldValue(const TField& field) const
    {
        const int column = field.FieldNo() - 1;
        if (FState == dsInactive || column < 0)
            return &kNoValue;
        if (FState == dsEdit || FState == dsInsert)
            return &FBuffer.at(size_t(column));
        if (FCurrent < 0)
            return &kNoValue;
        return InternalValueAt(FCurrent, column);
    }
    // Declares a persistent field (only while closed): when a dataset has persistent fields,
    // they are its fields, in declared order, bound by name to the table's columns on opening.
    TField* AddField(const QString& name, TFieldType type, int size = 0);

    // The bytes of a BLOB field of the current record (a memo as UTF-8).
    std::unique_ptr<TStream> CreateBlobStream(TField* field, TBlobStreamMode mode);

protected:
    // Makes the table available and fills FieldDefs; throws when it cannot.
    virtual void InternalOpen() = 0;
    // Drops the table. Never fails.
    virtual void InternalClose() = 0;
    // Runs before the table is dropped; an exception here keeps the dataset open.
    virtual void DoBeforeClose() {}
    // Runs when an opening has succeeded whole, fields bound included.
    virtual void DoAfterOpen() {}
    virtual int InternalRecordCount() const = 0;
    // The value of a column (index into FieldDefs) of a record (0-based).
    virtual QVariant InternalGetValue(int record, int column) const = 0;
    // The stored value itself, for a table that keeps its values as QVariants; nullptr where
    // InternalGetValue must make it.
    virtual const QVariant* InternalValueAt(int /*record*/, int /*column*/) const { return nullptr; }
    virtual void InternalSetRecord(int record, std::vector<QVariant> values) = 0;
    virtual void InternalInsertRecord(int record, std::vector<QVariant> values) = 0;
    virtual void InternalDeleteRecord(int record) = 0;

    // Throws what opening would when the persistent fields do not fit these columns.
    void CheckFieldsFit(const TFieldDefs& defs) const;
    // Tells the data sources, unless controls are disabled.
    void DataEvent(TDataEvent event, TField* field = nullptr);
    // For a subclass whose whole table changed while open: back to the first record.
    void Resync();

private:
    friend class TField;
    friend class TDataSource;

    QVariant GetFieldValue(const TField* field) const;
    void SetFieldValue(TField* field, const QVariant& value);
    void OpenCursor();
    void CloseCursor();
    void BindFields();
    void UnbindFields();
    void SetState(TDataSetState state);
    void CheckActive() const;
    void FieldListChanged();

    TFieldDefs FFieldDefs;
    std::vector<std::unique_ptr<TField>> FFields;
    uint64_t FFieldListGeneration = 0;
    std::vector<TDataSource*> FDataSources;
    TDataSetState FState = dsInactive;
    int FCurrent = -1;    // 0-based record, -1 when none
    bool FBof = true;
    bool FEof = true;
    std::vector<QVariant> FBuffer; // the record being edited or inserted
    static const QVariant kNoValue;  // what a field reads while there is no record
    int FInsertAt = 0;
    int FDisableCount = 0;
    bool FEventPending = false;
    bool FActiveChangePending = false;
};

// What a data-aware control holds to hear of its dataset's changes.
class TDataLink {
public:
    TDataLink() = default;
    virtual ~TDataLink();
    TDataLink(const TDataLink&) = delete;
    TDataLink& operator=(const TDataLink&) = delete;

    TDataSource* DataSource() const { return FDataSource; }
    void SetDataSource(TDataSource* source);
    TDataSet* DataSet() const;

protected:
    friend class TDataSource;
    virtual void DataEvent(TDataEvent event, TField* field) = 0;

private:
    TDataSource* FDataSource = nullptr;
};

// Connects data-aware controls to a dataset.
class TDataSource : public TComponent {
public:
    explicit TDataSource(TComponent* owner = nullptr);
    ~TDataSource() override;
    QString ClassName() const override { return QStringLiteral("TDataSource"); }

    TDataSet* DataSet() const { return FDataSet; }
    void SetDataSet(TDataSet* dataSet);
    bool Enabled() const { return FEnabled; }
    void SetEnabled(bool enabled) { FEnabled = enabled; }

    std::function<void(TDataSource*, TField*)> OnDataChange;
    std::function<void(TDataSource*)> OnStateChange;

protected:
    void Notification(TComponent* component, TOperation operation) override;

private:
    friend class TDataSet;
    friend class TDataLink;
    void DataEvent(TDataEvent event, TField* field);

    TDataSet* FDataSet = nullptr;
    bool FEnabled = true;
    std::vector<TDataLink*> FLinks;
};

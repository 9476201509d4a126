/*
 * Copies a dataset's field labels and record values into string lists and serves them to a Qt
 * table view, so painting reads only memory. The dataset link's DataEvent decides what each
 * notification does: re-read everything, follow a state change, or only report the current row.
 * Reload walks the records inside a model reset with FReading set, so the scrolling it causes is
 * ignored. setData writes through SetEditedValue with FWriting set, so changes it causes become
 * one queued reload instead of a reset under the open editor. Rows are 0-based and RecNo is
 * 1-based: row = RecNo - 1.
 */
#include "demo/DataSetModel.h"

#include "platform/core/Exception.h"
#include "platform/data/Field.h"

#include <algorithm>

TDataSetModel::TDataSetModel(TDataSource* source, QObject* parent) : QAbstractTableModel(parent)
{
    // The source is linked before Reload, which reads through DataSet().
    SetDataSource(source);
    Reload();
}

void TDataSetModel::Reload()
{
    beginResetModel();
    // Re-read rows replace any blank insertion row, so no row is being edited any more.
    FEditingRow = -1;
    FHeaders.clear();
    FRows.clear();
    TDataSet* dataSet = DataSet();
    if (dataSet && dataSet->Active()) {
        for (int c = 0; c < dataSet->FieldCount(); ++c)
            FHeaders << dataSet->Fields(c)->DisplayLabel();
        // The First/Next walk below moves the cursor; FReading makes DataEvent ignore those moves.
        FReading = true;
        dataSet->DisableControls();
        // The 1-based record is kept so the walk can return to it; for example, RecNo 3 is
        // restored with SetRecNo(3), and 0 or less restores nothing.
        const int current = dataSet->RecNo();
        for (dataSet->First(); !dataSet->Eof(); dataSet->Next()) {
            QStringList row;
            for (int c = 0; c < dataSet->FieldCount(); ++c)
                row << dataSet->Fields(c)->AsString();
            FRows.push_back(row);
        }
        if (current > 0)
            dataSet->SetRecNo(current);
        dataSet->EnableControls();
        FReading = false;
    }
    endResetModel();
    // After the reset the view has no current row, so the current record is announced: RecNo 3
    // gives row 2.
    if (dataSet && dataSet->Active())
        emit currentRowChanged(dataSet->RecNo() - 1);
}

void TDataSetModel::DataEvent(TDataEvent event, TField*)
{
    if (FReading)
        return;
    // Scrolls and field changes are expected from the write itself; any other event, such as the
    // state change of Edit or Post, asks for a reload after it.
    if (FWriting) {
        if (event != TDataEvent::Scrolled && event != TDataEvent::FieldChanged)
            FReloadPending = true;
        return;
    }
    TDataSet* dataSet = DataSet();
    switch (event) {
    case TDataEvent::StateChanged:
        StateChanged();
        break;
    case TDataEvent::Scrolled:
        emit currentRowChanged(dataSet && dataSet->Active() ? dataSet->RecNo() - 1 : -1);
        break;
    case TDataEvent::FieldChanged:
        // A changed field needs nothing here: SetEditedValue updates its own cell.
        break;
    default:
        // An edit in progress is not read: walking the table would post it.
        if (!dataSet || dataSet->State() == dsBrowse || dataSet->State() == dsInactive)
            Reload();
        break;
    }
}

// A record opened for insertion gets an empty row of its own where it will stand, and an edited
// one keeps its row; leaving either reads the table again.
void TDataSetModel::StateChanged()
{
    TDataSet* dataSet = DataSet();
    const TDataSetState state = dataSet ? dataSet->State() : dsInactive;
    if (state == dsInsert && FEditingRow < 0) {
        // The dataset's insert position is kept within the rows: 7 with 5 rows gives 5 (appended),
        // and -2 gives 0.
        const int row = std::clamp(dataSet->InsertPosition(), 0, int(FRows.size()));
        beginInsertRows({}, row, row);
        // The new row has one empty string per header, so every column has a cell.
        FRows.insert(FRows.begin() + row, QStringList(QVector<QString>(FHeaders.size())));
        endInsertRows();
        FEditingRow = row;
        emit currentRowChanged(row);
    } else if (state == dsEdit) {
        FEditingRow = dataSet->RecNo() - 1;
    } else {
        Reload();
    }
}

int TDataSetModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(FRows.size()); }

int TDataSetModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(FHeaders.size()); }

QVariant TDataSetModel::data(const QModelIndex& index, int role) const
{
    // Cells outside the copied rows or headers give an empty QVariant.
    if (!index.isValid() || size_t(index.row()) >= FRows.size() || index.column() >= FHeaders.size())
        return {};
    if (role == Qt::DisplayRole || role == Qt::EditRole)
        return FRows[size_t(index.row())].value(index.column());
    return {};
}

QVariant TDataSetModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole)
        return {};
    if (orientation == Qt::Horizontal)
        return FHeaders.value(section);
    // Vertical headers show the 1-based record number.
    return section + 1;
}

Qt::ItemFlags TDataSetModel::flags(const QModelIndex& index) const
{
    return QAbstractTableModel::flags(index) | Qt::ItemIsEditable;
}

bool TDataSetModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    TDataSet* dataSet = DataSet();
    if (role != Qt::EditRole || !dataSet || !dataSet->Active() || !index.isValid())
        return false;
    FWriting = true;
    // Cleared here so only events raised by this write can ask for a reload.
    FReloadPending = false;
    const bool written = SetEditedValue(*dataSet, index, value.toString());
    FWriting = false;
    if (FReloadPending)
        QMetaObject::invokeMethod(this, [this] { Reload(); }, Qt::QueuedConnection);
    return written;
}

bool TDataSetModel::SetEditedValue(TDataSet& dataSet, const QModelIndex& index, const QString& value)
{
    // The record the navigator opened stays open until it is posted; any other row is written
    // at once.
    const bool open = index.row() == FEditingRow && dataSet.State() != dsBrowse;
    try {
        if (!open) {
            dataSet.SetRecNo(index.row() + 1);
            dataSet.Edit();
        }
        TField* field = dataSet.Fields(index.column());
        field->SetAsString(value);
        if (!open)
            dataSet.Post();
        // The cell takes the field's AsString, the value as the field stores it, not the typed
        // text.
        FRows[size_t(index.row())][index.column()] = field->AsString();
    } catch (const Exception&) {
        // A value the field refuses leaves the record as it was.
        if (!open && dataSet.State() != dsBrowse)
            dataSet.Cancel();
        return false;
    }
    emit dataChanged(index, index);
    return true;
}

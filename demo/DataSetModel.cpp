#include "demo/DataSetModel.h"

#include "platform/Exception.h"
#include "platform/Field.h"

TDataSetModel::TDataSetModel(TDataSource* source, QObject* parent) : QAbstractTableModel(parent)
{
    SetDataSource(source);
    Reload();
}

void TDataSetModel::Reload()
{
    beginResetModel();
    FHeaders.clear();
    FRows.clear();
    TDataSet* dataSet = DataSet();
    if (dataSet && dataSet->Active()) {
        for (int c = 0; c < dataSet->FieldCount(); ++c)
            FHeaders << dataSet->Fields(c)->DisplayLabel();
        FReading = true;
        dataSet->DisableControls();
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
    if (dataSet && dataSet->Active())
        emit currentRowChanged(dataSet->RecNo() - 1);
}

void TDataSetModel::DataEvent(TDataEvent event, TField*)
{
    if (FReading)
        return;
    TDataSet* dataSet = DataSet();
    switch (event) {
    case TDataEvent::Scrolled:
        emit currentRowChanged(dataSet && dataSet->Active() ? dataSet->RecNo() - 1 : -1);
        break;
    case TDataEvent::FieldChanged:
        break;
    default:
        // An edit in progress is not read: walking the table would post it.
        if (!dataSet || dataSet->State() == dsBrowse || dataSet->State() == dsInactive)
            Reload();
        break;
    }
}

int TDataSetModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(FRows.size()); }

int TDataSetModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(FHeaders.size()); }

QVariant TDataSetModel::data(const QModelIndex& index, int role) const
{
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
    try {
        dataSet->SetRecNo(index.row() + 1);
        dataSet->Edit();
        dataSet->Fields(index.column())->SetAsString(value.toString());
        dataSet->Post();
    } catch (const Exception&) {
        // A value the field refuses leaves the record as it was.
        if (dataSet->State() != dsBrowse)
            dataSet->Cancel();
        return false;
    }
    return true;
}

#pragma once

#include "platform/data/DataSet.h"

#include <QAbstractTableModel>
#include <QStringList>

#include <vector>

// A grid's view of a dataset: one row per record, one column per field, headed by the fields'
// display labels. Rows are read once per change, so painting never moves the dataset's cursor.
class TDataSetModel : public QAbstractTableModel, public TDataLink {
    Q_OBJECT
public:
    explicit TDataSetModel(TDataSource* source, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;
    // Reads the records and headers again.
    void Reload();
    // The row of the record being inserted or edited; -1 in browse mode.
    int EditingRow() const { return FEditingRow; }

signals:
    // The dataset's current record moved to row (-1 when there is none).
    void currentRowChanged(int row);

protected:
    void DataEvent(TDataEvent event, TField* field) override;

private:
    void StateChanged();
    bool SetEditedValue(TDataSet& dataSet, const QModelIndex& index, const QString& value);

    QStringList FHeaders;
    std::vector<QStringList> FRows;
    bool FReading = false;
    // While the grid writes a value, the dataset's changes wait for a reload after it: resetting
    // the model under the view's editor would drop the editor from under the view.
    bool FWriting = false;
    bool FReloadPending = false;
    int FEditingRow = -1;
};

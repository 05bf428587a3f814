/*
 * Copies a dataset's records into memory as display text, a batch at a time. Reset rewinds the
 * dataset and loads the first batch; the view then asks canFetchMore and fetchMore for further
 * ones. Reading goes on from the dataset's own cursor, so nothing else may move it between
 * batches.
 */
#include "framework/TCVDsTableModel.h"

#include "framework/TCVFrameworkSettings.h"

#include "db/TDataSet.h"
#include "db/TField.h"

TCVDsTableModel::TCVDsTableModel(TDataSet& dataSet, QObject* parent) : QAbstractTableModel(parent), FDataSet(dataSet) {}

void TCVDsTableModel::Reset() {
    beginResetModel();
    FTitles.clear();
    FRows.clear();
    // Stays true if the dataset is closed or First throws, which keeps fetchMore from reading.
    FAtEnd = true;
    if (FDataSet.Active()) {
        for (int i = 0; i < FDataSet.FieldCount(); ++i)
            FTitles << QString::fromStdString(FDataSet.Fields(i).DisplayName());
        try {
            FDataSet.First();
            FAtEnd = FDataSet.Eof();
        } catch (...) {
            ReportException(std::current_exception());
        }
    }
    endResetModel();
    // Has to follow endResetModel, since rows cannot be inserted during a reset.
    if (canFetchMore(QModelIndex())) fetchMore(QModelIndex());
}

int TCVDsTableModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(FRows.size()); }

int TCVDsTableModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(FTitles.size()); }

QVariant TCVDsTableModel::data(const QModelIndex& index, int role) const {
    if (role == Qt::BackgroundRole && RowColor.isValid() && index.isValid()) return RowColor;
    if (role != Qt::DisplayRole || !index.isValid() || size_t(index.row()) >= FRows.size()) return {};
    const QStringList& row = FRows[size_t(index.row())];
    // A column beyond the stored row gives an empty cell.
    return index.column() < row.size() ? row[index.column()] : QVariant();
}

QVariant TCVDsTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (role != Qt::DisplayRole) return {};
    if (orientation == Qt::Vertical) return section + 1;
    return section < FTitles.size() ? FTitles[section] : QVariant();
}

bool TCVDsTableModel::canFetchMore(const QModelIndex& parent) const {
    return !parent.isValid() && !FAtEnd && FDataSet.Active();
}

void TCVDsTableModel::fetchMore(const QModelIndex& parent) {
    if (!canFetchMore(parent)) return;
    std::vector<QStringList> batch;
    try {
        // Read before the insertion is announced, because the view must be told the exact range.
        // 600 records arrive as 256, 256 and 88.
        while (!FDataSet.Eof() && int(batch.size()) < BatchSize) {
            QStringList row;
            for (int i = 0; i < FDataSet.FieldCount(); ++i)
                row << QString::fromStdString(FDataSet.Fields(i).DisplayText());
            batch.push_back(std::move(row));
            FDataSet.Next();
        }
        FAtEnd = FDataSet.Eof();
    } catch (...) {
        // The rows read so far stay; the error goes to the program's error window.
        FAtEnd = true;
        ReportException(std::current_exception());
    }
    if (batch.empty()) return;
    // The last index is inclusive: 88 rows added to 512 are announced as 512 to 599.
    beginInsertRows(QModelIndex(), int(FRows.size()), int(FRows.size() + batch.size()) - 1);
    for (QStringList& row : batch) FRows.push_back(std::move(row));
    endInsertRows();
}

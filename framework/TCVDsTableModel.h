#pragma once
// A read-only table model over an open dataset, for a plain table view: one column per field (the
// field's display name as the title), the rows read forward from the dataset's first record in
// batches as the view scrolls to them, each cell the field's display text. Reset() reads the
// dataset's columns anew (after it was opened or closed).

#include <QAbstractTableModel>
#include <QColor>
#include <QStringList>

#include <vector>

class TDataSet;

class TCVDsTableModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit TCVDsTableModel(TDataSet& dataSet, QObject* parent = nullptr);

    // Rows read per batch.
    static constexpr int BatchSize = 256;

    void Reset();

    // The background of the rows (none when invalid).
    QColor RowColor;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    bool canFetchMore(const QModelIndex& parent) const override;
    void fetchMore(const QModelIndex& parent) override;

private:
    TDataSet& FDataSet;
    QStringList FTitles;
    std::vector<QStringList> FRows;
    bool FAtEnd = true;
};

#pragma once
// The table model of a data grid: the texts of the records its data link holds - the grid's window
// of the dataset, never more - in the grid's columns, followed by the footer rows.
//
// The model keeps a copy of the texts: the grid reloads it when the link reports a change (the
// dataset moved, changed, or a field of the active record changed), so painting never touches the
// dataset. A Boolean field gives no text, only its value (BoolRole), drawn as a check mark.

#include <QAbstractTableModel>

#include <vector>

class TCVCustomDBGrid;

class TCVGridModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Roles {
        // true for a Boolean field that holds true; false for one that does not; none otherwise.
        BoolRole = Qt::UserRole + 1,
        // The row's record is in the grid's multi-selection.
        SelectedRole,
        // The row is a footer row.
        FooterRole,
    };

    explicit TCVGridModel(TCVCustomDBGrid& grid);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    // The grid's columns changed: rows and columns are read again.
    void ResetColumns();
    // Reads the rows of the link's window again.
    void Reload();
    // Reads one row of the window again (the active record's, after a field changed).
    void ReloadRow(int row);

    // Rows holding records; the footer rows follow them.
    int DataRows() const { return int(Rows.size()); }
    int FooterRows() const { return Footer; }
    void SetFooterRows(int count);
    QString Text(int row, int column) const;
    bool IsChecked(int row, int column) const;
    bool RowSelected(int row) const;

private:
    struct TCell {
        QString Text;
        // -1 not a Boolean field, 0 false or Null, 1 true.
        int Bool = -1;
    };
    struct TRow {
        std::vector<TCell> Cells;
        bool Selected = false;
    };

    // The record the link has active, read in the grid's columns.
    TRow ReadActive() const;
    std::vector<TRow> ReadWindow() const;
    void EmitRowsChanged(int first, int last);

    TCVCustomDBGrid& Grid;
    std::vector<TRow> Rows;
    int Footer = 0;
};

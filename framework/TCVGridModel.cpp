/*
 * Serves the grid's view from cached rows. ReadWindow steps the data link's active record through
 * its window and ReadActive turns each record into a row; ResetColumns, Reload and ReloadRow store
 * the result and notify the view. Footer rows are only counted, not stored: a row index of
 * Rows.size() or more means a footer.
 */
#include "framework/TCVGridModel.h"

#include "framework/TCVCustomDBGrid.h"

#include "db/TDataLink.h"
#include "db/TDataSet.h"

TCVGridModel::TCVGridModel(TCVCustomDBGrid& grid) : QAbstractTableModel(&grid), Grid(grid) {}

// The table is flat, so a valid parent, being a cell, has no children. Five records and one footer
// row give 6, with the footer at index 5.
int TCVGridModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(Rows.size()) + Footer; }

int TCVGridModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : Grid.ColumnCount(); }

QVariant TCVGridModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.column() >= Grid.ColumnCount()) return {};
    const int row = index.row();
    if (row >= int(Rows.size())) {
        if (role == FooterRole) return true;
        if (role == Qt::DisplayRole) return Grid.Column(index.column()).FooterText;
        return {};
    }
    const TRow& r = Rows[size_t(row)];
    // The grid may have more columns than when this row was read; a missing cell shows as empty
    // text.
    const TCell* cell = size_t(index.column()) < r.Cells.size() ? &r.Cells[size_t(index.column())] : nullptr;
    switch (role) {
    case Qt::DisplayRole: return cell ? cell->Text : QString();
    case BoolRole: return cell && cell->Bool >= 0 ? QVariant(cell->Bool == 1) : QVariant();
    case SelectedRole: return r.Selected;
    case FooterRole: return false;
    default: return {};
    }
}

// Titles and the indicator are painted by the grid; the header asks nothing of the model.
QVariant TCVGridModel::headerData(int, Qt::Orientation, int) const { return {}; }

Qt::ItemFlags TCVGridModel::flags(const QModelIndex& index) const {
    // Without flags a footer row can be neither selected nor made current.
    if (!index.isValid() || index.row() >= int(Rows.size())) return Qt::NoItemFlags;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable;
}

TCVGridModel::TRow TCVGridModel::ReadActive() const {
    TRow row;
    // A column without a field still gets its blank cell, so cell positions match column indexes.
    row.Cells.resize(size_t(Grid.ColumnCount()));
    for (int c = 0; c < Grid.ColumnCount(); ++c) {
        const TField* field = Grid.Column(c).Field;
        if (!field) continue;
        TCell& cell = row.Cells[size_t(c)];
        if (field->DataType() == ftBoolean) cell.Bool = !field->IsNull() && field->AsBoolean() ? 1 : 0;
        else cell.Text = QString::fromStdString(field->DisplayText());
    }
    row.Selected = Grid.CurrentRecordSelected();
    return row;
}

std::vector<TCVGridModel::TRow> TCVGridModel::ReadWindow() const {
    std::vector<TRow> rows;
    // const: the link's active record moves for the reading and comes back.
    auto& link = const_cast<TDataLink&>(Grid.DataLink());
    if (!link.Active()) return rows;
    const int count = link.RecordCount();
    const int active = link.ActiveRecord();
    rows.reserve(size_t(count));
    // The grid shares the link's active record, so it is put back on failure too; otherwise the
    // grid would be left on the wrong record.
    try {
        for (int r = 0; r < count; ++r) {
            link.SetActiveRecord(r);
            rows.push_back(ReadActive());
        }
    } catch (...) {
        link.SetActiveRecord(active);
        throw;
    }
    link.SetActiveRecord(active);
    return rows;
}

void TCVGridModel::ResetColumns() {
    // A full reset, because the number of columns may have changed, which Reload does not
    // announce.
    beginResetModel();
    Rows = ReadWindow();
    endResetModel();
}

void TCVGridModel::Reload() {
    // Read before anything is signalled: if a field throws, the old rows and the view still agree.
    std::vector<TRow> rows = ReadWindow();
    const int before = int(Rows.size());
    const int after = int(rows.size());
    // Rows are added or removed at the end of the records, just ahead of the footers. Going from 7
    // records to 5 removes rows 5 to 6; from 5 to 7 inserts the same range.
    if (after < before) {
        beginRemoveRows(QModelIndex(), after, before - 1);
        Rows.resize(size_t(after));
        endRemoveRows();
    } else if (after > before) {
        beginInsertRows(QModelIndex(), before, after - 1);
        // The new rows have no cells yet; data() answers empty texts for them until the real rows
        // are moved in below.
        Rows.resize(size_t(after));
        endInsertRows();
    }
    Rows = std::move(rows);
    if (after > 0) EmitRowsChanged(0, after - 1);
}

void TCVGridModel::ReloadRow(int row) {
    auto& link = const_cast<TDataLink&>(Grid.DataLink());
    // Footer rows and row numbers outside the cached window are ignored.
    if (row < 0 || row >= int(Rows.size()) || !link.Active()) return;
    const int active = link.ActiveRecord();
    link.SetActiveRecord(row);
    try {
        Rows[size_t(row)] = ReadActive();
    } catch (...) {
        link.SetActiveRecord(active);
        throw;
    }
    link.SetActiveRecord(active);
    EmitRowsChanged(row, row);
}

void TCVGridModel::SetFooterRows(int count) {
    count = std::max(0, count);
    if (count == Footer) return;
    const int first = int(Rows.size());
    if (count > Footer) {
        // Footers grow and shrink at the very end. With 5 records, going from 1 footer row to 3
        // inserts rows 6 to 7, and going back removes them.
        beginInsertRows(QModelIndex(), first + Footer, first + count - 1);
        Footer = count;
        endInsertRows();
    } else {
        beginRemoveRows(QModelIndex(), first + count, first + Footer - 1);
        Footer = count;
        endRemoveRows();
    }
}

void TCVGridModel::EmitRowsChanged(int first, int last) {
    // Without columns there is no valid corner index to report.
    if (Grid.ColumnCount() == 0) return;
    emit dataChanged(index(first, 0), index(last, Grid.ColumnCount() - 1));
}

// A position outside the table gives an invalid index, which data() answers with an empty value,
// so the result is an empty string.
QString TCVGridModel::Text(int row, int column) const { return data(index(row, column), Qt::DisplayRole).toString(); }

bool TCVGridModel::IsChecked(int row, int column) const { return data(index(row, column), BoolRole).toBool(); }

bool TCVGridModel::RowSelected(int row) const {
    return row >= 0 && row < int(Rows.size()) && Rows[size_t(row)].Selected;
}

#pragma once
// The rows of the dialogs' list views (single selection).

#include <QTreeWidget>

// The selected row, or none.
inline QTreeWidgetItem* SelectedRow(const QTreeWidget* list) {
    const QList<QTreeWidgetItem*> rows = list->selectedItems();
    return rows.isEmpty() ? nullptr : rows.first();
}

// Makes the row current and selected and scrolls it into view; nothing without a row.
inline void HighlightRow(QTreeWidget* list, QTreeWidgetItem* row) {
    if (!row) return;
    list->setCurrentItem(row);
    row->setSelected(true);
    list->scrollToItem(row);
}

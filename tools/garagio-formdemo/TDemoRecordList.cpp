/*
 * Shows the records in a data link's buffer as rows of a tree widget, while the dataset keeps the
 * position. The link's callbacks end in Rebuild when the columns may have changed and in Refill
 * when texts or the active record did. Keys and clicks go the other way: they move the dataset or
 * call the center instead of scrolling the view. FitRows closes the circle by sizing the link's
 * buffer to the widget's height. Columns holds pointers to the dataset's own fields, so it is
 * emptied and collected anew on each Rebuild.
 */
#include "TDemoRecordList.h"

#include "framework/TCVDSCenter.h"
#include "framework/TCVFrameworkSettings.h"
#include "framework/TCVShortCuts.h"

#include "db/TDataSet.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QScrollBar>

TDemoRecordList::TDemoRecordList(TCVDSCenter& center, QWidget* parent) : QTreeWidget(parent), Center(center) {
    setObjectName("DemoRecordList");
    setRootIsDecorated(false);
    // FitRows measures the first row only and takes it for the height of them all.
    setUniformRowHeights(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    // The widget holds just the buffered records, so its own scroll bar could not show the place
    // in the whole dataset.
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setFocusPolicy(Qt::StrongFocus);
}

// Detaches in the destructor body, while Columns and the tree widget still exist for a callback
// this may set off.
TDemoRecordList::~TDemoRecordList() { Link.SetDataSource(nullptr); }

// Keeps exceptions from leaving a Qt event handler, which Qt does not support; any type of
// exception goes to ReportException.
template <typename Action> void TDemoRecordList::Guarded(Action action) {
    try {
        action();
    } catch (...) {
        ReportException(std::current_exception());
    }
}

void TDemoRecordList::Rebuild() {
    Columns.clear();
    clear();
    TDataSet* ds = Link.DataSet();
    QStringList titles;
    if (Link.Active() && ds) {
        for (int i = 0; i < ds->FieldCount(); ++i) {
            TField& field = ds->Fields(i);
            if (!field.Visible()) continue;
            Columns << &field;
            QString title = QString::fromStdString(field.DisplayName());
            // 0 means no marker, 1 the up arrow, any other value the down arrow.
            const int marker = Center.SortMarker(&field);
            if (marker) title += marker == 1 ? " ▲" : " ▼";
            titles << title;
        }
    }
    setColumnCount(int(titles.size()));
    setHeaderLabels(titles);
    const int charWidth = fontMetrics().averageCharWidth();
    // The field's width is held between 8 and 24 characters, plus 12 pixels. At 7 pixels a
    // character, a width of 40 gives 24 * 7 + 12 = 180.
    for (int i = 0; i < Columns.size(); ++i)
        header()->resizeSection(i, qBound(8, Columns[i]->DisplayWidth(), 24) * charWidth + 12);
    // Rows must exist before FitRows, which then measures a real one instead of estimating from
    // the font. With an inactive link this leaves the list empty.
    Refill();
    FitRows();
}

void TDemoRecordList::Refill() {
    if (!Link.Active()) {
        clear();
        return;
    }
    // Existing items are reused; the two loops below only add or remove the difference.
    const int rows = Link.RecordCount();
    const int active = Link.ActiveRecord();
    while (topLevelItemCount() > rows) delete takeTopLevelItem(topLevelItemCount() - 1);
    while (topLevelItemCount() < rows) addTopLevelItem(new QTreeWidgetItem);
    for (int r = 0; r < rows; ++r) {
        // DisplayText gives the value of the link's active record, so the link is pointed at each
        // row in turn.
        Link.SetActiveRecord(r);
        QTreeWidgetItem* item = topLevelItem(r);
        for (int c = 0; c < Columns.size(); ++c) item->setText(c, QString::fromStdString(Columns[c]->DisplayText()));
    }
    // Puts the link back: with 10 rows and record 3 active, the loop ends on 9, and Move would
    // count from there.
    Link.SetActiveRecord(active);
    if (active >= 0 && active < rows) setCurrentItem(topLevelItem(active));
}

void TDemoRecordList::resizeEvent(QResizeEvent* event) {
    QTreeWidget::resizeEvent(event);
    FitRows();
}

// As many records as rows fit the list.
void TDemoRecordList::FitRows() {
    // An empty list falls back to the font height; the lower bound of 1 keeps the division below
    // from dividing by zero.
    const int height =
        qMax(1, topLevelItemCount() > 0 ? rowHeight(indexFromItem(topLevelItem(0))) : fontMetrics().height() + 4);
    // Partly visible rows are not counted: 200 pixels with rows of 17 give 11. A very low list
    // still asks for one record.
    const int rows = qMax(1, viewport()->height() / height);
    if (rows != Link.BufferCount()) Link.SetBufferCount(rows);
    Refill();
}

void TDemoRecordList::Move(int distance) {
    if (TDataSet* ds = Link.DataSet(); ds && ds->Active()) Guarded([&] { ds->MoveBy(distance); });
}

// Null when no column is hit, as when columnAt returns -1 for a click to the right of the last
// column.
TField* TDemoRecordList::ColumnField(int column) const {
    return column >= 0 && column < Columns.size() ? Columns[column] : nullptr;
}

void TDemoRecordList::FieldMenu(int kind) {
    QTreeWidgetItem* item = currentItem();
    if (!item || !Link.Active()) return;
    const int column = qMax(0, currentColumn());
    const QRect cell = visualRect(indexFromItem(item, column));
    const QPoint at = viewport()->mapToGlobal(cell.center());
    Center.FieldPopup(ColumnField(column), at.x(), at.y(), kind);
    // Sort markers, titles and visibility are read only in Rebuild, so what the menu changed shows
    // up here.
    Rebuild();
}

// Shared shortcuts are tried before the plain keys. A handled key returns without reaching
// QTreeWidget, which would otherwise move its current item apart from the dataset.
void TDemoRecordList::keyPressEvent(QKeyEvent* event) {
    const int key = event->key();
    const Qt::KeyboardModifiers mods = event->modifiers();
    QWidget* form = window();
    if (IsDBShortCut(1, key, mods)) return Guarded([&] { Center.RecordNew(form); });
    if (IsDBShortCut(2, key, mods)) return Guarded([&] { Center.RecordEdit(form); });
    if (IsDBShortCut(3, key, mods)) return Guarded([&] { Center.RecordDel(); });
    if (IsDBShortCut(13, key, mods)) return Guarded([&] { Center.RecordView(form); });
    if (IsDBShortCut(4, key, mods))
        return Guarded([&] {
            Center.OrderDlg(form);
            Rebuild();
        });
    if (IsDBShortCut(10, key, mods)) return FieldMenu(10);
    if (IsDBShortCut(5, key, mods)) return Guarded([&] { Center.FindDlg(form); });
    if (IsDBShortCut(6, key, mods)) return Guarded([&] { Center.FindNext(); });
    if (IsDBShortCut(7, key, mods)) return Guarded([&] { Center.FindPrev(); });
    if (IsDBShortCut(8, key, mods)) return Guarded([&] { Center.FilterDlg(form); });
    if (IsDBShortCut(9, key, mods)) return Guarded([&] { Center.DelFilter(); });
    switch (key) {
    case Qt::Key_Up: return Move(-1);
    case Qt::Key_Down: return Move(1);
    // One row of the old page stays in view: 11 buffered rows move by 10. The minimum of 1 lets a
    // one-row list move at all.
    case Qt::Key_PageUp: return Move(-qMax(1, Link.BufferCount() - 1));
    case Qt::Key_PageDown: return Move(qMax(1, Link.BufferCount() - 1));
    case Qt::Key_Home:
        if (mods & Qt::ControlModifier) return Guarded([&] { Link.DataSet()->First(); });
        break;
    case Qt::Key_End:
        if (mods & Qt::ControlModifier) return Guarded([&] { Link.DataSet()->Last(); });
        break;
    default: break;
    }
    QTreeWidget::keyPressEvent(event);
}

void TDemoRecordList::mousePressEvent(QMouseEvent* event) {
    QTreeWidgetItem* item = itemAt(event->position().toPoint());
    if (item) {
        // The click becomes a relative move: row 7 with record 3 active moves by 4, row 1 by -2.
        Move(indexOfTopLevelItem(item) - Link.ActiveRecord());
        // Keeps the clicked column as well, since FieldMenu takes its field from currentColumn.
        setCurrentItem(item, columnAt(int(event->position().x())));
    }
    if (event->button() == Qt::RightButton && item) {
        TField* field = ColumnField(columnAt(int(event->position().x())));
        const QPoint at = event->globalPosition().toPoint();
        Center.FieldPopup(field, at.x(), at.y(), 0);
        Rebuild();
        return;
    }
    setFocus();
}

// A right click has already opened the menu in mousePressEvent, so only the keyboard request is
// answered here.
void TDemoRecordList::contextMenuEvent(QContextMenuEvent* event) {
    if (event->reason() == QContextMenuEvent::Keyboard) FieldMenu(0);
}

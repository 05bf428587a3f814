/*
 * Drags rows between the registered tree lists by filtering mouse events, without the platform's
 * drag and drop. A press notes the list and row, a long enough move starts the drag, and the
 * release hands both ends to Drop if CanDrop agrees. From, Row and Dragging carry the state from
 * event to event, and Stop clears it.
 */
#include "framework/TCVListDrag.h"

#include <QApplication>
#include <QMouseEvent>
#include <QTreeWidget>

TCVListDrag::~TCVListDrag() {
    // Override cursors form an application-wide stack, so a drag cut short here must still take
    // its own off.
    if (Dragging) QApplication::restoreOverrideCursor();
}

void TCVListDrag::AddList(QTreeWidget* list) {
    Lists.append(list);
    // A tree list gets its mouse events through the viewport, so that is what must be filtered.
    list->viewport()->installEventFilter(this);
}

QTreeWidget* TCVListDrag::ListOf(QObject* viewport) const {
    for (const QPointer<QTreeWidget>& list : Lists)
        if (list && list->viewport() == viewport) return list;
    return nullptr;
}

QTreeWidget* TCVListDrag::ListAt(const QPoint& global, QPoint& local) const {
    for (const QPointer<QTreeWidget>& list : Lists) {
        // The guarded pointer turns null when a list is destroyed. Where lists overlap, the one
        // added first wins.
        if (!list || !list->isVisible()) continue;
        const QPoint at = list->viewport()->mapFromGlobal(global);
        if (list->viewport()->rect().contains(at)) {
            local = at;
            return list;
        }
    }
    return nullptr;
}

void TCVListDrag::Stop() {
    if (Dragging) QApplication::restoreOverrideCursor();
    Dragging = false;
    From = nullptr;
    Row = nullptr;
}

bool TCVListDrag::eventFilter(QObject* watched, QEvent* event) {
    QTreeWidget* list = ListOf(watched);
    if (!list) return false;
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        auto* m = static_cast<QMouseEvent*>(event);
        Stop();
        if (m->button() != Qt::LeftButton) return false;
        PressPos = m->position().toPoint();
        Row = list->itemAt(PressPos);
        From = Row ? list : nullptr;
        // Passed on, so the list still selects the row as usual.
        return false;
    }
    case QEvent::MouseMove: {
        auto* m = static_cast<QMouseEvent*>(event);
        if (!From || !(m->buttons() & Qt::LeftButton)) return false;
        if (!Dragging) {
            // With a start distance of 10, moving 6 across and 3 down counts as 9 and is still a
            // click.
            if ((m->position().toPoint() - PressPos).manhattanLength() < QApplication::startDragDistance())
                return false;
            Dragging = true;
            QApplication::setOverrideCursor(Qt::DragMoveCursor);
        }
        QPoint local;
        QTreeWidget* target = ListAt(m->globalPosition().toPoint(), local);
        const bool allowed = target && CanDrop && CanDrop(From, target);
        QApplication::changeOverrideCursor(allowed ? Qt::DragMoveCursor : Qt::ForbiddenCursor);
        return true;
    }
    case QEvent::MouseButtonRelease: {
        auto* m = static_cast<QMouseEvent*>(event);
        if (!Dragging) {
            Stop();
            return false;
        }
        QPointer<QTreeWidget> source = From;
        QTreeWidgetItem* item = Row;
        // Cleared before Drop runs, so the cursor is already restored and no drag is pending
        // during the callback; the copies above keep what Drop needs.
        Stop();
        QPoint local;
        QTreeWidget* target = ListAt(m->globalPosition().toPoint(), local);
        // itemAt gives null for a release below the last row, so Drop must accept a null target
        // row.
        if (source && target && CanDrop && CanDrop(source, target) && Drop)
            Drop(source, item, target, target->itemAt(local));
        return true;
    }
    default: return false;
    }
}

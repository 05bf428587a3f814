/*
 * Runs a modal choice from a list that drops below an edit. PickUp fills and places the list, then
 * blocks in the popup loop while eventFilter sorts the edit's events: some cancel, some keys steer
 * or end the pick, the rest go on to the edit. CloseUp stores Accepted and Chosen before it stops
 * the loop, and PickUp reads both once the loop has returned. A click outside stops the loop
 * without CloseUp and so leaves Accepted false.
 */
#include "controls/TCVPickUpList.h"

#include "controls/TCVPopupLoop.h"
#include "controls/WindowHelpers.h"

#include <QApplication>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QScrollBar>
#include <QWheelEvent>

namespace {

bool IsEnterOrEscape(const QKeyEvent* k) {
    return k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter || k->key() == Qt::Key_Escape;
}

} // namespace

TCVPickUpList::TCVPickUpList(QWidget* parent) : QListWidget(parent), Loop(new TCVPopupLoop(this)) {
    // A tool-tip kind of window is never activated, so the edit keeps the focus.
    setWindowFlags(Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::WindowDoesNotAcceptFocus);
    setAttribute(Qt::WA_ShowWithoutActivating);
    setObjectName(QStringLiteral("CVPickUpList"));
    setFocusPolicy(Qt::NoFocus);
    setFrameStyle(QFrame::Box | QFrame::Plain);
    setLineWidth(1);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setUniformItemSizes(true);
    setMouseTracking(true);
    viewport()->setMouseTracking(true);
}

TCVPickUpList::~TCVPickUpList() {
    // CloseUp uses Loop, so it has to come before the delete. Loop was created without a parent,
    // so it is freed here.
    CloseUp(false);
    if (Edit) Edit->removeEventFilter(this);
    delete Loop;
}

int TCVPickUpList::ItemHeight() {
    if (count() > 0) return sizeHintForRow(0);
    // An empty list has no row to measure, so a probe row is added and cleared away again.
    addItem(QStringLiteral("W"));
    const int h = sizeHintForRow(0);
    clear();
    return h;
}

bool TCVPickUpList::PickUp(QLineEdit* edit, const QRect* bounds, QString& text, const QStringList* items) {
    if (!edit || !edit->isVisible()) return false;
    Accepted = false;
    Edit = edit;
    edit->installEventFilter(this);
    // The edit may be destroyed while the loop runs. This ends the pick, and Edit, a QPointer,
    // then reads null below.
    const auto gone = connect(edit, &QObject::destroyed, this, [this] { CloseUp(false); });
    edit->setFocus(Qt::OtherFocusReason);

    clear();
    if (items) addItems(*items);

    QPoint at = edit->mapToGlobal(QPoint(0, edit->height()));
    int w = 0;
    int h = 0;
    if (bounds) {
        at = bounds->topLeft();
        w = bounds->right();
        h = bounds->bottom();
    }
    if (w == 0) w = edit->width();
    // Three rows for an empty list, at most ten otherwise, plus 2 for the frame line above and
    // below: 25 rows of 16 pixels give 10 * 16 + 2 = 162.
    if (h == 0) h = (count() == 0 ? 3 : qMin(count(), 10)) * ItemHeight() + 2;
    setGeometry(FitRectOnDesktop(at.x(), at.y(), w, h));

    const QList<QListWidgetItem*> found = findItems(text, Qt::MatchFixedString);
    if (!found.isEmpty()) {
        setCurrentItem(found.first());
        scrollToItem(found.first(), QAbstractItemView::PositionAtTop);
    } else {
        setCurrentRow(-1);
        clearSelection();
    }
    LastPointerRow = 0;
    show();
    Loop->Run();

    disconnect(gone);
    if (Edit) Edit->removeEventFilter(this);
    Edit = nullptr;
    hide();
    if (Accepted) text = Chosen;
    return Accepted;
}

void TCVPickUpList::CloseUp(bool accept) {
    Accepted = accept;
    Chosen = accept && currentItem() && currentItem()->isSelected() ? currentItem()->text() : QString();
    Loop->Stop();
    hide();
}

bool TCVPickUpList::eventFilter(QObject* watched, QEvent* event) {
    if (watched != Edit || !Loop->Running()) return false;
    if (TCVPopupLoop::ClosesPopup(event)) {
        CloseUp(false);
        return false;
    }
    switch (event->type()) {
    case QEvent::ShortcutOverride:
        // Accepting the override keeps Enter and Escape from firing a shortcut, so they arrive as
        // the key press handled below.
        if (IsEnterOrEscape(static_cast<QKeyEvent*>(event))) {
            event->accept();
            return true;
        }
        return false;
    case QEvent::KeyPress: {
        auto* k = static_cast<QKeyEvent*>(event);
        if (IsEnterOrEscape(k)) {
            CloseUp(k->key() != Qt::Key_Escape);
            return true;
        }
        if (k->key() == Qt::Key_Tab || k->key() == Qt::Key_Backtab) return false;
        const QString t = k->text();
        // Characters from code 32 up stay with the edit, as 'a' (97) does; a key without text,
        // such as Down, goes to the list.
        if (k->key() == Qt::Key_Backspace || (!t.isEmpty() && t[0].unicode() >= 32))
            return false; // the user goes on typing in the edit
        keyPressEvent(k);
        return true;
    }
    case QEvent::Wheel: wheelEvent(static_cast<QWheelEvent*>(event)); return true;
    default: return false;
    }
}

// LastPointerRow holds a y in pixels. A move that leaves y unchanged is ignored, so a sideways
// move does not override a row chosen by key or wheel.
void TCVPickUpList::Track(const QPoint& pos) {
    if (pos.y() == LastPointerRow) return;
    LastPointerRow = pos.y();
    if (QListWidgetItem* item = itemAt(pos)) setCurrentItem(item);
}

void TCVPickUpList::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) Track(event->position().toPoint());
}

void TCVPickUpList::mouseDoubleClickEvent(QMouseEvent* event) { mousePressEvent(event); }

void TCVPickUpList::mouseMoveEvent(QMouseEvent* event) { Track(event->position().toPoint()); }

void TCVPickUpList::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) CloseUp(itemAt(event->position().toPoint()) != nullptr);
}

void TCVPickUpList::wheelEvent(QWheelEvent* event) {
    const int delta = event->angleDelta().y();
    // With nothing selected row is -1, so a turn down picks row 0 and a turn up does nothing. In a
    // list of 3, row 2 stays at min(3, 2) = 2.
    const int row = currentItem() && currentItem()->isSelected() ? currentRow() : -1;
    if (delta < 0 && count() > 0) setCurrentRow(qMin(row + 1, count() - 1));
    else if (delta > 0 && row >= 0) setCurrentRow(qMax(row - 1, 0));
    event->accept();
}

/*
 * Searches a book's rows while the user types in an edit box and turns keys, wheel and clicks into
 * moves or a result. Run opens the book, makes a first search and then blocks in a nested loop.
 * During that time the event filter routes the edit's events to EditEvent and the grid's to
 * GridEvent, and typing restarts a timer that leads to SearchStep. Close records the result and
 * stops the loop, after which Run cleans up and returns it. IsActive guards these paths, so late
 * events do nothing.
 */
#include "framework/TCVDBBookHotList.h"

#include "framework/TCVDBGrid.h"
#include "framework/TCVFrameworkSettings.h"
#include "framework/TCVHotListWnd.h"

#include "controls/TCVPopupLoop.h"
#include "dataaccess/TSaLocate.h"
#include "db/TDataLink.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QWheelEvent>

namespace {

bool IsEnter(const QKeyEvent* key) { return key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter; }
bool IsEnterOrEscape(const QKeyEvent* key) { return IsEnter(key) || key->key() == Qt::Key_Escape; }
bool IsMoveKey(int key) {
    return key == Qt::Key_PageUp || key == Qt::Key_PageDown || key == Qt::Key_Up || key == Qt::Key_Down;
}

// Holds the dataset's controls while a search runs, so the grid repaints once.
class TControlsHeld {
public:
    explicit TControlsHeld(TDataSet& dataSet) : Ds(dataSet) { Ds.DisableControls(); }
    // Runs during an exception as well, so a failing search cannot leave the controls disabled.
    ~TControlsHeld() { Ds.EnableControls(); }
    TControlsHeld(const TControlsHeld&) = delete;
    TControlsHeld& operator=(const TControlsHeld&) = delete;

private:
    TDataSet& Ds;
};

} // namespace

TCVDBBookHotList::TCVDBBookHotList() {
    Ds.SetDsType(dsTable);
    Source.SetDataSet(&Ds);
    ListCenter.SetDataSource(&Source);
    Wnd = std::make_unique<TCVHotListWnd>(&Source, &ListCenter);
    Loop = std::make_unique<TCVPopupLoop>(Wnd.get());
    // The viewport, the grid and the header's viewport are separate receivers of events, so each
    // needs the filter for GridEvent to see its input.
    Wnd->Grid()->viewport()->installEventFilter(this);
    Wnd->Grid()->installEventFilter(this);
    Wnd->Grid()->horizontalHeader()->viewport()->installEventFilter(this);
    Wnd->installEventFilter(this);
    connect(Wnd.get(), &TCVHotListWnd::BookClicked, this, [this] { Close(hrBook); });
    SearchTimer.setSingleShot(true);
    SearchTimer.setInterval(SearchDelay);
    connect(&SearchTimer, &QTimer::timeout, this, &TCVDBBookHotList::SearchStepReported);
}

TCVDBBookHotList::~TCVDBBookHotList() {
    // Ends a running loop first. The loop object was built on the window, and the window on the
    // source and the controller, so they are taken down in the reverse order.
    Close(hrNone);
    Loop.reset();
    Wnd.reset();
    ListCenter.SetDataSource(nullptr);
    Source.SetDataSet(nullptr);
}

TCVDBGrid* TCVDBBookHotList::Grid() const { return Wnd->Grid(); }

void TCVDBBookHotList::ForgetBook(const void* book) {
    if (book != Book) return;
    Book = nullptr;
    Ds.Close();
}

void TCVDBBookHotList::OpenBook(const void* book, const TBookSetup& setup) {
    // The book is compared by address only. Changed settings of the same book therefore do not
    // reach an open dataset, as this path refreshes without calling setup.
    if (book == Book && Ds.Active()) {
        Ds.Refresh();
        return;
    }
    Ds.Close();
    // Set back to the book only after Open succeeds. If setup or Open throws, the next run finds
    // no match and configures everything again.
    Book = nullptr;
    setup(&Ds, &ListCenter);
    Ds.Open();
    Book = book;
}

THotListResult TCVDBBookHotList::Run(QWidget* edit, const void* book, const TBookSetup& setup, THotListModes mode,
                                     const std::string& fieldName) {
    auto* line = qobject_cast<QLineEdit*>(edit);
    // A second Run during the nested loop is turned away, as it would overwrite the edit, mode and
    // result of the first.
    if (!line || !line->isVisible() || !book || !setup || fieldName.empty() || IsActive) return hrNone;
    Result = hrNone;
    // With hlAuto the list starts collapsed: it closes itself when the text is empty or no row is
    // left, and Enter goes to the edit box until the user expands it.
    Expanded = !(mode & hlAuto);
    Mode = mode;
    CtrlEnterDown = false;
    // The same book is only refreshed by OpenBook, so the condition left by the last search has to
    // go before that.
    Ds.Filter().Clear();
    OpenBook(book, setup);
    (void)Ds.FieldByName(fieldName); // a field the book lacks fails here, before anything is shown
    // No value differs from every text, even an empty one, so the first search is not skipped as a
    // repeat.
    LastText.reset();
    FieldName = fieldName;
    Edit = line;

    IsActive = true;
    try {
        // In the collapsed state this first search may already call Close. IsActive is then false,
        // the loop is never entered and nothing is shown.
        SearchStep();
    } catch (...) {
        IsActive = false;
        Edit = nullptr;
        throw;
    }
    if (IsActive) {
        Wnd->Prepare(Has(hlTitles), Has(hlPageNav), Has(hlBookBtn), Expanded);
        line->installEventFilter(this);
        // Edit is a QPointer and turns null when the box is destroyed, which is why it is tested
        // again after the loop.
        const auto gone = connect(line, &QObject::destroyed, this, [this] { Close(hrNone); });
        // Laid out and shown from the loop, once the caller's events are through.
        QMetaObject::invokeMethod(
            this,
            [this] {
                if (IsActive && Edit) Wnd->LayOutUnder(Edit);
            },
            Qt::QueuedConnection);
        Loop->Run();
        disconnect(gone);
        if (Edit) Edit->removeEventFilter(this);
        // The loop also ends when the application quits or a click lands elsewhere.
        IsActive = false;
        SearchTimer.stop();
        Wnd->hide();
    }
    Edit = nullptr;
    // Enter on an empty list also closes with hrChosen. The caller would then read a row that does
    // not exist, so the result is turned into hrNone.
    if (Result == hrChosen && (!Ds.Active() || Ds.IsEmpty())) Result = hrNone;
    return Result;
}

// The first result wins: a second call finds IsActive false and leaves Result alone. Stopping the
// loop lets Run go on behind its Loop->Run call.
void TCVDBBookHotList::Close(THotListResult result) {
    if (!IsActive) return;
    Result = result;
    IsActive = false;
    SearchTimer.stop();
    Loop->Stop();
    Wnd->hide();
}

// --- Searching ---

void TCVDBBookHotList::SearchStep() {
    if (!IsActive || FieldName.empty() || !Edit) return;
    const QString text = Edit->text();
    if (LastText && *LastText == text) return;
    if (text.isEmpty() && !Expanded) {
        Close(hrNone);
        return;
    }
    Ds.Filter().Clear();
    {
        TControlsHeld held(Ds);
        LastText = text;
        const std::string value = text.toStdString();
        // For the typed text ab the condition is %ab% with hlContains, ab% with hlPrefix and
        // equality with ab otherwise; hlContains wins when both bits are set. Empty text adds no
        // condition, so the reopened dataset shows the whole book.
        if (Has(hlFilter)) {
            if (!value.empty()) {
                if (Has(hlContains))
                    Ds.Filter().AddCond(nullptr, TSaFlt::ckLike, TVariant("%" + value + "%"), FieldName);
                else if (Has(hlPrefix)) Ds.Filter().AddCond(nullptr, TSaFlt::ckLike, TVariant(value + "%"), FieldName);
                else Ds.Filter().AddCond(nullptr, TSaFlt::ckEqual, TVariant(value), FieldName);
            }
            Ds.Reopen();
        } else if (value.empty()) {
            Ds.First();
        } else {
            // Without hlFilter the rows stay as they are and only the current row moves to a
            // match.
            const unsigned how = Has(hlContains) ? xlContains : Has(hlPrefix) ? xlPrefix : 0u;
            Ds.ExLocate(how, FieldName, nullptr, {TVariant(value)});
        }
    }
    // A collapsed list with no rows has nothing to offer and goes away by itself; an expanded one
    // stays open, empty.
    if (!Expanded && Ds.IsEmpty()) Close(hrNone);
}

// From the typing timer: an error goes to the application's error report and closes the list.
void TCVDBBookHotList::SearchStepReported() {
    try {
        SearchStep();
    } catch (...) {
        Close(hrNone);
        ReportException(std::current_exception());
    }
}

// --- Moving ---

void TCVDBBookHotList::Expand() {
    if (Expanded) return;
    Expanded = true;
    Wnd->Expand();
}

// The first move key on a collapsed list only expands it; the current row moves from the next key
// on.
void TCVDBBookHotList::Move(int key) {
    if (!Expanded) {
        Expand();
        return;
    }
    if (Has(hlPageNav)) {
        MoveInShown(key);
        return;
    }
    // The grid does the moving itself. This event passes through eventFilter too, but GridEvent
    // ignores key presses and lets it reach the grid.
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
    QApplication::sendEvent(Grid(), &press);
}

// Moves among the rows the grid shows, never past them.
void TCVDBBookHotList::MoveInShown(int key) {
    // With 10 rows shown and row 3 active, Page Down moves by 6 to row 9 and Page Up by -3 to row
    // 0. Down on row 9 gives 0, so the grid does not scroll.
    if (!Ds.Active() || Ds.IsEmpty()) return;
    const TDataLink& link = Grid()->DataLink();
    const int active = link.ActiveRecord();
    const int last = link.RecordCount() - 1;
    int distance = 0;
    switch (key) {
    case Qt::Key_PageDown: distance = last - active; break;
    case Qt::Key_PageUp: distance = -active; break;
    case Qt::Key_Down: distance = active < last ? 1 : 0; break;
    case Qt::Key_Up: distance = active > 0 ? -1 : 0; break;
    default: break;
    }
    if (distance != 0) Ds.MoveBy(distance);
}

// Only the sign of the delta counts: each wheel event moves one row, up for a positive delta. As
// with the keys, the first event on a collapsed list just expands it.
void TCVDBBookHotList::Wheel(int delta) {
    if (delta == 0) return;
    if (!Expanded) {
        Expand();
        return;
    }
    if (Has(hlPageNav)) {
        MoveInShown(delta < 0 ? Qt::Key_Down : Qt::Key_Up);
        return;
    }
    if (!Ds.Active()) return;
    if (delta > 0) Ds.Prior();
    else Ds.Next();
}

// --- Events ---

bool TCVDBBookHotList::eventFilter(QObject* watched, QEvent* event) {
    if (!IsActive) return false;
    try {
        if (watched == Edit) return EditEvent(event);
        if (watched == Grid()->viewport() || watched == Grid() || watched == Grid()->horizontalHeader()->viewport())
            return GridEvent(watched, event);
        if (watched == Wnd.get() && event->type() == QEvent::ContextMenu) return true;
    } catch (...) {
        // Exceptions must not pass through Qt's event delivery, so the list closes, the error is
        // reported and the event counts as handled.
        Close(hrNone);
        ReportException(std::current_exception());
        return true;
    }
    return false;
}

bool TCVDBBookHotList::CtrlEnter(QKeyEvent* key) const {
    // The keypad flag is masked out so that the numeric Enter counts too. Any other extra
    // modifier, such as Shift, makes it no match.
    return IsEnter(key) && (key->modifiers() & ~Qt::KeypadModifier) == Qt::ControlModifier && Has(hlBookBtn);
}

bool TCVDBBookHotList::EditEvent(QEvent* event) {
    // Returning false lets the event still reach the edit box, which loses its focus or moves as
    // usual.
    if (TCVPopupLoop::ClosesPopup(event) || event->type() == QEvent::Move || event->type() == QEvent::WindowActivate) {
        Close(hrNone);
        return false;
    }
    switch (event->type()) {
    case QEvent::ShortcutOverride: {
        // The window's default and cancel buttons and its shortcuts stay out of the list's keys.
        auto* key = static_cast<QKeyEvent*>(event);
        if (IsEnterOrEscape(key) || IsMoveKey(key->key())) {
            // Qt delivers an accepted override as an ordinary key press afterwards, and that press
            // is what KeyDown handles.
            event->accept();
            return true;
        }
        return false;
    }
    case QEvent::KeyPress: return KeyDown(static_cast<QKeyEvent*>(event));
    case QEvent::KeyRelease: return KeyUp(static_cast<QKeyEvent*>(event));
    case QEvent::Wheel: Wheel(static_cast<QWheelEvent*>(event)->angleDelta().y()); return true;
    case QEvent::ContextMenu: Close(hrNone); return false;
    default: return false;
    }
}

bool TCVDBBookHotList::KeyDown(QKeyEvent* key) {
    if (CtrlEnter(key)) {
        // The first press only sets the flag and the release closes the list in KeyUp. If the key
        // is held, its auto-repeat press arrives with the flag set and closes it here.
        if (CtrlEnterDown) Close(hrBook);
        CtrlEnterDown = true;
        return true;
    }
    if (IsEnter(key) && (key->modifiers() & Qt::ControlModifier)) {
        SearchTimer.start(); // without the book button Ctrl+Enter is no pick
        return true;
    }
    if (IsMoveKey(key->key())) {
        Move(key->key());
        return true;
    }
    if (IsEnter(key)) {
        if (!Expanded) {
            Close(hrNone);
            return false; // the edit box gets its Enter
        }
        // A pending search must not run after the pick, since it could move the current row away
        // from the one the user saw.
        SearchTimer.stop();
        if (!CtrlEnterDown) Close(hrChosen);
        return true;
    }
    if (key->key() == Qt::Key_Escape) {
        SearchTimer.stop();
        if (!CtrlEnterDown) Close(hrNone);
        return true;
    }
    // The box has not handled this key yet. The text is read only when the timer fires, and every
    // further key starts the pause again.
    SearchTimer.start();
    return false;
}

bool TCVDBBookHotList::KeyUp(QKeyEvent* key) {
    if (CtrlEnter(key)) {
        if (CtrlEnterDown) Close(hrBook);
        return true;
    }
    // The presses of these keys were handled by the list, so the edit box does not get their
    // releases either.
    if (IsEnterOrEscape(key) || IsMoveKey(key->key())) return true;
    SearchTimer.start();
    return false;
}

// The grid's own mouse handling is replaced: a left press on a row picks it, the rest is consumed.
bool TCVDBBookHotList::GridEvent(QObject* watched, QEvent* event) {
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        const TDataLink& link = Grid()->DataLink();
        // rowAt gives -1 below the last row. The position is relative to the watched widget, so it
        // means a row only for the grid's viewport.
        const int row = Grid()->rowAt(mouse->position().toPoint().y());
        if (watched == Grid()->viewport() && mouse->button() == Qt::LeftButton && row >= 0 &&
            row < link.RecordCount()) {
            // MoveBy counts from the current row: a click on row 5 with row 2 active moves by 3.
            Ds.MoveBy(row - link.ActiveRecord());
            Close(hrChosen);
        }
        return true;
    }
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::ContextMenu: return true;
    case QEvent::Wheel: Wheel(static_cast<QWheelEvent*>(event)->angleDelta().y()); return true;
    default: return false;
    }
}

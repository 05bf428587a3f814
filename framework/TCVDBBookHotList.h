#pragma once
// The hot list: a small drop-down list of a book's rows under an edit box that follows what the
// user types and lets the user pick a row without leaving the edit box (the edit keeps the focus;
// the list's window never takes activation).
//
// Run shows it and runs a nested event loop until the list closes: Enter or a click on a row picks
// the current row (hrChosen; hrNone when the list is empty), the whole-book button or Ctrl+Enter
// (on its second key event, so on release after a plain press) asks for the whole book (hrBook),
// Escape, a click anywhere else (which still reaches its target), the edit losing the focus,
// being hidden, moved or destroyed, and the application quitting close it without a choice. Every
// other key goes to the edit box; the list searches again when no key has come for 300 ms and
// the text differs from the text searched last.
//
// The list keeps its dataset open between runs: the same book is refreshed, another book sets the
// dataset and the controller up again through the caller's setup.

#include "framework/BookTypes.h"
#include "framework/TCVDSCenter.h"

#include "dataaccess/TSaDs.h"
#include "db/TDataSource.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>

#include <functional>
#include <memory>
#include <optional>
#include <string>

class QKeyEvent;
class QLineEdit;
class QWidget;
class TCVDBGrid;
class TCVHotListWnd;
class TCVPopupLoop;
class TSaDb;

class TCVDBBookHotList : public QObject {
    Q_OBJECT
public:
    static constexpr int SearchDelay = 300;

    // Configures the list's dataset (closed) and controller for a book.
    using TBookSetup = std::function<void(TSaDs* dataSet, TCVDSCenter* center)>;

    TCVDBBookHotList();
    ~TCVDBBookHotList() override;

    void SetDb(TSaDb* db) { Ds.SetSaDb(db); }

    // Runs the list under the edit box over the book `book` (its identity; `setup` configures the
    // dataset and the controller when the book differs from the one used last), searching in the
    // field `fieldName`. Raises the dataset's error for a field the book lacks before anything is
    // shown. hrNone without an edit box (or one not shown), a book or a field name, and while the
    // list already runs.
    THotListResult Run(QWidget* edit, const void* book, const TBookSetup& setup, THotListModes mode,
                       const std::string& fieldName);
    // A book that goes away is forgotten, so that another one at its place is set up afresh.
    void ForgetBook(const void* book);

    // Runs the search step now, as the end of the typing pause does (while the list runs).
    void SearchNow() { SearchStep(); }

    TSaDs& DataSet() { return Ds; }
    TCVDSCenter& Center() { return ListCenter; }
    TCVDBGrid* Grid() const;
    // The list's window (made with the list).
    TCVHotListWnd* Window() const { return Wnd.get(); }
    bool Active() const { return IsActive; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void OpenBook(const void* book, const TBookSetup& setup);
    void SearchStep();
    void SearchStepReported();
    void Close(THotListResult result);
    bool EditEvent(QEvent* event);
    bool KeyDown(QKeyEvent* key);
    bool KeyUp(QKeyEvent* key);
    bool CtrlEnter(QKeyEvent* key) const;
    bool GridEvent(QObject* watched, QEvent* event);
    void Move(int key);
    void MoveInShown(int key);
    void Wheel(int delta);
    void Expand();
    bool Has(THotListMode bit) const { return (Mode & bit) != 0; }

    TSaDs Ds;
    TDataSource Source;
    TCVDSCenter ListCenter;
    std::unique_ptr<TCVHotListWnd> Wnd;
    std::unique_ptr<TCVPopupLoop> Loop;
    QTimer SearchTimer;

    const void* Book = nullptr;
    QPointer<QLineEdit> Edit;
    THotListModes Mode = 0;
    THotListResult Result = hrNone;
    std::string FieldName;
    std::optional<QString> LastText;
    bool IsActive = false;
    bool Expanded = true;
    bool CtrlEnterDown = false;
};

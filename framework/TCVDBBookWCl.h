#pragma once
// The one-book selection window's form: the grid of one book with the record toolbar "Запись"
// (its items as the book's options allow), the multi-selection toolbar ("Выделить все", "Снять
// выделение"), a quick-search box over one field and OK / "О&тмена". TCVDBBooks moves the panel
// into its host window and runs Select.
//
// Quick search: each key in the box restarts a 300 ms timer; when it fires and the text differs
// from the text searched last, the current row moves to the first row whose search field begins
// with the text (the first row for an empty text). Up and Down in the box move the current row,
// Enter in the box or the grid acts as OK (only while the book has rows), Escape as Cancel.
//
// With multi-selection several rows may be marked by bookmark and the marks stay while the current
// row moves; the grid's marks are cleared at each Select, when the dataset is refreshed and when
// an order or a filter is applied. Whether the multi-selection toolbar is shown (while
// multi-selection is on) is kept in the settings store as "TCVDBBookWCl\MultiTbVisible".

#include "dataaccess/TSaDs.h"
#include "db/TDataSource.h"
#include "framework/BookTypes.h"
#include "framework/TCVCenterListener.h"
#include "framework/TCVDSCenter.h"

#include <QTimer>
#include <QWidget>

#include <string>

class QAction;
class QDialog;
class QMainWindow;
class QMenu;
class QPushButton;
class QToolBar;
class TCVDBBook;
class TCVDBBooks;
class TCVDBToolBar;
class TCVEdit;
class TCvDbGridPanel;
class TField;
class TReg;

class TCVDBBookWCl : public QWidget, public TCVCenterListener {
    Q_OBJECT
public:
    static constexpr int SearchDelay = 300;

    explicit TCVDBBookWCl(TCVDBBooks& books, QWidget* parent = nullptr);
    ~TCVDBBookWCl() override;

    QMainWindow* Panel() const { return oPnlMain; }
    TCvDbGridPanel* GridPanel() const { return oGp; }
    TCVEdit* SearchBox() const { return oEdSearch; }
    QPushButton* OkButton() const { return oBtnOk; }
    TCVDBToolBar* ToolBar() const { return oTbRecord; }
    QToolBar* MultiToolBar() const { return oTbMulti; }
    TCVDSCenter& Center() { return oCenter; }
    TSaDs& DataSet() { return oSA; }
    TCVDBBook* CurrentBook() const { return Current; }
    bool MultiTbVisible() const { return MultiTb; }
    void SetMultiTbVisible(bool value);

    // Runs the host modally over the book (see TCVDBBook::Select); true when closed with OK, after
    // the event was called.
    bool Select(QDialog* host, TCVDBBook& book, const std::string& fieldName, const std::string& initialText,
                TBookSelectModes mode, int tag1, int tag2, const TBookSelectEvent& event);

    void LoadLayout(TReg* store);
    void SaveLayout(TReg* store);

    void CenterEvent(TCVDSCenter& center, TCenterEvent event) override;
    void CenterDestroyed(TCVDSCenter&) override {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void UseBook(TCVDBBook& book);
    void SearchTimer();
    void UpdateOk();
    void UpdateMulti();
    void Accept();
    void ClearMarks();
    void SelectAll();

    TCVDBBooks& Books;
    TCVDBBook* Current = nullptr;
    TSaDs oSA;
    TDataSource oDS;
    TCVDSCenter oCenter;
    QMainWindow* oPnlMain;
    TCvDbGridPanel* oGp;
    TCVDBToolBar* oTbRecord;
    QToolBar* oTbMulti;
    QMenu* oMnuMulti;
    QAction* oActViewMulti;
    TCVEdit* oEdSearch;
    QPushButton* oBtnOk;
    QPushButton* oBtnCancel;
    QTimer oTimer;
    QDialog* Host = nullptr;
    // The search field's name as the dataset names it; empty without quick search.
    std::string SearchField;
    std::string SearchedText;
    bool MultiSelect = false;
    bool MultiTb = true;
    // The caret goes to the end of the search text when the box next gets the focus.
    bool CaretToEnd = false;
};

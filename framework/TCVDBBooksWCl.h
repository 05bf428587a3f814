#pragma once
// The books window's form: a tree of the listed books (those not Hidden, in declaration order) at
// the left and a grid of the chosen book at the right, with the record toolbar "Запись" (new,
// edit, delete, order, find, find next and previous, filter and removing it) and the menus
// "&Запись" (the toolbar's items), "&Вид" (the toolbar on or off) and "Выход". The user browses and
// maintains a book through the window's record controller, as the book's options allow.
//
// Choosing another book stores the state of the book shown before (its grid layout and its
// controller's lists), sets the window's dataset and controller up for the new one, opens it and
// restores the new book's state; choosing the same book again only restores its state.
//
// The tree's width ("TCVDBBooksWCl\oTV.Width"; by default 144, or what the longest caption needs) and the toolbar's
// place are kept in the settings store (LoadLayout when the window is made, SaveLayout when it goes). TCVDBBooks moves
// the panel into its host window.

#include "dataaccess/TSaDs.h"
#include "db/TDataSource.h"
#include "framework/TCVDSCenter.h"

#include <QWidget>

class QMainWindow;
class QSplitter;
class QTreeWidget;
class QTreeWidgetItem;
class TCVDBBook;
class TCVDBBooks;
class TCVDBToolBar;
class TCvDbGridPanel;
class TReg;

class TCVDBBooksWCl : public QWidget {
    Q_OBJECT
public:
    static constexpr int DefaultTreeWidth = 144;
    // The tree's width without a stored one: the designed width, wider when a caption needs it.
    int TreeWidth() const;

    explicit TCVDBBooksWCl(TCVDBBooks& books, QWidget* parent = nullptr);
    ~TCVDBBooksWCl() override;

    QMainWindow* Panel() const { return oPnlMain; }
    QTreeWidget* Tree() const { return oTV; }
    TCvDbGridPanel* GridPanel() const { return oGpBooks; }
    TCVDBToolBar* ToolBar() const { return oTbRecord; }
    TCVDSCenter& Center() { return oCenter; }
    TSaDs& DataSet() { return oSA; }
    TCVDBBook* CurrentBook() const { return Current; }

    // Lists the books that are not hidden.
    void FillTree();
    void ClearTree();
    // Makes the book current (see above); its tree node becomes the current one.
    void SelectBook(TCVDBBook* book);
    // Stores the state of the current book.
    void StoreState();

    void LoadLayout(TReg* store);
    void SaveLayout(TReg* store);

private:
    void NodeChosen(QTreeWidgetItem* item);
    // The book of a node; none when it is no longer declared.
    TCVDBBook* BookOf(QTreeWidgetItem* item) const;

    TCVDBBooks& Books;
    TCVDBBook* Current = nullptr;
    TSaDs oSA;
    TDataSource oDS;
    TCVDSCenter oCenter;
    QMainWindow* oPnlMain;
    QSplitter* oSplitter;
    QTreeWidget* oTV;
    TCvDbGridPanel* oGpBooks;
    TCVDBToolBar* oTbRecord;
    bool Filling = false;
};

#pragma once
// The program's reference books (TCVDBBook) and the windows that show them. One object per
// program owns the books in declaration order, the settings store in which the books and their
// windows remember their layouts (none: nothing is remembered) and the database component every
// book dataset reads from.
//
// The books window and the one-book window are shown in host windows made by BooksFormClass and
// BookFormClass (the application's window classes; the framework's plain form without them).
//
// Destroying the object frees the windows first (each writing its layout), then every book; a hot
// list, once there is one, goes before the windows.

#include "framework/BookTypes.h"
#include "framework/TCVFrameworkSettings.h"

#include <memory>
#include <string>
#include <vector>

class TCVDBBook;
class TCVDBBookHotList;
class TCVDBBookWCl;
class TCVDBBooksWCl;
class TCVWindowHost;
class TReg;
class TSaDb;

class TCVDBBooks {
public:
    TCVDBBooks();
    ~TCVDBBooks();
    TCVDBBooks(const TCVDBBooks&) = delete;
    TCVDBBooks& operator=(const TCVDBBooks&) = delete;

    // A new, empty book appended to the list.
    TCVDBBook* Add();
    int Count() const { return int(List.size()); }
    // None outside the range.
    TCVDBBook* Item(int index) const;
    TCVDBBook* operator[](int index) const { return Item(index); }

    // The one hot list of all books, made on first use with Db.
    TCVDBBookHotList* HotList();

    TReg* Store = nullptr;
    TSaDb* Db = nullptr;
    TCVFormFactory BooksFormClass;
    TCVFormFactory BookFormClass;

    // Shows the books window modally (made on first use); afterwards the book shown last stores
    // its state.
    void ShowBooks();
    // Runs the one-book window over the book (TCVDBBook::Select).
    bool SelectBook(TCVDBBook& book, const std::string& fieldName, const std::string& initialText,
                    TBookSelectModes mode, int tag1, int tag2, const TBookSelectEvent& event);

    // The windows and their hosts; null before their first use.
    TCVDBBooksWCl* BooksWindow() const { return FBooksWindow.get(); }
    QDialog* BooksHost() const;
    TCVDBBookWCl* BookWindow() const { return FBookWindow.get(); }
    QDialog* BookHost() const;

private:
    friend class TCVDBBook;
    // A book being destroyed leaves the list.
    void Remove(TCVDBBook* book);

    void FreeBooksWindow();
    void FreeBookWindow();

    std::vector<TCVDBBook*> List;
    std::unique_ptr<TCVDBBooksWCl> FBooksWindow;
    std::unique_ptr<TCVWindowHost> FBooksHost;
    std::unique_ptr<TCVDBBookWCl> FBookWindow;
    std::unique_ptr<TCVWindowHost> FBookHost;
    std::unique_ptr<TCVDBBookHotList> HotListObj;
};

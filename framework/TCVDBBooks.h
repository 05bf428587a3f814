#pragma once
// The program's reference books (TCVDBBook) and the windows that show them. One object per
// program owns the books in declaration order, the settings store in which the books and their
// windows remember their layouts (none: nothing is remembered) and the database component every
// book dataset reads from.
//
// The books window and the one-book window are shown in host windows made by BooksFormClass and
// BookFormClass (the application's window classes; the framework's plain form without them).
//
// Destroying the object frees the windows first (each writing its layout), then every book.

#include "framework/TCVFrameworkSettings.h"

#include <vector>

class TCVDBBook;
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

    TReg* Store = nullptr;
    TSaDb* Db = nullptr;
    TCVFormFactory BooksFormClass;
    TCVFormFactory BookFormClass;

private:
    friend class TCVDBBook;
    // A book being destroyed leaves the list.
    void Remove(TCVDBBook* book);

    std::vector<TCVDBBook*> List;
};

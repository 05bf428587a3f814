/*
 * Owns the reference books and makes the hot list, the books window and the one-book window the
 * first time each is needed. A window is built as a form, then a host around the form's panel,
 * then the stored layout; later calls reuse the pair. Store and Db are read at the moment of use,
 * so they have to be set before the first window or hot list is asked for.
 */
#include "framework/TCVDBBooks.h"

#include "framework/TCVDBBook.h"
#include "framework/TCVDBBookHotList.h"
#include "framework/TCVDBBookWCl.h"
#include "framework/TCVDBBooksWCl.h"
#include "framework/TCVWindowHost.h"

#include <QDialog>
#include <QMainWindow>
#include <QTreeWidget>

#include <algorithm>

TCVDBBooks::TCVDBBooks() = default;

// The hot list goes first, so the Remove calls made by the dying books no longer find one to
// notify. The loop ends only because each book's destructor shortens the list.
TCVDBBooks::~TCVDBBooks() {
    HotListObj.reset();
    FreeBooksWindow();
    FreeBookWindow();
    // Each book removes itself from the list as it goes.
    while (!List.empty()) delete List.back();
}

TCVDBBook* TCVDBBooks::Add() {
    auto* book = new TCVDBBook(this);
    List.push_back(book);
    return book;
}

TCVDBBook* TCVDBBooks::Item(int index) const { return index >= 0 && index < Count() ? List[size_t(index)] : nullptr; }

TCVDBBookHotList* TCVDBBooks::HotList() {
    if (!HotListObj) {
        HotListObj = std::make_unique<TCVDBBookHotList>();
        HotListObj->SetDb(Db);
    }
    return HotListObj.get();
}

void TCVDBBooks::Remove(TCVDBBook* book) {
    if (HotListObj) HotListObj->ForgetBook(book);
    List.erase(std::remove(List.begin(), List.end(), book), List.end());
}

QDialog* TCVDBBooks::BooksHost() const { return FBooksHost ? FBooksHost->Window() : nullptr; }
QDialog* TCVDBBooks::BookHost() const { return FBookHost ? FBookHost->Window() : nullptr; }

void TCVDBBooks::ShowBooks() {
    if (!FBooksWindow) {
        FBooksWindow = std::make_unique<TCVDBBooksWCl>(*this);
        FBooksHost = std::make_unique<TCVWindowHost>(BooksFormClass, "ElBooksWCl", "Справочники", FBooksWindow.get(),
                                                     FBooksWindow->Panel());
        FBooksWindow->LoadLayout(Store);
    }
    // Setting the current node fires the tree's change signal, which opens the first book before
    // the window runs; with no listed books the grid stays without one.
    if (!FBooksWindow->CurrentBook() && FBooksWindow->Tree()->topLevelItemCount() > 0)
        FBooksWindow->Tree()->setCurrentItem(FBooksWindow->Tree()->topLevelItem(0));
    FBooksHost->Run();
    FBooksWindow->StoreState();
}

bool TCVDBBooks::SelectBook(TCVDBBook& book, const std::string& fieldName, const std::string& initialText,
                            TBookSelectModes mode, int tag1, int tag2, const TBookSelectEvent& event) {
    if (!FBookWindow) {
        FBookWindow = std::make_unique<TCVDBBookWCl>(*this);
        // The host is made once, so the caption passed here is that of the book selected first.
        FBookHost = std::make_unique<TCVWindowHost>(BookFormClass, "ElBookWCl", QString::fromStdString(book.Caption),
                                                    FBookWindow.get(), FBookWindow->Panel());
        FBookWindow->LoadLayout(Store);
    }
    return FBookWindow->Select(FBookHost->Window(), book, fieldName, initialText, mode, tag1, tag2, event);
}

void TCVDBBooks::FreeBooksWindow() {
    if (!FBooksWindow) return;
    FBooksWindow->ClearTree();
    // The host goes before the form, and the form has to outlive SaveLayout, which reads the
    // toolbars and sizes from its widgets.
    FBooksHost.reset();
    FBooksWindow->SaveLayout(Store);
    FBooksWindow.reset();
}

void TCVDBBooks::FreeBookWindow() {
    if (!FBookWindow) return;
    FBookHost.reset();
    FBookWindow->SaveLayout(Store);
    FBookWindow.reset();
}

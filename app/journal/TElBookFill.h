#pragma once
// The journal's name cells and their reference books: the book a cell opens for the whole list,
// where the book starts, and the fill-in step that copies a chosen row into the record being
// edited - a work's name and prices, a part's name and prices, a make, or a whole car (make,
// number and owner) - putting the record into edit first when it is only browsed.

#include <string>

class TCVDBBook;
class TDataSet;

// The kinds of name cells, also the tag by which a book's answer comes back.
enum TElBookColumn { bcWork = 0, bcDetail = 1, bcFirm = 2, bcCarNum = 3, bcCarOwner = 4 };

class TElBookFill {
public:
    TElBookFill(TDataSet& cars, TDataSet& works, TDataSet& details) : Cars(cars), Works(works), Details(details) {}

    // The kind of the journal column of that name; -1 for a column without a book.
    static int KindOf(const std::string& fieldName);
    // The books of the program (none before they are declared): the one a kind opens for the whole
    // list, and the one whose hot list it shows.
    static TCVDBBook* BookOf(int kind);
    static TCVDBBook* HotListOf(int kind);

    // Opens the kind's book for the whole list, positioned at the text (for the owner: at the
    // record's number); true when a row was chosen and filled in.
    bool OpenBook(int kind, const std::string& text);
    // Copies the book's current row into the target record as text.
    void FillIn(TDataSet& book, int kind);

private:
    TDataSet& Target(int kind) const;

    TDataSet& Cars;
    TDataSet& Works;
    TDataSet& Details;
};

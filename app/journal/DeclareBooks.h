#pragma once
// The journal's six reference books, declared once at startup on the program's book registry, in
// this order: works, parts and car makes (listed in the books window, fully editable), then the
// cars by number (browse only, for choosing a whole car) and the two DISTINCT lists of cars by
// owner and by number behind the car hot lists. The dollar columns of the works and parts books
// are hidden when the user's HideDollars setting is on.

class TCVDBBook;
class TCVDBBooks;
class TElConfig;

struct TElJournalBooks {
    TCVDBBook* WorksBook = nullptr;
    TCVDBBook* DetailsBook = nullptr;
    TCVDBBook* CarFirmsBook = nullptr;
    TCVDBBook* CarsBook = nullptr;
    TCVDBBook* OwnerHotList = nullptr;
    TCVDBBook* CarNumHotList = nullptr;
};

TElJournalBooks DeclareBooks(TCVDBBooks& books, const TElConfig& config);

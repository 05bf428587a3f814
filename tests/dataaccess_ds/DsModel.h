#pragma once
// The reference model of the model-based dataset test: the rows of the table tblM (idRec, sName,
// iVal) as the database holds them, the order and the filters the dataset applies, and where the
// dataset should stand after each operation (active record, Bof, Eof). Plain values and plain
// sorting, nothing of the dataset's window.

#include <optional>
#include <string>
#include <vector>

struct TModelRow {
    int Id = 0;
    std::optional<std::string> Name;
    std::optional<int> Val;
    bool operator==(const TModelRow&) const = default;
};

std::string Describe(const TModelRow& row);

// The engine's order of text, read independently of the engine for the letters the test uses:
// blanks, then digits, then the Cyrillic alphabet (with "ё" as "е"), then the Latin alphabet,
// capitals as small letters; texts that differ only in "ё" against "е" then order "е" first, at
// the first place where they differ. Equal texts compare 0.
int CompareText(const std::string& a, const std::string& b);
// LIKE 'prefix%' of the engine: letters of either case, "ё" not "е".
bool StartsWithText(const std::string& text, const std::string& prefix);

// An order item over a column (idRec, sName or iVal), descending or not, with a null substitute
// or not. NULL without a substitute comes first ascending and last descending, as in the engine.
struct TModelOrderItem {
    enum TColumn { cId, cName, cVal } Column = cId;
    bool Desc = false;
    std::optional<std::string> NameSub;
    std::optional<int> ValSub;
};

// Items of an order text as the dataset's TblOrder takes it ("sName desc ' ', iVal 0"), with
// idRec appended as the key when it is not there.
std::vector<TModelOrderItem> ParseModelOrder(const std::string& text);

class TDsModel {
public:
    std::vector<TModelRow> Rows; // in no particular order
    std::vector<TModelOrderItem> Order;
    // The dataset's filter tree: iVal >= FilterMin, sName >= FilterName.
    std::optional<int> FilterMin;
    std::optional<std::string> FilterName;
    // The record filter event: rows whose iVal is a multiple of 3 are hidden.
    bool EventFilter = false;

    std::optional<int> Active;
    bool Bof = true;
    bool Eof = true;

    // <0, 0, >0 by the order.
    int Compare(const TModelRow& a, const TModelRow& b) const;
    bool PassesSql(const TModelRow& row) const;
    bool PassesEvent(const TModelRow& row) const;
    bool Visible(const TModelRow& row) const { return PassesSql(row) && PassesEvent(row); }
    // The ids of the visible rows in the dataset's order.
    std::vector<int> VisibleIds() const;
    const TModelRow* Find(int id) const;
    TModelRow* Find(int id);
    void Erase(int id);

    // Where the dataset stands after First, Last, MoveBy, and after an operation that re-reads
    // the record window around its record (post, delete, refresh, search, bookmark).
    void First();
    void Last();
    void MoveBy(int distance);
    void Settle(std::optional<int> active);
    // The first visible row at or after a row's values in the order, else the last visible row:
    // where a keyed dataset repositions on a record.
    std::optional<int> SeekFrom(const TModelRow& values) const;
};

// Describes a prepared statement's parameters or result columns into a new descriptor area
// and adjusts every variable for the program's value conversion:
//  - the name length word takes the type code as the engine described it (nullable bit too);
//  - date, time and timestamp become the 14-byte date-time structure (390/391);
//  - fixed text becomes zero-terminated text when the fixed-text flag is set (the database
//    does not pad with blanks);
//  - long text and long binary get length 0 and, after filling, no data buffer: long values
//    are read in pieces with sa_getdata, never by a fetch.
#pragma once

#include "TSaRequest.h"

class TSaDescriber {
public:
    static constexpr unsigned int KindParameters = 2;
    static constexpr unsigned int KindResults = 9;
    static constexpr unsigned int FirstAlloc = 10;

    TSaDescriber(const TSaRequest& request, db_stmt_no* stmtNo) : Request_(request), StmtNo_(stmtNo) {}

    // Describes into a new descriptor, fills it when asked and stores it in the slot. A fill
    // that runs out of memory still stores the descriptor (released as filled) and gives -3.
    void Describe(unsigned int kind, bool fill, bool fixedText, SQLDA** slot) const;

    static void AdjustDescribed(SQLDA* da, bool fixedText);
    static void AdjustFilled(SQLDA* da);

private:
    const TSaRequest& Request_;
    db_stmt_no* StmtNo_;
};

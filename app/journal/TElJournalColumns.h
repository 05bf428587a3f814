#pragma once
// The display settings of the journal's columns as the main window gives them to its four record
// controllers: captions, widths in characters, the columns offered for ordering, finding and
// filtering, the null substitutes used when ordering, the hidden keys, the dollar columns hidden
// with HideDollars, and the book hot lists of the name columns (a pick-up button, opening by
// itself while the user types with AutoHotLists).

#include "framework/TFieldProps.h"

enum TElJournalTable { jtDates, jtCars, jtWorks, jtDetails };

struct TElColumnOptions {
    bool HideDollars = true;
    bool AutoHotLists = true;
};

void SetUpJournalColumns(TFieldProps& props, TElJournalTable table, const TElColumnOptions& options);

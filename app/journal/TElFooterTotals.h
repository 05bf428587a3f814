#pragma once
// The footer rows of the journal's detail grids: the number of cars of the day (under the make),
// and the car's totals of its works (the sum of their costs) and of its parts (the sum of price of
// one piece times quantity), in roubles and in dollars under the money columns. The amounts follow
// the statistics' rules: a NULL amount counts 0, a NULL quantity 1. Each update is one aggregate
// query for the key given; nothing re-reads the grid's table.

#include "db/TVariant.h"

#include <QString>

class TCvDbGridEh;
class TElJournalQuery;

class TElFooterTotals {
public:
    TElFooterTotals(TElJournalQuery& query, TCvDbGridEh& cars, TCvDbGridEh& works, TCvDbGridEh& details);

    // A Null key (no day, no car) shows empty footers without a query.
    void UpdateCars(const TVariant& dayKey);
    void UpdateWorks(const TVariant& carKey);
    void UpdateDetails(const TVariant& carKey);

    // The money text of the footers: fixed, two decimals.
    static QString Money(const TVariant& value);

private:
    void Show(TCvDbGridEh& grid, const char* field, const QString& text);

    TElJournalQuery& Query;
    TCvDbGridEh& Cars;
    TCvDbGridEh& Works;
    TCvDbGridEh& Details;
};

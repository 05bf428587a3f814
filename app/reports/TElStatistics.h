#pragma once
// The figures of the statistics window for its three scopes: the whole database, one day, one car.
// Each scope runs its aggregate queries on the query dataset (behind the work window with
// "Подготовка отчета") and gives the window's title and its two columns: captions and values, line
// for line, lines separated by "\r\n". Counts are plain integers (a NULL aggregate is 0), money has
// two decimals; roubles and dollars are always both shown. Engine errors pass to the caller.

#include "core/DateTime.h"
#include "dataaccess/TSaDs.h"

#include <string>
#include <vector>

class TSaDb;

struct TElStatText {
    std::string Title;
    std::string Captions;
    std::string Values;
};

class TElStatistics {
public:
    explicit TElStatistics(TSaDb& db);

    TElStatText ShowAll();
    TElStatText ShowDay(int dayId, TDateTime date);
    TElStatText ShowCar(int carId, const std::string& carNum, const std::string& carOwner, const std::string& carFirm);

    TSaDs oSA;

private:
    // The first row of a query (its key, if any, bound to :i1); oSA is closed before and after.
    std::vector<TVariant> Row(const std::string& sql, const TVariant& key = TVariant::Null());
    long long Count(const std::string& sql, const TVariant& key = TVariant::Null());
    // A pair of sums: roubles and dollars.
    std::pair<double, double> Money(const std::string& sql, const TVariant& key);
};

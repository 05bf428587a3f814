/*
 * Builds the statistics texts by running one aggregate query per figure and gathering the
 * formatted results as lines. Each scope method pushes its counts in the order of its captions,
 * lets AddMoney append the money lines, and joins them all at the end. Captions and values are
 * matched by position alone, so a line added, dropped or moved in one must change in the other
 * too. The queries share the dataset oSA and therefore run one after another, each result being
 * copied out before the next query starts.
 */
#include "reports/TElStatistics.h"

#include "controls/TCVWork.h"
#include "core/Number.h"
#include "db/TField.h"

#include <utility>

namespace {

const char* const WorkText = "Подготовка отчета";

// The work window from the first query to the last, hidden again also on failure.
class TWorkScope {
public:
    TWorkScope() { ShowWork(WorkText, false, false); }
    ~TWorkScope() { HideWork(); }
    TWorkScope(const TWorkScope&) = delete;
    TWorkScope& operator=(const TWorkScope&) = delete;
};

// The separator goes before every line except the first, so nothing trails the last one, and an
// empty line survives as a blank row: {" 5", "", " 7"} gives " 5\r\n\r\n 7".
std::string Join(const std::vector<std::string>& lines) {
    std::string text;
    for (size_t i = 0; i < lines.size(); ++i) text += (i ? "\r\n" : "") + lines[i];
    return text;
}

std::string CountLine(long long value) { return " " + std::to_string(value); }

std::string MoneyLine(std::pair<double, double> money) {
    return " " + FloatToStrFixed(money.first, 2) + " руб. " + FloatToStrFixed(money.second, 2) + " $";
}

std::pair<double, double> Sum(std::pair<double, double> a, std::pair<double, double> b) {
    return {a.first + b.first, a.second + b.second};
}

// The money lines of every scope: works, parts, empty, both together.
void AddMoney(std::vector<std::string>& values, std::pair<double, double> works, std::pair<double, double> parts) {
    values.push_back(MoneyLine(works));
    values.push_back(MoneyLine(parts));
    values.push_back("");
    values.push_back(MoneyLine(Sum(works, parts)));
}

// Four rows, the third blank, matching what AddMoney pushes. The captions put in front must end
// with a blank row, as the values do.
const char* const MoneyCaptions =
    "Общая стоимость работ: \r\nОбщая стоимость деталей: \r\n\r\nОбщая итоговая стоимость: ";

} // namespace

TElStatistics::TElStatistics(TSaDb& db) { oSA.SetSaDb(&db); }

// Reads at most one row; the result is empty when the query returns none. A null key binds
// nothing, so it suits only SQL without :i1.
std::vector<TVariant> TElStatistics::Row(const std::string& sql, const TVariant& key) {
    oSA.Close();
    oSA.SetQuerySql(sql);
    if (!key.IsNull()) oSA.SetParam(0, key);
    // Set up before Open, so the dataset is closed even when opening or reading throws.
    struct TCloser {
        TSaDs& Ds;
        ~TCloser() { Ds.Close(); }
    } closer{oSA};
    oSA.Open();
    std::vector<TVariant> row;
    if (!oSA.Eof())
        for (int i = 0; i < oSA.FieldCount(); ++i) row.push_back(oSA.Fields(i).AsVariant());
    return row;
}

// SUM over no rows yields NULL, for example for a car without parts, and that becomes 0 here, as
// does a missing row.
long long TElStatistics::Count(const std::string& sql, const TVariant& key) {
    std::vector<TVariant> row = Row(sql, key);
    return row.empty() || row[0].IsNull() ? 0 : row[0].AsInt64();
}

std::pair<double, double> TElStatistics::Money(const std::string& sql, const TVariant& key) {
    std::vector<TVariant> row = Row(sql, key);
    // Each column falls back to 0.0 by itself, so a NULL dollar sum leaves the rouble sum intact.
    auto value = [&](size_t i) { return i < row.size() && !row[i].IsNull() ? row[i].AsDouble() : 0.0; };
    return {value(0), value(1)};
}

TElStatText TElStatistics::ShowAll() {
    TWorkScope work;
    const TVariant none = TVariant::Null();
    std::vector<std::string> values;
    values.push_back(CountLine(Count("SELECT COUNT(*) FROM tblDates")));
    values.push_back("");
    values.push_back(CountLine(Count("SELECT COUNT(*) FROM tblCars")));
    // COUNT(DISTINCT) skips NULL; ISNULL turns it into '', so all cars without a number count
    // together as one: A, A, NULL and '' give 2.
    values.push_back(CountLine(Count("SELECT COUNT( DISTINCT ISNULL( sCarNum, '' ) ) FROM tblCars")));
    values.push_back(CountLine(Count("SELECT COUNT(*) FROM tblWorks")));
    // Adds up quantities rather than rows, a NULL quantity counting as one part: 2, NULL and 3
    // give 6.
    values.push_back(CountLine(Count("SELECT SUM( ISNULL( iDetailCount, 1 ) ) FROM tblDetails")));
    values.push_back("");
    // The two Money calls may run in either order, but never interleaved, so sharing oSA does no
    // harm. A part priced 100 with a NULL quantity adds 100, in line with the count above.
    AddMoney(
        values,
        Money("SELECT SUM( ISNULL( fWorkRubleCost, 0 ) ), SUM( ISNULL( fWorkDollarCost, 0 ) )   FROM tblWorks", none),
        Money("SELECT SUM( ISNULL( fDetailRubleCostOne, 0 ) * ISNULL( iDetailCount, 1 ) ) AS '1', "
              "SUM( ISNULL( fDetailDollarCostOne, 0 ) * ISNULL( iDetailCount, 1 ) ) AS '2'  FROM tblDetails",
              none));
    return {"Статистика по всем дням в базе данных.",
            std::string("Всего дней: \r\n\r\nВсего автомобилей: \r\nУникальных гос. номеров: \r\nВсего выполненных "
                        "работ: \r\nВсего использованных деталей: \r\n\r\n") +
                MoneyCaptions,
            Join(values)};
}

// The figures depend on dayId alone; date only goes into the title, so the caller must pass the
// date of that same day.
TElStatText TElStatistics::ShowDay(int dayId, TDateTime date) {
    TWorkScope work;
    const TVariant key(int32_t{dayId});
    std::vector<std::string> values;
    values.push_back(CountLine(Count("SELECT COUNT(*) FROM tblCars WHERE IdDate=:i1", key)));
    // The day is known only through the car, hence the join; works whose IdCar matches no car are
    // left out.
    values.push_back(
        CountLine(Count("SELECT COUNT( * ) FROM tblWorks A, tblCars B WHERE A.IdCar=B.idRec AND B.IdDate=:i1", key)));
    values.push_back(CountLine(Count("SELECT SUM( ISNULL( iDetailCount, 1 ) ) FROM tblDetails A, tblCars B "
                                     "WHERE A.IdCar=B.idRec AND B.IdDate=:i1",
                                     key)));
    values.push_back("");
    AddMoney(values,
             Money("SELECT SUM( ISNULL( fWorkRubleCost, 0 ) ), SUM( ISNULL( fWorkDollarCost, 0 ) ) "
                   "FROM tblWorks A, tblCars B WHERE A.IdCar=B.idRec AND B.IdDate=:i1",
                   key),
             Money("SELECT SUM( ISNULL( fDetailRubleCostOne, 0 ) * ISNULL( iDetailCount, 1 ) ) AS '1', "
                   "SUM( ISNULL( fDetailDollarCostOne, 0 ) * ISNULL( iDetailCount, 1 ) ) AS '2' "
                   "FROM tblDetails A, tblCars B WHERE A.IdCar=B.idRec AND B.IdDate=:i1",
                   key));
    return {"Статистика за день: " + DateToStr(date) + ".",
            std::string("Всего автомобилей: \r\nВсего выполненных работ: \r\nВсего использованных деталей: \r\n\r\n") +
                MoneyCaptions,
            Join(values)};
}

// Number, owner and make serve the title only; carId selects the rows, and an id without works or
// parts gives zeros.
TElStatText TElStatistics::ShowCar(int carId, const std::string& carNum, const std::string& carOwner,
                                   const std::string& carFirm) {
    TWorkScope work;
    const TVariant key(int32_t{carId});
    std::vector<std::string> values;
    values.push_back(CountLine(Count("SELECT COUNT( * ) FROM tblWorks WHERE IdCar=:i1", key)));
    values.push_back(CountLine(Count("SELECT SUM( ISNULL( iDetailCount, 1 ) ) FROM tblDetails WHERE IdCar=:i1", key)));
    values.push_back("");
    AddMoney(values,
             Money("SELECT SUM( ISNULL( fWorkRubleCost, 0 ) ), SUM( ISNULL( fWorkDollarCost, 0 ) ) FROM tblWorks "
                   "WHERE IdCar=:i1",
                   key),
             Money("SELECT SUM( ISNULL( fDetailRubleCostOne, 0 ) * ISNULL( iDetailCount, 1 ) ) AS '1', "
                   "SUM( ISNULL( fDetailDollarCostOne, 0 ) * ISNULL( iDetailCount, 1 ) ) AS '2' FROM tblDetails "
                   "WHERE IdCar=:i1",
                   key));
    return {"Статистика по авто: гос.номер: " + carNum + ", марка: " + carFirm + ", владелец: " + carOwner + ".",
            std::string("Всего выполненных работ: \r\nВсего использованных деталей: \r\n\r\n") + MoneyCaptions,
            Join(values)};
}

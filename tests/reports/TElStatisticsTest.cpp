/*
 * Compares the texts of TElStatistics with fixed strings for small journals and with figures
 * summed row by row for a generated one. Reference reads the plain tables, applies the scope and
 * the rules for missing values in C++, and TReference formats the result in the same line order as
 * the statistics. Because whole strings are compared, counts, sums, rounding and line breaks all
 * have to agree. A change to the layout or to the rule for missing values therefore has to be made
 * on both sides.
 */
#include "JournalFixture.h"
#include "ReportTestApp.h"

#include "TJournalGen.h"
#include "controls/TCVWork.h"
#include "core/Number.h"
#include "db/TField.h"
#include "reports/TElStatistics.h"

#include <gtest/gtest.h>

#include <map>
#include <set>

namespace {

const char* const ZeroMoney = " 0.00 руб. 0.00 $";

// The figures of one scope, computed here from the rows themselves.
struct TReference {
    std::set<int> Days;
    long long Cars = 0, Works = 0, Pieces = 0;
    // A set, so cars that share a number count once.
    std::set<std::string> Numbers;
    double WorksRub = 0, WorksUsd = 0, PartsRub = 0, PartsUsd = 0;

    static std::string Money(double rub, double usd) {
        return " " + FloatToStrFixed(rub, 2) + " руб. " + FloatToStrFixed(usd, 2) + " $";
    }
    // Closes the values of all three scopes: works, parts, a blank line, then their sum in each
    // currency. Roubles and dollars are never converted into each other.
    std::string MoneyLines() const {
        return Money(WorksRub, WorksUsd) + "\r\n" + Money(PartsRub, PartsUsd) + "\r\n\r\n" +
               Money(WorksRub + PartsRub, WorksUsd + PartsUsd);
    }
    std::string AllValues() const {
        return " " + std::to_string(Days.size()) + "\r\n\r\n " + std::to_string(Cars) + "\r\n " +
               std::to_string(Numbers.size()) + "\r\n " + std::to_string(Works) + "\r\n " + std::to_string(Pieces) +
               "\r\n\r\n" + MoneyLines();
    }
    std::string DayValues() const {
        return " " + std::to_string(Cars) + "\r\n " + std::to_string(Works) + "\r\n " + std::to_string(Pieces) +
               "\r\n\r\n" + MoneyLines();
    }
    std::string CarValues() const {
        return " " + std::to_string(Works) + "\r\n " + std::to_string(Pieces) + "\r\n\r\n" + MoneyLines();
    }
};

class TElStatisticsTest : public JournalFixture {
protected:
    void SetUp() override {
        ReportTestApp();
        JournalFixture::SetUp();
    }

    // Every row of a query, column by column.
    std::vector<std::vector<TVariant>> Rows(const std::string& sql) {
        TSaDs ds;
        ds.SetSaDb(&Db);
        ds.SetQuerySql(sql);
        ds.Open();
        std::vector<std::vector<TVariant>> rows;
        // The cells are collected before Next moves the dataset on, as the fields follow the
        // current row.
        for (; !ds.Eof(); ds.Next()) {
            rows.emplace_back();
            for (int i = 0; i < ds.FieldCount(); ++i) rows.back().push_back(ds.Fields(i).AsVariant());
        }
        return rows;
    }

    // The reference figures of the whole journal (dayId and carId 0), of a day or of a car.
    TReference Reference(int dayId, int carId) {
        static auto number = [](const TVariant& v) { return v.IsNull() ? 0.0 : v.AsDouble(); };
        TReference ref;
        // Filled for every scope without a filter, because only AllValues prints the number of
        // days.
        for (auto& row : Rows("SELECT idRec FROM tblDates")) ref.Days.insert(row[0].AsInteger());
        std::map<int, int> dayOfCar;
        for (auto& row : Rows("SELECT idRec, IdDate, sCarNum FROM tblCars")) {
            // A car without a day is stored under 0, which matches no day scope because 0 means
            // the whole journal.
            dayOfCar[row[0].AsInteger()] = row[1].IsNull() ? 0 : row[1].AsInteger();
            if (dayId && dayOfCar[row[0].AsInteger()] != dayId) continue;
            ++ref.Cars;
            // Missing numbers all give the same text, so together they add one entry to the set.
            ref.Numbers.insert(row[2].AsString());
        }
        // Decides whether a work or part belongs to the scope. A row without a car, or with a key
        // that no car has, counts for the whole journal but not for a day.
        auto counts = [&](const TVariant& car) {
            if (car.IsNull()) return !dayId && !carId;
            if (carId) return car.AsInteger() == carId;
            // The key is looked up with count first, because operator[] would add an unknown car
            // to the map.
            if (dayId) return dayOfCar.count(car.AsInteger()) && dayOfCar[car.AsInteger()] == dayId;
            return true;
        };
        for (auto& row : Rows("SELECT IdCar, fWorkRubleCost, fWorkDollarCost FROM tblWorks"))
            if (counts(row[0])) {
                ++ref.Works;
                ref.WorksRub += number(row[1]);
                ref.WorksUsd += number(row[2]);
            }
        for (auto& row : Rows("SELECT IdCar, iDetailCount, fDetailRubleCostOne, fDetailDollarCostOne FROM tblDetails"))
            if (counts(row[0])) {
                // A missing quantity is one piece both in the count and in the cost: 123.45
                // without a quantity adds 1 piece and 123.45 roubles. A missing price adds 0, but
                // its pieces still count.
                const long long pieces = row[1].IsNull() ? 1 : row[1].AsInteger();
                ref.Pieces += pieces;
                ref.PartsRub += number(row[2]) * pieces;
                ref.PartsUsd += number(row[3]) * pieces;
            }
        return ref;
    }

    TElStatistics Stat{Db};
};

} // namespace

TEST_F(TElStatisticsTest, AnEmptyDatabaseShowsZeroEverywhere) {
    TElStatText all = Stat.ShowAll();
    EXPECT_EQ(all.Title, "Статистика по всем дням в базе данных.");
    EXPECT_EQ(all.Captions, "Всего дней: \r\n\r\nВсего автомобилей: \r\nУникальных гос. номеров: \r\nВсего выполненных "
                            "работ: \r\nВсего использованных деталей: \r\n\r\nОбщая стоимость работ: \r\nОбщая "
                            "стоимость деталей: \r\n\r\nОбщая итоговая стоимость: ");
    EXPECT_EQ(all.Values, std::string(" 0\r\n\r\n 0\r\n 0\r\n 0\r\n 0\r\n\r\n") + ZeroMoney + "\r\n" + ZeroMoney +
                              "\r\n\r\n" + ZeroMoney);
    // No car has key 7 here: the title is built from the arguments, and the figures are zero. The
    // double dot comes from the owner's initials followed by the full stop of the sentence.
    TElStatText car = Stat.ShowCar(7, "А123ВС77", "Иванов И.И.", "ВАЗ 2107");
    EXPECT_EQ(car.Title, "Статистика по авто: гос.номер: А123ВС77, марка: ВАЗ 2107, владелец: Иванов И.И..");
    EXPECT_EQ(car.Captions, "Всего выполненных работ: \r\nВсего использованных деталей: \r\n\r\nОбщая стоимость работ: "
                            "\r\nОбщая стоимость деталей: \r\n\r\nОбщая итоговая стоимость: ");
    EXPECT_EQ(car.Values, std::string(" 0\r\n 0\r\n\r\n") + ZeroMoney + "\r\n" + ZeroMoney + "\r\n\r\n" + ZeroMoney);
    EXPECT_TRUE(TCVWork::Instance().Texts().empty());
    EXPECT_FALSE(Stat.oSA.Active());
}

TEST_F(TElStatisticsTest, ADayWithoutCarsShowsZeroEverywhere) {
    int busy = AddDay(2002, 9, 19);
    // The neighbouring day has figures of its own, so a query that ignored the day would show up
    // as something other than zero.
    AddWork(AddCar(busy, "А123ВС77"), "Ремонт", 100.0, 3.5);
    int empty = AddDay(2002, 9, 20);
    TElStatText day = Stat.ShowDay(empty, EncodeDate(2002, 9, 20));
    EXPECT_EQ(day.Title, "Статистика за день: 20.09.2002.");
    EXPECT_EQ(day.Captions, "Всего автомобилей: \r\nВсего выполненных работ: \r\nВсего использованных деталей: "
                            "\r\n\r\nОбщая стоимость работ: \r\nОбщая стоимость деталей: \r\n\r\nОбщая итоговая "
                            "стоимость: ");
    EXPECT_EQ(day.Values,
              std::string(" 0\r\n 0\r\n 0\r\n\r\n") + ZeroMoney + "\r\n" + ZeroMoney + "\r\n\r\n" + ZeroMoney);
    EXPECT_EQ(Stat.ShowDay(busy, EncodeDate(2002, 9, 19)).Values,
              " 1\r\n 1\r\n 0\r\n\r\n 100.00 руб. 3.50 $\r\n 0.00 руб. 0.00 $\r\n\r\n 100.00 руб. 3.50 $");
}

TEST_F(TElStatisticsTest, APartWithoutQuantityCountsOnePieceAndCarsWithoutNumberShareOne) {
    int day = AddDay(2002, 9, 20);
    for (int i = 0; i < 3; ++i) AddCar(day, TVariant::Null());
    AddCar(day, "А001АА77");
    int car = AddCar(day, "А001АА77");
    AddPart(car, "Болт", TVariant::Null(), 100.0);
    TElStatText all = Stat.ShowAll();
    // Five cars have two distinct numbers: the three without one count together, and А001АА77
    // appears twice. The bolt without a quantity is 1 piece for 100.00.
    EXPECT_EQ(all.Values, " 1\r\n\r\n 5\r\n 2\r\n 0\r\n 1\r\n\r\n 0.00 руб. 0.00 $\r\n 100.00 руб. 0.00 $\r\n\r\n "
                          "100.00 руб. 0.00 $");
    EXPECT_EQ(Stat.ShowCar(car, "А001АА77", "", "").Values,
              " 0\r\n 1\r\n\r\n 0.00 руб. 0.00 $\r\n 100.00 руб. 0.00 $\r\n\r\n 100.00 руб. 0.00 $");
}

TEST_F(TElStatisticsTest, EveryScopeMatchesTheFiguresOfItsRows) {
    TJournalGenOptions options;
    options.Cars = 150;
    options.CarsPerDay = 6;
    TJournalGen(Db).Generate(options);
    // Rows with gaps in them, and rows that belong to no car or day.
    int day = LastKey("tblDates");
    // This car joins the last generated day, so that day's scope mixes ordinary rows with rows
    // that have gaps.
    int car = AddCar(day, TVariant::Null(), TVariant::Null(), TVariant::Null(), TVariant::Null());
    AddWork(car, "Без цены", TVariant::Null(), TVariant::Null());
    AddPart(car, "Без количества", TVariant::Null(), 123.45, 4.1);
    AddPart(car, "Без цены", int32_t(4), TVariant::Null(), 2.0);
    // Key 0 belongs to no car, so these two rows may appear in the figures of the whole journal
    // but in no day or car.
    AddPart(0, "Ничей", int32_t(2), 10.0, 0.5);
    AddWork(0, "Ничья", 70.0, 2.0);

    EXPECT_EQ(Stat.ShowAll().Values, Reference(0, 0).AllValues());
    for (int d : {1, 5, day}) {
        SCOPED_TRACE(d);
        // The date only goes into the title, which is not compared, so one fixed date serves all
        // days.
        EXPECT_EQ(Stat.ShowDay(d, EncodeDate(2002, 1, 1)).Values, Reference(d, 0).DayValues());
    }
    for (int c : {1, 17, 150, car}) {
        SCOPED_TRACE(c);
        EXPECT_EQ(Stat.ShowCar(c, "", "", "").Values, Reference(0, c).CarValues());
    }
}

TEST_F(TElStatisticsTest, EngineErrorsPassWithTheWorkWindowHidden) {
    Exec("DROP TABLE tblDetails");
    EXPECT_THROW(Stat.ShowAll(), SaException);
    // The failure lies in the missing table, not in the key, so it comes although no car 1 exists.
    EXPECT_THROW(Stat.ShowCar(1, "", "", ""), SaException);
    EXPECT_TRUE(TCVWork::Instance().Texts().empty());
    EXPECT_FALSE(Stat.oSA.Active());
}

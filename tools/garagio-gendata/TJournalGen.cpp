/*
 * Fills the reference books, then writes a workshop history day by day: a date row, its cars, and
 * each car's works and parts. One TRandom, seeded from the options, makes the choices, so adding,
 * removing or moving a draw changes the values drawn after it. TInserter runs the INSERTs, while
 * TBatch holds the transaction and renews it as history rows are counted. Keys are counted up from
 * 1 here and child rows carry their parent's key, so the parent row is written first.
 */
#include "TJournalGen.h"

#include "core/DateTime.h"
#include "dataaccess/TSaDb.h"
#include "dataaccess/TSaDsBase.h"
#include "dataaccess/TSaParams.h"
#include "dataaccess/TSaTransaction.h"

#include <optional>
#include <string>
#include <vector>

namespace {

// splitmix64: small, fast and the same everywhere.
class TRandom {
public:
    explicit TRandom(uint64_t seed) : FState(seed) {}
    // The state moves by a fixed step and only a mixed copy is returned. The sequence relies on
    // unsigned arithmetic wrapping at 64 bits.
    uint64_t Next() {
        uint64_t z = (FState += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    // 0 .. n-1
    int Below(int n) { return int(Next() % uint64_t(n)); }
    // Both ends are included: Between(1, 4) adds 0..3 to 1. lo must not exceed hi, since hi = lo -
    // 1 would make Below divide by zero.
    int Between(int lo, int hi) { return lo + Below(hi - lo + 1); }
    bool Chance(int percent) { return Below(100) < percent; }

private:
    uint64_t FState;
};

struct TPriced {
    const char* Name;
    int Rubles;
};

// An entry's place gives its book key, the first being 1, and the random picks go by place too, so
// inserting or reordering entries changes both.
const TPriced Works[] = {
    {"Замена масла в двигателе", 600},
    {"Замена масляного фильтра", 200},
    {"Замена воздушного фильтра", 150},
    {"Замена свечей зажигания", 400},
    {"Замена тормозных колодок", 800},
    {"Замена тормозных дисков", 1500},
    {"Прокачка тормозной системы", 700},
    {"Замена ремня ГРМ", 2500},
    {"Замена помпы", 1800},
    {"Регулировка развала-схождения", 900},
    {"Балансировка колёс", 400},
    {"Шиномонтаж", 600},
    {"Замена амортизаторов", 2200},
    {"Замена шаровой опоры", 900},
    {"Замена рулевых тяг", 1100},
    {"Замена сцепления", 4500},
    {"Ремонт стартера", 1600},
    {"Ремонт генератора", 1700},
    {"Диагностика двигателя", 1000},
    {"Промывка инжектора", 1400},
    {"Замена радиатора", 2000},
    {"Замена глушителя", 1200},
    {"Сварочные работы", 1500},
    {"Покраска крыла", 4000},
    {"Замена лобового стекла", 2500},
    {"Регулировка клапанов", 1300},
    {"Замена антифриза", 500},
    {"Замена масла в КПП", 700},
    {"Замена подшипника ступицы", 1200},
    {"Заправка кондиционера", 1500},
};

const TPriced Parts[] = {
    {"Масло моторное 4 л", 1200},
    {"Фильтр масляный", 250},
    {"Фильтр воздушный", 300},
    {"Фильтр топливный", 350},
    {"Свеча зажигания", 150},
    {"Колодки тормозные передние", 900},
    {"Колодки тормозные задние", 800},
    {"Диск тормозной", 1300},
    {"Ремень ГРМ", 1100},
    {"Ролик натяжной", 700},
    {"Помпа", 1500},
    {"Амортизатор передний", 2100},
    {"Амортизатор задний", 1800},
    {"Опора шаровая", 600},
    {"Наконечник рулевой тяги", 450},
    {"Комплект сцепления", 5200},
    {"Антифриз 5 л", 650},
    {"Тормозная жидкость", 250},
    {"Лампа H4", 120},
    {"Щётки стеклоочистителя", 400},
    {"Подшипник ступицы", 900},
    {"Глушитель", 2600},
    {"Радиатор", 4300},
    {"Аккумулятор", 3500},
};

const char* Makes[] = {
    "ВАЗ 2107",          "ВАЗ 2109",     "ВАЗ 2110",          "ВАЗ 2114",       "Лада Приора",   "Нива",
    "ГАЗ 3110",          "Волга 31029",  "Москвич 2141",      "УАЗ 469",        "Газель",        "Ока",
    "Daewoo Nexia",      "Daewoo Matiz", "Ford Focus",        "Opel Astra",     "Renault Logan", "Toyota Corolla",
    "Volkswagen Passat", "Audi 80",      "Mitsubishi Lancer", "Hyundai Accent", "Kia Rio",       "Skoda Octavia",
    "Chevrolet Niva"};

const char* Surnames[] = {"Иванов",  "Петров",   "Сидоров", "Смирнов", "Кузнецов", "Попов",    "Васильев",
                          "Соколов", "Михайлов", "Новиков", "Фёдоров", "Морозов",  "Волков",   "Алексеев",
                          "Лебедев", "Семёнов",  "Егоров",  "Павлов",  "Козлов",   "Степанов", "Николаев",
                          "Орлов",   "Андреев",  "Макаров", "Никитин", "Захаров",  "Зайцев",   "Соловьёв"};
// The twelve Cyrillic letters with Latin look-alikes, the set used on Russian plates. They are
// strings because each takes two bytes in UTF-8.
const char* NumberLetters[] = {"А", "В", "Е", "К", "М", "Н", "О", "Р", "С", "Т", "У", "Х"};
const int Regions[] = {77, 97, 99, 177, 50, 90, 150, 78, 98, 69, 71, 33};

const char* Notes[] = {"Стук в подвеске",   "Клиент просил позвонить", "Гарантия",
                       "Постоянный клиент", "Оплата безналом",         "Привезли на эвакуаторе"};

// Takes the length from the array's type, so a table can grow with no count to update; a plain
// pointer does not compile.
template <typename T, size_t N> constexpr int Count(const T (&)[N]) { return int(N); }

std::string Letter(TRandom& r) { return NumberLetters[r.Below(Count(NumberLetters))]; }

// Joins a letter, three digits, two letters and a region, as in А007ВЕ77. The buffer holds exactly
// three digits and the terminator, so numbers past 999 would be cut short.
std::string CarNumber(TRandom& r) {
    char digits[4];
    std::snprintf(digits, sizeof digits, "%03d", r.Between(1, 999));
    return Letter(r) + digits + Letter(r) + Letter(r) + std::to_string(Regions[r.Below(Count(Regions))]);
}

std::string Owner(TRandom& r) {
    std::string initials = "АБВГДЕИКЛМНОПРСТЮ";
    // Initials are two-byte letters.
    int a = r.Below(int(initials.size() / 2)), b = r.Below(int(initials.size() / 2));
    // Doubling the letter index gives its byte offset: 34 bytes allow indexes 0..16, and index 2
    // reads bytes 4 and 5, the letter В. A one-byte character in the string would break the
    // offsets after it.
    return std::string(Surnames[r.Below(Count(Surnames))]) + " " + initials.substr(size_t(a) * 2, 2) + "." +
           initials.substr(size_t(b) * 2, 2) + ".";
}

// The dollar rate of a day: drifting slowly from 28 up.
double Rate(int64_t day) { return 28.0 + double(day % 1500) / 500.0; }

// Adds a half and truncates: 200 / 30.0 is 6.666..., which becomes 667.17, then 667, then 6.67.
// Truncation goes toward zero, so this rounds to nearest only for amounts that are not negative.
double Round2(double v) { return double(int64_t(v * 100 + 0.5)) / 100; }

// One parameterised INSERT, run per row.
class TInserter {
public:
    // The text is parsed once per inserter, not once per row. Set then goes by position from 0, in
    // the order the parameter names stand in the text.
    TInserter(TSaDb& db, const std::string& text) : FStmt(&db.DbBase()) { FText = FParams.ParseParams(text); }
    TInserter& Set(int i, const TVariant& v) {
        FParams[i].SetValue(v);
        return *this;
    }
    void Run() { FStmt.ExecSql(FText, &FParams); }

private:
    TSaDsBase FStmt;
    TSaParams FParams;
    std::string FText;
};

// A transaction of the generator's own, committed every so many rows.
class TBatch {
public:
    explicit TBatch(TSaDb& db) : FDb(db) { FTransaction.emplace(FDb.DbBase()); }
    // Call after a row is inserted. Every 200000th call commits and opens a new transaction, so a
    // later failure leaves the earlier batches in the database.
    void Row() {
        if (++FRows % 200000 == 0) {
            Commit();
            FTransaction.emplace(FDb.DbBase());
        }
    }
    // The reset destroys the finished transaction before Row opens the next. After the closing
    // call in Generate none is open, so no Row may follow it.
    void Commit() {
        FTransaction->Commit();
        FTransaction.reset();
    }

private:
    TSaDb& FDb;
    int64_t FRows = 0;
    std::optional<TSaTransaction> FTransaction;
};

} // namespace

TJournalGenCounts TJournalGen::Generate(const TJournalGenOptions& options,
                                        const std::function<void(int64_t)>& progress) {
    TJournalGenCounts counts;
    TRandom r(options.Seed);
    TBatch batch(FDb);

    TInserter sprWork(
        FDb, "INSERT INTO tblSprWorks (IdRec, sWorkName, fWorkRubleCost, fWorkDollarCost) VALUES (:i1, :s1, :f1, :f2)");
    // Book dollars use a fixed 30 roubles, not the daily rate of the history: 600 roubles gives
    // 20.00. Book rows join the first transaction without counting towards its 200000.
    for (int i = 0; i < Count(Works); ++i) {
        sprWork.Set(0, int32_t(i + 1))
            .Set(1, Works[i].Name)
            .Set(2, double(Works[i].Rubles))
            .Set(3, Round2(Works[i].Rubles / 30.0))
            .Run();
        ++counts.BookRows;
    }
    TInserter sprPart(FDb, "INSERT INTO tblSprDetails (IdRec, sDetailName, fDetailRubleCostOne, fDetailDollarCostOne) "
                           "VALUES (:i1, :s1, :f1, :f2)");
    for (int i = 0; i < Count(Parts); ++i) {
        sprPart.Set(0, int32_t(i + 1))
            .Set(1, Parts[i].Name)
            .Set(2, double(Parts[i].Rubles))
            .Set(3, Round2(Parts[i].Rubles / 30.0))
            .Run();
        ++counts.BookRows;
    }
    TInserter sprFirm(FDb, "INSERT INTO tblSprCarFirms (IdRec, sCarFirm) VALUES (:i1, :s1)");
    for (int i = 0; i < Count(Makes); ++i) {
        sprFirm.Set(0, int32_t(i + 1)).Set(1, Makes[i]).Run();
        ++counts.BookRows;
    }

    TInserter day(FDb, "INSERT INTO tblDates (idRec, dDate) VALUES (:i1, :d1)");
    TInserter car(FDb, "INSERT INTO tblCars (idRec, IdDate, sCarNum, sCarFirm, sCarOwner, iCarRun, sCarNote) "
                       "VALUES (:i1, :i2, :s1, :s2, :s3, :i3, :s4)");
    TInserter work(FDb, "INSERT INTO tblWorks (IdRec, IdCar, sWorkName, fWorkRubleCost, fWorkDollarCost) "
                        "VALUES (:i1, :i2, :s1, :f1, :f2)");
    TInserter part(FDb, "INSERT INTO tblDetails (IdRec, IdCar, sDetailName, iDetailCount, fDetailRubleCostOne, "
                        "fDetailDollarCostOne) VALUES (:i1, :i2, :s1, :i3, :f1, :f2)");

    struct TCarSeen {
        std::string Num, Firm, Owner;
        int Run;
    };
    std::vector<TCarSeen> regulars;
    TDateTime date = EncodeDate(2000, 1, 10);
    int64_t dayNo = 0;
    int64_t carId = 0;
    // Days are added until the car total is reached; with Cars at 0 only the books are written.
    while (carId < options.Cars) {
        while (DayOfWeek(date) == 1) date += 1; // Sundays off
        ++dayNo;
        day.Set(0, int32_t(dayNo)).Set(1, TVariant::FromDateTime(date)).Run();
        batch.Row();
        ++counts.Days;
        // For 12 a day the range is 6..18. For 1, integer division gives 0..1, and the max lifts 0
        // to 1 so that no day is left without cars.
        int perDay = std::max(1, r.Between(options.CarsPerDay / 2, options.CarsPerDay * 3 / 2));
        // One rate serves all prices of the day. It is 28.5 on day 250, reaches 30.998 on day 1499
        // and starts again from 28 on day 1500.
        double rate = Rate(dayNo);
        for (int c = 0; c < perDay && carId < options.Cars; ++c) {
            ++carId;
            TCarSeen seen;
            if (!regulars.empty() && r.Chance(25)) {
                seen = regulars[size_t(r.Below(int(regulars.size())))];
                seen.Run += r.Between(3000, 20000);
            } else {
                // Braced initialisers are evaluated left to right, so number, make, owner and
                // mileage are drawn in that order.
                seen = {CarNumber(r), Makes[r.Below(Count(Makes))], Owner(r), r.Between(5000, 250000)};
                // The pool grows to 5000 cars, then each new car replaces a random one, which
                // bounds memory on long histories.
                if (regulars.size() < 5000) regulars.push_back(seen);
                else regulars[size_t(r.Below(5000))] = seen;
            }
            car.Set(0, int32_t(carId))
                .Set(1, int32_t(dayNo))
                .Set(2, seen.Num)
                .Set(3, seen.Firm)
                .Set(4, seen.Owner)
                .Set(5, int32_t(seen.Run))
                .Set(6, r.Chance(10) ? TVariant(Notes[r.Below(Count(Notes))]) : TVariant::Null());
            car.Run();
            batch.Row();
            int works = r.Between(1, std::max(1, options.WorksPerCar));
            for (int w = 0; w < works; ++w) {
                const TPriced& p = Works[r.Below(Count(Works))];
                // Between 0.90 and 1.10 of the book price in steps of 0.01: 600 roubles becomes
                // 540 to 660.
                double rub = p.Rubles * (0.9 + r.Below(21) / 100.0);
                // The running count doubles as the row key, so keys run on across cars and days.
                work.Set(0, int32_t(++counts.Works))
                    .Set(1, int32_t(carId))
                    .Set(2, p.Name)
                    .Set(3, Round2(rub))
                    .Set(4, Round2(rub / rate))
                    .Run();
                batch.Row();
            }
            int parts = r.Between(0, std::max(0, options.PartsPerCar));
            for (int d = 0; d < parts; ++d) {
                const TPriced& p = Parts[r.Below(Count(Parts))];
                // Between 0.95 and 1.05 of the book price, for one piece; the quantity is stored
                // apart and not multiplied in.
                double rub = p.Rubles * (0.95 + r.Below(11) / 100.0);
                part.Set(0, int32_t(++counts.Details))
                    .Set(1, int32_t(carId))
                    .Set(2, p.Name)
                    .Set(3, int32_t(r.Between(1, 4)))
                    .Set(4, Round2(rub))
                    .Set(5, Round2(rub / rate))
                    .Run();
                batch.Row();
            }
            if (progress && carId % 10000 == 0) progress(carId);
        }
        date += 1;
    }
    batch.Commit();
    counts.Cars = carId;
    return counts;
}

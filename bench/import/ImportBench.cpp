// The import of an old journal of 10,000 days, 100,000 cars, 200,000 works and 150,000 parts from
// DBF files (cp866) into an empty journal, with the window's boxes all checked (books filled,
// empty records dropped, letters converted) and all cleared; beside it a raw SQLite loop that
// inserts the same rows and book names into the same empty journal in one transaction with
// prepared statements (the floor). GARAGIO_BENCH_CARS scales the journal (days, works and parts
// follow). Each run starts from a fresh copy of the empty journal; the copy is not timed. The
// ratio of each import to the floor is printed at the end.
#include "DbfWriter.h"
#include "TDbCollation.h"
#include "core/DateTime.h"
#include "dataaccess/TSaDb.h"
#include "import/TElImportHost.h"
#include "import/TElImporter.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Resolves the running executable through /proc, so garagio-dbinit is found beside it whatever the
// current folder is.
std::string BinDir() { return fs::read_symlink("/proc/self/exe").parent_path().string(); }

const char* Makes[] = {"ВАЗ 2107", "ВАЗ 2109", "Москвич 2141",   "ГАЗ 3110",    "Нива",
                       "Ока",      "УАЗ 469",  "Daewoo Nexia",   "Ford Focus",  "Opel Astra",
                       "Газель",   "Audi 80",  "Toyota Corolla", "Волга 31029", "Лада Приора"};
const char* WorkNames[] = {"Замена масла в двигателе",
                           "Замена тормозных колодок",
                           "Регулировка развала-схождения",
                           "Замена ремня ГРМ",
                           "Балансировка колёс",
                           "Диагностика двигателя",
                           "Замена амортизаторов",
                           "Сварочные работы",
                           "Ремонт стартера",
                           "Замена сцепления",
                           "Шиномонтаж",
                           "Замена свечей зажигания"};
const char* PartNames[] = {"Масло моторное 4 л", "Фильтр масляный", "Колодки тормозные", "Ремень ГРМ",
                           "Свеча зажигания",    "Амортизатор",     "Диск тормозной",    "Помпа",
                           "Антифриз 5 л",       "Лампа H4"};
// Strings rather than chars, because a Cyrillic letter takes two bytes in UTF-8. The number
// formula below uses 12 as the length of this list.
const char* Letters[] = {"А", "В", "Е", "К", "М", "Н", "О", "Р", "С", "Т", "У", "Х"};

// Takes the length from the array's type, so passing a pointer does not compile.
template <typename T, size_t N> constexpr size_t Count(const T (&)[N]) { return N; }

// The rows of the old journal, as the files hold them and as the import stores them.
struct TJournal {
    struct TCar {
        // A zero-based index into Days; one is added wherever it becomes a record id.
        int Day;
        std::string Number, Make, Note;
        int Run;
    };
    struct TItem {
        // Zero-based like Day, and also raised by one when it is written out.
        int Link; // the car of a work, the work of a part
        std::string Name;
        double Rubles, Dollars;
    };
    std::vector<TDateTime> Days;
    std::vector<TCar> Cars;
    std::vector<TItem> Works, Parts;

    // Everything is computed from the index, so the same size gives the same journal in every run.
    // From 100,000 cars come 10,000 days, 200,000 works and 150,000 parts; below ten cars one day
    // is still made, so that every car has a day to refer to.
    explicit TJournal(int cars) {
        int days = std::max(1, cars / 10);
        for (int d = 0; d < days; ++d) Days.push_back(EncodeDate(1995, 1, 2) + d);
        for (int c = 0; c < cars; ++c) {
            char digits[8];
            std::snprintf(digits, sizeof digits, "%03d", c % 1000);
            // Car 1234 gets the digits 234 and the letters at 10, 6 and 8, which gives У234ОС77.
            // The combination repeats only after 216,000 cars, so at the default size all numbers
            // differ.
            std::string number =
                std::string(Letters[c % 12]) + digits + Letters[(c / 12) % 12] + Letters[(c / 144) % 12] + "77";
            // Spreads the cars evenly and in day order: of 100,000 cars, car 25 falls on day 25 *
            // 10000 / 100000 = 2. Nine notes out of ten are empty, so the import also meets blank
            // fields.
            Cars.push_back({c * days / cars, number, Makes[c % Count(Makes)], c % 10 == 0 ? "Постоянный клиент" : "",
                            5000 + (c * 37) % 200000});
        }
        for (int w = 0; w < cars * 2; ++w) {
            double rub = 300 + (w * 53) % 4000;
            // Works 0 and 1 belong to car 0, works 2 and 3 to car 1. Dollars are cut to whole
            // cents, since the DBF field keeps two decimals: 300 rubles give 1052.63 cents, stored
            // as 10.52.
            Works.push_back({w / 2, WorkNames[w % Count(WorkNames)], rub, double(int64_t(rub / 28.5 * 100)) / 100});
        }
        for (int p = 0; p < cars * 3 / 2; ++p) {
            double rub = 100 + (p * 71) % 3000;
            // Three parts go to every four works: parts 0, 1, 2 and 3 belong to works 0, 1, 2 and
            // 4, so work 3 has none.
            Parts.push_back({p * 4 / 3, PartNames[p % Count(PartNames)], rub, double(int64_t(rub / 28.5 * 100)) / 100});
        }
    }

    static std::string DbfDate(TDateTime d) { return FormatDateTime("yyyymmdd", d); }
    static std::string Number(double v) {
        char text[32];
        std::snprintf(text, sizeof text, "%.2f", v);
        return text;
    }

    // Writes the four linked files: a car refers to its day by the date itself, a work to its car
    // through WORKING, and a part to its work through DETAILS. The values in each Row must follow
    // the order of the Field calls. Each writer has a block of its own, so it is destroyed before
    // the next file is begun.
    void WriteDbf(const std::string& folder) const {
        {
            DbfWriter w(folder + "/dates.dbf", "LDID/38");
            w.Field("DATING", 'D', 8);
            for (TDateTime d : Days) w.Row({DbfDate(d)});
        }
        {
            DbfWriter w(folder + "/cars.dbf", "LDID/38");
            w.Field("DATING", 'D', 8).Field("CARNUMB", 'C', 12).Field("CARNAME", 'C', 25).Field("CARRES", 'N', 7);
            w.Field("CARNOTE", 'C', 40).Field("WORKING", 'N', 8);
            for (size_t c = 0; c < Cars.size(); ++c)
                w.Row({DbfDate(Days[size_t(Cars[c].Day)]), Cars[c].Number, Cars[c].Make, std::to_string(Cars[c].Run),
                       Cars[c].Note, std::to_string(c + 1)});
        }
        {
            DbfWriter w(folder + "/works.dbf", "LDID/38");
            w.Field("WORKING", 'N', 8).Field("WORKNAME", 'C', 40).Field("WORKRUBLE", 'N', 10, 2);
            w.Field("WORKDOLLAR", 'N', 10, 2).Field("DETAILS", 'N', 8);
            // Link + 1 matches the WORKING number written for the car, and i + 1 is the DETAILS
            // number that the parts refer to.
            for (size_t i = 0; i < Works.size(); ++i)
                w.Row({std::to_string(Works[i].Link + 1), Works[i].Name, Number(Works[i].Rubles),
                       Number(Works[i].Dollars), std::to_string(i + 1)});
        }
        {
            DbfWriter w(folder + "/details.dbf", "LDID/38");
            w.Field("DETAILS", 'N', 8).Field("DETNAME", 'C', 40).Field("DETRUBLE", 'N', 10, 2);
            w.Field("DETDOLLAR", 'N', 10, 2);
            for (const TItem& p : Parts)
                w.Row({std::to_string(p.Link + 1), p.Name, Number(p.Rubles), Number(p.Dollars)});
        }
    }
};

struct TSetup {
    std::string Dir, Folder, EmptyJournal;
    // Held by pointer, because a TJournal needs the number of cars, which is known only after the
    // environment has been read.
    std::unique_ptr<TJournal> Journal;
    TSetup() {
        int cars = 100000;
        // Zero, negative and non-numeric values all end up as one car.
        if (const char* n = std::getenv("GARAGIO_BENCH_CARS")) cars = std::max(1, std::atoi(n));
        char tmpl[] = "/tmp/import_bench_XXXXXX";
        Dir = mkdtemp(tmpl);
        Folder = Dir + "/works";
        fs::create_directory(Folder);
        EmptyJournal = Dir + "/empty.data";
        // GARAGIO_SCHEMA_FILE must be a string literal, as it is joined to its neighbours by the
        // compiler. With the schema in this file, a run only has to copy it.
        std::string cmd =
            "'" + BinDir() + "/garagio-dbinit' '" + EmptyJournal + "' --schema '" GARAGIO_SCHEMA_FILE "' >/dev/null";
        if (std::system(cmd.c_str()) != 0) std::abort();
        Journal = std::make_unique<TJournal>(cars);
        Journal->WriteDbf(Folder);
        std::fprintf(stderr, "journal: %zu days, %zu cars, %zu works, %zu parts\n", Journal->Days.size(),
                     Journal->Cars.size(), Journal->Works.size(), Journal->Parts.size());
    }
    ~TSetup() { fs::remove_all(Dir); }
    // A fresh empty journal for one run.
    std::string FreshJournal() const {
        std::string file = Dir + "/run.data";
        // copy_file throws when the target exists, so the previous run's journal is removed first.
        // The path is the same every time, so one run must be finished with the file before the
        // next one asks for it.
        fs::remove(file);
        fs::copy_file(EmptyJournal, file);
        return file;
    }
};

TSetup& S() {
    static TSetup s;
    return s;
}

std::map<std::string, double> Best; // seconds of the fastest run of each benchmark

// Keeps the smallest time for each name; the ratios at the end therefore compare best runs, which
// are less disturbed by other load on the machine.
void Note(const std::string& name, double seconds) {
    auto it = Best.find(name);
    if (it == Best.end() || seconds < it->second) Best[name] = seconds;
}

// Answers yes to every question and never cancels, so an import runs to its end without waiting
// for anyone; the display calls do nothing and add no drawing time.
class TSilentHost : public TElImportHost {
public:
    bool Ask(const std::string&) override { return true; }
    void Inform(const std::string&) override {}
    void ShowWork(const std::string&) override {}
    void HideWork() override {}
    void ShowFile(const std::string&) override {}
    void ShowProgress(int) override {}
    bool Cancelled() override { return false; }
};

// Times importer.Import alone: the copy of the journal, the connection and the importer's setup
// come before the clock starts. The time goes to SetIterationTime, which the UseManualTime
// registration makes the reported one.
void Import(benchmark::State& state, bool boxes) {
    const TSetup& s = S();
    for (auto _ : state) {
        std::string file = s.FreshJournal();
        TSaDb db;
        db.SetSaSysDllPath(BinDir());
        db.ConnectParams().LoginUid = "DBA";
        db.ConnectParams().LoginPwd = "SQL";
        db.ConnectParams().DatabaseFile = file;
        db.DbBase().Monitor().SetFileMap("GaragioImportBench-" + std::to_string(getpid()));
        db.SetActive(true);
        TSilentHost host;
        TElImporter importer(db, host);
        // One flag drives all three options, so the two benchmarks stand for the two extremes of
        // the window.
        importer.Options.FillBooks = importer.Options.DropEmpty = importer.Options.Convert = boxes;
        auto t0 = std::chrono::steady_clock::now();
        importer.Import(s.Folder);
        double secs = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        state.SetIterationTime(secs);
        Note(boxes ? "import, boxes checked" : "import, boxes cleared", secs);
    }
    const TJournal& j = *s.Journal;
    state.counters["rows"] = double(j.Days.size() + j.Cars.size() + j.Works.size() + j.Parts.size());
}

void BM_Import_BoxesChecked(benchmark::State& state) { Import(state, true); }
void BM_Import_BoxesCleared(benchmark::State& state) { Import(state, false); }

// One prepared statement of the floor.
class TRawInsert {
public:
    TRawInsert(sqlite3* db, const char* sql) { sqlite3_prepare_v2(db, sql, -1, &FSt, nullptr); }
    ~TRawInsert() { sqlite3_finalize(FSt); }
    // The comma operator drops SQLite's result code and returns the object, so that binds can be
    // chained. Parameter numbers start at 1.
    TRawInsert& Int(int i, int64_t v) { return sqlite3_bind_int64(FSt, i, v), *this; }
    TRawInsert& Real(int i, double v) { return sqlite3_bind_double(FSt, i, v), *this; }
    TRawInsert& Text(int i, const std::string& v) {
        // Empty text is stored as NULL, as with the notes most cars lack. SQLITE_TRANSIENT makes
        // SQLite take its own copy, so the string may go away before Run.
        if (v.empty()) sqlite3_bind_null(FSt, i);
        else sqlite3_bind_text(FSt, i, v.data(), int(v.size()), SQLITE_TRANSIENT);
        return *this;
    }
    void Run() {
        // Stops the program on a broken constraint or any other failure, since a floor with
        // missing rows would be worthless. A statement that failed to prepare is caught here too,
        // because stepping a null statement returns an error.
        if (sqlite3_step(FSt) != SQLITE_DONE) std::abort();
        // Makes the statement ready for the next row. A reset keeps the bound values, so callers
        // bind every parameter again for each row.
        sqlite3_reset(FSt);
    }

private:
    sqlite3_stmt* FSt = nullptr;
};

// The same rows and book names as the import with its boxes checked, in one transaction.
void BM_RawSqliteFloor(benchmark::State& state) {
    const TSetup& s = S();
    const TJournal& j = *s.Journal;
    for (auto _ : state) {
        std::string file = s.FreshJournal();
        auto t0 = std::chrono::steady_clock::now();
        sqlite3* db = nullptr;
        sqlite3_open(file.c_str(), &db);
        dblib::TDbCollation::Register(db); // the order of the journal's text columns
        // Without an open transaction each INSERT would commit by itself, and the time would
        // mostly be that of the commits.
        sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
        {
            // The statements live in this inner block so that their destructors finalize them
            // before the COMMIT and the close; sqlite3_close refuses a connection that still has
            // unfinalized statements.
            TRawInsert day(db, "INSERT INTO tblDates (idRec, dDate) VALUES (?, ?)");
            TRawInsert car(db, "INSERT INTO tblCars VALUES (?, ?, ?, ?, NULL, ?, ?)");
            TRawInsert work(db, "INSERT INTO tblWorks VALUES (?, ?, ?, ?, ?)");
            TRawInsert part(db, "INSERT INTO tblDetails VALUES (?, ?, ?, 1, ?, ?)");
            for (size_t i = 0; i < j.Days.size(); ++i)
                day.Int(1, int64_t(i + 1)).Text(2, FormatDateTime("yyyy-mm-dd", j.Days[i])).Run();
            // The sets reduce the repeated names to one of each for the books, and filling them is
            // part of the measured time.
            std::set<std::string> makes, works, parts;
            for (size_t i = 0; i < j.Cars.size(); ++i) {
                const TJournal::TCar& c = j.Cars[i];
                // The SQL has a literal NULL in the fifth column, so parameter 5, the run, goes
                // into the sixth column and parameter 6, the note, into the seventh.
                car.Int(1, int64_t(i + 1)).Int(2, c.Day + 1).Text(3, c.Number).Text(4, c.Make).Int(5, c.Run);
                car.Text(6, c.Note).Run();
                makes.insert(c.Make);
            }
            for (size_t i = 0; i < j.Works.size(); ++i) {
                const TJournal::TItem& w = j.Works[i];
                work.Int(1, int64_t(i + 1))
                    .Int(2, w.Link + 1)
                    .Text(3, w.Name)
                    .Real(4, w.Rubles)
                    .Real(5, w.Dollars)
                    .Run();
                works.insert(w.Name);
            }
            for (size_t i = 0; i < j.Parts.size(); ++i) {
                const TJournal::TItem& p = j.Parts[i];
                // The second column takes the car's id, not the work's, so the part is followed
                // through its work: part 3 belongs to work 4, that work to car 2, and the stored
                // id is 3.
                const TJournal::TItem& w = j.Works[size_t(p.Link)];
                part.Int(1, int64_t(i + 1))
                    .Int(2, w.Link + 1)
                    .Text(3, p.Name)
                    .Real(4, p.Rubles)
                    .Real(5, p.Dollars)
                    .Run();
                parts.insert(p.Name);
            }
            TRawInsert make(db, "INSERT INTO tblSprCarFirms (sCarFirm) VALUES (?)");
            TRawInsert workName(db, "INSERT INTO tblSprWorks (sWorkName) VALUES (?)");
            TRawInsert partName(db, "INSERT INTO tblSprDetails (sDetailName) VALUES (?)");
            for (const std::string& n : makes) make.Text(1, n).Run();
            for (const std::string& n : works) workName.Text(1, n).Run();
            for (const std::string& n : parts) partName.Text(1, n).Run();
        }
        sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
        sqlite3_close(db);
        // Taken after the commit and the close, so the floor includes opening the file and writing
        // the transaction out.
        double secs = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        state.SetIterationTime(secs);
        Note("floor", secs);
    }
}

} // namespace

// Manual time makes the library report what SetIterationTime was given, which leaves the copying
// of the journal out. The count is fixed at three, and the fastest of the three goes into the
// closing ratio.
BENCHMARK(BM_RawSqliteFloor)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);
BENCHMARK(BM_Import_BoxesChecked)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);
BENCHMARK(BM_Import_BoxesCleared)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    // An unknown option ends the program here, before S() spends time on building the journal and
    // its files.
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    // Builds the data before any benchmark starts and prints its size first.
    S();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // Without a floor, for example when a filter left it out, there is nothing to divide by and no
    // ratio is printed. An import of 5 s over a floor of 2 s prints as 2.50x.
    if (Best.count("floor"))
        for (const auto& [name, secs] : Best)
            if (name != "floor")
                std::printf("%s: %.2f s, %.2fx the floor (%.2f s; target within 3x)\n", name.c_str(), secs,
                            secs / Best["floor"], Best["floor"]);
    return 0;
}

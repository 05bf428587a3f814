// The program's dataset over a journal of 1,000,000 cars (GARAGIO_BENCH_CARS overrides the size),
// made at start by the journal generator: the keyed cars table ordered by number opened to its
// first record, Last, First, MoveBy(1000), a prefix search (also one that finds nothing), an edit
// posted with its refresh and a full forward scan; beside them QSqlTableModel over the same file
// (first row; reaching and showing the last row), a raw sqlite3_step loop over the same SELECT
// (the floor) and SQLite seeking the prefixes in the index by itself (the prefix search's floor).
// The rows the dataset fetched for Last and the peak memory of a process that browses First ->
// Last -> First are reported as counters. GARAGIO_BENCH_JOURNAL=FILE keeps the journal for later
// runs.
#include "TDbCollation.h"
#include "TJournalGen.h"
#include "TJournalSchema.h"
#include "dataaccess/TSaDb.h"
#include "dataaccess/TSaDs.h"
#include "db/TDataLink.h"
#include "db/TDataSource.h"

#include <QCoreApplication>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QSqlTableModel>
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

std::string BinDir() { return std::filesystem::read_symlink("/proc/self/exe").parent_path().string(); }

// The order the journal's all-cars window uses; the plain order when the engine does not know
// ISNULL yet (reported in the benchmark's label).
const char* kOrderWithSubstitute = "sCarNum ' '";
const char* kPlainOrder = "sCarNum";

void Configure(TSaDb& db, const std::string& file) {
    db.SetSaSysDllPath(BinDir());
    db.ConnectParams().LoginUid = "DBA";
    db.ConnectParams().LoginPwd = "SQL";
    db.ConnectParams().DatabaseFile = file;
    db.DbBase().Monitor().SetFileMap("GaragioDatasetBench-" + std::to_string(getpid()));
}

struct Journal {
    std::string dir, file;
    int64_t cars = 1000000;
    std::string order = kOrderWithSubstitute;
    std::string label;
    std::string schema;

    Journal() {
        if (const char* n = std::getenv("GARAGIO_BENCH_CARS")) cars = std::atoll(n);
        // GARAGIO_BENCH_JOURNAL=FILE keeps the journal in FILE and uses it again when it exists
        // (one journal for runs against two builds of the engine).
        // GARAGIO_BENCH_CARS must then name the size the kept journal was made with.
        if (const char* kept = std::getenv("GARAGIO_BENCH_JOURNAL")) {
            file = kept;
        } else {
            // In the temporary folder (TMPDIR when set).
            std::string tmpl = (std::filesystem::temp_directory_path() / "dataset_bench_XXXXXX").string();
            if (!mkdtemp(tmpl.data())) std::abort();
            dir = tmpl;
            file = dir + "/garagio.data";
        }
        if (!std::filesystem::exists(file)) Generate();
        // Does the engine take the null substitute in ORDER BY?
        TSaDb db;
        Configure(db, file);
        db.SetActive(true);
        TSaDs probe;
        probe.SetSaDb(&db);
        probe.SetDsType(dsTable);
        probe.SetTblNames("tblCars");
        probe.SetTblKeys("idRec");
        probe.SetTblWhere("idRec < 0");
        probe.SetTblOrder(order);
        try {
            probe.Open();
        } catch (const std::exception& e) {
            order = kPlainOrder;
            label = "order sCarNum without null substitute (engine: " + std::string(e.what()) + ")";
            std::fprintf(stderr, "%s\n", label.c_str());
        }
    }
    ~Journal() {
        if (!dir.empty()) std::filesystem::remove_all(dir);
    }
    void Generate() {
        std::string cmd = "'" + BinDir() + "/garagio-dbinit' '" + file + "' >/dev/null";
        if (std::system(cmd.c_str()) != 0) std::abort();
        TSaDb db;
        Configure(db, file);
        db.SetActive(true);
        schema = GARAGIO_SCHEMA_FILE;
        CreateJournalSchema(db, schema);
        TJournalGenOptions options;
        options.Cars = cars;
        options.WorksPerCar = 2;
        options.PartsPerCar = 1;
        auto t0 = std::chrono::steady_clock::now();
        TJournalGenCounts c = TJournalGen(db).Generate(options);
        double secs = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        std::fprintf(stderr, "schema: %s\n", schema.c_str());
        std::fprintf(stderr, "journal: %lld cars, %lld works, %lld parts in %.0f s\n", (long long)c.Cars,
                     (long long)c.Works, (long long)c.Details, secs);
    }
};

Journal& J() {
    static Journal j;
    return j;
}

// A grid's worth of buffers.
class TGridLink : public TDataLink {};

struct Browser {
    TSaDb db;
    TSaDs ds;
    TDataSource source;
    TGridLink link;
    explicit Browser(bool open = true) {
        Configure(db, J().file);
        db.SetActive(true);
        ds.SetSaDb(&db);
        ds.SetDsType(dsTable);
        ds.SetTblNames("tblCars");
        ds.SetTblKeys("idRec");
        ds.SetTblOrder(J().order);
        source.SetDataSet(&ds);
        link.SetDataSource(&source);
        link.SetBufferCount(25);
        if (open) ds.Open();
    }
};

void BM_Dataset_OpenToFirst(benchmark::State& state) {
    Browser b(false);
    for (auto _ : state) {
        b.ds.Open();
        benchmark::DoNotOptimize(b.ds.FieldByName("SCARNUM").AsString());
        state.PauseTiming();
        b.ds.Close();
        state.ResumeTiming();
    }
    state.SetLabel(J().label);
}

void BM_Dataset_Last(benchmark::State& state) {
    Browser b;
    int64_t fetched = 0;
    for (auto _ : state) {
        state.PauseTiming();
        b.ds.First();
        int64_t before = b.ds.FetchedRows();
        state.ResumeTiming();
        b.ds.Last();
        benchmark::DoNotOptimize(b.ds.FieldByName("SCARNUM").AsString());
        fetched = b.ds.FetchedRows() - before;
    }
    state.counters["rows_fetched"] = double(fetched);
    state.counters["window"] = b.ds.WindowSize();
}

void BM_Dataset_First(benchmark::State& state) {
    Browser b;
    for (auto _ : state) {
        state.PauseTiming();
        b.ds.Last();
        state.ResumeTiming();
        b.ds.First();
        benchmark::DoNotOptimize(b.ds.FieldByName("SCARNUM").AsString());
    }
}

void BM_Dataset_MoveBy1000(benchmark::State& state) {
    Browser b;
    for (auto _ : state) {
        state.PauseTiming();
        b.ds.First();
        state.ResumeTiming();
        b.ds.MoveBy(1000);
        benchmark::DoNotOptimize(b.ds.FieldByName("SCARNUM").AsString());
    }
}

void BM_Dataset_ExLocatePrefix(benchmark::State& state) {
    Browser b;
    const char* prefixes[] = {"М5", "Х90", "А1", "Т777", "С3"};
    int i = 0;
    bool found = true;
    for (auto _ : state) {
        found = b.ds.ExLocate(1, "sCarNum", nullptr, {TVariant(prefixes[i++ % 5])}) && found;
    }
    if (!found) state.SkipWithError("a prefix was not found");
}

// A number prefix that no car has (a typing error): the search ends with "not found".
void BM_Dataset_ExLocateMissingPrefix(benchmark::State& state) {
    Browser b;
    const char* prefixes[] = {"Б1", "Ж12", "А1Ф"};
    int i = 0;
    bool found = false;
    for (auto _ : state) found = b.ds.ExLocate(1, "sCarNum", nullptr, {TVariant(prefixes[i++ % 3])}) || found;
    if (found) state.SkipWithError("a missing prefix was found");
}

void BM_Dataset_EditPostRefresh(benchmark::State& state) {
    Browser b;
    b.ds.MoveBy(500000 % std::max<int64_t>(J().cars, 1));
    int n = 0;
    for (auto _ : state) {
        b.ds.Edit();
        b.ds.FieldByName("SCARNOTE").SetAsString(++n % 2 ? "Проверка" : "Проверено");
        b.ds.Post();
    }
}

void BM_Dataset_ForwardScan(benchmark::State& state) {
    int64_t rows = 0;
    Browser b;
    for (auto _ : state) {
        b.ds.First();
        rows = 0;
        for (; !b.ds.Eof(); b.ds.Next()) ++rows;
    }
    state.counters["rows"] = double(rows);
}

// The same SELECT the keyed dataset opens, stepped through by SQLite itself.
void BM_RawSqliteStep(benchmark::State& state) {
    sqlite3* db = nullptr;
    sqlite3_open_v2(J().file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
    dblib::TDbCollation::Register(db); // the order of the journal's text columns
    std::string sql = J().order == kPlainOrder
                          ? "SELECT * FROM tblCars ORDER BY SCARNUM, IDREC"
                          : "SELECT * FROM tblCars ORDER BY (coalesce(SCARNUM, ' ') COLLATE RU_CI), IDREC";
    int64_t rows = 0;
    for (auto _ : state) {
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr);
        rows = 0;
        while (sqlite3_step(st) == SQLITE_ROW) {
            for (int c = 0; c < sqlite3_column_count(st); ++c) benchmark::DoNotOptimize(sqlite3_column_text(st, c));
            ++rows;
        }
        sqlite3_finalize(st);
    }
    sqlite3_close(db);
    state.counters["rows"] = double(rows);
}

// The floor of a prefix search: SQLite itself seeking the first car of each prefix in the number
// order's index, with the range written out (upper and lower case forms of the prefix).
void BM_RawSqlitePrefixSeek(benchmark::State& state) {
    sqlite3* db = nullptr;
    sqlite3_open_v2(J().file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
    dblib::TDbCollation::Register(db); // the order of the journal's text columns
    const std::string key = J().order == kPlainOrder
                                ? "SCARNUM"
                                : std::string("(coalesce(SCARNUM, ' ') COLLATE ") + dblib::TDbCollation::Name + ")";
    const std::string sql =
        "SELECT * FROM tblCars WHERE " + key + " >= ?1 AND " + key + " < ?2 ORDER BY " + key + ", IDREC LIMIT 1";
    // Each prefix up to the collation's top above every text that starts with it.
    const std::string top(dblib::TDbCollation::Top);
    const std::string ranges[][2] = {
        {"М5", "М5" + top}, {"Х90", "Х90" + top}, {"А1", "А1" + top}, {"Т777", "Т777" + top}, {"С3", "С3" + top}};
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr);
    int i = 0;
    bool found = true;
    for (auto _ : state) {
        const auto& range = ranges[i++ % 5];
        sqlite3_bind_text(st, 1, range[0].data(), (int)range[0].size(), SQLITE_STATIC);
        sqlite3_bind_text(st, 2, range[1].data(), (int)range[1].size(), SQLITE_STATIC);
        found = sqlite3_step(st) == SQLITE_ROW && found;
        for (int c = 0; c < sqlite3_column_count(st); ++c) benchmark::DoNotOptimize(sqlite3_column_text(st, c));
        sqlite3_reset(st);
    }
    sqlite3_finalize(st);
    sqlite3_close(db);
    if (!found) state.SkipWithError("a prefix was not found");
}

QSqlDatabase QtDb() {
    QSqlDatabase db = QSqlDatabase::contains("bench") ? QSqlDatabase::database("bench")
                                                      : QSqlDatabase::addDatabase("QSQLITE", "bench");
    db.setDatabaseName(QString::fromStdString(J().file));
    if (db.open()) {
        // The order of the journal's text columns on Qt's own connection.
        QVariant handle = db.driver()->handle();
        if (handle.isValid() && qstrcmp(handle.typeName(), "sqlite3*") == 0)
            dblib::TDbCollation::Register(*static_cast<sqlite3**>(handle.data()));
    }
    return db;
}

void BM_QSqlTableModel_FirstRow(benchmark::State& state) {
    QSqlDatabase db = QtDb();
    for (auto _ : state) {
        QSqlTableModel model(nullptr, db);
        model.setTable("tblCars");
        model.setSort(model.record().indexOf("sCarNum"), Qt::AscendingOrder);
        model.select();
        benchmark::DoNotOptimize(model.data(model.index(0, 2)).toString());
    }
}

void BM_QSqlTableModel_LastRow(benchmark::State& state) {
    QSqlDatabase db = QtDb();
    int rows = 0;
    for (auto _ : state) {
        QSqlTableModel model(nullptr, db);
        model.setTable("tblCars");
        model.setSort(model.record().indexOf("sCarNum"), Qt::AscendingOrder);
        model.select();
        while (model.canFetchMore()) model.fetchMore();
        rows = model.rowCount();
        benchmark::DoNotOptimize(model.data(model.index(rows - 1, 2)).toString());
    }
    state.counters["rows"] = rows;
}

// Peak memory of a fresh process that opens the table and browses First -> Last -> First.
void BM_BrowsingProcessPeakMemory(benchmark::State& state) {
    double mb = 0;
    for (auto _ : state) {
        std::string cmd = "'" + BinDir() + "/dataset_bench' --browse-child '" + J().file + "' " +
                          (J().order == kPlainOrder ? "plain" : "substitute");
        FILE* p = popen(cmd.c_str(), "r");
        long kb = 0, connected = 0, browsed = 0;
        if (!p || std::fscanf(p, "%ld %ld %ld", &kb, &connected, &browsed) != 3)
            state.SkipWithError("the browsing process failed");
        if (p) pclose(p);
        mb = double(kb) / 1024.0;
        state.counters["rss_connected_MB"] = double(connected) / 1024.0;
        state.counters["rss_browsed_MB"] = double(browsed) / 1024.0;
    }
    state.counters["peak_MB"] = mb;
}

// Resident memory now, in kB.
long RssKb() {
    FILE* f = std::fopen("/proc/self/statm", "r");
    long pages = 0, resident = 0;
    if (f) {
        if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2) resident = 0;
        std::fclose(f);
    }
    return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

int BrowseChild(const std::string& file, const std::string& orderKind) {
    std::string order = orderKind == "plain" ? kPlainOrder : kOrderWithSubstitute;
    TSaDb db;
    Configure(db, file);
    db.SetActive(true);
    long connected = RssKb();
    TSaDs ds;
    TDataSource source(&ds);
    TGridLink link;
    link.SetDataSource(&source);
    link.SetBufferCount(25);
    ds.SetSaDb(&db);
    ds.SetDsType(dsTable);
    ds.SetTblNames("tblCars");
    ds.SetTblKeys("idRec");
    ds.SetTblOrder(order);
    ds.Open();
    ds.First();
    ds.Last();
    ds.First();
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    std::printf("%ld %ld %ld\n", usage.ru_maxrss, connected, RssKb());
    return 0;
}

} // namespace

BENCHMARK(BM_Dataset_OpenToFirst)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Dataset_Last)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Dataset_First)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Dataset_MoveBy1000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Dataset_ExLocatePrefix)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RawSqlitePrefixSeek)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Dataset_ExLocateMissingPrefix)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_Dataset_EditPostRefresh)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Dataset_ForwardScan)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_RawSqliteStep)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_QSqlTableModel_FirstRow)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_QSqlTableModel_LastRow)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_BrowsingProcessPeakMemory)->Unit(benchmark::kMillisecond)->Iterations(1);

int main(int argc, char** argv) {
    if (argc == 4 && std::string(argv[1]) == "--browse-child") return BrowseChild(argv[2], argv[3]);
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    J();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

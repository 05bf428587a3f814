// The program's dataset over a journal of 1,000,000 cars (GARAGIO_BENCH_CARS overrides the size;
// GARAGIO_BENCH_JOURNAL names a journal file made before) on the database server, beside the same
// journal in a database file: the keyed cars table ordered by
// number, Last, First, an edit posted with its refresh and a full forward scan on each; the floors
// are a raw libpq loop over the same SELECT on the server (a cursor fetched in batches, as the
// engine reads, and the whole result at once) and a raw sqlite3_step loop over the file.
//
// The server is the one GARAGIO_TEST_SERVER names, as for the tests:
//   eval "$(scripts/pg-test-cluster.sh start)"; build/test/bin/dataset_server_bench
//   scripts/pg-test-cluster.sh stop "$GARAGIO_TEST_SERVER_DIR"
#include "TempDir.h"
#include "TestServer.h"
#include "dataaccess/TSaDb.h"
#include "dataaccess/TSaDs.h"

#include <benchmark/benchmark.h>
#include <libpq-fe.h>
#include <sqlite3.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

enum TBackend { kFile, kServer };

std::string Tool(const char* name) { return std::string(GARAGIO_TEST_BIN_DIR) + "/" + name; }

// Runs a tool with its output on standard error; false when it failed.
bool RunTool(std::vector<std::string> args) {
    pid_t pid = fork();
    if (pid == 0) {
        std::vector<char*> argv;
        for (std::string& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        dup2(2, 1);
        execv(argv[0], argv.data());
        _exit(127);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

double SecondsSince(std::chrono::steady_clock::time_point t0) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

// A value in COPY's text form.
void AddCopyValue(std::string& line, const unsigned char* text) {
    if (!text) {
        line += "\\N";
        return;
    }
    for (const unsigned char* c = text; *c; ++c) {
        if (*c == '\\' || *c == '\t' || *c == '\n' || *c == '\r') line += '\\';
        line += *c == '\t' ? 't' : *c == '\n' ? 'n' : *c == '\r' ? 'r' : char(*c);
    }
}

// The same cars in a file and on the server. The file's journal is generated through the engine
// (one work per car, no parts: the benchmark reads the cars); its cars reach the server's journal
// by COPY, as a row-by-row copy of a million cars would take the best part of an hour.
struct Journal {
    std::string dir, file, database;
    int64_t cars = 1000000;

    Journal() {
        if (const char* n = std::getenv("GARAGIO_BENCH_CARS")) cars = std::atoll(n);
        dir = NewTempFolder("dataset_server_bench_");
        file = dir + "/garagio.data";
        auto t0 = std::chrono::steady_clock::now();
        // GARAGIO_BENCH_JOURNAL=FILE: a journal file made before (by garagio-gendata) is read instead.
        if (const char* kept = std::getenv("GARAGIO_BENCH_JOURNAL")) {
            file = kept;
        } else if (!RunTool({Tool("garagio-dbinit"), file, "--schema", GARAGIO_SCHEMA_FILE}) ||
                   !RunTool({Tool("garagio-gendata"), "-c", "uid=DBA;pwd=SQL;dbf=" + file, "--no-schema", "--cars",
                             std::to_string(cars), "--works", "1", "--parts", "0", "--sys-path",
                             GARAGIO_TEST_BIN_DIR})) {
            Fail("the journal file could not be made");
        }
        std::fprintf(stderr, "journal file %s: made in %.0f s\n", file.c_str(), SecondsSince(t0));
        t0 = std::chrono::steady_clock::now();
        database = testserver::NewDatabase("dataset_bench_");
        if (testserver::InitJournal(database, {}, GARAGIO_SCHEMA_FILE) != 0) Fail("no journal on the server");
        CopyCars();
        std::fprintf(stderr, "cars copied to the server in %.0f s\n", SecondsSince(t0));
    }
    ~Journal() {
        if (!database.empty()) testserver::DropDatabase(database);
        std::filesystem::remove_all(dir);
    }

    [[noreturn]] static void Fail(const char* what) {
        std::fprintf(stderr, "%s\n", what);
        std::exit(1);
    }

    std::string Where(TBackend backend) const {
        return backend == kFile ? "dbf=" + file : "dbn=" + database + ";" + testserver::Address::Get().Links();
    }

    // A libpq connection of the server's administrator to the journal's database.
    PGconn* Connect() const {
        const testserver::Address& a = testserver::Address::Get();
        const char* keys[] = {"host", "port", "user", "password", "dbname", nullptr};
        const char* values[] = {a.host.c_str(),     a.port.c_str(),   a.user.c_str(),
                                a.password.c_str(), database.c_str(), nullptr};
        PGconn* conn = PQconnectdbParams(keys, values, 0);
        if (PQstatus(conn) != CONNECTION_OK) Fail(PQerrorMessage(conn));
        return conn;
    }
    void CopyCars() const {
        sqlite3* db = nullptr;
        sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
        sqlite3_stmt* st = nullptr;
        const char* columns = "idRec, IdDate, sCarNum, sCarFirm, sCarOwner, iCarRun, sCarNote";
        sqlite3_prepare_v2(db, (std::string("SELECT ") + columns + " FROM tblCars").c_str(), -1, &st, nullptr);
        PGconn* conn = Connect();
        PGresult* r = PQexec(conn, (std::string("COPY tblCars (") + columns + ") FROM STDIN").c_str());
        if (PQresultStatus(r) != PGRES_COPY_IN) Fail(PQresultErrorMessage(r));
        PQclear(r);
        std::string line;
        while (sqlite3_step(st) == SQLITE_ROW) {
            line.clear();
            for (int c = 0; c < 7; ++c) {
                if (c) line += '\t';
                AddCopyValue(line, sqlite3_column_text(st, c));
            }
            line += '\n';
            if (PQputCopyData(conn, line.data(), int(line.size())) != 1) Fail(PQerrorMessage(conn));
        }
        sqlite3_finalize(st);
        sqlite3_close(db);
        if (PQputCopyEnd(conn, nullptr) != 1) Fail(PQerrorMessage(conn));
        r = PQgetResult(conn);
        if (PQresultStatus(r) != PGRES_COMMAND_OK) Fail(PQresultErrorMessage(r));
        PQclear(r);
        while ((r = PQgetResult(conn))) PQclear(r);
        // The planner's figures, as the server's own autovacuum would gather them after a while.
        Exec(conn, "ANALYZE");
        PQfinish(conn);
    }
    static void Exec(PGconn* conn, const char* sql) {
        PGresult* r = PQexec(conn, sql);
        if (PQresultStatus(r) != PGRES_COMMAND_OK) Fail(PQresultErrorMessage(r));
        PQclear(r);
    }
};

Journal& J() {
    static Journal j;
    return j;
}

// The order of the journal's all-cars window: by number with the null substitute, then the key.
const char* kOrder = "sCarNum ' '";
const char* kRawSelect = "SELECT * FROM tblCars ORDER BY coalesce(sCarNum, ' '), idRec";
// The same on the server, in the engine's words there (NULL the smallest).
const char* kRawServerSelect = "SELECT * FROM tblCars ORDER BY coalesce(sCarNum, ' ') NULLS FIRST, idRec NULLS FIRST";

struct Browser {
    TSaDb db;
    TSaDs ds;
    explicit Browser(TBackend backend) {
        db.SetSaSysDllPath(GARAGIO_TEST_BIN_DIR);
        db.ConnectParams().LoginUid = "DBA";
        db.ConnectParams().LoginPwd = "SQL";
        db.ConnectParams().Agent = saCustom;
        db.ConnectParams().ConnectParamStr = J().Where(backend);
        db.DbBase().Monitor().SetFileMap("GaragioServerBench-" + std::to_string(getpid()));
        db.SetActive(true);
        ds.SetSaDb(&db);
        ds.SetDsType(dsTable);
        ds.SetTblNames("tblCars");
        ds.SetTblKeys("idRec");
        ds.SetTblOrder(kOrder);
        ds.Open();
    }
};

void BM_Dataset_Last(benchmark::State& state, TBackend backend) {
    Browser b(backend);
    for (auto _ : state) {
        state.PauseTiming();
        b.ds.First();
        state.ResumeTiming();
        b.ds.Last();
        benchmark::DoNotOptimize(b.ds.FieldByName("SCARNUM").AsString());
    }
}

void BM_Dataset_First(benchmark::State& state, TBackend backend) {
    Browser b(backend);
    for (auto _ : state) {
        state.PauseTiming();
        b.ds.Last();
        state.ResumeTiming();
        b.ds.First();
        benchmark::DoNotOptimize(b.ds.FieldByName("SCARNUM").AsString());
    }
}

void BM_Dataset_EditPostRefresh(benchmark::State& state, TBackend backend) {
    Browser b(backend);
    b.ds.MoveBy(int(J().cars / 2));
    int n = 0;
    for (auto _ : state) {
        b.ds.Edit();
        b.ds.FieldByName("SCARNOTE").SetAsString(++n % 2 ? "Проверка" : "Проверено");
        b.ds.Post();
    }
}

void BM_Dataset_ForwardScan(benchmark::State& state, TBackend backend) {
    Browser b(backend);
    int64_t rows = 0;
    for (auto _ : state) {
        b.ds.First();
        rows = 0;
        for (; !b.ds.Eof(); b.ds.Next()) ++rows;
    }
    state.counters["rows"] = double(rows);
}

// Every value of every row of a libpq result.
int64_t ReadRows(PGresult* r) {
    int rows = PQntuples(r), cols = PQnfields(r);
    for (int i = 0; i < rows; ++i)
        for (int c = 0; c < cols; ++c) benchmark::DoNotOptimize(PQgetvalue(r, i, c));
    return rows;
}

// The server's floor as the engine reads: a cursor over the same SELECT, fetched in batches.
void BM_RawLibpqCursor(benchmark::State& state) {
    PGconn* conn = J().Connect();
    int64_t rows = 0;
    for (auto _ : state) {
        Journal::Exec(conn, "BEGIN");
        Journal::Exec(conn, (std::string("DECLARE c NO SCROLL CURSOR FOR ") + kRawServerSelect).c_str());
        rows = 0;
        for (;;) {
            PGresult* r = PQexec(conn, "FETCH FORWARD 1000 FROM c");
            int64_t got = ReadRows(r);
            PQclear(r);
            if (got == 0) break;
            rows += got;
        }
        Journal::Exec(conn, "COMMIT");
    }
    PQfinish(conn);
    state.counters["rows"] = double(rows);
}

// The server's lowest floor: the whole result in one piece.
void BM_RawLibpqWhole(benchmark::State& state) {
    PGconn* conn = J().Connect();
    int64_t rows = 0;
    for (auto _ : state) {
        PGresult* r = PQexec(conn, kRawServerSelect);
        rows = ReadRows(r);
        PQclear(r);
    }
    PQfinish(conn);
    state.counters["rows"] = double(rows);
}

// The file's floor: the same SELECT stepped through by SQLite itself.
void BM_RawSqliteStep(benchmark::State& state) {
    sqlite3* db = nullptr;
    sqlite3_open_v2(J().file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
    int64_t rows = 0;
    for (auto _ : state) {
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(db, kRawSelect, -1, &st, nullptr);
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

} // namespace

BENCHMARK_CAPTURE(BM_Dataset_Last, file, kFile)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Dataset_Last, server, kServer)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Dataset_First, file, kFile)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Dataset_First, server, kServer)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Dataset_EditPostRefresh, file, kFile)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Dataset_EditPostRefresh, server, kServer)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Dataset_ForwardScan, file, kFile)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_RawSqliteStep)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK_CAPTURE(BM_Dataset_ForwardScan, server, kServer)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_RawLibpqCursor)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_RawLibpqWhole)->Unit(benchmark::kMillisecond)->Iterations(1);

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    J();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

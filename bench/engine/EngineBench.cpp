// Reading 1,000,000 rows: prepare + open + fetch through the client library's entry points
// against a plain sqlite3_step loop over the same SELECT on the same file.
#include "dblib7.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// The bound written into the recursive INSERT has to change together with this number, since both
// loops report an error when they read any other count.
constexpr int kRows = 1000000;
// Both loops read these four columns by position and by type, so a change here has to be repeated
// in each of them.
const char* kSelect = "SELECT id, s, n, d FROM t";

// Builds the database once per run, in a temporary folder next to nothing else.
struct Database {
    std::string dir, file;
    Database() {
        // In the temporary folder (TMPDIR when set).
        std::string tmpl = (std::filesystem::temp_directory_path() / "engine_bench_XXXXXX").string();
        // mkdtemp replaces the XXXXXX inside tmpl itself, so the folder's real name is known only
        // after this call.
        if (!mkdtemp(tmpl.data())) std::abort();
        dir = tmpl;
        file = dir + "/bench.data";
        std::string tool = std::filesystem::read_symlink("/proc/self/exe").parent_path() / "garagio-dbinit";
        pid_t pid = fork();
        if (pid == 0) {
            execl(tool.c_str(), tool.c_str(), file.c_str(), (char*)nullptr);
            // Reached only when execl fails; _exit ends the forked copy without running the exit
            // handlers and static destructors it inherited.
            _exit(127);
        }
        int status = 0;
        // Waits for the tool to end, so that it has finished with the file before the connection
        // below names it.
        waitpid(pid, &status, 0);
        sqlca ca{};
        db_init(&ca);
        db_string_connect(&ca, ("uid=DBA;pwd=SQL;dbf=" + file).c_str());
        dbpp_execute_imm(&ca, "CREATE TABLE t (id INTEGER PRIMARY KEY, s VARCHAR(20), n INTEGER, d DOUBLE)", 1);
        // Row x holds x % 1000 and x / 7.0: row 1007 gets 'Строка 1007', 7 and about 143.857.
        dbpp_execute_imm(&ca,
                         "INSERT INTO t (s, n, d) WITH RECURSIVE r(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM r "
                         "WHERE x < 1000000) SELECT 'Строка ' || x, x % 1000, x / 7.0 FROM r",
                         1);
        dbpp_commit(&ca, 0);
        if (ca.sqlcode < 0) std::abort();
        db_fini(&ca);
    }
    ~Database() { std::filesystem::remove_all(dir); }
};

Database& Db() {
    // Built on the first call and then shared; both benchmarks make that call before their timed
    // loops, and the folder goes at exit.
    static Database db;
    return db;
}

void RawSqliteStep(benchmark::State& state) {
    sqlite3* db = nullptr;
    sqlite3_open_v2(Db().file.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr);
    for (auto _ : state) {
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(db, kSelect, -1, &st, nullptr);
        int64_t sum = 0, rows = 0;
        while (sqlite3_step(st) == SQLITE_ROW) {
            // Reading all four columns makes SQLite deliver the values, and the sum handed to
            // DoNotOptimize keeps the reads from being dropped.
            sum += sqlite3_column_int64(st, 0);
            const unsigned char* s = sqlite3_column_text(st, 1);
            sum += s ? s[0] : 0;
            sum += sqlite3_column_int(st, 2);
            sum += (int64_t)sqlite3_column_double(st, 3);
            ++rows;
        }
        sqlite3_finalize(st);
        if (rows != kRows) state.SkipWithError("wrong row count");
        benchmark::DoNotOptimize(sum);
    }
    sqlite3_close(db);
    state.SetItemsProcessed(state.iterations() * kRows);
}

void EntryPoints(benchmark::State& state, unsigned options) {
    sqlca ca{};
    db_init(&ca);
    db_string_connect(&ca, ("uid=DBA;pwd=SQL;dbf=" + Db().file).c_str());
    for (auto _ : state) {
        db_stmt_no no = 0;
        dbpp_prepare_describe(&ca, nullptr, "esqlgate", &no, kSelect, nullptr, nullptr, 3, 0);
        sqlda* da = alloc_sqlda(10);
        dbpp_describe(&ca, nullptr, "esqlgate", &no, da, 9);
        // The low bit of sqltype marks a nullable column, so DT_TYPES masks it off for the
        // comparison and | 1 sets it again. The types must be settled before fill_sqlda, which
        // allocates the buffers from them.
        for (int i = 0; i < da->sqld; ++i)
            if ((da->sqlvar[i].sqltype & DT_TYPES) == DT_FIXCHAR) da->sqlvar[i].sqltype = DT_STRING | 1;
        fill_sqlda(da);
        dbpp_declare(&ca, "bench", nullptr, "esqlgate", &no, options);
        dbpp_open(&ca, "bench", nullptr, nullptr, nullptr, nullptr, 0, 0, 0);
        int64_t sum = 0, rows = 0;
        for (;;) {
            dbpp_fetch(&ca, "bench", CUR_RELATIVE, 1, da, 0, 0);
            // End of data and an error both leave the loop here; the row count check below tells a
            // full read from one cut short.
            if (ca.sqlcode != 0) break;
            sum += *static_cast<int32_t*>(da->sqlvar[0].sqldata);
            // A DT_VARCHAR buffer starts with a two-byte length, so index 2 is then the first byte
            // of the text, as s[0] is in the raw loop.
            sum += static_cast<unsigned char*>(da->sqlvar[1].sqldata)[2];
            sum += *static_cast<int32_t*>(da->sqlvar[2].sqldata);
            sum += (int64_t) * static_cast<double*>(da->sqlvar[3].sqldata);
            ++rows;
        }
        // Cursor and statement are released in each pass, because the next pass declares "bench"
        // again.
        dbpp_close(&ca, "bench");
        dbpp_dropstmt(&ca, nullptr, "esqlgate", &no);
        free_filled_sqlda(da);
        if (rows != kRows) state.SkipWithError("wrong row count");
        benchmark::DoNotOptimize(sum);
    }
    db_fini(&ca);
    state.SetItemsProcessed(state.iterations() * kRows);
}

void EntryPointsNoScroll(benchmark::State& state) { EntryPoints(state, CUR_NOSCROLL); }
void EntryPointsDynamicScroll(benchmark::State& state) { EntryPoints(state, CUR_DYNAMIC_SCROLL); }

} // namespace

BENCHMARK(RawSqliteStep)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(EntryPointsNoScroll)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(EntryPointsDynamicScroll)->Unit(benchmark::kMillisecond)->MinTime(2.0);

BENCHMARK_MAIN();
